// Refreshing a slot from its file: the slot's item is rebuilt from the file
// while what the user set by hand stays (a custom name and icon, the
// application to open with, the recent items, the note, the item's hot keys,
// the label and the usage count).
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// -50 for a bad position. When the file cannot be read or the rebuild fails,
// the slot stays exactly as it was and the error is reported and returned.
OSStatus RefreshSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer,
                             const FSRef* file);
