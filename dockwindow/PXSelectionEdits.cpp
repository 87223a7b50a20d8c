/*
 * Changes what a dock's slots hold: adds items, removes or trashes them, and sets labels and
 * folder-menu sorting, posting undo actions for the changes. Additions pass through AddItemToSlot
 * and PutItemIntoSlot, removals through RemoveSlots, and value changes through
 * ChangeSelectedSlots. Adding a chosen file takes two steps: RequestFileForEmptySlot leaves a
 * request in gClickToAddRequest and wakes the event loop, and ServeClickToAddRequest later takes
 * it up, runs the dialog and fills the slot.
 */
#include "dockwindow/PXSelectionEdits.h"

#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "autodocks/PXAutomaticDockRemoval.h"
#include "dockwindow/PXClipboardPasteboard.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXSelectionCommands.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingShowing.h"
#include "items/PXDraggedSlots.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/ui/ChooseDialog.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "windows/HILabelView.h"

#include <functional>
#include <string>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

constexpr UInt8 kLastLabel = 7;
constexpr SInt16 kChooseItemPrompt = 245; // string list 128

// Either the dock's own lock or a read-only file keeps its items from being changed. The dock must
// not be null, so callers test that first.
bool Locked(DockHandle dock) {
    return (*dock)->locked || IsDockReadOnly(dock);
}

OSStatus PutItemIntoSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                         CFDictionaryRef item) {
    // A null item means its description could not be made. This is tested before the slot is
    // emptied, so the old contents stay in that case.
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
    // The undo action takes the slot as it now stands, so this copy has to come after
    // SetSlotFromDictionary.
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
    // The reference owns what copy() returns and releases it at the end; PutItemIntoSlot only
    // borrows the dictionary.
    CFRef<CFDictionaryRef> item(copy());
    return PutItemIntoSlot(dock, position, layer, item.get());
}

// Each selected item whose value (read) differs takes the new one (change);
// every change is noted for one undo. The first failure ends it.
template <typename Read, typename Change>
OSStatus ChangeSelectedSlots(DockHandle dock, OSType value, Read read, Change change,
                             SlotValueChangeList* changes) {
    const SInt16 layer = (*dock)->currentLayer;
    // The positions are a list made beforehand, so changing a slot cannot disturb the loop.
    for (const SlotPosition position : SelectedFilledSlots(dock)) {
        const OSType old = read(*GetSlotRecord(dock, position, layer));
        // An item that already has the value leaves no entry. If the list stays empty, the callers
        // set no dirty mark and post no undo.
        if (old == value)
            continue;
        if (OSStatus err = change(position, layer))
            return err;
        // Noted only after the change succeeded, with the old value read before it, so the list
        // names no slot that kept its value.
        changes->push_back({dock, position, layer, old, value});
    }
    return noErr;
}

} // namespace

