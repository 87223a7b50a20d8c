// Dragging a dock's selected items out of it: to another dock or another
// place in the same dock (which moves or copies the items themselves), to a
// file manager or any folder (a promised file: an alias of the item, or a
// clipping or location file, written where the target asks), to other
// programs (the items' files and addresses, and their text), and to the
// Trash (the items leave the dock after the drag). Also the drag image, the
// private folder of promised files no target gave a folder for, and the
// slots dragged to the Trash, which the idle task removes.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Windows.h"

#include <memory>
#include <string>
#include <vector>

// The slots of one drag: their dock and layer, the slot under the mouse-down
// point, and the dragged slots in row order.
struct DragSlotList {
    DockHandle dock = nullptr;
    SInt16 layer = 0;
    SlotPosition anchor = 0;
    std::vector<SlotPosition> positions;
};

// The slots of a drag that ended on the Trash, for the idle task; null
// otherwise.
extern std::unique_ptr<DragSlotList> gSlotsDraggedToTrash;
// Set by a dock that took a drop of this program's own slots onto its Trash
// item: the drag then ended on the Trash.
extern Boolean gSlotsDroppedOnTrashItem;

// Drags the dock's selection out of the window, from the mouse-down event,
// until the drag is over. 0 after any drag that ran, also one cancelled or
// refused, and when nothing may be dragged (no selected item on the shown
// layer, classroom restrictions); -50 for a null window or event, a window
// without a dock, or a mouse-down point not on a selected slot.
OSStatus StartSlotDrag(WindowRef window, const EventRecord* event);

// The drag image: the anchor slot's icon at half strength in 32 x 32 pixels,
// with the count badge over its lower right corner for two items or more;
// the mouse is at its hotSpot. Null when it cannot be made.
CGImageRef CreateSlotDragImage(DockHandle dock, SlotPosition anchor, SInt16 layer, size_t count,
                               Point* hotSpot);

// Writes the slot as a file named name in the folder (an alias file of its
// item, or a clipping or location file), the name made unique there so that
// nothing is replaced; written is the new file's path. -50 for an empty slot
// or a folder that is none.
OSStatus WritePromisedSlotFile(DockHandle dock, SlotPosition position, SInt16 layer,
                               const std::string& folder, const std::string& name,
                               std::string* written);

// The free name in the folder like the asked one ("name 2.ext" and so on),
// made path-safe; the caller releases it.
OSStatus CopyFreeNameLike(const FSRef* folder, const std::string& asked, CFStringRef* free);

// The private folder of promised files without a folder of the target's,
// in the user's temporary items, made when missing and checked (a real
// folder of this user, mode 0700) before use.
OSStatus GetDragTemporaryFolder(FSRef* folder);
// Deletes the temporary folder and what is in it, following no link; at
// start-up and quit. Always 0.
OSStatus CleanDragTemporaryFolder();

// Removes the slots dragged to the Trash (called by the idle task).
void ServeSlotsDraggedToTrash();
