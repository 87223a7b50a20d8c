// Refreshing a slot from its file: the slot's item is rebuilt from the file
// while what the user set by hand stays (a custom name and icon, the
// application to open with, the recent items, the note, the item's hot keys,
// the label and the usage count). With it go the changes of one part of an
// item: its name and the URL of a URL item.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// -50 for a bad position. When the file cannot be read or the rebuild fails,
// the slot stays exactly as it was and the error is reported and returned.
OSStatus RefreshSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer,
                             const FSRef* file);

// Gives the item a name of the user's own (an empty name stands for the
// default name of its kind); the slot is redrawn when its dock shows names.
// -50 for null arguments, a bad position or an empty slot.
OSStatus SetSlotName(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef name);
// Without rebuild, a URL item takes the new URL (its icon changes with the
// URL's scheme class); otherwise, or for any other slot, the slot becomes a
// new URL item (redrawn with redraw). The dock is marked dirty. -50 for a
// null dock or URL; 0 for a bad position.
OSStatus SetSlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                          Boolean rebuild, Boolean redraw);
