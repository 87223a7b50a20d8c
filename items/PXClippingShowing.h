// A clipping item's viewer brought up: the one already open comes to the
// front, else a new one opens. -50 for a slot that holds no clipping;
// unimpErr when no viewer could be opened.
#pragma once

#include "model/PXSlots.h"

OSStatus ShowClippingWindow(DockHandle dock, SlotPosition position, SInt16 layer);
