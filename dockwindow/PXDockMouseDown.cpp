#include "dockwindow/PXDockMouseDown.h"

#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockClicks.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMenu.h"
#include "dockwindow/PXDockMoving.h"
#include "dockwindow/PXDockPainting.h"
#include "dockwindow/PXDockResizing.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabDrags.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXModalWaits.h"
#include "items/PXDraggedSlots.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

TDockWindow* gClickedWindow = nullptr;
Point gClickedPoint = {0, 0};
Boolean gCloseDrawerAtMouseUp = false;
Boolean gOpenDrawerAtMouseUp = false;
ClickToAddRequest gClickToAddRequest = {nullptr, 0, 0, false};

namespace {

// The gesture's keys and what lies under it.
struct Gesture {
    DockHandle dock;
    EventRecord event;
    DockClickPlace place;
    bool command, control, automatic, classroom, locked;
};

bool MayMoveWindow(const Gesture& g) {
    return g.place.option && !g.classroom && !(*g.dock)->lockPosition;
}

void BringForward(DockHandle dock) {
    if ((*dock)->window)
        (*dock)->window->Select();
}

void ForgetClick() {
    gClickedWindow = nullptr;
}

// The dock menu at the click; the click is the menu's.
OSStatus OpenDockMenuAt(const Gesture& g) {
    BringForward(g.dock);
    ResetHoverTracking();
    ForgetClick();
    return BuildDockMenu(g.dock, g.event.where);
}

// The item's contextual menu at the mouse; the click is the menu's.
OSStatus OpenItemMenuAt(const Gesture& g, SlotPosition position, SInt16 layer) {
    BringForward(g.dock);
    ResetHoverTracking();
    ForgetClick();
    return BuildDockContextMenu(g.dock, position, layer, g.event.where);
}

// The window follows the mouse; the click is the move's.
OSStatus MoveByDragging(const Gesture& g) {
    ResetHoverTracking();
    ForgetClick();
    return DragDockWindow(g.dock, &g.event);
}

// A press in an edge region resizes from that edge (the right, bottom,
// left and top in that order of precedence; a minimised strip only from
// the right and bottom); anywhere else the window moves.
OSStatus ResizeFromEdgeOrMove(const Gesture& g, bool minimisedStrip) {
    ResetHoverTracking();
    ForgetClick();
    const auto& on = g.place.edges;
    SInt16 edge = on[kDockEdgeRight] ? kResizeRight : on[kDockEdgeBottom] ? kResizeBottom : 0;
    if (!edge && !minimisedStrip)
        edge = on[kDockEdgeLeft] ? kResizeLeft : on[kDockEdgeTop] ? kResizeTop : 0;
    if (edge && !(*g.dock)->locked)
        return TrackDockResize(g.dock, g.place.where, edge);
    return DragDockWindow(g.dock, &g.event);
}

// An outgoing drag of the selection; the click is the drag's.
OSStatus StartSelectionDrag(const Gesture& g, SlotPosition, SInt16) {
    ResetHoverTracking();
    ForgetClick();
    return StartSlotDrag(GetDockWindowRef((*g.dock)->window), &g.event);
}

// The mouse's next move or button change while the gesture tracks it;
// false once the button is up, the tracking fails or the dock is gone.
bool NextMouse(DockHandle dock, Point* at) {
    MouseTrackingResult result = 0;
    return TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                         kEventDurationForever, at, nullptr, &result) == noErr &&
           result != kMouseTrackingMouseUp && CheckDockHandle(dock);
}

// The minimised strip follows the mouse: pressed while inside the window;
// the mouse-up over the window maximises the dock.
OSStatus TrackMinimisedStrip(const Gesture& g) {
    BringForward(g.dock);
    ResetHoverTracking();
    OSStatus err = RedrawMinimisedDock(g.dock, true);
    bool inside = true;
    Point at;
    while (NextMouse(g.dock, &at)) {
        const Rect window = GetDockWindowGlobalPortRect(g.dock);
        const bool now = PtInRect(at, &window);
        if (now != inside && !err)
            err = RedrawMinimisedDock(g.dock, now);
        inside = now;
    }
    if (!err && CheckDockHandle(g.dock))
        err = RedrawMinimisedDock(g.dock, false);
    return err;
}

