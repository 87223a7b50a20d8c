// What the dock model asks of the automatic docks.
//
// Least form until automatic docks are built.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

// Least form until automatic docks are built: with no process dock there is
// nothing to rebuild (0); a process dock cannot be filled yet (unimpErr).
OSStatus RebuildProcessDock();
// The 1-based position of a process in the program's list of running
// processes, and of a window element in its list of windows; 0 when absent.
// Least form until automatic docks are built: neither list is kept yet (0).
UInt32 GetProcessListPosition(UInt32 psnHigh, UInt32 psnLow);
UInt32 GetWindowListPosition(AXUIElementRef element);
