/*
 * Orders the slots of one layer by exchanging whole slot records in place. A comparison first
 * applies the criterion's key and falls back to display names on a tie. Sorting works on places,
 * which are mapped to slot indices so that the order can run along rows or down columns. A full
 * sort picks one of two algorithms by layer size and, when undoable, tracks where each record came
 * from to build the list of moves for the undo action. A single slot can instead be put into an
 * otherwise sorted layer without a full sort.
 */
#include "model/PXSlotSorting.h"

#include "app/SlotAction.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

SInt16 Sign(long value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Label-menu order: no label, then red, orange, yellow, green, blue, purple
// and grey.
SInt16 LabelRank(UInt8 label) {
    // The rank is the index in this table, so label 6 ranks 1 and label 2 ranks 4. A value not
    // listed ranks 8, after all listed ones.
    constexpr UInt8 kOrder[] = {0, 6, 7, 5, 2, 4, 3, 1};
    for (SInt16 k = 0; k < SInt16(sizeof kOrder); k++) {
        if (kOrder[k] == label)
            return k;
    }
    return SInt16(sizeof kOrder);
}

// Empty slots last (by the type code for the type criterion, else the
// creator); 2 when neither is empty.
SInt16 EmptyLast(const SlotRecord& a, const SlotRecord& b, bool byType) {
    // The result 2 lies outside -1, 0 and 1, so callers can tell "undecided, compare the key" from
    // a real tie, which two empty slots give.
    const bool emptyA = (byType ? a.fileType : a.creator) == kEmptySlotCode;
    const bool emptyB = (byType ? b.fileType : b.creator) == kEmptySlotCode;
    if (emptyA)
        return emptyB ? 0 : 1;
    return emptyB ? -1 : 2;
}

SInt16 TrashLast(const SlotRecord& a, const SlotRecord& b) {
    if (a.trashItem && a.creator != kEmptySlotCode)
        return 1;
    if (b.trashItem && b.creator != kEmptySlotCode)
        return -1;
    return 2;
}

// Ascending by an unsigned or signed number.
template <typename T> SInt16 Ascending(T a, T b) {
    // Comparing instead of subtracting keeps large unsigned values from wrapping: 0xFFFFFFFF
    // against 1 gives 1.
    return SInt16(long(a > b) - long(a < b));
}

bool HasProcess(const SlotRecord& slot) {
    return (slot.processItem || slot.windowItem) &&
           (slot.processSerialNumber[0] || slot.processSerialNumber[1]);
}

ProcessSerialNumber ProcessOf(const SlotRecord& slot) {
    return {slot.processSerialNumber[0], slot.processSerialNumber[1]};
}

// Application class: background-only processes after the others (except
// this program while it runs without its Dock icon), then the file manager
// before the others.
SInt16 ApplicationClass(const SlotRecord& slot) {
    ProcessSerialNumber psn = ProcessOf(slot);
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    // A process that can't be queried ranks with the ordinary applications.
    if (GetProcessInfo(&psn, &info) != noErr)
        return 1;
    const bool self = IsCurrentProcess(&psn);
    if ((info.processMode & modeOnlyBackground) && !(self && gPrefs.DockIconHidden))
        return 2;
    return info.processSignature == FourCC("FNDR") ? 0 : 1;
}

// Volume kinds in the order of the volume dock: network items, home,
// desktop, other live items, fixed, ejectable and network disks, the trash,
// anything else.
SInt16 VolumeKind(const SlotRecord& slot) {
    // The first test that matches decides, so an item with several flags takes the lowest number.
    // A disk whose kind can't be read, or has none of the three flags, falls through to 8 or 9.
    if (slot.networkItem)
        return 1;
    if (slot.homeItem)
        return 2;
    if (slot.desktopItem)
        return 3;
    if (slot.live && !slot.diskItem)
        return 4;
    VolumeKindFlags kind{};
    if (slot.diskItem && GetVolumeKindFlags(slot.volume, &kind) == noErr) {
        if (kind.fixedLocal)
            return 5;
        if (kind.ejectable)
            return 6;
        if (kind.network)
            return 7;
    }
    return slot.trashItem ? 8 : 9;
}

// Mount order kinds: as above, with every other item (disks among them)
// before the trash.
SInt16 MountKind(const SlotRecord& slot) {
    // This condition covers exactly the cases where VolumeKind returns 1 to 4, so 5 and 6 below
    // can't collide with its results. Keep the two in step when adding a kind.
    if (slot.networkItem || slot.homeItem || slot.desktopItem || (slot.live && !slot.diskItem))
        return VolumeKind(slot);
    return slot.trashItem ? 6 : 5;
}

// Two live items by their type code.
SInt16 LiveByType(const SlotRecord& a, const SlotRecord& b) {
    return a.live && b.live ? Ascending(a.fileType, b.fileType) : 0;
}

SInt16 CompareVolumes(const SlotRecord& a, const SlotRecord& b, bool mountOrder) {
    const SInt16 kind = mountOrder ? Ascending(MountKind(a), MountKind(b))
                                   : Ascending(VolumeKind(a), VolumeKind(b));
    if (kind)
        return kind;
    if (mountOrder) {
        // Greater volume numbers come first, hence the swapped arguments: -100 precedes -101.
        // Items that aren't disks count as 0 and so precede negative numbers.
        const SInt16 volumeA = a.diskItem ? a.volume : 0, volumeB = b.diskItem ? b.volume : 0;
        if (volumeA != volumeB)
            return Ascending(volumeB, volumeA);
    }
    return LiveByType(a, b);
}

SInt16 CompareProcessNames(const SlotRecord& a, const SlotRecord& b) {
    if (!HasProcess(a) || !HasProcess(b))
        return 0;
    ProcessSerialNumber psnA = ProcessOf(a), psnB = ProcessOf(b);
    CFStringRef nameA = nullptr, nameB = nullptr;
    CopyProcessDisplayName(&psnA, &nameA);
    CopyProcessDisplayName(&psnB, &nameB);
    // Both copied names are owned here and released on each return below, also when only one of
    // them was obtained. A missing name gives 0, which leaves the order to the slots' display
    // names.
    CFRef<CFStringRef> heldA(nameA), heldB(nameB);
    if (!nameA || !nameB)
        return 0;
    return Sign(CFStringCompareForSorting(nameA, nameB));
}

// Greater list positions first.
SInt16 ByListPosition(UInt32 a, UInt32 b) {
    // Swapping the arguments reverses the order: positions 7 and 3 give -1, so 7 comes first. An
    // unsigned 0, as for a slot without a process, therefore comes after any real position.
    return Ascending(b, a);
}

UInt32 ProcessListPosition(const SlotRecord& slot) {
    if (!slot.processItem)
        return 0;
    const ProcessSerialNumber psn = ProcessOf(slot);
    return GetRecentUseRank(&psn);
}

// The criteria of the automatic docks (windows, processes, volumes).
SInt16 CompareAutomaticKey(const SlotRecord& a, const SlotRecord& b, SInt16 criterion) {
    SInt16 rule = 2;
    switch (criterion) {
    case kSortByWindowOrder:
        if (!a.windowItem || !b.windowItem)
            return 0;
        return ByListPosition(GetWindowRecencyRank(a.windowElement),
                              GetWindowRecencyRank(b.windowElement));
    case kSortByApplicationClass:
        rule = TrashLast(a, b);
        if (rule != 2)
            return rule;
        return a.processItem && b.processItem ? Ascending(ApplicationClass(a), ApplicationClass(b))
                                              : 0;
    case kSortByProcessOrder:
        rule = TrashLast(a, b);
        return rule != 2 ? rule : ByListPosition(ProcessListPosition(a), ProcessListPosition(b));
    case kSortByVolumeKind:
    case kSortByMountOrder:
        return CompareVolumes(a, b, criterion == kSortByMountOrder);
    case kSortByProcessName:
        return CompareProcessNames(a, b);
    default:
        return 0;
    }
}

// Returns only the verdict of the criterion; 0 means that CompareSlots must decide by name.
// Criteria not handled here are passed on to CompareAutomaticKey.
SInt16 CompareKey(DockHandle dock, SInt16 indexA, SInt16 indexB, SInt16 criterion) {
    const SlotRecord* a = GetSlotRecordAtIndex(dock, indexA);
    const SlotRecord* b = GetSlotRecordAtIndex(dock, indexB);
    if (!a || !b)
        return 0;
    SInt16 rule = 2;
    switch (criterion) {
    case kSortByName:
        rule = TrashLast(*a, *b);
        // Apart from the trash rule, sorting by name has no key of its own: 0 lets the name
        // comparison in CompareSlots do the work.
        return rule != 2 ? rule : 0;
    case kSortByType:
        rule = EmptyLast(*a, *b, true);
        return rule != 2 ? rule
                         : Sign(long(a->fileType > b->fileType) - long(a->fileType < b->fileType));
    case kSortByCreator:
        rule = EmptyLast(*a, *b, false);
        return rule != 2 ? rule
                         : Sign(long(a->creator > b->creator) - long(a->creator < b->creator));
    case kSortByLabel:
        rule = EmptyLast(*a, *b, false);
        return rule != 2 ? rule : Sign(LabelRank(a->label) - LabelRank(b->label));
    case kSortByLaunchTime: {
        rule = TrashLast(*a, *b);
        if (rule != 2)
            return rule;
        SlotPosition pa = 0, pb = 0;
        SInt16 la = 0, lb = 0;
        UInt32 ta = 0, tb = 0;
        // If a position or launch date can't be had for either slot, the two tie and their names
        // decide. Otherwise the smaller date comes first.
        if (!GetSlotPosition(dock, indexA, &pa, &la) || !GetSlotPosition(dock, indexB, &pb, &lb) ||
            GetSlotLaunchDate(dock, pa, la, &ta) || GetSlotLaunchDate(dock, pb, lb, &tb))
            return 0;
        return Sign(long(SInt32(ta) > SInt32(tb)) - long(SInt32(ta) < SInt32(tb)));
    }
    case kSortByUsage:
        rule = EmptyLast(*a, *b, false);
        // The operands are reversed so that the most used slot comes first: usage 9 against 4
        // gives -1.
        return rule != 2 ? rule : Sign(long(a->usage < b->usage) - long(a->usage > b->usage));
    case kSortByKind:
        rule = EmptyLast(*a, *b, false);
        if (rule != 2)
            return rule;
        // Slots without a kind string follow those with one, and two without tie.
        if (!a->kind || !b->kind)
            return a->kind ? -1 : b->kind ? 1 : 0;
        return Sign(CFStringCompareForSorting(a->kind, b->kind));
    default:
        return CompareAutomaticKey(*a, *b, criterion);
    }
}

// Compare, Exchange, Bubble, Pivot and Quick take places in sort order, which SortIndexToSlotIndex
// turns into slot indices. The permutation is null when no undo is wanted; otherwise it has one
// entry for each slot of the dock, indexed by slot index.
struct Sorter {
    DockHandle dock;
    std::vector<SInt16>* permutation;
    SInt16 criterion;
    Boolean descending;
    Boolean byColumns;

    // Descending negates the finished result, so the name tie-break and the rules that put empty
    // or trash slots last are reversed too.
    SInt16 Compare(SInt16 placeA, SInt16 placeB) const {
        SInt16 result = CompareSlots(dock, SortIndexToSlotIndex(dock, placeA, byColumns),
                                     SortIndexToSlotIndex(dock, placeB, byColumns), criterion);
        return descending ? SInt16(-result) : result;
    }

    void Exchange(SInt16 placeA, SInt16 placeB) const {
        const SInt16 a = SortIndexToSlotIndex(dock, placeA, byColumns);
        const SInt16 b = SortIndexToSlotIndex(dock, placeB, byColumns);
        if (a == b)
            return;
        // Records are copied as raw bytes, so the copying itself neither retains nor releases what
        // they refer to; the references travel with the record.
        SlotRecord temporary;
        std::memcpy(&temporary, GetSlotRecordAtIndex(dock, a), sizeof temporary);
        std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, a)),
                    GetSlotRecordAtIndex(dock, b), sizeof temporary);
        std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, b)), &temporary,
                    sizeof temporary);
        // Swapping the entries along with the records keeps the rule that permutation[i] is the
        // index where the record now at i stood before the sort.
        if (permutation)
            std::swap((*permutation)[size_t(a)], (*permutation)[size_t(b)]);
        // Both slots now hold other records, so the windows belonging to each have to be told of
        // its new position.
        for (SInt16 index : {a, b}) {
            SlotPosition position = 0;
            SInt16 layer = 0;
            if (GetSlotPosition(dock, index, &position, &layer))
                UpdateSlotWindowsLocation(dock, position, layer);
        }
    }

    // The place among [first, last] without the slot at skip that the slot
    // at skip belongs before, or last + 1; -1 when those others are out of
    // order.
    SInt16 PlaceAmongOthers(SInt16 first, SInt16 last, SInt16 skip) const {
        // Numbers the other slots 0, 1, 2 and so on, jumping over skip: with first 10 and skip 12,
        // k of 1 gives 11 and k of 2 gives 13.
        auto other = [&](SInt16 k) { return SInt16(k < skip - first ? first + k : first + k + 1); };
        const SInt16 others = SInt16(last - first);
        // The binary search below relies on sorted others, so one pair out of order ends the
        // attempt.
        for (SInt16 k = 0; k + 1 < others; k++)
            if (Compare(other(k), other(SInt16(k + 1))) > 0)
                return -1;
        // Finds the first other slot greater than the one at skip, so it lands after its equals.
        // For 4 1 3 5 with skip at the 4, the others are 1 3 5 and low ends at 2. As the slot
        // itself is left out, that is also its final offset.
        SInt16 low = 0, high = others;
        while (low < high) {
            const SInt16 mid = SInt16((low + high) / 2);
            if (Compare(other(mid), skip) > 0)
                high = mid;
            else
                low = SInt16(mid + 1);
        }
        return SInt16(first + low);
    }

    // Moves the record at from to place to, shifting those between by one.
    void Move(SInt16 from, SInt16 to) const {
        if (from == to)
            return;
        SlotRecord moving;
        std::memcpy(&moving, GetSlotRecordAtIndex(dock, from), sizeof moving);
        // Shifting runs from the vacated index towards the target, so each record is read before
        // it is overwritten. The indices are used directly as slot indices, which holds only while
        // byColumns is false.
        const SInt16 step = from < to ? 1 : -1;
        for (SInt16 k = from; k != to; k = SInt16(k + step))
            std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, k)),
                        GetSlotRecordAtIndex(dock, SInt16(k + step)), sizeof moving);
        std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, to)), &moving, sizeof moving);
        for (SInt16 k = std::min(from, to); k <= std::max(from, to); k++) {
            SlotPosition position = 0;
            SInt16 layer = 0;
            if (GetSlotPosition(dock, k, &position, &layer))
                UpdateSlotWindowsLocation(dock, position, layer);
        }
    }

    // Only neighbours that are strictly out of order are exchanged, so equal slots keep their
    // relative order.
    void Bubble(SInt16 first, SInt16 last) const {
        SInt16 bound = last;
        while (bound > first) {
            SInt16 lastExchanged = first;
            for (SInt16 k = first; k < bound; k++) {
                if (Compare(k, SInt16(k + 1)) > 0) {
                    Exchange(k, SInt16(k + 1));
                    lastExchanged = k;
                }
            }
            // Everything after the last exchange is already in its final place, so the next pass
            // stops there; a pass without exchanges sets the bound to first and ends the sort.
            bound = lastExchanged;
        }
    }

    // Returns the place of the median of the first, middle and last slots, which avoids the worst
    // split on a layer that is already sorted. For 2, 9, 5 it is the last.
    SInt16 Pivot(SInt16 first, SInt16 last) const {
        const SInt16 mid = SInt16((first + last) / 2);
        if (Compare(first, last) < 1) {
            if (Compare(first, mid) > 0)
                return first;
            return Compare(last, mid) < 0 ? last : mid;
        }
        if (Compare(first, mid) < 0)
            return first;
        return Compare(last, mid) > 0 ? last : mid;
    }

    void Quick(SInt16 first, SInt16 last) const {
        while (first < last) {
            Exchange(Pivot(first, last), first);
            // The pivot stays at first while places first + 1 to boundary collect the smaller
            // slots. From 3 5 1 4 2 the loop makes 3 1 2 4 5, and the exchange after it gives 2 1
            // 3 4 5 with the pivot in its final place.
            SInt16 boundary = first;
            for (SInt16 k = SInt16(first + 1); k <= last; k++) {
                if (Compare(k, first) < 0) {
                    boundary++;
                    if (k != boundary)
                        Exchange(k, boundary);
                }
            }
            Exchange(first, boundary);
            if (first < boundary - 1)
                Quick(first, SInt16(boundary - 1));
            // Only the left part recurses; the right part is handled by the next turn of this
            // loop. Equal slots may change their relative order here, unlike in Bubble.
            first = SInt16(boundary + 1);
        }
    }
};

} // namespace

