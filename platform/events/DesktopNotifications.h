// What the desktop tells every program in passing, for the program's own
// state: menus being tracked (the program's own menus, each pop-up and the
// menus of its menu strip, and the menus other programs open: the
// override-redirect windows of the menu types on the root window), another
// program's full-screen window being the active window (it takes the whole
// screen, panels and docks included), and the colour profiles of the
// displays changing (the _ICC_PROFILE properties of the root window, which
// colour managers set). Observers hear each change as it happens; nothing is
// polled.
#pragma once

#include "platform/core/Core.h"

enum PXDesktopNotification {
    kPXMenuTrackingBegan = 1, // the first menu opened
    kPXMenuTrackingEnded = 2, // the last open menu closed
    kPXColourProfilesChanged = 3,
    kPXFullScreenBegan = 4, // another program's full-screen window became active
    kPXFullScreenEnded = 5,
};
typedef void (*PXDesktopNotificationProc)(PXDesktopNotification what, void* observer);

// Adds an observer (proc and observer together name it); paramErr without
// a procedure. The sources are started with the first observer; without a
// display only the program's own menus can tell anything. An observer added
// while a full-screen window is active hears kPXFullScreenBegan at once.
OSStatus PXAddDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer);
void PXRemoveDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer);
