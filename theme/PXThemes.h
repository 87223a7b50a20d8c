// Installed theme bundles ("px5skin" folders): where they are found (the
// user's $XDG_DATA_HOME/pelorix/Themes, then each $XDG_DATA_DIRS entry's
// pelorix/Themes, then the program's own Resources/Themes), whether one can
// be used, one loaded dictionary per theme shared by everyone who uses it,
// the start-up check of the selected themes, and the installing of a theme
// bundle the user opens.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#define kPXThemeNoneIdentifier "example.orrinworks.pelorix.theme.none"

// The newest theme format this program reads (5.9.6).
constexpr UInt32 kPXThemeNewestRequiredVersion = 0x596;

// Every installed theme bundle in search order (new array, caller releases);
// empty when none is installed, null only when the array cannot be made.
CFArrayRef CopyThemeBundles();
// The first installed bundle with that identifier, retained; null when none.
CFBundleRef CopyThemeBundleWithIdentifier(CFStringRef identifier);
// True when the theme can be used (a null bundle counts as usable). With
// showAlerts, a refusal is explained to the user when the bundle has a name.
Boolean IsUsableThemeBundle(CFBundleRef bundle, Boolean showAlerts);
Boolean IsUsableThemeFile(const FSRef* folder, Boolean showAlerts);
// True for the no-theme identifier, and for an installed, usable theme.
Boolean IsUsableThemeIdentifier(CFStringRef identifier);
// The loaded dictionary for the identifier, retained: the one already held
// by the global theme or a dock when there is one, else a new load; null
// when the theme is missing, unusable or does not load.
CFDictionaryRef CopyThemeDictionary(CFStringRef identifier);
// Shows at most one alert for each selected theme that cannot be used, one
// whose bundle is no longer installed included (named by its identifier).
// Changes nothing: the callers put the default in place.
void CheckSelectedThemes();
// The user's Themes folder, made when missing.
Boolean GetUserThemesFolder(FSRef* ref);
// Once at start-up: 0, or -43 when the folder cannot be found or made.
OSStatus CreateUserThemesFolder();
// Installs (when it is not installed already) and selects a theme bundle the
// user opened. An installed theme of the same name is replaced only when the
// user chooses to (Replace, Keep Both or Cancel); the copy is made beside
// it and moved into place only when complete.
OSStatus InstallThemeFile(const FSRef* file);
// Tells the open theme choosers that the installed themes changed.
void NotifyThemesChanged();

// String list 131 items of the theme alerts.
enum : SInt16 {
    kStrThemeOK = 16,
    kStrThemeNeedsVersion = 69,
    kStrThemeVersionExplanation = 103,
    kStrThemeCheckForUpdates = 186,
    kStrThemeUnusable = 187,
    kStrThemeAlreadyInstalled = 199,
    kStrThemeAlreadyInstalledExplanation = 200,
    kStrThemeReplace = 201,
    kStrThemeKeepBoth = 202,
    kStrThemeCancel = 3,
    kStrThemeRemoved = 283,
    kStrThemeRemovedExplanation = 284,
};
