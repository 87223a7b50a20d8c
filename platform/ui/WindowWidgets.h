// For the layer's own files that attach toolkit behaviour to a window.
#pragma once

#include "platform/ui/Windows.h"

// The toolkit's widget of the window (a GtkWidget); null for a window that
// is not live.
void* PXGetWindowToolkitWidget(WindowRef window);
