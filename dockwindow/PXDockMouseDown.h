// A mouse-down in a dock window: from what lies under the mouse, the
// modifier keys and the settings, which gesture the user starts. Menus,
// the marquee, layer tabs, window moves, resizing and slot drags are acted
// on here; a plain click on an item, a tab or a drawer's frame is left to
// the mouse-up (dockwindow/PXDockClicks.h), which the window hands on while
// gClickedWindow still names it.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"

struct DockRecord;
typedef DockRecord** DockHandle;
class TDockWindow;

// The click in progress: the window it began in (null once the mouse-down
// finished the gesture itself) and its global point.
extern TDockWindow* gClickedWindow;
extern Point gClickedPoint;
// A click began on the frame of an open (close) or a minimised (open)
// drawer: the drawer changes at the mouse-up.
extern Boolean gCloseDrawerAtMouseUp;
extern Boolean gOpenDrawerAtMouseUp;

// A click on an empty slot asks the idle task to let the user choose a file
// for it.
struct ClickToAddRequest {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    Boolean set;
};
extern ClickToAddRequest gClickToAddRequest;

// The single entry point of a mouse-down in the dock's window. -50 for a
// missing dock or event; the first failure of a step (reported).
OSStatus DockMouseDown(DockHandle dock, const EventRecord* event);

// Whether the mouse moves more than 2 pixels from start (global) before the
// button comes up; with a delay (ticks), also true with held set when the
// mouse rests that long.
Boolean WaitForMouseDrag(Point start);
Boolean WaitForMouseDragOrHold(Point start, UInt32 delay, Boolean* held);
