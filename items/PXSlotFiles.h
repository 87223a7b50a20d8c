// Items written out as files: an alias file of the item, a clipping file of
// its flavours, or an Internet-location file of its URL.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Writes the slot's item into the folder as a new file of that name: a
// clipping item as a clipping file (its flavour list, a property list), a URL
// item as an Internet-location file (a property list {"URL": address}), any
// other item as an alias file of the item it refers to. The item's Finder
// label is given to the file and its name extension hidden. An existing item
// of that name is never replaced (dupFNErr). 0 without writing for an empty
// slot; -50 for a bad position.
OSStatus SetSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                         CFStringRef name);
