// What item properties and slot dictionaries ask of the item code: clipping
// flavours and their type and thumbnail, and a slot's clipping window (a slot's name, icon, URL and
// clipping contents: items/PXSlotRefresh.h; redrawing and selecting: items/PXSlotRedraw.h).
//
// Least form until the item code is built; each operation says what it does
// and does not do yet.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the item code is built: no thumbnail can be drawn yet
// (null).
Handle CreateClippingThumbnailIcon(CFArrayRef flavorLists);
// 'clps' with a sound flavour, else 'clpp' with a picture, else 'clpt' with
// text, else 'clpu'.
OSType GetClippingTypeForFlavors(CFArrayRef flavorLists);
// Least form until the item code is built: no clipping window can be made
// (null), so there is none to tell or select.
TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code);
void SelectClippingWindow(TClippingWindow* window);
