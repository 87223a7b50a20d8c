/*
 * Runs a dock window's drag from mouse-down to recorded result. DragDockWindow notes the old
 * position, follows the mouse in a blocking loop, then compares where the window came to rest with
 * what it noted and records a difference as an undoable property change. Each step of the loop
 * passes the proposed bounds through snapping and the indicators (anchor mark, hint, guides),
 * which share one global drag state. A drawer may also change edge or stop being a drawer; those
 * changes are queued in gDrawerMoveRequests and carried out later by ServeDrawerRequests. The dock
 * handle is checked again after each wait and before a queued request is served.
 */
#include "dockwindow/PXDockMoving.h"

#include "app/DockAction.h"
#include "app/DockApp.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "windows/AlignmentGuides.h"
#include "windows/PXAnchorWindow.h"
#include "windows/PXStatusMessageWindow.h"

// The macro's value is that of ReportError, so a call can be wrapped in place, as in err =
// REPORT(...).
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

// Filled by FinishDrawerMove and emptied by ServeDrawerRequests. The edge half and the free half
// have their own flags; each holds one dock, so a later request of the same kind replaces an
// earlier one.
DrawerMoveRequests gDrawerMoveRequests = {nullptr, 0, false, nullptr, false};

namespace {

// An answer of DrawerEdgeAfterMove that is no edge: FinishDrawerMove branches on it and does not
// pass it on as an edge value.
constexpr OSType kFreeDock = FourCC("free");
// A drawer still reaches its edge within this many pixels of the screen's.
constexpr SInt16 kEdgeSlack = 8;
constexpr SInt16 kHintList = 131, kHintKeepsPlace = 144, kHintShift = 148;

// The window anchor a drawer's place along its edge stands for. Rows: the
// bottom, top, right and left edges; columns: from the start, the end and
// the middle of the edge.
constexpr UInt8 kDrawerAnchors[4][3] = {{3, 4, 6}, {1, 2, 5}, {2, 4, 8}, {1, 3, 7}};

// The drag's state: one drag at a time.
struct DragState {
    UInt8 anchor = 0;
    SInt16 screenHalf = 0;
    bool markShown = false, hintShown = false, guidesShown = false;
};
DragState gDrag;

Rect Offset(Rect r, SInt16 dh, SInt16 dv) {
    OffsetRect(&r, dh, dv);
    return r;
}

// The structure bounds the window would have with the content at content.
Rect StructureFor(WindowRef window, const Rect& content) {
    // Zero insets to begin with: if the call leaves them untouched, the result is the content
    // rectangle itself. With a top inset of 22, content at top 100 gives a structure top of 78.
    WindowFrameInsets f{0, 0, 0, 0};
    GetWindowFrameInsets(window, &f);
    return Rect{SInt16(content.top - f.top), SInt16(content.left - f.left),
                SInt16(content.bottom + f.bottom), SInt16(content.right + f.right)};
}

// Called on every step with the wish of the moment; it acts only when that wish differs from what
// is shown, so the guides are not rebuilt for each mouse move.
void ShowGuidesWhile(DockHandle dock, bool wanted) {
    if (wanted && !gDrag.guidesShown) {
        try {
            ShowAlignmentGuides(dock);
        } catch (ExceptionCode code) {
            REPORT(code); // the guides already made stay until hidden
        }
        // Set after a failure too: the guides that were made then get hidden later, and the next
        // step does not try again.
        gDrag.guidesShown = true;
    } else if (!wanted && gDrag.guidesShown) {
        HideAlignmentGuides();
        gDrag.guidesShown = false;
    }
}

// The caller owns the returned string and must release it; it is null when the first string can't
// be loaded. Without shift the second string, if there is one, follows on a new line.
CFStringRef CopyHint(bool shift) {
    CFRef<CFStringRef> first(CopyIndStringAsCFString(kHintList, kHintKeepsPlace));
    if (shift || !first)
        return first.release();
    CFRef<CFStringRef> second(CopyIndStringAsCFString(kHintList, kHintShift));
    if (!second)
        return first.release();
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@\r%@"), first.get(), second.get());
}

void ShowHint(TAnchorWindow* mark, bool shift) {
    TStatusMessageWindow* hint = nullptr;
    try {
        hint = GetStatusMessageWindow(true);
    } catch (ExceptionCode) {
        return; // no hint this time; the move goes on
    }
    // The text is chosen once, at the first step that shows the hint. Pressing or releasing shift
    // later in the drag does not change it, while the placement below is renewed at each step.
    if (!gDrag.hintShown) {
        CFRef<CFStringRef> text(CopyHint(shift));
        hint->SetMessage(text.get());
    }
    // The mark may be null when its window could not be made; the hint is then placed without one.
    hint->PlaceAtAlertPosition(mark ? mark->GetMacWindow() : nullptr);
    if (!gDrag.hintShown) {
        hint->SetAlphaNow(1);
        hint->Show();
        hint->DrawSelf();
        gDrag.hintShown = true;
    }
}

// The mark just inside the anchor of the screen; the anchor follows the
// window unless shift keeps the old one.
TAnchorWindow* ShowMark(DockHandle dock, const Rect& structure, const Rect& screen, bool shift) {
    TAnchorWindow* mark = nullptr;
    try {
        mark = GetAnchorWindow();
    } catch (ExceptionCode) {
        return nullptr;
    }
    if (!shift)
        gDrag.anchor = (*dock)->isDrawer
                           ? ClassifyDrawerAnchor(&screen, &structure, (*dock)->drawerMode)
                           : ClassifyWindowAnchor(&screen, &structure);
    // Once shown, the mark glides to each new anchor; the glide runs on the
    // fader's timer while the drag waits for the mouse.
    mark->ShowAnchor(screen, gDrag.anchor, gDrag.markShown);
    if (!gDrag.markShown) {
        mark->SetAlphaNow(1);
        mark->Show();
        mark->DrawSelf();
        gDrag.markShown = true;
    }
    return mark;
}

// One step of the drag: the proposed content bounds are snapped and the
// indicators follow them.
void BoundsChanging(DockHandle dock, Rect* proposed, UInt32 keys) {
    // Command wins over control: it turns off snapping and also hides the guides.
    const bool command = keys & cmdKey, control = keys & controlKey, shift = keys & shiftKey;
    if (!command)
        SnapDockWindowBounds(dock, proposed);
    ShowGuidesWhile(dock, !command && control);
    WindowRef window = GetDockWindowRef((*dock)->window);
    // Taken after snapping, so the anchor is judged by where the window will really go.
    Rect structure = StructureFor(window, *proposed);
    Rect current;
    // With shift the window's present bounds are used. The move for this step comes after this
    // call, so they are those of the step before.
    if (shift && GetWindowBounds(window, kWindowStructureRgn, &current) == noErr)
        structure = current;
    Rect screen;
    if (GetDominantScreenRect(&structure, &screen, true) == noErr)
        ShowHint(ShowMark(dock, structure, screen, shift), shift);
    UpdateDockScreenHalf(dock);
}

// Ends the indicators before anything is stored. A failure to save the bounds is reported but not
// returned, so the caller still goes on to record the move.
void DragCompleted(DockHandle dock) {
    if (gDrag.markShown)
        if (TAnchorWindow* mark = FindAnchorWindow())
            mark->FadeOut(true);
    if (gDrag.guidesShown)
        HideAlignmentGuides();
    if (gDrag.hintShown)
        if (TStatusMessageWindow* hint = GetStatusMessageWindow(false))
            hint->FadeOut(true);
    gDrag.markShown = gDrag.guidesShown = gDrag.hintShown = false;
    UpdatePendingWindows();
    StoreDragAnchor(dock, gDrag.anchor);
    REPORT(SaveDockWindowBounds(dock, false));
}

// The window follows the mouse until the button comes up.
void TrackWindowDrag(DockHandle dock, Point start) {
    // Starting from the dock's stored anchor matters when shift is held throughout: no step then
    // reclassifies it, and the same anchor is stored back at the end.
    gDrag = DragState{DragStartAnchor(dock), 0, false, false, false};
    WindowRef window = GetDockWindowRef((*dock)->window);
    Rect origin;
    GetWindowBounds(window, kWindowContentRgn, &origin);
    Point at = start, last = start;
    for (;;) {
        UInt32 keys = 0;
        MouseTrackingResult result = 0;
        // Waits without a time limit. A change of modifier keys also ends the wait, so pressing
        // shift or control takes effect with the mouse at rest. The mouse-up stays in the event
        // queue.
        if (TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                          kEventDurationForever, &at, &keys, &result) != noErr ||
            !CheckDockHandle(dock))
            break;
        // The release where the mouse last was ends the drag as it stands
        // (keys let go with the button change nothing).
        if (result == kMouseTrackingMouseUp && at.h == last.h && at.v == last.v)
            break;
        last = at;
        // Measured from the start of the drag, not from the last step, so snapping can't add up.
        // With the window's left at 40 and the mouse gone from 100 to 130, the proposal is 70;
        // even if that snaps to 64, a mouse at 131 proposes 71.
        Rect proposed = Offset(origin, SInt16(at.h - start.h), SInt16(at.v - start.v));
        BoundsChanging(dock, &proposed, keys);
        (*dock)->window->MoveWindowTo(proposed.left, proposed.top);
        UpdatePendingWindows();
        // A release at a new point has been applied as one last step before the loop ends.
        if (result == kMouseTrackingMouseUp)
            break;
    }
    if (CheckDockHandle(dock))
        DragCompleted(dock);
}

