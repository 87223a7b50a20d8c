// The program's commands: the application's own table (what each command
// does, and whether it is enabled, marked or renamed), and the chain a
// command of the menu bar or a command key goes through: the undo history
// takes Undo and Redo, the front dock window its dock's commands, and the
// application the rest.
#pragma once

#include "dockwindow/PXDockWindowCommands.h"
#include "platform/core/Core.h"
#include "platform/ui/Views.h"

// The class library's command numbers.
enum : CommandT {
    kAboutCommand = 1,
    kNewCommand = 2,
    kCloseCommand = 4,
    kUndoCommand = 11,
    kCutCommand = 12,
    kCopyCommand = 13,
    kPasteCommand = 14,
    kClearCommand = 15,
    kSelectAllCommand = 16,
    kPreferencesCommand = 27,
    kRedoCommand = 28,
};

// Performs the command through the chain; false when nothing took it. A
// failure has been reported.
Boolean ProcessMenuCommand(CommandT command);
// The command's state as the chain gives it.
void FindCommandStatus(CommandT command, PXCommandStatus* status);

// The application's own table: performs the command (false when it is not
// the application's); its failure is reported and returned in err.
Boolean ObeyApplicationCommand(CommandT command, OSStatus* err);
void FindApplicationCommandStatus(CommandT command, PXCommandStatus* status);

// The dock a command of the menu bar is for: the dock of the front dock
// window; null when none is in front.
DockHandle GetCommandTargetDock();
