/*
 * Draws three-colour linear gradients and keeps the rendered results in a small global cache of
 * layers. A cached draw builds a key from size, colours, alphas and flags and looks it up; on a
 * miss it renders into a new layer at origin zero and stores that, then draws the layer into the
 * target rectangle. The shape fills clip to a path first and then take the same cached route, with
 * a lighter and a darker shade computed through HSL. InitGradientCache must not run while layers
 * are stored, since it forgets them without releasing them; FlushGradientCache releases them
 * first.
 */
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXPaths.h"

#include "platform/graphics/CGRef.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr int kGradientCacheSize = 16;
constexpr float kFlatNudge = 0.01f;
constexpr float kLighter = 1.2f, kDarker = 0.9f;

// An entry is in use when layer is non-null, and it then owns one reference to that layer. The key
// means nothing while layer is null.
struct GradientCacheEntry {
    CGLayerRef layer;
    GradientKey key;
};
GradientCacheEntry gGradientCache[kGradientCacheSize];
// Index of the entry the next store overwrites, kept within 0 to 15.
int gGradientReplace = 0;

struct Floats {
    float r, g, b;
};

Floats ToFloats(const RGBColor& c) {
    return {c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f};
}

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Compares field by field, so padding bytes in the struct play no part. Sizes and alphas must
// match exactly, and flags are compared as bytes: 1 and 2 both switch a flag on but make different
// keys.
bool SameKey(const GradientKey& a, const GradientKey& b) {
    return a.height == b.height && a.width == b.width && a.alpha1 == b.alpha1 &&
           a.alpha2 == b.alpha2 && a.alpha3 == b.alpha3 && SameColour(a.first, b.first) &&
           SameColour(a.middle, b.middle) && SameColour(a.last, b.last) &&
           a.horizontal == b.horizontal && a.reversed == b.reversed && a.tube == b.tube &&
           a.diagonal == b.diagonal;
}

// The projection of corner onto the line through the centre perpendicular
// to the diagonal direction (dx, dy).
CGPoint ProjectOnAxis(CGPoint centre, CGPoint corner, float dx, float dy) {
    // (nx, ny) is the direction turned by a quarter, and t is the corner's distance along it in
    // units of its length. The direction must not be zero, or len2 would be 0.
    float nx = dy, ny = -dx, len2 = nx * nx + ny * ny;
    float t = ((corner.x - centre.x) * nx + (corner.y - centre.y) * ny) / len2;
    return CGPointMake(centre.x + t * nx, centre.y + t * ny);
}

// Sets the points where stop offsets 0 and 1 fall. Without diagonal, a horizontal axis runs from
// the right edge to the left and a vertical one from minY to maxY, so the stop at offset 0 sits at
// the right or at minY.
void GradientAxis(CGRect r, bool horizontal, bool diagonal, CGPoint* start, CGPoint* end) {
    float minX = r.origin.x, minY = r.origin.y, maxX = minX + r.size.width,
          maxY = minY + r.size.height;
    if (!diagonal) {
        *start = horizontal ? CGPointMake(maxX, minY) : CGPointMake(minX, minY);
        *end = horizontal ? CGPointMake(minX, minY) : CGPointMake(minX, maxY);
        return;
    }
    CGPoint centre = CGPointMake((minX + maxX) / 2, (minY + maxY) / 2);
    // Lines of equal colour run along the diagonal.
    float dx = maxX - minX, dy = horizontal ? minY - maxY : maxY - minY;
    // This corner gets offset 0, the opposite one offset 1, and the other two lie on the middle
    // colour. For a 40 x 20 rectangle at the origin, not horizontal, the corner is (40, 0), t is
    // 800 / 2000 = 0.4, start is (28, -6) and end is (12, 26), both outside the rectangle.
    CGPoint corner = horizontal ? CGPointMake(minX, minY) : CGPointMake(maxX, minY);
    *start = ProjectOnAxis(centre, corner, dx, dy);
    *end = CGPointMake(2 * centre.x - start->x, 2 * centre.y - start->y);
}

