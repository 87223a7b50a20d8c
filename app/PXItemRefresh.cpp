/*
 * Brings dock slots up to date after a badge count, a process, the trash or its name has changed,
 * and converts between label numbers, label colours and menu items. The slot functions share one
 * walk over the filled slots of the docks: a matcher picks slots, the record is changed where
 * needed, and the slot is redrawn. The first error a visit returns ends the walk and goes back to
 * the caller, so later slots stay as they were. The label functions use only their constant
 * tables.
 */
#include "app/PXItemRefresh.h"

#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXTrash.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/icons/Icons.h"
#include "settings/PXDesktopTrash.h"

#define REPORT(err) ReportError((err), "PXItemRefresh", __LINE__)

namespace {

struct SlotAddress {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    SlotRecord* slot;
};

// Calls visit for every filled slot of every dock, in index order, until it
// answers an error.
template <typename Visit> OSStatus ForEachFilledSlot(Visit visit) {
    // Docks are numbered from 1 and slots from 0. The dock count is read once, before the first
    // visit.
    for (SInt16 d = 1, docks = CountDocks(); d <= docks; d++) {
        DockHandle dock = GetIndDock(d);
        if (!dock || !*dock)
            continue;
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
            SlotAddress a{dock, 0, 0, GetSlotRecordAtIndex(dock, i)};
            // The order matters: the record is tested for null before its creator is read, and
            // GetSlotPosition fills in the position and layer that the visitors use.
            if (!a.slot || a.slot->creator == kEmptySlotCode ||
                !GetSlotPosition(dock, i, &a.position, &a.layer))
                continue;
            if (OSStatus err = visit(a))
                return err;
        }
    }
    return noErr;
}

bool OnShownLayer(const SlotAddress& a) {
    return a.layer == (*a.dock)->currentLayer;
}

OSStatus Redraw(const SlotAddress& a) {
    OSStatus err = RedrawSlot(a.dock, a.position, a.layer);
    REPORT(err);
    return err;
}

// Slots on a layer that is not current are passed over without an error.
template <typename Match> OSStatus RedrawShownSlots(Match match) {
    return ForEachFilledSlot(
        [&](const SlotAddress& a) { return OnShownLayer(a) && match(a.slot) ? Redraw(a) : noErr; });
}

// A slot may have no identifier, and CFEqual must not be given null. Callers rule out a null
// argument beforehand.
bool HasIdentifier(const SlotRecord* slot, CFStringRef identifier) {
    return slot->identifier && CFEqual(slot->identifier, identifier);
}

// The count is stored for hidden layers too, but only the current layer is redrawn. A slot that
// already has the count is skipped, which saves a redraw.
template <typename Match> OSStatus SetBadgeCount(UInt32 count, Match match) {
    return ForEachFilledSlot([&](const SlotAddress& a) {
        if (!match(a.slot) || a.slot->badgeCount == count)
            return noErr;
        a.slot->badgeCount = count;
        // With the count shown in the name, a new count changes the text, so the cached layout is
        // dropped.
        if ((*a.dock)->showCountInItemNames)
            a.slot->nameLayoutCached = 0;
        return OnShownLayer(a) ? Redraw(a) : noErr;
    });
}

struct LabelColour {
    UInt16 red, green, blue;
};
constexpr LabelColour kLabelColours[] = {
    {0xB9B9, 0xB9B9, 0xB9B9}, // 1 grey
    {0xC3C3, 0xE2E2, 0x6E6E}, // 2 green
    {0xCECE, 0xA2A2, 0xDFDF}, // 3 purple
    {0x7E7E, 0xB9B9, 0xFEFE}, // 4 blue
    {0xF5F5, 0xEAEA, 0x6E6E}, // 5 yellow
    {0xFDFD, 0x7A7A, 0x7777}, // 6 red
    {0xF9F9, 0xBABA, 0x6666}, // 7 orange
};
// Bounds both label tables, so it must equal the length of each.
constexpr SInt16 kLabelCount = 7;
constexpr SInt16 kNoLabelItem = 1;
// The label of each menu item from item 3 on.
constexpr SInt16 kLabelOfItem[] = {6, 7, 5, 2, 4, 3, 1};
constexpr SInt16 kFirstLabelItem = 3;

} // namespace

OSStatus RedrawSlotsWithTypeCreator(OSType type, OSType creator) {
    return RedrawShownSlots(
        [&](const SlotRecord* slot) { return slot->fileType == type && slot->creator == creator; });
}

OSStatus RedrawSlotsWithBundleID(CFStringRef bundleIdentifier) {
    if (!bundleIdentifier)
        return paramErr;
    return RedrawShownSlots(
        [&](const SlotRecord* slot) { return HasIdentifier(slot, bundleIdentifier); });
}

