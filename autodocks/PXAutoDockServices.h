// What the dock model asks of the automatic docks.
//
// Least form until automatic docks are built.
#pragma once

#include "platform/core/Core.h"

// Least form until automatic docks are built: with no process dock there is
// nothing to rebuild (0); a process dock cannot be filled yet (unimpErr).
OSStatus RebuildProcessDock();
