// The resource layout of clipping files and Internet-location files: one
// 'drag' resource per flavour list (ids 128, 129, ...) indexing data
// resources of the flavours' types (ids 256, 257, ... one id per list), all
// with empty names. A 'drag' resource is a 16-byte big-endian header
// {version 1, 0, 0, entry count} and one 16-byte entry per flavour {type,
// 0 (2 bytes), data id (2 bytes, signed), 0, 0}. A location file holds one
// list of 'TEXT' and 'url ', both the URL.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/resources/ResourceFork.h"

#include <vector>

// The resources of the layout for the flavour lists, in the order they are
// written (each list's data resources, then its 'drag' resource); lists
// without a usable flavour are left out. Flavour data in the compressed
// handle form is stored inflated.
std::vector<PXResourceEntry> MakeClippingResourceEntries(CFArrayRef flavorLists);
// The same for a location file of the URL: a URL that does not fit 255 bytes
// of the application text encoding is stored as empty data.
std::vector<PXResourceEntry> MakeURLResourceEntries(CFStringRef url);

// Write the layout into the current resource file. A flavour whose resource
// cannot be added is left out (the others stay); a failure to add a 'drag'
// resource is reported and returned. NULL or no list writes nothing (0).
OSStatus WriteClippingResources(CFArrayRef flavorLists);
OSStatus WriteURLResources(CFStringRef url);

// The flavour lists a resource fork's 'drag' resources index, in their order
// (file-reference flavours only when asked for; entries beyond what a 'drag'
// resource holds and entries whose data resource is missing are passed over);
// null when the fork is damaged or holds no flavour.
CFArrayRef CopyFlavorListsFromResourceFork(const std::vector<UInt8>& fork,
                                           Boolean includeFileReferences);
