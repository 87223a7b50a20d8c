// The per-item recent-items list: the files an item opened last, newest
// last, as file references, at most the preferences' NumberOfRecentItems.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/files/Files.h"

OSStatus AddSlotRecentItem(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* file);
OSStatus ClearSlotRecentItems(DockHandle dock, SlotPosition position, SInt16 layer);
OSStatus GetSlotRecentItems(DockHandle dock, SlotPosition position, SInt16 layer,
                            CFArrayRef* items);
OSStatus TrimRecentItemsInAllDocks();
