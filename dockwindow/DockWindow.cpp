#include "dockwindow/DockWindow.h"

#include "dockwindow/PXDockClicks.h"
#include "dockwindow/PXDockCursors.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockKeyboard.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockMoving.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/services/EventQueue.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "windows/PelorixCustomWindow.h"

#define REPORT(err) ReportError((err), "DockWindow", __LINE__)

Boolean gAnyFadeFinished = false;
Boolean gAnyMoveFinished = false;
Boolean gAnyTransitionFinished = false;

namespace {

void ThrowIfFailed(OSStatus err) {
    if (REPORT(err))
        throw ExceptionCode(err);
}

void ForgetClickState() {
    gOpenDrawerAtMouseUp = false;
    gClickedWindow = nullptr;
    gCloseDrawerAtMouseUp = false;
    LCommander::SetUpdateCommandStatus(true);
}

// The mouse-up of a click begun in the window, by the dock's state.
OSStatus FinishClick(TDockWindow* window, DockHandle dock, const EventRecord& event) {
    const DockRecord* d = *dock;
    if (d->minimised && !d->isDrawer)
        return SetDockBooleanProperty(dock, FourCC("pMIN"), false, false);
    if ((d->isDrawer && !gCloseDrawerAtMouseUp && !gOpenDrawerAtMouseUp) ||
        (!d->isDrawer && !d->minimised))
        return gDockPaintWindowPainting ? noErr : HandleDockClick(window, &event);
    if (d->isDrawer && !d->minimised && gCloseDrawerAtMouseUp)
        return SetDockBooleanProperty(dock, FourCC("pMIN"), true, false);
    if (d->isDrawer && d->minimised && gOpenDrawerAtMouseUp)
        return SetDockBooleanProperty(dock, FourCC("pMIN"), false, false);
    return noErr;
}

UInt8 KeyKind(PXWindowInputKind kind) {
    return kind == kPXInputKeyDown     ? kDockKeyDown
           : kind == kPXInputKeyRepeat ? kDockKeyRepeat
                                       : kDockKeyUp;
}

} // namespace

TDockWindow::TDockWindow(LStream* stream) : TCustomWindowFader(stream) {}

TDockWindow::~TDockWindow() {
    if (gClickedWindow == this)
        ForgetClickState();
    mDock = nullptr;
}

void TDockWindow::DrawSelf() {
    PaintDockWindow(mDock); // a dock that cannot be drawn leaves the surface as it was
}

void TDockWindow::ClickSelf(const SMouseDownEvent& mouseDown) {
    gClickedPoint = mouseDown.macEvent.where;
    gCloseDrawerAtMouseUp = gOpenDrawerAtMouseUp = false;
    if (IsMoving() || !mDock) {
        gClickedWindow = nullptr;
        return;
    }
    gClickedWindow = this;
    DockMouseDown(mDock, &mouseDown.macEvent); // reports its own failures
}

void TDockWindow::ClickInDrag(const EventRecord& event) {
    gClickedWindow = nullptr;
    gCloseDrawerAtMouseUp = gOpenDrawerAtMouseUp = false;
    if (IsMoving() || !mDock || !CheckDockHandle(mDock))
        return;
    ResetHoverTracking();
    DragDockWindow(mDock, &event); // reports its own failures
}

void TDockWindow::ClickInGoAway(const EventRecord& event) {
    DockHandle dock = mDock;
    if (!dock || !TrackBox(GetMacWindow(), event.where, wInGoAway))
        return;
    if (IsSpecialDock(dock) || !gPrefs.HideDocksOnClose)
        ThrowIfFailed(ProcessDockWindowCommand(dock, kDockWindowCloseCommand));
    else
        ThrowIfFailed(SetDockBooleanProperty(dock, FourCC("pHID"), true, true));
}

void TDockWindow::ClickInZoom(const EventRecord& event, SInt16 part) {
    DockHandle dock = mDock;
    if (dock && TrackBox(GetMacWindow(), event.where, part))
        ThrowIfFailed(ProcessDockWindowCommand(dock, FourCC("Mini")));
}

void TDockWindow::EventMouseUp(const EventRecord& event) {
    WindowRef under = nullptr;
    DockHandle underDock = nullptr;
    const bool here = FindDockWindowAtPoint(event.where, &under, &underDock, false, false) &&
                      under == GetMacWindow() && gClickedWindow == this;
    OSStatus err = noErr;
    if (here && mDock && CheckDockHandle(mDock)) {
        Select();
        err = FinishClick(this, mDock, event);
    }
    ForgetClickState();
    ThrowIfFailed(err);
}

// The hover follows the pointer, and with it the drawers that open while
// the mouse rests at them and close once it has left.
void TDockWindow::TrackHover(Point where) {
    if (!mDock || !gNeedMouseTracking)
        return;
    ThrowIfFailed(TrackMouseOverDocks(where, false));
    ThrowIfFailed(UpdateHoverNameWindow(where, TickCount(), false));
    ThrowIfFailed(ServeDrawerPopUps());
}

