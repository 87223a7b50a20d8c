// The end of a click in a dock window at the mouse-up, when the mouse-down
// left it there: a double click (or, with the dock's "SingleClick", a
// single one) on an item opens it with the rest of the selection; a double
// click on a layer tab opens that layer's options; clicks on a drawer's tab
// strip or frame open or close the drawer.
#pragma once

#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"

struct DockRecord;
typedef DockRecord** DockHandle;
class TDockWindow;

// The last click that was not acted on (its time 0 once one was, so that a
// third click never makes a second double click).
struct ClickMemory {
    UInt32 when;
    Point where;
};
extern ClickMemory gLastClick;

// Finishes the click begun in window with the mouse-up event. -50 for a
// missing window or event; the failure of the action (reported).
OSStatus HandleDockClick(TDockWindow* window, const EventRecord* event);

// What a click on the selection does by the keys held: Command reveals it
// in the file manager, Command-Control removes it from the dock (not under
// classroom restrictions), Option-Control asks for its information, any
// other combination opens it.
OSStatus OpenSelectionByKeys(DockHandle dock, UInt16 modifiers, Boolean classroom);
