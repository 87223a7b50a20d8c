// A new address (URL) item in an empty slot: the slot becomes an item with
// an empty address, is selected, and its options window opens so that the
// user types the address there. One undo takes the item away again.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// -50 for a null dock or a position outside the grid; a locked dock shows
// its alert instead. A failure is reported and returned.
OSStatus NewURLItem(DockHandle dock, SlotPosition position, SInt16 layer);
