/*
 * Judges how dark a colour is by weighing its components into one luminance; the float variants
 * convert to an RGBColor first, so both kinds share the same thresholds.
 */
#include "foundation/PXColourLuminance.h"

#include "theme/primitives/PXRectConversions.h"

namespace {

constexpr UInt32 kVeryDarkLuminance = 32000;
constexpr UInt32 kDarkForTextLuminance = 46869;

// The weights add up to 1, so a grey's luminance is about its own level.
UInt32 Luminance(const RGBColor& c) {
    float l = 0.7152f * float(c.green);
    l += 0.2126f * float(c.red);
    l += 0.0722f * float(c.blue);
    return UInt32(l);
}

RGBColor FromFloats(float red, float green, float blue) {
    RGBColor c;
    CGColorToRGBColor(red, green, blue, &c);
    return c;
}

} // namespace

// Null counts as not dark.
Boolean IsVeryDarkColor(const RGBColor* colour) {
    return colour && Luminance(*colour) <= kVeryDarkLuminance;
}

// A grey of 32768 passes here but is not very dark.
Boolean IsDarkColorForText(const RGBColor* colour) {
    return colour && Luminance(*colour) <= kDarkForTextLuminance;
}

Boolean IsVeryDarkCGColor(float red, float green, float blue) {
    RGBColor c = FromFloats(red, green, blue);
    return IsVeryDarkColor(&c);
}

Boolean IsDarkCGColorForText(float red, float green, float blue) {
    RGBColor c = FromFloats(red, green, blue);
    return IsDarkColorForText(&c);
}
