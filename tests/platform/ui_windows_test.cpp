// Windows under the virtual display: placement (also partly off screen),
// the names window lists show, alpha, order by level, showing and hiding,
// draw-content events and the backing surface, read back from the X server;
// bounds and invalid areas; and event-loop timers.
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics/RowRuns.h"
#include "platform/graphics_pixels.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class UIWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PXTestDisplayIsThere()); }
    static PXXWindowInfo Query(WindowRef w) {
        PXRunEventLoopFor(0.02);
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(w), &info));
        return info;
    }
};

WindowRef Make(WindowClass cls, Rect r, WindowAttributes attrs = 0) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, attrs, &r, &w), noErr);
    return w;
}

// The name the X server holds for the window (what window lists show).
std::string XName(WindowRef w) {
    PXSyncDisplay();
    Display* d = PXTestOpenDisplay();
    if (!d)
        return "(no display)";
    char* name = nullptr;
    std::string result = "(none)";
    if (XFetchName(d, Window(PXGetNativeWindowFromWindowRef(w)), &name) && name) {
        result = name;
        XFree(name);
    }
    XCloseDisplay(d);
    return result;
}

std::string Copied(OSStatus (*copy)(WindowRef, CFStringRef*), WindowRef w) {
    CFStringRef text = nullptr;
    if (copy(w, &text) != noErr)
        return "(failed)";
    CFRef<CFStringRef> held(text);
    return PXStringUTF8(text);
}

} // namespace

TEST_F(UIWindows, WindowListsShowTheAlternateTitleWhileOneIsSet) {
    WindowRef w = Make(kDocumentWindowClass, Rect{100, 100, 150, 200});
    ASSERT_EQ(SetWindowTitleWithCFString(w, CFSTR("Shown")), noErr);
    EXPECT_EQ(XName(w), "Shown");
    ASSERT_EQ(SetWindowAlternateTitle(w, CFSTR("Listed")), noErr);
    EXPECT_EQ(XName(w), "Listed");
    ASSERT_EQ(SetWindowTitleWithCFString(w, CFSTR("Other")), noErr);
    EXPECT_EQ(XName(w), "Listed");
    EXPECT_EQ(Copied(CopyWindowTitleAsCFString, w), "Other");
    EXPECT_EQ(Copied(CopyWindowAlternateTitle, w), "Listed");
    ASSERT_EQ(SetWindowAlternateTitle(w, CFSTR("")), noErr);
    EXPECT_EQ(XName(w), "Other");
    DisposeWindow(w);
    EXPECT_EQ(SetWindowAlternateTitle(w, CFSTR("Gone")), paramErr);
}

TEST_F(UIWindows, PlacedExactlyIncludingPartlyOffScreen) {
    struct Case {
        WindowClass cls;
        Rect bounds;
    } cases[] = {{kUtilityWindowClass, {120, 100, 200, 300}},
                 {kDocumentWindowClass, {40, 30, 90, 230}},
                 {kHelpWindowClass, {1000, -50, 1060, 150}}, // drawer half off the left edge
                 {kOverlayWindowClass, {-20, 600, 30, 700}}};
    for (const Case& k : cases) {
        WindowRef w = Make(k.cls, k.bounds);
        ShowWindow(w);
        PXXWindowInfo x = Query(w);
        EXPECT_TRUE(x.mapped) << k.cls;
        EXPECT_EQ(x.x, k.bounds.left) << k.cls;
        EXPECT_EQ(x.y, k.bounds.top) << k.cls;
        EXPECT_EQ(x.width, k.bounds.right - k.bounds.left) << k.cls;
        EXPECT_EQ(x.height, k.bounds.bottom - k.bounds.top) << k.cls;
        Rect b;
        EXPECT_EQ(GetWindowBounds(w, kWindowStructureRgn, &b), noErr);
        EXPECT_EQ(b, k.bounds);
        DisposeWindow(w);
    }
}

TEST_F(UIWindows, AlphaMoveSizeAndHideReachTheServer) {
    WindowRef w = Make(kUtilityWindowClass, Rect{100, 100, 150, 200});
    ShowWindow(w);
    EXPECT_FALSE(Query(w).hasOpacity); // opaque: no property
    ASSERT_EQ(SetWindowAlpha(w, 0.5f), noErr);
    PXXWindowInfo x = Query(w);
    EXPECT_TRUE(x.hasOpacity);
    EXPECT_NEAR(x.opacity, 0.5, 1e-6);
    CGFloat alpha = 0;
    GetWindowAlpha(w, &alpha);
    EXPECT_EQ(alpha, 0.5f);
    SetWindowAlpha(w, 3); // limited to 1
    EXPECT_FALSE(Query(w).hasOpacity);
    MoveWindow(w, 400, 300, false);
    SizeWindow(w, 60, 40, true);
    x = Query(w);
    EXPECT_EQ(x.x, 400);
    EXPECT_EQ(x.y, 300);
    EXPECT_EQ(x.width, 60);
    EXPECT_EQ(x.height, 40);
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    EXPECT_EQ(port, (Rect{0, 0, 40, 60}));
    HideWindow(w);
    EXPECT_FALSE(Query(w).mapped);
    EXPECT_FALSE(IsWindowVisible(w));
    DisposeWindow(w);
    EXPECT_FALSE(IsValidWindowPtr(w));
    EXPECT_EQ(SetWindowAlpha(w, 0.5f), paramErr);
}