bool SamePoint(Point a, Point b) {
    return a.h == b.h && a.v == b.v;
}

// The window already stands at its new point; this adds the scripting record, the dirty mark and
// the undo action. If marking the dock dirty fails, no undo action is posted.
OSStatus RecordMovedPoint(DockHandle dock, OSType code, Point old, Point now) {
    RecordDockPointProperty(dock, code, now);
    OSStatus err = REPORT(SetDockDirty(dock, true));
    if (!err)
        err =
            REPORT(PostUndoAction(new TDockAction(kUndoDockProperty, dock, code, old, now, true)));
    return err;
}

// A drawer that keeps its edge records its new place along it and goes
// back against the edge.
OSStatus KeepDrawerEdge(DockHandle dock, SInt16 oldPlace, Point origin) {
    const UInt8 edge = (*dock)->drawerMode;
    // Along a horizontal edge the place is the horizontal coordinate, along a vertical one the
    // vertical.
    const SInt16 place = edge == kDrawerAtBottom || edge == kDrawerAtTop ? origin.h : origin.v;
    OSStatus err = noErr;
    if (place != oldPlace) {
        RecordDockLongProperty(dock, FourCC("pDPS"), place);
        err = REPORT(SetDockDirty(dock, true));
        if (!err)
            err = REPORT(PostUndoAction(new TDockAction(kUndoDockProperty, dock, FourCC("pDPS"),
                                                        SInt32(oldPlace), SInt32(place), true)));
    }
    // Done even if recording failed or the place is unchanged, since the drag may have pulled the
    // window off its edge. The earlier error is the one returned.
    OSStatus placed = REPORT(PlaceDockWindow(dock, false, false));
    return err ? err : placed;
}

