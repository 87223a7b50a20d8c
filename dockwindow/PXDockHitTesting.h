// Which dock window lies under a point, for hover names, pop-up drawers,
// mouse-over opacity, the screen-corner hot spots and the mouse wheel. Dock
// windows are irregular: beside free-standing layer tabs the window is
// see-through, and a point there belongs to whatever lies behind.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// True, with the window and its dock, when a dock window takes the global
// point; both outputs are cleared first. With neither flag the window under
// the point answers as it is. Otherwise nothing is found while docks are
// hidden or over the menu bar; unless anyArea is set, a minimised drawer that
// opens on mouse-over even when obscured is found first (and only at the
// screen's outermost two pixels when it opens only there), and the
// see-through strip beside free-standing tabs passes the point on.
Boolean FindDockWindowAtPoint(Point where, WindowRef* window, DockHandle* dock,
                              Boolean preferDrawers, Boolean anyArea);
