// The program's own icons (from the bundle's resources) and the system icons
// the drawing code shares, loaded once at start-up and released at quit.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

// The program icons, in the order they are loaded (BrokenItem.icns first).
constexpr int kPXProgramIconCount = 30;
extern const char* const kPXProgramIconFiles[kPXProgramIconCount];
extern IconRef gProgramIcons[kPXProgramIconCount];
// The broken-item icon (the first program icon), drawn and copied in place of
// an icon that cannot be; null until the program icons are loaded.
extern IconRef gBrokenItemIcon;
// The loaded program icon of that file name ("MissingItemBadge.icns" ...);
// null before loading or for another name.
IconRef GetProgramIcon(const char* file);
// The system icons: type codes (creator 'macs' unless said), the folder icon
// kept twice.
constexpr int kPXSystemIconCount = 16;
extern IconRef gSystemIcons[kPXSystemIconCount];
// The system icons by name.
enum PXSystemIcon {
    kPXIconFolder = 0,
    kPXIconFolderToo,
    kPXIconHardDisk,
    kPXIconApplication,
    kPXIconPreferences,
    kPXIconDocument,
    kPXIconAliasBadge,
    kPXIconLockedBadge,
    kPXIconInternetLocation,
    kPXIconScript,
    kPXIconLocked,
    kPXIconUnlocked,
    kPXIconHelp,
    kPXIconGenericWindow,
    kPXIconArrange,
    kPXIconFloppy,
};

// 0; -192 when a program icon cannot be had (not even the generic document
// icon); the first failing system icon's status.
OSStatus LoadProgramIcons();
// Releases every icon above that is set (and clears it); 0.
OSStatus ReleaseProgramIcons();
