// What the process, volume and window docks share: a dock record of their
// own kind held in a global, one layer, one column or one row that grows and
// shrinks with its contents, settings kept as a dock dictionary, slots
// appended at the end and removed by moving the last one into their place,
// and window work that follows their changes at most once a frame.
#pragma once

#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// How one automatic dock is made.
struct AutomaticDockKind {
    OSType kind;               // 'Proc', 'Disk' or 'Wind'
    DockHandle* global;        // the dock global
    CFDictionaryRef* settings; // the held settings dictionary
    Boolean direction;         // off: one column; on: one row
    UInt8* everDisplayed;      // the first-time flag
};

// Makes the record (with the first item when given, else with no item),
// applies the held settings, makes its window and places it. The record is
// stored in the global only once its window exists, so nothing ever meets a
// half-made automatic dock; -108 when the window cannot be made (the record
// is disposed again).
OSStatus CreateAutomaticDock(const AutomaticDockKind& kind, CFDictionaryRef firstItem);
// Copies the window's bounds into the record and replaces the held settings
// by the dock's settings without items; -50 without a dock.
OSStatus SaveAutomaticDockSettings(DockHandle dock, CFDictionaryRef* settings);
// Shows the dock's window as showing an automatic dock does (behind the
// front document window, faded in to its translucency).
OSStatus ShowAutomaticDockWindow(DockHandle dock);

// The number of filled slots (an automatic dock keeps one empty slot when it
// has nothing to show, as a grid cannot be empty).
SInt16 CountFilledSlots(DockHandle dock);
Boolean IsFilledSlot(DockHandle dock, SInt16 index);
// Grows the grid by one slot at the end (or fills the one empty slot) and
// applies the description there; with lookUpProcess the slot learns a
// running process of its application at once. A null description leaves the
// new slot empty. index (may be null) receives the slot's index.
OSStatus AppendSlot(DockHandle dock, CFDictionaryRef description, Boolean lookUpProcess,
                    SInt16* index);
// Moves the last slot into the place and shrinks the grid by one; the last
// slot left is emptied instead.
OSStatus RemoveSlotAtIndex(DockHandle dock, SInt16 index);
// The first filled slot whose file reference equals ref; -1 when none.
SInt16 FindSlotByFileReference(DockHandle dock, CFDictionaryRef ref);
// Redraws the slot at the index, when it lies on the shown layer.
OSStatus RedrawSlotAtIndex(DockHandle dock, SInt16 index);

// Sorts the dock by one of the stored sort values through the table of its
// kind: the criterion of the value, and whether it is reversed.
struct AutomaticSortRule {
    SInt16 criterion;
    Boolean descending;
};
OSStatus SortAutomaticDock(DockHandle dock, AutomaticSortRule rule);
// Puts the one slot added at index in its place in the order, sorting the
// dock whole only when the rest is out of order.
OSStatus PlaceAutomaticDockSlot(DockHandle dock, SInt16 index, AutomaticSortRule rule);

// Resizes and redraws the dock's window once the current burst of changes
// has passed (within one frame), however many changes ask for it; resets the
// hover tracking then.
void RequestAutomaticDockRedraw(DockHandle dock);
// Does what the pending request would do now (tests and disposal).
void FlushAutomaticDockRedraws();
// How many window updates the coalesced requests have made (tests).
UInt32 CountAutomaticDockRedraws();

// Plays the item-added sound when anything was added, else the
// item-removed sound when anything was removed, while custom sounds are on.
void PlayItemChangeSound(Boolean added, Boolean removed);
