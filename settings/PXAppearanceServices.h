// What typed dock properties and slot dictionaries ask of the settings
// vocabulary: the theme font of a stored appearance-font value.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

// 7 (the Finder font) gives 1000, or 2 with the fallback; 8 (the Dock font)
// gives 1002, or 0 with the fallback; other values are returned unchanged.
UInt16 ThemeFontForAppearanceFont(UInt8 font, Boolean fallback);
