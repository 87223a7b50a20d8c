// The insertion marker: while items are dragged into a dock, a short line
// along a slot's edge with a round mark at each end shows where a drop
// would insert them. It lives in a see-through window that covers the dock
// and a 7-pixel border around it, so that the line can sit exactly on a
// slot edge; moving to the next gap glides the line there. One shared
// window, made on first use; the drag fades it out when no gap is meant.
#pragma once

#include "windows/WindowFader.h"

constexpr ResIDT kInsertionPointWindowLayoutID = 185;

// The marker's line (global, y growing downward), the angle at which the
// end marks' triangles point (radians, y upward) and the marks' size.
struct InsertionMarkerLine {
    CGFloat x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float angle = 0;
};

// The line along the slot's edge (slot global): along its left or right
// edge for a vertical marker (horizontal off), its top or bottom edge for a
// horizontal one, spanning the given number of slots; size is 10 for a slot
// of at most 23 pixels along the marker, else 12.
InsertionMarkerLine ComputeInsertionMarkerLine(const Rect& slot, Boolean onTopEdge,
                                               Boolean onLeftEdge, Boolean horizontal,
                                               SInt16 horizontalSpan, SInt16 verticalSpan,
                                               float* size);

class TInsertionPointWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Insr");
    explicit TInsertionPointWindow(LStream* stream);
    ~TInsertionPointWindow() override;
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}
    void ProgressChanged() override;
    void DrawSelf() override;

    // Shows the marker beside the slot of the dock (both global), gliding
    // from where it stands when animate is set and the dock's size is the
    // same as last time.
    void ShowMarker(const Rect& dockBounds, const Rect& slot, Boolean onTopEdge, Boolean onLeftEdge,
                    Boolean horizontal, SInt16 horizontalSpan, SInt16 verticalSpan,
                    Boolean animate);
    const InsertionMarkerLine& GetCurrentLine() const { return mCurrent; }
    const InsertionMarkerLine& GetTargetLine() const { return mTarget; }
    float GetMarkerSize() const { return mSize; }

private:
    // Clears what was drawn last and draws the marker where it stands now.
    void DrawMarker(CGContextRef c, CGFloat height);
    void StartGlide(const InsertionMarkerLine& to);
    void JumpToTarget();
    void ClearMarker();
    CGRect MarkerExtent(const InsertionMarkerLine& line, CGFloat contentHeight) const;

    float mSize = 12;
    InsertionMarkerLine mCurrent, mStart, mTarget;
    CGRect mDrawn = {{0, 0}, {0, 0}};
};

// The shared window, made on first use; null when it cannot be made.
TInsertionPointWindow* MakeInsertionPointWindow();
// The shared window when one exists, else null.
TInsertionPointWindow* GetInsertionPointWindow();
Boolean IsInsertionPointWindow(WindowRef window);
// Deletes the shared window; the next drag makes a new one.
void DeleteInsertionPointWindow();
