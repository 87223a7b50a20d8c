// Each dock's own theme, reloading every theme object when themes change,
// and watching the theme bundles in use on disk so that a changed,
// installed or removed theme shows at once (the kernel's file
// notifications; nothing is polled).
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Releases the dock's theme object and, when the dock uses its own theme,
// loads it again. An identifier that names no usable theme is replaced by
// the system's default one and the dock marked to be saved with it.
// paramErr for a null dock; else 0 or the failure of marking the dock.
OSStatus LoadDockTheme(DockHandle dock);
// Releases every theme object, loads the global theme and then each dock's,
// with its text sizes measured again and its window made again (a theme
// decides the frame, shadow and shape). Every dock is tried; the first
// failure is answered. The theme watch follows the themes now in use.
OSStatus ReloadAllDockThemes();

// Starts (or brings up to date) the watch of the theme folders and of the
// bundles of the themes in use: a change reloads every theme once, on the
// loop's next pass.
void WatchThemesInUse();
// Ends the watch.
void StopWatchingThemes();
