// Drops into dock windows: the handlers every dock window takes drops
// through, where a drop would be inserted while something is dragged over a
// dock, and what a drop does: files, addresses, text and pictures become new
// items (at the insertion point, making room, or in the first free slots);
// the program's own slots are moved or copied; a drop onto a folder, disk,
// application or the Trash item is handed to that item after the drag is
// over (DeferredDrops).
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/Windows.h"

#include <vector>

// Modifier bits of the drop gestures (event-record bits).
enum : UInt16 {
    kDropCommandKey = 0x0100,
    kDropShiftKey = 0x0200,
    kDropOptionKey = 0x0800,
    kDropControlKey = 0x1000,
    kDropModifierKeys = 0x1B00
};

// Where the items of the drag over a dock would be inserted: the slot at
// which the dragged group starts, whether the divider runs between rows (else
// between columns), and on which side of the slot it lies. Without valid,
// dock still names the dock the drag is over (a slot there may take the
// drop itself).
struct DragInsertionPoint {
    Boolean valid;
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    Boolean atLeftEdge;
    Boolean atTopEdge;
    Boolean betweenRows;
};
extern DragInsertionPoint gDragInsertionPoint;
// The status of the last step of the drop being received.
extern OSStatus gDragTrackingError;
// The dock the current drag is over; null when none. A dock disposed of
// during the drag is forgotten here, so that a dock made later in its place
// is entered afresh.
extern DockHandle gDragOverDock;

// The window takes drops from now on; -50 for null. Called whenever a dock
// window is made.
OSStatus InstallDockDragHandlers(TDockWindow* window);
// Before a dock window goes away; -50 for null.
OSStatus RemoveDockDragHandlers(TDockWindow* window);
// Whether an item of this type is a folder or a disk, into which drops go.
bool IsFolderType(OSType type);
// The drop highlight leaves every slot of the dock's shown layer but except
// (null for none); only the slots that had it are redrawn.
OSStatus ClearDropHighlights(DockHandle dock, const SlotPosition* except);

// The shape of what is dragged, as it would be inserted: rows of cells, true
// where an item goes; the grabbed cell within it; and, for slots of a dock
// of this program, their dock, layer and places.
struct DragGroupShape {
    std::vector<std::vector<bool>> cells;
    SInt16 grabRow = 0, grabColumn = 0;
    DockHandle sourceDock = nullptr;
    SInt16 sourceLayer = 0;
    std::vector<SlotPosition> slots;
};
// The shape of the drag over the dock: the block of dragged slots; files
// down the columns of a horizontal dock (along the rows of a vertical one);
// one cell for anything else or while what is dragged is not known yet.
DragGroupShape MakeDragGroupShape(DockHandle dock, const PXDropData* data);

// Where the group dragged over the dock at the global point would be
// inserted: the slot at which it starts and the gap's side, preferring the
// side with room or fewer items to move; slots moved within their own layer
// count their own places as free (not with Option alone, a copy). found is
// false where nothing would be inserted (a minimised dock, the tab strip).
// -50 for a null dock or output.
OSStatus FindInsertionTarget(DockHandle dock, Point global, UInt16 modifiers, Boolean vertical,
                             const DragGroupShape& shape, DragInsertionPoint* point,
                             Boolean* found);

// The sort order of dropped items: by name, numbers in names compared as
// numbers, case and width ignored; an item without a name first.
SInt32 CompareItemDescriptionNames(CFDictionaryRef a, CFDictionaryRef b);

// The drop itself (global point, modifier bits): 0 when the drop was taken
// (also when it ends up doing nothing), -1857 when it is refused, any other
// status when a step failed; nothing in the dock is lost either way.
OSStatus DockDragReceiveHandler(WindowRef window, const PXDropData& data, Point global,
                                UInt16 modifiers);
// What a paste of the clipboard into the dock does: the clipboard's items
// become new items of the shown layer, in its first free slots (the dock
// grows when it must), with one undo. -50 for a null dock; -1857 for a
// read-only or automatic dock; noTypeErr for an empty clipboard.
OSStatus InsertDataIntoDock(DockHandle dock, const PXDropData& data);
// The same into the given layer, shown or not; -50 also for a layer the dock
// does not have.
OSStatus InsertDataIntoLayer(DockHandle dock, SInt16 layer, const PXDropData& data);
// The slot dictionary of the first of this program's dropped or pasted slots
// that still holds an item (the caller releases it); null when there is none
// or what is offered is not this program's slots.
CFDictionaryRef CopyFirstSlotDescription(const PXDropData& data);
