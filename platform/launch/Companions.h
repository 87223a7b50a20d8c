// What the program and its companion programs need of the system to trust
// each other and to run: a secret made for each launch of a companion and
// handed to it in its environment, starting a program detached with such a
// secret, learning when a process ends without polling, and running a small
// counting program with a time limit and a bound on what it prints.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

// The environment variable that carries a companion's launch token.
#define kPXLaunchTokenVariable "PELORIX_LAUNCH_TOKEN"

// The environment variable that names the process that launched a companion.
#define kPXLauncherPidVariable "PELORIX_LAUNCHER_PID"

// The attribute of every event between the program and its companions that
// carries the companion's launch token.
constexpr UInt32 kPXLaunchTokenAttr = FourCC("ptok");

// A new random token: 32 hexadecimal digits from the system's random source;
// empty when that source fails.
std::string PXMakeLaunchToken();

// The token this program was launched with; empty when it had none. The first
// call takes it out of the environment, so that programs this one starts do
// not inherit it.
const std::string& PXOwnLaunchToken();

// The process that launched this program as it said in the environment; 0
// when it did not. Taken out of the environment as the token is.
SInt32 PXOwnLauncherPid();

// Starts the executable at path apart from this program (its argument
// vector {path}, never through a shell, its input from /dev/null, none of
// this program's descriptors beyond the standard ones), with this program's
// environment plus extraEnv ("NAME=value" entries, replacing variables of
// the same name); the new process's pid. It is this program's child, reaped
// from the event loop when it ends. fnfErr when there is no such file,
// kLSNoExecutableErr when it cannot be started.
OSStatus PXStartDetachedProgram(const char* path, const std::vector<std::string>& extraEnv,
                                SInt32* pid);

// Calls proc once, from the event loop, when the process ends, after the
// events it sent before that have been dispatched; a process that has
// already gone is reported from the next pass. procNotFound when the
// process cannot be watched (no such process, or none of our user's).
typedef void (*PXProcessEndProc)(SInt32 pid, void* refcon);
OSStatus PXWatchProcessEnd(SInt32 pid, PXProcessEndProc proc, void* refcon);

// The executable file of a running process (what /proc/PID/exe names);
// empty when it cannot be read.
std::string PXProcessExecutable(SInt32 pid);

// How a counting program ran.
struct PXCountRun {
    bool exited = false;    // it ended by itself in time
    int status = 0;         // its exit status then
    bool timedOut = false;  // it was stopped (SIGKILL) at the time limit
    bool truncated = false; // it printed more than the bound
    std::string output;     // what it printed on its standard output, bounded
};
// Runs the file at path with the argument vector {path}, standard input from
// /dev/null and standard error to ours, for at most timeoutMs milliseconds,
// keeping at most maxOutput bytes of its standard output (a program that
// prints more is stopped). It runs in a process group of its own, ended with
// it, so nothing it started outlives it. Blocks the caller. kLSNoExecutableErr when it
// cannot be started.
OSStatus PXRunCountingProgram(const char* path, int timeoutMs, size_t maxOutput, PXCountRun* run);

// The programs of a folder that may be trusted to run on the user's behalf:
// the folder is a real folder (no link) owned by the user or the system's
// administrator that neither its group nor others may write, and each
// program is a regular file (no link) in it, of the same owners, executable
// by the user and writable neither by its group nor by others. Names
// starting with "." are left out. The full paths, in name order; empty when
// the folder is missing or fails those rules.
std::vector<std::string> PXTrustedProgramsInFolder(const char* folder);
