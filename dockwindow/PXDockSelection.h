// The selection of a dock: the selected slots of its current layer, found in
// row order (rows, then columns), and the rubber-band (marquee) selection
// that a drag across the dock's empty space makes. A mouse-down that hits no
// slot starts the marquee; without the shift key the caller has emptied the
// selection, so the marquee selects exactly the slots under it; with shift
// it toggles them against the selection there was.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// True when any slot is selected; exactlyOne tells whether one alone is,
// lastPosition is the last selected slot in row order. False, with the
// outputs untouched, for a null dock.
Boolean GetSelectedSlotSummary(DockHandle dock, Boolean* exactlyOne, SlotPosition* lastPosition);
// The first selected slot in row order; -50 when none is selected.
OSStatus GetFirstSelectedSlot(DockHandle dock, SlotPosition* position);
// The selected slot met first going backwards from the last row and column;
// -50 when none is.
OSStatus GetLastSelectedSlot(DockHandle dock, SlotPosition* position);
// Redraws every selected slot while the dock shows item names (the names of
// selected items are drawn as the window's activation says). -50 for a null
// dock.
OSStatus RedrawSelectedSlots(DockHandle dock);
// After the selection was opened, revealed or shown: a dock that floats by
// its own setting loses its selection (redrawn, recorded) when the program
// is in the background and 'pUIB' UnselectItemsInBackground is on, as the
// other docks lost theirs when it went there. 0 or the first failure.
OSStatus DeselectIfInBackground(DockHandle dock);
// Clears the keep-selected mark of every slot of every layer (at the end of
// a drag over the dock). -50 for a null dock.
OSStatus ClearSlotKeepMarks(DockHandle dock);
// True when slot hit testing finds a slot under both global points, with the
// same position and layer.
Boolean PointsHitSameSlot(WindowRef window, Point a, Point b);
// Follows the mouse from start (global) until the button is released,
// showing the marquee and toggling each filled slot the rectangle touches
// against its state at the start. 0; -108 when the slots' regions cannot be
// had; the first failure of a slot change (slots changed before it stay).
OSStatus TrackMarqueeSelection(DockHandle dock, Point start);
// The marquee's rectangle for the start and current points (global), both
// corners sorted and clipped to the window's frame.
Rect MarqueeRectFor(Point start, Point current, const Rect& frame);
