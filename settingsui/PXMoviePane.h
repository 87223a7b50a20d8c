// A still picture in a window that turns into a playing movie five seconds
// after the window opened, when the bundle has the movie; its picture is
// stepped every sixth of a second from then on while the window is open.
// Without a movie the picture stays and nothing more happens.
#pragma once

#include "app/EventLoopTimer.h"
#include "platform/ui/MovieViews.h"

class TMoviePane : public TEventLoopTimer {
public:
    // The pane fills the dialog's item (a box of its layout); the movie and
    // the picture are named among the bundle's resources.
    TMoviePane(DialogRef dialog, DialogItemIndex item, CFStringRef movieName,
               CFStringRef pictureName);
    ~TMoviePane() override;

    void TimerFired() override;
    Boolean IsPlaying() const { return PXMovieViewIsPlaying(mView); }
    // Where the still picture shows (the pane's own).
    PXMovieViewRef GetView() const { return mView; }

private:
    PXMovieViewRef mView;
};
