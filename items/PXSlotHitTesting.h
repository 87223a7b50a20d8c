// Which slot lies under a point of a dock window, and whether the point
// touches that slot's visible item (its icon's opaque pixels, its ring while
// selected, its badges, its name) rather than empty space in its cell; and
// the same visible area of one slot as a region, for hit tests, drag
// outlines and cursor areas.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// point is global. dropTest is set by drag tracking and drops (a drop then
// needs the cell's inner part of an editable dock). position and layer are
// written only when the point lies over the slot grid; hit always (false
// unless the item is touched). -50 for a missing window or output or a
// window that is not a dock's; otherwise a geometry query's error (then no
// hit).
OSStatus HitTestSlots(WindowRef window, Point point, Boolean dropTest, SlotPosition* position,
                      SInt16* layer, Boolean* hit);
// Fills region (global coordinates) with the slot's visible area: the whole
// cell for slots that are buttons (or, with honourWholeSlot, clickable as a
// whole), else the icon's shape (none with labelOnly), with withBadges its
// overlay badge, and the name while names are shown. -50 without a region
// or for a position or layer outside the grid.
OSStatus GetSlotHitRegion(DockHandle dock, SlotPosition position, SInt16 layer, Boolean withBadges,
                          Boolean honourWholeSlot, Boolean labelOnly, RgnHandle region);
