// TDockWindow: the window of one dock. It is made from window layout 130
// under the class id 'Dock', shows the dock it is linked to (never owning it:
// the dock list owns docks, and the dock record points back at its window),
// fades and moves through the fader engine, and draws the dock into its
// backing surface (dockwindow/PXDockDrawing.h).
//
// Least form until the full dock windows are built: hover, clicks, menus and
// drag and drop are not there yet.
#pragma once

#include "model/PXModelTypes.h"
#include "windows/WindowFader.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The window layout every dock window is made from.
constexpr ResIDT kDockWindowLayoutID = 130;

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

    // A fade, a move or a transition ending asks nothing more of the window.
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}

private:
    DockHandle mDock = nullptr;
};
