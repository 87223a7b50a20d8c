// What start-up asks of the preferences beside loading and saving: the dock font
// from the appearance font (the recent items are settings/PXRecentItems.h).
//
// The least form of its area until that area is built.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Least form until the appearance font is built: the dock font stays as the
// preferences give it (0).
OSStatus UpdateAppearanceFont();
