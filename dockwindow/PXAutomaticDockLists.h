// The permanent-items lists of the automatic docks and the process dock's
// exclusion list, edited from a dock's selection.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The first entry that describes the same item; index (may be null) gets its
// position.
Boolean FindItemDescriptionInArray(CFArrayRef array, CFDictionaryRef description, CFIndex* index);
// Appends the description unless the array describes the item already.
Boolean AddUniqueItemToArray(CFMutableArrayRef array, CFDictionaryRef description);
// The first entry whose file reference equals ref (entries without one are
// skipped).
Boolean FindFileReferenceInArray(CFArrayRef array, CFDictionaryRef ref, CFIndex* index);
Boolean RemoveFileReferenceFromArray(CFMutableArrayRef array, CFDictionaryRef ref);

// Keeps the selected items of the dock's shown layer in the permanent list
// of kind ('Proc', 'Disk' or 'Wind'); -50 for another kind or a missing list.
OSStatus KeepSelectionInAutomaticDock(DockHandle dock, OSType kind);
// Whether the slot's item is in the permanent list of kind (its file
// reference is listed).
Boolean IsSlotInPermanentList(DockHandle dock, SlotPosition position, SInt16 layer, OSType kind);
// The kind of an automatic dock ('Proc', 'Disk', 'Wind'); 0 for any other.
OSType AutomaticDockKindOf(DockHandle dock);
// Takes the selected items out of that permanent list.
OSStatus RemoveSelectionFromAutomaticDock(DockHandle dock, OSType kind);
// Takes each file reference of refs out of that permanent list.
OSStatus RemoveFileReferencesFromAutomaticDock(CFArrayRef refs, OSType kind);
// Adds the selected items' applications to the process dock's exclusion list.
OSStatus ExcludeSelectionFromProcessDock(DockHandle dock);