SInt16 CompareSlotNames(DockHandle dock, SInt16 indexA, SInt16 indexB) {
    CFStringRef a = nullptr, b = nullptr;
    // Clearing the pointer on failure keeps the holders below from releasing a string that was not
    // handed over. A failed or empty name then sorts after any real one.
    if (CopySlotDisplayNameAtIndex(dock, indexA, false, false, &a) != noErr)
        a = nullptr;
    if (CopySlotDisplayNameAtIndex(dock, indexB, false, false, &b) != noErr)
        b = nullptr;
    CFRef<CFStringRef> nameA(a), nameB(b);
    const bool hasA = a && CFStringGetLength(a) > 0;
    const bool hasB = b && CFStringGetLength(b) > 0;
    if (!hasA || !hasB)
        return hasA ? -1 : hasB ? 1 : 0;
    return Sign(CFStringCompareForSorting(a, b));
}

SInt16 CompareSlots(DockHandle dock, SInt16 indexA, SInt16 indexB, SInt16 criterion) {
    const SInt16 key = CompareKey(dock, indexA, indexB, criterion);
    return key != 0 ? key : CompareSlotNames(dock, indexA, indexB);
}

// Maps a place counted down the columns to a slot index. With 3 columns and 2 rows, place 8 gives
// layer 2, column 1 and row 0; the modulo takes off the columns of earlier layers. Without
// byColumns, place and index are the same.
SInt16 SortIndexToSlotIndex(DockHandle dock, SInt16 place, Boolean byColumns) {
    if (!byColumns || !dock || !*dock)
        return place;
    const SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
    const SInt16 layer = SInt16(place / (columns * rows) + 1);
    const SInt16 column = SInt16((place / rows) % columns);
    const SInt16 row = SInt16(place % rows);
    SInt16 index = 0;
    GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index);
    return index;
}

