/*
 * Raises or opens the viewer of one clipping slot, and stores a new window in the slot so that the
 * next call finds it there.
 */
#include "items/PXClippingShowing.h"

#include "foundation/PXErrors.h"
#include "items/PXClippingWindow.h"
#include "model/PXSlots.h"

OSStatus ShowClippingWindow(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || IsSlotEmpty(dock, position, layer) || !slot->clippingItem)
        return paramErr;
    ComeToFrontForAlert();
    // The record is looked up again rather than carrying the earlier pointer across the call.
    slot = GetSlotRecord(dock, position, layer);
    if (slot->clippingWindow) {
        SelectClippingWindow(slot->clippingWindow);
        return noErr;
    }
    TClippingWindow* window = OpenClippingWindow(dock, layer, position);
    if (!window)
        return unimpErr; // no viewer could be opened: not an open that worked
    GetSlotRecord(dock, position, layer)->clippingWindow = window;
    return noErr;
}
