/*
 * Counts, searches, repacks and resizes the grid of slots behind a DockHandle, whose positions are
 * 0-based rows and columns inside layers numbered from 1. Row and column variants share one
 * implementation, which takes an Axis saying which of the two it walks. Inserting, deleting,
 * rotating, cleaning up and growing all go through SetDockGridSize, which rewrites the counts in
 * place or relays the records from a copy of the handle. A line is inserted or deleted by
 * exchanging neighbouring slots, so the blank line is the one at the grid's end. Callers that pass
 * keepWindow as true resize the window themselves afterwards.
 */
#include "model/PXSlotGrid.h"

#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/PXDockShadows.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The macro yields what ReportError returns, so a call can stand as the condition of an if. Being
// a macro, it makes __LINE__ the line of the use.
#define REPORT(err) ReportError((err), "PXSlotGrid", __LINE__)

namespace {

// A place for which GetSlotRecord gives no record is not empty, so code that negates this test
// takes such a place for an occupied one.
bool EmptyAt(DockHandle dock, SInt16 row, SInt16 column, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
    return slot && slot->creator == kEmptySlotCode;
}

// Rows and columns seen from one side: a "line" is a row when columns are
// being removed and a column when rows are; "along" runs across the line.
struct Axis {
    // With lineIsRow true, Lines is the row count and Length the column count. On a dock of 2 rows
    // and 5 columns, kRows has 2 lines of length 5 and kColumns has 5 lines of length 2.
    bool lineIsRow;
    SInt16 Lines(DockHandle dock) const { return lineIsRow ? (*dock)->rows : (*dock)->columns; }
    SInt16 Length(DockHandle dock) const { return lineIsRow ? (*dock)->columns : (*dock)->rows; }
    // 0-based line and place along it.
    SInt16 Row(SInt16 line, SInt16 along) const { return lineIsRow ? line : along; }
    SInt16 Column(SInt16 line, SInt16 along) const { return lineIsRow ? along : line; }
    bool Empty(DockHandle dock, SInt16 layer, SInt16 line, SInt16 along) const {
        return EmptyAt(dock, Row(line, along), Column(line, along), layer);
    }
};
constexpr Axis kRows{true};
constexpr Axis kColumns{false};

// line1 counts from 1 and is lowered by one for the 0-based grid; the row and column wrappers
// below hand their argument on unchanged, so they count from 1 too.
SInt16 CountEmptyInLine(DockHandle dock, SInt16 layer, SInt16 line1, const Axis& axis) {
    if (!DockIsUsable(dock))
        return 0;
    SInt16 count = 0;
    for (SInt16 k = 0; k < axis.Length(dock); k++)
        count += axis.Empty(dock, layer, SInt16(line1 - 1), k) ? 1 : 0;
    return count;
}

// 1-based place of the first empty slot from position on (forward), or
// counted from the far end (backward); 0 when none.
SInt16 FindEmptyInLine(DockHandle dock, SInt16 layer, SInt16 line1, SInt16 position,
                       Boolean forward, const Axis& axis) {
    if (!DockIsUsable(dock))
        return 0;
    const SInt16 length = axis.Length(dock);
    if (forward) {
        // Places below 1 are skipped instead of refused, so a position of 0 or less searches the
        // whole line.
        for (SInt16 k = position; k <= length; k++) {
            if (k < 1)
                continue;
            if (axis.Empty(dock, layer, SInt16(line1 - 1), SInt16(k - 1)))
                return k;
        }
        return 0;
    }
    // Position counts from the far end here, but the result still counts from the start. On a line
    // of 5, position 2 begins at place 5 - 2 + 1 = 4 and goes down to 1.
    for (SInt16 k = SInt16(length - position + 1); k >= 1; k--) {
        if (k > length)
            continue;
        if (axis.Empty(dock, layer, SInt16(line1 - 1), SInt16(k - 1)))
            return k;
    }
    return 0;
}

// Turns two places along a line into the column and row pairs SwapSlots takes, column first. Both
// ends are on the same dock and layer.
OSStatus SwapAlong(DockHandle dock, SInt16 layer, SInt16 line, SInt16 a, SInt16 b, const Axis& axis,
                   Boolean appearanceTravels) {
    return SwapSlots(dock, axis.Column(line, a), axis.Row(line, a), layer, dock,
                     axis.Column(line, b), axis.Row(line, b), layer, true, appearanceTravels);
}

// Moves the slot at the 1-based place to the start or end of its line by
// exchanging neighbours; the slots passed over shift one place back.
OSStatus MoveToLineEnd(DockHandle dock, SInt16 layer, SInt16 line1, SInt16 place, Boolean toStart,
                       const Axis& axis) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Line and place arrive 1-based and are worked on 0-based. The place has to lie on the line,
    // because the loop ends only on reaching the end slot or on a failed exchange. Place 4 moved
    // to the start takes three exchanges: 3 with 2, 2 with 1, 1 with 0.
    const SInt16 line = SInt16(line1 - 1);
    const SInt16 end = toStart ? 0 : SInt16(axis.Length(dock) - 1);
    SInt16 k = SInt16(place - 1);
    while (k != end) {
        const SInt16 next = toStart ? SInt16(k - 1) : SInt16(k + 1);
        OSStatus err = SwapAlong(dock, layer, line, k, next, axis, true);
        if (err)
            return err;
        k = next;
    }
    return noErr;
}

// Gathers up to count empty slots at one end of a line while the items keep their order among
// themselves. atStart serves both as the search direction and as the end to move to.
OSStatus MakeRoomInLine(DockHandle dock, SInt16 layer, SInt16 line1, SInt16 count, Boolean atStart,
                        SInt16* made, const Axis& axis) {
    // A line can't give more room than it has empty slots, so the smaller number is used and
    // reported through made.
    const SInt16 n = std::min(count, CountEmptyInLine(dock, layer, line1, axis));
    for (SInt16 k = 1; k <= n; k++) {
        // After k - 1 rounds the first k - 1 places at that end are empty, so the search starts at
        // place k to find a new one. With A _ B _ and count 2 at the start, round 1 gives _ A B _
        // and round 2 finds place 4 and gives _ _ A B.
        const SInt16 found = FindEmptyInLine(dock, layer, line1, k, atStart, axis);
        if (!found)
            break;
        OSStatus err = MoveToLineEnd(dock, layer, line1, found, atStart, axis);
        if (err)
            return err;
    }
    if (made)
        *made = n;
    return noErr;
}

// Tells whether cutting count places off the start or end of each line would hit an item on this
// layer. A count above the line's length is limited to the length.
bool RemovedHoldItems(DockHandle dock, SInt16 layer, SInt16 count, Boolean atStart,
                      const Axis& axis) {
    if (!DockIsUsable(dock))
        return false;
    const SInt16 length = axis.Length(dock);
    for (SInt16 line = 0; line < axis.Lines(dock); line++) {
        for (SInt16 k = 0; k < count && k < length; k++) {
            const SInt16 along = atStart ? k : SInt16(length - 1 - k);
            if (!axis.Empty(dock, layer, line, along))
                return true;
        }
    }
    return false;
}

