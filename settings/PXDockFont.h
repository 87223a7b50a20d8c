// The dock font: the theme font an appearance-font choice stands for, and the
// line height (ascent plus descent) used to lay out item names, from either
// the dock font or the chosen theme font scaled.
#pragma once

#include "platform/core/Core.h"

// 7 (the Finder font) gives 1000, or 2 with the fallback; 8 (the Dock font)
// gives 1002, or 0 with the fallback; other values are returned unchanged.
UInt16 ThemeFontForAppearanceFont(UInt8 font, Boolean fallback);
// The line height of the theme font for the choice (the system font when
// that cannot be had, whose failure is reported), times scaling, truncated
// toward zero; the height is left alone on an error.
OSStatus AppearanceFontLineHeight(UInt8 choice, double scaling, SInt16* height);
// Recomputes the preferences' dock font height; a failure to read the font
// is reported and returned, and the old height kept.
OSStatus UpdateDockFontHeight();
// While the docks use an appearance font ("UseAppearanceFont"), the dock
// font's height from the chosen theme font and its scaling, as
// UpdateDockFontHeight; otherwise nothing (0).
OSStatus UpdateAppearanceFont();
