// The About window's picture that starts to ripple like water ten seconds
// after the window opened, sixty frames a second while the window is open
// and its movie does not play; greyed while the window is not the active
// one. A picture that cannot be read never ripples.
#pragma once

#include "app/EventLoopTimer.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/ui/MovieViews.h"

class TAboutPicture : public TEventLoopTimer {
public:
    // pictureName: a PNG image among the bundle's resources (without its
    // extension), shown in the view (which stays the caller's) of the
    // dialog.
    TAboutPicture(DialogRef dialog, PXMovieViewRef view, CFStringRef pictureName);
    ~TAboutPicture() override;

    void TimerFired() override;
    Boolean IsRippling() const { return mStarted; }

private:
    Boolean SetUp();
    void Draw();

    DialogRef mDialog;
    PXMovieViewRef mView;
    CFRef<CFStringRef> mPictureName;
    GWorldPtr mSource = nullptr, mRippled = nullptr;
    UInt16 mPhase = 0;
    Boolean mNeedsSetup = true, mStarted = false;
    UInt32 mStartTicks = 0;
};