// Refills a layer from the copy over the kept places only: items of removed
// places are placed first where a gap would otherwise be kept.
OSStatus RepackLayerIntoKept(DockHandle dock, DockHandle copy, SInt16 layer, SInt16 count,
                             Boolean atStart, const Axis& axis) {
    const SInt16 lines = axis.Lines(dock);
    const SInt16 length = axis.Length(dock);
    // Removing places shortens each line but leaves the number of lines alone, so capacity is
    // lines times the shortened length.
    const SInt16 kept = SInt16(length - count);
    const long capacity = long(lines) * kept;
    // These are the gaps that can survive once each item has a place: 2 lines with 3 kept places
    // and 5 items leave 6 - 5 = 1. It has to be worked out before the layer is cleared below.
    long free = capacity - CountLayerItems(dock, layer);
    for (SInt16 line = 0; line < lines; line++) {
        for (SInt16 k = 0; k < length; k++) {
            SInt16 index = 0;
            if (GetSlotIndex(dock, MakeSlotPosition(axis.Row(line, k), axis.Column(line, k)), layer,
                             &index))
                ClearVacatedSlot(dock, index);
        }
    }
    // When places go from the start, the kept ones begin at index count, since the grid itself has
    // not shrunk yet.
    const SInt16 firstKept = atStart ? count : 0;
    long placed = 0, pending = 0;
    auto place = [&](SInt16 line, SInt16 k) -> OSStatus {
        // Besides stopping at a full layer, this keeps the division below from running with kept
        // at 0, because capacity is then 0 as well.
        if (placed >= capacity)
            return noErr;
        const SInt16 targetLine = SInt16(placed / kept);
        const SInt16 targetAlong = SInt16(firstKept + placed % kept);
        placed++;
        return MoveSlotRecord(copy, axis.Column(line, k), axis.Row(line, k), layer, dock,
                              axis.Column(targetLine, targetAlong),
                              axis.Row(targetLine, targetAlong), layer, true);
    };
    for (SInt16 line = 0; line < lines; line++) {
        for (SInt16 k = 0; k < length; k++) {
            const bool removed = atStart ? k < count : k >= kept;
            const bool empty = axis.Empty(copy, layer, line, k);
            OSStatus err = noErr;
            if (removed && !empty) {
                pending++;
                err = place(line, k);
            } else if (!removed && !empty) {
                err = place(line, k);
            } else if (!removed) {
                // An item from a removed place pushed the later ones along by one; dropping a gap
                // here makes up for that, so the items after it return to their former places.
                if (pending > 0)
                    pending--;
                else if (free > 0) {
                    // Gaps are copied only while free lasts, otherwise they would take places that
                    // items still to come need.
                    free--;
                    err = place(line, k);
                }
            }
            if (err)
                return err;
        }
    }
    return noErr;
}

// Works in two steps: first each line shifts its items away from the removed end using its own
// gaps, then a layer that still has items there is refilled across lines. The grid keeps its size;
// SetDockGridSize cuts it afterwards.
OSStatus RepackBeforeRemoving(DockHandle dock, SInt16 count, Boolean atStart, const Axis& axis) {
    if (!DockIsUsable(dock))
        return paramErr;
    bool anyNeeded = false;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        if (!RemovedHoldItems(dock, layer, count, atStart, axis))
            continue;
        anyNeeded = true;
        for (SInt16 line = 1; line <= axis.Lines(dock); line++) {
            OSStatus err = MakeRoomInLine(dock, layer, line, count, atStart, nullptr, axis);
            if (err)
                return err;
        }
    }
    // With no item at risk on a layer, the dock is left untouched and no copy is made.
    if (!anyNeeded)
        return noErr;
    // HandToHand replaces the variable's handle by one on a duplicate, so dock itself stays valid.
    // The copy is made after the shifting above, as the refill has to start from the shifted
    // lines.
    Handle copy = reinterpret_cast<Handle>(dock);
    OSErr err = HandToHand(&copy);
    if (err)
        return err;
    DockHandle old = reinterpret_cast<DockHandle>(copy);
    OSStatus status = noErr;
    // The test is repeated because the first step may have freed the removed places of a layer;
    // such a layer keeps its gaps as they are.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount && !status; layer++) {
        if (RemovedHoldItems(dock, layer, count, atStart, axis))
            status = RepackLayerIntoKept(dock, old, layer, count, atStart, axis);
    }
    DisposeHandle(copy);
    return status;
}

// Where the new slot (row, column) of a layer comes from in the old grid;
// false when it is a new slot.
bool OldPlaceOf(const DockRecord& old, const DockRecord& now, SInt16 row, SInt16 column,
                Boolean transpose, Boolean atTopLeft, SInt16* oldRow, SInt16* oldColumn) {
    // Computed as long so that a place before the old grid stays negative and fails the range test
    // at the end.
    long r = row, c = column;
    // Transposing swaps the coordinates, so new row 2, column 0 comes from old row 0, column 2. It
    // takes precedence over atTopLeft.
    if (transpose) {
        r = column;
        c = row;
    } else if (atTopLeft) {
        // The size difference shifts the old grid against the new one. Growing from 2 to 3 rows
        // makes new row 0 old row -1, a new slot, and new row 1 old row 0. Shrinking from 3 to 2
        // makes new row 0 old row 1, so old row 0 is dropped.
        r -= now.rows - old.rows;
        c -= now.columns - old.columns;
    }
    *oldRow = SInt16(r);
    *oldColumn = SInt16(c);
    return r >= 0 && r < old.rows && c >= 0 && c < old.columns;
}

// These three docks have their direction in the preferences, so a transposed grid has to flip it
// there. For another dock nothing happens.
void InvertAutomaticDockDirection(DockHandle dock) {
    if (dock == gProcessDock)
        gPrefs.ProcessDockDirection = !gPrefs.ProcessDockDirection;
    else if (dock == gVolumeDock)
        gPrefs.VolumeDockDirection = !gPrefs.VolumeDockDirection;
    else if (dock == gWindowDock)
        gPrefs.WindowDockDirection = !gPrefs.WindowDockDirection;
}

