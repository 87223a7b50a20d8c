// Running one of the user's programs and waiting for its end while the
// program's own event loop goes on: the script items of docks run so.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <utility>
#include <vector>

// How a program run ended.
struct PXProgramOutcome {
    bool exited = false; // ended by itself; status is its exit status
    int status = 0;
    int signal = 0; // the signal that ended it otherwise
};

// Called once per pass of the wait: waits for the next event (the program's
// end wakes it) and answers true to have the program stopped (SIGTERM, sent
// once).
typedef bool (*PXProgramWaitPass)(void* refcon);

// Names and values a program is started with beside the program's own
// environment (which stays unchanged).
using PXProgramEnvironment = std::vector<std::pair<std::string, std::string>>;

// Runs the file at path as a program, with the argument vector {path} (never
// through a shell), standard input from /dev/null and the program's own
// environment with the given names set, and calls pass until it has ended.
// Only a file that may run as a program (PXMayRunAsProgram: a compiled
// program the user may execute, or a "#!" script the user owns and may
// execute) is started: permErr otherwise, fnfErr when there is no such file,
// kLSNoExecutableErr when it cannot be started. noErr with the outcome once
// it ran.
OSStatus PXRunProgramAndWait(const char* path, const PXProgramEnvironment& environment,
                             PXProgramWaitPass pass, void* refcon, PXProgramOutcome* outcome);
// Whether the regular file at path is a script: its text starts with "#!"
// (whoever owns it and however its mode bits are set).
bool PXIsScriptText(const char* path);
