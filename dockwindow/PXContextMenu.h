// The contextual menu of dock items: built for what is selected (windows,
// disks, the trash, clippings, addresses, files, folders), shown beside the
// clicked item, with alternates while Alt is held and the label picker. A
// few choices act at once (scripts of the application, the folder's
// contents, labels); the others wait in gPendingMenuChoice for the next idle
// pass, after the menu has gone. A folder item may show its folder pop-up
// menu instead.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

// One choice waiting for the idle task; the dock menu shares the record.
struct PendingMenuChoice {
    UInt32 windowReference;
    UInt32 command;
    UInt8 dockMenuFlags[3];
    UInt16 item;
    SInt16 menu;
    SInt32 selectionKind; // 1 chosen, 0 dismissed
    SInt16 layer;
    UInt32 position;
    DockHandle dock;
    UInt8 contextPending;
    UInt8 dockMenuPending;
};
extern PendingMenuChoice gPendingMenuChoice;

// The contextual menu's menu id, and that of the enclosing folders.
constexpr SInt16 kContextMenuID = 139;
constexpr SInt16 kEnclosingFoldersMenuID = 152;

// Opens the contextual menu of the filled slot (already selected) that a
// right click or a press and hold hit; where is the mouse (global). 0, or
// the first failure of a step (reported).
OSStatus BuildDockContextMenu(DockHandle dock, SlotPosition position, SInt16 layer, Point where);
// The idle task's part: performs a waiting contextual-menu choice once.
OSStatus PerformPendingContextCommand();
OSStatus HandleDockContextCommand(DockHandle dock, SlotPosition position, SInt16 layer,
                                  SInt32 selectionKind, SInt16 menu, UInt16 item, UInt32 command,
                                  UInt32 windowReference);
// Shows the folder pop-up menu of a folder, disk or saved-search slot beside
// it and performs the choice.
OSStatus HandleSlotPopupMenu(DockHandle dock, SlotPosition position, SInt16 layer);
