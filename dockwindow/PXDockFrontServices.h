// What the modal waits ask of the dock windows when the program comes to the
// front or goes to the back: the docks' floating state, maximising the docks
// that do so in the foreground, and hover tracking at a point.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Least form until the full dock windows are built: the least dock windows
// do not minimise yet, so there is no minimised dock to maximise; answers 0
// having nothing to do. Hover tracking is dockwindow/PXDockHover.h's; the
// floating state is dockwindow/PXDockWindowCreation.h's.
OSErr MaximiseOtherDocksInForeground(DockHandle leaveOut);

// The docks the current event has brought up from the minimised state: a
// click that brought its dock up does not also act on the dock's selection.
// The event loop empties the list on every pass.
void NoteDockBroughtUp(DockHandle dock);
Boolean DockWasJustBroughtUp(DockHandle dock);
void ForgetDocksBroughtUp();

// Minimises (or maximises) every dock through its 'pMIN' setter, without an
// undo action; 0 or the first failure.
OSErr MinimiseAllDocks();
OSErr MaximiseAllDocks();
