// Resizing a dock by dragging one of its window edges: the right or left
// edge changes the number of columns, the bottom or top edge the number of
// rows, one whole cell at a time, with the dock redrawn live and a label
// over it showing the columns and rows ("4 x 2") while the drag lasts. The
// left and top edges grow or shrink the grid on their own side, so the
// right or bottom side stays in place. The whole drag is one undo action.
// With the option key a minimised dock's strip is resized instead.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Edges of a resize.
enum : SInt16 { kResizeRight = 1, kResizeBottom = 2, kResizeLeft = 3, kResizeTop = 4 };

// Tracks the mouse from the global mouse-down point until the button comes
// up. -50 for a missing dock, a bad edge, and for an automatic dock (whose
// grid follows its contents); the first failure of a resize, sort or redraw
// (reported), which ends the drag with no undo action posted.
OSStatus TrackDockResize(DockHandle dock, Point where, SInt16 edge);

// The smallest grid that holds the dock's fullest layer: columns for the
// current rows and rows for the current columns, each at least 1. -50 for a
// dock that is not an ordinary dock.
OSStatus GetMinimumGridSize(DockHandle dock, SInt16* columns, SInt16* rows);
// The count of cells for an extent (pixels) along the dragged axis: extent
// / cell + 1, not below the minimum.
SInt16 CellsForExtent(SInt16 extent, SInt16 cell, SInt16 minimum);
