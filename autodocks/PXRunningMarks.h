// The running marks of application items: a slot whose application runs
// carries the process item flag, the process and its launch time, which its
// drawing and the process commands read.
#pragma once

#include "model/PXDocks.h"
#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

// Marks every ordinary dock from one look at the running processes.
OSStatus MarkRunningApplicationsInAllDocks();
// The same for one dock; automatic docks are left alone.
OSStatus MarkRunningApplicationsInDock(DockHandle dock);
// Marks the slots of every dock whose application the launched process runs,
// and redraws them.
OSStatus MarkLaunchedApplicationInDocks(const ProcessSerialNumber* psn);
// Clears the marks of every slot that shows the process, and redraws them.
OSStatus ClearTerminatedApplicationInDocks(const ProcessSerialNumber* psn);
