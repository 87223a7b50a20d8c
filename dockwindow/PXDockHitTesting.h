// Which dock window lies under a point, for hover names, pop-up drawers,
// mouse-over opacity, the screen-corner hot spots and the mouse wheel; and
// whether a mouse-down in a dock window clears its slot selection first. Dock
// windows are irregular: beside free-standing layer tabs the window is
// see-through, and a point there belongs to whatever lies behind.
#pragma once

#include "dockwindow/PXDockGeometry.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"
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

// Whether the mouse-down (global point, shift and option keys) clears the
// dock's slot selection before it is acted on. Never while painting, for a
// dock the event has just brought up, or for a minimised dock that is not a
// drawer. A click on a resize edge, on the current layer's tab, on a
// drawer's frame, with shift on an item or on an already selected item
// keeps the selection; a click on another layer's tab, on an unselected
// item, or on an empty slot or the background (without option or shift, and
// for an empty slot only while clicks do not add items) clears it.
Boolean ClickDeselectsSlots(DockHandle dock, const EventRecord* event);

// What a mouse-down in a dock window is and where it lies, as the
// mouse-down handling and the selection rule both read it.
struct DockClickPlace {
    Point where;
    bool contextual, option, shift;
    bool edges[kDockEdgeCount]; // which edge regions hold the point
    bool onEdge;                // on an edge that resizes this dock
};

// The slot under the point by the dock's own rules, and whether the icon
// proper (neither whole cells nor buttons counting) was hit there.
struct DockSlotUnderClick {
    bool found = false;
    SlotPosition position = 0;
    SInt16 layer = 0;
    bool iconHit = false;
};

DockClickPlace ReadDockClickPlace(DockHandle dock, const EventRecord& event);
DockSlotUnderClick FindDockSlotUnderClick(DockHandle dock, Point where);
// The slot whose whole cell holds the global point, as painting and the
// cursor over a cell see it ("FullSlotClicking" and "SlotsAreButtons"
// forced on, the dock's own settings kept).
Boolean FindSlotCellAtPoint(DockHandle dock, Point where, SlotPosition* position, SInt16* layer);

// Whether the point lies on the two outermost rows or columns of the screen
// at a drawer's edge (1 bottom, 2 top, 3 right, 4 left; false for others).
Boolean IsPointAtScreenEdge(Point where, const Rect& screen, UInt8 edge);
