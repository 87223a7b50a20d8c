// What the dock model asks of the application shell, the settings windows and
// the texture cache: the options
// windows of items and layers, and unused texture images.
//
// Least form until the application shell, the settings windows and the
// texture cache are built: no options window can be opened yet (each open
// answers null), no docks menu exists, and no texture image is
// cached.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"

// The broken-item icon ("BrokenItem.icns"), loaded at start-up; null until
// the program's icons are loaded.
extern IconRef gBrokenItemIcon;
// Lets go of the texture images no dock uses.
OSStatus PurgeUnusedTextureGWorlds();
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
