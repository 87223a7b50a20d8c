// The About window's animation: seven frames ("Animation1" to "Animation7"
// of the bundle's images) stepping every tenth of a second above the logo
// ("Logo"), each with its reflection below it, on black. It steps only
// while its window is shown. A click makes the frame bounce: six
// half-bounces, each quicker and lower than the one before; a click during
// a bounce starts it again from full height when the present half ends.
// Layout properties "width" and "height" give the pane's size.
#pragma once

#include "app/EventLoopTimer.h"
#include "platform/graphics/CGRef.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"
#include "windows/PaneWindowStates.h"

class TAboutPicture2 : public LPictureControl, public TEventLoopTimer, public TPaneWindowStates {
public:
    static constexpr ClassIDT class_ID = FourCC("APi2");
    static constexpr int kFrames = 7;
    explicit TAboutPicture2(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void TimerFired() override;
    // A click on the picture.
    void HotSpotResult();

    int GetFrameIndex() const { return mFrame; }
    Boolean IsBouncing() const { return mBouncing; }
    // A click during a bounce waits for the present half to end.
    Boolean IsRestartPending() const { return mRestartPending; }
    // The present half-bounce's height and length (ticks), and how many
    // halves have ended.
    int GetAmplitude() const { return mAmplitude; }
    int GetPeriod() const { return mPeriod; }
    int GetBounceCount() const { return mCount; }
    // How far the frame is lifted now (0 while it does not bounce).
    int BounceOffset() const;

protected:
    void WindowShownChanged(Boolean shown) override;
    void PicturePressed() override { HotSpotResult(); }

private:
    struct Image {
        CGRef<CGImageRef> image, mirror;
    };
    void StepBounce();
    void ResetBounce();
    void Draw();

    Image mFrameImages[kFrames], mLogo;
    CGFloat mFrameWidth = 0, mFrameHeight = 0, mLogoWidth = 0, mLogoHeight = 0;
    size_t mWidth, mHeight;
    int mFrame = 0;
    UInt32 mTicks = 0;
    Boolean mBouncing = false, mBounceStarted = false, mRestartPending = false;
    UInt32 mBounceStart = 0;
    int mPeriod = 0, mCount = 0, mAmplitude = 0;
};

// Makes the picture panes of the program's windows from their layouts.
void RegisterPicturePanes();
