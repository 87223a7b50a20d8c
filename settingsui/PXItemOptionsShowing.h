// An item's options window brought up: the one already open comes to the
// front, else a new one opens; for one item or for each selected item of
// the dock's shown layer. -50 for an empty or missing slot.
#pragma once

#include "model/PXSlots.h"

OSStatus ShowSlotOptionsWindow(DockHandle dock, SlotPosition position, SInt16 layer);
OSStatus ShowOptionsForSelectedSlots(DockHandle dock);
