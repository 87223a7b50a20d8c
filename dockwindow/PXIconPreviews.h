// Previews of the files of a dock's items that stand for their icons: made
// and discarded as the dock's setting asks, and the clipping icons of every
// dock refreshed. Beside them, the other small operations on whole docks run
// at fixed moments: recording a layer's appearance for undo, counting a
// layer's empty slots, clearing the docks-hidden setting, the pending
// request to fill an empty slot from a file dialog, and the dock's serial
// number.
#pragma once

#include "app/LayerAction.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Makes a 128 x 128 preview of the file of every file item that has none and
// has not been tried (applications never get one; an item whose file cannot
// be found without asking is left for later). A preview that cannot be made
// is no error: the item keeps its icon and is not tried again. paramErr for
// a null dock.
OSStatus LoadIconPreviews(DockHandle dock);
// Releases every item's preview and clears its tried mark, so that the next
// LoadIconPreviews tries every file afresh. paramErr for a null dock.
OSStatus DiscardIconPreviews(DockHandle dock);
// Gives every clipping item of every dock its default icon again (after the
// clipping-thumbnail setting changed) and redraws those on shown layers.
OSStatus RefreshClippingIcons();

// Appends the layer's appearance to records (for the paint tool's undo):
// the layer's own, then its name bar's and each slot's (columns outer, rows
// inner) where they differ from the layer's. 0 for a null dock, else the
// first accessor failure.
OSStatus SnapshotLayerAppearance(DockHandle dock, SInt16 layer, LayerAppearanceList* records);

// The empty slots of the layer; 0 for a null dock or a layer out of range.
SInt16 CountEmptySlotsInLayer(DockHandle dock, SInt16 layer);
// Turns the docks-hidden setting off when it is on (no undo).
OSStatus ClearDocksHiddenPref();

// The slot the idle task later fills from a file dialog.
struct PendingEmptySlotRequest {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    Boolean pending;
};
extern PendingEmptySlotRequest gPendingEmptySlot;
OSStatus SetPendingEmptySlotRequest(DockHandle dock, SlotPosition position, SInt16 layer);

// The dock's serial number, unique among the docks of a run; paramErr for
// null arguments.
OSStatus GetDockSerialNumber(DockHandle dock, UInt32* serial);
// The non-null value at index of the array, if there is one.
Boolean GetArrayValueAt(CFArrayRef array, CFIndex index, const void** value);