OSStatus FinishDrawerMove(DockHandle dock, SInt16 oldPlace, Point oldPosition, Point origin) {
    Rect structure, screen;
    WindowRef window = GetDockWindowRef((*dock)->window);
    // Without bounds or a screen no edge can be judged, so the drawer is treated as staying where
    // it was.
    if (GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr ||
        GetDominantScreenRect(&structure, &screen, true) != noErr)
        return KeepDrawerEdge(dock, oldPlace, origin);
    const OSType edge = DrawerEdgeAfterMove((*dock)->drawerMode, structure, screen);
    if (edge == 0)
        return KeepDrawerEdge(dock, oldPlace, origin);
    if (edge != kFreeDock) {
        // The edge is changed later by ServeDrawerRequests; waking the event loop keeps the
        // request from waiting for the next event.
        gDrawerMoveRequests.edgeDock = dock;
        gDrawerMoveRequests.edge = edge;
        gDrawerMoveRequests.edgeSet = true;
        PXWakeEventLoop();
        return noErr;
    }
    OSStatus err = noErr;
    // The point is set here, before the request that ends the drawer state, so the new place is
    // already in the dock when that request is served.
    if (!SamePoint(origin, oldPosition))
        err = REPORT(SetDockPointProperty(dock, FourCC("pPOS"), origin, false));
    gDrawerMoveRequests.freeDock = dock;
    gDrawerMoveRequests.freeSet = true;
    PXWakeEventLoop();
    return err;
}

bool Refused(DockHandle dock) {
    return gPrefs.ClassroomLockInForce || (*dock)->lockPosition;
}

} // namespace

// For a drawer on the right edge with offset type 2, the third row {2, 4, 8} gives anchor 4, the
// bottom right corner.
UInt8 DragStartAnchor(DockHandle dock) {
    const DockRecord* d = *dock;
    if (!d->isDrawer)
        return d->minimised ? d->minimisedOffsetType : d->offsetType;
    if (d->drawerMode < kDrawerAtBottom || d->drawerMode > kDrawerAtLeft ||
        d->drawerOffsetType < 1 || d->drawerOffsetType > 3)
        return gDrag.anchor;
    return kDrawerAnchors[d->drawerMode - 1][d->drawerOffsetType - 1];
}

