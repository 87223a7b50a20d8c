// Slot openings queued by handlers that must not open items themselves (item
// hot keys, spring opening): the idle task opens them on its next pass.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

#include <vector>

// Appends the slot to the queue and wakes the loop; 0.
OSStatus QueueSlotToOpen(DockHandle dock, SlotPosition position, SInt16 layer);

struct QueuedSlotOpening {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
};
// Moves the queued openings out (oldest first), leaving the queue empty, so
// that openings queued while these open wait for the next pass.
std::vector<QueuedSlotOpening> TakeQueuedSlotOpenings();
