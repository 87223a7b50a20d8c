// A layer's tab dropped on a dock.
#pragma once

#include "model/PXSlots.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/Windows.h"

// The layer moves to the place among the tabs where its tab was dropped (the
// global point), in its own dock or this one, with one undo; -1857 where the
// drop changes nothing or the dock cannot take the layer.
OSStatus ReceiveLayer(DockHandle dock, WindowRef window, const PXLayerTransfer& layer,
                      Point global);
