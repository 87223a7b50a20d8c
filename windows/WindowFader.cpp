/*
 * Animates windows by alpha, position, image transition and a progress value, with one event-loop
 * timer serving them all. A starting method records start, target and duration and takes a share
 * of the timer; the first share installs it and the last one released removes it. Each tick walks
 * the live windows and steps their animations by elapsed time. An animation's last step sets the
 * exact end value and releases its share before it calls the completion operation, which may
 * therefore start a new animation or delete the window. Windows queued for deletion go after the
 * walk, and then the next tick is set on the 1/60 s grid.
 */
#include "windows/WindowFader.h"

#include "foundation/PXErrors.h"
#include "model/PXDocks.h"
#include "theme/primitives/PXRectConversions.h"
#include "windows/TransitionEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::vector<TCustomWindowFader*> gFaders; // every live fader, in construction order
// The number of running flags set over all faders, so one window can count up to four times. Only
// TakeShare and ReleaseShare change it, together with the flag.
SInt32 gRunningCount = 0;
EventLoopTimerRef gTimer = nullptr;
// The timer's ticks fall on a grid of 1/60 s from when it was installed: the
// loop's timers count whole milliseconds, and a period of 17 ms would give
// 59 frames a second and drift with every late tick.
constexpr double kTickSeconds = 1.0 / 60;
double gTickGridStart = 0;

// Looks up the pointer's value without following it, so it can be asked about a window that has
// already been deleted.
bool Alive(TCustomWindowFader* w) {
    return std::find(gFaders.begin(), gFaders.end(), w) != gFaders.end();
}

} // namespace

TCustomWindowFader::TCustomWindowFader(LStream* stream) : TPelorixCustomWindow(stream) {
    gFaders.push_back(this);
}

// Stopping does nothing for an animation that is not running. Leaving gFaders makes Alive false,
// which is how a tick in progress skips this window although its snapshot still holds the pointer.
TCustomWindowFader::~TCustomWindowFader() {
    ReleaseShare(kFade);
    StopMoveAnimation();
    StopTransition();
    StopProgressAnimation();
    gFaders.erase(std::remove(gFaders.begin(), gFaders.end(), this), gFaders.end());
}

const std::vector<TCustomWindowFader*>& TCustomWindowFader::GetFaderList() {
    return gFaders;
}
SInt32 TCustomWindowFader::GetRunningCount() {
    return gRunningCount;
}
bool TCustomWindowFader::IsTimerInstalled() {
    return gTimer != nullptr;
}

// ---- Shares of the timer ------------------------------------------------------------

bool& TCustomWindowFader::RunningFlag(Kind kind) {
    switch (kind) {
    case kFade:
        return mFadeRunning;
    case kMove:
        return mMoveRunning;
    case kProgress:
        return mProgressRunning;
    // kTransition is the one kind left, and a default lets every path return a reference.
    default:
        return mTransitionRunning;
    }
}

// Taking a share twice counts once, so restarting a running animation leaves the count right and
// the timer in place.
void TCustomWindowFader::TakeShare(Kind kind) {
    bool& running = RunningFlag(kind);
    if (running)
        return;
    running = true;
    ++gRunningCount;
    if (gTimer)
        return;
    // Read just before the timer is installed with a delay of 0, so that the first tick falls
    // close to grid point 0.
    gTickGridStart = GetCurrentEventTime();
    // The tick procedure ignores the window passed as user data, so the timer can outlive the
    // window that installed it.
    OSStatus err = InstallEventLoopTimer(GetMainEventLoop(), 0.0, kTickSeconds, FaderAnimationTick,
                                         this, &gTimer);
    if (err != noErr) {
        gTimer = nullptr;
        ReportError(err, "WindowFader", __LINE__);
        throw ExceptionCode(err);
    }
}

void TCustomWindowFader::ReleaseShare(Kind kind) {
    bool& running = RunningFlag(kind);
    if (!running)
        return;
    running = false;
    if (--gRunningCount == 0 && gTimer) {
        RemoveEventLoopTimer(gTimer);
        gTimer = nullptr;
    }
}

void TCustomWindowFader::StartFadeTimer() {
    TakeShare(kFade);
}
void TCustomWindowFader::StartMoveTimer() {
    TakeShare(kMove);
}
void TCustomWindowFader::StartProgressTimer() {
    TakeShare(kProgress);
}
void TCustomWindowFader::StartTransitionTimer() {
    TakeShare(kTransition);
}

// ---- Starting and stopping ------------------------------------------------------------

