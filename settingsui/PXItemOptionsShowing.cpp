/*
 * Brings up the options window of one slot, or of each selected slot on the dock's current layer.
 * The second function walks the grid row by row and hands each selected slot to the first, which
 * reuses the window noted in the slot record or opens one and notes it there.
 */
#include "settingsui/PXItemOptionsShowing.h"

#include "foundation/PXErrors.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "scripting/PXPropertyRecording.h"
#include "settingsui/PXSettingsWindows.h"

#define REPORT(err) ReportError((err), "PXItemOptionsShowing", __LINE__)

OSStatus ShowSlotOptionsWindow(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || IsSlotEmpty(dock, position, layer))
        return paramErr;
    ComeToFrontForAlert();
    // Looked up again after coming to the front, so the pointer fetched before that call is not
    // used after it.
    slot = GetSlotRecord(dock, position, layer);
    if (slot->itemOptionsWindow) {
        SelectItemOptionsWindow(slot->itemOptionsWindow);
        return noErr;
    }
    TItemOptionsWindow* window = OpenItemOptionsWindow(dock, layer, position);
    GetSlotRecord(dock, position, layer)->itemOptionsWindow = window;
    return noErr;
}

OSStatus ShowOptionsForSelectedSlots(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (OSStatus err = RecordOpenSelectionOptions())
        return err;
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const SlotPosition position = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, position, layer);
            if (!slot || !slot->selected)
                continue;
            OSStatus err = ShowSlotOptionsWindow(dock, position, layer);
            // The first failure ends the walk; windows already opened stay open.
            if (REPORT(err))
                return err;
        }
    }
    return noErr;
}
