// The text attributes of a themed part in a given state: colour, embossing,
// theme font and opacity, each from the most specific level of the part's
// tree that gives it (sub-state, state, variant, part, then the theme), with
// fixed defaults for the rest.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct ThemeTextAttributes {
    float red = 0, green = 0, blue = 0;
    Boolean emboss = false;
    SInt16 themeFontID = 0;
    float alpha = 1.0f;
};

// The state keys tried, first present wins, for a rolled-over or active
// part; shared with the slice interpreter.
const CFStringRef* ThemeStateKeys(Boolean rollover, Boolean active);

// Every output is written. textColour is the dock's, used as the colour
// default when the theme supports colours.
void GetThemeTextAttributes(CFDictionaryRef theme, CFStringRef partName, CFStringRef positionKey,
                            Boolean active, Boolean background, Boolean selected, Boolean rollover,
                            const RGBColor& textColour, ThemeTextAttributes* out);
