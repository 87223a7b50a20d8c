// The volumes the desktop offers to the user (removable media, network
// shares, other disks), followed as they are mounted and unmounted.
#pragma once

#include "platform/core/Core.h"

#include <string>

// What the desktop tells of a mounted volume.
struct PXMountFacts {
    std::string name; // the name the desktop shows (valid UTF-8), may be empty
    bool ejectable;   // the desktop can eject its medium
    bool unmountable; // the user may unmount it
};

// Told of each mount folder that comes (added true) or goes.
typedef void (*PXMountChangeProc)(const std::string& mountPath, bool added);

// Starts following the desktop's volume monitor (once; later calls only
// change whom it tells). The mounts already there are known at once, with no
// call of proc.
void PXStartVolumeMonitor(PXMountChangeProc proc);
// Whether the desktop offers the mount folder as a volume, and what it says
// of it.
bool PXMonitoredMount(const std::string& mountPath, PXMountFacts* facts);

// Grows with every change to what the desktop offers: what is worked out
// from the monitor's facts is kept while it stays the same.
UInt64 PXVolumeMonitorChangeCount();

// A stand-in for the desktop's monitor (tests): a volume at an existing
// mount folder appears, or goes, exactly as when the desktop reports it.
void PXVolumeMonitorFeed(const char* mountPath, const char* name, Boolean ejectable, Boolean added);
