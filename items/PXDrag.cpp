#include "items/PXDrag.h"

#include "app/DockAction.h"
#include "app/LayerAction.h"
#include "app/PXDroppedData.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXDeferredDrops.h"
#include "items/PXDragSpringLoading.h"
#include "items/PXDraggedSlots.h"
#include "items/PXInsertionPointWindow.h"
#include "items/PXItemDescriptions.h"
#include "items/PXLayerTabDrops.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotResolving.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/QuickDraw.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#define REPORT(err) ReportError((err), "PXDrag", __LINE__)

DragInsertionPoint gDragInsertionPoint = {};
OSStatus gDragTrackingError = noErr;
DockHandle gDragOverDock = nullptr;

namespace {

// The undo text of an insertion that only grew the grid, and the general
// name of new items (a new item so named is named by the user).
constexpr SInt16 kUndoItemsInsertedNothing = 18;

// One cell of the block being inserted; a null item is a hole.
typedef std::vector<std::vector<CFRef<CFDictionaryRef>>> InsertionGrid;

// Told of each entry of an insertion just before it is placed, with its
// cell in the grid and its target; an error stops the insertion there.
using BeforePlacing = std::function<OSStatus(size_t row, size_t column, SlotPosition target)>;

struct Placement {
    SInt16 row0, column0, direction;
    SInt16 extraRows = 0, extraColumns = 0;
    Boolean atTopLeft = false;
};

DockHandle DockOfWindow(WindowRef window) {
    DockHandle dock = nullptr;
    return GetDockFromWindow(window, &dock) && dock && *dock ? dock : nullptr;
}

bool IsEmpty(DockHandle dock, SlotPosition position, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    return slot && slot->creator == kEmptySlotCode;
}

SInt16 CountEmptySlots(DockHandle dock, SInt16 layer) {
    SInt16 count = 0;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            count += IsEmpty(dock, MakeSlotPosition(row, column), layer);
    return count;
}

Point WindowOrigin(DockHandle dock) {
    Rect bounds{};
    if ((*dock)->window)
        GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &bounds);
    return Point{bounds.top, bounds.left};
}

TDockInsertionAction::Grid GridOf(DockHandle dock) {
    return {(*dock)->columns, (*dock)->rows, WindowOrigin(dock)};
}

// ---- What the drop holds ---------------------------------------------------

// The files as item descriptions in name order; files that cannot be read
// are left out.
std::vector<CFRef<CFDictionaryRef>> DescribeFiles(const std::vector<std::string>& files) {
    // One look at each file, however often describing it asks.
    PXFileCheckBatch batch;
    std::vector<CFRef<CFDictionaryRef>> items;
    for (const std::string& path : files) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
            continue;
        CFMutableDictionaryRef item = CopyItemDescriptionForFile(
            &ref, false, false, false, false, false, false, gPrefs.FollowAliasesWhenAdding);
        if (item)
            items.emplace_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return CompareItemDescriptionNames(a.get(), b.get()) < 0;
    });
    return items;
}

CFDictionaryRef DescribeData(const PXDropData& data) {
    return data.flavorLists
               ? CopyItemDescriptionFromFlavors(data.flavorLists.get(), false, true, false)
               : nullptr;
}

// The grid of dropped files: along a row when the divider runs between rows,
// else down the columns.
InsertionGrid FileGrid(DockHandle dock, std::vector<CFRef<CFDictionaryRef>> items, bool alongRow) {
    const size_t n = items.size();
    if (n == 0)
        return {};
    const size_t line = size_t(std::max<SInt16>(alongRow ? (*dock)->columns : (*dock)->rows, 1));
    const size_t across = std::min(n, line), lines = (n + line - 1) / line;
    InsertionGrid grid(alongRow ? lines : across,
                       std::vector<CFRef<CFDictionaryRef>>(alongRow ? across : lines));
    for (size_t i = 0; i < n; ++i) {
        const size_t along = i % line, out = i / line;
        (alongRow ? grid[out][along] : grid[along][out]) = std::move(items[i]);
    }
    return grid;
}

// The block the dragged slots span.
struct SlotBlock {
    SInt16 top = SHRT_MAX, left = SHRT_MAX, bottom = 0, right = 0;
    size_t Rows() const { return size_t(bottom - top + 1); }
    size_t Columns() const { return size_t(right - left + 1); }
};

SlotBlock BlockOf(const PXSlotTransfer& transfer) {
    SlotBlock b;
    for (const auto& [row, column] : transfer.slots) {
        b.top = std::min(b.top, row), b.left = std::min(b.left, column);
        b.bottom = std::max(b.bottom, row), b.right = std::max(b.right, column);
    }
    return b;
}

// The copies of the program's own slots, in their block's shape.
InsertionGrid SlotGrid(const PXSlotTransfer& transfer, DockHandle source) {
    if (transfer.slots.empty())
        return {};
    const SlotBlock b = BlockOf(transfer);
    InsertionGrid grid(b.Rows(), std::vector<CFRef<CFDictionaryRef>>(b.Columns()));
    for (const auto& [row, column] : transfer.slots) {
        const SlotPosition position = MakeSlotPosition(row, column);
        if (IsEmpty(source, position, transfer.layer) ||
            !GetSlotRecord(source, position, transfer.layer))
            continue;
        grid[size_t(row - b.top)][size_t(column - b.left)].reset(
            CopySlotDictionary(source, position, transfer.layer, false, false));
    }
    return grid;
}

// ---- Placing at the marker -------------------------------------------------

Placement PlacementAt(const DragInsertionPoint& marker, SInt16 rows, SInt16 columns,
                      DockHandle dock) {
    Placement p{SlotPositionRow(marker.position), SlotPositionColumn(marker.position), kLineRight};
    if (marker.betweenRows) {
        p.direction = marker.atTopEdge ? kLineDown : kLineUp;
        if (!marker.atTopEdge)
            p.row0 = SInt16(p.row0 - rows + 1);
        p.column0 =
            std::clamp<SInt16>(p.column0, 0, std::max<SInt16>((*dock)->columns - columns, 0));
    } else {
        p.direction = marker.atLeftEdge ? kLineRight : kLineLeft;
        if (!marker.atLeftEdge)
            p.column0 = SInt16(p.column0 - columns + 1);
        p.row0 = std::clamp<SInt16>(p.row0, 0, std::max<SInt16>((*dock)->rows - rows, 0));
    }
    p.atTopLeft = p.direction == kLineLeft || p.direction == kLineUp;
    return p;
}

// Where a block being inserted has an entry (else a hole).
typedef std::vector<std::vector<bool>> BlockCells;

BlockCells CellsOf(const InsertionGrid& grid) {
    BlockCells cells(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        for (const auto& item : grid[i])
            cells[i].push_back(item != nullptr);
    return cells;
}

size_t CountEntries(const BlockCells& cells) {
    size_t n = 0;
    for (const auto& row : cells)
        n += size_t(std::count(row.begin(), row.end(), true));
    return n;
}

bool FitsWithoutMoving(DockHandle dock, SInt16 layer, const BlockCells& grid, const Placement& p) {
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t j = 0; j < grid[i].size(); ++j)
            if (grid[i][j] &&
                !IsEmpty(dock, MakeSlotPosition(SInt16(p.row0 + i), SInt16(p.column0 + j)), layer))
                return false;
    return true;
}

// Where line k of a block of rows x columns placed by p starts: the block's
// edge at the divider, from which its line runs away from it.
SlotPosition LineStart(const Placement& p, SInt16 k, SInt16 rows, SInt16 columns) {
    const bool alongRow = p.direction == kLineRight || p.direction == kLineLeft;
    SInt16 row = alongRow ? SInt16(p.row0 + k) : p.row0;
    SInt16 column = alongRow ? p.column0 : SInt16(p.column0 + k);
    if (p.direction == kLineLeft)
        column = SInt16(p.column0 + columns - 1);
    if (p.direction == kLineUp)
        row = SInt16(p.row0 + rows - 1);
    return MakeSlotPosition(row, column);
}

// The empty slots from a place to the grid's edge; a place off the grid
// counts as a whole line.
SInt16 EmptyToEdge(DockHandle dock, SInt16 layer, SInt16 row, SInt16 column, SInt16 direction) {
    const bool alongRow = direction == kLineRight || direction == kLineLeft;
    if (row < 0 || column < 0 || row >= (*dock)->rows || column >= (*dock)->columns)
        return alongRow ? (*dock)->columns : (*dock)->rows;
    SInt16 count = 0;
    CountEmptySlotsInDirection(dock, MakeSlotPosition(row, column), layer, direction, &count);
    return count;
}

