// What start-up asks of the scripting area: the n-th slot position of a
// layer.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

// The position of the n-th (1-based) slot of the layer, row by row; -50 when
// n lies outside the layer or the dock or layer is bad.
OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position);
