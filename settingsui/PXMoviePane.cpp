#include "settingsui/PXMoviePane.h"

namespace {

constexpr double kStillSeconds = 5.0;
constexpr double kStepSeconds = 1.0 / 6;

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

// The first firing starts the movie; each later one shows its picture of
// the moment.
void TMoviePane::TimerFired() {
    if (PXMovieViewIsPlaying(mView)) {
        PXStepMovieView(mView);
        return;
    }
    PXStartMovieView(mView);
    Start(kStepSeconds);
}
