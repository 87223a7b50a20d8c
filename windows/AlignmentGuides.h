// Alignment guides: while a dock is moved with the control key held, thin
// lines across the whole desktop show where its edges may line up: the
// edges and centre lines of every screen, lines 7 pixels inside each screen
// edge, and the edges, centre lines and 7-pixel outsets of every other
// visible dock. Centre lines are red, the others blue. Each line is its own
// one-pixel fader window that fades out and deletes itself when hidden.
#pragma once

#include "windows/WindowFader.h"

#include <vector>

struct DockRecord;
typedef DockRecord** DockHandle;

constexpr ResIDT kGuideWindowLayoutID = 167;

enum : UInt8 { kVerticalGuide = 0, kHorizontalGuide = 1 };

struct GuidePosition {
    SInt16 position; // global x of a vertical guide, y of a horizontal one
    UInt8 axis;
    UInt8 centre;
};

// Appends the guide unless the same one (axis, position and centre flag) is
// listed already.
void AddGuidePosition(std::vector<GuidePosition>& list, UInt8 axis, SInt16 position, UInt8 centre);
// A screen's guides: its edges and centre lines, then its edges 7 pixels in.
void AddScreenGuides(std::vector<GuidePosition>& list, Rect screen);
// A dock's guides from its window's outer bounds: a drawer on the top or
// bottom edge gives only vertical ones, on the left or right only
// horizontal ones.
void AddDockGuides(std::vector<GuidePosition>& list, Rect bounds, Boolean drawer, UInt8 drawerEdge);
// Every guide for moving the dock: the active screens, then the other
// visible docks.
std::vector<GuidePosition> BuildGuidePositions(DockHandle moving);

class TGridWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Grid");
    explicit TGridWindow(LStream* stream);
    ~TGridWindow() override;
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}
    void DrawSelf() override;
    bool IsCentreLine() const { return mCentreLine; }

    static const std::vector<TGridWindow*>& GetGuideList();

private:
    bool mCentreLine;
};

// Shows the guides for moving the dock; throws 'nilP' when a guide window
// cannot be made (the guides already shown stay until hidden).
void ShowAlignmentGuides(DockHandle moving);
// Fades out every guide; each deletes itself at the end.
void HideAlignmentGuides();
