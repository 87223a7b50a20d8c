// A slot's file path as text, for the name bar, the path-copying commands,
// the text of a slot drag and the item options window: POSIX style or the
// colon style as the user prefers, and for pasting into a terminal one shell
// word that gives back exactly the path and can run nothing.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// A new string (the caller releases it) with the path of the slot's URL,
// written only when the slot has a URL that forms one; path is untouched
// otherwise. -50 for a position or layer outside the grid, else 0.
OSStatus CopySlotFilePath(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* path,
                          Boolean shellEscape);
// The path as one word of a POSIX shell: a backslash before each character a
// shell would read specially; control characters (which a terminal would act
// on when pasted) written as printf octal escapes inside a quoted command
// substitution. A newline that ends the path, which a substitution cannot
// keep, is written inside single quotes. Null for null.
CFStringRef CreateShellWordForPath(CFStringRef path);
