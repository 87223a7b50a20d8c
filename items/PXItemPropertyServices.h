// What item properties and slot dictionaries ask of the item code: a slot's
// icon from icon-family data, clipping flavours and their type and
// thumbnail, and its clipping window (a slot's name and URL:
// items/PXSlotRefresh.h; redrawing and selecting: items/PXSlotRedraw.h).
//
// Least form until the item code is built; each operation says what it does
// and does not do yet.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the item code is built: releases the slot's icon and
// keeps an icon made from the family; no or empty family leaves the slot
// without an icon (the default icon of its kind is chosen by the reader of
// slot dictionaries). markCustom sets the custom flag for a family and clears
// it otherwise. -50 for a bad dock or position.
OSStatus SetSlotIconFromFamily(DockHandle dock, SlotPosition position, SInt16 layer,
                               Boolean markCustom, Handle family);
// Least form until the item code is built: stores a mutable copy of the
// flavour array in a clipping item and marks it big-endian; the item keeps its
// name and icon. -50 for a bad dock or position or a null array.
OSStatus ReplaceClippingFlavors(DockHandle dock, SlotPosition position, SInt16 layer,
                                CFArrayRef flavorLists);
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
