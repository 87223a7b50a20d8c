// The Window Manager's zoom rectangles: an outline that runs from one
// rectangle of the screen to another in steps, the way a window opens out of
// what it belongs to and closes back into it.
#pragma once

#include "platform/core/Core.h"

enum ZoomAcceleration : SInt16 {
    kZoomNoAcceleration = 0,
    kZoomAccelerate = 1, // slow at first
    kZoomDecelerate = 2, // slow at the end
};

// Shows the outline at each step from fromRect to toRect (global
// coordinates), a display frame each, and takes it away; returns when it is
// done. paramErr for a missing rectangle or steps outside 1 to 25; unimpErr
// without a display.
OSStatus ZoomRects(const Rect* fromRect, const Rect* toRect, SInt16 zoomSteps,
                   ZoomAcceleration acceleration);