TEST_F(UIWindows, LevelsKeepFloatingWindowsInFront) {
    WindowRef floating = Make(kUtilityWindowClass, Rect{10, 10, 50, 50});
    WindowRef doc = Make(kDocumentWindowClass, Rect{20, 20, 60, 60});
    ShowWindow(floating);
    ShowWindow(doc);
    SelectWindow(doc);
    EXPECT_EQ(FrontWindow(), floating);
    EXPECT_EQ(FrontNonFloatingWindow(), doc);
    EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), doc);
    EXPECT_GT(PXGetWindowLevel(floating), PXGetWindowLevel(doc));
    PXXWindowInfo f = Query(floating), d = Query(doc);
    EXPECT_GT(f.stackIndex, d.stackIndex);
    EXPECT_TRUE(f.aboveOthers);
    EXPECT_FALSE(d.aboveOthers);
    // A group with a higher level moves its window in front.
    WindowGroupRef top;
    ASSERT_EQ(CreateWindowGroup(0, &top), noErr);
    SetWindowGroupLevel(top, kCGHelpWindowLevel);
    SetWindowGroup(doc, top);
    EXPECT_EQ(FrontWindow(), doc);
    EXPECT_GT(Query(doc).stackIndex, Query(floating).stackIndex);
    DisposeWindow(doc);
    ReleaseWindowGroup(top);
    DisposeWindow(floating);
}

namespace {
struct DrawLog {
    std::vector<UInt32> kinds;
};
OSStatus Painter(EventHandlerCallRef, EventRef e, void* data) {
    static_cast<DrawLog*>(data)->kinds.push_back(GetEventKind(e));
    WindowRef w = PXGetEventWindow(e);
    if (GetEventKind(e) != kEventWindowDrawContent)
        return eventNotHandledErr;
    CGContextRef c;
    QDBeginCGContext(GetWindowPort(w), &c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    QDEndCGContext(GetWindowPort(w), &c);
    return noErr;
}
} // namespace

TEST_F(UIWindows, DrawContentEventsFillTheBackingSurface) {
    WindowRef w = Make(kDocumentWindowClass, Rect{50, 50, 60, 70});
    DrawLog log;
    EventTypeSpec types[] = {{kEventClassWindow, kEventWindowDrawContent},
                             {kEventClassWindow, kEventWindowActivated}};
    EventHandlerRef ref;
    ASSERT_EQ(InstallWindowEventHandler(w, Painter, 2, types, &log, &ref), noErr);
    ShowWindow(w);
    EXPECT_TRUE(IsWindowUpdatePending(w));
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsWindowUpdatePending(w); }));
    ASSERT_FALSE(log.kinds.empty());
    EXPECT_EQ(log.kinds.front(), kEventWindowDrawContent);
    // The screen shows the backing surface: (0,0)-(10,10) in CG space is the
    // left half of the 20 x 10 port.
    UInt32 rgb = 0;
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), 2, 5, &rgb) &&
               rgb == 0xFF0000u;
    })) << std::hex
        << rgb;
    SelectWindow(w);
    EXPECT_TRUE(IsWindowActive(w));
    EXPECT_EQ(log.kinds.back(), kEventWindowActivated);
    // A removed handler is not called again.
    RemoveEventHandler(ref);
    size_t before = log.kinds.size();
    Rect all = {0, 0, 10, 20};
    InvalWindowRect(w, &all);
    PXUpdatePendingWindows();
    EXPECT_EQ(log.kinds.size(), before);
    EXPECT_EQ(PXSendWindowEvent(w, kEventWindowDrawContent), eventNotHandledErr);
    DisposeWindow(w);
}

namespace {
struct TimerLog {
    int fires = 0;
    int stopAfter = 0;
};
void Tick(EventLoopTimerRef t, void* data) {
    auto* log = static_cast<TimerLog*>(data);
    if (++log->fires == log->stopAfter)
        RemoveEventLoopTimer(t); // from inside its own procedure
}
} // namespace

TEST_F(UIWindows, TimersFireOnceOrRepeatAndCanBeRemovedFromInside) {
    TimerLog once, repeat;
    repeat.stopAfter = 3;
    EventLoopTimerRef a, b;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, Tick, &once, &a), noErr);
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0.01, Tick, &repeat, &b), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return once.fires >= 1 && repeat.fires >= 3; }));
    PXRunEventLoopFor(0.1); // time for a firing too many
    EXPECT_EQ(once.fires, 1);
    EXPECT_EQ(repeat.fires, 3);
    EXPECT_EQ(RemoveEventLoopTimer(a), noErr);
    EXPECT_EQ(RemoveEventLoopTimer(b), paramErr); // already removed
    EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, nullptr, nullptr, &a), paramErr);
}

// Work queued for a settled loop waits for the windows' drawing and for the
// timers already due, runs in the order queued, and what it queues in turn
// waits for the next settling.
TEST_F(UIWindows, CallsForASettledLoopComeAfterDrawingAndDueTimers) {
    WindowRef w = Make(kDocumentWindowClass, Rect{50, 50, 60, 70});
    DrawLog drawn;
    EventTypeSpec types[] = {{kEventClassWindow, kEventWindowDrawContent}};
    EventHandlerRef handler;
    ASSERT_EQ(InstallWindowEventHandler(w, Painter, 1, types, &drawn, &handler), noErr);
    TimerLog due;
    EventLoopTimerRef timer;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, Tick, &due, &timer), noErr);
    ShowWindow(w);
    std::vector<std::string> order;
    bool drawnFirst = false;
    PXCallWhenLoopSettles([&] {
        drawnFirst = !IsWindowUpdatePending(w) && !drawn.kinds.empty() && due.fires == 1;
        order.push_back("first");
        PXCallWhenLoopSettles([&] { order.push_back("queued inside"); });
    });
    PXCallWhenLoopSettles([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()); // never at once
    EXPECT_EQ(PXCountCallsWaitingForSettledLoop(), 2u);
    EXPECT_TRUE(PXTestWaitFor([&] { return order.size() == 3; }));
    EXPECT_TRUE(drawnFirst);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "queued inside"}));
    EXPECT_EQ(PXCountCallsWaitingForSettledLoop(), 0u);
    RemoveEventLoopTimer(timer);
    DisposeWindow(w);
}

