/*
 * Plays two short window animations, each driven by its own shared event-loop timer. A Show
 * function makes a window, sets its place and picture and calls Start, which takes a share of the
 * timer. Each tick passes the current event time to Step for the running windows; Step draws the
 * next state or adds the window to a finished list. Finished windows are deleted after the loop,
 * and their destructors drop them from the global list and give back the timer share, so the last
 * one stops the timer.
 */
#include "windows/ItemAnimationWindows.h"

#include "app/PXProgramIcons.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXScreens.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>

namespace {

// The window classes and attributes both animation windows are made with:
// above everything, taking no clicks and no focus, without shadow.
constexpr WindowAttributes kAnimationWindowAttributes =
    kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute | kWindowNoActivatesAttribute |
    kWindowNoUpdatesAttribute;
// The launch animation ends on a square this wide around the item; the smoke
// is at most this wide.
constexpr SInt16 kLaunchEndSide = 256, kDeleteMaxSide = 128;
// Timer delays and intervals in seconds.
constexpr double kLaunchFirstTick = 0.1, kLaunchInterval = 0.033333333333333;
// With no first delay the smoke starts on the next pass of the event loop; its window is already
// on screen by then. At 0.025 s a tick, 0.25 s gives about ten ticks, two for each frame.
constexpr double kDeleteFirstTick = 0.0, kDeleteInterval = 0.025;
// The smoke's frames, one icon each.
constexpr SInt32 kDeleteFrames = 5;
// Indexed by frame number, so the list needs exactly kDeleteFrames names; a shorter one would
// leave null entries.
constexpr const char* kPoofFiles[kDeleteFrames] = {"Poof1.icns", "Poof2.icns", "Poof3.icns",
                                                   "Poof4.icns", "Poof5.icns"};

// One kind's shared timer: installed with the first running animation,
// removed with the last.
struct AnimationTimer {
    // The globals below fill these four fields in this order; the count and the timer keep their
    // defaults.
    double firstTick, interval;
    EventLoopTimerProcPtr tick;
    const char* file;
    // Windows whose running flag is set.
    SInt32 running = 0;
    EventLoopTimerRef timer = nullptr;

