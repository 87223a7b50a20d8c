// TDockWindow: the window of one dock. It is made from window layout 130
// under the class id 'Dock', shows the dock it is linked to (never owning it:
// the dock list owns docks, and the dock record points back at its window),
// fades and moves through the fader engine, and draws the dock into its
// backing surface (dockwindow/PXDockDrawing.h). GetDockWindowRef gives the
// platform window of a dock window object.
//
// It joins the class library's click, key and activation calls to the dock:
// a mouse-down goes to DockMouseDown (dockwindow/PXDockMouseDown.h), the
// mouse-up that ends a click begun here finishes it (dockwindow/PXDockClicks.h),
// keys go to HandleDockKey (dockwindow/PXDockKeyboard.h), and the pointer's
// motion over the window tracks the hovered item (dockwindow/PXDockHover.h).
#pragma once

#include "model/PXModelTypes.h"
#include "windows/WindowFader.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The window layout every dock window is made from.
constexpr ResIDT kDockWindowLayoutID = 130;

// Some dock window's fade, move or transition ended since the idle task
// last looked (each dock's own byte says which).
extern Boolean gAnyFadeFinished;
extern Boolean gAnyMoveFinished;
extern Boolean gAnyTransitionFinished;

class TDockWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Dock");

    explicit TDockWindow(LStream* stream);
    ~TDockWindow() override;

    void SetDock(DockHandle dock) { mDock = dock; }
    DockHandle GetDock() const { return mDock; }

    // The window's draw-content event (its first showing, or an update
    // asked for): the dock is drawn afresh, even while the window fades in.
    void DrawSelf() override;

    // A mouse-down: nothing while the window glides to a new place;
    // otherwise the click begins here and the dock decides the gesture.
    void ClickSelf(const SMouseDownEvent& mouseDown) override;
    // A press on the frame (a titled dock's title bar or border): the window
    // is dragged as a dock is moved, with snapping, the anchor mark and
    // undo; no click comes of it.
    void ClickInDrag(const EventRecord& event) override;
    // The close widget hides the dock when the preferences say docks hide
    // on close (an automatic dock always closes); otherwise it closes it.
    void ClickInGoAway(const EventRecord& event) override;
    // The zoom widget minimises the dock, or brings a minimised one back.
    void ClickInZoom(const EventRecord& event, SInt16 part) override;
    // The mouse-up: acts only when it lands in this window and the click
    // began here; a minimised dock comes up, a drawer opens or closes, a
    // click on an item is finished. The click state is cleared either way.
    void EventMouseUp(const EventRecord& event) override;
    // The pointer over the window: hover tracking, with no polling.
    void MouseEnter(Point portPoint, const EventRecord& event) override;
    void MouseWithin(Point portPoint, const EventRecord& event) override;
    void MouseLeave() override;
    // The cursor under the pointer says what a press would do there.
    void AdjustMouseSelf(Point portPoint, const EventRecord& event, RgnHandle region) override;
    Boolean HandleUnicodeForKey(const PXWindowInput& key) override;

    // Brings the window forward and makes it the keyboard target.
    void Select() override;
    void BeTarget() override;
    // The selected items are drawn as the window's activation says.
    void ActivateSelf() override;
    void DeactivateSelf() override;
    // Bounds equal to the present ones change nothing.
    void DoSetBounds(const Rect& bounds) override;

    // A fade, a move or a transition ending raises the dock's byte and the
    // program's flag for the idle task's follow-up work.
    void FadeFinished() override;
    void MoveFinished() override;
    void TransitionFinished() override;

    // A redraw asked for while the window animates is kept for the
    // animation's end, so the dock never stays drawn as it was before.
    void HoldRedraw() { mRedrawHeld = true; }
    bool TakeHeldRedraw() {
        const bool held = mRedrawHeld;
        mRedrawHeld = false;
        return held;
    }

private:
    // The selected items or the whole dock drawn for its new activation
    // state; a click pending here leaves the selected items to it.
    void RedrawForActivation(bool clickPending);
    bool ClickPendingHere() const;
    void TrackHover(Point where);

    DockHandle mDock = nullptr;
    bool mRedrawHeld = false;
};

// The platform window a dock window object shows; null for a null object.
WindowRef GetDockWindowRef(TDockWindow* window);

// The idle task's follow-up of ended fades, moves and transitions: after a
// fade the hover tracking and the shadow are brought up to date, after a
// transition the dock is drawn again, and so is a dock whose redraw was held
// while its window animated.
void ServeDockWindowAnimationsEnded();