// For drawers this is the table lookup of DragStartAnchor turned round, but counted from 0: on the
// right edge anchor 8 is stored as mode 2. An anchor that isn't in the edge's row becomes mode 0.
void StoreDragAnchor(DockHandle dock, UInt8 anchor) {
    DockRecord* d = *dock;
    if (d->isDrawer) {
        UInt8 mode = 0;
        if (d->drawerMode >= kDrawerAtBottom && d->drawerMode <= kDrawerAtLeft)
            for (UInt8 i = 0; i < 3; ++i)
                if (kDrawerAnchors[d->drawerMode - 1][i] == anchor)
                    mode = i;
        d->useDrawerWindowPositioningMode = true;
        d->drawerWindowPositioningMode = mode;
        return;
    }
    // Anchors 1..9 as positioning modes (0 top-left, 1 top-right, 2
    // bottom-right, 3 bottom-left, 4 top middle, 5 bottom middle, 6 left
    // middle, 7 right middle, 8 centre).
    static constexpr UInt8 kModes[10] = {0, 0, 1, 3, 2, 4, 5, 6, 7, 8};
    // The bound keeps the index inside the ten entries; anchor 0 and anything above 9 come out as
    // top left.
    const UInt8 mode = anchor <= 9 ? kModes[anchor] : 0;
    if (d->minimised) {
        d->useMinimisedWindowPositioningMode = true;
        d->minimisedWindowPositioningMode = mode;
    } else {
        d->windowPositioning = true;
        d->windowPositioningMode = mode;
    }
}

// The drawer's own edge is tested first and wins, even in a corner. Otherwise the opposite or
// crossing edges are tried in a fixed order. On a screen 1000 wide and 800 high, the slack leaves
// 8 to 992 and 8 to 792: a bottom drawer whose lower side is at 792 stays, one at 700 with its
// right side at 995 goes to the right edge, and one touching nothing becomes free.
OSType DrawerEdgeAfterMove(UInt8 edge, const Rect& w, const Rect& screen) {
    Rect in = screen;
    InsetRect(&in, kEdgeSlack, kEdgeSlack);
    const bool top = w.top<in.top, bottom = w.bottom> in.bottom;
    const bool right = w.right > in.right, left = w.left < in.left;
    switch (edge) {
    case kDrawerAtTop:
        if (w.top <= in.top)
            return 0;
        return bottom ? FourCC("Botm") : right ? FourCC("Rigt") : left ? FourCC("Left") : kFreeDock;
    case kDrawerAtRight:
        if (w.right >= in.right)
            return 0;
        return bottom ? FourCC("Botm") : top ? FourCC("Top ") : left ? FourCC("Left") : kFreeDock;
    case kDrawerAtLeft:
        if (w.left <= in.left)
            return 0;
        return bottom ? FourCC("Botm") : top ? FourCC("Top ") : right ? FourCC("Rigt") : kFreeDock;
    // Takes the bottom edge and any value other than the three above.
    default:
        if (w.bottom >= in.bottom)
            return 0;
        return top ? FourCC("Top ") : right ? FourCC("Rigt") : left ? FourCC("Left") : kFreeDock;
    }
}

OSStatus DragDockWindow(DockHandle dock, const EventRecord* event) {
    if (!dock || !*dock || !event || !(*dock)->window || !GetDockWindowRef((*dock)->window))
        return noErr;
    // Read before the drag, because its end saves the window's bounds to the dock; the comparison
    // and the undo action need the values from before.
    const Point oldMinimised = (*dock)->minimisedPosition, oldPosition = (*dock)->position;
    const SInt16 oldPlace = (*dock)->drawerPosition;
    // A command-drag moves the window without selecting it. This comes before the refusal, so a
    // locked dock is still selected by a plain press.
    if (!(event->modifiers & cmdKey))
        (*dock)->window->Select();
    (*dock)->window->StopMoveAnimation();
    if (Refused(dock)) {
        if (WaitForMouseDrag(event->where))
            AlertSoundPlay();
        return noErr;
    }
    TrackWindowDrag(dock, event->where);
    AdjustCursorNow();
    // The dock may have gone while the drag waited for the mouse; its record must not be touched
    // before this check.
    if (!CheckDockHandle(dock))
        return noErr;
    Point origin;
    GetWindowGlobalOrigin(&origin, GetDockWindowRef((*dock)->window));
    if ((*dock)->isDrawer)
        return FinishDrawerMove(dock, oldPlace, oldPosition, origin);
    const bool minimised = (*dock)->minimised;
    const Point old = minimised ? oldMinimised : oldPosition;
    // Back at the old point there is nothing to undo, though the anchor stored at the end of the
    // drag remains.
    if (SamePoint(origin, old))
        return noErr;
    return RecordMovedPoint(dock, minimised ? FourCC("pMPS") : FourCC("pPOS"), old, origin);
}

void ServeDrawerRequests() {
    // Copied and cleared first, so a request made while these are being served is kept for the
    // next call and none is served twice.
    DrawerMoveRequests r = gDrawerMoveRequests;
    gDrawerMoveRequests = DrawerMoveRequests{nullptr, 0, false, nullptr, false};
    if (r.edgeSet && CheckDockHandle(r.edgeDock))
        REPORT(SetDockEnumProperty(r.edgeDock, FourCC("pDRM"), r.edge, false));
    if (r.freeSet && CheckDockHandle(r.freeDock))
        REPORT(SetDockBooleanProperty(r.freeDock, FourCC("pDRW"), false, false));
}