void TDockWindow::MouseEnter(Point, const EventRecord& event) {
    TrackHover(event.where);
}

void TDockWindow::MouseWithin(Point, const EventRecord& event) {
    TrackHover(event.where);
}

void TDockWindow::AdjustMouseSelf(Point portPoint, const EventRecord& event, RgnHandle region) {
    if (mDock)
        AdjustDockCursor(mDock, portPoint, event.modifiers, region);
}

void TDockWindow::MouseLeave() {
    Point mouse;
    GetGlobalMouse(&mouse);
    TrackHover(mouse);
}

Boolean TDockWindow::HandleUnicodeForKey(const PXWindowInput& key) {
    // Keys type when they go down and repeat; a release types nothing.
    if (key.kind == kPXInputKeyUp)
        return false;
    try {
        return HandleDockKey(this, key.keyCode, key.text, key.textLength, key.modifiers,
                             KeyKind(key.kind), key.time);
    } catch (ExceptionCode) {
        return false;
    }
}

// A window already in front of its class is only selected again; one brought
// to the front is recorded first, so a recording script brings it forward
// too.
void TDockWindow::Select() {
    if (!IsWindowFrontOfItsClass(this))
        ThrowIfFailed(ReportAndPass(RecordWindowSelected(GetMacWindow()), "DockWindow", __LINE__));
    LWindow::Select();
    if (!IsTarget())
        SwitchTarget(this);
}

void TDockWindow::BeTarget() {
    if (mDock)
        ThrowIfFailed(NotifyDockFocusChanged(mDock));
}

// A theme that draws its inactive state is drawn again whole; otherwise
// only the selected items change (their names follow the activation).
void TDockWindow::RedrawForActivation(bool clickPending) {
    if (!mDock)
        return;
    CFRef<CFDictionaryRef> theme = DockThemeIfAny(mDock);
    if (theme && ThemeSupportsInactiveState(theme))
        ThrowIfFailed(DrawDockWindow(mDock));
    else if (!clickPending)
        ThrowIfFailed(RedrawSelectedSlots(mDock));
}

// A click waiting in the queue that will replace this dock's selection
// repaints what it changes itself: the selection about to go is not drawn.
bool TDockWindow::ClickPendingHere() const {
    EventRecord click;
    if (!mDock || !PXPeekMouseDown(&click))
        return false;
    Rect content;
    return GetWindowBounds(GetMacWindow(), kWindowContentRgn, &content) == noErr &&
           PtInRect(click.where, &content) && ClickDeselectsSlots(mDock, &click);
}

void TDockWindow::ActivateSelf() {
    RedrawForActivation(ClickPendingHere());
}

void TDockWindow::DeactivateSelf() {
    RedrawForActivation(false);
}

void TDockWindow::DoSetBounds(const Rect& bounds) {
    if (bounds == mGlobalBounds)
        return;
    LWindow::DoSetBounds(bounds);
    // While the window is being made its dock may still name the window it
    // replaces; the half follows once the dock holds this one.
    if (mDock && (*mDock)->window == this)
        ThrowIfFailed(UpdateDockScreenHalf(mDock));
}

void TDockWindow::FadeFinished() {
    if (mDock)
        (*mDock)->fadeEnded = gAnyFadeFinished = true;
}

void TDockWindow::MoveFinished() {
    if (mDock)
        (*mDock)->moveEnded = gAnyMoveFinished = true;
}

void TDockWindow::TransitionFinished() {
    if (mDock)
        (*mDock)->transitionEnded = gAnyTransitionFinished = true;
}

WindowRef GetDockWindowRef(TDockWindow* window) {
    return window ? window->GetMacWindow() : nullptr;
}

void ServeDockWindowAnimationsEnded() {
    if (!gAnyFadeFinished && !gAnyMoveFinished && !gAnyTransitionFinished)
        return;
    gAnyFadeFinished = gAnyMoveFinished = gAnyTransitionFinished = false;
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        DockHandle dock = GetIndDock(i);
        DockRecord* d = *dock;
        const bool ended = d->transitionEnded || d->fadeEnded || d->moveEnded;
        const bool held = ended && d->window && d->window->TakeHeldRedraw();
        if (d->transitionEnded || held)
            REPORT(DrawDockWindow(dock));
        d = *dock;
        if (d->fadeEnded && gNeedMouseTracking)
            REPORT(UpdateHoverAtMouse(dock));
        if (d->fadeEnded || d->transitionEnded)
            (*dock)->shadowNeedsRefresh = true;
        if ((*dock)->moveEnded)
            REPORT(LowerDrawerAfterDrag(dock));
        (*dock)->fadeEnded = (*dock)->moveEnded = (*dock)->transitionEnded = false;
    }
}
