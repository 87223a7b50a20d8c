/*
 * Keeps an array of file references in a slot's record, ordered from the oldest at index 0 to the
 * newest at the end. Adding creates the array on first use, makes room and appends; clearing and
 * trimming empty or shorten it but leave the array in place. The limit is read from the
 * preferences at each add or trim.
 */
#include "model/PXSlotRecentItems.h"

#include "foundation/PXFileRefs.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

OSStatus AddSlotRecentItem(DockHandle dock, SlotPosition position, SInt16 layer,
                           const FSRef* file) {
    if (!dock || !file || IsSlotEmpty(dock, position, layer))
        return paramErr;
    const CFIndex limit = gPrefs.NumberOfRecentItems;
    // A limit of 0 turns recording off: the call succeeds and creates no array.
    if (limit == 0)
        return noErr;
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    if (!slot->recentItems)
        slot->recentItems = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef list = slot->recentItems;
    if (!list)
        return paramErr;
    const CFRef<CFMutableDictionaryRef> reference(CreateFileReference(file));
    if (!reference)
        return paramErr;
    // A file already listed is taken out first, so the append moves it to the newest end. With a
    // limit of 3, A B C becomes A C B on adding B, but B C D on adding D.
    bool removed = false;
    for (CFIndex i = 0; i < CFArrayGetCount(list) && !removed; i++) {
        FSRef listed;
        if (ResolveFileReference(CFArrayGetValueAtIndex(list, i), &listed) &&
            FSCompareFSRefs(&listed, file) == noErr) {
            CFArrayRemoveValueAtIndex(list, i);
            removed = true;
        }
    }
    if (!removed && CFArrayGetCount(list) == limit)
        CFArrayRemoveValueAtIndex(list, 0);
    CFArrayAppendValue(list, reference);
    return noErr;
}

OSStatus ClearSlotRecentItems(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || IsSlotEmpty(dock, position, layer))
        return paramErr;
    if (slot->recentItems)
        CFArrayRemoveAllValues(slot->recentItems);
    return noErr;
}

OSStatus GetSlotRecentItems(DockHandle dock, SlotPosition position, SInt16 layer,
                            CFArrayRef* items) {
    // The caller receives the slot's own array without a retain, or null with noErr while the slot
    // has none.
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !items || IsSlotEmpty(dock, position, layer))
        return paramErr;
    *items = slot->recentItems;
    return noErr;
}

OSStatus TrimRecentItemsInAllDocks() {
    const CFIndex limit = gPrefs.NumberOfRecentItems;
    for (DockHandle dock = GetNextDock(nullptr); dock; dock = GetNextDock(dock)) {
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
            SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            if (!slot || slot->creator == kEmptySlotCode || !slot->recentItems)
                continue;
            if (limit == 0)
                CFArrayRemoveAllValues(slot->recentItems);
            // Five entries under a limit of 3 lose index 0 twice, keeping the newest three.
            while (CFArrayGetCount(slot->recentItems) > limit)
                CFArrayRemoveValueAtIndex(slot->recentItems, 0);
        }
    }
    return noErr;
}
