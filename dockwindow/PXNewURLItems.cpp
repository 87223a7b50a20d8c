/*
 * Turns a slot into an address item by giving it an empty address, then makes it the dock's new
 * selection and opens its options window. Hover state and drawing are brought up to date before
 * the window opens, and the undo action is built after all that, from the slot's contents as they
 * then stand.
 */
#include "dockwindow/PXNewURLItems.h"

#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXItemOptionsShowing.h"

#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

OSStatus NewURLItem(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    // An empty address makes the slot an address item.
    OSStatus err =
        SetSlotStringProperty(dock, position, layer, FourCC("pURL"), CFSTR(""), true, false);
    if (REPORT(err))
        return err;
    DeselectAllSlots(dock, false, nullptr, false, false, false);
    SelectSlot(dock, position, layer, false, false, false);
    AdjustCursorNow();
    UpdateHoverAtMouse(dock);
    ResetHoverTracking();
    SetDockDirty(dock, true);
    DrawDockWindow(dock);
    if (gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIA"));
    // A failure here does not take the item back: the undo action is still posted and the layer
    // still marked for arranging, and the error is reported and returned at the end.
    err = ShowSlotOptionsWindow(dock, position, layer);
    SlotItemList added{
        {dock, position, layer,
         CFRef<CFDictionaryRef>(CopySlotDictionary(dock, position, layer, false, false))}};
    PostUndoAction(new TSlotAddRemoveAction(kUndoNewURLItem, std::move(added), true, true));
    SetLayerNeedsArranging(dock, layer, true);
    return REPORT(err);
}