void TCustomWindowFader::FadeTo(float target, bool slow) {
    // A running fade goes on from the alpha now on screen. mAlpha cannot serve then, because
    // StepFade sets it to the target while the fade still runs.
    if (!mFadeRunning)
        mFadeCurrentAlpha = mAlpha;
    mFadeStartAlpha = mFadeCurrentAlpha;
    mFadeTargetAlpha = target;
    // From alpha 1 to 0.2 the difference is 0.8, which takes 0.1 s, or 0.4 s when slow.
    mFadeDuration = std::fabs(target - mFadeStartAlpha) * (slow ? 0.5 : 0.125);
    // Clearing both end flags cancels the hiding and deletion of a FadeOut that this fade
    // replaces. Clearing mFadeStarted makes the next tick stamp new times.
    mHideAtEnd = mDeleteAtEnd = mFadeStarted = false;
    StartFadeTimer();
}

void TCustomWindowFader::FadeOut(bool deleteAtEnd) {
    if (!mFadeRunning)
        mFadeCurrentAlpha = mAlpha;
    mFadeStartAlpha = mFadeCurrentAlpha;
    mFadeTargetAlpha = 0;
    mFadeDuration = mFadeStartAlpha * 0.25;
    mHideAtEnd = true;
    mDeleteAtEnd = deleteAtEnd;
    mFadeStarted = false;
    StartFadeTimer();
}

void TCustomWindowFader::SetAlphaNow(float alpha) {
    ReleaseShare(kFade);
    mAlpha = alpha;
    SetWindowAlpha(GetMacWindow(), alpha);
}

void TCustomWindowFader::AnimateMoveTo(SInt16 h, SInt16 v, UInt8 speed) {
    if (!mMoveRunning)
        mMoveCurrent = GetGlobalTopLeft();
    mMoveStart = mMoveCurrent;
    // Point holds v before h, the reverse of this method's parameters.
    mMoveTarget = Point{v, h};
    int dv = std::abs(int(SInt16(mMoveStart.v - v))), dh = std::abs(int(SInt16(mMoveStart.h - h)));
    float distance = std::sqrt(float(dv * dv + dh * dh));
    // At speed 0 a distance of 400 takes 2 x 20 / 40 = 1 s; speed 51 scales that by 204/255 to 0.8
    // s. Speed 255 gives 0, which still needs one tick to stamp and another to place the window.
    mMoveDuration = 2.0 * std::sqrt(distance) / 40.0 * (255 - speed) / 255.0;
    mMoveStarted = false;
    StartMoveTimer();
}

void TCustomWindowFader::StopMoveAnimation() {
    ReleaseShare(kMove);
}

// Unlike the other animations, a restart begins again at 0 instead of going on from the current
// value.
void TCustomWindowFader::StartProgressAnimation(double duration) {
    mProgressStartValue = 0;
    mProgressEndValue = 1;
    mProgressStarted = false;
    mProgressDuration = duration;
    StartProgressTimer();
}

void TCustomWindowFader::StopProgressAnimation() {
    ReleaseShare(kProgress);
}

void TCustomWindowFader::StartTransition(CGLayerRef first, CGLayerRef second, bool forward,
                                         bool translucent, SInt16 effect, CGRect rect, UInt8 speed,
                                         UInt32 interpolationQuality) {
    if (effect == kTransitionNone) {
        // This completion runs inside the call, not from a tick, and leaves a running transition
        // as it is.
        TransitionFinished();
        return;
    }
    effect = ChooseTransitionEffect(effect);
    if (!mTransitionRunning) {
        // Point 0 shows A and point 1 shows B, so a backward run holds the second image as A and
        // goes from 1 to 0. Both are retained before the old ones are released, since the same
        // layer may be passed in again.
        CGLayerRef a = CGLayerRetain(forward ? first : second);
        CGLayerRef b = CGLayerRetain(forward ? second : first);
        CGLayerRelease(mImageA);
        CGLayerRelease(mImageB);
        mImageA = a, mImageB = b;
        mTransitionPoint = mTransitionStartPoint = forward ? 0 : 1;
        mTranslucent = translucent;
    } else {
        // Only the image at the end now aimed for is replaced; first and translucent are not used
        // here. A forward run turned back at 0.4 gets the second image as A and goes from 0.4 to
        // 0.
        CGLayerRef& replaced = forward ? mImageB : mImageA;
        CGLayerRef kept = CGLayerRetain(second);
        CGLayerRelease(replaced);
        replaced = kept;
        if (forward != mForward && IsPushOrWipe(mEffect) && IsPushOrWipe(effect))
            mTransitionPoint = TurnedTransitionPoint(mTransitionPoint, forward);
        mTransitionStartPoint = mTransitionPoint;
    }
    mTransitionEndPoint = forward ? 1 : 0;
    mEndFrameDrawn = mTransitionStarted = mOffsetDrawn = false;
    mLastOffset = 0;
    mTransitionRect = rect;
    mForward = forward;
    mEffect = effect;
    mInterpolationQuality = interpolationQuality;
    mTransitionDuration = TransitionDuration(speed, mTransitionEndPoint - mTransitionStartPoint);
    StartTransitionTimer();
}

