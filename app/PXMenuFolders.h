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
#include "platform/ui/ChooseDialog.h"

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

// The program's dialogs for its settings files (prompt and default name
// are items of string list 128; startFolder, when it finds one, is where the
// dialog opens). Choosing: 0 with the chosen file, userCanceledErr or the
// dialog's error. Saving: the file is written by exporter into the folder
// under the name the user gave, over an existing file only once the new one
// is whole; 0 when the user cancelled, else the writing's status.
typedef OSStatus (*PXSettingsExporter)(const FSRef* folder, CFStringRef name);
OSStatus ChooseSettingsFile(SInt16 prompt, Boolean (*startFolder)(FSRef*), PXChooseFilter filter,
                            FSRef* chosen);
OSStatus SaveSettingsFile(SInt16 prompt, SInt16 defaultName, Boolean (*startFolder)(FSRef*),
                          PXSettingsExporter exporter);
// Shows the program's folder (when it finds one) in the file manager; a
// failure is told to the user. 0.
OSStatus OpenProgramFolder(Boolean (*find)(FSRef*));

// The commands of these menus and dialogs; false for other commands.
Boolean ObeyFolderMenuCommand(CommandT command, OSStatus* err);
Boolean FindFolderMenuCommandStatus(CommandT command, PXCommandStatus* status);
