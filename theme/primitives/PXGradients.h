// Three-colour gradients (first, middle, last colour with three alphas)
// along a vertical, horizontal or diagonal axis, plain or as a tube that
// returns to its start colour, rendered once per size and look into a layer
// kept in a 16-entry round-robin cache; and fills whose three colours are
// derived from one colour.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// Flags are bytes, 0 = off. alpha1 belongs to the axis end, alpha3 to its
// start. A rectangle of zero or negative size draws nothing.
void DrawThreeColourGradient(CGContextRef context, CGRect rect, const RGBColor& first,
                             const RGBColor& middle, const RGBColor& last, UInt8 horizontal,
                             UInt8 reversed, UInt8 tube, UInt8 diagonal, float alpha1, float alpha2,
                             float alpha3);
// The same from the cache (rendered and stored on a miss).
void DrawCachedGradient(CGContextRef context, CGRect rect, const RGBColor& first,
                        const RGBColor& middle, const RGBColor& last, UInt8 horizontal,
                        UInt8 reversed, UInt8 tube, UInt8 diagonal, float alpha1, float alpha2,
                        float alpha3);

// What a cached gradient is keyed by.
struct GradientKey {
    float height, width;
    float alpha1, alpha2, alpha3;
    RGBColor first, middle, last;
    UInt8 horizontal, reversed, tube, diagonal;
};
// The cached layer for the key, retained for the caller, or null.
CGLayerRef FindCachedGradient(const GradientKey& key);
// Puts the layer into the next entry, round robin, releasing what it held.
void StoreCachedGradient(CGLayerRef layer, const GradientKey& key);
// Empties every entry without releasing anything (once, at start-up).
void InitGradientCache();
// Releases every cached layer and empties the cache.
void FlushGradientCache();

// Lighter (lightness x 1.2) at the top, the colour in the middle, darker
// (lightness x 0.9) at the bottom, clipped to the shape.
void FillCapsuleGradient(CGContextRef context, CGRect rect, float red, float green, float blue,
                         float alpha);
// The lighter (HSL lightness x 1.2, at most full) and darker (x 0.9) shades
// of a colour, hue and saturation kept, as the derived fills use them.
void GetLabelColourShades(const RGBColor& colour, RGBColor* lighter, RGBColor* darker);
void FillRoundedRectGradient(CGContextRef context, CGRect rect, CGFloat radius, float red,
                             float green, float blue);
void FrameRoundedRectGradient(CGContextRef context, CGRect rect, CGFloat radius, CGFloat lineWidth,
                              float red, float green, float blue);

// Colour picker conversions: hue, saturation and lightness as fractions of
// 65535.
struct HSLColor {
    UInt16 hue, saturation, lightness;
};
void RGB2HSL(const RGBColor* rgb, HSLColor* hsl);
void HSL2RGB(const HSLColor* hsl, RGBColor* rgb);
// The colour with its HSL lightness multiplied by factor (truncated, at most
// full), hue and saturation kept.
RGBColor ScaledLightness(const RGBColor& colour, float factor);
