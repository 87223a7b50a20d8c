// TCustomWindowFader: the base of every window that animates. Each window
// has four independent animations (an alpha fade, an animated move, an image
// transition and a 0-to-1 progress value), and all animations of all fader
// windows run on one shared event-loop timer that fires every 1/60 s while
// any animation runs. Each animation ends with a completion operation that
// subclasses override.
#pragma once

#include "windows/PelorixCustomWindow.h"

#include <functional>
#include <vector>

class TCustomWindowFader : public TPelorixCustomWindow {
public:
    explicit TCustomWindowFader(LStream* stream);
    // Stops every animation (releasing its share of the timer) and leaves the
    // fader list; safe in the middle of a tick.
    ~TCustomWindowFader() override;

    virtual void FadeFinished() = 0;
    virtual void MoveFinished() = 0;
    virtual void TransitionFinished() = 0;
    virtual void ProgressChanged() {}

    // Fades to target over |target - start| x 0.125 s (x 0.5 when slow).
    void FadeTo(float target, bool slow);
    // Fades to 0 over start x 0.25 s, then hides (and deletes with the flag).
    void FadeOut(bool deleteAtEnd);
    // Stops a fade without completion and sets the alpha at once.
    void SetAlphaNow(float alpha);
    // Moves the content's top-left to (h, v), easing out, over a time that
    // grows with the square root of the distance; speed 255 is instant.
    void AnimateMoveTo(SInt16 h, SInt16 v, UInt8 speed);
    void StopMoveAnimation();
    void StartProgressAnimation(double duration);
    void StopProgressAnimation();
    // Starts a transition from the first image to the second over rect
    // (window coordinates, y up), or when one runs, turns it towards the
    // second image from where it stands. Backward runs hold the images the
    // other way round and end on the second one all the same. Effect None
    // only reports the transition finished.
    void StartTransition(CGLayerRef first, CGLayerRef second, bool forward, bool translucent,
                         SInt16 effect, CGRect rect, UInt8 speed, UInt32 interpolationQuality);
    // Draws the frame at the current point (the tick calls it); effects that
    // move by whole pixels draw only when their offset changes, and the end
    // frame is drawn once.
    void DrawTransitionFrame();
    // Releases both transition images and, when running, the transition's
    // share of the timer.
    void StopTransition();
    // While a move runs: the destination with the frame's size; otherwise
    // the window's global bounds.
    void GetTargetGlobalBounds(Rect& bounds) const;

    float GetAlpha() const { return mAlpha; }
    float GetFadeCurrentAlpha() const { return mFadeCurrentAlpha; }
    double GetFadeDuration() const { return mFadeDuration; }
    double GetMoveDuration() const { return mMoveDuration; }
    Point GetMoveCurrent() const { return mMoveCurrent; }
    float GetProgressValue() const { return mProgressValue; }
    bool IsFading() const { return mFadeRunning; }
    bool IsMoving() const { return mMoveRunning; }
    bool IsProgressRunning() const { return mProgressRunning; }
    bool IsTransitionRunning() const { return mTransitionRunning; }
    float GetTransitionPoint() const { return mTransitionPoint; }
    float GetTransitionStartPoint() const { return mTransitionStartPoint; }
    double GetTransitionDuration() const { return mTransitionDuration; }
    SInt16 GetTransitionEffect() const { return mEffect; }

    // The engine's shared state.
    static const std::vector<TCustomWindowFader*>& GetFaderList();
    static SInt32 GetRunningCount();
    static bool IsTimerInstalled();

    // The timer procedure: steps every animation of every fader window.
    static void FaderAnimationTick(EventLoopTimerRef timer, void* userData);
    // Seconds from now until the tick after one that began at `began`, on the
    // 1/60 s grid from gridStart (all times in seconds of one clock): the grid
    // point after the tick's own, or 0 when the tick drew past it.
    static double NextTickDelay(double gridStart, double began, double now);

protected:
    // Runs draw(c, whole) in the window's drawing context, whole being the
    // window's content at (0, 0); nothing when the window cannot draw now.
    void DrawInWindow(const std::function<void(CGContextRef c, CGRect whole)>& draw);
    // Clears r to transparent and marks it to be shown.
    static void ClearToShow(CGContextRef c, CGRect r);

    void StartFadeTimer();
    void StartMoveTimer();
    void StartProgressTimer();
    void StartTransitionTimer();

    // Progress.
    bool mProgressRunning = false, mProgressStarted = false;
    float mProgressStartValue = 0, mProgressValue = 0, mProgressEndValue = 1;
    double mProgressStartTime = 0, mProgressEndTime = 0, mProgressDuration = 0;
    // Fade.
    float mAlpha = 1;
    double mFadeStartTime = 0, mFadeEndTime = 0, mFadeDuration = 0;
    float mFadeStartAlpha = 1, mFadeTargetAlpha = 1, mFadeCurrentAlpha = 1;
    bool mHideAtEnd = false, mDeleteAtEnd = false, mFadeStarted = false, mFadeRunning = false;
    // Move.
    double mMoveStartTime = 0, mMoveEndTime = 0, mMoveDuration = 0;
    Point mMoveStart = {0, 0}, mMoveTarget = {0, 0}, mMoveCurrent = {0, 0};
    bool mMoveStarted = false, mMoveRunning = false;
    // Transition.
    double mTransitionStartTime = 0, mTransitionEndTime = 0, mTransitionDuration = 0;
    float mTransitionStartPoint = 0, mTransitionEndPoint = 1, mTransitionPoint = 0;
    bool mTransitionStarted = false, mTransitionRunning = false, mTranslucent = false;
    CGLayerRef mImageA = nullptr, mImageB = nullptr;
    bool mForward = true;
    SInt16 mEffect = 0;
    CGRect mTransitionRect = {{0, 0}, {0, 0}};
    bool mOffsetDrawn = false;
    float mLastOffset = 0;
    bool mEndFrameDrawn = false;
    UInt32 mInterpolationQuality = 1;

private:
    enum Kind { kFade, kMove, kProgress, kTransition };
    bool& RunningFlag(Kind kind);
    void TakeShare(Kind kind);
    void ReleaseShare(Kind kind);
    // One tick's steps for this window; false when the window was deleted by
    // a completion operation.
    bool StepTransition(double t);
    bool StepFade(double t, std::vector<TCustomWindowFader*>& deleteQueue);
    bool StepMove(double t);
    void StepProgress(double t);
};
