// Sorting the items of one layer by a criterion, ascending or descending,
// filling the layer row by row or column by column. Whole slot records are
// exchanged in place; an undoable sort posts one move action that puts
// every item back.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

enum : SInt16 {
    kSortByName = 0,
    kSortByType = 1,
    kSortByCreator = 2,
    kSortByLabel = 3,
    kSortByLaunchTime = 4,
    kSortByWindowOrder = 5,
    kSortByApplicationClass = 8,
    kSortByProcessOrder = 9,
    kSortByVolumeKind = 11,
    kSortByMountOrder = 13,
    kSortByProcessName = 15,
    kSortByUsage = 17,
    kSortByKind = 18
};

// Layers with fewer slots than this are sorted by exchanging neighbours (equal
// items keep their order); larger ones by quicksort (they may not).
constexpr SInt16 kQuickSortMinimumSlots = 8;

OSStatus SortDockSlots(DockHandle dock, SInt16 layer, SInt16 criterion, Boolean descending,
                       Boolean byColumns, Boolean undoable);
// Moves the slot at index, in a layer that is in order but for that slot, to
// its place (after the items equal to it), found by binary search; the
// slots between move by one. Returns false, changing nothing, when the rest
// of the layer is out of order (the caller then sorts the layer whole).
Boolean PlaceSlotInOrder(DockHandle dock, SInt16 layer, SInt16 index, SInt16 criterion,
                         Boolean descending);
Boolean IsLayerSorted(DockHandle dock, SInt16 layer, SInt16 criterion, Boolean descending,
                      Boolean byColumns);
// -1 first before second, 0, 1 first after second.
SInt16 CompareSlots(DockHandle dock, SInt16 indexA, SInt16 indexB, SInt16 criterion);
SInt16 CompareSlotNames(DockHandle dock, SInt16 indexA, SInt16 indexB);
SInt16 SortIndexToSlotIndex(DockHandle dock, SInt16 place, Boolean byColumns);