OSStatus MinimisedMouseDown(const Gesture& g) {
    if (g.place.contextual && !g.classroom)
        return OpenDockMenuAt(g);
    if (MayMoveWindow(g)) {
        BringForward(g.dock);
        return ResizeFromEdgeOrMove(g, true);
    }
    return TrackMinimisedStrip(g);
}

// A click on the two outermost pixels of the screen at an open drawer's side
// closes the drawer.
bool AtDrawerScreenEdge(const Gesture& g) {
    const DockRecord* d = *g.dock;
    if (!d->isDrawer || d->minimised || !d->clickAtScreenEdgeToMinimiseDrawer)
        return false;
    Rect strip;
    return GetDrawerScreenEdgeRect(g.dock, &strip) == noErr && PtInRect(g.place.where, &strip);
}

OSStatus DrawerScreenEdgeMouseDown(const Gesture& g) {
    if (g.place.contextual && !g.classroom)
        return OpenDockMenuAt(g);
    BringForward(g.dock);
    ResetHoverTracking();
    if (MayMoveWindow(g))
        return MoveByDragging(g);
    ForgetClick();
    return SetDockBooleanProperty(g.dock, FourCC("pMIN"), true, false);
}

OSStatus SwitchLayerNow(DockHandle dock, SInt16 layer, bool noTransition) {
    if (layer == (*dock)->currentLayer)
        return noErr;
    return SwitchToLayer(dock, layer, true, noTransition);
}

// A switch the user made, told to a script recorder.
void RecordLayerSwitch(DockHandle dock, SInt16 layer) {
    RecordDockLongProperty(dock, FourCC("pLYR"), layer);
}

// A switch at once to a tab the user chose, recorded when it changes the
// layer.
OSStatus SwitchLayerRecorded(DockHandle dock, SInt16 layer) {
    if (layer != (*dock)->currentLayer)
        RecordLayerSwitch(dock, layer);
    return SwitchLayerNow(dock, layer, true);
}

// A plain click on a tab: the layers follow the mouse over the tabs until
// the button comes up; an open drawer whose tab was clicked without
// passing to another closes at the mouse-up.
OSStatus TrackTabs(const Gesture& g, SInt16 tab) {
    BringForward(g.dock);
    ResetHoverTracking();
    const SInt16 atStart = (*g.dock)->currentLayer;
    SInt16 last = atStart;
    bool passedOther = false;
    OSStatus err = SwitchLayerNow(g.dock, tab, false);
    last = tab;
    passedOther = tab != atStart;
    Point at;
    while (!err && NextMouse(g.dock, &at)) {
        SInt16 over = 0;
        if (FindLayerTabAtPoint(g.dock, at, &over, true)) {
            if (over != last)
                err = SwitchLayerNow(g.dock, over, false);
            last = over;
            passedOther = passedOther || over != atStart;
        } else {
            err = TrackMouseOverDocks(at, false);
        }
    }
    if (!err && CheckDockHandle(g.dock) && (*g.dock)->currentLayer != atStart)
        RecordLayerSwitch(g.dock, (*g.dock)->currentLayer);
    if (!err && CheckDockHandle(g.dock) && (*g.dock)->isDrawer && !(*g.dock)->minimised &&
        !passedOther)
        gCloseDrawerAtMouseUp = true;
    return err;
}

OSStatus TabMouseDown(const Gesture& g, SInt16 tab) {
    if (g.place.contextual && !g.classroom) {
        OSStatus err = SwitchLayerRecorded(g.dock, tab);
        return err ? err : OpenDockMenuAt(g);
    }
    if (g.command && !g.classroom && !g.locked) {
        // Aligning the tabs along their strip is the tab dragging's own.
        BringForward(g.dock);
        ResetHoverTracking();
        if (WaitForMouseDrag(g.place.where))
            ForgetClick();
        return noErr;
    }
    if (g.place.option && !g.classroom) {
        BringForward(g.dock);
        ResetHoverTracking();
        OSStatus err = SwitchLayerRecorded(g.dock, tab);
        const bool movesWindow = ((*g.dock)->isDrawer && !g.place.shift) || g.dock == gWindowDock;
        if (!err && movesWindow && !(*g.dock)->lockPosition)
            return MoveByDragging(g);
        if (!err && WaitForMouseDrag(g.place.where))
            err = DragLayerTab(g.dock, tab, &g.event);
        return err;
    }
    return TrackTabs(g, tab);
}