TEST_F(UIWindows, RegionsOfAWindowWithoutDefinition) {
    WindowRef w = Make(kUtilityWindowClass, Rect{100, 200, 140, 260}, kWindowIgnoreClicksAttribute);
    RgnHandle r = NewRgn();
    EXPECT_EQ(GetWindowRegion(w, kWindowContentRgn, r), noErr);
    Rect b;
    GetRegionBounds(r, &b);
    EXPECT_EQ(b, (Rect{100, 200, 140, 260}));
    RgnHandle shape = NewRgn();
    SetRectRgn(shape, 0, 0, 30, 40); // left half
    EXPECT_EQ(PXSetWindowShapeRegion(w, shape), noErr);
    GetWindowRegion(w, kWindowStructureRgn, r);
    GetRegionBounds(r, &b);
    EXPECT_EQ(b, (Rect{100, 200, 140, 230}));
    DisposeRgn(shape);
    DisposeRgn(r);
    DisposeWindow(w);
}

TEST_F(UIWindows, BoundsAreTheWindowRectangleForItsRectangleCodesOnly) {
    const Rect at = {100, 200, 140, 260}, elsewhere = {10, 20, 30, 40};
    WindowRef w = Make(kDocumentWindowClass, at);
    struct Case {
        WindowRegionCode code;
        OSStatus result;
    } cases[] = {{kWindowStructureRgn, noErr},
                 {kWindowContentRgn, noErr},
                 {kWindowGlobalPortRgn, noErr},
                 {kWindowTitleBarRgn, paramErr},
                 {kWindowOpaqueRgn, paramErr}};
    for (const Case& k : cases) {
        Rect b = {0, 0, 0, 0};
        EXPECT_EQ(GetWindowBounds(w, k.code, &b), k.result) << k.code;
        if (k.result == noErr) {
            EXPECT_EQ(b, at) << k.code;
        }
        // A refused code moves nothing; an accepted one is given the same rectangle.
        EXPECT_EQ(SetWindowBounds(w, k.code, k.result == noErr ? &at : &elsewhere), k.result)
            << k.code;
        GetWindowBounds(w, kWindowContentRgn, &b);
        EXPECT_EQ(b, at) << k.code;
    }
    DisposeWindow(w);
}

TEST_F(UIWindows, InvalidAreasWaitUntilValidated) {
    WindowRef w = Make(kDocumentWindowClass, Rect{50, 50, 90, 130}); // hidden: never drawn
    const Rect left = {0, 0, 40, 40}, right = {0, 40, 40, 80}, empty = {10, 10, 10, 30};
    EXPECT_FALSE(IsWindowUpdatePending(w));
    EXPECT_EQ(InvalWindowRect(w, &empty), noErr);
    EXPECT_FALSE(IsWindowUpdatePending(w)); // an empty area marks nothing
    InvalWindowRect(w, &left);
    EXPECT_TRUE(IsWindowUpdatePending(w));
    EXPECT_EQ(ValidWindowRect(w, &right), noErr);
    EXPECT_TRUE(IsWindowUpdatePending(w)); // the other half stays invalid
    ValidWindowRect(w, &left);
    EXPECT_FALSE(IsWindowUpdatePending(w));
    EXPECT_EQ(InvalWindowRect(w, nullptr), paramErr);
    EXPECT_EQ(ValidWindowRect(w, nullptr), paramErr);
    DisposeWindow(w);
    EXPECT_EQ(InvalWindowRect(w, &left), paramErr);
}

namespace {
// Paints the left OPAQUE pixels of the window in COLOUR and leaves the rest
// transparent, or as it was (overWhatIsThere).
struct HalfPainter {
    int opaque;
    float red, green;
    bool overWhatIsThere = false;
};
OSStatus PaintLeftPart(EventHandlerCallRef, EventRef e, void* data) {
    auto* p = static_cast<HalfPainter*>(data);
    WindowRef w = PXGetEventWindow(e);
    Rect b;
    GetPortBounds(GetWindowPort(w), &b);
    CGContextRef c;
    QDBeginCGContext(GetWindowPort(w), &c);
    if (!p->overWhatIsThere)
        CGContextClearRect(c, CGRectMake(0, 0, b.right, b.bottom));
    CGContextSetRGBFillColor(c, p->red, p->green, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, p->opaque, b.bottom));
    QDEndCGContext(GetWindowPort(w), &c);
    return noErr;
}
WindowRef Painted(WindowClass cls, Rect r, HalfPainter* painter) {
    WindowRef w = Make(cls, r);
    EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
    EXPECT_EQ(InstallWindowEventHandler(w, PaintLeftPart, 1, &draw, painter, nullptr), noErr);
    ShowWindow(w);
    return w;
}
bool Shows(WindowRef w, int x, UInt32 colour) {
    return PXTestWaitFor([&] {
        UInt32 rgb = 0;
        return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), x, 20, &rgb) && rgb == colour;
    });
}
} // namespace

// Without a compositor a window's shape follows its opaque pixels; the shape
// must follow each partial redraw and each resize, not only the first draw.
TEST_F(UIWindows, ShapeFollowsOpaquePixelsThroughRedrawsAndResizes) {
    HalfPainter backdrop{200, 0, 1}, front{40, 1, 0};
    WindowRef back = Painted(kDocumentWindowClass, Rect{200, 200, 300, 400}, &backdrop);
    WindowRef w = Painted(kUtilityWindowClass, Rect{220, 220, 260, 300}, &front);
    constexpr UInt32 kRed = 0xFF0000, kGreen = 0x00FF00;
    EXPECT_TRUE(Shows(w, 10, kRed));
    EXPECT_TRUE(Shows(w, 60, kGreen)); // the backdrop through the transparent half
    Rect all = {0, 0, 40, 200};
    front.opaque = 80;
    InvalWindowRect(w, &all);
    EXPECT_TRUE(Shows(w, 60, kRed));
    front.opaque = 20;
    InvalWindowRect(w, &all);
    EXPECT_TRUE(Shows(w, 30, kGreen));
    EXPECT_TRUE(Shows(w, 10, kRed));
    SizeWindow(w, 120, 40, true);
    EXPECT_TRUE(Shows(w, 100, kGreen));
    EXPECT_TRUE(Shows(w, 10, kRed));
    DisposeWindow(w);
    DisposeWindow(back);
}