// Lays the slots of the old copy out in the dock's new grid: each new slot
// takes its old record whole, or is cleared. Plain copies; nothing can fail.
std::vector<bool> RelaySlots(DockHandle dock, DockHandle copy, Boolean transpose,
                             Boolean atTopLeft) {
    // The dock must already have its new counts and size while the copy still has the old ones, as
    // the indexes on each side are computed from its own handle.
    const DockRecord old = **copy;
    const DockRecord now = **dock;
    // Has one entry for each old slot index. Slots left false are the ones ReleaseUntakenSlots has
    // to deal with.
    std::vector<bool> taken(size_t(old.slotCount), false);
    for (SInt16 layer = 1; layer <= now.layerCount; layer++) {
        for (SInt16 row = 0; row < now.rows; row++) {
            for (SInt16 column = 0; column < now.columns; column++) {
                SInt16 index = 0, oldIndex = 0, oldRow = 0, oldColumn = 0;
                GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index);
                if (layer <= old.layerCount &&
                    OldPlaceOf(old, now, row, column, transpose, atTopLeft, &oldRow, &oldColumn) &&
                    GetSlotIndex(copy, MakeSlotPosition(oldRow, oldColumn), layer, &oldIndex)) {
                    // The bytes are copied whole, so whatever the record refers to now belongs to
                    // the dock's slot. The mark below keeps the copy's record from being released
                    // as well.
                    std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, index)),
                                GetSlotRecordAtIndex(copy, oldIndex), sizeof(SlotRecord));
                    taken[size_t(oldIndex)] = true;
                } else {
                    // After the handle was resized, this slot holds either an unrelated old record
                    // or uninitialised bytes, so it can't be left as it is.
                    ClearSlot(dock, index, true);
                }
            }
        }
    }
    return taken;
}

// Releases what the old records no new slot took own, and drops the undo
// actions about them (always for removed layers, else unless kept).
OSStatus ReleaseUntakenSlots(DockHandle dock, DockHandle copy, const std::vector<bool>& taken,
                             Boolean keepUndo) {
    // The first error is kept and the loop goes on, so that one failure does not leave the
    // remaining records unreleased.
    OSStatus first = noErr;
    for (SInt16 i = 0; i < SInt16(taken.size()); i++) {
        if (taken[size_t(i)])
            continue;
        SlotPosition position = 0;
        SInt16 layer = 0;
        // The position is read from the copy, whose old counts still fit index i; the dock's index
        // i may by now be a different place.
        GetSlotPosition(copy, i, &position, &layer);
        if ((layer > (*dock)->layerCount || !keepUndo) && gDockUndoer)
            gDockUndoer->PurgeSlotActions(dock, position, layer);
        OSStatus err = RemoveSlotAtIndex(copy, i, true, false);
        if (!first)
            first = err;
    }
    return first;
}

// A shrink with repacking must keep every item: each layer's items fit.
bool ItemsFit(DockHandle dock, SInt16 columns, SInt16 rows, SInt16 layers) {
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        const SInt16 items = CountLayerItems(dock, layer);
        // A layer that disappears must hold nothing; one that stays may hold at most columns times
        // rows items. 7 items don't fit 3 by 2. The product is taken as long so it can't overflow
        // SInt16.
        if (layer > layers ? items > 0 : long(items) > long(columns) * rows)
            return false;
    }
    return true;
}

} // namespace

// ---- Queries ----

SInt16 CountLayerItems(DockHandle dock, SInt16 layer) {
    // An unusable dock and a layer without records both give 0, so a result of 0 does not prove
    // that the layer exists.
    if (!DockIsUsable(dock))
        return 0;
    SInt16 count = 0;
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
            if (!slot)
                return 0;
            if (slot->creator != kEmptySlotCode)
                count++;
        }
    }
    return count;
}

namespace {

// Does not test the dock itself; both callers have passed Ordinary before.
SInt16 MostLayerItems(DockHandle dock) {
    SInt16 most = 0;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        most = std::max(most, CountLayerItems(dock, layer));
    return most;
}

bool Ordinary(DockHandle dock) {
    return DockIsUsable(dock) && (*dock)->kind == kOrdinaryDockType;
}

// 1 + the highest line (row or column) that holds an item on any layer.
SInt16 UsedLines(DockHandle dock, const Axis& axis) {
    // Runs from the last line backwards, so the first item met settles the answer. Gaps before it
    // count as used, and a dock without items gives 0.
    for (SInt16 line = SInt16(axis.Lines(dock) - 1); line >= 0; line--) {
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
            for (SInt16 k = 0; k < axis.Length(dock); k++) {
                if (!axis.Empty(dock, layer, line, k))
                    return SInt16(line + 1);
            }
        }
    }
    return 0;
}

// Scans rows left to right, or columns top to bottom when byColumn is set, and stops at the first
// slot that passes the test. When none passes, the result is paramErr, the same as for bad
// arguments, and position is left unset.
template <typename Test>
OSStatus FindFirst(DockHandle dock, SInt16 layer, bool byColumn, SlotPosition* position,
                   Test test) {
    if (!DockIsUsable(dock) || !position)
        return paramErr;
    const Axis& axis = byColumn ? kColumns : kRows;
    for (SInt16 line = 0; line < axis.Lines(dock); line++) {
        for (SInt16 k = 0; k < axis.Length(dock); k++) {
            const SlotPosition at = MakeSlotPosition(axis.Row(line, k), axis.Column(line, k));
            const SlotRecord* slot = GetSlotRecord(dock, at, layer);
            if (slot && test(*slot)) {
                *position = at;
                return noErr;
            }
        }
    }
    return paramErr;
}

} // namespace

OSStatus GetRowsNeeded(DockHandle dock, SInt16* rows) {
    if (!Ordinary(dock) || !rows)
        return paramErr;
    // Keeps the division from meeting 0. The rounding goes up: 10 items on the fullest layer and 4
    // columns need (10 + 3) / 4 = 3 rows.
    const SInt16 columns = std::max<SInt16>((*dock)->columns, 1);
    *rows = SInt16((MostLayerItems(dock) + columns - 1) / columns);
    return noErr;
}

// The counterpart with the rows held fixed: 7 items in 3 rows need (7 + 2) / 3 = 3 columns, and a
// dock without items needs 0.
OSStatus GetColumnsNeeded(DockHandle dock, SInt16* columns) {
    if (!Ordinary(dock) || !columns)
        return paramErr;
    const SInt16 rows = std::max<SInt16>((*dock)->rows, 1);
    *columns = SInt16((MostLayerItems(dock) + rows - 1) / rows);
    return noErr;
}

// Unlike GetColumnsNeeded this looks at where items lie, not how many there are: one item in
// column index 4 makes 5 used columns.
OSStatus GetUsedColumnCount(DockHandle dock, SInt16* count) {
    if (!Ordinary(dock) || !count)
        return paramErr;
    *count = UsedLines(dock, kColumns);
    return noErr;
}

OSStatus GetUsedRowCount(DockHandle dock, SInt16* count) {
    if (!Ordinary(dock) || !count)
        return paramErr;
    *count = UsedLines(dock, kRows);
    return noErr;
}

OSStatus FindFirstFilledSlot(DockHandle dock, SInt16 layer, SlotPosition* position) {
    return FindFirst(dock, layer, false, position,
                     [](const SlotRecord& slot) { return slot.creator != kEmptySlotCode; });
}