bool TabUnderClick(const Gesture& g, SInt16* tab) {
    return (*g.dock)->layerTabs && !g.place.onEdge &&
           FindLayerTabAtPoint(g.dock, g.place.where, tab, true);
}

// The background: the marquee, after the selection is emptied unless
// shift adds to it.
OSStatus StartMarquee(const Gesture& g) {
    BringForward(g.dock);
    ResetHoverTracking();
    OSStatus err = noErr;
    const Boolean hadSelection = AnySlotSelected();
    if (!g.place.shift)
        err = DeselectAllSlots(g.dock, true, nullptr, true, false, false);
    if (!REPORT(err))
        err = TrackMarqueeSelection(g.dock, g.place.where);
    if (!REPORT(err) && CheckDockHandle(g.dock))
        err = NotifyDockFocusChanged(g.dock);
    // A press on the background that selected nothing and cleared nothing
    // changed nothing to record.
    if (!err && (hadSelection || AnySlotSelected()))
        err = REPORT(RecordSelection());
    ForgetClick();
    return err;
}

// An empty slot with click-to-add: selected while the mouse is inside it;
// a release inside asks for a file for it.
OSStatus TrackClickToAdd(const Gesture& g, SlotPosition position, SInt16 layer) {
    BringForward(g.dock);
    ResetHoverTracking();
    OSStatus err = SelectSlot(g.dock, position, layer, false, false, false);
    Rect cell;
    if (err || (err = GetSlotRect(g.dock, position, &cell)) != noErr)
        return err;
    const Rect frame = GetDockWindowGlobalPortRect(g.dock);
    OffsetRect(&cell, frame.left, frame.top);
    bool inside = true;
    Point at;
    while (NextMouse(g.dock, &at)) {
        const bool now = PtInRect(at, &cell);
        if (now != inside)
            err = now ? SelectSlot(g.dock, position, layer, false, false, false)
                      : DeselectSlot(g.dock, position, layer, true, false);
        inside = now;
    }
    if (!CheckDockHandle(g.dock))
        return noErr;
    if (IsSlotSelected(g.dock, position, layer))
        err = DeselectSlot(g.dock, position, layer, true, false);
    if (inside)
        gClickToAddRequest = ClickToAddRequest{g.dock, position, layer, true};
    ForgetClick();
    return err;
}

OSStatus EmptySlotMouseDown(const Gesture& g, const DockSlotUnderClick& s, bool trulyEmpty) {
    OSStatus err = noErr;
    if (g.place.contextual && !g.classroom)
        err = OpenDockMenuAt(g);
    else if (MayMoveWindow(g))
        err = MoveByDragging(g);
    else if (trulyEmpty && gPrefs.ClickDocksToAddItems && !g.classroom)
        err = TrackClickToAdd(g, s.position, s.layer);
    else
        err = StartMarquee(g);
    if (!g.place.contextual && CheckDockHandle(g.dock))
        BringForward(g.dock);
    return err;
}

bool PressAndHoldOn() {
    return gPrefs.ShowContextualMenuOnClickAndHold && gContextualMenusAvailable;
}

UInt32 HoldDelay() {
    return gPrefs.ContextualMenuShowDelay;
}

// Waits to see whether the press becomes a drag or a hold; a release
// leaves the click to the mouse-up.
OSStatus DragOrHold(const Gesture& g, SlotPosition position, SInt16 layer) {
    Boolean held = false;
    const bool moved = PressAndHoldOn() ? WaitForMouseDragOrHold(g.place.where, HoldDelay(), &held)
                                        : WaitForMouseDrag(g.place.where);
    if (!moved)
        return noErr;
    if (held)
        return OpenItemMenuAt(g, position, layer);
    return StartSelectionDrag(g, position, layer);
}

