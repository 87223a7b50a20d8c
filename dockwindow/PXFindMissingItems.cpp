/*
 * Walks the filled slots of the docks that are not special twice. The first walk resolves the file
 * items and flags those that fail as missing; the second opens the locate dialog for flagged
 * slots, one after another, until the user stops. The flag in the slot record is what links the
 * two, and as the first walk never clears it, items flagged earlier are offered too.
 */
#include "dockwindow/PXFindMissingItems.h"

#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "items/PXMissingItems.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <functional>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

constexpr SInt16 kNothingMissingText = 293; // of string list 128

// Each filled slot of every ordinary dock; false from visit ends the walk.
void ForEachOrdinarySlot(const std::function<bool(DockHandle, SlotPosition, SInt16)>& visit) {
    // The dock and slot counts are read again at each turn, because visit may run a dialog and
    // rebuild a slot in between.
    for (SInt16 d = 1; d <= CountDocks(); ++d) {
        DockHandle dock = GetIndDock(d);
        if (IsSpecialDock(dock))
            continue;
        for (SInt16 index = 0; index < (*dock)->slotCount; ++index) {
            SlotPosition position = 0;
            SInt16 layer = 0;
            if (GetSlotPosition(dock, index, &position, &layer) &&
                !IsSlotEmpty(dock, position, layer) && !visit(dock, position, layer))
                return;
        }
    }
}

void MarkIfMissing(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!SlotRefersToFile(dock, position, layer, false))
        return;
    FSRef file;
    Boolean changed = false;
    const OSStatus err = ResolveSlotToFile(dock, position, layer, &file, &changed, false);
    // An item on a volume that is not mounted is not missing.
    if (err == noErr || err == nsvErr)
        return;
    GetSlotRecord(dock, position, layer)->missing = 1;
    REPORT(RedrawSlot(dock, position, layer));
}

// The locate dialog for a missing slot; false when the user stopped.
bool LocateSlot(DockHandle dock, SlotPosition position, SInt16 layer, int* counted) {
    CFRef<CFStringRef> name, targetName;
    CFStringRef identifier = nullptr;
    // An item whose names or identifier cannot be read is passed over uncounted. True keeps the
    // walk going, here and when the dialog itself fails.
    if (CopySlotDisplayName(dock, position, layer, true, true, name.adopt()) != noErr ||
        CopySlotAliasTargetName(dock, position, layer, targetName.adopt()) != noErr ||
        GetSlotIdentifier(dock, position, layer, &identifier) != noErr)
        return true;
    ++*counted;
    OSType creator = 0, type = 0;
    GetSlotTypeCreator(dock, position, layer, &creator, &type);
    const Boolean folder = SlotCountsAsFolder(GetSlotRecord(dock, position, layer));
    Boolean found = false, stopped = false;
    FSRef file;
    if (REPORT(LocateMissingItem(identifier, type, creator, name, targetName, folder,
                                 gPrefs.FindMissingItemsAutomatically, true, &found, &stopped,
                                 IsDockReadOnly(dock), &file)))
        return true;
    // The found file is put to use before stopped is looked at, so an item located in the same
    // dialog that ends the search is still rebuilt.
    if (found && REPORT(RefreshSlotFromFile(dock, position, layer, &file)) == noErr) {
        if (gNeedMouseTracking) {
            REPORT(UpdateHoverAtMouse(dock));
            REPORT(ResetHoverTracking());
        }
        REPORT(RedrawSlot(dock, position, layer));
    }
    return !stopped;
}

} // namespace

OSStatus FindMissingItems() {
    ForEachOrdinarySlot([](DockHandle dock, SlotPosition position, SInt16 layer) {
        MarkIfMissing(dock, position, layer);
        return true;
    });
    int counted = 0;
    ForEachOrdinarySlot([&](DockHandle dock, SlotPosition position, SInt16 layer) {
        return !GetSlotRecord(dock, position, layer)->missing ||
               LocateSlot(dock, position, layer, &counted);
    });
    // Items are counted before their dialog opens, so stopping at the first one does not bring up
    // this alert. When it is shown, its result is the answer.
    return counted == 0 ? ShowStopAlert(kNothingMissingText) : noErr;
}
