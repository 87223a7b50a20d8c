// The script runner: script files that items, menus and the start-up and
// quit items run. On this desktop a script is a text file whose first line
// starts with "#!"; it runs as a program of its own, from an argument vector
// (never through a shell), and only when the user owns it and may execute
// it. The script finds its own path in PELORIX_SCRIPT and the program's
// event socket in PELORIX_EVENT_SOCKET, so that it can drive the program
// with pxevent while it runs; its events are handled as it waits. The
// program stays drawn and can stop the script (Command-period) while
// it waits for its end. A script that fails is explained in the script-error
// alert, whose third button opens the script for editing. Compiled
// AppleScript files (.scpt, .scptd, type 'osas') are scripts with no runner
// here: their callers open them like documents.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

// What RunScriptFile answers once the script-error alert explained a failure.
constexpr OSStatus kScriptFailureExplained = -1753;

// True for a "#!" text file and for an AppleScript file.
Boolean IsScriptFile(const FSRef* file);
// True when the script can be run here (a "#!" text file); false for an
// AppleScript file, which is opened like a document instead.
Boolean CanRunScriptFile(const FSRef* file);

// Runs the script and waits for its end. A call while another script runs
// does nothing (0). A script that cannot run (not a "#!" file the user owns
// and may execute), that ends with a status other than 0 or that is stopped
// by a signal is explained in the script-error alert; the alert's third
// button opens the script for editing (a failure there explained too).
// Then -1753, which the caller shows no more of; 0 after a run that went
// well or that the user stopped; -50 for a null file.
OSStatus RunScriptFile(const FSRef* file);
