// What the modal waits ask of the dock windows when the program comes to the
// front or goes to the back: the docks' floating state, maximising the docks
// that do so in the foreground, and hover tracking at a point.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Least form until the full dock windows are built: the least dock windows
// do not float, minimise or track the mouse yet, so there is no floating
// state to bring up to date, no minimised dock to maximise and no hover to
// track; each answers 0 having nothing to do.
OSErr UpdateAllDockWindowsFloating();
OSErr MaximiseOtherDocksInForeground(DockHandle leaveOut);
OSErr TrackMouseOverDocks(Point where, Boolean flag);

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