namespace {
// A frame 120 x 60 laid by copying its runs (whose opaque pixels the
// window's pass over its pixels may pass by) or by drawing its picture
// plainly; then something drawn over part of it.
struct LaidFrame {
    CGLayerRef picture = nullptr;
    PXRowRuns runs;
    bool fromRuns = true, copied = true;
    std::function<void(CGContextRef)> over;
    int draws = 0;
};
OSStatus DrawLaidFrame(EventHandlerCallRef, EventRef e, void* data) {
    auto* f = static_cast<LaidFrame*>(data);
    WindowRef w = PXGetEventWindow(e);
    CGContextRef c;
    QDBeginCGContext(GetWindowPort(w), &c);
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, kCGBlendModeCopy);
    const CGRect all = CGRectMake(0, 0, 120, 60);
    if (f->fromRuns)
        f->copied = f->copied && f->runs.CopyInto(c, all);
    else
        CGContextDrawLayerInRect(c, all, f->picture);
    CGContextRestoreGState(c);
    f->over(c);
    QDEndCGContext(GetWindowPort(w), &c);
    ++f->draws;
    return noErr;
}
// A frame picture 120 x 60 of one colour but clear down columns 40 to 80,
// and opaque along its top rows where banded.
CGLayerRef FramePicture(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha, bool banded) {
    PXTestCanvas maker(8, 8);
    CGLayerRef layer = CGLayerCreateWithContext(maker.ctx, CGSizeMake(120, 60), nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(lc, red, green, blue, alpha);
    CGContextFillRect(lc, CGRectMake(0, 0, 120, 60));
    CGContextSetRGBFillColor(lc, 0.5, 0.1, 0.1, 1);
    if (banded)
        CGContextFillRect(lc, CGRectMake(0, 50, 120, 10));
    CGContextClearRect(lc, CGRectMake(40, 0, 40, 60));
    return layer;
}
// An opaque frame, and an item to draw over its clear columns whose
// picture has a faint edge and a hole.
PXRowRuns FrameWithClearColumns() {
    CGLayerRef layer = FramePicture(0.3, 0.3, 0.3, 1, false);
    PXRowRuns runs = PXRowRuns::FromLayer(layer);
    CGLayerRelease(layer);
    return runs;
}
CGImageRef ItemWithEdgeAndHole() {
    PXTestCanvas item(30, 20);
    CGContextSetBlendMode(item.ctx, kCGBlendModeCopy);
    CGContextSetRGBFillColor(item.ctx, 0, 0, 0.2, 0.2); // the faint edge
    CGContextFillRect(item.ctx, CGRectMake(0, 0, 30, 20));
    CGContextSetRGBFillColor(item.ctx, 0, 0, 1, 1);
    CGContextFillRect(item.ctx, CGRectMake(1, 1, 28, 18));
    CGContextClearRect(item.ctx, CGRectMake(10, 5, 10, 10));
    return CGBitmapContextCreateImage(item.ctx);
}
// The window's bounding shape as the X server holds it.
cairo_region_t* XShapeOf(WindowRef w) {
    PXSyncDisplay();
    cairo_region_t* shape = cairo_region_create();
    Display* d = PXTestOpenDisplay();
    if (!d)
        return shape;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, Window(PXGetNativeWindowFromWindowRef(w)),
                                            ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) {
        const cairo_rectangle_int_t r{rects[i].x, rects[i].y, rects[i].width, rects[i].height};
        cairo_region_union_rectangle(shape, &r);
    }
    if (rects)
        XFree(rects);
    XCloseDisplay(d);
    return shape;
}
} // namespace

// A frame copied from its opaque pixels lets the window pass them by when it
// reads its shape, but no more: its clear columns and the hole of an item
// drawn over them stay out of the shape, and the item's faint edge is in
// it, drawn first and drawn again.
TEST_F(UIWindows, ShapeOfACopiedFrameIsWhatItAndTheItemOverItCover) {
    CGImageRef item = ItemWithEdgeAndHole();
    ASSERT_NE(item, nullptr);
    LaidFrame f{nullptr, FrameWithClearColumns(), true, true, [item](CGContextRef c) {
                    CGContextDrawImage(c, CGRectMake(45, 20, 30, 20), item);
                }};
    ASSERT_TRUE(f.runs.Usable());
    WindowRef w = Make(kUtilityWindowClass, Rect{200, 200, 260, 320});
    EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
    ASSERT_EQ(InstallWindowEventHandler(w, DrawLaidFrame, 1, &draw, &f, nullptr), noErr);
    ShowWindow(w);
    cairo_region_t* expected = cairo_region_create();
    const cairo_rectangle_int_t covered[] = {{0, 0, 40, 60}, {80, 0, 40, 60}, {45, 20, 30, 20}};
    for (const cairo_rectangle_int_t& r : covered)
        cairo_region_union_rectangle(expected, &r);
    const cairo_rectangle_int_t hole{55, 25, 10, 10};
    cairo_region_subtract_rectangle(expected, &hole);
    auto shapeIsExpected = [&] {
        cairo_region_t* shape = XShapeOf(w);
        const bool same = cairo_region_equal(shape, expected);
        cairo_region_destroy(shape);
        return same;
    };
    EXPECT_TRUE(PXTestWaitFor(shapeIsExpected));
    const int drawn = f.draws;
    Rect all = {0, 0, 60, 120};
    InvalWindowRect(w, &all);
    EXPECT_TRUE(PXTestWaitFor([&] { return f.draws > drawn; }));
    EXPECT_TRUE(PXTestWaitFor(shapeIsExpected));
    EXPECT_TRUE(f.copied);
    cairo_region_destroy(expected);
    DisposeWindow(w);
    CGImageRelease(item);
}

