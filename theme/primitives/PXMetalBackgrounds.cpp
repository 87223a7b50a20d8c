/*
 * Paints grey window backgrounds and a recoloured variant of them. The grey version stacks two
 * cached gradient bands, fills any gap between them with a flat grey, and can round the top and
 * add edge lines. The coloured version renders the active grey background into a bitmap, recolours
 * it and keeps the result as a single global picture. A call with another size or colour replaces
 * that picture, while alpha is applied only when it is drawn.
 */
#include "theme/primitives/PXMetalBackgrounds.h"

#include "platform/graphics/CGRef.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kBandLimit = 78;
constexpr CGFloat kCornerRadius = 6;
constexpr float kFrameAlpha = 0.05f, kHighlightAlpha = 0.5f;
constexpr float kMetalColourScale = 1.35f;
// Any other value of the active argument selects the inactive colours.
constexpr UInt32 kActive = 1;

RGBColor Grey(UInt16 v) {
    return {v, v, v};
}

// Each triple runs from the top of its band to the bottom. The last upper colour, flat and the
// first lower colour are equal in both tables, which keeps the joins invisible; change them
// together.
struct UnifiedColours {
    RGBColor upper[3], lower[3], flat;
};
const UnifiedColours kActiveColours = {{Grey(0xC500), Grey(0xAD00), Grey(0x9600)},
                                       {Grey(0x9600), Grey(0x8900), Grey(0x7D00)},
                                       Grey(0x9600)};
const UnifiedColours kInactiveColours = {{Grey(0xE800), Grey(0xDC00), Grey(0xD000)},
                                         {Grey(0xD000), Grey(0xC700), Grey(0xBE00)},
                                         Grey(0xD000)};

// The image is owned here and is null while the cache is empty. The other fields describe it and
// are compared exactly.
struct ColouredMetalCache {
    CGImageRef image = nullptr;
    CGFloat width = 0, height = 0;
    float red = 0, green = 0, blue = 0;
};
ColouredMetalCache gColouredMetal;

void DrawBand(CGContextRef c, CGRect r, const RGBColor (&colours)[3]) {
    DrawCachedGradient(c, r, colours[0], colours[1], colours[2], 0, 0, 0, 0, 1.0f, 1.0f, 1.0f);
}

// The rounded outline's faint frame and the white line along its top.
void DrawRoundedEdges(CGContextRef c, CGRect rect) {
    CGContextSetRGBFillColor(c, 0, 0, 0, kFrameAlpha);
    CGContextFrameRoundedRectWithOptionalCorners(c, rect, kCornerRadius, 1.0f, true, true, false,
                                                 false);
    // Same origin but one unit less high, so the area between the two outlines is a thin strip
    // along the top that follows the corners.
    CGRect lower = rect;
    lower.size.height -= 1;
    CGContextBeginPath(c);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, rect, kCornerRadius, true, true, true, true,
                                                     false);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, lower, kCornerRadius, true, true, true,
                                                     true, true);
    CGContextClosePath(c);
    // This clip stays in force after the function returns, so the caller has to restore the
    // graphics state and should draw nothing more before that.
    CGContextClip(c);
    CGContextSetRGBFillColor(c, 1, 1, 1, kHighlightAlpha);
    CGContextFillRect(c, rect);
}

// The cached picture made for the size and colour, or null after a failure.
CGImageRef MakeColouredMetal(CGRect rect, float red, float green, float blue) {
    // Fractions are cut off: 100.5 wide gives 100 pixels, and a side below 1 gives no picture. The
    // caller later draws the image into the full rectangle.
    size_t w = size_t(rect.size.width), h = size_t(rect.size.height);
    if (w == 0 || h == 0)
        return nullptr;
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return nullptr;
    CGRef<CGContextRef> bitmap(
        CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space, kCGImageAlphaPremultipliedFirst));
    if (!bitmap)
        return nullptr;
    // The grey background must be in the bitmap before the next call, which recolours the pixels
    // already there.
    DrawMetalBackground(bitmap, CGRectMake(0, 0, rect.size.width, rect.size.height));
    CGContextColourBitmapContext(bitmap, red, green, blue, kMetalColourScale);
    return CGBitmapContextCreateImage(bitmap);
}

} // namespace

void DrawMetalBackground(CGContextRef c, CGRect rect) {
    DrawUnifiedGradient(c, rect, kActive, false);
}

void DrawUnifiedGradient(CGContextRef c, CGRect rect, UInt32 active, Boolean rounded) {
    if (!c || !IsDrawableRect(rect))
        return;
    const UnifiedColours& colours = active == kActive ? kActiveColours : kInactiveColours;
    CGFloat x = rect.origin.x, y = rect.origin.y, width = rect.size.width,
            height = rect.size.height;
    CGContextSaveGState(c);
    // Set before the bands are drawn so that their top corners are cut as well.
    if (rounded) {
        CGContextBeginPath(c);
        CGContextAddRoundedRectWithOptionalCornersToPath(c, rect, kCornerRadius, true, true, false,
                                                         false, false);
        CGContextClosePath(c);
        CGContextClip(c);
    }
    CGFloat half = std::round(height * 0.5f), rest = height - half;
    // Neither band grows beyond 78. At height 200 both limits are 78, and the flat fill covers the
    // 44 units from y + 78 to y + 122; at height 156 the bands meet and no flat fill is needed.
    CGFloat upper = std::min(half, kBandLimit), lowerLimit = std::min(rest, kBandLimit);
    DrawBand(c, CGRectMake(x, y + height - upper, width, upper), colours.upper);
    DrawBand(c, CGRectMake(x, y, width, upper), colours.lower);
    if (half > kBandLimit || rest > kBandLimit) {
        CGContextSetRGBColorFillColor(c, colours.flat, 1.0f);
        CGContextFillRect(c, CGRectMake(x, y + lowerLimit, width, height - upper - lowerLimit));
    }
    // Comes last so that the frame and the highlight lie over the gradient, and because it narrows
    // the clip.
    if (rounded)
        DrawRoundedEdges(c, rect);
    CGContextRestoreGState(c);
}

void DrawColouredMetalBackground(CGContextRef c, CGRect rect, float red, float green, float blue,
                                 float alpha) {
    if (!c || !IsDrawableRect(rect))
        return;
    ColouredMetalCache& m = gColouredMetal;
    // Alpha is left out of the test because it is applied when drawing, so fading the background
    // reuses the picture.
    bool hit = m.image && m.width == rect.size.width && m.height == rect.size.height &&
               m.red == red && m.green == green && m.blue == blue;
    if (!hit) {
        // Also empties m, which refers to the same global. If making the new picture fails, the
        // cache is left empty and the next call tries again.
        ReleaseColouredMetalCache();
        m.image = MakeColouredMetal(rect, red, green, blue);
        if (!m.image)
            return;
        // The size and colour are recorded only once the picture exists; the image pointer is
        // carried over with its single reference.
        m = {m.image, rect.size.width, rect.size.height, red, green, blue};
    }
    CGContextSaveGState(c);
    CGContextSetAlpha(c, alpha);
    CGContextDrawImage(c, rect, m.image);
    CGContextRestoreGState(c);
}

OSStatus ReleaseColouredMetalCache() {
    CGImageRelease(gColouredMetal.image);
    // Clearing the pointer makes a repeated call harmless, as there is then nothing left to
    // release twice.
    gColouredMetal = {};
    return noErr;
}