// Redraws the shown slots of one running process. A process that can no longer be looked up counts
// as nothing to do and gives noErr.
OSStatus ForEachSlotOfProcess(const ProcessSerialNumber* process) {
    if (!process)
        return paramErr;
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetProcessInfo(process, &info) != noErr)
        return noErr;
    return RedrawShownSlots([&](const SlotRecord* slot) {
        if (!slot->processItem || slot->fileType != info.processType ||
            slot->creator != info.processSignature)
            return false;
        // Two running copies can share type and creator, so the serial number decides.
        ProcessSerialNumber own{slot->processSerialNumber[0], slot->processSerialNumber[1]};
        Boolean same = false;
        return SameProcess(&own, process, &same) == noErr && same;
    });
}

OSStatus SetBadgeCountForTypeCreator(OSType type, OSType creator, UInt32 count) {
    return SetBadgeCount(count, [&](const SlotRecord* slot) {
        return slot->fileType == type && slot->creator == creator;
    });
}

OSStatus SetBadgeCountForBundleID(CFStringRef bundleIdentifier, UInt32 count) {
    if (!bundleIdentifier)
        return paramErr;
    return SetBadgeCount(
        count, [&](const SlotRecord* slot) { return HasIdentifier(slot, bundleIdentifier); });
}

OSStatus RefreshTrashSlotIcons() {
    return ForEachFilledSlot([](const SlotAddress& a) {
        if (!a.slot->trashItem)
            return noErr;
        if (IconRef old = a.slot->icon) {
            // Cleared before the release, so the record never holds a reference it has given up.
            a.slot->icon = nullptr;
            REPORT(ReleaseIconRef(old));
        }
        IconRef icon = nullptr;
        AcquireTrashIcon(gTrashHasFiles ? FourCC("pFTI") : FourCC("pETI"), &icon);
        SlotRecord* slot = GetSlotRecord(a.dock, a.position, a.layer);
        slot->icon = icon;
        // Without a new icon the slot keeps none and is not redrawn, and the walk goes on.
        return icon ? Redraw(a) : noErr;
    });
}

OSStatus RefreshTrashSlotNames() {
    DockHandle changedDock = nullptr;
    SInt16 changedLayer = 0;
    // Runs once for each changed dock rather than for each slot, and does nothing when no dock is
    // pending.
    auto finishDock = [&]() {
        if (!changedDock)
            return;
        REPORT(SetLayerNeedsArranging(changedDock, changedLayer, true));
        REPORT(UpdateHoverAtMouse(changedDock));
        changedDock = nullptr;
    };
    OSStatus err = ForEachFilledSlot([&](const SlotAddress& a) {
        if (!a.slot->trashItem || a.slot->customName)
            return noErr;
        // Slots arrive dock by dock, so a different dock means the previous one is complete.
        if (changedDock && changedDock != a.dock)
            finishDock();
        // The record owns its name as a raw reference; the holder takes the old one.
        const CFRef<CFStringRef> old(std::exchange(a.slot->name, CopyDesktopTrashName()));
        a.slot->nameLayoutCached = 0;
        changedDock = a.dock;
        changedLayer = a.layer;
        return Redraw(a);
    });
    // The last changed dock has no successor to trigger this, and a walk ended by an error needs
    // it as well.
    finishDock();
    REPORT(ResetHoverTracking());
    return err;
}

// The name always comes back null. A label outside 1 to 7 gives black; label 2 reads entry 1, the
// green.
void GetLabelColour(SInt16 label, RGBColor* colour, CFStringRef* name) {
    if (name)
        *name = nullptr;
    if (!colour)
        return;
    *colour = RGBColor{0, 0, 0};
    if (label >= 1 && label <= kLabelCount) {
        const LabelColour& c = kLabelColours[label - 1];
        *colour = RGBColor{c.red, c.green, c.blue};
    }
}

// Label 5 is found at index 2, giving item 5; label 1 at index 6 gives item 9. Labels not in the
// table, 0 included, give item 1.
SInt16 LabelMenuItemForLabel(SInt16 label) {
    for (SInt16 i = 0; i < kLabelCount; i++)
        if (kLabelOfItem[i] == label)
            return SInt16(kFirstLabelItem + i);
    return kNoLabelItem;
}

// The inverse for items 3 to 9: item 4 reads index 1, label 7. Other items give 0, no label.
SInt16 LabelForLabelMenuItem(SInt16 item) {
    if (item < kFirstLabelItem || item >= kFirstLabelItem + kLabelCount)
        return 0;
    return kLabelOfItem[item - kFirstLabelItem];
}