OSStatus FindFirstSelectedSlotByRow(DockHandle dock, SInt16 layer, SlotPosition* position) {
    return FindFirst(dock, layer, false, position,
                     [](const SlotRecord& slot) { return slot.selected != 0; });
}

OSStatus FindFirstSelectedSlotByColumn(DockHandle dock, SInt16 layer, SlotPosition* position) {
    return FindFirst(dock, layer, true, position,
                     [](const SlotRecord& slot) { return slot.selected != 0; });
}

// Walks the slot records of all layers by index. An unusable dock is reported as not empty.
Boolean IsDockEmpty(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
        if (GetSlotRecordAtIndex(dock, i)->creator != kEmptySlotCode)
            return false;
    }
    return true;
}

Boolean IsLayerEmpty(DockHandle dock, SInt16 layer) {
    return DockIsUsable(dock) && CountLayerItems(dock, layer) == 0;
}

// An unusable dock is neither full nor empty here, so one answer can't be taken as the opposite of
// the other.
Boolean IsLayerFull(DockHandle dock, SInt16 layer) {
    return DockIsUsable(dock) && CountLayerItems(dock, layer) == (*dock)->columns * (*dock)->rows;
}

OSStatus FindSlotWithTypeCreator(DockHandle dock, SlotPosition start, SInt16 layer, OSType type,
                                 OSType creator, SlotPosition* position) {
    if (!DockIsUsable(dock) || !position)
        return paramErr;
    // The search walks raw indexes and relies on one layer's slots lying next to each other:
    // columns times rows of them from the layer's position (0, 0). With 4 columns, 3 rows and a
    // first index of 12, the last is 23.
    SInt16 first = 0, last = 0;
    const SlotPosition layerStart = MakeSlotPosition(0, 0);
    if (!GetSlotIndex(dock, layerStart, layer, &first))
        return paramErr;
    last = SInt16(first + (*dock)->columns * (*dock)->rows - 1);
    SInt16 index = 0;
    // A start outside the grid means searching the whole layer. With a valid start the search does
    // not wrap, so slots before it are not looked at.
    if (!GetSlotIndex(dock, start, layer, &index))
        index = first;
    for (; index <= last; index++) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (slot && slot->fileType == type && slot->creator == creator) {
            SInt16 foundLayer = 0;
            return GetSlotPosition(dock, index, position, &foundLayer) ? noErr : paramErr;
        }
    }
    return paramErr;
}

// Asks for kEmptySlotCode as both type and creator, whereas EmptyAt looks at the creator only.
OSStatus FindEmptySlot(DockHandle dock, SlotPosition start, SInt16 layer, SlotPosition* position) {
    return FindSlotWithTypeCreator(dock, start, layer, kEmptySlotCode, kEmptySlotCode, position);
}

namespace {

void StepInDirection(SInt16 direction, SInt16* row, SInt16* column) {
    switch (direction) {
    case kLineDown:
        (*row)++;
        break;
    case kLineRight:
        (*column)++;
        break;
    case kLineLeft:
        (*column)--;
        break;
    // A direction other than the three named ones counts as up, so this function has no error
    // case.
    default:
        (*row)--;
        break;
    }
}

} // namespace

OSStatus CountEmptySlotsInDirection(DockHandle dock, SlotPosition position, SInt16 layer,
                                    SInt16 direction, SInt16* count) {
    if (!DockIsUsable(dock) || !count)
        return paramErr;
    *count = 0;
    SInt16 row = SlotPositionRow(position), column = SlotPositionColumn(position);
    // The given position is included, and the walk goes on past items until no record is found. So
    // this counts all the empty slots out to the edge, not just the adjoining ones; a start
    // outside the grid gives 0.
    while (GetSlotRecord(dock, MakeSlotPosition(row, column), layer)) {
        if (EmptyAt(dock, row, column, layer))
            (*count)++;
        StepInDirection(direction, &row, &column);
    }
    return noErr;
}

SInt16 CountEmptySlotsInRow(DockHandle dock, SInt16 layer, SInt16 row) {
    return CountEmptyInLine(dock, layer, row, kRows);
}

SInt16 CountEmptySlotsInColumn(DockHandle dock, SInt16 layer, SInt16 column) {
    return CountEmptyInLine(dock, layer, column, kColumns);
}

SInt16 FindEmptySlotInRow(DockHandle dock, SInt16 layer, SInt16 row, SInt16 position,
                          Boolean forward) {
    return FindEmptyInLine(dock, layer, row, position, forward, kRows);
}

SInt16 FindEmptySlotInColumn(DockHandle dock, SInt16 layer, SInt16 column, SInt16 position,
                             Boolean forward) {
    return FindEmptyInLine(dock, layer, column, position, forward, kColumns);
}

// Removing columns shortens each row, which is why the rows are the lines here; for removed rows
// it is the other way round.
Boolean RemovedColumnsHoldItems(DockHandle dock, SInt16 layer, SInt16 count, Boolean atStart) {
    return RemovedHoldItems(dock, layer, count, atStart, kRows);
}

Boolean RemovedRowsHoldItems(DockHandle dock, SInt16 layer, SInt16 count, Boolean atStart) {
    return RemovedHoldItems(dock, layer, count, atStart, kColumns);
}

OSStatus FindNextSlotInDirection(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 key,
                                 SlotPosition* found, SInt16* foundLayer) {
    if (!DockIsUsable(dock) || !found || !foundLayer)
        return paramErr;
    const SInt16 rows = (*dock)->rows, columns = (*dock)->columns;
    SInt16 row = SlotPositionRow(position), column = SlotPositionColumn(position);
    // Without a slot to start from, the walk enters at an edge and runs against the arrow pressed.
    // The start is set one place outside the grid, so the first step lands on the edge slot: with
    // 3 rows and 4 columns, kArrowRight starts at (2, 4) and tests (2, 3) first.
    if (!GetSlotRecord(dock, position, layer)) {
        switch (key) {
        case kArrowUp: // walks down column 0 from above row 0
            row = -1, column = 0, key = kArrowDown;
            break;
        case kArrowRight: // walks left along the last row
            row = SInt16(rows - 1), column = columns, key = kArrowLeft;
            break;
        case kArrowDown: // walks up the last column
            row = rows, column = SInt16(columns - 1), key = kArrowUp;
            break;
        case kArrowLeft: // walks right along row 0
            row = 0, column = -1, key = kArrowRight;
            break;
        default:
            return paramErr;
        }
    }
    // Steps before it tests, so the starting slot is never its own answer. Empty slots are passed
    // over, and the grid's edge ends the search with paramErr instead of wrapping.
    for (;;) {
        switch (key) {
        case kArrowUp:
            row--;
            break;
        case kArrowDown:
            row++;
            break;
        case kArrowLeft:
            column--;
            break;
        case kArrowRight:
            column++;
            break;
        default:
            return paramErr;
        }
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
        if (!slot)
            return paramErr;
        if (slot->creator != kEmptySlotCode) {
            *found = MakeSlotPosition(row, column);
            *foundLayer = layer;
            return noErr;
        }
    }
}