// Clearing the pointers makes a second call harmless, as releasing a null layer does nothing.
// TransitionFinished is not called from here.
void TCustomWindowFader::StopTransition() {
    CGLayerRelease(mImageA);
    CGLayerRelease(mImageB);
    mImageA = mImageB = nullptr;
    ReleaseShare(kTransition);
}

void TCustomWindowFader::GetTargetGlobalBounds(Rect& bounds) const {
    if (!mMoveRunning) {
        GetGlobalBounds(bounds);
        return;
    }
    bounds = Rect{mMoveTarget.v, mMoveTarget.h, SInt16(mMoveTarget.v + mFrameSize.height),
                  SInt16(mMoveTarget.h + mFrameSize.width)};
}

// ---- The tick ---------------------------------------------------------------------------

namespace {
// Where an animation stands at time t. Its first step only stamps its start
// and end times; each later step gives the fraction done until it is over. A
// zero or negative duration is over at once, which also keeps the division
// below from dividing by zero.
enum class Phase { kStamped, kRunning, kOver };

// Writes fraction only for kRunning. With a duration of 0.5, a step at t = 10 stamps, 10.125 gives
// 0.25, and 10.5 still runs with fraction 1; the first step after that is over.
Phase Advance(double t, bool& started, double& start, double& end, double duration,
              double* fraction) {
    if (!started) {
        start = t;
        end = t + duration;
        started = true;
        return Phase::kStamped;
    }
    if (t <= end && duration > 0) {
        *fraction = (t - start) / duration;
        return Phase::kRunning;
    }
    return Phase::kOver;
}
} // namespace

bool TCustomWindowFader::StepTransition(double t) {
    if (!mTransitionRunning)
        return true;
    double f = 0;
    Phase phase = Advance(t, mTransitionStarted, mTransitionStartTime, mTransitionEndTime,
                          mTransitionDuration, &f);
    if (phase == Phase::kStamped)
        return true;
    if (phase == Phase::kRunning) {
        mTransitionPoint =
            mTransitionStartPoint + float(f) * (mTransitionEndPoint - mTransitionStartPoint);
        DrawTransitionFrame();
        return true;
    }
    mTransitionPoint = mTransitionEndPoint;
    DrawTransitionFrame();
    // Stopping comes after the end frame, which needs the images, and before the completion, so
    // that a transition started there keeps its own images and share.
    StopTransition();
    TransitionFinished();
    return Alive(this);
}

bool TCustomWindowFader::StepFade(double t, std::vector<TCustomWindowFader*>& deleteQueue) {
    if (!mFadeRunning)
        return true;
    double f = 0;
    Phase phase = Advance(t, mFadeStarted, mFadeStartTime, mFadeEndTime, mFadeDuration, &f);
    if (phase == Phase::kStamped)
        return true;
    if (phase == Phase::kRunning) {
        mFadeCurrentAlpha = mFadeStartAlpha + float(f) * (mFadeTargetAlpha - mFadeStartAlpha);
        // From the first running step mAlpha holds the target, while mFadeCurrentAlpha follows the
        // screen.
        mAlpha = mFadeTargetAlpha;
        SetWindowAlpha(GetMacWindow(), mFadeCurrentAlpha);
        return true;
    }
    ReleaseShare(kFade);
    mFadeCurrentAlpha = mAlpha = mFadeTargetAlpha;
    SetWindowAlpha(GetMacWindow(), mFadeTargetAlpha);
    if (mHideAtEnd)
        Hide();
    // Deletion waits until all windows are stepped, so FadeFinished below still runs on a live
    // object.
    if (mDeleteAtEnd)
        deleteQueue.push_back(this);
    FadeFinished();
    return Alive(this);
}

bool TCustomWindowFader::StepMove(double t) {
    if (!mMoveRunning)
        return true;
    double f = 0;
    Phase phase = Advance(t, mMoveStarted, mMoveStartTime, mMoveEndTime, mMoveDuration, &f);
    if (phase == Phase::kStamped)
        return true;
    if (phase == Phase::kRunning) {
        // The sine eases out: halfway through the time it is about 0.707, so a move of h from 100
        // to 300 stands at 241. The casts drop fractions, and the last step sets the target
        // itself.
        float e = std::sin(float(f) * float(M_PI) * 0.5f);
        SInt16 v = SInt16(mMoveStart.v + e * float(mMoveTarget.v - mMoveStart.v));
        SInt16 h = SInt16(mMoveStart.h + e * float(mMoveTarget.h - mMoveStart.h));
        mMoveCurrent = Point{v, h};
        DoSetPosition(mMoveCurrent);
        return true;
    }
    ReleaseShare(kMove);
    mMoveCurrent = mMoveTarget;
    DoSetPosition(mMoveCurrent);
    if (gNeedMouseTracking)
        gHoverRecheckRequested = true;
    MoveFinished();
    return Alive(this);
}

