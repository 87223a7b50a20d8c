// The cursor a dock window shows under the pointer, and the region around the
// pointer inside which that cursor stays right. The cursor tells in advance
// what a press would do there: resize on the edge strips, move the window
// while Option is held, reveal, show information or remove an item with the
// click's modifier keys, open a contextual menu with Control.
#pragma once

#include "model/PXDocks.h"
#include "platform/core/Core.h"
#include "platform/graphics/QuickDraw.h"

// Sets the cursor for the pointer at portPoint (the window's local
// coordinates) with the modifier keys of the current event. When region is
// given it receives the region, in local coordinates, within which the
// cursor stays as chosen (empty when the point lies outside the window).
// -50 for a window that shows no dock; a region operation's failure is
// reported and returned.
OSStatus AdjustDockCursor(DockHandle dock, Point portPoint, UInt16 modifiers, RgnHandle region);
