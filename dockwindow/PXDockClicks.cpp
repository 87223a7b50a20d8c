/*
 * Finishes a click at the mouse-up by sorting it by place: layer tab, tab strip, drawer frame or
 * slot. Three points are compared to tell what the click means: the mouse-down in gClickedPoint,
 * the previous click in gLastClick and the mouse-up in the event. A click that does not count is
 * stored by RememberClick as the possible first half of a double click; one that does sets
 * gLastClick.when to 0 before acting. HandleDockClick must therefore run after the mouse-down
 * handling has set gClickedPoint and gCloseDrawerAtMouseUp.
 */
#include "dockwindow/PXDockClicks.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXLayerTabs.h"
#include "dockwindow/PXSelectionCommands.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSelectionOpening.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

// A macro, so that __LINE__ gives the line of the call.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

ClickMemory gLastClick = {0, {0, 0}};

namespace {

// Drops caps lock and the mouse button bit from the modifiers, so that the exact comparisons in
// OpenSelectionByKeys see just these four keys.
constexpr UInt16 kKeyMask = cmdKey | shiftKey | optionKey | controlKey;

OSStatus RememberClick(const EventRecord& event) {
    gLastClick = ClickMemory{event.when, event.where};
    return noErr;
}

bool WithinDoubleClickTime(const EventRecord& event) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x0000000A
    // is 26 ticks.
    return UInt32(event.when - gLastClick.when) < GetDblTime();
}

bool OnSameTab(DockHandle dock, Point a, Point b) {
    SInt16 ta = 0, tb = 0;
    return FindLayerTabAtPoint(dock, a, &ta, true) && FindLayerTabAtPoint(dock, b, &tb, true) &&
           ta == tb;
}

// Opens a closed drawer and closes an open one. The click is used up first, so the next one starts
// afresh.
OSStatus ToggleDrawer(DockHandle dock) {
    gLastClick.when = 0;
    return SetDockBooleanProperty(dock, FourCC("pMIN"), !(*dock)->minimised, false);
}

// A double click on a tab of a dock that is not a drawer, by the keys.
OSStatus ActOnTab(DockHandle dock, SInt16 layer, UInt16 modifiers) {
    gLastClick.when = 0;
    if (gPrefs.DontUseLayerTabDoubleClick || gPrefs.ClassroomLockInForce)
        return noErr;
    // Shift and Option are ignored here, so Shift-Command acts as Command does. This differs from
    // clicks on slots, where an extra key changes the combination.
    const UInt16 keys = modifiers & (cmdKey | controlKey);
    if (keys == (cmdKey | controlKey))
        return (*dock)->layerCount >= 2 ? ConfirmAndDeleteLayer(dock, layer, false) : noErr;
    // The windows opened below belong to this application, which is brought to the front first so
    // that they do not open behind another one.
    ProcessSerialNumber self = {0, kCurrentProcess};
    SetFrontProcess(&self);
    if (keys == controlKey)
        return ShowPreferencesWindow();
    if (keys == cmdKey)
        return ShowDockOptionsWindow(dock);
    return ShowLayerOptionsWindow(dock, layer);
}

OSStatus TabClick(DockHandle dock, SInt16 tab, const EventRecord& event) {
    const DockRecord* d = *dock;
    // A closed drawer opens at a single click on a tab. An open one closes only if the mouse also
    // went down on a tab and the mouse-down asked for the closing; otherwise the click is just
    // remembered.
    if (d->isDrawer && d->minimised)
        return ToggleDrawer(dock);
    if (d->isDrawer) {
        SInt16 down = 0;
        if (!FindLayerTabAtPoint(dock, gClickedPoint, &down, true) || !gCloseDrawerAtMouseUp)
            return RememberClick(event);
        return ToggleDrawer(dock);
    }
    // All three points must lie on one tab: pressing on one tab and releasing on another is no
    // click, and quick clicks on two different tabs are no double click.
    if (!WithinDoubleClickTime(event) || !OnSameTab(dock, gClickedPoint, event.where) ||
        !OnSameTab(dock, gLastClick.where, event.where))
        return RememberClick(event);
    return ActOnTab(dock, tab, event.modifiers);
}

// Whether the click on the slot counts: a double click on the same slot
// (or one click with "SingleClick"), on a slot the mouse-down selected.
bool SlotClickCounts(DockHandle dock, WindowRef window, const EventRecord& event,
                     SlotPosition position, SInt16 layer) {
    // Press and release must hit the same slot even in single-click mode, which skips only the
    // test of time and of the previous click.
    if (!PointsHitSameSlot(window, gClickedPoint, event.where))
        return false;
    if (!(*dock)->singleClick && (!WithinDoubleClickTime(event) ||
                                  !PointsHitSameSlot(window, gLastClick.where, event.where)))
        return false;
    return IsSlotSelected(dock, position, layer);
}

OSStatus SlotClick(DockHandle dock, WindowRef window, const EventRecord& event) {
    SlotPosition position = 0;
    SInt16 layer = 0;
    Boolean hit = false;
    // A click with Shift held never opens anything, not even in single-click mode.
    if (HitTestSlots(window, event.where, false, &position, &layer, &hit) != noErr || !hit ||
        (event.modifiers & shiftKey))
        return RememberClick(event);
    if (!SlotClickCounts(dock, window, event, position, layer))
        return RememberClick(event);
    // Cleared before the test for an empty slot, so a double click there is used up as well.
    gLastClick.when = 0;
    if (IsSlotEmpty(dock, position, layer))
        return noErr;
    return OpenSelectionByKeys(dock, event.modifiers, gPrefs.ClassroomLockInForce);
}

} // namespace

OSStatus OpenSelectionByKeys(DockHandle dock, UInt16 modifiers, Boolean classroom) {
    // The keys must match exactly: Command-Shift fits no case and opens the selection. Under
    // classroom restrictions Command-Control does the same and removes nothing.
    const UInt16 keys = modifiers & kKeyMask;
    if (keys == cmdKey)
        return ShowSelectionInFileManager(dock, kRevealSlot);
    if (keys == (optionKey | controlKey))
        return ShowSelectionInFileManager(dock, kShowSlotInformation);
    if (keys == (cmdKey | controlKey) && !classroom)
        return RemoveSelectedSlots(dock);
    return OpenSelection(dock, false);
}

OSStatus HandleDockClick(TDockWindow* window, const EventRecord* event) {
    if (!window || !event)
        return paramErr;
    DockHandle dock = window->GetDock();
    // A window without a dock is not an error; the click is remembered and nothing is reported.
    if (!dock || !*dock)
        return RememberClick(*event);
    OSStatus err = noErr;
    SInt16 tab = 0;
    const bool tabs = (*dock)->layerTabs;
    // The tab is tried before the strip, since the strip around it acts differently: it toggles a
    // drawer at once and does nothing in other docks. What neither the tabs nor a drawer's frame
    // claims goes to the slots.
    if (tabs && FindLayerTabAtPoint(dock, event->where, &tab, true))
        err = TabClick(dock, tab, *event);
    else if (tabs && IsPointInTabStrip(dock, event->where))
        err = (*dock)->isDrawer ? ToggleDrawer(dock) : RememberClick(*event);
    else if ((*dock)->isDrawer && IsPointInDrawerFrame(dock, event->where))
        err = ToggleDrawer(dock);
    else
        err = SlotClick(dock, window->GetMacWindow(), *event);
    REPORT(err);
    return err;
}