namespace {

// What is done with each item before it leaves its slot (in the process
// dock: before its application is asked to quit).
using BeforeRemoval = SlotTrashCopy;

// Removes the filled slots of the list from the layer, with one undo; what
// was removed before a failure keeps its undo.
OSStatus RemoveSlots(DockHandle dock, SInt16 layer, const std::vector<SlotPosition>& selected,
                     const BeforeRemoval& before = nullptr) {
    if (!dock || !*dock)
        return paramErr;
    // Special docks leave here, so neither the lock test nor the undo list below applies to them.
    if (IsSpecialDock(dock))
        return RemoveItemsFromAutomaticDock(dock, layer, selected, before);
    // With nothing to remove, a locked dock shows no alert.
    if (Locked(dock))
        return selected.empty() ? noErr : ShowDockLockedAlert(dock);
    SlotItemList removed;
    OSStatus err = noErr;
    for (const SlotPosition position : selected) {
        // The list may hold empty positions, as dragged ones come in unfiltered; they are passed
        // over instead of failing.
        if (IsSlotEmpty(dock, position, layer))
            continue;
        // This runs while the item is still in its slot. If it fails, the item stays there and the
        // loop ends.
        if (before && (err = before(position, layer)))
            break;
        // Must be copied before RemoveSlot empties the slot, since this is what undo puts back.
        CFRef<CFDictionaryRef> record(CopySlotDictionary(dock, position, layer, false, false));
        err = RemoveSlot(dock, position, layer, true, false);
        if (err)
            break;
        removed.push_back({dock, position, layer, std::move(record)});
        if (!gPrefs.DontUseAnimations)
            PlayDeleteAnimationForSlot(dock, position, layer);
        RedrawSlot(dock, position, layer);
    }
    // Also runs after a failure: if the third of three items fails, the first two are in the list
    // and still get their redraw, dirty mark and undo.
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

// Gives a separate list, row by row, which stays valid while its slots are being emptied. Selected
// but empty slots are left out; a null dock gives an empty list.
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
    // Recorded before anything is removed; if recording fails, the dock stays unchanged.
    if (OSStatus err = RecordDeleteSelection())
        return err;
    return RemoveSlots(dock, (*dock)->currentLayer, SelectedFilledSlots(dock));
}

// The item written into the private temporary folder, named after it, and
// that copy moved to the trash; a copy that cannot be trashed is deleted
// again.
OSStatus TrashCopyOfSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    FSRef folder;
    UInt8 path[4096];
    OSStatus err = GetDragTemporaryFolder(&folder);
    // Each step from here runs only while err is 0, so the first failure falls through to the
    // return below.
    if (!err)
        err = FSRefMakePath(&folder, path, sizeof path);
    CFRef<CFStringRef> name;
    if (!err)
        err = CopySlotDisplayName(dock, position, layer, false, false, name.adopt());
    std::string written;
    // The path actually written comes back in written, and the later steps use that one. "Item"
    // serves when there is no name.
    if (!err)
        err = WritePromisedSlotFile(dock, position, layer, reinterpret_cast<const char*>(path),
                                    name ? PXStringUTF8(name) : std::string("Item"), &written);
    if (err)
        return err;
    // The copy itself, not what an alias file points to: the item's own file
    // must never go to the trash.
    FSRef copy;
    err = FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(written.c_str()),
                                   kFSPathMakeRefDoNotFollowLeafSymlink, &copy, nullptr);
    if (!err)
        err = PXMoveToTrash(&copy);
    // Clears the leftover from the temporary folder; err keeps the reason the trashing failed.
    if (err)
        unlink(written.c_str());
    return err;
}

OSStatus MoveSelectedSlotsToTrash(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (OSStatus err = RecordDeleteSelection())
        return err;
    // The copy goes to the trash before the slot is emptied, so an item whose copy cannot be
    // trashed stays in the dock, and the items after it are not touched.
    return RemoveSlots(dock, (*dock)->currentLayer, SelectedFilledSlots(dock),
                       [dock](SlotPosition position, SInt16 layer) {
                           return TrashCopyOfSlot(dock, position, layer);
                       });
}

OSStatus RemoveSlotsDraggedToTrash(const DragSlotList& list) {
    // The list's own layer is used here, which need not be the dock's current one.
    if (!GetLayerRecord(list.dock, list.layer))
        return paramErr;
    return RemoveSlots(list.dock, list.layer, list.positions);
}

OSStatus CutSelectedClippings(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!AllSelectedAreClippings(dock))
        return noErr;
    // Copying comes first, and the slots are emptied only if it succeeded; otherwise the clippings
    // could be lost.
    OSStatus err = CopySelectedClippingsToClipboard(dock);
    if (!err)
        err = RemoveSelectedSlots(dock);
    return err;
}

OSStatus AddTrashItemToSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    return AddItemToSlot(dock, position, layer, CopyTrashItemDescription);
}

OSStatus AddNewClippingToSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    OSStatus err = AddItemToSlot(dock, position, layer, CopyEmptyClippingDescription);
    // The new clipping opens in its viewer, ready for its text.
    return err ? err : ShowClippingWindow(dock, position, layer);
}

OSStatus AddItemDescriptionToSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                                  CFDictionaryRef item) {
    // The copy gives AddItemToSlot a reference of its own to release, while the caller keeps its
    // own. A null item passes through and ends as memFullErr.
    return AddItemToSlot(dock, position, layer,
                         [item] { return item ? CFDictionaryCreateCopy(nullptr, item) : nullptr; });
}