void MeasureRoom(DockHandle dock, SInt16 layer, SInt16 rows, SInt16 columns, Placement* p) {
    const bool alongRow = p->direction == kLineRight || p->direction == kLineLeft;
    const SInt16 lines = alongRow ? rows : columns, need = alongRow ? columns : rows;
    SInt16 extra = 0;
    for (SInt16 k = 0; k < lines; ++k) {
        const SlotPosition start = LineStart(*p, k, rows, columns);
        extra = std::max<SInt16>(
            extra, SInt16(need - EmptyToEdge(dock, layer, SlotPositionRow(start),
                                             SlotPositionColumn(start), p->direction)));
    }
    (alongRow ? p->extraColumns : p->extraRows) = extra;
    const SInt16 across = alongRow ? rows : columns;
    const SInt16 have = alongRow ? (*dock)->rows : (*dock)->columns;
    if (across > have)
        (alongRow ? p->extraRows : p->extraColumns) = SInt16(across - have);
}

OSStatus MakeRoom(DockHandle dock, SInt16 layer, SInt16 rows, SInt16 columns, Placement* p,
                  SlotMoveList* moves) {
    if (p->extraRows || p->extraColumns) {
        SaveDockWindowBounds(dock, true);
        OSStatus err = SetDockGridSize(dock, SInt16((*dock)->columns + p->extraColumns),
                                       SInt16((*dock)->rows + p->extraRows), (*dock)->layerCount,
                                       false, p->atTopLeft, true, true, false);
        if (REPORT(err))
            return err;
        ResizeDockWindow(dock, false);
        PlaceDockWindow(dock, false, false);
        if (p->atTopLeft) {
            p->row0 = SInt16(p->row0 + p->extraRows);
            p->column0 = SInt16(p->column0 + p->extraColumns);
        }
    }
    const bool alongRow = p->direction == kLineRight || p->direction == kLineLeft;
    const SInt16 lines = alongRow ? rows : columns;
    for (SInt16 k = 0; k < lines; ++k) {
        OSStatus err = OpenGapInLine(dock, LineStart(*p, k, rows, columns), layer, p->direction,
                                     alongRow ? columns : rows, moves);
        if (REPORT(err))
            return err;
    }
    return noErr;
}

// Targets for the entries in grid order: at the marker when one is given,
// else the first free slots of the layer (the dock grows for them).
OSStatus ChooseTargets(DockHandle dock, SInt16 layer, const BlockCells& grid,
                       const DragInsertionPoint* marker, SlotMoveList* moves, Boolean* atTopLeft,
                       std::vector<SlotPosition>* targets) {
    if (marker) {
        const SInt16 rows = SInt16(grid.size()), columns = SInt16(grid[0].size());
        Placement p = PlacementAt(*marker, rows, columns, dock);
        *atTopLeft = p.atTopLeft; // also when making room fails half way
        if (!FitsWithoutMoving(dock, layer, grid, p)) {
            MeasureRoom(dock, layer, rows, columns, &p);
            if (OSStatus err = MakeRoom(dock, layer, rows, columns, &p, moves))
                return err;
        }
        for (size_t i = 0; i < grid.size(); ++i)
            for (size_t j = 0; j < grid[i].size(); ++j)
                if (grid[i][j])
                    targets->push_back(MakeSlotPosition(SInt16(p.row0 + i), SInt16(p.column0 + j)));
        return noErr;
    }
    const SInt16 wanted = SInt16(std::min<size_t>(CountEntries(grid), SHRT_MAX));
    // Growing adds whole rows or columns: ask again until there is room or
    // the dock stops growing.
    for (SInt16 have = CountEmptySlots(dock, layer), tries = 0; have < wanted && tries < 4;
         ++tries) {
        const SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
        OSStatus err = GrowDockForItems(dock, SInt16(wanted - have), false);
        if (REPORT(err))
            return err;
        if (columns == (*dock)->columns && rows == (*dock)->rows)
            break;
        have = CountEmptySlots(dock, layer);
    }
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (targets->size() < size_t(wanted) &&
                IsEmpty(dock, MakeSlotPosition(row, column), layer))
                targets->push_back(MakeSlotPosition(row, column));
    return noErr;
}

// Puts the entries into their targets; an entry whose target is taken (or
// that found none) is skipped, so nothing in the dock is replaced. Each
// entry is told first, with its cell in the grid, to whoever records it.
OSStatus PlaceEntries(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                      const std::vector<SlotPosition>& targets, const BeforePlacing& tell,
                      SlotItemList* inserted) {
    size_t next = 0;
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    for (size_t row = 0; row < grid.size(); ++row)
        for (size_t column = 0; column < grid[row].size(); ++column) {
            const CFRef<CFDictionaryRef>& item = grid[row][column];
            if (!item)
                continue;
            if (next >= targets.size())
                return noErr;
            const SlotPosition target = targets[next++];
            if (!IsEmpty(dock, target, layer))
                continue;
            OSStatus err = tell ? tell(row, column, target) : noErr;
            if (!err)
                err = EmptySlotForNewItem(dock, target, layer);
            if (!err)
                err = SetSlotFromDictionary(dock, target, layer, item.get(), true, false,
                                            kCurrentSlotDataVersion);
            if (REPORT(err))
                return err;
            inserted->push_back({dock, target, layer, item});
            SelectSlot(dock, target, layer, false, false, false);
        }
    return noErr;
}

