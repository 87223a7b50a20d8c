// The status item of a program that runs without its Dock icon: its menu
// offers the main commands. Where the desktop shows no status items (no
// StatusNotifierWatcher on the session bus), the menus are asked of the menu
// strip window instead, so they are never out of reach.
#pragma once

#include "platform/core/Core.h"

// Shows the status item and fills its menu; 0 also when the desktop has no
// place for it (the menu strip is asked for then: gMenuStripRequested).
// A failure of the item itself is returned unchanged.
OSStatus InstallStatusItem();
// Fills the menu again from the current command texts: About and
// Preferences, and unless classroom restrictions are in force, New Dock,
// Open Dock, Save All and Quit; each sends its command to the application.
// Nothing (0) before the item is shown; an append's failure is reported and
// ends the rebuild.
OSStatus RebuildStatusItemMenu();
// The item is shown.
extern Boolean gStatusItemShown;
// No status item can be shown and the Dock icon is hidden: the menu strip
// window is to carry the menus.
extern Boolean gMenuStripRequested;
