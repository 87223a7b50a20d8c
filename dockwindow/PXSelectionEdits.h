// Edits of a dock's selection as a group (the selected items of the shown
// layer, row by row): removing them, cutting selected clippings, putting the
// Trash item or a new empty clipping into a slot, and setting the label or
// the folder-menu sorting of every selected item. Each posts one undo for
// the whole edit; a locked dock shows the locked-dock alert instead.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

#include <vector>

// The selected filled slots of the shown layer, row by row; none for a null
// dock.
std::vector<SlotPosition> SelectedFilledSlots(DockHandle dock);
// Removes the selected items of an ordinary dock. The items removed before a
// failure keep their undo, and the failure is returned. -50 for a null dock.
// In the automatic docks removing quits, ejects or hides instead
// (RemoveItemsFromAutomaticDock).
OSStatus RemoveSelectedSlots(DockHandle dock);
// Removes the selected items of an ordinary dock as RemoveSelectedSlots
// does, each first written as a file (an alias file of its item, or a
// clipping or location file) into the private temporary folder and moved
// from there to the trash, so that it can be put back. An item whose copy
// cannot be written or trashed stays in its dock and the failure is
// returned; the item's own file is never touched. In the automatic docks
// as RemoveSelectedSlots.
OSStatus MoveSelectedSlotsToTrash(DockHandle dock);
// The same removal for the slots of a drag that ended on the Trash (their
// layer need not be the shown one). -50 for a dock or layer gone.
struct DragSlotList;
OSStatus RemoveSlotsDraggedToTrash(const DragSlotList& list);
// When every selected item is a clipping: their contents on the clipboard,
// then removed. 0 and nothing otherwise.
OSStatus CutSelectedClippings(DockHandle dock);
// The Trash item, or a new empty editable text clipping (opened in its
// viewer), in the slot, which becomes the selection. -50 for a null dock or
// a position outside the grid.
OSStatus AddTrashItemToSlot(DockHandle dock, SlotPosition position, SInt16 layer);
OSStatus AddNewClippingToSlot(DockHandle dock, SlotPosition position, SInt16 layer);
// The item of the description (a file, URL or clipping item) in the slot, as
// above; memFullErr for a null description.
OSStatus AddItemDescriptionToSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                                  CFDictionaryRef item);
// The click-to-add request: the idle task asks for a file (the desktop's
// file chooser) and puts it as a new item into the requested slot, which
// becomes the selection; a cancel changes nothing. The request is cleared
// whatever happens; the failure is reported.
OSStatus RequestFileForEmptySlot(DockHandle dock, SlotPosition position, SInt16 layer);
void ServeClickToAddRequest();
// Every selected item takes the label (0 none, 1 to 7); items that have it
// already are left alone. -50 for a label over 7.
OSStatus SetLabelOfSelectedSlots(DockHandle dock, UInt8 label);
// The label picker's value for the selection: the swatch of every label in
// use among the selected items ("none" for items without one); "none" alone
// marks nothing.
UInt32 SelectionLabelPickerValue(DockHandle dock);
// Every selected item takes the folder-menu sorting ('SNam', 'SCrD', 'SMdD',
// 'SKin').
OSStatus SetFolderMenuSortingOfSelectedSlots(DockHandle dock, OSType sorting);
