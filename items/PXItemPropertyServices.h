// What item properties and slot dictionaries ask of a slot's clipping window
// (a slot's name, icon, URL and clipping contents: items/PXSlotRefresh.h;
// redrawing and selecting: items/PXSlotRedraw.h; a clipping's kind and
// thumbnail: items/PXClippingFiles.h).
//
// Least form until the clipping window is built.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the item code is built: no clipping window can be made
// (null), so there is none to tell or select.
TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code);
void SelectClippingWindow(TClippingWindow* window);
