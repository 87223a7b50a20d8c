// What start-up asks of the companion protocol: launching the helper and
// trash companions and the events start-up sends them, and the n-th slot
// position of a layer.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Least form until the trash companion is built: no trash companion ships
// yet, so there is nothing to send its settings to (-600, procNotFound).
OSStatus SendTrashInit();

// The position of the n-th (1-based) slot of the layer, row by row; -50 when
// n lies outside the layer or the dock or layer is bad.
OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position);
