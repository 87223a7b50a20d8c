// A still picture shown in a dialog, and the movie that plays in its place
// once it is started. Movies are played by GStreamer: whatever it can decode
// plays; a movie that is missing or cannot be played leaves the picture.
// The movie's clock runs on its own; its picture changes only when the
// owner steps the view.
#pragma once

#include "platform/cf/CF.h"
#include "platform/graphics/Offscreen.h"
#include "platform/ui/Dialogs.h"

typedef struct OpaquePXMovieView* PXMovieViewRef;

// Shows the picture (a picture file among the bundle's resources; none when
// null or missing) in the dialog's item (a box of its layout) and makes the
// movie (a file among the bundle's resources; null for none) ready at its
// start without showing it. Null when the item is no box (or the dialog has
// no window).
PXMovieViewRef PXMakeDialogMovieView(DialogRef dialog, DialogItemIndex item, CFStringRef movieName,
                                     CFStringRef pictureName);
// Shows the 32-bit world's pixels as the picture from now on (the world
// stays the caller's; call again after it changed to show the change).
void PXSetMovieViewPicture(PXMovieViewRef view, GWorldPtr world);
// Whether the movie could be opened.
Boolean PXMovieViewHasMovie(PXMovieViewRef view);
// Plays the movie from its start and shows its first picture in the
// picture's place; without a movie the picture stays.
void PXStartMovieView(PXMovieViewRef view);
// Shows the movie's picture of its current time (its last once it ended).
void PXStepMovieView(PXMovieViewRef view);
// Whether the movie shows and plays now.
Boolean PXMovieViewIsPlaying(PXMovieViewRef view);
// Stops the movie and removes both from the dialog.
void PXDisposeMovieView(PXMovieViewRef view);
