// The commands a dock's window performs for its dock (menu items, command
// keys, and the window's own requests): editing, labelling, arranging,
// saving, exporting and reverting the dock, and their state for the menus
// (enabled, mark, a name that follows the dock's state).
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The class library's command numbers the dock window takes.
enum : UInt32 {
    kDockWindowOpenCommand = 3,
    kDockWindowCloseCommand = 4,
    kDockWindowSaveCommand = 5,
    kDockWindowSaveAsCommand = 6,
    kDockWindowRevertCommand = 7,
    kDockWindowCutCommand = 12,
    kDockWindowCopyCommand = 13,
    kDockWindowPasteCommand = 14,
    kDockWindowClearCommand = 15,
    kDockWindowSelectAllCommand = 16,
    kDockWindowSaveCopyCommand = 18,
};

// The state of a command for the menus. A query starts disabled, without a
// mark and with the item's own name; name is set only where the command
// names its item after the dock's state.
struct PXCommandStatus {
    Boolean enabled = false;
    Boolean usesMark = false;
    UInt16 mark = 0;
    CFRef<CFStringRef> name;
};

// Performs the command for the dock; handled false for a command that is not
// the dock window's (the application then takes it). The operation's
// failure is reported and returned; a cancelled dialog is no failure.
OSStatus ObeyDockWindowCommand(DockHandle dock, UInt32 command, Boolean* handled);
// The command's state; false for a command that is not the dock window's.
Boolean FindDockWindowCommandStatus(DockHandle dock, UInt32 command, PXCommandStatus* status);
// Sends a command through the dock window's command chain: the dock window's
// own commands, else paramErr (nothing else can take it).
OSStatus ProcessDockWindowCommand(DockHandle dock, UInt32 command);
