// What typed dock, item and layer properties ask of the dock windows:
// restoring a minimised dock.
//
// Least form until the full dock windows are built: the least dock window
// has no minimised state to restore.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Least form until dock windows are built: clears the dock's minimised and
// hidden flags; no sound, fade or window placement (-50 for a null dock).
OSStatus MaximiseDock(DockHandle dock, Boolean a, Boolean b);
// The platform window a dock window object shows; null for a null object.
WindowRef GetDockWindowRef(TDockWindow* window);
