// Resolving a slot to the file it stands for. Besides the file it keeps the
// slot's bookkeeping in step with the disk (the missing mark, the folder that
// last held the item) and tells the caller whether the slot's description has
// drifted from the file, so that the caller can refresh the slot. How a file
// item is found (alias first, path first, alias only, path only) is the
// "LocateItemsUsing" preference; the alias attempt is our alias record's own
// resolution (path first, then identity). Resolving without interaction shows
// nothing and never mounts a volume.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// changed is set when the caller should rebuild the slot from the file.
// interactive lets a file item that cannot be found go to the locate dialog.
// 0 with file valid; -50 for bad arguments or an empty slot; -43 when the
// item cannot be found; -128 when the user cancelled.
OSStatus ResolveSlotToFile(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file,
                           Boolean* changed, Boolean interactive);
// The same without interaction for the slot at an index (all layers' slots
// counted), with the slot's position and layer; false when the index names
// no slot or the item cannot be found.
Boolean ResolveSlotAtIndexQuietly(DockHandle dock, SInt16 index, SlotPosition* position,
                                  SInt16* layer, FSRef* file, Boolean* changed);
// Whether the item is looked for as a folder when it is missing (a folder, a
// disk or a package).
Boolean SlotCountsAsFolder(const SlotRecord* slot);
