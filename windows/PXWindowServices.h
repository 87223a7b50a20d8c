// Services of other subsystems that the window framework calls, in their
// least form until those subsystems provide them.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

// Set when an animated move ends while the mouse is tracked; the idle task
// makes one more hover pass and clears it.
extern Boolean gHoverRecheckRequested;

// Least form until the foundation's window helpers are built.
// True when a visible window other than window, and not a dock window, has
// the top-left of its port within 5 pixels of (h, v) on both axes. The
// current port is kept.
Boolean IsCascadePositionTaken(SInt16 h, SInt16 v, WindowRef window);
