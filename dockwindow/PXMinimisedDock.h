// The tile a minimised dock window shrinks to (drawers slide off the screen
// instead): its background in the layer's slot style or the theme's
// "MinimisedDock" part, the dock's icon or its name (across, or turned a
// quarter turn), the dock's own frame, and the theme's overlays. It is drawn
// pressed while the mouse button is held on it.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// -50 for a null dock; 0 without drawing for a dock that is not minimised or
// is a drawer; -50 (reported) when the tile should show the dock's icon or
// name and the dock has none; otherwise the first failing status (reported).
OSStatus DrawMinimisedDock(DockHandle dock, Boolean pressed, CGContextRef context,
                           DockDrawInfo info, Boolean active);
// Whether a minimised tile's name reads top to bottom when turned: so when
// the setting says so, or, left automatic, when the layer tabs are on the
// right.
Boolean MinimisedNameReadsDown(DockHandle dock);
// The side of the icon drawn in a tile of width by height pixels.
SInt16 MinimisedIconSide(SInt16 width, SInt16 height);
