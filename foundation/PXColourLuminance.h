// Whether a colour counts as dark: the luminance 0.7152 green + 0.2126 red +
// 0.0722 blue of its 16-bit components, added in that order in single
// precision and truncated, against two thresholds. Very dark colours get a
// white emboss copy under labels; colours dark for text get white text on
// them.
#pragma once

#include "platform/core/Core.h"

// At most 32000.
Boolean IsVeryDarkColor(const RGBColor* colour);
// The grey of the text on a very dark colour (each component; not quite
// white).
constexpr UInt16 kLightTextLevel = 63335;
// At most 46869 (below 46870).
Boolean IsDarkColorForText(const RGBColor* colour);
// The same for float components 0..1, each x 65535 and truncated first.
Boolean IsVeryDarkCGColor(float red, float green, float blue);
Boolean IsDarkCGColorForText(float red, float green, float blue);