// ---- Repacking ----

OSStatus MoveSlotToRowEnd(DockHandle dock, SInt16 layer, SInt16 row, SInt16 column,
                          Boolean toStart) {
    return MoveToLineEnd(dock, layer, row, column, toStart, kRows);
}

// Row and column trade roles against MoveSlotToRowEnd: the column is the line and the row the
// place on it, both counted from 1.
OSStatus MoveSlotToColumnEnd(DockHandle dock, SInt16 layer, SInt16 column, SInt16 row,
                             Boolean toStart) {
    return MoveToLineEnd(dock, layer, column, row, toStart, kColumns);
}

OSStatus MakeRoomInRow(DockHandle dock, SInt16 layer, SInt16 row, SInt16 count, Boolean atStart,
                       SInt16* made) {
    return MakeRoomInLine(dock, layer, row, count, atStart, made, kRows);
}

OSStatus MakeRoomInColumn(DockHandle dock, SInt16 layer, SInt16 column, SInt16 count,
                          Boolean atStart, SInt16* made) {
    return MakeRoomInLine(dock, layer, column, count, atStart, made, kColumns);
}

OSStatus RepackBeforeRemovingColumns(DockHandle dock, SInt16 count, Boolean atStart) {
    return RepackBeforeRemoving(dock, count, atStart, kRows);
}

OSStatus RepackBeforeRemovingRows(DockHandle dock, SInt16 count, Boolean atStart) {
    return RepackBeforeRemoving(dock, count, atStart, kColumns);
}

// ---- Changes ----

namespace {

// The window takes the grid's size keeping its top-left corner, or, when
// the grid grew or shrank at its top left, its bottom-right corner.
void WindowFollowsGrid(DockHandle dock, Boolean atTopLeft) {
    // The old bounds have to be read before the resize, since the bottom-right corner can't be
    // recovered from the new ones. The window must exist, which the caller checks.
    Rect before{0, 0, 0, 0}, after{0, 0, 0, 0};
    WindowRef window = GetDockWindowRef((*dock)->window);
    GetWindowBounds(window, kWindowStructureRgn, &before);
    ResizeDockWindow(dock, !atTopLeft);
    if (!atTopLeft)
        return;
    GetWindowBounds(window, kWindowStructureRgn, &after);
    // Point stores the vertical value first. An old bottom of 300 and a new height of 250 give a
    // top of 50, which leaves the bottom edge where it was.
    const Point topLeft{SInt16(before.bottom - (after.bottom - after.top)),
                        SInt16(before.right - (after.right - after.left))};
    MoveDockWindowOnScreen(dock, topLeft, false, false);
    DrawDockWindow(dock);
}

} // namespace

OSStatus SetDockGridSize(DockHandle dock, SInt16 columns, SInt16 rows, SInt16 layers,
                         Boolean transpose, Boolean atTopLeft, Boolean keepWindow, Boolean keepUndo,
                         Boolean repackFirst) {
    if (!DockIsUsable(dock) || !DockGridCountsAcceptable(columns, rows, layers))
        return paramErr;
    // Checked before anything is changed, so a refusal leaves the dock as it was.
    if (repackFirst && !ItemsFit(dock, columns, rows, layers))
        return paramErr;
    // Repacking has to come first: it needs the old counts to know which places are about to go.
    if (repackFirst) {
        OSStatus err = noErr;
        if (rows < (*dock)->rows)
            err = RepackBeforeRemovingRows(dock, SInt16((*dock)->rows - rows), atTopLeft);
        else if (columns < (*dock)->columns)
            err = RepackBeforeRemovingColumns(dock, SInt16((*dock)->columns - columns), atTopLeft);
        if (REPORT(err))
            return err;
    }
    const long slotCount = long(columns) * rows * layers;
    // With an unchanged number of slots the records stay at their indexes and only the counts
    // change, so items may show at another row and column. A transposition can't take this way
    // even though its count is equal, as each record needs its mirrored place.
    if (!transpose && slotCount == (*dock)->slotCount) {
        (*dock)->columns = columns;
        (*dock)->rows = rows;
        (*dock)->layerCount = layers;
    } else {
        Handle copy = reinterpret_cast<Handle>(dock);
        OSErr err = HandToHand(&copy);
        if (REPORT(err))
            return err;
        // The copy has to exist before this, because shrinking the handle cuts records off. The
        // counts are written only once the new size is certain; on failure they still match the
        // old block.
        SetHandleSize(reinterpret_cast<Handle>(dock), DockHandleSize(slotCount));
        err = MemError();
        if (REPORT(err)) {
            DisposeHandle(copy);
            return err;
        }
        (*dock)->columns = columns;
        (*dock)->rows = rows;
        (*dock)->layerCount = layers;
        (*dock)->slotCount = SInt16(slotCount);
        if (transpose)
            InvertAutomaticDockDirection(dock);
        DockHandle old = reinterpret_cast<DockHandle>(copy);
        const std::vector<bool> taken = RelaySlots(dock, old, transpose, atTopLeft);
        // An error here is reported but not returned, as the new grid is already complete. It must
        // run before the copy is disposed, since disposing frees the block but not what the
        // untaken records own.
        REPORT(ReleaseUntakenSlots(dock, old, taken, keepUndo));
        DisposeHandle(copy);
    }
    // A transposition leaves the window alone here; RotateGrid resizes it once the title bar has
    // turned too.
    if (!transpose && !keepWindow && (*dock)->window)
        WindowFollowsGrid(dock, atTopLeft);
    OSStatus err = SetDockDirty(dock, true);
    ClearHoverState();
    return err;
}

