// The volume dock: the mounted volumes its options allow, and the Desktop,
// home, network and Trash items; and the mounted marks of disk items in
// every dock.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

OSStatus CreateVolumeDock();
OSStatus SaveVolumeDockSettings();
OSStatus RemoveVolumeDock();
OSStatus ShowVolumeDock();
// Brings the slots in line with the mounted volumes and the options.
OSStatus SyncVolumeDock();
Boolean ShouldShowVolume(FSVolumeRefNum volume);
OSStatus VolumeMounted(FSVolumeRefNum volume);
OSStatus VolumeUnmounted(FSVolumeRefNum volume);
// Asks the idle task to look for known volumes that have gone.
void RequestVolumeCheck(Boolean check);
// Treats known volumes that are no longer mounted as unmounted (the idle
// task, while a check is asked for).
OSStatus CheckVolumes();
extern Boolean gVolumeCheckNeeded;
