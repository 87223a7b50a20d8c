// The status item in the desktop's panel: a StatusNotifierItem with a menu
// (libayatana-appindicator3, exported over D-Bus with com.canonical.dbusmenu),
// offered through the four functions of the program's status-item plug-in.
// One item per process; it stays until the process ends.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// A menu item's action: called on the main loop when the item is chosen,
// with 0.
typedef void (*PXStatusItemCallback)(UInt32 unused);

extern "C" {
// Creates the status item with its empty menu; unimpErr without a display.
OSStatus ShowStatusItem();
// Removes every item of the menu; the ten callback places are free again.
OSStatus ClearStatusItemMenus();
// Appends an item that calls callback when chosen, or that is shown
// disabled for a null callback; ignored after ten items since the last clear
// and for a null title. Before ShowStatusItem these do
// nothing (0).
OSStatus AppendMenuItemToStatusItem(CFStringRef title, PXStatusItemCallback callback);
OSStatus AppendSeparatorToStatusItem();
}

// Whether a StatusNotifierWatcher (org.kde.StatusNotifierWatcher) is on the
// session bus, so that a status item would be shown at all.
bool PXStatusNotifierWatcherPresent();
