// What typed dock, item and layer properties ask of the dock windows: the
// platform window of a dock window object.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The platform window a dock window object shows; null for a null object.
WindowRef GetDockWindowRef(TDockWindow* window);
