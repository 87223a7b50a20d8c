// The anchor mark: while a dock window is dragged, a small dark square with
// the anchor icon sits just inside the corner, edge middle or centre of the
// screen that the dock will keep its place from. It ignores clicks, has no
// shadow, and fades in and out. One shared window is made on first use; the
// drag fades it out with deletion at its end, and the next drag makes a new
// one.
#pragma once

#include "windows/WindowFader.h"

constexpr ResIDT kAnchorWindowLayoutID = 150;

class TAnchorWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Anch");
    explicit TAnchorWindow(LStream* stream);
    ~TAnchorWindow() override;
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}
    void DrawSelf() override;

    // Moves the mark one pixel inside the anchor (as "OffsetType" numbers
    // them: 1 top-left ... 8 right middle, anything else the centre) of the
    // target rectangle (global); gliding there when animate is set. The same
    // anchor and target as last time change nothing.
    void ShowAnchor(const Rect& target, UInt8 anchor, Boolean animate);
    UInt8 GetLastAnchor() const { return mLastAnchor; }

private:
    Rect mLastTarget = {0, 0, 0, 0};
    UInt8 mLastAnchor = 0;
};

// The top-left (h in .h, v in .v) of a w x h mark one pixel inside the
// anchor of the target.
Point AnchorMarkTopLeft(const Rect& target, UInt8 anchor, SInt16 width, SInt16 height);
// The shared anchor window, made on first use (24 x 24 pixels at 0, 0);
// throws 'nilP' when it cannot be made.
TAnchorWindow* GetAnchorWindow();
// The shared window when one exists, else null.
TAnchorWindow* FindAnchorWindow();
