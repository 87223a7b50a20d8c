/*
 * Edits the preference lists of items kept in the process, volume and window docks, and the list
 * of applications left out of the process dock. An editing command finds the list, gathers the
 * selected filled slots of the shown layer, changes a mutable copy and passes that copy to the
 * preference setter if anything was added or removed. The stored array is not touched in place, so
 * leaving midway keeps it as it was. Removing a selection first turns its slots into file
 * references, then takes the same path as removing references given directly.
 */
#include "dockwindow/PXAutomaticDockLists.h"
#include "model/PXSlots.h"

#include "autodocks/PXAppListMatching.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Pairs the preference code that SetAppListPref needs with the current list. The list is borrowed
// from the preferences without a retain, so editors work on a copy.
struct PermanentList {
    OSType code;
    CFMutableArrayRef list;
};

// False means either an unknown kind or a known kind whose list is missing; the editing commands
// answer both with paramErr.
bool ListFor(OSType kind, PermanentList* out) {
    switch (kind) {
    case FourCC("Proc"):
        *out = {FourCC("pPPR"), gPrefs.ProcessDockPermanentItems};
        break;
    case FourCC("Disk"):
        *out = {FourCC("pVPR"), gPrefs.VolumeDockPermanentItems};
        break;
    case FourCC("Wind"):
        *out = {FourCC("pWPR"), gPrefs.WindowDockPermanentItems};
        break;
    default:
        return false;
    }
    return out->list != nullptr;
}

// The filled, selected slots of the shown layer, row by row.
std::vector<std::pair<SlotPosition, SInt16>> SelectedSlots(DockHandle dock) {
    // The slots are collected before any is worked on, so resolving files does not happen in the
    // middle of the walk over rows and columns.
    std::vector<std::pair<SlotPosition, SInt16>> out;
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition position = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, position, layer);
            if (slot && slot->creator != kEmptySlotCode && slot->selected)
                out.push_back({position, layer});
        }
    return out;
}

// The copy is shallow and has no size limit (capacity 0). The caller owns it.
CFMutableArrayRef MutableCopy(CFArrayRef list) {
    return CFArrayCreateMutableCopy(nullptr, 0, list);
}

} // namespace

