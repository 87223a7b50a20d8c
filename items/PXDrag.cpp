#include "items/PXDrag.h"

#include "app/DockAction.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockPropertyServices.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "items/PXDeferredDrops.h"
#include "items/PXDraggedSlots.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropTargets.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define REPORT(err) ReportError((err), "PXDrag", __LINE__)

DragInsertionPoint gDragInsertionPoint = {};
OSStatus gDragTrackingError = noErr;

namespace {

// The undo text of an insertion that only grew the grid, and the general
// name of new items (a new item so named is named by the user).
constexpr SInt16 kUndoItemsInsertedNothing = 18;
constexpr SInt16 kStrNewItemName = 309;

// One cell of the block being inserted; a null item is a hole.
typedef std::vector<std::vector<CFRef<CFDictionaryRef>>> InsertionGrid;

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

// The copies of the program's own slots, in their block's shape.
InsertionGrid SlotGrid(const PXSlotTransfer& transfer, DockHandle source) {
    SInt16 top = SHRT_MAX, left = SHRT_MAX, bottom = 0, right = 0;
    for (const auto& [row, column] : transfer.slots) {
        top = std::min(top, row), left = std::min(left, column);
        bottom = std::max(bottom, row), right = std::max(right, column);
    }
    if (transfer.slots.empty())
        return {};
    InsertionGrid grid(size_t(bottom - top + 1),
                       std::vector<CFRef<CFDictionaryRef>>(size_t(right - left + 1)));
    for (const auto& [row, column] : transfer.slots) {
        const SlotPosition position = MakeSlotPosition(row, column);
        if (IsEmpty(source, position, transfer.layer) ||
            !GetSlotRecord(source, position, transfer.layer))
            continue;
        grid[size_t(row - top)][size_t(column - left)].reset(
            CopySlotDictionary(source, position, transfer.layer, false, false));
    }
    return grid;
}

DockHandle DockWithSerial(UInt32 serial) {
    for (SInt16 i = 1; i <= CountDocks(); ++i)
        if (DockHandle dock = GetIndDock(i); dock && *dock && (*dock)->serialNumber == serial)
            return dock;
    return nullptr;
}

size_t CountEntries(const InsertionGrid& grid) {
    size_t n = 0;
    for (const auto& row : grid)
        for (const auto& item : row)
            n += item != nullptr;
    return n;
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

bool FitsWithoutMoving(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                       const Placement& p) {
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
OSStatus ChooseTargets(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                       const DragInsertionPoint* marker, SlotMoveList* moves, Boolean* atTopLeft,
                       std::vector<SlotPosition>* targets) {
    if (marker) {
        const SInt16 rows = SInt16(grid.size()), columns = SInt16(grid[0].size());
        Placement p = PlacementAt(*marker, rows, columns, dock);
        if (!FitsWithoutMoving(dock, layer, grid, p)) {
            MeasureRoom(dock, layer, rows, columns, &p);
            if (OSStatus err = MakeRoom(dock, layer, rows, columns, &p, moves))
                return err;
        }
        *atTopLeft = p.atTopLeft;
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
// that found none) is skipped, so nothing in the dock is replaced.
OSStatus PlaceEntries(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                      const std::vector<SlotPosition>& targets, SlotItemList* inserted) {
    size_t next = 0;
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    for (const auto& row : grid)
        for (const auto& item : row) {
            if (!item)
                continue;
            if (next >= targets.size())
                return noErr;
            const SlotPosition target = targets[next++];
            if (!IsEmpty(dock, target, layer))
                continue;
            OSStatus err = EmptySlotForNewItem(dock, target, layer);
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

bool NeedsNaming(CFDictionaryRef item) {
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("Name")));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID() || CFStringGetLength(name) == 0)
        return true;
    CFRef<CFStringRef> general(CopyIndStringAsCFString(kPXMainStringList, kStrNewItemName));
    return !general || CFStringCompare(name, general.get(), 0) == kCFCompareEqualTo;
}

OSStatus Insert(DockHandle dock, SInt16 layer, const InsertionGrid& grid,
                const DragInsertionPoint* marker) {
    if (grid.empty() || grid[0].empty() || CountEntries(grid) == 0)
        return noErr;
    if (IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    const TDockInsertionAction::Grid before = GridOf(dock);
    SlotMoveList moves;
    SlotItemList inserted;
    Boolean atTopLeft = false;
    std::vector<SlotPosition> targets;
    OSStatus err = ChooseTargets(dock, layer, grid, marker, &moves, &atTopLeft, &targets);
    if (!err)
        err = PlaceEntries(dock, layer, grid, targets, &inserted);
    const TDockInsertionAction::Grid after = GridOf(dock);
    const bool changed = !inserted.empty() || !moves.empty() || before.columns != after.columns ||
                         before.rows != after.rows;
    if (changed) {
        DrawDockWindow(dock);
        SetDockDirty(dock, true);
        UpdateHoverAtMouse(dock);
        SetLayerNeedsArranging(dock, layer, true);
        if (!inserted.empty() && gPrefs.UseSounds == kUseCustomSounds)
            PlaySoundForEvent(FourCC("pSIA"));
        const SInt16 index = !inserted.empty() ? SInt16(kUndoItemsAdded)
                             : !moves.empty()  ? SInt16(kUndoItemsMoved)
                                               : kUndoItemsInsertedNothing;
        // What was done before a failure is undone as one step too.
        PostUndoAction(new TDockInsertionAction(index, dock, before, after, atTopLeft,
                                                std::move(inserted), std::move(moves), true));
    }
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

OSStatus DropSlots(const PXSlotTransfer& transfer, DockHandle dock, SInt16 layer,
                   const DragInsertionPoint* marker, SlotPosition start, UInt16 modifiers) {
    DockHandle source = DockWithSerial(transfer.dockSerial);
    if (!source || IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    const bool copy =
        (modifiers & kDropOptionKey) || IsSpecialDock(source) || IsDockReadOnly(source);
    if (copy)
        return Insert(dock, layer, SlotGrid(transfer, source), marker);
    return MoveSlots(source, transfer, dock, layer, start);
}

// ---- Onto one slot -----------------------------------------------------------

bool IsFolderType(OSType type) {
    return type == FourCC("fold") || type == FourCC("disk");
}

OSStatus DropOntoItem(DockHandle dock, SlotPosition target, SInt16 layer, const PXDropData& data,
                      UInt16 modifiers) {
    OSType creator = 0, type = 0;
    if (GetSlotTypeCreator(dock, target, layer, &creator, &type) != noErr)
        return dragNotAcceptedErr;
    const bool trash = IsTrashSlot(dock, target, layer);
    const bool folder = IsFolderType(type), application = IsApplicationFileType(type);
    if (!data.files.empty() && (trash || folder || application))
        return QueueDeferredDrop(data.files, dock, target, layer, modifiers);
    if (folder && data.flavorLists)
        return QueueFolderDrop(data.flavorLists.get(), dock, target, layer);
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
    if (!err && NeedsNaming(item.get()))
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

// Whether the occupied slot under the pointer takes the drop itself.
bool SlotTakesDrop(DockHandle dock, SlotPosition position, SInt16 layer, const PXDropData& data) {
    if (IsEmpty(dock, position, layer))
        return false;
    if (data.hasSlots)
        return IsTrashSlot(dock, position, layer);
    OSType creator = 0, type = 0;
    if (GetSlotTypeCreator(dock, position, layer, &creator, &type) != noErr)
        return false;
    if (!data.files.empty())
        return IsFolderType(type) || IsApplicationFileType(type) ||
               IsTrashSlot(dock, position, layer);
    return IsFolderType(type);
}

OSStatus Receive(DockHandle dock, WindowRef window, const PXDropData& data, Point global,
                 UInt16 modifiers) {
    SlotPosition under = 0;
    SInt16 layer = (*dock)->currentLayer;
    Boolean hit = false;
    const bool overGrid = HitTestSlots(window, global, true, &under, &layer, &hit) == noErr &&
                          GetSlotRecord(dock, under, layer);
    if (!overGrid)
        layer = (*dock)->currentLayer;
    const bool marker =
        UsesMarker(modifiers) && !(overGrid && SlotTakesDrop(dock, under, layer, data));
    const DragInsertionPoint* at = gDragInsertionPoint.valid && gDragInsertionPoint.dock == dock &&
                                           GetSlotRecord(dock, gDragInsertionPoint.position, layer)
                                       ? &gDragInsertionPoint
                                       : nullptr;
    if (data.hasSlots && !marker && overGrid && IsTrashSlot(dock, under, layer)) {
        // The drag's own dock removes them once the drag is over.
        gSlotsDroppedOnTrashItem = true;
        return noErr;
    }
    if (data.hasSlots) {
        SlotPosition start = overGrid ? under : 0;
        return DropSlots(data.slots, dock, layer, marker ? at : nullptr, start, modifiers);
    }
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

// ---- Tracking ------------------------------------------------------------------

// What the drag over a dock has seen since it came over it.
struct DragTrackingState {
    DockHandle dock = nullptr; // the dock the drag is over; null for none
    UInt32 enterTick = 0;
    SInt16 tabLayer = 0; // the layer whose tab the drag rests on; 0 for none
    UInt32 tabTick = 0;
    bool broughtToFront = false;
    bool maximiseDone = false;
};
DragTrackingState gTracking;

void EnterDock(DockHandle dock, UInt32 now) {
    gTracking = DragTrackingState{};
    gTracking.dock = dock;
    gTracking.enterTick = now;
    // A drawer that hides completely when minimised stays so.
    gTracking.maximiseDone = (*dock)->isDrawer && (*dock)->moveDrawerCompletelyOffscreen;
}

// After the hover delay the dock comes forward, and a minimised one opens.
OSStatus TrackHover(DockHandle dock, UInt32 now) {
    if (now - gTracking.enterTick <= gPrefs.DragDockMaximiseDelay)
        return noErr;
    if (!gTracking.broughtToFront) {
        gTracking.broughtToFront = true;
        (*dock)->window->Select();
    }
    if (!(*dock)->minimised || gTracking.maximiseDone)
        return noErr;
    gTracking.maximiseDone = true;
    return MaximiseDock(dock, false, false);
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

Boolean TrackDrag(WindowRef window, Point global, UInt16, void*) {
    DockHandle dock = DockOfWindow(window);
    if (!dock)
        return false;
    gDragInProgress = true;
    const UInt32 now = TickCount();
    if (gTracking.dock != dock)
        EnterDock(dock, now);
    OSStatus err = TrackHover(dock, now);
    if (!err && CheckDockHandle(dock))
        err = TrackTabRest(dock, global, now);
    if (REPORT(err) || !CheckDockHandle(dock))
        return false;
    Boolean found = false;
    DragInsertionPoint point{};
    if (FindInsertionTarget(dock, global, IsDockVertical(dock), &point, &found) != noErr || !found)
        point = {};
    gDragInsertionPoint = point;
    return true;
}

void EndDrag(WindowRef, void*) {
    gTracking = DragTrackingState{};
    gDragInsertionPoint = {};
    gDragInProgress = false;
}

OSStatus ReceiveDrop(WindowRef window, const PXDropData& data, Point global, UInt16 modifiers,
                     void*) {
    return DockDragReceiveHandler(window, data, global, modifiers);
}

} // namespace

OSStatus InstallDockDragHandlers(TDockWindow* window) {
    if (!window)
        return paramErr;
    const PXDropHandlers handlers{TrackDrag, EndDrag, ReceiveDrop, nullptr};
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

OSStatus FindInsertionTarget(DockHandle dock, Point global, Boolean vertical,
                             DragInsertionPoint* point, Boolean* found) {
    if (!dock || !*dock || !point || !found)
        return paramErr;
    *found = false;
    *point = {};
    if (((*dock)->minimised && !(*dock)->isDrawer) || !(*dock)->window)
        return noErr;
    Point origin{}, local{};
    SInt16 width = 0, height = 0;
    OSStatus err = GetDockSlotAreaOrigin(dock, &origin);
    if (!err)
        err = GetSlotCellSize(dock, &width, &height);
    if (REPORT(err) || width <= 0 || height <= 0)
        return err;
    const Point window = WindowOrigin(dock);
    local = Point{SInt16(global.v - window.v), SInt16(global.h - window.h)};
    const SInt16 column =
        std::clamp<SInt16>(SInt16((local.h - origin.h) / width), 0, SInt16((*dock)->columns - 1));
    const SInt16 row =
        std::clamp<SInt16>(SInt16((local.v - origin.v) / height), 0, SInt16((*dock)->rows - 1));
    const SlotPosition position = MakeSlotPosition(row, column);
    Rect cell{};
    if (!GetSlotRecord(dock, position, (*dock)->currentLayer) || GetSlotRect(dock, position, &cell))
        return noErr;
    const SInt16 m = SInt16(std::min(cell.right - cell.left, cell.bottom - cell.top) / 10);
    const bool nearTop = local.v<cell.top + m, nearBottom = local.v> cell.bottom - m;
    const bool nearLeft = local.h<cell.left + m, nearRight = local.h> cell.right - m;
    const bool betweenRows = vertical ? (nearTop || nearBottom || !(nearLeft || nearRight))
                                      : (!nearLeft && !nearRight && (nearTop || nearBottom));
    *point = {true, dock, position, (*dock)->currentLayer, false, false, Boolean(betweenRows)};
    if (betweenRows)
        point->atTopEdge = !nearBottom && (nearTop || local.v < (cell.top + cell.bottom) / 2);
    else
        point->atLeftEdge = !nearRight && (nearLeft || local.h < (cell.left + cell.right) / 2);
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
    if (!dock)
        return dragNotAcceptedErr;
    gDragInProgress = true;
    gDragTrackingError = Receive(dock, window, data, global, modifiers);
    if (gDragTrackingError != dragNotAcceptedErr)
        REPORT(gDragTrackingError);
    gDragInProgress = false;
    return gDragTrackingError;
}

OSStatus InsertDataIntoDock(DockHandle dock, const PXDropData& data, UInt16 modifiers) {
    if (!dock || !*dock)
        return paramErr;
    const SInt16 layer = (*dock)->currentLayer;
    if (data.hasSlots)
        return DropSlots(data.slots, dock, layer, nullptr, 0, modifiers | kDropOptionKey);
    InsertionGrid grid;
    if (!data.files.empty())
        grid = FileGrid(dock, DescribeFiles(data.files), false);
    else if (CFRef<CFDictionaryRef> item{DescribeData(data)})
        grid = {{item}};
    if (grid.empty())
        return noTypeErr;
    return Insert(dock, layer, grid, nullptr);
}