// Colour stops along the axis: S, M, E at 0, 0.5, 1; a tube S, M, E, M, S
// at quarters. Alpha runs alpha3, alpha2, alpha1 over 0, 0.5, 1 either way.
size_t GradientStops(Floats s, Floats m, Floats e, bool tube, float a1, float a2, float a3,
                     CGFloat* components, CGFloat* locations) {
    // Two straight ramps that meet at a2. With a3 = 0 and a2 = 1, the tube stop at 0.25 gets alpha
    // 0.5. The alphas are not mirrored for a tube, although its colours are.
    auto alphaAt = [&](float t) {
        return t < 0.5f ? a3 + t * 2 * (a2 - a3) : a2 + (t - 0.5f) * 2 * (a1 - a2);
    };
    const Floats plain[] = {s, m, e};
    const Floats tubed[] = {s, m, e, m, s};
    const Floats* colours = tube ? tubed : plain;
    size_t count = tube ? std::size(tubed) : std::size(plain);
    for (size_t i = 0; i < count; ++i) {
        // Gives 0, 0.5, 1 for three stops and 0, 0.25, 0.5, 0.75, 1 for five; these are exact in a
        // float, so the middle stop gets exactly a2.
        float t = float(i) / float(count - 1);
        locations[i] = t;
        CGFloat* c = components + 4 * i;
        c[0] = colours[i].r;
        c[1] = colours[i].g;
        c[2] = colours[i].b;
        c[3] = alphaAt(t);
    }
    return count;
}

// The key takes only the size of rect, not its origin, so the same gradient drawn elsewhere finds
// the same layer.
GradientKey MakeKey(CGRect rect, const RGBColor& first, const RGBColor& middle,
                    const RGBColor& last, UInt8 horizontal, UInt8 reversed, UInt8 tube,
                    UInt8 diagonal, float a1, float a2, float a3) {
    return {rect.size.height, rect.size.width, a1,   a2,      a3, first, middle, last,
            horizontal,       reversed,        tube, diagonal};
}

// Begins a path; a rounded rectangle from (minX + r, minY), its arcs
// clockwise.
void AddClockwiseRoundedRect(CGContextRef c, CGRect rect, CGFloat r) {
    // The radius is used as given; the straight edges keep their direction only while r is at most
    // half the shorter side.
    CGFloat minX = rect.origin.x, minY = rect.origin.y, maxX = minX + rect.size.width,
            maxY = minY + rect.size.height;
    CGContextMoveToPoint(c, minX + r, minY);
    CGContextAddArc(c, minX + r, minY + r, r, 3 * kPi / 2, kPi, 1);
    CGContextAddLineToPoint(c, minX, maxY - r);
    CGContextAddArc(c, minX + r, maxY - r, r, kPi, kPi / 2, 1);
    CGContextAddLineToPoint(c, maxX - r, maxY);
    CGContextAddArc(c, maxX - r, maxY - r, r, kPi / 2, 0, 1);
    CGContextAddLineToPoint(c, maxX, minY + r);
    CGContextAddArc(c, maxX - r, minY + r, r, 0, 3 * kPi / 2, 1);
    CGContextAddLineToPoint(c, minX + r, minY);
    CGContextClosePath(c);
}

// The same outline the other way round, from its bottom edge going right.
void AddCounterClockwiseRoundedRect(CGContextRef c, CGRect rect, CGFloat r) {
    CGFloat minX = rect.origin.x, minY = rect.origin.y, maxX = minX + rect.size.width,
            maxY = minY + rect.size.height;
    // Runs opposite to AddClockwiseRoundedRect so that, under the nonzero winding rule, an outline
    // nested inside a clockwise one cancels it and leaves a hole.
    CGContextMoveToPoint(c, minX + r, minY);
    CGContextAddLineToPoint(c, maxX - r, minY);
    CGContextAddArc(c, maxX - r, minY + r, r, 3 * kPi / 2, 2 * kPi, 0);
    CGContextAddLineToPoint(c, maxX, maxY - r);
    CGContextAddArc(c, maxX - r, maxY - r, r, 0, kPi / 2, 0);
    CGContextAddLineToPoint(c, minX + r, maxY);
    CGContextAddArc(c, minX + r, maxY - r, r, kPi / 2, kPi, 0);
    CGContextAddLineToPoint(c, minX, minY + r);
    CGContextAddArc(c, minX + r, minY + r, r, kPi, 3 * kPi / 2, 0);
    CGContextClosePath(c);
}

// Lighter at the top, the colour, darker at the bottom, over rect.
void DrawDerivedGradient(CGContextRef c, CGRect rect, float red, float green, float blue) {
    RGBColor colour;
    CGColorToRGBColor(red, green, blue, &colour);
    RGBColor lighter, darker;
    GetLabelColourShades(colour, &lighter, &darker);
    // The alphas stay at 1 so that one cached layer serves every opacity; FillDerivedGradient sets
    // a different opacity on the context instead.
    DrawCachedGradient(c, rect, lighter, colour, darker, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f);
}

// The derived gradient clipped to the path build adds, at the alpha.
template <typename Build>
void FillDerivedGradient(CGContextRef c, CGRect rect, float red, float green, float blue,
                         float alpha, Build build) {
    if (!c || !IsDrawableRect(rect))
        return;
    // The saved state is what undoes the clip and alpha set below. build may only add to the
    // current path, because the path it leaves becomes the clip.
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    build();
    CGContextClip(c);
    if (alpha != 1.0f)
        CGContextSetAlpha(c, alpha);
    DrawDerivedGradient(c, rect, red, green, blue);
    CGContextRestoreGState(c);
}