    // The window's own flag makes a second Start harmless. Flag and count are set before the
    // install is tried, so if it fails and throws, Release still balances them, and the next
    // window to call Take tries the install again because timer is null.
    void Take(bool& runningFlag) {
        if (runningFlag)
            return;
        runningFlag = true;
        ++running;
        if (timer)
            return;
        OSStatus err = InstallEventLoopTimer(GetMainEventLoop(), firstTick, interval,
                                             NewEventLoopTimerUPP(tick), nullptr, &timer);
        if (err != noErr) {
            timer = nullptr;
            ReportError(err, file, __LINE__);
            throw ExceptionCode(err);
        }
    }
    // Does nothing for a window that never started, so destructors can call it unconditionally. Of
    // three running windows, the first two releases leave the timer alone and the third removes
    // it.
    void Release(bool& runningFlag) {
        if (!runningFlag)
            return;
        runningFlag = false;
        if (--running == 0 && timer) {
            RemoveEventLoopTimer(timer);
            timer = nullptr;
        }
    }
};

AnimationTimer gLaunchTimer = {kLaunchFirstTick, kLaunchInterval,
                               TLaunchAnimationWindow::LaunchAnimationTick,
                               "LaunchAnimationWindow"};
AnimationTimer gDeleteTimer = {kDeleteFirstTick, kDeleteInterval,
                               TDeleteAnimationWindow::DeleteAnimationTick,
                               "DeleteAnimationWindow"};
std::vector<TLaunchAnimationWindow*> gLaunchWindows;
std::vector<TDeleteAnimationWindow*> gDeleteWindows;

// The window of the layout as the class it must be; null when none is made.
template <typename Window> Window* MakeAnimationWindow(ResIDT layout) {
    return TryMakeCustomWindowOf<Window>(layout, nullptr, kOverlayWindowClass,
                                         kAnimationWindowAttributes);
}

// Clears the window and hands its whole rectangle (y up) to draw.
template <typename Draw> void DrawWholeWindow(LWindow* window, Draw draw) {
    CGrafPtr port = window->GetMacPort();
    CGContextRef c = nullptr;
    // Without a context nothing is drawn and nothing needs ending. Past this point draw must
    // return normally, since QDEndCGContext is called by hand after it.
    if (!port || QDBeginCGContext(port, &c) != noErr || !c)
        return;
    Rect bounds;
    GetWindowPortBounds(window->GetMacWindow(), &bounds);
    CGRect whole = CGRectMake(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    CGContextClearRect(c, whole);
    CGContextDirtyRect(c, whole);
    draw(c, whole);
    QDEndCGContext(port, &c);
}

SInt16 Lerp(SInt16 from, SInt16 to, double f) {
    return SInt16(from + f * (to - from));
}

// Deletes the windows whose animations are over (their destructors release
// their shares of the timer).
template <typename Window> void DeleteFinished(std::vector<Window*>& finished) {
    // The destructors change the global window list, not this vector, so walking it stays valid.
    // Deleting the last running window removes the timer from within its own tick.
    for (Window* window : finished)
        delete window;
}

} // namespace

// ---- Launch -------------------------------------------------------------------------

TLaunchAnimationWindow::TLaunchAnimationWindow(LStream* stream) : TPelorixCustomWindow(stream) {
    gLaunchWindows.push_back(this);
}

// Order matters little here, but all three steps are needed: a share not released keeps the timer
// going, and a stale list entry would be stepped by the next tick.
TLaunchAnimationWindow::~TLaunchAnimationWindow() {
    gLaunchTimer.Release(mRunning);
    gLaunchWindows.erase(std::remove(gLaunchWindows.begin(), gLaunchWindows.end(), this),
                         gLaunchWindows.end());
    if (icon)
        ReleaseIconRef(icon);
}

// The window is made with no update events, so a new size must be followed by an explicit redraw.
void TLaunchAnimationWindow::SetDisplayRect(const Rect& global) {
    DoSetBounds(global);
    DrawSelf();
}

void TLaunchAnimationWindow::Start() {
    gLaunchTimer.Take(mRunning);
}

// The icon wins when both pictures are set; with neither, the window is just cleared.
void TLaunchAnimationWindow::DrawSelf() {
    DrawWholeWindow(this, [this](CGContextRef c, CGRect whole) {
        PXIconDrawingState state;
        if (icon)
            DrawIconRefWithFallback(state, c, &whole, kAlignNone, kTransformNone, nullptr,
                                    kPlotIconRefNormalFlags, false, false, false, icon);
        else if (image)
            DrawIconImageWithFallback(state, c, &whole, kAlignNone, kTransformNone, nullptr,
                                      kPlotIconRefNormalFlags, false, false, false, image);
    });
}

// The clock starts at the first tick seen, not at Start, so the timer's 0.1 s delay takes nothing
// from the duration. Later ticks set place and opacity from elapsed time, not from a tick count:
// 0.05 s into 0.2 s gives f = 0.25, a quarter of the way to endRect at alpha 0.75. Late ticks thus
// skip ahead instead of stretching the animation.
void TLaunchAnimationWindow::Step(double t, std::vector<TLaunchAnimationWindow*>& finished) {
    if (!mStarted) {
        mStartTime = t, mEndTime = t + mDuration, mStarted = true;
        ScreenUpdatesHeld held;
        Show();
        DrawSelf();
    } else if (t <= mEndTime) {
        if (t < mStartTime)
            return;
        double f = (t - mStartTime) / mDuration;
        SetWindowAlpha(GetMacWindow(), CGFloat(1 - f));
        SetDisplayRect(Rect{
            Lerp(startRect.top, endRect.top, f), Lerp(startRect.left, endRect.left, f),
            Lerp(startRect.bottom, endRect.bottom, f), Lerp(startRect.right, endRect.right, f)});
    } else {
        // Only noted here, because the caller is still looping over the windows; DeleteFinished
        // does the deleting.
        finished.push_back(this);
    }
}

void TLaunchAnimationWindow::LaunchAnimationTick(EventLoopTimerRef, void*) {
    if (gLaunchTimer.running == 0)
        return;
    std::vector<TLaunchAnimationWindow*> finished;
    // A copy, so that a window added to the global list during a Step cannot invalidate the loop.
    std::vector<TLaunchAnimationWindow*> windows = gLaunchWindows;
    for (TLaunchAnimationWindow* window : windows)
        if (window->mRunning)
            window->Step(GetCurrentEventTime(), finished);
    DeleteFinished(finished);
}

const std::vector<TLaunchAnimationWindow*>& TLaunchAnimationWindow::GetWindowList() {
    return gLaunchWindows;
}
SInt32 TLaunchAnimationWindow::GetRunningCount() {
    return gLaunchTimer.running;
}
bool TLaunchAnimationWindow::IsTimerInstalled() {
    return gLaunchTimer.timer != nullptr;
}

namespace {

// Sets both ends of the growth around the item's centre. An item of top 100, left 200, bottom 132,
// right 232 has its centre at 116, 216, so endRect is top -12, left 88, bottom 244, right 344.
TLaunchAnimationWindow* MakeLaunchWindow(const Rect& item) {
    TLaunchAnimationWindow* window =
        MakeAnimationWindow<TLaunchAnimationWindow>(kLaunchAnimationLayoutID);
    if (!window)
        return nullptr;
    SInt16 cv = SInt16(item.top + (item.bottom - item.top) / 2);
    SInt16 ch = SInt16(item.left + (item.right - item.left) / 2);
    const SInt16 half = kLaunchEndSide / 2;
    window->startRect = item;
    window->endRect =
        Rect{SInt16(cv - half), SInt16(ch - half), SInt16(cv + half), SInt16(ch + half)};
    return window;
}

// Call this after the picture is set, since SetDisplayRect draws at once. The window stays hidden
// until its first Step.
void StartLaunchWindow(TLaunchAnimationWindow* window) {
    window->SetDisplayRect(window->startRect);
    window->Start();
}

} // namespace

void ShowLaunchAnimationForIcon(const Rect& item, IconRef icon) {
    TLaunchAnimationWindow* window = MakeLaunchWindow(item);
    if (!window)
        return;
    // The window holds its own reference, released in its destructor. If acquiring fails, icon
    // stays null and the destructor has nothing to release.
    if (icon && AcquireIconRef(icon) == noErr)
        window->icon = icon;
    StartLaunchWindow(window);
}

void ShowLaunchAnimationForImage(const Rect& item, CGImageRef image) {
    TLaunchAnimationWindow* window = MakeLaunchWindow(item);
    if (!window)
        return;
    window->image = CFRef<CGImageRef>::Retain(image);
    StartLaunchWindow(window);
}

// ---- Delete -------------------------------------------------------------------------

TDeleteAnimationWindow::TDeleteAnimationWindow(LStream* stream) : TPelorixCustomWindow(stream) {
    gDeleteWindows.push_back(this);
}

TDeleteAnimationWindow::~TDeleteAnimationWindow() {
    gDeleteTimer.Release(mRunning);
    gDeleteWindows.erase(std::remove(gDeleteWindows.begin(), gDeleteWindows.end(), this),
                         gDeleteWindows.end());
}

void TDeleteAnimationWindow::Start() {
    gDeleteTimer.Take(mRunning);
}

// A frame number outside the table leaves the window cleared. Step can produce 5 when a tick falls
// exactly on the end time.
void TDeleteAnimationWindow::DrawSelf() {
    DrawWholeWindow(this, [this](CGContextRef c, CGRect whole) {
        IconRef frame =
            mFrame >= 0 && mFrame < kDeleteFrames ? GetProgramIcon(kPoofFiles[mFrame]) : nullptr;
        if (frame)
            PlotIconRefInContext(c, &whole, kAlignNone, kTransformNone, nullptr,
                                 kPlotIconRefNormalFlags, frame);
    });
}

void TDeleteAnimationWindow::Step(double t, std::vector<TDeleteAnimationWindow*>& finished) {
    if (!mStarted) {
        mStartTime = t, mEndTime = t + mDuration, mStarted = true;
    } else if (t <= mEndTime) {
        if (t < mStartTime)
            return;
        // Elapsed share of the duration times the frame count, cut to a whole number: 0.12 s of
        // 0.25 s gives 2.4, so frame 2. Ticks come faster than frames, so only a change is drawn.
        SInt32 frame = SInt32((t - mStartTime) / mDuration * kDeleteFrames);
        if (frame != mFrame) {
            mFrame = frame;
            DrawSelf();
        }
    } else {
        finished.push_back(this);
    }
}

void TDeleteAnimationWindow::DeleteAnimationTick(EventLoopTimerRef, void*) {
    if (gDeleteTimer.running == 0)
        return;
    std::vector<TDeleteAnimationWindow*> finished;
    std::vector<TDeleteAnimationWindow*> windows = gDeleteWindows;
    for (TDeleteAnimationWindow* window : windows)
        if (window->mRunning)
            window->Step(GetCurrentEventTime(), finished);
    DeleteFinished(finished);
}

const std::vector<TDeleteAnimationWindow*>& TDeleteAnimationWindow::GetWindowList() {
    return gDeleteWindows;
}
SInt32 TDeleteAnimationWindow::GetRunningCount() {
    return gDeleteTimer.running;
}
bool TDeleteAnimationWindow::IsTimerInstalled() {
    return gDeleteTimer.timer != nullptr;
}

// Unlike the launch window, this one is shown and drawn with frame 0 before Start, so the first
// tick only sets the clock.
void ShowDeleteAnimation(const Rect& item) {
    TDeleteAnimationWindow* window =
        MakeAnimationWindow<TDeleteAnimationWindow>(kDeleteAnimationLayoutID);
    if (!window)
        return;
    SInt16 width = SInt16(item.right - item.left), height = SInt16(item.bottom - item.top);
    // The largest square that fits the item, up to 128, centred on it. For an item 200 wide and
    // 300 high, side is 128 and half 64, so the square starts 86 below the item's top and 36 right
    // of its left edge.
    SInt16 side = std::min<SInt16>(std::min(width, height), kDeleteMaxSide), half = side / 2;
    SInt16 top = SInt16(item.top + height / 2 - half), left = SInt16(item.left + width / 2 - half);
    {
        ScreenUpdatesHeld held;
        window->DoSetBounds(Rect{top, left, SInt16(top + side), SInt16(left + side)});
        window->Show();
        window->DrawSelf();
    }
    window->Start();
}
