// Processes, in place of the Process Manager: the user's running
// applications (every process that has a window on the display, every
// process the program launched, and the program itself), what is known of
// each (name, application file, launch time, background-only), the front
// process (the process of the active window), bringing a process to the
// front, hiding and showing it (its windows minimised and restored),
// quitting it politely or killing it, and launching an application file.
//
// A process serial number is the process ID with the process's start time
// (see AppleEvents.h), so a reused process ID never names an older program:
// every call checks the start time before it acts on a process.
// An application file is a .desktop file or an executable.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <sys/types.h>

// Process mode bits (processMode).
enum : UInt32 {
    modeOnlyBackground = 0x00000400, // the process has no application window
};

// SetFrontProcessWithOptions: bring only the process's front window forward.
enum : UInt32 { kSetFrontProcessFrontWindowOnly = 1 };

// The process has no window that could come to the front.
constexpr OSErr appIsDaemon = -606;

// What GetProcessInformation fills. The caller sets processInfoLength and
// the three pointers (each may be null); processName receives at most 31
// bytes of UTF-8 with a length byte.
struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;
    ProcessSerialNumber processNumber;
    UInt32 processType;                  // 'APPL'
    OSType processSignature;             // '????': applications here have no creator
    UInt32 processMode;                  // modeOnlyBackground when it has no application window
    Ptr processLocation;                 // null
    UInt32 processSize;                  // resident memory in bytes
    UInt32 processFreeMem;               // 0
    ProcessSerialNumber processLauncher; // the parent when it is listed, else kNoProcess
    UInt32 processLaunchDate;            // the tick count (TickCount) when it started
    UInt32 processActiveTime;            // processor time used, in ticks
    FSSpecPtr processAppSpec;            // its application file
    FSRefPtr processAppRef;              // the same as an FSRef
};
typedef ProcessInfoRec* ProcessInfoRecPtr;

// This program ({0, kCurrentProcess} also names it in every call).
OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// The process after psn in the list; {0, kNoProcess} starts the walk.
// procNotFound at the end (psn is then {0, kNoProcess}) or when psn is not
// a listed process. The list is read again at the start of each walk; its
// order is the order in which the processes were first seen.
OSErr GetNextProcess(ProcessSerialNumber* psn);
// procNotFound when the process is no longer running; paramErr for null.
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
// The process's name: the Name of the desktop entry it was started from
// when known, else its executable's name. The caller releases it.
OSStatus CopyProcessName(const ProcessSerialNumber* psn, CFStringRef* name);
// The .desktop file the process was started from (known for processes of
// our own user started through a desktop entry); procNotFound otherwise.
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location);
// A dictionary with "pid", "CFBundleName" (the process name),
// "CFBundleIdentifier" (the desktop-file id, when known),
// "CFBundleExecutable" (the executable's path, when readable), "BundlePath"
// (the .desktop file, when known) and "LSBackgroundOnly". Null when the
// process is not running. The caller releases it.
CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* psn,
                                                 UInt32 infoToReturn);

OSStatus GetProcessPID(const ProcessSerialNumber* psn, pid_t* pid);
OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn);
// result is true when both name the same process; {0, kCurrentProcess}
// is this program. paramErr for null pointers.
OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result);

// The process of the active window; procNotFound when no window is active
// or the active window tells no process.
OSErr GetFrontProcess(ProcessSerialNumber* psn);
// Activates the process's windows (restoring minimised ones), the front one
// last, so that it becomes the front process; with
// kSetFrontProcessFrontWindowOnly only its front window. The window manager
// completes the switch: the front process changes once it has. appIsDaemon
// when the process has no application window; procNotFound when it is gone.
OSErr SetFrontProcess(const ProcessSerialNumber* psn);
OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, UInt32 options);
// Hides (minimises every application window of) or shows (restores them)
// the process. appIsDaemon when it has no application window.
OSErr ShowHideProcess(const ProcessSerialNumber* psn, Boolean visible);
// False only when the process has application windows and all are
// minimised (or it is not running).
Boolean IsProcessVisible(const ProcessSerialNumber* psn);
// Ends the process at once (SIGKILL). Only processes of our own user:
// permErr otherwise; procNotFound when it is gone.
OSErr KillProcess(const ProcessSerialNumber* psn);
// The process runs already: noErr when it is running, procNotFound otherwise.
OSErr WakeUpProcess(const ProcessSerialNumber* psn);
// True when the process runs under the program's own user ID (the program
// acts only on such processes); false for another user's or a gone process.
Boolean PXIsOwnUsersProcess(const ProcessSerialNumber* psn);

// Asks the process to quit as a quit request would: a program that listens
// for Apple Events (our own programs) gets 'aevt'/'quit'; otherwise each of
// its windows gets the window manager's close request; a process without
// windows gets SIGTERM (our own user's processes only: permErr otherwise).
// Returns once asked; the process decides when it ends.
OSErr PXQuitProcess(const ProcessSerialNumber* psn);

// ---- Launching an application file ----
enum : UInt16 {
    launchContinue = 0x4000,
    launchNoFileFlags = 0x0800,
    launchUseMinimum = 0x0400,
    launchDontSwitch = 0x0200,
    launchAllow24Bit = 0x0100,
    launchInhibitDaemon = 0x0080,
};
constexpr UInt16 extendedBlock = 0x4C43; // 'LC'
constexpr UInt16 extendedBlockLen = 32;

struct LaunchParamBlockRec {
    UInt32 reserved1;
    UInt16 reserved2;
    UInt16 launchBlockID;   // extendedBlock
    UInt32 launchEPBLength; // extendedBlockLen
    UInt16 launchFileFlags;
    UInt16 launchControlFlags;
    FSSpecPtr launchAppSpec;             // the application file
    ProcessSerialNumber launchProcessSN; // out: the new process
    UInt32 launchPreferredSize;
    UInt32 launchMinimumSize;
    UInt32 launchAvailableSize;
    AppleEvent* launchAppParameters; // null, or an 'odoc' whose '----' lists documents
};
typedef LaunchParamBlockRec* LaunchPBPtr;

// Starts the application file (a .desktop file or an executable) with the
// documents of launchAppParameters, if any. paramErr for a bad block,
// fnfErr for a missing file, kLSNotAnApplicationErr (Launch.h) when it is no
// application, kLSNoExecutableErr when it cannot be started.
// launchProcessSN is the started process ({0, kNoProcess} when the desktop
// started it through a service and no process ID was given).
OSErr LaunchApplication(LaunchPBPtr launchParams);

// ---- For the other layers ----
// Notes a process the program started, so that it is listed even while it
// has no window. Ignored for a process ID that is not running.
void PXNoteLaunchedProcess(pid_t pid);
