// What start-up and the application's events ask of the automatic docks and
// the application lists: the switching history, opening the three automatic
// docks, marking running applications, and the handling of applications
// launched, terminated and switched and of volumes mounted and unmounted.
// (The file manager and another running copy are found by
// autodocks/PXProcessLookups.h, the file manager brought forward by
// autodocks/PXFileManagerRequests.h.)
//
// Each is the least form of its area until automatic docks are built.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form: no switching history is kept yet (unimpErr; paramErr for
// null).
OSStatus RememberFrontApplication(const ProcessSerialNumber* psn);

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
