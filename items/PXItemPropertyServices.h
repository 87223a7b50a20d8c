// What item properties and slot dictionaries ask of the item code: a slot's
// icon from icon-family data, resolving a slot to its file, item
// descriptions of flavours and URLs, clipping flavours and their type and
// thumbnail, redrawing and selecting a slot, its name and URL, and its
// clipping window.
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
// Least form until the item code is built: the slot's alias, else its "file:"
// URL; no search of other volumes and no "LocateItemsUsing" order. Records
// the parent folder's path in the slot. fnfErr when neither resolves, -50
// for an empty slot or a bad position.
OSStatus ResolveSlotToFile(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file,
                           Boolean* updated, UInt32 options);
// Least form until the item code is built: every flavour list becomes a
// clipping item description (file and URL flavours are not recognised yet);
// null for a null or empty array.
CFDictionaryRef CopyItemDescriptionFromFlavors(CFArrayRef flavorLists, UInt32 a, UInt32 b,
                                               UInt32 c);
// The internet-location type of a URL by the class of its scheme: 'ilht' web,
// 'ilft' file transfer and gopher, 'ilma' mail, 'ilnw' news, 'ilaf' file
// server, 'ilfi' local file, 'ilge' any other. It names both the type of a
// URL item and its icon.
OSType GetInternetLocationType(CFStringRef url);
// Least form until the item code is built: a URL item description holding the
// URL as its name and URL, with the internet-location type of its scheme.
CFDictionaryRef CopyItemDescriptionForURL(CFStringRef url);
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
// Least form until slots are drawn one by one: the dock's whole window is
// redrawn (0 without a window; -50 for a bad position).
OSStatus RedrawSlot(DockHandle dock, SlotPosition position, SInt16 layer);
// Least form until the item code is built: sets the selected flag (no sound,
// no redraw). -50 for a missing dock or a bad position.
OSStatus SelectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean markA,
                    Boolean markB, Boolean markC);
// Least form until the item code is built: stores the name (an empty one
// becomes the default name), sets "HasCustomName" and clears the cached name
// layout; no redraw or shadow. -50 for a null dock or name, a bad position or
// an empty slot.
OSStatus SetSlotName(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef name);
// Least form until the item code is built: exchanges the URL of a URL item
// (replace 0), or empties the slot and fills it from the URL's description;
// marks the dock dirty. -50 for a null dock or URL.
OSStatus SetSlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                          Boolean replace, Boolean redraw);
// Least form until the item code is built: no clipping window can be made
// (null), so there is none to tell or select.
TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code);
void SelectClippingWindow(TClippingWindow* window);