// A null array or description ends the loop at once and gives false. When nothing matches, index
// is left as it was.
Boolean FindItemDescriptionInArray(CFArrayRef array, CFDictionaryRef description, CFIndex* index) {
    for (CFIndex i = 0; array && description && i < CFArrayGetCount(array); ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
        if (entry && CFGetTypeID(entry) == CFDictionaryGetTypeID() &&
            IsSameItemDescription(static_cast<CFDictionaryRef>(entry), description)) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// False means either nothing to add or an item that is listed already; callers count just the true
// results as changes.
Boolean AddUniqueItemToArray(CFMutableArrayRef array, CFDictionaryRef description) {
    if (!array || !description || FindItemDescriptionInArray(array, description, nullptr))
        return false;
    CFArrayAppendValue(array, description);
    return true;
}

// The entries are item descriptions, so each is reduced to its file reference before comparing.
// FindItemDescriptionInArray compares whole descriptions instead.
Boolean FindFileReferenceInArray(CFArrayRef array, CFDictionaryRef ref, CFIndex* index) {
    for (CFIndex i = 0; array && ref && i < CFArrayGetCount(array); ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
        if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        CFRef<CFMutableDictionaryRef> own(
            CopyFileRefDictFromDescription(static_cast<CFDictionaryRef>(entry)));
        if (own && EqualFileReferences(own.get(), ref)) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// Takes out the first match; a second entry for the same file would stay.
Boolean RemoveFileReferenceFromArray(CFMutableArrayRef array, CFDictionaryRef ref) {
    CFIndex index = 0;
    if (!FindFileReferenceInArray(array, ref, &index))
        return false;
    CFArrayRemoveValueAtIndex(array, index);
    return true;
}

// An item whose file cannot be resolved is skipped and the others are still kept. If nothing new
// was added, the preference is not written and the result is noErr.
OSStatus KeepSelectionInAutomaticDock(DockHandle dock, OSType kind) {
    PermanentList list;
    if (!dock || !ListFor(kind, &list))
        return paramErr;
    CFRef<CFMutableArrayRef> copy(MutableCopy(list.list));
    if (!copy)
        return memFullErr;
    int added = 0;
    for (const auto& [position, layer] : SelectedSlots(dock)) {
        FSRef file;
        Boolean changed = false;
        if (ResolveSlotToFile(dock, position, layer, &file, &changed, true) != noErr)
            continue;
        CFRef<CFMutableDictionaryRef> description(
            CopyItemDescriptionForFile(&file, false, false, false, false, true, true, false));
        // The test runs against the growing copy, so two selected slots for the same new item add
        // one entry and count once.
        if (description && AddUniqueItemToArray(copy, description))
            ++added;
    }
    OSStatus err = added ? SetAppListPref(list.code, copy, false) : noErr;
    REPORT(err);
    return err;
}

// A slot that yields no file reference counts as not listed. Nothing is changed here, so the
// stored list is searched without a copy.
Boolean IsSlotInPermanentList(DockHandle dock, SlotPosition position, SInt16 layer, OSType kind) {
    PermanentList list;
    if (!dock || !ListFor(kind, &list))
        return false;
    CFRef<CFMutableDictionaryRef> ref(CopySlotFileRefDict(dock, position, layer));
    return ref && FindFileReferenceInArray(list.list, ref, nullptr);
}

// Null is answered first, because it would match any of the three globals that is null. The 0
// given for an ordinary dock is refused by ListFor, so the editing commands return paramErr for
// it.
OSType AutomaticDockKindOf(DockHandle dock) {
    if (!dock)
        return 0;
    return dock == gProcessDock  ? FourCC("Proc")
           : dock == gVolumeDock ? FourCC("Disk")
           : dock == gWindowDock ? FourCC("Wind")
                                 : 0;
}

OSStatus RemoveSelectionFromAutomaticDock(DockHandle dock, OSType kind) {
    PermanentList list;
    if (!dock || !ListFor(kind, &list))
        return paramErr;
    // The type callbacks make the array retain each reference, which lets the loop's own holder
    // release it after each pass.
    CFRef<CFMutableArrayRef> refs(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!refs)
        return memFullErr;
    for (const auto& [position, layer] : SelectedSlots(dock)) {
        CFRef<CFMutableDictionaryRef> ref(CopySlotFileRefDict(dock, position, layer));
        if (ref)
            CFArrayAppendValue(refs, ref.get());
    }
    return RemoveFileReferencesFromAutomaticDock(refs, kind);
}

// Each reference removes at most one entry, and references that match nothing are ignored. The
// preference is written once, after the whole list is done.
OSStatus RemoveFileReferencesFromAutomaticDock(CFArrayRef refs, OSType kind) {
    PermanentList list;
    if (!refs || !ListFor(kind, &list))
        return paramErr;
    CFRef<CFMutableArrayRef> copy(MutableCopy(list.list));
    if (!copy)
        return memFullErr;
    int removed = 0;
    for (CFIndex i = 0; i < CFArrayGetCount(refs); ++i) {
        CFTypeRef ref = CFArrayGetValueAtIndex(refs, i);
        if (ref && CFGetTypeID(ref) == CFDictionaryGetTypeID() &&
            RemoveFileReferenceFromArray(copy, static_cast<CFDictionaryRef>(ref)))
            ++removed;
    }
    OSStatus err = removed ? SetAppListPref(list.code, copy, false) : noErr;
    REPORT(err);
    return err;
}

OSStatus ExcludeSelectionFromProcessDock(DockHandle dock) {
    if (!dock)
        return paramErr;
    // Without an exclusion list yet, the work starts from an empty one.
    CFRef<CFMutableArrayRef> copy(gProcessDockExclusionList
                                      ? MutableCopy(gProcessDockExclusionList)
                                      : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!copy)
        return memFullErr;
    int added = 0;
    for (const auto& [position, layer] : SelectedSlots(dock)) {
        OSType creator = 0, type = 0;
        CFStringRef identifier = nullptr;
        CFStringRef name = nullptr;
        GetSlotTypeCreator(dock, position, layer, &creator, &type);
        GetSlotIdentifier(dock, position, layer, &identifier);
        // The name lookup wants the slot's flat index, while the selection gives position and
        // layer, so the index is searched for. It stays -1 when no slot matches, and the name then
        // stays null.
        SInt16 index = -1;
        SlotPosition p = 0;
        SInt16 l = 1;
        for (SInt16 i = 0; i < (*dock)->slotCount && index < 0; ++i)
            if (GetSlotPosition(dock, i, &p, &l) && p == position && l == layer)
                index = i;
        if (index >= 0)
            CopySlotDisplayNameAtIndex(dock, index, true, true, &name);
        CFRef<CFStringRef> heldName(name);
        // Applications are matched by type, creator, identifier and name, not by file. Testing
        // against the copy also stops two items of one application from being added twice.
        if (IsApplicationInList(type, creator, identifier, name, copy, nullptr))
            continue;
        if (AddApplicationToList(type, creator, identifier, name, copy))
            ++added;
    }
    OSStatus err = added ? SetAppListPref(FourCC("pPDX"), copy, false) : noErr;
    REPORT(err);
    return err;
}
