// The lip of a drawer: the handle strip along the side of a drawer's window
// that faces away from its screen edge, for drawers without layer tabs (the
// tab strip takes its place otherwise). With a theme it is the theme's
// "Drawer" part; without one the desktop's tab pane (Aqua tab style) or a
// strip in the current layer's style and colours, optionally textured.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// For a drawer without tabs, the window's port cut to the lip's thickness
// along the side away from the screen edge (the whole port for an edge
// outside 1 to 4); -50 otherwise.
OSStatus GetDrawerLipRect(DockHandle dock, Rect* rect);
// The same as a CG rectangle of the current port; -50 for a
// dock that has no lip.
OSStatus GetDrawerLipCGRect(DockHandle dock, CGRect* rect);

// Paints the lip. -50 for a null dock; 0 when there is no lip or the
// drawing could not be set up; else the failure to read the layer's
// appearance, the lip's rectangle or the colour set. wholeDock: the caller
// has drawn the window's and content's underlays and draws their overlays.
OSStatus DrawDrawerLip(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                       Boolean wholeDock);