Boolean IsLayerSorted(DockHandle dock, SInt16 layer, SInt16 criterion, Boolean descending,
                      Boolean byColumns) {
    if (!dock || !*dock)
        return false;
    const SInt16 size = SInt16((*dock)->columns * (*dock)->rows);
    const SInt16 first = SInt16(size * (layer - 1));
    Sorter sorter{dock, nullptr, criterion, descending, byColumns};
    // Checking neighbours is enough, and equal ones count as sorted. A layer with one slot is
    // sorted.
    for (SInt16 k = first; k + 1 < first + size; k++) {
        if (sorter.Compare(k, SInt16(k + 1)) > 0)
            return false;
    }
    return true;
}

// Returns false and moves nothing when the index is outside the layer or the other slots aren't
// sorted by this criterion and direction. No undo is recorded here.
Boolean PlaceSlotInOrder(DockHandle dock, SInt16 layer, SInt16 index, SInt16 criterion,
                         Boolean descending) {
    if (!dock || !*dock || layer < 1 || layer > (*dock)->layerCount)
        return false;
    const SInt16 size = SInt16((*dock)->columns * (*dock)->rows);
    const SInt16 first = SInt16(size * (layer - 1)), last = SInt16(first + size - 1);
    if (index < first || index > last)
        return false;
    Sorter sorter{dock, nullptr, criterion, descending, false};
    const SInt16 place = sorter.PlaceAmongOthers(first, last, index);
    if (place < 0)
        return false;
    // Among the others, place counts the slots before it; the moved slot
    // ends there.
    sorter.Move(index, place);
    ClearHoverState();
    return true;
}