// Hue sector value of the HSL to RGB conversion.
float HueValue(float m1, float m2, float h) {
    // Hue is a circle of length 1 and callers shift it by a third at most, so one wrap brings it
    // back into 0 to 1. The value then rises from m1 to m2 over the first sixth, stays at m2 up to
    // a half, falls back until two thirds and stays at m1.
    h = h < 0 ? h + 1 : h > 1 ? h - 1 : h;
    if (6 * h < 1)
        return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0f / 3 - h) * 6;
    return m1;
}

UInt16 Fraction(float v) {
    // Clamping first keeps the conversion to 16 bits in range; adding 0.5 rounds to nearest, so
    // 0.5 gives 32768 and 1 gives 65535.
    return UInt16(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

} // namespace

void DrawThreeColourGradient(CGContextRef c, CGRect rect, const RGBColor& first,
                             const RGBColor& middle, const RGBColor& last, UInt8 horizontal,
                             UInt8 reversed, UInt8 tube, UInt8 diagonal, float a1, float a2,
                             float a3) {
    if (!c || !IsDrawableRect(rect))
        return;
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return;
    // Offset 0 takes the last colour unless reversed is set, which puts the first colour at maxY
    // of a vertical gradient. Reversing swaps the colours only; the alphas stay with their ends of
    // the axis.
    Floats s = ToFloats(reversed ? first : last), m = ToFloats(middle),
           e = ToFloats(reversed ? last : first);
    // Three equal colours are made to differ slightly at the start, the red component deciding the
    // direction: white starts at 0.99 and black at 0.01. For a tube this moves both ends, as s is
    // used twice.
    if (s.r == m.r && s.g == m.g && s.b == m.b && m.r == e.r && m.g == e.g && m.b == e.b) {
        float nudge = s.r > 0.5f ? -kFlatNudge : kFlatNudge;
        s = {s.r + nudge, s.g + nudge, s.b + nudge};
    }
    // Room for the five stops of a tube, four components each.
    CGFloat components[5 * 4], locations[5];
    size_t count = GradientStops(s, m, e, tube, a1, a2, a3, components, locations);
    CGRef<CGGradientRef> gradient(
        CGGradientCreateWithColorComponents(space, components, locations, count));
    if (!gradient)
        return;
    CGPoint start, end;
    GradientAxis(rect, horizontal, diagonal, &start, &end);
    CGContextSaveGState(c);
    // A linear gradient spreads without limit across its axis, so the clip confines it to rect.
    // Option 0 paints nothing beyond the axis ends, which GradientAxis places level with the
    // outermost edges or corners.
    CGContextClipToRect(c, rect);
    CGContextDrawLinearGradient(c, gradient, start, end, 0);
    CGContextRestoreGState(c);
}

// The extra reference keeps the layer alive for the caller even if a later store or flush drops
// the entry.
CGLayerRef FindCachedGradient(const GradientKey& key) {
    for (const GradientCacheEntry& e : gGradientCache)
        if (e.layer && SameKey(e.key, key))
            return CGLayerRetain(e.layer);
    return nullptr;
}

// The entry takes its own reference, so the caller still has to release the one it holds. A hit
// does not change the order of replacement: the 17th store overwrites the first entry however
// often that was used.
void StoreCachedGradient(CGLayerRef layer, const GradientKey& key) {
    GradientCacheEntry& e = gGradientCache[gGradientReplace];
    CGLayerRelease(e.layer);
    e.layer = CGLayerRetain(layer);
    e.key = key;
    gGradientReplace = (gGradientReplace + 1) % kGradientCacheSize;
}

void InitGradientCache() {
    std::memset(gGradientCache, 0, sizeof gGradientCache);
    gGradientReplace = 0;
}

void FlushGradientCache() {
    for (GradientCacheEntry& e : gGradientCache)
        CGLayerRelease(e.layer);
    InitGradientCache();
}

void DrawCachedGradient(CGContextRef c, CGRect rect, const RGBColor& first, const RGBColor& middle,
                        const RGBColor& last, UInt8 horizontal, UInt8 reversed, UInt8 tube,
                        UInt8 diagonal, float a1, float a2, float a3) {
    if (!c || !IsDrawableRect(rect))
        return;
    GradientKey key =
        MakeKey(rect, first, middle, last, horizontal, reversed, tube, diagonal, a1, a2, a3);
    CGRef<CGLayerRef> layer(FindCachedGradient(key));
    if (!layer) {
        // The layer is exactly as large as rect, so the final draw into rect does not scale it.
        layer.reset(CGLayerCreateWithContext(c, rect.size, nullptr));
        if (!layer)
            return;
        if (CGContextRef lc = CGLayerGetContext(layer))
            DrawThreeColourGradient(lc, CGRectMake(0, 0, rect.size.width, rect.size.height), first,
                                    middle, last, horizontal, reversed, tube, diagonal, a1, a2, a3);
        StoreCachedGradient(layer, key);
    }
    CGContextDrawLayerInRect(c, rect, layer);
}

void FillCapsuleGradient(CGContextRef c, CGRect rect, float red, float green, float blue,
                         float alpha) {
    // The radius is half the height, so a rectangle 20 high gets ends of radius 10; its width
    // should be at least its height.
    FillDerivedGradient(c, rect, red, green, blue, alpha,
                        [&] { AddClockwiseRoundedRect(c, rect, rect.size.height / 2); });
}

void FillRoundedRectGradient(CGContextRef c, CGRect rect, CGFloat radius, float red, float green,
                             float blue) {
    FillDerivedGradient(c, rect, red, green, blue, 1.0f,
                        [&] { AddClockwiseRoundedRect(c, rect, radius); });
}

void FrameRoundedRectGradient(CGContextRef c, CGRect rect, CGFloat radius, CGFloat lineWidth,
                              float red, float green, float blue) {
    FillDerivedGradient(c, rect, red, green, blue, 1.0f, [&] {
        AddClockwiseRoundedRect(c, rect, radius);
        // Clipping to the two opposite outlines leaves a ring lineWidth thick. The inner radius
        // shrinks by the same amount to keep the corners concentric: radius 6 with width 2 gives
        // 4, and a line as wide as the radius gives square inner corners. The gradient still spans
        // the whole of rect.
        CGRect inner =
            CGRectMake(rect.origin.x + lineWidth, rect.origin.y + lineWidth,
                       rect.size.width - 2 * lineWidth, rect.size.height - 2 * lineWidth);
        AddCounterClockwiseRoundedRect(c, inner, lineWidth >= radius ? 0 : radius - lineWidth);
    });
}

void RGB2HSL(const RGBColor* rgb, HSLColor* hsl) {
    Floats f = ToFloats(*rgb);
    float hi = std::max({f.r, f.g, f.b}), lo = std::min({f.r, f.g, f.b});
    float l = (hi + lo) / 2, h = 0, s = 0;
    // For a grey, hue and saturation stay 0, which also avoids dividing by a zero d. Inside the
    // branch neither saturation divisor can be 0, because hi is above lo.
    if (hi > lo) {
        float d = hi - lo;
        s = l < 0.5f ? d / (hi + lo) : d / (2 - hi - lo);
        // Hue is counted in sixths from the largest component: 0 for red, 2 for green, 4 for blue.
        // Red 1, green 0, blue 0.5 gives -0.5, then -0.083, which the wrap turns into 0.917.
        h = hi == f.r ? (f.g - f.b) / d : hi == f.g ? 2 + (f.b - f.r) / d : 4 + (f.r - f.g) / d;
        h /= 6;
        if (h < 0)
            h += 1;
    }
    *hsl = {Fraction(h), Fraction(s), Fraction(l)};
}

void HSL2RGB(const HSLColor* hsl, RGBColor* rgb) {
    float h = hsl->hue / 65535.0f, s = hsl->saturation / 65535.0f, l = hsl->lightness / 65535.0f;
    if (s == 0) {
        *rgb = {Fraction(l), Fraction(l), Fraction(l)};
        return;
    }
    // m2 is the largest component and m1 the smallest. Full red has l = 0.5 and s = 1, so m2 = 1
    // and m1 = 0; red, a third ahead in hue, gets 1 and the others 0.
    float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
    *rgb = {Fraction(HueValue(m1, m2, h + 1.0f / 3)), Fraction(HueValue(m1, m2, h)),
            Fraction(HueValue(m1, m2, h - 1.0f / 3))};
}

RGBColor ScaledLightness(const RGBColor& colour, float factor) {
    HSLColor hsl;
    RGB2HSL(&colour, &hsl);
    // The cap comes before the narrowing to 16 bits: 32768 x 1.2 gives 39321, while 60000 x 1.2 =
    // 72000 becomes 65535, which is white. A negative factor would fall outside the range of
    // UInt16.
    hsl.lightness = UInt16(std::min(65535.0f, std::trunc(float(hsl.lightness) * factor)));
    RGBColor out;
    HSL2RGB(&hsl, &out);
    return out;
}

// colour is read again after lighter has been written, so lighter must not point at colour itself.
void GetLabelColourShades(const RGBColor& colour, RGBColor* lighter, RGBColor* darker) {
    *lighter = ScaledLightness(colour, kLighter);
    *darker = ScaledLightness(colour, kDarker);
}