// A window that cannot blend shows a translucent frame copied from a kept
// picture exactly as it shows the frame drawn plainly, each pixel made
// opaque in its own colour: whatever is drawn over part of it (an item with
// a faint edge, drawn first as a picture and then from its runs; a
// translucent fill; a copy; a clear; text) shows as blended over the
// translucent frame, in the same shape, drawn first and drawn again.
TEST_F(UIWindows, ATranslucentFrameCopiedAndDrawnOverShowsAsOneDrawnPlainly) {
    static CGImageRef item = ItemWithEdgeAndHole();
    ASSERT_NE(item, nullptr);
    const struct {
        const char* name;
        void (*over)(CGContextRef);
    } cases[] = {
        {"item", [](CGContextRef c) { CGContextDrawImage(c, CGRectMake(8, 14, 30, 20), item); }},
        {"translucent fill",
         [](CGContextRef c) {
             CGContextSetRGBFillColor(c, 0, 1, 0, 0.3);
             CGContextFillRect(c, CGRectMake(5.5, 30, 50, 25));
         }},
        {"copy",
         [](CGContextRef c) {
             CGContextSaveGState(c);
             CGContextSetBlendMode(c, kCGBlendModeCopy);
             CGContextSetRGBFillColor(c, 1, 0, 0, 0.4);
             CGContextFillRect(c, CGRectMake(85, 5, 20, 30));
             CGContextRestoreGState(c);
         }},
        {"clear", [](CGContextRef c) { CGContextClearRect(c, CGRectMake(90, 20, 20, 20)); }},
        {"text",
         [](CGContextRef c) {
             CGContextSetRGBFillColor(c, 1, 1, 0.6, 0.9);
             HIThemeTextInfo info{};
             const HIRect box = {{6, 2}, {60, 18}};
             HIThemeDrawTextBox(CFSTR("Wig jg"), &box, &info, c, kHIThemeOrientationNormal);
         }},
    };
    CGLayerRef picture = FramePicture(0.2, 0.4, 0.8, 0.6, true);
    const PXRowRuns runs = PXRowRuns::FromLayer(picture);
    ASSERT_TRUE(runs.Usable());
    EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaidFrame copied{picture, runs, true, true, c.over};
        LaidFrame plain{picture, runs, false, true, c.over};
        WindowRef w[2] = {Make(kUtilityWindowClass, Rect{200, 200, 260, 320}),
                          Make(kUtilityWindowClass, Rect{300, 200, 360, 320})};
        LaidFrame* frames[2] = {&copied, &plain};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(InstallWindowEventHandler(w[i], DrawLaidFrame, 1, &draw, frames[i], nullptr),
                      noErr);
            ShowWindow(w[i]);
        }
        // The same shape, not empty, and the same pixels within it.
        auto same = [&] {
            cairo_region_t* shapes[2] = {XShapeOf(w[0]), XShapeOf(w[1])};
            bool alike = !cairo_region_is_empty(shapes[0]) &&
                         cairo_region_equal(shapes[0], shapes[1]) &&
                         cairo_region_contains_point(shapes[0], 20, 5);
            const PXTestPixels pixels[2] = {
                PXTestWindowPixels(PXGetNativeWindowFromWindowRef(w[0])),
                PXTestWindowPixels(PXGetNativeWindowFromWindowRef(w[1]))};
            alike = alike && pixels[0].size() == 120 * 60 && pixels[1].size() == pixels[0].size();
            for (int p = 0; alike && p < 120 * 60; ++p)
                alike = !cairo_region_contains_point(shapes[0], p % 120, p / 120) ||
                        pixels[0][size_t(p)] == pixels[1][size_t(p)];
            cairo_region_destroy(shapes[0]);
            cairo_region_destroy(shapes[1]);
            return alike;
        };
        EXPECT_TRUE(PXTestWaitFor([&] { return copied.draws > 0 && plain.draws > 0 && same(); }));
        const int drawn[2] = {copied.draws, plain.draws};
        Rect all = {0, 0, 60, 120};
        for (WindowRef window : w)
            InvalWindowRect(window, &all);
        EXPECT_TRUE(PXTestWaitFor(
            [&] { return copied.draws > drawn[0] && plain.draws > drawn[1] && same(); }));
        EXPECT_TRUE(copied.copied);
        for (WindowRef window : w)
            DisposeWindow(window);
    }
    CGLayerRelease(picture);
}

// A window sized again and again while it is hidden, as each dock is while it
// is opened, is drawn and shown at its last size, up to its far corner.
TEST_F(UIWindows, AWindowSizedWhileHiddenIsDrawnWholeAtItsLastSize) {
    HalfPainter painter{300, 1, 0};
    WindowRef w = Make(kDocumentWindowClass, Rect{100, 100, 101, 101});
    EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
    ASSERT_EQ(InstallWindowEventHandler(w, PaintLeftPart, 1, &draw, &painter, nullptr), noErr);
    struct Size {
        SInt16 width, height;
    } sizes[] = {{200, 60}, {40, 20}, {300, 90}};
    for (const Size& s : sizes)
        SizeWindow(w, s.width, s.height, true);
    ShowWindow(w);
    constexpr UInt32 kRed = 0xFF0000;
    struct Probe {
        int x, y;
    } probes[] = {{0, 0}, {39, 19}, {199, 59}, {299, 0}, {0, 89}, {299, 89}};
    for (const Probe& p : probes)
        EXPECT_TRUE(PXTestWaitFor([&] {
            UInt32 rgb = 0;
            return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), p.x, p.y, &rgb) &&
                   rgb == kRed;
        })) << p.x
            << "," << p.y;
    EXPECT_EQ(Query(w).width, 300);
    EXPECT_EQ(Query(w).height, 90);
    DisposeWindow(w);
}

namespace {
// The bytes of the pixmaps the X server holds for the client that owns the
// window, from the X-Resource extension (loaded here: the program itself
// never asks for it); -1 where it cannot tell.
long PixmapBytesOfOwner(WindowRef w) {
    using Query = int (*)(Display*, XID, unsigned long*);
    static void* library = dlopen("libXRes.so.1", RTLD_NOW | RTLD_LOCAL);
    auto query =
        library ? reinterpret_cast<Query>(dlsym(library, "XResQueryClientPixmapBytes")) : nullptr;
    Display* d = query ? PXTestOpenDisplay() : nullptr;
    if (!d)
        return -1;
    PXSyncDisplay();
    unsigned long bytes = 0;
    const bool told = query(d, XID(PXGetNativeWindowFromWindowRef(w)), &bytes) != 0;
    XCloseDisplay(d);
    return told ? long(bytes) : -1;
}
} // namespace

