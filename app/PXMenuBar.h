// The program's menu bar: its menus read from the bundle (Menus/128.plist),
// the command keys, glyphs and alternates the program gives them, the list of
// docks at the end of the Docks menu, the removal of command keys when the
// user turns them off, the restricted menus of classroom mode, and the keys
// F1 to F4 as Undo, Cut, Copy and Paste. A choice in the bar becomes its
// command (an item without one becomes the negative of menu id x 65536 +
// item) and goes to ProcessMenuCommand (app/PXCommands.h).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/events/Events.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Views.h"

#include <functional>

// Menu ids of the bar.
enum : MenuID {
    kAppMenuID = 128,
    kFileMenuID = 129,
    kEditMenuID = 130,
    kViewMenuID = 131,
    kDocksMenuID = 132,
    kApplicationsMenuID = 155,
    kScriptsMenuID = 170,
    kOpenRecentMenuID = 191,
    kStationeryMenuID = 193,
    kHelpMenuID = 200,
};
// The Edit menu's item that the label picker takes the place of.
constexpr CommandT kLabelPickerCommand = CommandT(FourCC("Labl"));
// Items 1 to 11 of the Docks menu stay; the docks follow from item 12 on.
constexpr MenuItemIndex kFirstDockListItem = 12;

// The menu resource of the id (the bundle's Menus/<id>.plist: its title and
// items with their texts, commands, keys and separators); items naming a
// "Submenu" get the menu submenu gives for that id (none when it gives
// null). The caller releases the menu. resNotFound (-192) when there is no
// such resource.
OSStatus GetMenuResource(MenuID id, const std::function<MenuRef(MenuID)>& submenu,
                         MenuRef* outMenu);

// Builds the bar and shows it where the desktop shows menu bars.
OSStatus MakeMenuBar();
// Throws the bar away and builds it again with its dynamic menus.
OSStatus RebuildMenuBar();
// Takes the bar away (at quit).
void DisposeMenuBar();
// A menu of the bar or one of its submenus; null when the bar has none.
MenuRef GetMenuBarMenu(MenuID id);
// The item of the command in the bar; false when the bar has none.
Boolean FindMenuCommand(CommandT command, MenuRef* menu, MenuItemIndex* item);
// The command of an item: its own, or the synthetic command of its place.
CommandT CommandOfMenuItem(MenuRef menu, MenuItemIndex item);

// The docks, from item 12 of the Docks menu on, with keys 3 to 9 for the
// first seven while command keys are on.
OSStatus RebuildDocksMenu();
// True when 'pDAS' is on or the program runs without its Dock icon.
Boolean CommandKeysDisabled();
OSStatus RemoveAllCommandKeys();
OSStatus RemoveCommandKeysFromMenu(MenuID id);
void ShowMenuCommand(CommandT command);
void HideMenuCommand(CommandT command);
OSStatus RestrictMenusForClassroom();
// The text of the command's item (the caller releases it); null when the bar
// has no such item.
CFStringRef CopyCommandMenuTitle(CommandT command);
// The Quit, New and Hide items' keys on or off.
OSStatus SetCommandKeyQuit(Boolean enabled);
OSStatus SetCommandKeyNew(Boolean enabled);
OSStatus SetCommandKeysHide(Boolean enabled);
// The key command of a key-down event: F1 to F4 without modifiers are Undo,
// Cut, Copy and Paste, anything else the item whose key the event gives.
// menuChoice gets the menu id and item (0 when the bar has no such item); 0
// when the event is no command.
CommandT FindKeyCommand(const EventRecord& event, SInt32* menuChoice);
// Shows the strip window of the bar while the program is in front and its
// Dock icon is shown (where no global menu shows the bar).
OSStatus UpdateMenuStrip();
