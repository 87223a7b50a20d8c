// The grid of a dock's slots: queries (counts, extents, searches, arrow-key
// navigation) and the changes of its shape (columns, rows and layers,
// inserting and deleting a row or column, rotating, cleaning up a layer,
// opening gaps for items dragged in), with the repacking that moves items
// out of rows or columns about to be removed.
//
// Positions are packed points (row high, column low, 0-based) with a 1-based
// layer, except where an operation says it takes 1-based rows and columns.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

#include <vector>

// One move an operation made: from a source slot to a target slot.
struct SlotMove {
    DockHandle sourceDock;
    SlotPosition sourcePosition;
    SInt16 sourceLayer;
    DockHandle targetDock;
    SlotPosition targetPosition;
    SInt16 targetLayer;
};
typedef std::vector<SlotMove> SlotMoveList;

// "UseSounds" when custom sounds are chosen.
constexpr UInt8 kUseCustomSounds = 1;

// Line directions of CountEmptySlotsInDirection and OpenGapInLine.
enum : SInt16 { kLineDown = 1, kLineRight = 2, kLineLeft = 3, kLineUp = 4 };
// Arrow keys of FindNextSlotInDirection.
enum : SInt16 { kArrowLeft = 28, kArrowRight = 29, kArrowUp = 30, kArrowDown = 31 };

// ---- Queries ----
SInt16 CountLayerItems(DockHandle dock, SInt16 layer);
// Ordinary docks only (-50 otherwise).
OSStatus GetRowsNeeded(DockHandle dock, SInt16* rows);
OSStatus GetColumnsNeeded(DockHandle dock, SInt16* columns);
OSStatus GetUsedColumnCount(DockHandle dock, SInt16* count);
OSStatus GetUsedRowCount(DockHandle dock, SInt16* count);
// -50 when the layer holds nothing (selected).
OSStatus FindFirstFilledSlot(DockHandle dock, SInt16 layer, SlotPosition* position);
OSStatus FindFirstSelectedSlotByRow(DockHandle dock, SInt16 layer, SlotPosition* position);
OSStatus FindFirstSelectedSlotByColumn(DockHandle dock, SInt16 layer, SlotPosition* position);
Boolean IsDockEmpty(DockHandle dock);
Boolean IsLayerEmpty(DockHandle dock, SInt16 layer);
Boolean IsLayerFull(DockHandle dock, SInt16 layer);
OSStatus FindSlotWithTypeCreator(DockHandle dock, SlotPosition start, SInt16 layer, OSType type,
                                 OSType creator, SlotPosition* position);
OSStatus FindEmptySlot(DockHandle dock, SlotPosition start, SInt16 layer, SlotPosition* position);
OSStatus CountEmptySlotsInDirection(DockHandle dock, SlotPosition position, SInt16 layer,
                                    SInt16 direction, SInt16* count);
// Rows, columns and results 1-based; 0 when none.
SInt16 CountEmptySlotsInRow(DockHandle dock, SInt16 layer, SInt16 row);
SInt16 CountEmptySlotsInColumn(DockHandle dock, SInt16 layer, SInt16 column);
SInt16 FindEmptySlotInRow(DockHandle dock, SInt16 layer, SInt16 row, SInt16 position,
                          Boolean forward);
SInt16 FindEmptySlotInColumn(DockHandle dock, SInt16 layer, SInt16 column, SInt16 position,
                             Boolean forward);
Boolean RemovedColumnsHoldItems(DockHandle dock, SInt16 layer, SInt16 count, Boolean atStart);
Boolean RemovedRowsHoldItems(DockHandle dock, SInt16 layer, SInt16 count, Boolean atStart);
OSStatus FindNextSlotInDirection(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 key,
                                 SlotPosition* found, SInt16* foundLayer);

// ---- Changes ----
// Changes the grid to columns x rows x layers (each at least 1, the slot
// count at most 32767; -50 otherwise). With repackFirst, items of the rows
// or columns being removed first move into free places of the kept ones; a
// shrink that could not keep every item of a layer is refused (-50) and
// changes nothing. The new counts are stored only once the block has its new
// size, so a failure leaves the dock as it was.
OSStatus SetDockGridSize(DockHandle dock, SInt16 columns, SInt16 rows, SInt16 layers,
                         Boolean transpose, Boolean atTopLeft, Boolean keepWindow, Boolean keepUndo,
                         Boolean repackFirst);
// The new empty column (row) at the 0-based index, or last when beyond.
OSStatus InsertDockColumn(DockHandle dock, SInt16 column);
OSStatus InsertDockRow(DockHandle dock, SInt16 row);
// Removes one column (row) with its items; -50 for the last one.
OSStatus DeleteDockColumn(DockHandle dock, SInt16 column);
OSStatus DeleteDockRow(DockHandle dock, SInt16 row);
// Exchanges columns and rows.
OSStatus RotateDock(DockHandle dock);
// Packs the layer's items to the front and shrinks the grid to what is used;
// both steps are undoable.
OSStatus CleanUpLayer(DockHandle dock, SInt16 layer);
// Sizes of a window, a screen area or a slot cell (h width, v height).
struct GridRoom {
    Point window;
    Point screen;
    Point cell;
};
// The grid for count more items: a dock taller than wide (or square with its
// title bar at the top) gets count rows while the window still fits the
// screen's height less a margin, else enough columns; any other dock the same
// with columns and widths.
void GrownGridSize(DockHandle dock, SInt16 count, const GridRoom& room, SInt16* columns,
                   SInt16* rows);
// Redraws the running applications' slots of the shown layer while their
// highlight is drawn on the slot (not as a badge or the old indicators).
OSStatus RedrawRunningApplicationSlots(DockHandle dock);
// Adds rows or columns to the dock's window for count more items (above);
// undoable sets post the resize. -50 for an automatic or locked dock; 0 and
// nothing without a window.
OSStatus GrowDockForItems(DockHandle dock, SInt16 count, Boolean undoable);
// Opens count free slots at the position, shifting items along the line;
// every item that moved is added to moves.
OSStatus OpenGapInLine(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 direction,
                       SInt16 count, SlotMoveList* moves);

// ---- Repacking before a shrink (1-based rows and columns) ----
OSStatus MoveSlotToRowEnd(DockHandle dock, SInt16 layer, SInt16 row, SInt16 column,
                          Boolean toStart);
OSStatus MoveSlotToColumnEnd(DockHandle dock, SInt16 layer, SInt16 column, SInt16 row,
                             Boolean toStart);
OSStatus MakeRoomInRow(DockHandle dock, SInt16 layer, SInt16 row, SInt16 count, Boolean atStart,
                       SInt16* made);
OSStatus MakeRoomInColumn(DockHandle dock, SInt16 layer, SInt16 column, SInt16 count,
                          Boolean atStart, SInt16* made);
OSStatus RepackBeforeRemovingColumns(DockHandle dock, SInt16 count, Boolean atStart);
OSStatus RepackBeforeRemovingRows(DockHandle dock, SInt16 count, Boolean atStart);
