// What start-up asks of the preferences beside loading and saving: the dock font
// from the appearance font, the Open Recent
// menu and the recent items.
//
// Each is the least form of its area until that area is built.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the appearance font is built: the dock font stays as the
// preferences give it (0).
OSStatus UpdateAppearanceFont();

// Least form until the recent items are built: there is no Open Recent list
// to build (0).
OSStatus RebuildRecentItemsMenu();

// Least form until the recent items are built: unimpErr, nothing is added.
OSStatus AddToRecentItems(const FSRef* file);