OSStatus ShiftSlotMouseDown(const Gesture& g, const DockSlotUnderClick& s) {
    ForgetClick();
    OSStatus err;
    if (IsSlotSelected(g.dock, s.position, s.layer)) {
        err = DeselectSlot(g.dock, s.position, s.layer, true, true);
    } else {
        err = SelectSlot(g.dock, s.position, s.layer, false, false, false);
        if (!err && !(*g.dock)->slotsAreButtons)
            err = DragOrHold(g, s.position, s.layer);
    }
    if (!err && CheckDockHandle(g.dock)) {
        BringForward(g.dock);
        err = NotifyDockFocusChanged(g.dock);
    }
    if (!err)
        err = REPORT(RecordSelection());
    return err;
}

// Button mode: the slot is shown pressed while the mouse is inside it and
// acts at a release inside it, as a push button.
OSStatus ButtonSlotMouseDown(const Gesture& g, const DockSlotUnderClick& s) {
    ForgetClick();
    Rect cell;
    OSStatus err = GetSlotRect(g.dock, s.position, &cell);
    if (err)
        return err;
    const Rect frame = GetDockWindowGlobalPortRect(g.dock);
    OffsetRect(&cell, frame.left, frame.top);
    Rect grown = cell;
    InsetRect(&grown, -8, -8);
    const double timeout = PressAndHoldOn() ? HoldDelay() / 60.0 : kEventDurationForever;
    Point at = g.place.where;
    UInt32 keys = g.event.modifiers;
    for (;;) {
        MouseTrackingResult result = 0;
        if (TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                          timeout, &at, &keys, &result) != noErr ||
            !CheckDockHandle(g.dock))
            return noErr;
        if (!PtInRect(at, &grown)) {
            ResetHoverTracking();
            err = StartSelectionDrag(g, s.position, s.layer);
            return err ? err : DeselectAllSlots(g.dock, true, nullptr, false, false, false);
        }
        if (result == kMouseTrackingTimedOut)
            return PtInRect(at, &cell) ? OpenItemMenuAt(g, s.position, s.layer) : noErr;
        if (result == kMouseTrackingMouseUp)
            break;
    }
    if (PtInRect(at, &cell))
        err = OpenSelectionByKeys(g.dock, UInt16(keys), g.classroom);
    if (CheckDockHandle(g.dock))
        REPORT(DeselectAllSlots(g.dock, true, nullptr, false, false, false));
    return err;
}

OSStatus FilledSlotMouseDown(const Gesture& g, const DockSlotUnderClick& s) {
    if (g.place.shift)
        return ShiftSlotMouseDown(g, s);
    OSStatus err = noErr;
    if (!IsSlotSelected(g.dock, s.position, s.layer)) {
        err = DeselectAllSlots(g.dock, true, nullptr, false, false, false);
        if (!REPORT(err))
            err = SelectSlot(g.dock, s.position, s.layer, false, false, false);
        if (!REPORT(err))
            err = NotifyDockFocusChanged(g.dock);
        if (!REPORT(err))
            err = REPORT(RecordSelection());
        if (err)
            return err;
    }
    if (g.place.contextual)
        return OpenItemMenuAt(g, s.position, s.layer);
    if ((*g.dock)->slotsAreButtons)
        return ButtonSlotMouseDown(g, s);
    BringForward(g.dock);
    return DragOrHold(g, s.position, s.layer);
}

// A dock drawn with a theme is never painted: the click only sounds.
OSStatus RefusePaintingThemedDock(const Gesture& g) {
    BringForward(g.dock);
    AlertSoundPlay();
    return noErr;
}