OSStatus RequestFileForEmptySlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    // Only one request is held, so a later one replaces an earlier one not yet served. The result
    // 0 means that the request was noted, not that a file was added.
    gClickToAddRequest = ClickToAddRequest{dock, position, layer, true};
    PXWakeEventLoop();
    return noErr;
}

namespace {

OSStatus AddChosenFileToSlot(const ClickToAddRequest& request) {
    ComeToFrontForAlert();
    CFRef<CFStringRef> prompt(CopyIndStringAsCFString(128, kChooseItemPrompt));
    // choose.message points into this string, which must therefore live until the dialog has
    // closed.
    const std::string message = prompt ? PXStringUTF8(prompt) : std::string();
    PXChooseRequest choose;
    choose.message = message.c_str();
    choose.orFolder = true;
    FSRef chosen;
    OSStatus err = RunFileDialog([&] { return PXRunChooseFileDialog(choose, &chosen); });
    if (err == userCanceledErr)
        return noErr;
    if (err)
        return err;
    // The dock may have gone, or its grid shrunk, while the dialog was up.
    if (GetDockIndex(request.dock) == 0 ||
        !GetSlotRecord(request.dock, request.position, request.layer))
        return noErr;
    UpdatePendingWindows();
    err = RecordSlotLocation(request.dock, request.position, request.layer, &chosen);
    if (err)
        return err;
    CFRef<CFDictionaryRef> item(CopyItemDescriptionForFile(
        &chosen, false, false, false, false, false, false, gPrefs.FollowAliasesWhenAdding));
    return AddItemDescriptionToSlot(request.dock, request.position, request.layer, item);
}

} // namespace

void ServeClickToAddRequest() {
    if (!gClickToAddRequest.set)
        return;
    // Copied and cleared before the dialog runs: the same request is not served twice, and one
    // made while the dialog is up is not wiped out afterwards.
    const ClickToAddRequest request = gClickToAddRequest;
    gClickToAddRequest = ClickToAddRequest{nullptr, 0, 0, false};
    REPORT(AddChosenFileToSlot(request));
}

OSStatus SetLabelOfSelectedSlots(DockHandle dock, UInt8 label) {
    // Labels run from 0 (none) to 7, so 8 is refused before anything changes.
    if (!dock || !*dock || label > kLastLabel)
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    SlotValueChangeList changes;
    // The result can be dropped, because the change function given here returns noErr in every
    // case.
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
    // A new label marks the layer for arranging; a new folder-menu sorting, further down, does
    // not.
    SetLayerNeedsArranging(dock, (*dock)->currentLayer, true);
    return PostUndoAction(new TSlotLabelChangeAction(std::move(changes), true));
}

UInt32 SelectionLabelPickerValue(DockHandle dock) {
    constexpr UInt32 kNoLabelBit = 1;
    UInt32 value = 0;
    ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        UInt8 label = 0;
        Boolean stationery = false;
        // Collects one bit for each label found, so items with the same label add nothing new. A
        // slot whose label cannot be read is left out.
        if (GetSlotLabel(dock, position, layer, &label, &stationery) == noErr)
            value |= label ? LabelPickerBitOfLabel(label) : kNoLabelBit;
        return OSStatus(noErr);
    });
    // If only unlabelled items were found, value is 1 and the result is 0, the same as for no
    // selection. With a labelled item among them, the bit for no label stays in beside the label's
    // own.
    return value == kNoLabelBit ? 0 : value;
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
            // Unlike a label, which is written straight into the record, the sorting goes through
            // a setter that can fail, so its result ends the loop.
            return SetSlotFolderMenuSorting(dock, position, layer, sorting);
        },
        &changes);
    if (REPORT(err))
        return err;
    // Nothing is selected, or every selected item had this sorting already: the dock does not
    // become dirty and no empty undo is posted.
    if (changes.empty())
        return noErr;
    SetDockDirty(dock, true);
    return PostUndoAction(new TSlotFolderMenuSortingChangeAction(std::move(changes), true));
}
