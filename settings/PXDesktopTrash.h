// The desktop trash's own settings: its name ('pCTN') and the three icons
// the user may choose in place of the system's ('pFTI' full trash, 'pETI'
// empty trash, 'pEJI' eject), each cached as an icon reference.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// A copy of the name (caller releases), or null when none is set.
CFStringRef CopyDesktopTrashName();
// An empty name stores the default name (string list 128 item 297); 0.
OSStatus SetDesktopTrashName(CFStringRef name);
// True when the user gave the trash a name of their own (a name is set,
// the default name can be read, and the two differ).
Boolean HasCustomDesktopTrashName();

// The icon in use for the code, acquired for the caller (who releases it);
// null for another code. Always 0.
OSStatus AcquireTrashIcon(OSType code, IconRef* icon);
// Replaces the cached icon: made from the icon-family bytes when the handle
// holds any, else the system icon; -50 for another code.
OSStatus SetTrashIconData(OSType code, Handle family);
// The icon-family data of the icon in use (a new reference); null when
// there is no icon.
CFDataRef CopyTrashIconFamily(OSType code);
// True when the icon in use is not the system icon of that kind.
Boolean HasCustomTrashIcon(OSType code);
Boolean EqualIconRefs(IconRef a, IconRef b);
// The trash's standard place (the bottom-right corner of the screen) back
// in the preferences, without undo, and the running trash told to take it.
OSStatus ResetDesktopTrashPlacement();
// Releases the cached icons (the preferences are released).
void PXReleaseTrashIcons();
