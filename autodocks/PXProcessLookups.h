// Running processes and applications: the one place where the program walks
// the process list to find a process by file, type and creator or identifier,
// to find an application and its name, to act on processes (quit, hide,
// show), and to read a file's label and stationery mark. Only processes of
// the user running the program are acted on.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"

// ---- Lookups ----
// The process's bundle (its .app folder or the desktop entry it was started
// from), else its application file; the status of the last call.
OSStatus PXGetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location);
// The program's own bundle.
OSStatus GetOwnApplicationFSRef(FSRef* location);
// The launch time (ticks) of the process; 0 when it cannot be read.
UInt32 GetProcessLaunchDate(UInt32 psnHigh, UInt32 psnLow);
Boolean IsProcessAlive(const ProcessSerialNumber* psn);
// False when its information cannot be read.
Boolean IsProcessBackgroundOnly(const ProcessSerialNumber* psn);
// The first process whose type and creator (zero counts as '????') both
// match; false for a null out argument or no match.
Boolean IsProcessRunning(OSType fileType, OSType creator, ProcessSerialNumber* psn);
// The earlier product's application (creator 'SwLn').
Boolean IsStowlineRunning(ProcessSerialNumber* psn);
// Another copy of this program run by the same user: a process other than
// ours with its creator, or with its bundle identifier; false for a null out
// argument.
Boolean IsAnotherCopyRunning(ProcessSerialNumber* psn);
// The desktop's file manager (the owner of the file-manager service), or,
// while Path Finder support is on, Path Finder.
Boolean IsFileManagerProcess(const ProcessSerialNumber* psn);
// The first process whose bundle location is the file (any process with a
// known location for a null file).
Boolean IsFSRefRunningProcess(const FSRef* file, ProcessSerialNumber* psn);
// Classic processes do not exist on this system (always false).
Boolean IsClassicProcess(const ProcessSerialNumber* psn);
Boolean GetFrontClassicProcess(ProcessSerialNumber* psn);
// An application with the creator: a running one, then (once the docks are
// loaded) an application item of a dock, then the desktop's; fnfErr (-43)
// when none is found.
OSStatus FindApplicationForCreator(OSType creator, FSRef* application);
// The name of the application of type and creator, always set: cached, a
// running process's, a dock item's, the desktop's, else the general text.
OSStatus CopyApplicationNameForTypeCreator(OSType fileType, OSType creator, CFStringRef* name);
// The running process of the slot's application: a process whose bundle
// location is the file the slot resolves to (without asking the user).
Boolean FindProcessForSlot(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* psnHigh,
                           UInt32* psnLow);

// ---- Actions ----
// Asks the process to quit (brought forward first when the preferences say
// so), or with force ends it at once. permErr for another user's process.
OSStatus QuitProcess(const ProcessSerialNumber* psn, Boolean force);
// Hides (show false) or shows every application process of the user other
// than psn and the program itself; hiding spares the hide exemption list.
OSStatus ShowHideOtherProcesses(const ProcessSerialNumber* psn, Boolean show);
// Shows every hidden application process of the user.
OSStatus ShowAllProcesses();

// ---- File attributes ----
// The file's label (0 to 7) and, for a file that is not a folder, its
// stationery mark. paramErr for null arguments.
OSStatus GetFileLabel(const FSRef* file, UInt8* label, Boolean* stationery);
