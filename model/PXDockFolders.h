// Docks made from folders: a new ordinary dock holding the visible items of
// a folder, laid out in a grid that fits the main screen's height.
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
