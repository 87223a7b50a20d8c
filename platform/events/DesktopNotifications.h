// What the desktop tells every program in passing, for the program's own
// state: menus being tracked (the program's own menus, each pop-up and the
// menus of its menu strip), and the colour profiles of the displays changing
// (the _ICC_PROFILE properties of the root window, which colour managers
// set). Observers hear each change as it happens; nothing is polled.
#pragma once

#include "platform/core/Core.h"

enum PXDesktopNotification {
    kPXMenuTrackingBegan = 1, // the first menu opened
    kPXMenuTrackingEnded = 2, // the last open menu closed
    kPXColourProfilesChanged = 3,
};
typedef void (*PXDesktopNotificationProc)(PXDesktopNotification what, void* observer);

// Adds an observer (proc and observer together name it); paramErr without
// a procedure. The sources are started with the first observer; without a
// display only the menus can tell anything.
OSStatus PXAddDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer);
void PXRemoveDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer);
