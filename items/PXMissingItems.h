// Locating a missing item: when a slot's file cannot be found by its alias or
// its path, the program finds it again by its application identifier, or
// searches the volumes (local ones first) for its name, or lets the user
// choose it. An item found by its name is only ever a guess: the user
// confirms it in the choose dialog, which opens at it, before it is used.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// identifier (may be null), type, creator, the display name and the file
// name stored in the alias describe the item; folder: it is a folder on disk.
// findAutomatically searches before asking; batch is the mode of the run over
// all missing items (its cancel button stops the run); cannotUpdate: the
// slot's dock is locked, read-only or automatic, so only a plain alert is
// shown. found and cancelled are cleared on entry; with found, file holds the
// item. -50 for a null out argument, else 0.
OSStatus LocateMissingItem(CFStringRef identifier, OSType type, OSType creator,
                           CFStringRef displayName, CFStringRef aliasTargetName, Boolean folder,
                           Boolean findAutomatically, Boolean batch, Boolean* found,
                           Boolean* cancelled, Boolean cannotUpdate, FSRef* file);
