#include "theme/primitives/PXFills.h"

#include <algorithm>
#include <cmath>

void CGContextSetRGBColorFillColor(CGContextRef c, const RGBColor& col, float alpha) {
    CGContextSetRGBFillColor(c, col.red / 65535.0f, col.green / 65535.0f, col.blue / 65535.0f,
                             alpha);
}

namespace {
// Bars that do not overlap, filled as one path: one composite instead of one
// each, and no seams where they meet. Each is turned the right way round
// first, so that an inside-out bar (a line wider than the rectangle) adds to
// the others instead of cancelling them.
void FillBars(CGContextRef c, CGRect* bars, size_t count) {
    for (size_t i = 0; i < count; ++i)
        bars[i] = CGRectStandardize(bars[i]);
    CGContextFillRects(c, bars, count);
}
} // namespace

void FrameCGRect(CGContextRef c, CGRect r, CGFloat t) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    CGRect bars[] = {CGRectMake(x + w - t, y, t, h - t), CGRectMake(x, y, w - t, t),
                     CGRectMake(x, y + t, t, h - t), CGRectMake(x + t, y + h - t, w - t, t)};
    FillBars(c, bars, 4);
}

void FrameCGRectOnePixel(CGContextRef c, CGRect r) {
    FrameCGRect(c, r, 1);
}

void FrameCGRectOptionalSides(CGContextRef c, CGRect r, CGFloat t, bool top, bool left, bool bottom,
                              bool right) {
    CGFloat minX = r.origin.x, minY = r.origin.y, w = r.size.width, h = r.size.height;
    CGFloat maxX = minX + w, maxY = minY + h;
    CGRect bars[4];
    size_t count = 0;
    if (right)
        bars[count++] = CGRectMake(maxX - t, minY, t, top ? h - t : h);
    if (bottom)
        bars[count++] = CGRectMake(minX, minY, right ? w - t : w, t);
    if (left)
        bars[count++] = CGRectMake(minX, bottom ? minY + t : minY, t, bottom ? h - t : h);
    if (top)
        bars[count++] = CGRectMake(left ? minX + t : minX, maxY - t, left ? w - t : w, t);
    if (count)
        FillBars(c, bars, count);
}

namespace {
// Right column and bottom row; left column and top row.
void LowerEdges(CGContextRef c, CGRect r) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    CGRect edges[] = {CGRectMake(x + w - 1, y, 1, h - 1), CGRectMake(x + 1, y, w - 2, 1)};
    FillBars(c, edges, 2);
}
void UpperEdges(CGContextRef c, CGRect r) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    CGRect edges[] = {CGRectMake(x, y + 1, 1, h - 1), CGRectMake(x + 1, y + h - 1, w - 2, 1)};
    FillBars(c, edges, 2);
}
} // namespace

void DrawRaisedBorder(CGContextRef c, CGRect r, bool inverted, const RGBColor& highlight,
                      const RGBColor& main, const RGBColor& shadow, float alpha) {
    CGContextSaveGState(c);
    CGContextSetRGBColorFillColor(c, inverted ? highlight : shadow, alpha);
    LowerEdges(c, r);
    CGContextSetRGBColorFillColor(c, inverted ? shadow : highlight, alpha);
    UpperEdges(c, r);
    CGContextSetRGBColorFillColor(c, main, alpha);
    CGRect corners[] = {
        CGRectMake(r.origin.x, r.origin.y, 1, 1),
        CGRectMake(r.origin.x + r.size.width - 1, r.origin.y + r.size.height - 1, 1, 1)};
    FillBars(c, corners, 2);
    CGContextRestoreGState(c);
}

void DrawBevelEdges(CGContextRef c, CGRect r, bool inverted) {
    CGContextSaveGState(c);
    if (inverted)
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.5);
    else
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.2);
    LowerEdges(c, r);
    if (inverted)
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.2);
    else
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.5);
    UpperEdges(c, r);
    CGContextRestoreGState(c);
}