// A window sized again and again before it is first drawn (as a dock is fitted
// to its items and framed while the program starts) costs the X server no
// pixmap until then, and one pixmap of its last size once drawn: each pixmap
// made on the way would be a fresh allocation, clear and copy of the whole
// window for the server.
TEST_F(UIWindows, AWindowSizedWhileHiddenGetsOnePixmapOfItsLastSizeWhenDrawn) {
    WindowRef w = Make(kDocumentWindowClass, Rect{100, 100, 101, 101});
    HalfPainter painter{300, 1, 0};
    EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
    ASSERT_EQ(InstallWindowEventHandler(w, PaintLeftPart, 1, &draw, &painter, nullptr), noErr);
    const long before = PixmapBytesOfOwner(w);
    ASSERT_GE(before, 0) << "the X server does not tell the pixmaps of its clients";
    for (SInt16 width : {640, 200, 400})
        SizeWindow(w, width, SInt16(width / 2), true);
    EXPECT_EQ(PixmapBytesOfOwner(w), before);
    ShowWindow(w);
    ASSERT_TRUE(PXTestWaitFor([&] {
        UInt32 rgb = 0;
        return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), 0, 0, &rgb) &&
               rgb == 0xFF0000u;
    }));
    Rect frame{};
    ASSERT_EQ(GetWindowBounds(w, kWindowStructureRgn, &frame), noErr);
    // The server shares a pixmap's bytes among its references, rounding.
    const double pixmap = double(frame.right - frame.left) * (frame.bottom - frame.top) * 4;
    EXPECT_NEAR(double(PixmapBytesOfOwner(w) - before), pixmap, pixmap / 100);
    DisposeWindow(w);
}

namespace {
// The shared memory segments the program has attached, as its map lists them.
int SharedSegmentsAttached() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return -1;
    int count = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps))
        count += std::strstr(line, "SYSV") != nullptr;
    std::fclose(maps);
    return count;
}
} // namespace

// A window drawn once lets its image go, whose memory stays a few seconds for
// the next image; asked to, the program lets that memory go at once, and a
// later drawing still lands.
TEST_F(UIWindows, TheSpareImageMemoryGoesWhenAskedAndDrawingGoesOn) {
    PXLetSpareWindowImageGo();
    const int before = SharedSegmentsAttached();
    ASSERT_GE(before, 0);
    HalfPainter painter{300, 1, 0};
    WindowRef w = Painted(kDocumentWindowClass, Rect{100, 100, 300, 500}, &painter);
    ASSERT_TRUE(Shows(w, 10, 0xFF0000u));
    ASSERT_TRUE(PXTestWaitFor([&] { return !PXWindowHoldsPixels(w); }));
    EXPECT_EQ(SharedSegmentsAttached(), before + 1) << "the image's memory is kept as the spare";
    PXLetSpareWindowImageGo();
    EXPECT_EQ(SharedSegmentsAttached(), before);
    painter.green = 1;
    const Rect all = {0, 0, 200, 400};
    InvalWindowRect(w, &all);
    EXPECT_TRUE(Shows(w, 10, 0xFFFF00u));
    DisposeWindow(w);
}

// Only the redrawn area reaches the screen, each part at its own place: the
// pixels of a rectangle away from the window's corner land on that rectangle,
// and the rest keeps what was shown before.
namespace {
// The place and size the X server holds for the window, asked on a
// connection of the test's own: nothing the program keeps back is given to
// the server first.
Rect ServerBounds(WindowRef w) {
    Display* d = PXTestOpenDisplay();
    if (!d)
        return Rect{};
    const Window xid = Window(PXGetNativeWindowFromWindowRef(w));
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d, xid, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(d, xid, root, 0, 0, &x, &y, &child);
    XCloseDisplay(d);
    return Rect{SInt16(y), SInt16(x), SInt16(y + int(height)), SInt16(x + int(width))};
}
} // namespace

// A hidden window's place and size reach its X window when it is shown, or
// once the loop is idle, whatever it was given while shown before: the
// window is mapped where it was last put, never where it was when hidden.
TEST_F(UIWindows, AWindowPutWhileHiddenIsShownWhereItWasLastPut) {
    const Rect a{100, 100, 150, 200}, b{300, 420, 340, 500}, c{60, 30, 160, 330};
    struct Case {
        const char* name;
        bool shownFirst;          // shown at a, then hidden
        Rect whileShown;          // where it is put while shown first (a: not moved)
        std::vector<Rect> hidden; // where it is put while hidden, in order
    } cases[] = {{"never shown, put three times", false, a, {b, c, b}},
                 {"moved while shown, moved back while hidden", true, b, {a}},
                 {"sized while hidden", true, a, {c}},
                 {"hidden and not put", true, b, {}}};
    for (const Case& k : cases)
        for (bool idleFirst : {false, true}) {
            WindowRef w = Make(kUtilityWindowClass, a);
            if (k.shownFirst) {
                ShowWindow(w);
                SetWindowBounds(w, kWindowStructureRgn, &k.whileShown);
                ASSERT_TRUE(PXTestWaitFor([&] { return ServerBounds(w) == k.whileShown; }))
                    << k.name;
                HideWindow(w);
            }
            for (const Rect& r : k.hidden)
                SetWindowBounds(w, kWindowStructureRgn, &r);
            const Rect last = k.hidden.empty() ? k.whileShown : k.hidden.back();
            if (idleFirst) {
                EXPECT_TRUE(PXTestWaitFor([&] { return ServerBounds(w) == last; }))
                    << k.name << ": the hidden window once the loop is idle";
            }
            ShowWindow(w);
            EXPECT_TRUE(PXTestWaitFor([&] { return Query(w).mapped && ServerBounds(w) == last; }))
                << k.name << (idleFirst ? ", shown after the loop was idle" : ", shown at once");
            DisposeWindow(w);
        }
}

