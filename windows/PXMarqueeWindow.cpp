/*
 * Draws a selection rectangle in an overlay window of its own: a translucent grey fill over the
 * whole window and a white frame at the marquee's place. SetMarqueeBounds stores the marquee,
 * moves the window and redraws. One shared instance is made on demand, and separate ones can be
 * made beside it.
 */
#include "windows/PXMarqueeWindow.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"
#include "theme/primitives/PXFills.h"

namespace {
TMarqueeWindow* gMarqueeWindow = nullptr;

constexpr CGFloat kFillGrey = 0.5, kFillAlpha = 0.2, kFrameAlpha = 0.75;
} // namespace

// A failed creation leaves mWindow null; SetMarqueeBounds, Show and Hide then do nothing to the
// screen.
TMarqueeWindow::TMarqueeWindow() {
    const Rect start = {0, 0, 1, 1};
    if (CreateNewWindow(kOverlayWindowClass,
                        kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute, &start,
                        &mWindow) != noErr)
        mWindow = nullptr;
}

TMarqueeWindow::~TMarqueeWindow() {
    // Instances from MakeMarqueeWindow are not the shared one, so deleting them must leave the
    // pointer alone.
    if (gMarqueeWindow == this)
        gMarqueeWindow = nullptr;
    if (mWindow)
        DisposeWindow(mWindow);
}

void TMarqueeWindow::SetMarqueeBounds(const Rect& marquee, const Rect& windowBounds) {
    mMarquee = marquee;
    if (!mWindow)
        return;
    SetWindowBounds(mWindow, kWindowContentRgn, &windowBounds);
    DrawContent();
}

void TMarqueeWindow::Show() {
    if (mWindow)
        ShowWindow(mWindow);
}

void TMarqueeWindow::Hide() {
    if (mWindow)
        HideWindow(mWindow);
}

// The port is cleared; a port of some size gets the grey fill; the stored
// rectangle is framed in white where it lies in the window.
void TMarqueeWindow::DrawContent() {
    CGrafPtr port = GetWindowPort(mWindow);
    CGContextRef c = nullptr;
    if (!port || QDBeginCGContext(port, &c) != noErr || !c)
        return;
    Rect bounds;
    GetWindowPortBounds(mWindow, &bounds);
    const CGFloat width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const CGRect all = CGRectMake(0, 0, width, height);
    CGContextClearRect(c, all);
    if (width > 0 && height > 0) {
        CGContextSetRGBFillColor(c, kFillGrey, kFillGrey, kFillGrey, kFillAlpha);
        CGContextFillRect(c, all);
    }
    Rect global;
    GetWindowBounds(mWindow, kWindowContentRgn, &global);
    // The marquee is in global coordinates with y down, the context in window coordinates with y
    // up. With the window's top at 100 and height 200, a marquee from 150 to 200 has top 50 and h
    // 50, so its frame starts at y = 200 - 50 - 50 = 100.
    const CGFloat left = mMarquee.left - global.left, top = mMarquee.top - global.top;
    const CGFloat w = mMarquee.right - mMarquee.left, h = mMarquee.bottom - mMarquee.top;
    CGContextSetRGBFillColor(c, 1, 1, 1, kFrameAlpha);
    FrameCGRectOnePixel(c, CGRectMake(left, height - top - h, w, h));
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    QDEndCGContext(port, &c);
    QDAddRectToDirtyRegion(port, &bounds);
}

TMarqueeWindow* GetMarqueeWindow() {
    if (!gMarqueeWindow) {
        auto* window = new TMarqueeWindow;
        // An instance without a window is not kept, so the next call tries again.
        if (!window->GetMacWindow()) {
            delete window;
            return nullptr;
        }
        gMarqueeWindow = window;
    }
    return gMarqueeWindow;
}

// The caller owns the result, which may lack a window.
TMarqueeWindow* MakeMarqueeWindow() {
    return new TMarqueeWindow;
}

// The destructor resets the shared pointer, so a second call deletes null, which does nothing.
void DeleteMarqueeWindow() {
    delete gMarqueeWindow;
}