namespace {

// Keeps screen updates suspended for the life of the object.
struct ScreenUpdatesSuspended {
    ScreenUpdatesSuspended() { SuspendScreenUpdates(); }
    // Resuming in the destructor covers the early error returns of the functions that hold such an
    // object.
    ~ScreenUpdatesSuspended() { ResumeScreenUpdates(); }
};

OSStatus InsertLine(DockHandle dock, SInt16 at, const Axis& axis) {
    if (!DockIsUsable(dock))
        return paramErr;
    ScreenUpdatesSuspended suspended;
    // Taken by value, so d still gives the old counts after the grid has grown.
    const DockRecord d = **dock;
    OSStatus err = axis.lineIsRow ? SetDockGridSize(dock, d.columns, SInt16(d.rows + 1),
                                                    d.layerCount, false, false, true, false, false)
                                  : SetDockGridSize(dock, SInt16(d.columns + 1), d.rows,
                                                    d.layerCount, false, false, true, false, false);
    if (REPORT(err))
        return err;
    // The new line is the last; exchanging it back one line at a time.
    const SInt16 last = axis.lineIsRow ? d.rows : d.columns;
    // The exchanges run at right angles to the inserted line: for a new row, each column is walked
    // and slots are exchanged along it.
    const Axis& across = axis.lineIsRow ? kColumns : kRows;
    for (SInt16 layer = 1; layer <= d.layerCount && !err; layer++) {
        for (SInt16 line = 0; line < across.Lines(dock) && !err; line++) {
            // The old count is also the index of the new last line. With 3 rows and at = 1, the
            // blank slot goes from 3 to 2 to 1 and the old rows 1 and 2 become 2 and 3. An at
            // beyond the last line leaves the new one at the end.
            for (SInt16 k = last; k > at && k > 0 && !err; k--)
                err = SwapAlong(dock, layer, line, k, SInt16(k - 1), across, true);
        }
    }
    if (REPORT(err))
        return err;
    ResizeDockWindow(dock, true);
    return SetAllLayersNeedArranging(dock, true);
}

OSStatus DeleteLine(DockHandle dock, SInt16 at, const Axis& axis) {
    if (!DockIsUsable(dock))
        return paramErr;
    const DockRecord d = **dock;
    const SInt16 count = axis.lineIsRow ? d.rows : d.columns;
    // The last remaining row or column can't be deleted, so the grid never drops to 0 lines this
    // way.
    if (count <= 1 || at < 0 || at >= count)
        return paramErr;
    ScreenUpdatesSuspended suspended;
    const Axis& across = axis.lineIsRow ? kColumns : kRows;
    bool removedItem = false;
    OSStatus err = noErr;
    for (SInt16 layer = 1; layer <= d.layerCount && !err; layer++) {
        for (SInt16 line = 0; line < across.Lines(dock) && !err; line++) {
            const SlotPosition position =
                MakeSlotPosition(across.Row(line, at), across.Column(line, at));
            // The slot is emptied before it is moved, so the exchanges below carry a blank to the
            // end and the resize cuts off only blanks. Only a slot that held an item counts for
            // the sound.
            if (IsSlotEmpty(dock, position, layer)) {
                SInt16 index = 0;
                if (GetSlotIndex(dock, position, layer, &index))
                    err = ClearSlot(dock, index, false);
            } else {
                removedItem = true;
                err = RemoveSlot(dock, position, layer, false, false);
            }
            // With 4 rows and at = 1, row 1 changes places with 2 and then 3. The later rows move
            // up in order and the blank one ends as row 3, the one that is cut off.
            for (SInt16 k = at; k + 1 < count && !err; k++)
                err = SwapAlong(dock, layer, line, k, SInt16(k + 1), across, true);
        }
    }
    if (!err)
        err = axis.lineIsRow ? SetDockGridSize(dock, d.columns, SInt16(d.rows - 1), d.layerCount,
                                               false, false, true, false, false)
                             : SetDockGridSize(dock, SInt16(d.columns - 1), d.rows, d.layerCount,
                                               false, false, true, false, false);
    if (REPORT(err))
        return err;
    // The grid change was told to leave the window alone, so the window takes its new size in one
    // go here.
    ResizeDockWindow(dock, true);
    SetAllLayersNeedArranging(dock, true);
    if (removedItem && gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIR"));
    return noErr;
}

} // namespace

// The column counts from 0 and is the index the new one gets, unlike the 1-based lines of the
// counting and repacking calls above.
OSStatus InsertDockColumn(DockHandle dock, SInt16 column) {
    return InsertLine(dock, column, kColumns);
}

OSStatus InsertDockRow(DockHandle dock, SInt16 row) {
    return InsertLine(dock, row, kRows);
}

OSStatus DeleteDockColumn(DockHandle dock, SInt16 column) {
    return DeleteLine(dock, column, kColumns);
}

OSStatus DeleteDockRow(DockHandle dock, SInt16 row) {
    return DeleteLine(dock, row, kRows);
}

namespace {

// Slot styles that have a horizontal and a vertical variant.
struct StylePair {
    // A style is read as this small number but set by the four-character code beside it, so the
    // table translates as well as turns. Styles not listed stay as they are.
    UInt8 stored;
    OSType becomes;
};
constexpr StylePair kRotatedStyles[] = {
    {5, FourCC("StG3")},  {6, FourCC("StG4")},  {7, FourCC("StG1")},  {8, FourCC("StG2")},
    {13, FourCC("St10")}, {14, FourCC("StG9")}, {15, FourCC("St13")}, {16, FourCC("St14")},
    {17, FourCC("St11")}, {18, FourCC("St12")}, {21, FourCC("St18")}, {22, FourCC("St17")}};

OSStatus RotateLayerStyles(DockHandle dock) {
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        UInt8 style = 0;
        // A layer whose style can't be read is passed over, and the rest are still turned.
        if (GetLayerSlotStyle(dock, layer, &style))
            continue;
        for (const StylePair& pair : kRotatedStyles) {
            if (pair.stored != style)
                continue;
            OSStatus err =
                SetLayerEnumProperty(dock, layer, FourCC("pSTY"), pair.becomes, true, true, true);
            if (err)
                return err;
            break;
        }
    }
    return noErr;
}

} // namespace

