// The docks brought up by the current event (minimising and maximising are
// dockwindow/PXDockMinimising.h's, the floating state
// dockwindow/PXDockWindowCreation.h's).
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The docks the current event has brought up from the minimised state: a
// click that brought its dock up does not also act on the dock's selection.
// The event loop empties the list on every pass.
void NoteDockBroughtUp(DockHandle dock);
Boolean DockWasJustBroughtUp(DockHandle dock);
void ForgetDocksBroughtUp();
