// Docks from and to folders: a new ordinary dock holding the visible items of
// a folder, laid out in a grid that fits the main screen's height; and a dock
// or one of its layers written out as a folder of alias, clipping and
// Internet-location files, one subfolder per named layer.
#pragma once

#include "model/PXDocks.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Whether a folder item goes into a new dock: visible, its name not starting
// with ".", and a folder or a file with its own type or creator.
Boolean FolderItemCountsForDock(const FSRef* item);
// The grid for count items when rowsThatFit rows fit on the screen: columns =
// ceiling(count / rowsThatFit), rows = ceiling(count / columns).
void FolderDockGrid(SInt16 count, SInt16 rowsThatFit, SInt16* columns, SInt16* rows);
// A new dock of the folder's items (not shown). 0 and no dock for a file;
// -128 after telling the user when the folder has no item that counts; -50
// for null arguments. Items that cannot be read are told one by one and
// skipped.
OSStatus NewDockFromFolder(DockHandle* dock, const FSRef* folder);

// The name of the slot's item as a file: its display name made one
// path-safe file name, with the extension of its clipping or location file,
// else the alias suffix; made unique in the folder when one is given.
// -50 for an empty slot or an unnamed item.
OSStatus CopySlotFileName(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                          CFStringRef* fileName);
// Writes one item into the folder as a file named after the item's display
// name, made unique there (an alias file's name ends with the alias suffix);
// file names the new file. 0 and nothing written for an empty slot.
OSStatus SaveSlotToFolder(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                          FSRef* file);
// Writes the whole dock as a new folder named name in parent: a one-layer
// dock's items straight into it, else one subfolder per named layer (layers
// without a name are skipped). An existing item of that name is never
// replaced: dupFNErr, nothing written. -50 for the window dock.
OSStatus SaveDockToFolder(DockHandle dock, const FSRef* parent, CFStringRef name);
// The same for one layer's items, row by row.
OSStatus SaveLayerToFolder(DockHandle dock, SInt16 layer, const FSRef* parent, CFStringRef name);
// The layer's items into a new folder in parent named after the layer (made
// unique there); folder names it. 0 and nothing made for a layer without a
// name; -50 when parent is not a folder.
OSStatus SaveLayerIntoFolder(DockHandle dock, SInt16 layer, const FSRef* parent, FSRef* folder);
// The Save as Folder commands: the user names the new folder in a save
// dialog, which asks before an existing item is replaced. 0 and nothing for
// the window dock; -128 when cancelled.
OSStatus SaveDockAsFolder(DockHandle dock);
OSStatus SaveLayerAsFolder(DockHandle dock, SInt16 layer);
