// What the dock model asks of the clipping windows.
//
// Least form until the item code is built: no clipping window can be made
// yet.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the item code is built.
void DeleteClippingWindow(TClippingWindow* window);
void CloseClippingWindow(TClippingWindow* window);
void ClippingWindowSetDock(TClippingWindow* window, DockHandle dock);
void ClippingWindowSetLayer(TClippingWindow* window, SInt16 layer);
void ClippingWindowSetSlotPosition(TClippingWindow* window, SlotPosition position);
