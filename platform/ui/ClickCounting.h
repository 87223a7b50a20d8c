// Runs of clicks on the program's windows: a press of the same button in the
// same window, within the desktop's double-click time and distance of the
// press before it, is the next click of a run (2 a double click, 3 a triple
// click); a fourth starts a new run.
#pragma once

#include "platform/core/Core.h"

// The press's place in its run. window names the window (any pointer that
// stays the same for it), time is the display's in milliseconds, x and y
// the press's global place.
UInt8 PXCountClick(const void* window, UInt8 button, UInt32 timeMillis, double x, double y);
