// Items written out as files: an alias file of the item, a clipping file of
// its flavours, or an Internet-location file of its URL.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Writes the slot's item into the folder as a new file of that name: a
// clipping item as a clipping file (its flavour lists' resource layout), a URL
// item as an Internet-location file (a property list {"URL": address}), any
// other item as an alias file of the item it refers to. The item's Finder
// label is given to the file and its name extension hidden. An existing item
// of that name is never replaced (dupFNErr). 0 without writing for an empty
// slot; -50 for a bad position.
// A new file of that name in the folder holding the flavour lists (a
// clipping file: their resource layout, items/PXClippingResources.h) or the
// URL (an Internet-location file, a property list {"URL": address}); an
// existing item is never replaced (dupFNErr), and a file that cannot be
// written is removed again. file names the new file.
OSStatus WriteClippingFile(CFArrayRef flavorLists, const FSRef* folder, CFStringRef name,
                           FSRef* file);
OSStatus WriteLocationFile(CFStringRef url, const FSRef* folder, CFStringRef name, FSRef* file);
// The name extension of a clipping file of these flavours (picture, text,
// sound or other clipping) and of a location file of this URL (by its
// scheme); null when the string list has no text. The caller releases it.
CFStringRef CopyClippingFileExtension(CFArrayRef flavorLists);
CFStringRef CopyLocationFileExtension(CFStringRef url);

OSStatus SetSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                         CFStringRef name);