namespace {

// Where the dock and its tile and drawer sit; a rotation keeps them.
struct DockPlacementFields {
    SInt16 drawerScreenEdge;
    Point minimisedPosition;
    UInt8 minimisedOffsetType;
    Point minimisedOffset;
    Point position;
    UInt8 offsetType;
    Point offset;
    SInt16 drawerPosition;
    UInt8 drawerOffsetType;
    SInt16 drawerOffset;
};

DockPlacementFields GetPlacementFields(const DockRecord& d) {
    // The values are matched to the members by order alone, so a new field has to go into the
    // struct, this list and PutPlacementFields at matching places.
    return {d.drawerScreenEdge, d.minimisedPosition, d.minimisedOffsetType,
            d.minimisedOffset,  d.position,          d.offsetType,
            d.offset,           d.drawerPosition,    d.drawerOffsetType,
            d.drawerOffset};
}

void PutPlacementFields(DockRecord& d, const DockPlacementFields& f) {
    d.drawerScreenEdge = f.drawerScreenEdge;
    d.minimisedPosition = f.minimisedPosition;
    d.minimisedOffsetType = f.minimisedOffsetType;
    d.minimisedOffset = f.minimisedOffset;
    d.position = f.position;
    d.offsetType = f.offsetType;
    d.offset = f.offset;
    d.drawerPosition = f.drawerPosition;
    d.drawerOffsetType = f.drawerOffsetType;
    d.drawerOffset = f.drawerOffset;
}

// The side a quarter turn gives the layer tabs (stored 1 top, 2 bottom, 3
// left, 4 right) or the item name (1 bottom, 2 top, 3 left, 4 right): top
// and left change places, and so do bottom and right. Only the sides stored
// as 2 and 1 (or anything else) differ between the two.
OSType RotatedSide(UInt8 stored, OSType fromSecond, OSType fromOther) {
    // fromSecond answers for a stored 2, fromOther for 1 and unknown values. For the tabs, 1 gives
    // Left and 2 gives Rigt; for the item name, 1 gives Rigt and 2 gives Left.
    switch (stored) {
    case 2:
        return fromSecond;
    case 3:
        return FourCC("Top ");
    case 4:
        return FourCC("Botm");
    default:
        return fromOther;
    }
}

// The tabs and the item name turn with the dock; the rotation's own undo
// turns them back.
OSStatus RotateSides(DockHandle dock) {
    // This reference points into the handle's block, so it is used only up to the first property
    // call. Afterwards the record is read through the handle again, since a relocatable block may
    // have moved.
    const DockRecord& d = **dock;
    OSStatus err = noErr;
    if (d.layerTabs && !d.isDrawer)
        err = SetDockEnumProperty(dock, FourCC("pLTP"),
                                  RotatedSide(d.layerTabPosition, FourCC("Rigt"), FourCC("Left")),
                                  true);
    if (!err && (*dock)->currentItemName)
        err = SetDockEnumProperty(
            dock, FourCC("pNBP"),
            RotatedSide((*dock)->currentItemNamePosition, FourCC("Left"), FourCC("Rigt")), true);
    return err;
}

// Columns become rows, the layers' directional styles and the title bar turn
// with them.
OSStatus RotateGrid(DockHandle dock) {
    OSStatus err = RotateSides(dock);
    // Rows and columns are passed in each other's place along with the transpose flag; without the
    // flag the equal slot count would leave the records at their old indexes.
    if (!err)
        err = SetDockGridSize(dock, (*dock)->rows, (*dock)->columns, (*dock)->layerCount, true,
                              false, false, false, false);
    if (!err)
        err = RotateLayerStyles(dock);
    if (err)
        return err;
    (*dock)->titlebarPosition = (*dock)->titlebarPosition ? 0 : 1;
    if (!(*dock)->window)
        return noErr;
    err = ResizeDockWindow(dock, true);
    return err ? err : UpdateDockShadow(dock);
}

} // namespace

// A minimised tile only turns its name; a full dock turns its grid and
// stays where it was.
OSStatus RotateDock(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Recorded before the lock is tested, so the request is recorded even for a locked dock that
    // does not turn.
    if (OSStatus err = RecordRotateDock(dock))
        return err;
    if ((*dock)->locked || (*dock)->fileReadOnly)
        return ShowDockLockedAlert(dock);
    ResetHoverTracking();
    if ((*dock)->minimised && !(*dock)->isDrawer) {
        (*dock)->minimisedDockRotated = !(*dock)->minimisedDockRotated;
        return ResizeDockWindow(dock, true);
    }
    SaveDockWindowBounds(dock, false);
    // Read after the window bounds were saved and put back after the grid has turned, so whatever
    // the turn writes to these fields does not last. PlaceDockWindow then works from the restored
    // values.
    const DockPlacementFields placement = GetPlacementFields(**dock);
    ScreenUpdatesSuspended suspended;
    OSStatus err = RotateGrid(dock);
    if (REPORT(err))
        return err;
    PutPlacementFields(**dock, placement);
    if ((*dock)->window && REPORT(err = PlaceDockWindow(dock, false, false)))
        return err;
    return SetAllLayersNeedArranging(dock, true);
}

OSStatus CleanUpLayer(DockHandle dock, SInt16 layer) {
    SInt16 first = 0;
    if (!DockIsUsable(dock) || !GetSlotIndex(dock, MakeSlotPosition(0, 0), layer, &first))
        return paramErr;
    if (OSStatus err = RecordCleanUpLayer(dock, layer))
        return err;
    const SInt16 size = SInt16((*dock)->columns * (*dock)->rows);
    // Items are copied over empty slots and the emptied ends cleared: the
    // elements kept for the empty slots are given up before they are lost.
    for (SInt16 index = first; index < first + size; index++)
        if (GetSlotRecordAtIndex(dock, index)->creator == kEmptySlotCode)
            ReleaseKeptElement(GetSlotRecordAtIndex(dock, index)->slotElement);
    SlotMoveList moves;
    SInt16 next = first;
    // Items close up towards the layer's first slot in index order. With _ A _ B, A goes from 1 to
    // 0 and B from 3 to 1, and slots 2 and 3 are cleared afterwards. As next never passes index, a
    // copy only overwrites an empty slot or one whose item has already moved.
    for (SInt16 index = first; index < first + size; index++) {
        if (GetSlotRecordAtIndex(dock, index)->creator == kEmptySlotCode)
            continue;
        if (index != next)
            std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, next)),
                        GetSlotRecordAtIndex(dock, index), sizeof(SlotRecord));
        // An item that stays where it is gets an entry as well, with equal source and target, so
        // the undo action covers every item of the layer.
        SlotMove move{dock, 0, layer, dock, 0, layer};
        SInt16 ignored = 0;
        GetSlotPosition(dock, index, &move.sourcePosition, &ignored);
        GetSlotPosition(dock, next, &move.targetPosition, &ignored);
        UpdateSlotWindowsLocation(dock, move.targetPosition, layer);
        moves.push_back(move);
        next++;
    }
    // From next on the slots hold leftover copies of moved records or old empty ones, so the loop
    // clears them to keep an item from appearing twice.
    for (SInt16 index = next; index < first + size; index++)
        ClearVacatedSlot(dock, index);
    if (!moves.empty())
        PostUndoAction(new TSlotMoveAction(16, moves, true));
    SInt16 usedColumns = 0, usedRows = 0;
    // These calls refuse a dock that is not of the ordinary kind; such a dock is tidied but keeps
    // its size, which counts as success.
    if (GetUsedColumnCount(dock, &usedColumns) || GetUsedRowCount(dock, &usedRows))
        return noErr;
    // A dock without items uses 0 lines, but a grid needs at least one. The used counts span all
    // layers, so shrinking one layer's grid does not cut items off another.
    usedColumns = std::max<SInt16>(usedColumns, 1);
    usedRows = std::max<SInt16>(usedRows, 1);
    if (usedColumns == (*dock)->columns && usedRows == (*dock)->rows)
        return noErr;
    // Created while the dock still has its old size, and posted only after the change has worked.
    // On failure it was never handed over, so it is deleted here.
    auto* resize = new TDockResizeAction(dock, usedColumns, usedRows, false);
    OSStatus err = SetDockGridSize(dock, usedColumns, usedRows, (*dock)->layerCount, false, false,
                                   true, false, false);
    if (REPORT(err)) {
        delete resize;
        return err;
    }
    ResizeDockWindow(dock, true);
    return PostUndoAction(resize->Done());
}