void TCustomWindowFader::StepProgress(double t) {
    if (!mProgressRunning)
        return;
    double f = 0;
    Phase phase =
        Advance(t, mProgressStarted, mProgressStartTime, mProgressEndTime, mProgressDuration, &f);
    if (phase == Phase::kStamped)
        return;
    if (phase == Phase::kRunning) {
        mProgressValue = mProgressStartValue + float(std::sin(f * M_PI * 0.5)) *
                                                   (mProgressEndValue - mProgressStartValue);
    } else {
        ReleaseShare(kProgress);
        mProgressValue = mProgressEndValue;
    }
    // Called on every step after the stamping one, the last with the end value. Nothing touches
    // the window afterwards, so no survival result is returned.
    ProgressChanged();
}

namespace {
// A tick counts for the grid point it was set for when it wakes a little
// before it: the loop's timers count whole milliseconds. Any later, it
// counts for the point before, so that a tick held up by other work (up to
// most of a tick) is followed by the very next point instead of skipping it.
constexpr double kEarlyTicks = 0.125;
} // namespace

double TCustomWindowFader::NextTickDelay(double gridStart, double began, double now) {
    // With gridStart 0, a tick begun at 33 ms is 1.98 + 0.125 periods on and counts for point 2,
    // so the next is due at 50 ms; at now = 40 ms the delay is 10 ms. One begun at 45 ms also
    // counts for point 2, and if it ends at 52 ms the delay is 0.
    const double own = std::floor((began - gridStart) / kTickSeconds + kEarlyTicks);
    return std::max(0.0, gridStart + (own + 1) * kTickSeconds - now);
}

namespace {
void ArmNextTick(double tickBegan) {
    // The timer is gone when the last animation ended during this tick.
    if (!gTimer)
        return;
    const OSStatus err = SetEventLoopTimerNextFireTime(
        gTimer,
        TCustomWindowFader::NextTickDelay(gTickGridStart, tickBegan, GetCurrentEventTime()));
    if (err != noErr)
        ReportError(err, "WindowFader", __LINE__);
}
} // namespace

void TCustomWindowFader::FaderAnimationTick(EventLoopTimerRef, void*) {
    if (gRunningCount == 0)
        return;
    const double began = GetCurrentEventTime();
    GrafPtr saved;
    GetPort(&saved);
    LPane::OutOfFocus(nullptr);
    // Completion operations may make or delete fader windows: walk a
    // snapshot and skip windows deleted meanwhile.
    std::vector<TCustomWindowFader*> snapshot = gFaders, deleteQueue;
    // Catching here lets the queued deletions, the port's restoring and the next tick's arming
    // happen even when a step throws.
    try {
        for (TCustomWindowFader* w : snapshot) {
            if (!Alive(w))
                continue;
            double t = GetCurrentEventTime();
            // A step returns false once its completion has deleted the window, and the && then
            // keeps the remaining steps off it. All four share one time t.
            if (w->StepTransition(t) && w->StepFade(t, deleteQueue) && w->StepMove(t))
                w->StepProgress(t);
        }
    } catch (...) {
        // The pass ends here; the windows not stepped go on at the next tick.
    }
    for (TCustomWindowFader* w : deleteQueue)
        if (Alive(w))
            delete w;
    LPane::OutOfFocus(nullptr);
    RestorePort(saved);
    // Comes last so that the time spent drawing is taken off the delay.
    ArmNextTick(began);
}

void TCustomWindowFader::DrawInWindow(
    const std::function<void(CGContextRef c, CGRect whole)>& draw) {
    CGrafPtr port = GetMacPort();
    CGContextRef c = nullptr;
    // draw is not called unless a context was obtained, and each successful begin is matched by
    // the end call below.
    if (!port || QDBeginCGContext(port, &c) != noErr || !c)
        return;
    Rect bounds;
    GetWindowPortBounds(GetMacWindow(), &bounds);
    draw(c, CGRectMake(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top));
    QDEndCGContext(port, &c);
}

void TCustomWindowFader::ClearToShow(CGContextRef c, CGRect r) {
    CGContextClearRect(c, r);
    CGContextDirtyRect(c, r);
}
