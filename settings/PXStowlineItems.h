// The items of the earlier product's (Stowline's) drawers. A drawer placed
// its items freely, each in a rectangle of its own; a dock holds them in a
// grid. The item step reads the drawer's item index, turns each item into a
// slot dictionary and lays the items out on the rows and columns that keep
// their arrangement best, with an icon size and name placement taken from
// their mean size.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <vector>

// Item data of a drawer larger than this is not copied: the index can make
// every item point at the whole data fork.
constexpr size_t kMaxStowlineItemBytes = size_t(64) << 20;
// A drawer with more items than this is taken as damaged: no drawer ever
// showed thousands of items on one screen.
constexpr size_t kMaxStowlineItems = 4096;

// The item step: from the drawer's data fork, its item index ('indx' 0, or
// null) and its horizontal and vertical extent in pixels, sets the grid, icon
// and name settings of the dock and fills "Slots" of its single layer. ioErr
// when the index holds more items or item data than any drawer had, or the
// grid would be larger than a dock can be.
OSStatus AddStowlineItems(const std::vector<UInt8>& dataFork, const std::vector<UInt8>* index,
                          SInt32 horizontalExtent, SInt32 verticalExtent,
                          CFMutableDictionaryRef dock, CFMutableDictionaryRef layer);

// A hot key of the earlier product: its modifier byte (bit 0 command, 1
// shift, 3 option, 4 control) and its key code.
HotKeyChord StowlineHotKey(UInt8 modifiers, UInt8 keyCode);

// The slot dictionary of one item: the Trash item for the drawer's Trash,
// otherwise the description of its flavours; with its item record (22 bytes:
// the index entry's first 14 bytes, then its rectangle) the hot key and the
// byte order of its clipping data. Null when no description can be made.
CFMutableDictionaryRef CopyStowlineItemDictionary(CFArrayRef flavours, CFDataRef itemRecord);
// The first 'SLsp' flavour of exactly 4 bytes holds 'trsh'.
Boolean IsStowlineTrashItem(CFArrayRef flavours);
// The text of the first 'SLnm' flavour with data in the first list, in the
// application's text encoding; null when there is none or it is empty.
CFStringRef CopyStowlineItemName(CFArrayRef flavourLists);
// One list: the first list's flavours without the earlier product's own name,
// position, icon and description flavours. Empty for an empty input.
CFArrayRef CopyFlavorListWithoutStowlineFlavors(CFArrayRef flavourLists);