TEST_F(UIWindows, PartialRedrawsLandWhereTheyWereDrawn) {
    HalfPainter painter{200, 1, 0};
    WindowRef w = Painted(kDocumentWindowClass, Rect{120, 140, 220, 340}, &painter);
    constexpr UInt32 kRed = 0xFF0000, kYellow = 0xFFFF00;
    auto shows = [&](int x, int y, UInt32 colour) {
        return PXTestWaitFor([&] {
            UInt32 rgb = 0;
            return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), x, y, &rgb) &&
                   rgb == colour;
        });
    };
    ASSERT_TRUE(shows(199, 99, kRed));
    painter.green = 1; // the next drawing is yellow all over, but only this part is shown
    Rect part = {30, 50, 70, 130};
    InvalWindowRect(w, &part);
    struct Probe {
        int x, y;
        UInt32 colour;
    } probes[] = {{50, 30, kYellow}, {129, 69, kYellow}, {90, 50, kYellow},
                  {49, 30, kRed},    {130, 69, kRed},    {90, 29, kRed},
                  {90, 70, kRed},    {0, 0, kRed},       {199, 99, kRed}};
    for (const Probe& p : probes)
        EXPECT_TRUE(shows(p.x, p.y, p.colour)) << p.x << "," << p.y;
    DisposeWindow(w);
}

// A window's first image is transparent where it was not drawn, also right
// after another window's image of its size was let go (whose memory serves
// the next image filled from the server).
TEST_F(UIWindows, AFirstImageIsTransparentRightAfterAnotherImageWasLetGo) {
    HalfPainter backdrop{200, 0, 1}, full{80, 1, 0}, part{20, 1, 0, true};
    WindowRef back = Painted(kDocumentWindowClass, Rect{200, 200, 300, 400}, &backdrop);
    constexpr UInt32 kRed = 0xFF0000, kGreen = 0x00FF00;
    ASSERT_TRUE(Shows(back, 60, kGreen));
    ASSERT_TRUE(PXTestWaitFor([&] { return !PXWindowHoldsPixels(back); }));
    const Rect bounds{220, 220, 260, 300};
    WindowRef before = Painted(kUtilityWindowClass, bounds, &full);
    ASSERT_TRUE(Shows(before, 60, kRed));
    ASSERT_TRUE(PXTestWaitFor([&] { return !PXWindowHoldsPixels(before); }));
    DisposeWindow(before);
    WindowRef w = Painted(kUtilityWindowClass, bounds, &part);
    EXPECT_TRUE(Shows(w, 10, kRed));
    EXPECT_TRUE(Shows(w, 60, kGreen)); // the backdrop, not the image let go
    DisposeWindow(w);
    DisposeWindow(back);
}

namespace {
constexpr UInt32 kRed = 0xFF0000, kGreen = 0x00FF00;

// A window red on its left half over a green backdrop, shown, its image let
// go: its pixels are the X server's alone.
struct FrontOverBackdrop {
    HalfPainter backdrop{200, 0, 1}, front{40, 1, 0};
    WindowRef back = Painted(kDocumentWindowClass, Rect{200, 200, 300, 400}, &backdrop);
    WindowRef w = Painted(kUtilityWindowClass, Rect{220, 220, 260, 300}, &front);
    ~FrontOverBackdrop() {
        DisposeWindow(w);
        DisposeWindow(back);
    }
    bool Settled() const {
        return Shows(w, 10, kRed) && PXTestWaitFor([&] { return !PXWindowHoldsPixels(w); });
    }
    // Another window covers the front one and goes again.
    void CoverAndUncover() const {
        HalfPainter cover{200, 0, 1};
        WindowRef over = Painted(kUtilityWindowClass, Rect{210, 210, 270, 310}, &cover);
        EXPECT_TRUE(Shows(w, 10, kGreen));
        DisposeWindow(over);
    }
    // Blue of alpha over the left quarter, shown at once.
    void DrawBlue(CGContextRef c, float alpha) const {
        CGContextSetRGBFillColor(c, 0, 0, 1, alpha);
        CGContextFillRect(c, CGRectMake(0, 0, 20, 40));
        Rect lit = {0, 0, 40, 20};
        QDAddRectToDirtyRegion(GetWindowPort(w), &lit);
        QDFlushPortBuffer(GetWindowPort(w), nullptr);
    }
};
} // namespace

// Once drawn, a window's pixels stay on the X server alone: the screen gets
// them back after another window covered them, and a later drawing over part
// of the window blends with what the window showed (a hover lit over an
// item) while the rest and the window's shape stay as they were.
TEST_F(UIWindows, PixelsKeptOnlyByTheServerSurviveCoveringAndLaterDrawing) {
    FrontOverBackdrop scene;
    WindowRef w = scene.w;
    constexpr UInt32 kPurple = 0x800080;
    ASSERT_TRUE(scene.Settled());
    scene.CoverAndUncover();
    EXPECT_TRUE(Shows(w, 10, kRed));
    EXPECT_TRUE(Shows(w, 60, kGreen));
    EXPECT_FALSE(PXWindowHoldsPixels(w)) << "an exposure needs no image";
    CGrafPtr port = GetWindowPort(w);
    CGContextRef c;
    ASSERT_EQ(QDBeginCGContext(port, &c), noErr);
    scene.DrawBlue(c, 0.5);
    QDEndCGContext(port, &c);
    auto near = [](UInt32 a, UInt32 b) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2)
                return false;
        return true;
    };
    UInt32 rgb = 0;
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(w), 10, 20, &rgb) &&
               near(rgb, kPurple);
    })) << std::hex
        << rgb;
    EXPECT_TRUE(Shows(w, 30, kRed));
    EXPECT_TRUE(Shows(w, 60, kGreen));
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXWindowHoldsPixels(w); }));
}

