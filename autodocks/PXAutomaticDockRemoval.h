// Removing items from the automatic docks, whose items stand for things
// outside the program and so cannot simply go: the process dock asks a
// running application to quit, the volume dock ejects a disk, either one
// switches its shown Trash (and the volume dock its home, desktop and
// network) off, and an item kept there for good leaves the dock's permanent
// list. The window dock keeps its items.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

#include <functional>
#include <vector>

// The user's removal of the items at the positions of the layer. With
// "ConfirmQuittingApplications" on, quitting is asked first in the process
// dock: one running application by its name, several only when every one is
// a running application; the third button goes ahead and switches the
// question off. A program that refuses to quit gets a note alert and the
// others are still asked; one that has ended already is passed over. The
// first failure to start an ejection is returned (one that fails later is
// told the user then). With trashCopy, each running application's item is
// first kept as a file in the trash through it; its first failure is
// returned before any application is asked to quit.
using SlotTrashCopy = std::function<OSStatus(SlotPosition position, SInt16 layer)>;
OSStatus RemoveItemsFromAutomaticDock(DockHandle dock, SInt16 layer,
                                      const std::vector<SlotPosition>& positions,
                                      const SlotTrashCopy& trashCopy = nullptr);
// A script's deletion of one item: as above without any question; with
// permanent, an item the dock keeps leaves its permanent list.
OSStatus DeleteFromAutomaticDock(DockHandle dock, SlotPosition p, SInt16 layer, bool permanent);
