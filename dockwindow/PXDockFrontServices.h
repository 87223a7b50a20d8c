// What the modal waits ask of the dock windows when the program comes to the
// front or goes to the back: the docks' floating state and the docks brought
// up by the current event.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Least form until the floating groups are built: the dock windows do not
// float yet, so there is no floating state to bring up to date (0).
// Minimising and maximising are dockwindow/PXDockMinimising.h's, hover
// tracking dockwindow/PXDockHover.h's.
OSErr UpdateAllDockWindowsFloating();

// The docks the current event has brought up from the minimised state: a
// click that brought its dock up does not also act on the dock's selection.
// The event loop empties the list on every pass.
void NoteDockBroughtUp(DockHandle dock);
Boolean DockWasJustBroughtUp(DockHandle dock);
void ForgetDocksBroughtUp();