// While the program holds a window's image, its changes reach the window
// before the server's own copy of its pixels: a window covered and shown
// again then shows what was drawn last, not what that copy held before.
TEST_F(UIWindows, AnExposureWhileTheImageIsHeldShowsTheLastDrawing) {
    FrontOverBackdrop scene;
    WindowRef w = scene.w;
    constexpr UInt32 kBlue = 0x0000FF;
    ASSERT_TRUE(scene.Settled());
    CGrafPtr port = GetWindowPort(w);
    CGContextRef c;
    ASSERT_EQ(QDBeginCGContext(port, &c), noErr); // holds the image until it ends
    scene.DrawBlue(c, 1);
    EXPECT_TRUE(Shows(w, 10, kBlue));
    scene.CoverAndUncover();
    EXPECT_TRUE(Shows(w, 10, kBlue));
    EXPECT_TRUE(Shows(w, 30, kRed));
    EXPECT_TRUE(PXWindowHoldsPixels(w));
    QDEndCGContext(port, &c);
}

namespace {
// The decorations the window asks of the window manager (the Motif hints'
// decorations field), read on a connection of the test's own; -1 without
// hints that name them.
long AskedDecorations(WindowRef w) {
    Display* d = PXTestOpenDisplay();
    if (!d)
        return -2;
    const Atom atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long decorations = -1;
    constexpr unsigned long kDecorationsFlag = 1ul << 1;
    if (XGetWindowProperty(d, Window(PXGetNativeWindowFromWindowRef(w)), atom, 0, 5, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 3) {
        const auto* fields = reinterpret_cast<const unsigned long*>(data);
        if (fields[0] & kDecorationsFlag)
            decorations = long(fields[2]);
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return decorations;
}
} // namespace

// The program's own windows carry no decorations of the window manager's:
// the X window is exactly the window's bounds, with nothing drawn round it.
// A window of the toolkit's own widgets is framed by the window manager.
TEST_F(UIWindows, PixelWindowsAskForNoDecorationsAndAreExactlyTheirBounds) {
    const Rect bounds{120, 140, 200, 300};
    for (WindowClass cls : {kUtilityWindowClass, kDocumentWindowClass, kOverlayWindowClass}) {
        WindowRef w = Make(cls, bounds);
        ShowWindow(w);
        EXPECT_TRUE(PXTestWaitFor([&] { return Query(w).mapped && ServerBounds(w) == bounds; }))
            << cls;
        EXPECT_EQ(AskedDecorations(w), 0) << cls;
        DisposeWindow(w);
    }
    WindowRef framed = nullptr;
    ASSERT_EQ(PXCreateToolkitWindow(kDocumentWindowClass, 0, &bounds, &framed), noErr);
    ShowWindow(framed);
    EXPECT_TRUE(PXTestWaitFor([&] { return Query(framed).mapped; }));
    EXPECT_NE(AskedDecorations(framed), 0);
    DisposeWindow(framed);
}

namespace {
// Puts the X window elsewhere as another client (a window manager, a user's
// tool) would: the request goes to the window manager, which carries it out.
void PutAsAnotherClient(WindowRef w, const Rect& r) {
    Display* d = PXTestOpenDisplay();
    if (!d)
        return;
    XMoveResizeWindow(d, Window(PXGetNativeWindowFromWindowRef(w)), r.left, r.top,
                      unsigned(r.right - r.left), unsigned(r.bottom - r.top));
    XCloseDisplay(d);
}
} // namespace

// A window whose X window another client moved or sized is shown at its own
// bounds again once it is hidden and shown: what the program last gave the
// X window no longer stands for where it is.
TEST_F(UIWindows, AWindowPutElsewhereByAnotherClientIsShownAgainAtItsBounds) {
    const Rect a{100, 100, 150, 200};
    struct Case {
        const char* name;
        Rect elsewhere;
    } cases[] = {{"moved by another client", {300, 420, 350, 520}},
                 {"sized by another client", {100, 100, 190, 260}}};
    for (const Case& k : cases) {
        WindowRef w = Make(kUtilityWindowClass, a);
        ShowWindow(w);
        ASSERT_TRUE(PXTestWaitFor([&] { return Query(w).mapped && ServerBounds(w) == a; }))
            << k.name;
        PutAsAnotherClient(w, k.elsewhere);
        ASSERT_TRUE(PXTestWaitFor([&] { return ServerBounds(w) == k.elsewhere; })) << k.name;
        PXRunEventLoopFor(0.05); // the program hears of it
        HideWindow(w);
        ShowWindow(w);
        EXPECT_TRUE(PXTestWaitFor([&] { return Query(w).mapped && ServerBounds(w) == a; }))
            << k.name;
        DisposeWindow(w);
    }
}

namespace {
// The place flags of the window's size hints (a place given by the program,
// a place given by the user), read on a connection of the test's own.
long AskedPlaceFlags(WindowRef w) {
    Display* d = PXTestOpenDisplay();
    if (!d)
        return -1;
    XSizeHints hints{};
    long supplied = 0;
    const long flags =
        XGetWMNormalHints(d, Window(PXGetNativeWindowFromWindowRef(w)), &hints, &supplied)
            ? hints.flags & (USPosition | PPosition)
            : 0;
    XCloseDisplay(d);
    return flags;
}
} // namespace

// A pixel window is kept where the program puts it at each showing, by every
// window manager: its size hints say the place is the user's own (some
// window managers place a window of the normal kind themselves otherwise,
// and some honour only a user's place).
TEST_F(UIWindows, PixelWindowsAskToKeepTheirPlaceAtEachShowing) {
    const Rect first{130, 150, 210, 310}, later{300, 420, 380, 580};
    for (WindowClass cls : {kUtilityWindowClass, kDocumentWindowClass, kOverlayWindowClass}) {
        WindowRef w = Make(cls, first);
        for (const Rect& bounds : {first, later}) {
            SetWindowBounds(w, kWindowStructureRgn, &bounds);
            ShowWindow(w);
            EXPECT_TRUE(PXTestWaitFor([&] { return Query(w).mapped && ServerBounds(w) == bounds; }))
                << cls;
            EXPECT_EQ(AskedPlaceFlags(w), USPosition | PPosition) << cls;
            HideWindow(w);
        }
        DisposeWindow(w);
    }
}
