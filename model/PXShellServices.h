// What the dock model asks of the settings windows: the options windows of
// items and layers.
//
// Least form until the settings windows are built: no options window can be
// opened yet (each open answers null).
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Least form until the settings windows are built.
TLayerOptionsWindow* OpenLayerOptionsWindow(DockHandle dock, SInt16 layer);
void SelectLayerOptionsWindow(TLayerOptionsWindow* window);
void DeleteLayerOptionsWindow(TLayerOptionsWindow* window);
void LayerOptionsWindowSetLayerIndex(TLayerOptionsWindow* window, SInt16 layer);
void DeleteItemOptionsWindow(TItemOptionsWindow* window);
void CloseItemOptionsWindow(TItemOptionsWindow* window);
void ItemOptionsWindowSetDock(TItemOptionsWindow* window, DockHandle dock);
void ItemOptionsWindowSetLayer(TItemOptionsWindow* window, SInt16 layer);
void ItemOptionsWindowSetSlotPosition(TItemOptionsWindow* window, SlotPosition position);