OSStatus SortDockSlots(DockHandle dock, SInt16 layer, SInt16 criterion, Boolean descending,
                       Boolean byColumns, Boolean undoable) {
    if (!dock || !*dock || layer < 1 || layer > (*dock)->layerCount)
        return paramErr;
    const SInt16 size = SInt16((*dock)->columns * (*dock)->rows);
    const SInt16 first = SInt16(size * (layer - 1)), last = SInt16(first + size - 1);
    std::vector<SInt16> permutation;
    const bool withUndo = undoable && !IsSpecialDock(dock);
    if (withUndo) {
        // Recording comes before any exchange, so an error here leaves the layer as it was.
        if (OSStatus err = RecordSortLayer(dock, layer, criterion))
            return err;
    }
    if (withUndo) {
        permutation.resize(size_t((*dock)->slotCount));
        // Each record starts as its own origin. The table spans all layers because Exchange
        // indexes it by slot index in the whole dock.
        for (SInt16 i = 0; i < (*dock)->slotCount; i++)
            permutation[size_t(i)] = i;
    }
    Sorter sorter{dock, withUndo ? &permutation : nullptr, criterion, descending, byColumns};
    if (size < kQuickSortMinimumSlots)
        sorter.Bubble(first, last);
    else
        sorter.Quick(first, last);
    if (withUndo) {
        SlotMoveList moves;
        for (SInt16 now = first; now <= last; now++) {
            // The record now at this index came from the other one: if permutation[4] is 1, the
            // move runs from slot 1 to slot 4. Records that stayed put are left out, and without
            // any moves no undo action is posted.
            const SInt16 from = permutation[size_t(now)];
            if (from == now)
                continue;
            SlotMove move{dock, 0, layer, dock, 0, layer};
            SInt16 ignored = 0;
            GetSlotPosition(dock, from, &move.sourcePosition, &ignored);
            GetSlotPosition(dock, now, &move.targetPosition, &ignored);
            moves.push_back(move);
        }
        if (!moves.empty())
            PostUndoAction(new TSlotMoveAction(kUndoSort, moves, true));
    }
    ClearHoverState();
    return noErr;
}
