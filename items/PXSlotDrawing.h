// Drawing one slot of a dock into the dock window's context: its background
// (a surface style, or the theme's slot part), the selection or label ring,
// the running marks, the icon with its overlays and count badges, the name,
// the icon's reflection, the version and hot-key tags and the theme's
// foreground. With a theme every element is asked of the theme first and
// drawn by the built-in shape only where the theme lacks that part.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Draws the slot. active: the dock is drawn in its active look;
// withinDock: the whole dock is being drawn and the window background under
// the slot is already painted (otherwise the slot restores it first).
// 0 also when there is nothing to draw (a slot of another layer, a
// minimised dock that is not a drawer); -50 for a null dock or a position
// or layer outside the grid; otherwise the first failing slot query
// (reported). Rectangles are converted through the current port, which
// must be the window's.
OSStatus DrawSlot(DockHandle dock, SlotPosition position, SInt16 layer, CGContextRef context,
                  DockDrawInfo info, Boolean active, Boolean withinDock);
