// What start-up and the application's events ask of the automatic docks and
// the application lists: the switching history, the file manager, another
// running copy, opening the three automatic docks, marking running
// applications, and the handling of applications launched, terminated and
// switched and of volumes mounted and unmounted.
//
// Each is the least form of its area until automatic docks are built.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form: no switching history is kept yet (unimpErr; paramErr for
// null).
OSStatus RememberFrontApplication(const ProcessSerialNumber* psn);
// Least form: the file manager is not recognised yet (false).
Boolean IsFileManagerProcess(const ProcessSerialNumber* psn);
// Least form: unimpErr, the file manager is not brought forward.
OSStatus ActivateFileManager();
// Least form: the lock of the running copy keeps a second copy from getting
// this far, so no other copy is ever found (false).
Boolean FindOtherRunningCopy(ProcessSerialNumber* other);
// Least form: the program runs with its Dock icon (false).
Boolean IsBackgroundOnlyProcess(const ProcessSerialNumber* psn);

// Least form: no automatic dock is made (the dock handles stay null) and
// nothing is followed; 0 so that loading goes on as with docks that have
// nothing to show yet.
OSStatus OpenProcessDock();
OSStatus CheckFrontProcessChanged();
OSStatus OpenVolumeDock();
OSStatus SyncVolumeDock();
OSStatus OpenWindowDock();
OSStatus ObserveAllApplications();
OSStatus InstallWindowTitleTimer();
OSStatus MarkRunningApplicationsInAllDocks();

// Least form: with no automatic dock there is nothing to follow (0).
OSStatus HandleApplicationLaunched(const ProcessSerialNumber* psn);
OSStatus HandleApplicationTerminated(const ProcessSerialNumber* psn);
OSStatus HandleFrontApplicationSwitched(const ProcessSerialNumber* psn);
OSStatus VolumeMounted(FSVolumeRefNum volume);
OSStatus VolumeUnmounted(FSVolumeRefNum volume);
