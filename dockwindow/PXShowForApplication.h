// Each dock's rule for the front application (shown, hidden, minimised or
// maximised while an application of its list is in front), and the
// application list the rule reads.
#pragma once

#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The show-for-application rule values.
enum : UInt8 {
    kShowAlways = 0,
    kShowOnlyForListed = 1,
    kShowNeverForListed = 2,
    kMinimiseForListed = 3,
    kMaximiseForListed = 4,
};

// Appends the application to the dock's list: a name-only entry for an
// application known only by name, else its type, creator and identifier.
OSStatus AddApplicationToDockAppList(DockHandle dock, OSType type, OSType creator,
                                     CFStringRef identifier, CFStringRef name);
// Applies the dock's rule for the process in front; 0 when the process
// cannot be read.
OSStatus ApplyShowForApplication(DockHandle dock, const ProcessSerialNumber* process);
// Applies every dock's rule. Without force, nothing is read when no dock has
// a rule; with force, docks that always show are unhidden (unless
// respectHidden keeps a hidden one hidden), and the minimise rules unhide.
OSStatus ApplyShowForApplicationToAllDocks(const ProcessSerialNumber* process, Boolean force,
                                           Boolean respectHidden);
