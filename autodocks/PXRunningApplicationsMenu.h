// The running applications as a menu: the application the user came from
// first, then every other running application with a window, by name. The
// menu bar's Applications menu is filled anew each time it opens, choosing
// one brings it to the front; a clipping's Paste Into submenu pastes into
// the chosen one.
#pragma once

#include "platform/core/Core.h"
#include "platform/menus/Menus.h"
#include "platform/processes/Processes.h"

// Replaces the menu's items with the running applications; with withKey
// the first item gets Command-Shift and the sixth character of the key
// string (string list 128, item 28). The program itself and applications
// without a window are left out.
OSStatus FillRunningApplicationsMenu(MenuRef menu, Boolean withKey);
// The key that first item gets (its character and the menu's Shift
// modifier); false when the key string has none.
bool GetRunningApplicationKey(UInt16* character, UInt8* modifiers);
// The process of the item (the first item: the one the user came from).
// procNotFound when it has gone.
OSStatus GetRunningApplicationItemProcess(MenuRef menu, MenuItemIndex item,
                                          ProcessSerialNumber* psn);
// Brings the application of the item forward (the first item: the one the
// user came from). procNotFound when it has gone.
OSStatus ActivateRunningApplicationItem(MenuRef menu, MenuItemIndex item);
