/*
 * Draws the mark that shows where a drop would go and moves it between slot edges. ShowMarker
 * turns a slot into a line, fits the overlay window round the dock, then jumps or starts a glide,
 * in which ProgressChanged blends mStart and mTarget into mCurrent and redraws. Lines stay in
 * global coordinates with y downward and are converted to the window's upward y for drawing.
 * mDrawn holds the window area last painted and must be emptied when the window is wiped or
 * resized.
 */
#include "items/PXInsertionPointWindow.h"

#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXRectConversions.h"

#include <cmath>

namespace {

// Room for an end mark centred on the dock's very edge: the large mark reaches 12 / 2 + 1 = 7
// pixels from its centre, shadow included.
constexpr SInt16 kBorder = 7;
constexpr SInt16 kSmallSlotExtent = 23;
constexpr float kSmallMarker = 10, kLargeMarker = 12;
constexpr double kGlideSeconds = 0.15;
constexpr CGFloat kShadowAlpha = 0.5, kShadowWidth = 3, kLineWidth = 2;
constexpr WindowAttributes kMarkerAttributes = kWindowIgnoreClicksAttribute |
                                               kWindowNoActivatesAttribute |
                                               kWindowNoUpdatesAttribute | kWindowNoShadowAttribute;

TInsertionPointWindow* gInsertionPointWindow = nullptr;

CGFloat Distance(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// Whether the new line's ends go the other way round, so that each end of
// the current line travels to the nearer new end.
bool Crossed(const InsertionMarkerLine& now, const InsertionMarkerLine& to) {
    // In dAB, A is the end of the new line and B the end of the current one.
    const CGFloat d11 = Distance(to.x1, to.y1, now.x1, now.y1);
    const CGFloat d21 = Distance(to.x2, to.y2, now.x1, now.y1);
    const CGFloat d12 = Distance(to.x1, to.y1, now.x2, now.y2);
    const CGFloat d22 = Distance(to.x2, to.y2, now.x2, now.y2);
    if (d11 == 0 && d22 == 0)
        return false;
    if (d21 == 0 && d12 == 0)
        return true;
    // With just one end in common, the shared point passes from one end to the other, so the line
    // slides round the corner instead of pivoting. From (0,0)-(0,50) to (0,0)-(50,0), d11 is 0 and
    // the swap sends the first end to (50,0) and the second to (0,0).
    if (d11 == 0 || d22 == 0)
        return true;
    if (d21 == 0 || d12 == 0)
        return false;
    // No end is shared from here on. The shortest of the four ways decides, and a tie between a
    // straight and a crossed way keeps the order.
    if (d11 < d21 && d11 < d12)
        return false;
    if (d21 < d11 && d21 < d22)
        return true;
    return d12 < d22 && d12 < d11;
}

CGFloat Between(CGFloat from, CGFloat to, float p) {
    return from + p * (to - from);
}

// Three layers, back to front: shadow disc, white disc, black triangle, with radii 7, 6 and 5 at
// size 12. The first corner lies at angle, so that is the way the triangle points.
void DrawEnd(CGContextRef c, CGPoint at, float size, float angle) {
    const CGFloat r = size * 0.5;
    CGContextSetRGBFillColor(c, 0, 0, 0, kShadowAlpha);
    CGContextFillEllipseInRect(c, CGRectMake(at.x - r - 1, at.y - r - 1, 2 * r + 2, 2 * r + 2));
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillEllipseInRect(c, CGRectMake(at.x - r, at.y - r, 2 * r, 2 * r));
    const CGFloat inner = r - 1;
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextBeginPath(c);
    for (int corner = 0; corner < 3; ++corner) {
        const double a = angle + corner * 2 * M_PI / 3;
        const CGFloat x = at.x + inner * CGFloat(std::cos(a)),
                      y = at.y + inner * CGFloat(std::sin(a));
        if (corner == 0)
            CGContextMoveToPoint(c, x, y);
        else
            CGContextAddLineToPoint(c, x, y);
    }
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void StrokeLine(CGContextRef c, CGPoint from, CGPoint to, CGFloat width, CGFloat white,
                CGFloat alpha) {
    CGContextSetRGBStrokeColor(c, white, white, white, alpha);
    CGContextSetLineWidth(c, width);
    const CGPoint points[2] = {from, to};
    CGContextStrokeLineSegments(c, points, 2);
}

} // namespace

InsertionMarkerLine ComputeInsertionMarkerLine(const Rect& slot, Boolean onTopEdge,
                                               Boolean onLeftEdge, Boolean horizontal,
                                               SInt16 horizontalSpan, SInt16 verticalSpan,
                                               float* size) {
    const CGFloat x = slot.left, y = slot.top;
    const CGFloat w = slot.right - slot.left, h = slot.bottom - slot.top;
    const CGFloat along = horizontal ? w : h;
    if (size)
        *size = along <= kSmallSlotExtent ? kSmallMarker : kLargeMarker;
    InsertionMarkerLine line;
    // The angles point the triangles into the slot, away from the chosen edge. A 48 by 48 slot at
    // left 100, top 40, marked on its right edge with verticalSpan 2, gives x 148, y from 40 to
    // 136 and angle pi (leftward).
    if (!horizontal) {
        line.x1 = line.x2 = onLeftEdge ? x : x + w;
        line.y1 = y;
        line.y2 = y + h * verticalSpan;
        line.angle = onLeftEdge ? 0 : float(M_PI);
    } else {
        line.y1 = line.y2 = onTopEdge ? y : y + h;
        line.x1 = x;
        line.x2 = x + w * horizontalSpan;
        line.angle = float(onTopEdge ? 1.5 * M_PI : 0.5 * M_PI);
    }
    return line;
}

TInsertionPointWindow::TInsertionPointWindow(LStream* stream) : TCustomWindowFader(stream) {
    gInsertionPointWindow = this;
}

TInsertionPointWindow::~TInsertionPointWindow() {
    if (gInsertionPointWindow == this)
        gInsertionPointWindow = nullptr;
}

void TInsertionPointWindow::JumpToTarget() {
    StopProgressAnimation();
    // With all three lines equal, a further ProgressChanged would leave the marker in place.
    mStart = mCurrent = mTarget;
}

void TInsertionPointWindow::StartGlide(const InsertionMarkerLine& to) {
    mStart = mCurrent;
    mTarget = to;
    // Only the end points are swapped: both marks share one angle, so the picture is the same in
    // either order.
    if (Crossed(mCurrent, to)) {
        std::swap(mTarget.x1, mTarget.x2);
        std::swap(mTarget.y1, mTarget.y2);
    }
}

void TInsertionPointWindow::ShowMarker(const Rect& dockBounds, const Rect& slot, Boolean onTopEdge,
                                       Boolean onLeftEdge, Boolean horizontal,
                                       SInt16 horizontalSpan, SInt16 verticalSpan,
                                       Boolean animate) {
    const InsertionMarkerLine to = ComputeInsertionMarkerLine(
        slot, onTopEdge, onLeftEdge, horizontal, horizontalSpan, verticalSpan, &mSize);
    // A glide still running ends where it was going.
    if (IsProgressRunning())
        JumpToTarget();
    if (animate)
        StartGlide(to);
    else
        mTarget = mStart = mCurrent = to;
    const Rect bounds{SInt16(dockBounds.top - kBorder), SInt16(dockBounds.left - kBorder),
                      SInt16(dockBounds.bottom + kBorder), SInt16(dockBounds.right + kBorder)};
    Rect now{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &now);
    const bool resized = now.right - now.left != bounds.right - bounds.left ||
                         now.bottom - now.top != bounds.bottom - bounds.top;
    if (resized)
        DoSetBounds(bounds);
    else if (now.left != bounds.left || now.top != bounds.top)
        MoveWindowTo(bounds.left, bounds.top);
    // After a resize the line jumps, since its old place belongs to a dock of another size. A mere
    // move keeps the glide, because the lines are global.
    if (animate && !resized)
        StartProgressAnimation(kGlideSeconds);
    else
        JumpToTarget();
    if (!IsVisible()) {
        Show();
        // mDrawn says nothing useful about a window just shown or resized, so the whole content is
        // wiped before drawing.
        ClearMarker();
    } else if (resized) {
        ClearMarker();
    }
    DrawSelf();
    if (GetAlpha() != 1.0f)
        FadeTo(1.0f, false);
}

void TInsertionPointWindow::ProgressChanged() {
    const float p = GetProgressValue();
    const InsertionMarkerLine before = mCurrent;
    mCurrent.x1 = Between(mStart.x1, mTarget.x1, p);
    mCurrent.y1 = Between(mStart.y1, mTarget.y1, p);
    mCurrent.x2 = Between(mStart.x2, mTarget.x2, p);
    mCurrent.y2 = Between(mStart.y2, mTarget.y2, p);
    // The angle is blended as a plain number, not the shorter way round: from 0 to 1.5 pi the
    // triangles turn through 270 degrees.
    mCurrent.angle = float(Between(mStart.angle, mTarget.angle, p));
    if (before.x1 != mCurrent.x1 || before.y1 != mCurrent.y1 || before.x2 != mCurrent.x2 ||
        before.y2 != mCurrent.y2 || before.angle != mCurrent.angle)
        DrawSelf();
}

void TInsertionPointWindow::ClearMarker() {
    DrawInWindow(ClearToShow);
    mDrawn = CGRectMake(0, 0, 0, 0);
}

CGRect TInsertionPointWindow::MarkerExtent(const InsertionMarkerLine& line,
                                           CGFloat contentHeight) const {
    Rect global{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &global);
    const CGFloat x1 = line.x1 - global.left, x2 = line.x2 - global.left;
    const CGFloat y1 = contentHeight - (line.y1 - global.top);
    const CGFloat y2 = contentHeight - (line.y2 - global.top);
    // Half a mark plus the shadow's extra pixel; rounding outward keeps soft edges inside. A mark
    // of size 12 at x 55 covers 48 to 62.
    const CGFloat grow = mSize * 0.5 + 1;
    const CGFloat left = std::floor(std::min(x1, x2) - grow);
    const CGFloat bottom = std::floor(std::min(y1, y2) - grow);
    const CGFloat right = std::ceil(std::max(x1, x2) + grow);
    const CGFloat top = std::ceil(std::max(y1, y2) + grow);
    return CGRectMake(left, bottom, right - left, top - bottom);
}

// Only the marker's own extent is cleared and drawn, never the whole
// overlay.
void TInsertionPointWindow::DrawSelf() {
    DrawInWindow([this](CGContextRef c, CGRect all) { DrawMarker(c, all.size.height); });
}

void TInsertionPointWindow::DrawMarker(CGContextRef c, CGFloat height) {
    // The last place is wiped before the clip is set, because clipping to the new extent would
    // keep it from being erased.
    if (!CGRectIsEmpty(mDrawn))
        ClearToShow(c, mDrawn);
    Rect global{};
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &global);
    const CGPoint p1 = CGPointMake(mCurrent.x1 - global.left, height - (mCurrent.y1 - global.top));
    const CGPoint p2 = CGPointMake(mCurrent.x2 - global.left, height - (mCurrent.y2 - global.top));
    const CGRect extent = MarkerExtent(mCurrent, height);
    CGContextSaveGState(c);
    CGContextClipToRect(c, extent);
    ClearToShow(c, extent);
    mDrawn = extent;
    DrawEnd(c, p1, mSize, mCurrent.angle);
    DrawEnd(c, p2, mSize, mCurrent.angle);
    const CGFloat length = Distance(p1.x, p1.y, p2.x, p2.y);
    // The line runs between the marks' rims, so half a mark comes off each end. At a length of
    // mSize or less nothing would be left, and the test also keeps zero out of the division.
    if (length > mSize) {
        const CGFloat ux = (p2.x - p1.x) / length * mSize * 0.5;
        const CGFloat uy = (p2.y - p1.y) / length * mSize * 0.5;
        const CGPoint from = CGPointMake(p1.x + ux, p1.y + uy);
        const CGPoint to = CGPointMake(p2.x - ux, p2.y - uy);
        StrokeLine(c, from, to, kShadowWidth, 0, kShadowAlpha);
        StrokeLine(c, from, to, kLineWidth, 1, 1);
    }
    CGContextRestoreGState(c);
}

TInsertionPointWindow* MakeInsertionPointWindow() {
    if (gInsertionPointWindow)
        return gInsertionPointWindow;
    auto* window = TryMakeCustomWindowOf<TInsertionPointWindow>(
        kInsertionPointWindowLayoutID, nullptr, kOverlayWindowClass, kMarkerAttributes);
    if (!window)
        return nullptr;
    // Starts transparent, so that the first ShowMarker fades it in.
    window->SetAlphaNow(0);
    return window;
}

TInsertionPointWindow* GetInsertionPointWindow() {
    return gInsertionPointWindow;
}

Boolean IsInsertionPointWindow(WindowRef window) {
    return gInsertionPointWindow && window && gInsertionPointWindow->GetMacWindow() == window;
}

void DeleteInsertionPointWindow() {
    // The destructor clears the shared pointer; with no window the delete does nothing.
    delete gInsertionPointWindow;
}