namespace {

// Room kept free at the screen's edge when a dock grows.
constexpr SInt16 kGrowMargin = 12;
constexpr UInt8 kTitlebarAtTop = 0;

// Rounds up so that the last, partly filled line counts: 5 items at 3 a line give 2. A divisor
// below 1 is treated as 1.
SInt16 CeilingDivide(SInt16 count, SInt16 by) {
    return SInt16((count + std::max<SInt16>(by, 1) - 1) / std::max<SInt16>(by, 1));
}

} // namespace

OSStatus RedrawRunningApplicationSlots(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Unless running applications are highlighted, and neither the badge nor the old indicators
    // are switched off or on in their place, there is nothing to redraw and that is no error.
    if (!gPrefs.HighlightRunningApplications || gPrefs.DontUseRunningAppBadge ||
        gPrefs.UseOldStyleRunningAppIndicators)
        return noErr;
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const SlotPosition position = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, position, layer);
            if (slot && slot->processItem)
                RedrawSlot(dock, position, layer);
        }
    }
    return noErr;
}

void GrownGridSize(DockHandle dock, SInt16 count, const GridRoom& room, SInt16* columns,
                   SInt16* rows) {
    *columns = (*dock)->columns;
    *rows = (*dock)->rows;
    // A dock grows along its longer side; a square one goes by its title bar, downwards when that
    // is at the top.
    const bool tall =
        *columns < *rows || (*columns == *rows && (*dock)->titlebarPosition == kTitlebarAtTop);
    if (tall) {
        // Take 1 column, 5 rows, a window 270 high, cells of 50 and a screen of 800. For 3 items,
        // 270 + 150 = 420 is within 788, giving 8 rows. For 11 items, 820 is too much, so 11 / 5
        // rounded up adds 3 columns. The room in that other direction is not tested.
        if (room.window.v + count * room.cell.v <= room.screen.v - kGrowMargin)
            *rows = SInt16(*rows + count);
        else
            *columns = SInt16(*columns + CeilingDivide(count, *rows));
    } else if (room.window.h + count * room.cell.h <= room.screen.h - kGrowMargin) {
        *columns = SInt16(*columns + count);
    } else {
        *rows = SInt16(*rows + CeilingDivide(count, *columns));
    }
}

OSStatus GrowDockForItems(DockHandle dock, SInt16 count, Boolean undoable) {
    if (!DockIsUsable(dock) || IsSpecialDock(dock) || IsDockReadOnly(dock))
        return paramErr;
    Rect frame{}, screen{};
    // A dock without a window or readable bounds has no room to measure, so it is left at its size
    // and this counts as success.
    if (!(*dock)->window || !GetDockWindowBounds((*dock)->window, &frame))
        return noErr;
    OSStatus err = GetDominantScreenRect(&frame, &screen, true);
    GridRoom room{};
    if (!err)
        err = GetSlotCellSize(dock, &room.cell.h, &room.cell.v);
    if (REPORT(err))
        return err;
    // The height comes first because Point stores v before h.
    room.window = {SInt16(frame.bottom - frame.top), SInt16(frame.right - frame.left)};
    room.screen = {SInt16(screen.bottom - screen.top), SInt16(screen.right - screen.left)};
    SInt16 columns = 0, rows = 0;
    // A negative count is taken as 0, which leaves the size unchanged and ends at the test below.
    GrownGridSize(dock, std::max<SInt16>(count, 0), room, &columns, &rows);
    if (columns == (*dock)->columns && rows == (*dock)->rows)
        return noErr;
    // Has to be created before the resize, while the old size is still there. When not undoable it
    // is null, which delete accepts.
    auto* resize = undoable ? new TDockResizeAction(dock, columns, rows, false) : nullptr;
    err =
        SetDockGridSize(dock, columns, rows, (*dock)->layerCount, false, false, true, false, false);
    if (REPORT(err)) {
        delete resize;
        return err;
    }
    ResizeDockWindow(dock, true);
    return resize ? PostUndoAction(resize->Done()) : noErr;
}

OSStatus OpenGapInLine(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 direction,
                       SInt16 count, SlotMoveList* moves) {
    if (!DockIsUsable(dock) || !GetSlotRecord(dock, position, layer))
        return paramErr;
    const bool alongRow = direction == kLineRight || direction == kLineLeft;
    const Axis& axis = alongRow ? kRows : kColumns;
    const SInt16 line = alongRow ? SlotPositionRow(position) : SlotPositionColumn(position);
    const SInt16 start = alongRow ? SlotPositionColumn(position) : SlotPositionRow(position);
    // Right and down count up, other directions count down; those that are neither right nor left
    // work along the column.
    const SInt16 step = (direction == kLineRight || direction == kLineDown) ? 1 : -1;
    const SInt16 length = axis.Length(dock);
    auto slotAt = [&](SInt16 k) {
        return GetSlotRecord(dock, MakeSlotPosition(axis.Row(line, k), axis.Column(line, k)),
                             layer);
    };
    // Each slot is marked with its original place. The last pass relies on the mark moving along
    // with an exchanged record to tell where an item came from.
    for (SInt16 k = 0; k < length; k++)
        slotAt(k)->reorderScratch = k;
    OSStatus err = noErr;
    // Each round brings the nearest empty slot back to its target, pushing the items between one
    // step on. For A B C _ D _ with start 1, count 2 to the right, round 1 gives A _ B C D _ and
    // round 2 gives A _ _ B C D. The moves are then B from 1 to 3, C from 2 to 4, D from 4 to 5.
    for (SInt16 n = 0; n < count && !err; n++) {
        const SInt16 target = SInt16(start + step * n);
        if (target < 0 || target >= length)
            break;
        SInt16 empty = target;
        while (empty >= 0 && empty < length && slotAt(empty)->creator != kEmptySlotCode)
            empty = SInt16(empty + step);
        // No empty slot lies beyond the target, so the line is full that way. This is no error;
        // the gap just ends up smaller than count.
        if (empty < 0 || empty >= length)
            continue;
        for (SInt16 k = empty; k != target && !err; k = SInt16(k - step))
            err = SwapAlong(dock, layer, line, k, SInt16(k - step), axis, false);
    }
    // Runs after a failed exchange too, so moves lists what has really shifted and no mark stays
    // behind in the records.
    for (SInt16 k = 0; k < length; k++) {
        SlotRecord* slot = slotAt(k);
        if (moves && slot->creator != kEmptySlotCode && slot->reorderScratch != k) {
            const SInt16 from = slot->reorderScratch;
            moves->push_back({dock, MakeSlotPosition(axis.Row(line, from), axis.Column(line, from)),
                              layer, dock,
                              MakeSlotPosition(axis.Row(line, k), axis.Column(line, k)), layer});
        }
        slot->reorderScratch = 0;
    }
    return err;
}
