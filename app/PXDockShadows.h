// Dock window shadows. The window manager or compositor draws a window's
// shadow from its shape; a dock whose outline changes with what is drawn
// (no title bar, a drawer, translucency, a theme or see-through parts) has
// its shape applied again after drawing, so the shadow follows the outline.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Refreshes the shadow when drawing asked for it (the dock's
// shadow-needs-refresh byte), then clears the byte; 0 (also for no dock).
OSStatus UpdateDockShadow(DockHandle dock);
// UpdateDockShadow for every dock of the list, after each pass of the loop.
OSStatus UpdateAllDockShadows();