void DrawRibbedFill(CGContextRef c, CGRect r, bool horizontal, const RGBColor& highlight,
                    const RGBColor& shadow, float alpha) {
    CGContextSetAlpha(c, alpha);
    int count = int(horizontal ? r.size.height : r.size.width);
    for (int i = 0; i < count; ++i) {
        bool even = i % 2 == 0;
        if (horizontal) {
            CGContextSetRGBColorFillColor(c, even ? highlight : shadow, alpha);
            CGContextFillRect(c, CGRectMake(r.origin.x, r.origin.y + i, r.size.width, 1));
        } else {
            CGContextSetRGBColorFillColor(c, even ? shadow : highlight, alpha);
            CGContextFillRect(c, CGRectMake(r.origin.x + i, r.origin.y, 1, r.size.height));
        }
    }
}

namespace {
// Walks the 32-bit pixels of a bitmap context, in place.
template <typename F> void ForEachPixel(CGContextRef c, F f) {
    auto* data = static_cast<unsigned char*>(CGBitmapContextGetData(c));
    if (!data || CGBitmapContextGetBitsPerPixel(c) != 32)
        return;
    size_t w = CGBitmapContextGetWidth(c), h = CGBitmapContextGetHeight(c);
    size_t stride = CGBitmapContextGetBytesPerRow(c);
    for (size_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<UInt32*>(data + y * stride);
        for (size_t x = 0; x < w; ++x)
            row[x] = f(row[x]);
    }
}

// The weighted parts of a pixel's luminance, one table for each channel
// (each entry the product the formula gives): icons are tinted at every
// redraw, pixel by pixel.
struct LuminanceParts {
    float red[256], green[256], blue[256];
    LuminanceParts() {
        for (int i = 0; i < 256; ++i) {
            red[i] = 0.2126f * float(i);
            green[i] = 0.7152f * float(i);
            blue[i] = 0.0722f * float(i);
        }
    }
};

float Luminance(UInt32 p) {
    static const LuminanceParts parts;
    return parts.red[(p >> 16) & 255] + parts.green[(p >> 8) & 255] + parts.blue[p & 255];
}

UInt32 Channel(float v) {
    if (!(v > 0))
        return 0;
    return UInt32(std::min(v, 255.0f));
}
} // namespace

void CGContextDecolourBitmapContext(CGContextRef c) {
    ForEachPixel(c, [](UInt32 p) {
        UInt32 g = UInt32(Luminance(p));
        return (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
    });
}

void CGContextColourBitmapContext(CGContextRef c, float red, float green, float blue, float scale) {
    // Pixels are premultiplied: no component may pass the pixel's alpha,
    // however far the scale brightens it.
    const float r = red * scale, g = green * scale, b = blue * scale;
    ForEachPixel(c, [&](UInt32 p) {
        UInt32 alpha = p >> 24;
        if (alpha == 0)
            return 0u; // nothing to colour
        float l = Luminance(p);
        auto part = [&](float v) { return std::min(Channel(v), alpha); };
        return (p & 0xFF000000u) | (part(r * l) << 16) | (part(g * l) << 8) | part(b * l);
    });
}

void DrawImageTiled(CGContextRef c, CGRect r, CGImageRef image, bool tileH, bool tileV) {
    if (!tileH && !tileV) {
        CGContextDrawImage(c, r, image);
        return;
    }
    CGFloat iw = CGFloat(CGImageGetWidth(image)), ih = CGFloat(CGImageGetHeight(image));
    if (iw <= 0 || ih <= 0)
        return;
    CGContextSaveGState(c);
    CGContextClipToRect(c, r);
    int W = int(r.size.width), H = int(r.size.height);
    int cols = int(std::ceil(W / iw)), rows = int(std::ceil(H / ih));
    CGFloat minX = r.origin.x, maxY = r.origin.y + r.size.height;
    if (tileH && !tileV) {
        for (int i = 0; i < cols; ++i)
            CGContextDrawImage(c, CGRectMake(minX + i * iw, r.origin.y, iw, r.size.height), image);
    } else if (tileV && !tileH) {
        for (int j = 1; j <= rows; ++j)
            CGContextDrawImage(c, CGRectMake(minX, maxY - j * ih, r.size.width, ih), image);
    } else {
        for (int i = 0; i < cols; ++i)
            for (int j = 1; j <= rows; ++j)
                CGContextDrawImage(c, CGRectMake(minX + i * iw, maxY - j * ih, iw, ih), image);
    }
    CGContextRestoreGState(c);
}

void DrawLayerInRect(CGContextRef c, CGRect r, CGLayerRef layer) {
    CGContextDrawLayerInRect(c, r, layer);
}
