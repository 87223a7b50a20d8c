// Menus whose items are files in folders, and the program's own open, import
// and save dialogs: the Scripts menu lists the user's scripts (each runs only
// when chosen), the Stationery menu the dock files that make new docks, the
// Help menu the help folder's documents and web locations; the open dialogs
// hand the chosen file to the pending documents, the save dialog writes a
// dock arrangement file.
#pragma once

#include "app/PXCommands.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/menus/Menus.h"

// The menus' submenus: Scripts 1 to 32, Stationery 33 to 64.
constexpr int kMaxFolderSubmenus = 32;
constexpr MenuID kFirstScriptsSubmenuID = 1;
constexpr MenuID kFirstStationerySubmenuID = 33;

OSStatus BuildScriptsMenu();
OSStatus BuildStationeryMenu();
OSStatus BuildHelpMenu();
// Lets go of the folders' submenus, when the menu bar goes.
void ReleaseFolderMenus();
// Runs the script file (an alias followed first); with option held it opens
// in its editor instead and never runs.
OSStatus OpenScriptFromMenu(const FSRef* file);

// The commands of these menus and dialogs; false for other commands.
Boolean ObeyFolderMenuCommand(CommandT command, OSStatus* err);
Boolean FindFolderMenuCommandStatus(CommandT command, PXCommandStatus* status);
