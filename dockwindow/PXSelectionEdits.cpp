#include "dockwindow/PXSelectionEdits.h"

#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "dockwindow/PXClipboardPasteboard.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "items/PXDraggedSlots.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

constexpr UInt8 kLastLabel = 7;

bool Locked(DockHandle dock) {
    return (*dock)->locked || IsDockReadOnly(dock);
}

OSStatus PutItemIntoSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                         CFDictionaryRef item) {
    if (!item)
        return memFullErr;
    OSStatus err = EmptySlotForNewItem(dock, position, layer);
    if (!err)
        err = SetSlotFromDictionary(dock, position, layer, item, false, false,
                                    kCurrentSlotDataVersion);
    if (REPORT(err))
        return err;
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    SelectSlot(dock, position, layer, false, false, false);
    SetDockDirty(dock, true);
    DrawDockWindow(dock);
    SlotItemList added{
        {dock, position, layer,
         CFRef<CFDictionaryRef>(CopySlotDictionary(dock, position, layer, false, false))}};
    PostUndoAction(new TSlotAddRemoveAction(kUndoItemsAdded, std::move(added), true, true));
    SetLayerNeedsArranging(dock, layer, true);
    if (gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIA"));
    return noErr;
}

// The item made by copy (only once the slot and the dock allow it) in the
// slot.
template <typename Copy>
OSStatus AddItemToSlot(DockHandle dock, SlotPosition position, SInt16 layer, Copy copy) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    CFRef<CFDictionaryRef> item(copy());
    return PutItemIntoSlot(dock, position, layer, item.get());
}

// Each selected item whose value (read) differs takes the new one (change);
// every change is noted for one undo. The first failure ends it.
template <typename Read, typename Change>
OSStatus ChangeSelectedSlots(DockHandle dock, OSType value, Read read, Change change,
                             SlotValueChangeList* changes) {
    const SInt16 layer = (*dock)->currentLayer;
    for (const SlotPosition position : SelectedFilledSlots(dock)) {
        const OSType old = read(*GetSlotRecord(dock, position, layer));
        if (old == value)
            continue;
        if (OSStatus err = change(position, layer))
            return err;
        changes->push_back({dock, position, layer, old, value});
    }
    return noErr;
}

} // namespace

namespace {

// Removes the filled slots of the list from the layer, with one undo; what
// was removed before a failure keeps its undo.
OSStatus RemoveSlots(DockHandle dock, SInt16 layer, const std::vector<SlotPosition>& selected) {
    if (!dock || !*dock)
        return paramErr;
    if (IsSpecialDock(dock))
        return unimpErr;
    if (Locked(dock))
        return selected.empty() ? noErr : ShowDockLockedAlert(dock);
    SlotItemList removed;
    OSStatus err = noErr;
    for (const SlotPosition position : selected) {
        if (IsSlotEmpty(dock, position, layer))
            continue;
        CFRef<CFDictionaryRef> before(CopySlotDictionary(dock, position, layer, false, false));
        err = RemoveSlot(dock, position, layer, true, false);
        if (err)
            break;
        removed.push_back({dock, position, layer, std::move(before)});
        if (!gPrefs.DontUseAnimations)
            PlayDeleteAnimationForSlot(dock, position, layer);
        RedrawSlot(dock, position, layer);
    }
    if (!removed.empty()) {
        SetLayerNeedsArranging(dock, layer, true);
        UpdateHoverAtMouse(dock);
        SetDockDirty(dock, true);
        if (gPrefs.UseSounds == kUseCustomSounds)
            PlaySoundForEvent(FourCC("pSIR"));
        // What was removed before a failure can be put back too.
        PostUndoAction(
            new TSlotAddRemoveAction(kUndoItemsRemoved, std::move(removed), false, true));
    }
    REPORT(err);
    return err;
}

} // namespace

std::vector<SlotPosition> SelectedFilledSlots(DockHandle dock) {
    std::vector<SlotPosition> selected;
    if (!dock || !*dock)
        return selected;
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition position = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, position, layer);
            if (slot && slot->selected && slot->creator != kEmptySlotCode)
                selected.push_back(position);
        }
    return selected;
}

OSStatus RemoveSelectedSlots(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    return RemoveSlots(dock, (*dock)->currentLayer, SelectedFilledSlots(dock));
}

OSStatus RemoveSlotsDraggedToTrash(const DragSlotList& list) {
    if (!GetLayerRecord(list.dock, list.layer))
        return paramErr;
    return RemoveSlots(list.dock, list.layer, list.positions);
}

OSStatus CutSelectedClippings(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!AllSelectedAreClippings(dock))
        return noErr;
    OSStatus err = CopySelectedClippingsToClipboard(dock);
    if (!err)
        err = RemoveSelectedSlots(dock);
    return err;
}

OSStatus AddTrashItemToSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    return AddItemToSlot(dock, position, layer, CopyTrashItemDescription);
}

OSStatus AddNewClippingToSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    return AddItemToSlot(dock, position, layer, CopyEmptyClippingDescription);
}

OSStatus SetLabelOfSelectedSlots(DockHandle dock, UInt8 label) {
    if (!dock || !*dock || label > kLastLabel)
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    SlotValueChangeList changes;
    ChangeSelectedSlots(
        dock, label, [](const SlotRecord& slot) { return OSType(slot.label); },
        [&](SlotPosition position, SInt16 layer) {
            GetSlotRecord(dock, position, layer)->label = label;
            RedrawSlot(dock, position, layer);
            return noErr;
        },
        &changes);
    if (changes.empty())
        return noErr;
    SetDockDirty(dock, true);
    SetLayerNeedsArranging(dock, (*dock)->currentLayer, true);
    return PostUndoAction(new TSlotLabelChangeAction(std::move(changes), true));
}

OSStatus SetFolderMenuSortingOfSelectedSlots(DockHandle dock, OSType sorting) {
    if (!dock || !*dock)
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    SlotValueChangeList changes;
    OSStatus err = ChangeSelectedSlots(
        dock, sorting, [](const SlotRecord& slot) { return slot.folderMenuSorting; },
        [&](SlotPosition position, SInt16 layer) {
            return SetSlotFolderMenuSorting(dock, position, layer, sorting);
        },
        &changes);
    if (REPORT(err))
        return err;
    if (changes.empty())
        return noErr;
    SetDockDirty(dock, true);
    return PostUndoAction(new TSlotFolderMenuSortingChangeAction(std::move(changes), true));
}
