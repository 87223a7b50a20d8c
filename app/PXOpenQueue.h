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
// Drops the queued openings of a dock that is going away, so that the queue
// never reaches a disposed dock.
void ForgetQueuedSlotOpenings(DockHandle dock);
// Opens what was queued, oldest first, without printing and as if no modifier
// key were down. An entry whose position no longer lies in its dock's grid is
// skipped. The first failure is reported and returned, and the entries after
// it are dropped; 0 otherwise.
OSStatus OpenQueuedSlots();
