#include "settingsui/PXMoviePane.h"

namespace {

constexpr double kStillSeconds = 5.0;

} // namespace

TMoviePane::TMoviePane(DialogRef dialog, DialogItemIndex item, CFStringRef movieName,
                       CFStringRef pictureName)
    : mView(PXMakeDialogMovieView(dialog, item, movieName, pictureName)) {
    // Without a movie there is nothing to wait for.
    if (PXMovieViewHasMovie(mView))
        Start(kStillSeconds);
}

TMoviePane::~TMoviePane() {
    PXDisposeMovieView(mView);
}

// Once started, the movie plays on its own: the timer is not needed again.
void TMoviePane::TimerFired() {
    Stop();
    PXStartMovieView(mView);
}