OSStatus SlotMouseDown(const Gesture& g, const DockSlotUnderClick& s) {
    if (gDockPaintWindowPainting) {
        // Painting is the paint tools' own; a contextual click still asks
        // for the dock menu.
        if (g.place.contextual && !g.classroom)
            return OpenDockMenuAt(g);
        return DockHasTheme(g.dock) ? RefusePaintingThemedDock(g)
                                    : PaintSlotAtPoint(g.dock, s.position, s.layer);
    }
    const bool empty = IsSlotEmpty(g.dock, s.position, s.layer);
    const DockRecord* d = *g.dock;
    if (empty || (g.place.option && !s.iconHit && !d->slotsAreButtons && !d->fullSlotClicking))
        return EmptySlotMouseDown(g, s, empty);
    return FilledSlotMouseDown(g, s);
}

// In paint mode the name bar paints the current layer; the rest of the
// background does nothing.
OSStatus PaintedBackgroundMouseDown(const Gesture& g) {
    const Rect bar = GetGlobalNameBarRect(g.dock);
    if (!PtInRect(g.place.where, &bar))
        return noErr;
    return DockHasTheme(g.dock) ? RefusePaintingThemedDock(g)
                                : PaintLayerAtPoint(g.dock, (*g.dock)->currentLayer);
}

OSStatus BackgroundMouseDown(const Gesture& g) {
    if (g.place.contextual && !g.classroom)
        return OpenDockMenuAt(g);
    if (gDockPaintWindowPainting)
        return PaintedBackgroundMouseDown(g);
    if (g.place.onEdge && !g.locked)
        return ResizeFromEdgeOrMove(g, false);
    if (MayMoveWindow(g))
        return MoveByDragging(g);
    OSStatus err = StartMarquee(g);
    if (CheckDockHandle(g.dock))
        BringForward(g.dock);
    return err;
}

OSStatus OpenDockMouseDown(const Gesture& g) {
    PXFlushUpdateAndActivateEvents();
    if (AtDrawerScreenEdge(g))
        return DrawerScreenEdgeMouseDown(g);
    SInt16 tab = 0;
    if (TabUnderClick(g, &tab))
        return TabMouseDown(g, tab);
    if ((*g.dock)->isDrawer && !(*g.dock)->layerTabs && !g.place.onEdge && !g.place.contextual &&
        !g.place.option && IsPointInDrawerFrame(g.dock, g.place.where))
        return noErr; // the drawer opens or closes at the mouse-up
    DockSlotUnderClick s = FindDockSlotUnderClick(g.dock, g.place.where);
    if (gDockPaintWindowPainting) // the whole cell of any slot counts
        s.found = FindSlotCellAtPoint(g.dock, g.place.where, &s.position, &s.layer);
    SInt16 index = 0;
    if (s.found && !g.place.onEdge && GetSlotIndex(g.dock, s.position, s.layer, &index))
        return SlotMouseDown(g, s);
    return BackgroundMouseDown(g);
}

} // namespace

Boolean WaitForMouseDrag(Point start) {
    return PXWaitMouseMoved(start);
}

Boolean WaitForMouseDragOrHold(Point start, UInt32 delay, Boolean* held) {
    return PXWaitMouseMovedWithTimeOut(start, delay, held);
}

OSStatus DockMouseDown(DockHandle dock, const EventRecord* event) {
    if (!dock || !*dock || !event || !(*dock)->window)
        return paramErr;
    PXFlushUpdateAndActivateEvents();
    Gesture g{dock,
              *event,
              ReadDockClickPlace(dock, *event),
              false,
              false,
              IsSpecialDock(dock) != 0,
              gPrefs.ClassroomLockInForce != 0,
              (*dock)->locked || IsDockReadOnly(dock)};
    g.command = (event->modifiers & cmdKey) != 0;
    g.control = (event->modifiers & controlKey) != 0;
    gClickedWindow = (*dock)->window;
    if (!IsWindowActive((*dock)->window->GetMacWindow()) && ClickDeselectsSlots(dock, event))
        REPORT(DeselectAllSlots(dock, true, nullptr, false, false, false));
    if (!gPrefs.UseAquaTooltips)
        ResetHoverTracking();
    OSStatus err =
        (*dock)->minimised && !(*dock)->isDrawer ? MinimisedMouseDown(g) : OpenDockMouseDown(g);
    REPORT(err);
    ResetHoverTracking();
    return err;
}
