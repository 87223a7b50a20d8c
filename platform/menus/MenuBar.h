// The program's menu bar, made of its menu records. Where the desktop runs a
// global menu (a com.canonical.AppMenu.Registrar on the session bus, as the
// KDE Plasma, Xfce and Budgie global menus provide) the bar is exported to it
// over the dbusmenu protocol for every window of the program; otherwise it is
// a strip window at the top of the active screen, shown when the program
// asks. The bar follows a registrar that comes or goes while it runs.
#pragma once

#include "platform/core/Core.h"
#include "platform/menus/Menus.h"
#include "platform/services/EventQueue.h"

#include <string>
#include <vector>

// A choice in the bar: the menu and the item.
typedef void (*PXMenuBarChoiceProc)(MenuRef menu, MenuItemIndex item, void* context);
// Called before a menu of the bar shows, to set its items' enabling, marks
// and texts.
typedef void (*PXMenuBarUpdateProc)(MenuRef menu, void* context);

enum PXMenuBarPlace { kPXMenuBarNowhere = 0, kPXMenuBarGlobalMenu = 1, kPXMenuBarStrip = 2 };

// Makes the bar of the menus (each is retained) and shows it where it goes:
// exported at once where a global menu runs; the strip is shown by
// PXShowMenuStrip. unimpErr without a display.
OSStatus PXSetMenuBar(const std::vector<MenuRef>& menus, PXMenuBarChoiceProc choose,
                      PXMenuBarUpdateProc update, void* context);
// Takes the bar away (the global menu's export and the strip).
void PXClearMenuBar();
// Where the bar is shown now.
PXMenuBarPlace PXGetMenuBarPlace();
// Shows or hides the strip window; nothing while the bar is exported.
OSStatus PXShowMenuStrip(Boolean show);
// The items of the bar's menus changed (added, removed, retitled): the
// shown bar follows.
void PXMenuBarChanged();
// The object path the bar is exported under (empty when it is not).
std::string PXMenuBarObjectPath();

// Keys of the bar in every window of the program: a key press goes to proc
// as a key-down record before the toolkit's own handling of the window (a
// text field with the focus keeps its own editing keys: only a key it left
// over goes to proc) (virtual key and character in
// the message, the modifiers held); true when proc took it. Keys pressed
// while a modal window or a menu holds the input are not given. Null stops
// it.
typedef Boolean (*PXMenuKeyProc)(const EventRecord& key, void* context);
void PXSetMenuKeyProc(PXMenuKeyProc proc, void* context);