// Shows what an insertion changed in the dock (and in the docks items were
// moved from) and posts its undo; what was done before a failure is undone
// as one step too.
void FinishInsertion(DockHandle dock, SInt16 layer, const TDockInsertionAction::Grid& before,
                     Boolean atTopLeft, SlotItemList inserted, SlotMoveList moves) {
    const TDockInsertionAction::Grid after = GridOf(dock);
    if (inserted.empty() && moves.empty() && before.columns == after.columns &&
        before.rows == after.rows)
        return;
    std::vector<DockHandle> sources;
    for (const SlotMove& move : moves)
        if (move.sourceDock != dock) {
            SetLayerNeedsArranging(move.sourceDock, move.sourceLayer, true);
            if (std::find(sources.begin(), sources.end(), move.sourceDock) == sources.end())
                sources.push_back(move.sourceDock);
        }
    for (DockHandle source : sources) {
        DrawDockWindow(source);
        SetDockDirty(source, true);
    }
    DrawDockWindow(dock);
    SetDockDirty(dock, true);
    UpdateHoverAtMouse(dock);
    SetLayerNeedsArranging(dock, layer, true);
    if (!inserted.empty() && gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIA"));
    const SInt16 index = !inserted.empty() ? SInt16(kUndoItemsAdded)
                         : !moves.empty()  ? SInt16(kUndoItemsMoved)
                                           : kUndoItemsInsertedNothing;
    PostUndoAction(new TDockInsertionAction(index, dock, before, after, atTopLeft,
                                            std::move(inserted), std::move(moves), true));
}

OSStatus Insert(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                const DragInsertionPoint* marker, const BeforePlacing& tell = {}) {
    const BlockCells cells = CellsOf(grid);
    if (cells.empty() || cells[0].empty() || CountEntries(cells) == 0)
        return noErr;
    if (IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    const TDockInsertionAction::Grid before = GridOf(dock);
    SlotMoveList moves;
    SlotItemList inserted;
    Boolean atTopLeft = false;
    std::vector<SlotPosition> targets;
    OSStatus err = ChooseTargets(dock, layer, cells, marker, &moves, &atTopLeft, &targets);
    if (!err)
        err = PlaceEntries(dock, layer, grid, targets, tell, &inserted);
    FinishInsertion(dock, layer, before, atTopLeft, std::move(inserted), std::move(moves));
    return err;
}

// ---- The program's own slots -------------------------------------------------

// Slots of this dock and layer moved elsewhere in it, or slots of another
// dock moved here: every slot gets its place before any source is cleared;
// when there is not room for all, nothing moves.
OSStatus MoveSlots(DockHandle source, const PXSlotTransfer& transfer, DockHandle dock, SInt16 layer,
                   SlotPosition start) {
    const bool sameLayer = source == dock && transfer.layer == layer;
    std::vector<SlotPosition> sources;
    for (const auto& [row, column] : transfer.slots)
        if (const SlotPosition p = MakeSlotPosition(row, column);
            !IsEmpty(source, p, transfer.layer) && GetSlotRecord(source, p, transfer.layer))
            sources.push_back(p);
    auto isSource = [&](SlotPosition p) {
        return sameLayer && std::find(sources.begin(), sources.end(), p) != sources.end();
    };
    SInt16 free = SInt16(CountEmptySlots(dock, layer) + (sameLayer ? sources.size() : 0));
    if (free < SInt16(sources.size()) && !sameLayer) {
        GrowDockForItems(dock, SInt16(sources.size() - free), true);
        free = CountEmptySlots(dock, layer);
    }
    // Plan: from the start slot in slot order, wrapping to the first slot.
    std::vector<SlotPosition> targets;
    const SInt16 columns = (*dock)->columns, total = SInt16(columns * (*dock)->rows);
    const SInt16 first = SInt16(SlotPositionRow(start) * columns + SlotPositionColumn(start));
    for (SInt16 k = 0; k < total && targets.size() < sources.size(); ++k) {
        const SInt16 index = SInt16((first + k) % total);
        const SlotPosition p = MakeSlotPosition(SInt16(index / columns), SInt16(index % columns));
        if (IsEmpty(dock, p, layer) || isSource(p))
            targets.push_back(p);
    }
    if (targets.size() < sources.size() || sources.empty())
        return dragNotAcceptedErr;
    SlotMoveList moves;
    for (size_t i = 0; i < sources.size(); ++i)
        if (!(sameLayer && sources[i] == targets[i]))
            moves.push_back({source, sources[i], transfer.layer, dock, targets[i], layer});
    // Recorded in order, each a swap with the target slot when a script
    // repeats it, they end where the moves made together end.
    for (const SlotMove& move : moves)
        if (OSStatus err = RecordMoveSlot(source, move.sourcePosition, move.sourceLayer, dock,
                                          move.targetPosition, layer))
            return err;
    MoveListedSlots(moves, false, true, nullptr);
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    for (const SlotPosition target : targets)
        SelectSlot(dock, target, layer, false, false, false);
    DrawDockWindow(dock);
    SetDockDirty(dock, true);
    if (source != dock) {
        DrawDockWindow(source);
        SetDockDirty(source, true);
    }
    if (!moves.empty())
        PostUndoAction(new TSlotMoveAction(kUndoItemsMoved, moves, true));
    return noErr;
}

// A dragged slot taken out of its place while its group is inserted, with
// its cell in the group's block.
struct LiftedSlot {
    SlotPosition from;
    size_t row, column;
    SlotRecord record;
};

// Takes the group's items out of their slots (emptied slots are left out),
// in the block's order, and marks their cells.
std::vector<LiftedSlot> LiftGroup(DockHandle source, const PXSlotTransfer& transfer,
                                  BlockCells* cells) {
    const SlotBlock b = BlockOf(transfer);
    cells->assign(b.Rows(), std::vector<bool>(b.Columns()));
    std::vector<LiftedSlot> lifted;
    for (const auto& [row, column] : transfer.slots) {
        LiftedSlot slot{
            MakeSlotPosition(row, column), size_t(row - b.top), size_t(column - b.left), {}};
        if (IsEmpty(source, slot.from, transfer.layer) ||
            !LiftSlotRecord(source, slot.from, transfer.layer, &slot.record))
            continue;
        (*cells)[slot.row][slot.column] = true;
        lifted.push_back(slot);
    }
    std::sort(lifted.begin(), lifted.end(), [](const LiftedSlot& a, const LiftedSlot& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return lifted;
}

// Where a lifted item that found no place in the target goes back to: its
// own slot, unless making room moved another item there, then the first
// free slot of its layer. Making room moved the slots of a dock grown at
// its top or left by the added rows and columns.
OSStatus ChooseWayBack(DockHandle source, SInt16 layer, SlotPosition from, SInt16 rowOffset,
                       SInt16 columnOffset, SlotPosition* back) {
    *back = MakeSlotPosition(SInt16(SlotPositionRow(from) + rowOffset),
                             SInt16(SlotPositionColumn(from) + columnOffset));
    if (IsEmpty(source, *back, layer))
        return noErr;
    return FindEmptySlot(source, MakeSlotPosition(0, 0), layer, back);
}

// Records the moves of the lifted items that have a place, all before any
// is put there: each item's emptied slot still holds its identity.
OSStatus RecordLiftedMoves(DockHandle source, SInt16 sourceLayer,
                           const std::vector<LiftedSlot>& lifted, SInt16 rowOffset,
                           SInt16 columnOffset, DockHandle dock, SInt16 layer,
                           const std::vector<SlotPosition>& targets) {
    for (size_t i = 0; i < lifted.size() && i < targets.size(); ++i) {
        const SlotPosition from =
            MakeSlotPosition(SInt16(SlotPositionRow(lifted[i].from) + rowOffset),
                             SInt16(SlotPositionColumn(lifted[i].from) + columnOffset));
        const bool stays = source == dock && sourceLayer == layer && targets[i] == from;
        if (stays || !IsEmpty(dock, targets[i], layer))
            continue;
        if (OSStatus err = RecordMoveSlot(source, from, sourceLayer, dock, targets[i], layer))
            return err;
    }
    return noErr;
}

// The program's own slots moved into the dock at the marker (or, with the
// marker in use but nowhere here, into the first free slots): the group
// keeps its shape and room is made as for any insertion. An item that finds
// no place goes back where it was, so nothing is lost when making room
// fails half way.
OSStatus InsertMovedSlots(DockHandle source, const PXSlotTransfer& transfer, DockHandle dock,
                          SInt16 layer, const DragInsertionPoint* marker) {
    const TDockInsertionAction::Grid before = GridOf(dock);
    BlockCells cells;
    // Lifted first: slots moved within their layer make room for themselves.
    std::vector<LiftedSlot> lifted = LiftGroup(source, transfer, &cells);
    if (lifted.empty())
        return noErr;
    SlotMoveList moves;
    Boolean atTopLeft = false;
    std::vector<SlotPosition> targets;
    OSStatus err = ChooseTargets(dock, layer, cells, marker, &moves, &atTopLeft, &targets);
    const TDockInsertionAction::Grid after = GridOf(dock);
    const bool shifted = source == dock && atTopLeft;
    const SInt16 rowOffset = SInt16(shifted ? after.rows - before.rows : 0);
    const SInt16 columnOffset = SInt16(shifted ? after.columns - before.columns : 0);
    if (!err)
        err = RecordLiftedMoves(source, transfer.layer, lifted, rowOffset, columnOffset, dock,
                                layer, targets);
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    for (size_t i = 0; i < lifted.size(); ++i) {
        const SlotPosition from =
            MakeSlotPosition(SInt16(SlotPositionRow(lifted[i].from) + rowOffset),
                             SInt16(SlotPositionColumn(lifted[i].from) + columnOffset));
        SlotMove move{source, from, transfer.layer, dock, 0, layer};
        if (!err && i < targets.size() && IsEmpty(dock, targets[i], layer))
            move.targetPosition = targets[i];
        else if (OSStatus back = ChooseWayBack(source, transfer.layer, lifted[i].from, rowOffset,
                                               columnOffset, &move.targetPosition))
            return back; // cannot happen: each lifted item left a slot free
        else
            move.targetDock = source, move.targetLayer = transfer.layer;
        PutSlotRecord(move.targetDock, move.targetPosition, move.targetLayer, lifted[i].record);
        if (move.targetDock == dock && move.targetLayer == layer)
            SelectSlot(dock, move.targetPosition, layer, false, false, false);
        if (!(move.targetDock == source && move.targetLayer == transfer.layer &&
              move.targetPosition == from))
            moves.push_back(move);
    }
    // Each slot an item left, still empty, takes an id of its own.
    for (const LiftedSlot& slot : lifted)
        RenewVacatedSerial(source,
                           MakeSlotPosition(SInt16(SlotPositionRow(slot.from) + rowOffset),
                                            SInt16(SlotPositionColumn(slot.from) + columnOffset)),
                           transfer.layer, slot.record.serialNumber);
    FinishInsertion(dock, layer, before, atTopLeft, {}, std::move(moves));
    return err;
}

// Records each copy of the program's own slots as it is placed: a grid
// cell stands for the slot at that place in the dragged block.
BeforePlacing RecordCopies(const PXSlotTransfer& transfer, DockHandle source, DockHandle dock,
                           SInt16 layer) {
    const SlotBlock b = BlockOf(transfer);
    const SInt16 sourceLayer = transfer.layer;
    return [=](size_t row, size_t column, SlotPosition target) {
        const SlotPosition from =
            MakeSlotPosition(SInt16(b.top + SInt16(row)), SInt16(b.left + SInt16(column)));
        return RecordDuplicateSlot(source, from, sourceLayer, dock, target, layer);
    };
}

// The program's own slots inserted at the marker: copied with the insertion
// copy gesture (Option alone) or from a dock that cannot give them up, else
// moved.
OSStatus InsertSlots(const PXSlotTransfer& transfer, DockHandle dock, SInt16 layer,
                     const DragInsertionPoint* marker, UInt16 modifiers) {
    DockHandle source = DockWithSerial(transfer.dockSerial);
    if (!source || IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    const bool copy = (modifiers & kDropModifierKeys) == kDropOptionKey || IsSpecialDock(source) ||
                      IsDockReadOnly(source);
    if (copy)
        return Insert(dock, layer, SlotGrid(transfer, source), marker,
                      RecordCopies(transfer, source, dock, layer));
    return InsertMovedSlots(source, transfer, dock, layer, marker);
}

// The program's own slots dropped onto an empty slot without the marker.
OSStatus DropSlots(const PXSlotTransfer& transfer, DockHandle dock, SInt16 layer,
                   SlotPosition start, UInt16 modifiers) {
    DockHandle source = DockWithSerial(transfer.dockSerial);
    if (!source || IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    const bool copy =
        (modifiers & kDropOptionKey) || IsSpecialDock(source) || IsDockReadOnly(source);
    if (copy)
        return Insert(dock, layer, SlotGrid(transfer, source), nullptr,
                      RecordCopies(transfer, source, dock, layer));
    return MoveSlots(source, transfer, dock, layer, start);
}

// ---- Onto one slot -----------------------------------------------------------

// The creator of an application that takes any file.
constexpr OSType kAnyFileCreator = FourCC("tran");

} // namespace

bool IsFolderType(OSType type) {
    return type == FourCC("fold") || type == FourCC("disk");
}

namespace {

// What an occupied slot is as a drop target. Alias files of older dock
// files count as what they stand for: an application alias takes any file
// without the type check, as does an application of the creator that
// handles every file; a container alias is a folder. (Items of links are
// described by what the links point to, so they need no rule here.)
struct SlotTarget {
    bool folder = false;
    bool application = false;
    bool anyFile = false;
};

bool IsApplicationAliasType(OSType type) {
    return type == FourCC("adrp") || type == FourCC("acdp") || type == FourCC("fapa");
}

bool ReadSlotTarget(DockHandle dock, SlotPosition position, SInt16 layer, SlotTarget* target) {
    OSType creator = 0, type = 0;
    if (GetSlotTypeCreator(dock, position, layer, &creator, &type) != noErr)
        return false;
    target->folder = IsFolderType(type) || IsFinderContainerType(type, creator);
    target->application = IsApplicationFileType(type) || IsApplicationAliasType(type);
    target->anyFile = IsApplicationAliasType(type) || creator == kAnyFileCreator;
    return true;
}

// The dropped files the application item opens; with firstOnly at most
// the first. None when the item cannot be resolved.
std::vector<std::string> FilesItemOpens(DockHandle dock, SlotPosition position, SInt16 layer,
                                        const std::vector<std::string>& files, UInt16 modifiers,
                                        bool firstOnly) {
    FSRef application;
    Boolean changed = false;
    SlotTarget target;
    if (!ReadSlotTarget(dock, position, layer, &target) ||
        ResolveSlotToFile(dock, position, layer, &application, &changed, false) != noErr)
        return {};
    return FilesApplicationOpens(&application, files,
                                 IsForceDropGesture(modifiers) || target.anyFile, firstOnly);
}

// How the application item takes the dragged content (not files): as the
// address it holds, as contents, or not at all.
PXApplicationDrop ItemTakesContents(DockHandle dock, SlotPosition position, SInt16 layer,
                                    const PXDropData& data, UInt16 modifiers) {
    FSRef application;
    Boolean changed = false;
    if (!data.flavorLists ||
        ResolveSlotToFile(dock, position, layer, &application, &changed, false) != noErr)
        return PXApplicationDrop::kNone;
    return ApplicationDropKind(&application, data.flavorLists.get(), IsForceDropGesture(modifiers));
}

OSStatus DropOntoItem(DockHandle dock, SlotPosition target, SInt16 layer, const PXDropData& data,
                      UInt16 modifiers) {
    SlotTarget kind;
    if (!ReadSlotTarget(dock, target, layer, &kind))
        return dragNotAcceptedErr;
    const bool trash = IsTrashSlot(dock, target, layer);
    const bool folder = kind.folder, application = kind.application;
    if (!data.files.empty() && application && !trash) {
        // Only the files the application opens are handed to it; it refuses
        // a drag of none.
        const auto opened = FilesItemOpens(dock, target, layer, data.files, modifiers, false);
        return opened.empty() ? OSStatus(dragNotAcceptedErr)
                              : QueueDeferredDrop(opened, dock, target, layer, modifiers);
    }
    if (!data.files.empty() && (trash || folder))
        return QueueDeferredDrop(data.files, dock, target, layer, modifiers);
    if (folder && data.flavorLists)
        return QueueFolderDrop(data.flavorLists.get(), dock, target, layer);
    const PXApplicationDrop taken = application
                                        ? ItemTakesContents(dock, target, layer, data, modifiers)
                                        : PXApplicationDrop::kNone;
    if (taken != PXApplicationDrop::kNone)
        return QueueApplicationDrop(data.flavorLists.get(), dock, target, layer,
                                    taken == PXApplicationDrop::kAddress);
    return dragNotAcceptedErr;
}

OSStatus DropOntoEmptySlot(DockHandle dock, SlotPosition target, SInt16 layer,
                           const PXDropData& data) {
    if (IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    if (!data.files.empty()) {
        if (data.files.size() > size_t(CountEmptySlots(dock, layer)))
            GrowDockForItems(dock, SInt16(data.files.size() - CountEmptySlots(dock, layer)), true);
        return QueueDeferredDrop(data.files, dock, target, layer, 0);
    }
    CFRef<CFDictionaryRef> item(DescribeData(data));
    if (!item)
        return dragNotAcceptedErr;
    InsertionGrid grid(1);
    grid[0].push_back(item);
    DragInsertionPoint at{true, dock, target, layer, true, false, false};
    OSStatus err = Insert(dock, layer, grid, &at);
    if (!err && ItemDescriptionWantsName(item.get()))
        RequestNewItemOptions(dock, target, layer);
    return err;
}

// The slot a drop goes to without the marker: the one under the pointer, or
// the first free one of the layer.
bool ChooseDropSlot(DockHandle dock, bool hit, SlotPosition under, SInt16 layer,
                    SlotPosition* target) {
    if (hit) {
        *target = under;
        return true;
    }
    if (FindEmptySlot(dock, MakeSlotPosition(0, 0), layer, target) == noErr)
        return true;
    if (IsDockReadOnly(dock) || IsSpecialDock(dock) || GrowDockForItems(dock, 1, true) != noErr)
        return false;
    return FindEmptySlot(dock, MakeSlotPosition(0, 0), layer, target) == noErr;
}

bool UsesMarker(UInt16 modifiers) {
    return !gPrefs.UseOldStyleInsertion &&
           (!gPrefs.OnlyInsertWhenCommandKeyDown || (modifiers & kDropCommandKey));
}

// The program's own slots dropped onto a folder item leave aliases of their
// files there; onto an application item, their files open in it. A slot
// dropped onto itself, or slots without files, do nothing.
OSStatus DropSlotsOntoItem(const PXSlotTransfer& transfer, DockHandle dock, SlotPosition target,
                           SInt16 layer, UInt16 modifiers) {
    DockHandle source = DockWithSerial(transfer.dockSerial);
    if (!source)
        return dragNotAcceptedErr;
    std::vector<std::string> files;
    for (const auto& [row, column] : transfer.slots) {
        const SlotPosition position = MakeSlotPosition(row, column);
        if (source == dock && layer == transfer.layer && position == target)
            return dragNotAcceptedErr;
        FSRef file;
        Boolean changed = false;
        if (!IsEmpty(source, position, transfer.layer) &&
            ResolveSlotToFile(source, position, transfer.layer, &file, &changed, false) == noErr)
            files.push_back(FSRefPathString(&file));
    }
    if (files.empty())
        return dragNotAcceptedErr;
    return QueueDeferredDrop(files, dock, target, layer, modifiers, true);
}

// Whether the occupied slot under the pointer takes the drop itself.
bool SlotTakesDrop(DockHandle dock, SlotPosition position, SInt16 layer, const PXDropData& data,
                   UInt16 modifiers) {
    if (IsEmpty(dock, position, layer))
        return false;
    SlotTarget kind;
    if (!ReadSlotTarget(dock, position, layer, &kind))
        return false;
    if (data.hasSlots)
        return IsTrashSlot(dock, position, layer) || kind.folder || kind.application;
    if (data.promised) // the Trash takes no promised file
        return !IsTrashSlot(dock, position, layer) && (kind.folder || kind.application);
    if (!data.files.empty())
        return kind.folder || IsTrashSlot(dock, position, layer) ||
               (kind.application &&
                !FilesItemOpens(dock, position, layer, data.files, modifiers, true).empty());
    return kind.folder ||
           (kind.application &&
            ItemTakesContents(dock, position, layer, data, modifiers) != PXApplicationDrop::kNone);
}

// What files dropped onto a folder item do, shown to the drag's source;
// the source's own suggestion elsewhere.
PXDropAction SlotDropAction(DockHandle dock, SlotPosition position, SInt16 layer,
                            const PXDropData& data, UInt16 modifiers) {
    SlotTarget kind;
    if (data.files.empty() || IsTrashSlot(dock, position, layer) ||
        !ReadSlotTarget(dock, position, layer, &kind) || !kind.folder)
        return kPXDropSuggested;
    FSRef folder;
    Boolean changed = false;
    const bool resolved =
        ResolveSlotToFile(dock, position, layer, &folder, &changed, false) == noErr;
    return FolderDropAction(resolved ? &folder : nullptr, data.files, modifiers);
}

OSStatus Receive(DockHandle dock, WindowRef window, const PXDropData& data, Point global,
                 UInt16 modifiers) {
    if (data.hasLayer)
        return ReceiveLayer(dock, window, data.layer, global);
    SlotPosition under = 0;
    SInt16 layer = (*dock)->currentLayer;
    Boolean hit = false;
    const bool overGrid = HitTestSlots(window, global, true, &under, &layer, &hit) == noErr &&
                          GetSlotRecord(dock, under, layer);
    if (!overGrid)
        layer = (*dock)->currentLayer;
    // A promised file is already where the item under the pointer asked for
    // it (PromiseTargetHere): its folder keeps it, its application is
    // handed it; it never becomes an item of its own.
    // No key changes that: no alias of it is made beside it.
    if (data.promised)
        return overGrid && SlotTakesDrop(dock, under, layer, data, modifiers)
                   ? DropOntoItem(dock, under, layer, data, 0)
                   : OSStatus(dragNotAcceptedErr);
    const bool marker =
        UsesMarker(modifiers) && !(overGrid && SlotTakesDrop(dock, under, layer, data, modifiers));
    const DragInsertionPoint* at = gDragInsertionPoint.valid && gDragInsertionPoint.dock == dock &&
                                           GetSlotRecord(dock, gDragInsertionPoint.position, layer)
                                       ? &gDragInsertionPoint
                                       : nullptr;
    if (data.hasSlots && !marker && overGrid && IsTrashSlot(dock, under, layer)) {
        // The drag's own dock removes them once the drag is over.
        gSlotsDroppedOnTrashItem = true;
        return noErr;
    }
    if (data.hasSlots && !marker && overGrid && !IsEmpty(dock, under, layer))
        return DropSlotsOntoItem(data.slots, dock, under, layer, modifiers);
    if (data.hasSlots && marker)
        return InsertSlots(data.slots, dock, layer, at, modifiers);
    if (data.hasSlots)
        return DropSlots(data.slots, dock, layer, overGrid ? under : 0, modifiers);
    if (marker) {
        InsertionGrid grid;
        if (!data.files.empty())
            grid = FileGrid(dock, DescribeFiles(data.files), at && at->betweenRows);
        else if (CFRef<CFDictionaryRef> item{DescribeData(data)})
            grid = {{item}};
        return Insert(dock, layer, grid, at);
    }
    SlotPosition target = 0;
    if (!ChooseDropSlot(dock, overGrid, under, layer, &target))
        return dragNotAcceptedErr;
    if (!IsEmpty(dock, target, layer))
        return DropOntoItem(dock, target, layer, data, modifiers);
    return DropOntoEmptySlot(dock, target, layer, data);
}

// ---- Where an insertion goes ---------------------------------------------------

struct InsertionGeometry {
    DockHandle dock;
    SInt16 layer;
    Point origin{0, 0}, local{0, 0};
    SInt16 cellWidth = 0, cellHeight = 0;
    SInt16 row = 0, column = 0; // the cell under the point
    Rect cell{0, 0, 0, 0};
    const DragGroupShape* shape = nullptr;
    bool inPlace = false; // the drag moves slots of this very layer
    SInt16 width = 1, height = 1;

    bool Occupies(SInt16 i, SInt16 j) const {
        return shape->cells.empty() ||
               (size_t(i) < shape->cells.size() && size_t(j) < shape->cells[size_t(i)].size() &&
                shape->cells[size_t(i)][size_t(j)]);
    }
    bool Free(SInt16 row, SInt16 column) const {
        const SlotPosition p = MakeSlotPosition(row, column);
        if (IsEmpty(dock, p, layer))
            return true;
        return inPlace &&
               std::find(shape->slots.begin(), shape->slots.end(), p) != shape->slots.end();
    }
    // The group's own block of slots, in window coordinates.
    Rect GroupRect() const {
        SInt16 top = SHRT_MAX, left = SHRT_MAX;
        for (SlotPosition p : shape->slots)
            top = std::min(top, SlotPositionRow(p)), left = std::min(left, SlotPositionColumn(p));
        return Rect{SInt16(TopOf(top)), SInt16(LeftOf(left)),
                    SInt16(TopOf(top) + height * cellHeight),
                    SInt16(LeftOf(left) + width * cellWidth)};
    }
    SInt16 TopOf(SInt16 row) const { return SInt16(origin.v + row * cellHeight); }
    SInt16 LeftOf(SInt16 column) const { return SInt16(origin.h + column * cellWidth); }
    bool InGroup() const {
        if (!inPlace || shape->slots.empty())
            return false;
        const Rect r = GroupRect();
        return local.v >= r.top && local.v < r.bottom && local.h >= r.left && local.h < r.right;
    }
};

// Along one axis: the divider between columns (across = rows), or between
// rows with the two exchanged.
struct Axis {
    const InsertionGeometry& g;
    bool rows; // the divider runs between rows
    SInt16 Lines() const { return rows ? (*g.dock)->rows : (*g.dock)->columns; }
    SInt16 Need() const { return rows ? g.height : g.width; }
    SInt16 Across() const { return rows ? g.width : g.height; }
    bool Free(SInt16 along, SInt16 across) const {
        return rows ? g.Free(along, across) : g.Free(across, along);
    }
    bool Occupies(SInt16 along, SInt16 across) const {
        return rows ? g.Occupies(along, across) : g.Occupies(across, along);
    }
    // The group placed from line first with its other edge at start.
    bool Blocked(SInt16 first, SInt16 start) const {
        if (first < 0 || first + Need() > Lines())
            return true;
        for (SInt16 a = 0; a < Need(); ++a)
            for (SInt16 b = 0; b < Across(); ++b)
                if (Occupies(a, b) && !Free(SInt16(first + a), SInt16(start + b)))
                    return true;
        return false;
    }
    // From the divider outwards on one side: the fewest free lines over the
    // group's lines, and the most items met before enough free ones.
    void Room(SInt16 from, SInt16 step, SInt16 start, SInt16* freeLines, SInt16* moved) const {
        *freeLines = SHRT_MAX;
        *moved = 0;
        for (SInt16 b = 0; b < Across(); ++b) {
            SInt16 free = 0, occupied = 0;
            for (SInt16 k = from; k >= 0 && k < Lines(); k = SInt16(k + step)) {
                if (Free(k, SInt16(start + b)))
                    ++free;
                else if (free < Need())
                    ++occupied;
            }
            *freeLines = std::min(*freeLines, free);
            *moved = std::max(*moved, occupied);
        }
    }
};

// Which side of the divider the group goes: 1 after it, -1 before it, 0
// the plain rule decides.
int ChooseByRoom(const Axis& axis, SInt16 divider, SInt16 start) {
    const bool afterBlocked = axis.Blocked(divider, start);
    const bool beforeBlocked = axis.Blocked(SInt16(divider - axis.Need()), start);
    if (!afterBlocked && !beforeBlocked)
        return 0;
    if (afterBlocked != beforeBlocked)
        return afterBlocked ? -1 : 1;
    SInt16 afterFree = 0, afterMoved = 0, beforeFree = 0, beforeMoved = 0;
    axis.Room(divider, 1, start, &afterFree, &afterMoved);
    axis.Room(SInt16(divider - 1), -1, start, &beforeFree, &beforeMoved);
    const SInt16 need = axis.Need();
    if (afterFree >= need) {
        if (beforeFree < need || afterMoved < beforeMoved)
            return 1;
        return afterMoved > beforeMoved ? -1 : 0;
    }
    if (beforeFree >= need || beforeFree > afterFree)
        return -1;
    return beforeFree == afterFree ? 0 : 1;
}

DragInsertionPoint ChooseInsertionSide(const InsertionGeometry& g, UInt16 modifiers,
                                       Boolean vertical) {
    const Rect ref = g.cell;
    const SInt16 m = SInt16(std::min(ref.right - ref.left, ref.bottom - ref.top) / 10);
    const Point p = g.local;
    const bool nearTop = p.v<ref.top + m, nearBottom = p.v> ref.bottom - m;
    const bool nearLeft = p.h<ref.left + m, nearRight = p.h> ref.right - m;
    const bool betweenRows = vertical ? (nearTop || nearBottom || !(nearLeft || nearRight))
                                      : (!nearLeft && !nearRight && (nearTop || nearBottom));
    DragInsertionPoint point{true, g.dock, 0, g.layer, false, false, Boolean(betweenRows)};
    SInt16 row = g.row, column = g.column;
    // The group's origin: the grabbed cell follows the pointer.
    if (betweenRows)
        column = std::clamp<SInt16>(SInt16(column - g.shape->grabColumn), 0,
                                    SInt16((*g.dock)->columns - g.width));
    else
        row = std::clamp<SInt16>(SInt16(row - g.shape->grabRow), 0,
                                 SInt16((*g.dock)->rows - g.height));
    const bool lowerHalf = p.v >= (ref.top + ref.bottom) / 2;
    const bool rightHalf = p.h >= (ref.left + ref.right) / 2;
    if (g.InGroup()) {
        // Dropped onto itself: the group stays where it is.
        const Rect r = g.GroupRect();
        row = SInt16((r.top - g.origin.v) / g.cellHeight);
        column = SInt16((r.left - g.origin.h) / g.cellWidth);
        if (betweenRows)
            point.atTopEdge = p.v < (r.top + r.bottom) / 2;
        else
            point.atLeftEdge = p.h < (r.left + r.right) / 2;
        if (betweenRows && !point.atTopEdge)
            row = SInt16(row + g.height - 1);
        if (!betweenRows && !point.atLeftEdge)
            column = SInt16(column + g.width - 1);
        point.position = MakeSlotPosition(row, column);
        return point;
    }
    int side = 0;
    const bool commandAlone = (modifiers & kDropModifierKeys) == kDropCommandKey;
    if (!(commandAlone && !gPrefs.OnlyInsertWhenCommandKeyDown)) {
        const Axis axis{g, bool(betweenRows)};
        const bool after = betweenRows ? lowerHalf : rightHalf;
        const SInt16 at = betweenRows ? row : column;
        side = ChooseByRoom(axis, SInt16(at + (after ? 1 : 0)), betweenRows ? column : row);
        if (side != 0) {
            const SInt16 divider = SInt16(at + (after ? 1 : 0));
            const SInt16 target = side > 0 ? divider : SInt16(divider - 1);
            (betweenRows ? row : column) = std::clamp<SInt16>(target, 0, SInt16(axis.Lines() - 1));
            (betweenRows ? point.atTopEdge : point.atLeftEdge) = side > 0;
        }
    }
    if (side == 0) {
        if (betweenRows)
            point.atTopEdge = !lowerHalf;
        else
            point.atLeftEdge = !rightHalf;
    }
    point.position = MakeSlotPosition(row, column);
    return point;
}

// ---- Tracking ------------------------------------------------------------------

// What the drag over a dock has seen since it came over it.
struct DragTrackingState {
    UInt32 enterTick = 0; // when the drag came over gDragOverDock
    SInt16 tabLayer = 0;  // the layer whose tab the drag rests on; 0 for none
    UInt32 tabTick = 0;
    bool broughtToFront = false;
    bool maximiseDone = false;
    UInt16 lastModifiers = 0;
    // The slot under the drag, and whether it takes the drop itself.
    bool hovering = false;
    SInt16 hoverLayer = 0;
    SlotPosition hoverPosition = 0;
    bool hoverAccepts = false;
    bool hoverHadData = false;                   // judged with what the drag holds
    PXDropAction hoverAction = kPXDropSuggested; // what a drop there does
    UInt32 hoverTick = 0;
    // The marker: shown, and when its place last changed.
    bool markerShown = false;
    UInt32 changedTick = 0;
    Point lastMouse{SHRT_MIN, SHRT_MIN};
    SInt16 groupColumns = 0, groupRows = 0;
};
DragTrackingState gTracking;

// A marker hidden a moment ago shows again at once; this outlives a visit.
struct MarkerMemory {
    bool recent = false;
    UInt32 hiddenTick = 0;
};
MarkerMemory gMarkerMemory;

// Ticks a marker's place must stay the same before it shows, and a hidden
// marker's place counts as recent.
constexpr UInt32 kMarkerSettleTicks = 30;

void EnterDock(DockHandle dock, UInt32 now, UInt16 modifiers) {
    gTracking = DragTrackingState{};
    gDragOverDock = dock;
    gTracking.enterTick = now;
    gTracking.lastModifiers = modifiers;
    // A drawer that hides completely when minimised stays so.
    gTracking.maximiseDone = (*dock)->isDrawer && (*dock)->moveDrawerCompletelyOffscreen;
}

// The floating mode of a dock that floats only while something is dragged
// into it.
constexpr UInt8 kFloatWhenDraggingInto = 0;

// While another application is in front, a dock that floats only for
// drags (or a drawer) comes above it until the drag is over.
OSStatus RaiseForDrag(DockHandle dock, bool* raised) {
    DockRecord* d = *dock;
    const bool floatsForDrags =
        (d->floatDockWindow && d->dockFloatingMode == kFloatWhenDraggingInto) || d->isDrawer;
    *raised = false;
    if (!gInBackground || !floatsForDrags || d->utilityClass || d->temporaryFloat)
        return noErr;
    d->temporaryFloat = true;
    OSStatus err = UpdateDockWindowFloating(dock);
    if (err) {
        (*dock)->temporaryFloat = false; // it did not float
        return err;
    }
    (*dock)->raisedForDrag = true;
    gSomeDockRaised = true;
    *raised = true;
    return noErr;
}

// After the hover delay the dock comes forward, and a minimised one opens
// until the drag is over.
OSStatus TrackHover(DockHandle dock, UInt32 now, bool* raised) {
    *raised = false;
    if (now - gTracking.enterTick <= gPrefs.DragDockMaximiseDelay)
        return noErr;
    if (!gTracking.broughtToFront) {
        gTracking.broughtToFront = true;
        // In the background only the order of the program's own windows
        // changes: a drag does not take the front from the application it
        // comes from, which gets its windows back above the dock after it.
        if (gInBackground)
            BringToFront(GetDockWindowRef((*dock)->window));
        else
            (*dock)->window->Select();
    }
    if ((*dock)->minimised && !gTracking.maximiseDone) {
        gTracking.maximiseDone = true;
        if (OSStatus err = MaximiseDock(dock, false, false))
            return err;
        (*dock)->maximisedByDrag = true;
        gSomeDockOpenedByDrag = true;
    }
    return RaiseForDrag(dock, raised);
}

// Resting on a layer's tab shows that layer, once.
OSStatus TrackTabRest(DockHandle dock, Point global, UInt32 now) {
    SInt16 tab = 0;
    if (!(*dock)->layerTabs || !FindLayerTabAtPoint(dock, global, &tab, true)) {
        gTracking.tabLayer = 0;
        return noErr;
    }
    if (tab != gTracking.tabLayer) {
        gTracking.tabLayer = tab;
        gTracking.tabTick = now;
        return noErr;
    }
    if (tab == (*dock)->currentLayer || now - gTracking.tabTick <= gPrefs.LayerTabDragSwitchDelay)
        return noErr;
    return SwitchToLayer(dock, tab, false, true);
}

} // namespace

OSStatus ClearDropHighlights(DockHandle dock, const SlotPosition* except) {
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition p = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, p, layer);
            if (!slot || !slot->highlight1 || (except && *except == p))
                continue;
            if (OSStatus err = DeselectSlot(dock, p, layer, true, false))
                return err;
        }
    return noErr;
}

namespace {

void HideMarker(UInt32 now) {
    if (gTracking.markerShown) {
        gTracking.markerShown = false;
        gMarkerMemory.hiddenTick = now;
        if (TInsertionPointWindow* marker = GetInsertionPointWindow())
            marker->FadeOut(false);
    }
    if (gMarkerMemory.recent && now - gMarkerMemory.hiddenTick > kMarkerSettleTicks)
        gMarkerMemory.recent = false;
}

void ForgetInsertion(UInt32 now) {
    HideMarker(now);
    gDragInsertionPoint = {};
    gTracking.lastMouse = Point{SHRT_MIN, SHRT_MIN};
}

OSStatus ShowMarker(DockHandle dock, bool moved) {
    TInsertionPointWindow* marker = MakeInsertionPointWindow();
    Rect slot{}, bounds{};
    if (!marker)
        return noErr; // no marker, the insertion point still holds
    OSStatus err = GetSlotRect(dock, gDragInsertionPoint.position, &slot);
    if (err)
        return err;
    GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &bounds);
    OffsetRect(&slot, bounds.left, bounds.top);
    marker->ShowMarker(bounds, slot, gDragInsertionPoint.atTopEdge, gDragInsertionPoint.atLeftEdge,
                       gDragInsertionPoint.betweenRows, gTracking.groupColumns, gTracking.groupRows,
                       moved);
    gTracking.markerShown = true;
    gMarkerMemory.recent = true;
    return noErr;
}

// A layer that arranges itself takes new items in its first free slot.
bool UseFirstFreeSlot(DockHandle dock, DragInsertionPoint* point) {
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    GetLayerArrangeSettings(dock, (*dock)->currentLayer, &automatic, &kind, &reverse, &byColumn);
    if (!automatic)
        return true;
    SlotPosition first = 0;
    if (FindEmptySlot(dock, MakeSlotPosition(0, 0), (*dock)->currentLayer, &first) != noErr)
        return false;
    const bool vertical = IsDockVertical(dock);
    *point = {true, dock, first, (*dock)->currentLayer, !vertical, vertical, vertical};
    return true;
}

bool SameInsertion(const DragInsertionPoint& a, const DragInsertionPoint& b) {
    return a.valid == b.valid && a.dock == b.dock && a.position == b.position &&
           a.layer == b.layer && a.atLeftEdge == b.atLeftEdge && a.atTopEdge == b.atTopEdge &&
           a.betweenRows == b.betweenRows;
}

// The marker follows the insertion point once it has settled (at once when
// the drag stays in its own dock, is over a free slot or one of its own,
// Command alone is held, or a marker was hidden a moment ago).
OSStatus TrackInsertion(DockHandle dock, Point global, UInt16 modifiers,
                        const DragGroupShape& shape, bool slotTakesDrop, bool showAtOnce,
                        UInt32 now) {
    if (!UsesMarker(modifiers) || slotTakesDrop || IsDockReadOnly(dock) || IsSpecialDock(dock)) {
        ForgetInsertion(now);
        gDragInsertionPoint.dock = dock; // the dock the drag is over, with no point in it
        return noErr;
    }
    DragInsertionPoint point = gDragInsertionPoint;
    if (!(global.h == gTracking.lastMouse.h && global.v == gTracking.lastMouse.v &&
          modifiers == gTracking.lastModifiers && point.dock == dock)) {
        const Boolean vertical =
            gTracking.markerShown ? gDragInsertionPoint.betweenRows : IsDockVertical(dock);
        Boolean found = false;
        OSStatus err =
            FindInsertionTarget(dock, global, modifiers, vertical, shape, &point, &found);
        if (err || !found || !UseFirstFreeSlot(dock, &point)) {
            ForgetInsertion(now);
            return err;
        }
    }
    gTracking.lastMouse = global;
    const SInt16 columns = SInt16(std::min<size_t>(shape.cells.empty() ? 1 : shape.cells[0].size(),
                                                   size_t((*dock)->columns)));
    const SInt16 rows = SInt16(std::clamp<size_t>(shape.cells.size(), 1, size_t((*dock)->rows)));
    const bool changed = !SameInsertion(point, gDragInsertionPoint) ||
                         columns != gTracking.groupColumns || rows != gTracking.groupRows;
    if (changed) {
        const bool moved = gTracking.markerShown && gDragInsertionPoint.dock == dock;
        gDragInsertionPoint = point;
        gTracking.groupColumns = columns;
        gTracking.groupRows = rows;
        gTracking.changedTick = now;
        if (gTracking.markerShown)
            return ShowMarker(dock, moved);
    }
    const bool commandAlone = (modifiers & kDropModifierKeys) == kDropCommandKey;
    if (!gTracking.markerShown &&
        (now - gTracking.changedTick > kMarkerSettleTicks || gMarkerMemory.recent || showAtOnce ||
         shape.sourceDock == dock || commandAlone))
        return ShowMarker(dock, false);
    return noErr;
}

// Spring windows of another slot close once the drag has rested this long
// on another slot.
constexpr UInt32 kSpringCloseTicks = 16;

// Resting on another slot than the one that opened them closes the
// spring-loaded windows.
void CloseOtherSpringWindows(DockHandle dock, UInt32 now) {
    DockHandle springDock = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
    if (!GetSpringOpenedSlot(&springDock, &position, &layer) || !gTracking.hovering ||
        now - gTracking.hoverTick <= kSpringCloseTicks)
        return;
    if (springDock != dock || position != gTracking.hoverPosition || layer != gTracking.hoverLayer)
        CloseAllSpringLoadedWindows();
}

bool InDragList(DockHandle dock, SlotPosition position, SInt16 layer, const DragGroupShape& shape) {
    return shape.sourceDock == dock && shape.sourceLayer == layer &&
           std::find(shape.slots.begin(), shape.slots.end(), position) != shape.slots.end();
}

// The slot under the drag: highlighted when it takes the drop itself (a
// free slot only where no marker is used). Judged again only when the slot
// or the keys change.
OSStatus TrackSlot(DockHandle dock, const PXDropData* data, const DragGroupShape& shape,
                   SlotPosition under, SInt16 layer, UInt16 modifiers, UInt32 now) {
    if (gTracking.hovering && gTracking.hoverPosition == under && gTracking.hoverLayer == layer &&
        modifiers == gTracking.lastModifiers && gTracking.hoverHadData == (data != nullptr)) {
        CloseOtherSpringWindows(dock, now);
        return noErr;
    }
    const bool empty = IsEmpty(dock, under, layer);
    const bool writable = !IsDockReadOnly(dock) && !IsSpecialDock(dock);
    bool accepts = false;
    if (InDragList(dock, under, layer, shape))
        accepts = false;
    else if (empty) // a promised file never becomes an item of its own
        accepts = writable && data && !data->promised;
    else
        accepts = data && SlotTakesDrop(dock, under, layer, *data, modifiers);
    gTracking.hovering = true;
    gTracking.hoverPosition = under;
    gTracking.hoverLayer = layer;
    gTracking.hoverAccepts = accepts;
    gTracking.hoverHadData = data != nullptr;
    gTracking.hoverAction =
        accepts && !empty ? SlotDropAction(dock, under, layer, *data, modifiers) : kPXDropSuggested;
    gTracking.hoverTick = now;
    ArmSpring(dock, under, layer, data, accepts);
    const bool highlight = accepts && (!empty || !UsesMarker(modifiers));
    OSStatus err = ClearDropHighlights(dock, highlight ? &under : nullptr);
    if (!err && highlight)
        err = SelectSlot(dock, under, layer, true, false, false);
    return err;
}

OSStatus TrackOverDock(DockHandle dock, WindowRef window, Point global, UInt16 modifiers,
                       UInt32 now) {
    const PXDropData* data = PXDragPreview(window);
    if (data && data->hasLayer) {
        // A layer's tab goes among the tabs: no slot takes it.
        gTracking.hovering = false;
        DisarmSpring();
        ForgetInsertion(now);
        return ClearDropHighlights(dock, nullptr);
    }
    const DragGroupShape shape = MakeDragGroupShape(dock, data);
    SlotPosition under = 0;
    SInt16 layer = (*dock)->currentLayer;
    Boolean hit = false;
    OSStatus err = HitTestSlots(window, global, true, &under, &layer, &hit);
    hit = !err && hit && GetSlotRecord(dock, under, layer);
    if (!hit) {
        gTracking.hovering = false;
        DisarmSpring();
        err = ClearDropHighlights(dock, nullptr);
    } else {
        err = TrackSlot(dock, data, shape, under, layer, modifiers, now);
    }
    const bool takesDrop = hit && gTracking.hoverAccepts && !IsEmpty(dock, under, layer);
    const bool showAtOnce =
        hit && (IsEmpty(dock, under, layer) || InDragList(dock, under, layer, shape));
    if (!err)
        err = TrackInsertion(dock, global, modifiers, shape, takesDrop, showAtOnce, now);
    gTracking.lastModifiers = modifiers;
    return err;
}

Boolean TrackDrag(WindowRef window, Point global, UInt16 modifiers, void*) {
    DockHandle dock = DockOfWindow(window);
    if (!dock)
        return false;
    gDragInProgress = true;
    const UInt32 now = TickCount();
    if (gDragOverDock != dock)
        EnterDock(dock, now, modifiers);
    bool raised = false;
    OSStatus err = TrackHover(dock, now, &raised);
    if (!err && raised) {
        // The raised window is tracked from the next call on.
        gDragInProgress = false;
        return true;
    }
    if (!err && CheckDockHandle(dock))
        err = TrackTabRest(dock, global, now);
    if (!err && CheckDockHandle(dock))
        err = TrackOverDock(dock, window, global, modifiers, now);
    if (REPORT(err) || !CheckDockHandle(dock))
        return false;
    // Only the item under the pointer takes a promised file (Receive), so
    // the drag is told the same while it passes.
    const PXDropData* data = PXDragPreview(window);
    return !(data && data->promised) || (gTracking.hovering && gTracking.hoverAccepts);
}

PXDropAction DropActionHere(WindowRef, void*) {
    return gTracking.hovering ? gTracking.hoverAction : kPXDropSuggested;
}

void EndDrag(WindowRef window, void*) {
    DockHandle dock = DockOfWindow(window);
    if (dock && gDragOverDock == dock)
        REPORT(ClearDropHighlights(dock, nullptr));
    if (dock)
        ClearSlotKeepMarks(dock);
    ForgetInsertion(TickCount());
    DisarmSpring();
    gTracking = DragTrackingState{};
    gDragOverDock = nullptr;
    gDragInProgress = false;
}

// Where a promised file dropped at the point is written: into the folder of
// the folder item under it, or into the private temporary folder for the
// application item there, under a free name like the offered one; any
// other place (the Trash among them) refuses it.
OSStatus PromiseTargetHere(WindowRef window, Point global, UInt16 modifiers,
                           const std::string& offered, std::string* folder, std::string* name,
                           void*) {
    DockHandle dock = DockOfWindow(window);
    SlotPosition under = 0;
    SInt16 layer = 0;
    Boolean hit = false;
    PXDropData promise;
    promise.promised = true;
    if (!dock || HitTestSlots(window, global, true, &under, &layer, &hit) != noErr ||
        !GetSlotRecord(dock, under, layer) ||
        !SlotTakesDrop(dock, under, layer, promise, modifiers))
        return dragNotAcceptedErr;
    SlotTarget kind;
    FSRef place;
    Boolean changed = false;
    OSStatus err = ReadSlotTarget(dock, under, layer, &kind) ? noErr : dragNotAcceptedErr;
    if (!err)
        err = kind.folder ? ResolveSlotToFile(dock, under, layer, &place, &changed, false)
                          : GetDragTemporaryFolder(&place);
    if (!err && FSIsTrashFolder(&place))
        err = dragNotAcceptedErr;
    CFStringRef free = nullptr;
    if (!err)
        err = CopyFreeNameLike(&place, offered, &free);
    if (err)
        return err;
    CFRef<CFStringRef> held(free);
    *folder = FSRefPathString(&place);
    *name = PXStringUTF8(free);
    return noErr;
}

OSStatus ReceiveDrop(WindowRef window, const PXDropData& data, Point global, UInt16 modifiers,
                     void*) {
    return DockDragReceiveHandler(window, data, global, modifiers);
}

} // namespace

OSStatus InstallDockDragHandlers(TDockWindow* window) {
    if (!window)
        return paramErr;
    const PXDropHandlers handlers{TrackDrag, EndDrag,        ReceiveDrop,      nullptr,
                                  true,      DropActionHere, PromiseTargetHere};
    OSStatus err = PXInstallDropTarget(GetDockWindowRef(window), &handlers);
    // Without a display no drop can arrive: nothing to install.
    return err == unimpErr ? noErr : err;
}

OSStatus RemoveDockDragHandlers(TDockWindow* window) {
    if (!window)
        return paramErr;
    PXRemoveDropTarget(GetDockWindowRef(window));
    return noErr;
}

OSStatus FindInsertionTarget(DockHandle dock, Point global, UInt16 modifiers, Boolean vertical,
                             const DragGroupShape& shape, DragInsertionPoint* point,
                             Boolean* found) {
    if (!dock || !*dock || !point || !found)
        return paramErr;
    *found = false;
    *point = {};
    if (((*dock)->minimised && !(*dock)->isDrawer) || !(*dock)->window)
        return noErr;
    SInt16 tab = 0;
    if ((*dock)->layerTabs && FindLayerTabAtPoint(dock, global, &tab, false))
        return noErr;
    InsertionGeometry g{dock, (*dock)->currentLayer};
    OSStatus err = GetDockSlotAreaOrigin(dock, &g.origin);
    if (!err)
        err = GetSlotCellSize(dock, &g.cellWidth, &g.cellHeight);
    if (REPORT(err) || g.cellWidth <= 0 || g.cellHeight <= 0)
        return err;
    const Point window = WindowOrigin(dock);
    g.local = Point{SInt16(global.v - window.v), SInt16(global.h - window.h)};
    g.row = std::clamp<SInt16>(SInt16((g.local.v - g.origin.v) / g.cellHeight), 0,
                               SInt16((*dock)->rows - 1));
    g.column = std::clamp<SInt16>(SInt16((g.local.h - g.origin.h) / g.cellWidth), 0,
                                  SInt16((*dock)->columns - 1));
    if (!GetSlotRecord(dock, MakeSlotPosition(g.row, g.column), g.layer) ||
        GetSlotRect(dock, MakeSlotPosition(g.row, g.column), &g.cell))
        return noErr;
    g.shape = &shape;
    g.inPlace = shape.sourceDock == dock && shape.sourceLayer == g.layer &&
                (modifiers & kDropModifierKeys) != kDropOptionKey;
    g.height = SInt16(std::min<size_t>(shape.cells.size(), size_t((*dock)->rows)));
    g.width = SInt16(std::min<size_t>(shape.cells.empty() ? 1 : shape.cells[0].size(),
                                      size_t((*dock)->columns)));
    g.height = std::max<SInt16>(g.height, 1);
    g.width = std::max<SInt16>(g.width, 1);
    *point = ChooseInsertionSide(g, modifiers, vertical);
    *found = true;
    return noErr;
}

SInt32 CompareItemDescriptionNames(CFDictionaryRef a, CFDictionaryRef b) {
    auto nameOf = [](CFDictionaryRef item) -> CFStringRef {
        CFTypeRef name = item ? CFDictionaryGetValue(item, CFSTR("Name")) : nullptr;
        return name && CFGetTypeID(name) == CFStringGetTypeID() ? static_cast<CFStringRef>(name)
                                                                : nullptr;
    };
    CFStringRef first = nameOf(a), second = nameOf(b);
    if (!first)
        return second ? -1 : 0;
    if (!second)
        return 1;
    return SInt32(CFStringCompare(first, second,
                                  kCFCompareCaseInsensitive | kCFCompareNumerically |
                                      kCFCompareWidthInsensitive | kCFCompareLocalized));
}

OSStatus DockDragReceiveHandler(WindowRef window, const PXDropData& data, Point global,
                                UInt16 modifiers) {
    DockHandle dock = DockOfWindow(window);
    // A drop let go outside the window is not the dock's.
    if (!dock || !IsDragMouseInWindow(global, window))
        return dragNotAcceptedErr;
    gDragInProgress = true;
    gDragTrackingError = Receive(dock, window, data, global, modifiers);
    // What was dropped in is the selection now, as a recording repeats it;
    // a recording that fails is told, but the drop itself was made.
    if (gDragTrackingError == noErr)
        REPORT(RecordSelection());
    if (gDragTrackingError != dragNotAcceptedErr)
        REPORT(gDragTrackingError);
    gDragInProgress = false;
    return gDragTrackingError;
}

OSStatus InsertDataIntoDock(DockHandle dock, const PXDropData& data) {
    return dock && *dock ? InsertDataIntoLayer(dock, (*dock)->currentLayer, data)
                         : OSStatus(paramErr);
}

OSStatus InsertDataIntoLayer(DockHandle dock, SInt16 layer, const PXDropData& data) {
    if (!dock || !*dock || layer < 1 || layer > (*dock)->layerCount)
        return paramErr;
    if (data.hasSlots)
        return InsertSlots(data.slots, dock, layer, nullptr, kDropOptionKey);
    InsertionGrid grid;
    if (!data.files.empty())
        grid = FileGrid(dock, DescribeFiles(data.files), false);
    else if (CFRef<CFDictionaryRef> item{DescribeData(data)})
        grid = {{item}};
    if (grid.empty())
        return noTypeErr;
    return Insert(dock, layer, grid, nullptr);
}

CFDictionaryRef CopyFirstSlotDescription(const PXDropData& data) {
    const DockHandle source = data.hasSlots ? DockWithSerial(data.slots.dockSerial) : nullptr;
    for (const auto& [row, column] : data.slots.slots) {
        const SlotPosition position = MakeSlotPosition(row, column);
        if (source && GetSlotRecord(source, position, data.slots.layer) &&
            !IsEmpty(source, position, data.slots.layer))
            return CopySlotDictionary(source, position, data.slots.layer, false, false);
    }
    return nullptr;
}

DragGroupShape MakeDragGroupShape(DockHandle dock, const PXDropData* data) {
    DragGroupShape shape;
    if (data && data->hasSlots && !data->slots.slots.empty()) {
        const PXSlotTransfer& t = data->slots;
        const SlotBlock b = BlockOf(t);
        shape.cells.assign(b.Rows(), std::vector<bool>(b.Columns()));
        for (const auto& [row, column] : t.slots) {
            shape.cells[size_t(row - b.top)][size_t(column - b.left)] = true;
            shape.slots.push_back(MakeSlotPosition(row, column));
        }
        shape.grabRow = SInt16(std::clamp<int>(t.anchorRow - b.top, 0, b.bottom - b.top));
        shape.grabColumn = SInt16(std::clamp<int>(t.anchorColumn - b.left, 0, b.right - b.left));
        shape.sourceDock = DockWithSerial(t.dockSerial);
        shape.sourceLayer = t.layer;
        return shape;
    }
    const size_t n = data ? data->files.size() : 0;
    if (n == 0 || !dock || !*dock) {
        shape.cells = {{true}};
        return shape;
    }
    // Files run down each column of a horizontal dock, along each row of a
    // vertical one.
    const bool vertical = IsDockVertical(dock);
    const size_t line = size_t(std::max<SInt16>(vertical ? (*dock)->columns : (*dock)->rows, 1));
    const size_t across = std::min(n, line), lines = (n + line - 1) / line;
    shape.cells.assign(vertical ? lines : across, std::vector<bool>(vertical ? across : lines));
    for (size_t i = 0; i < n; ++i)
        (vertical ? shape.cells[i / line][i % line] : shape.cells[i % line][i / line]) = true;
    return shape;
}
