// Small bitmap canvases for drawing tests: pixels are read at Core Graphics
// coordinates (origin bottom left, y up).
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

struct PXTestCanvas {
    CGContextRef ctx;
    int width, height;
    PXTestCanvas(int w, int h)
        : ctx(CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, nullptr,
                                    kCGImageAlphaPremultipliedFirst)),
          width(w), height(h) {}
    ~PXTestCanvas() { CGContextRelease(ctx); }
    PXTestCanvas(const PXTestCanvas&) = delete;
    PXTestCanvas& operator=(const PXTestCanvas&) = delete;

    // The pixel whose square covers (x, y) to (x + 1, y + 1) in CG space.
    uint32_t At(int x, int y) const {
        auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(ctx));
        size_t row = size_t(height - 1 - y);
        return reinterpret_cast<const uint32_t*>(data +
                                                 row * CGBitmapContextGetBytesPerRow(ctx))[x];
    }
    int Alpha(int x, int y) const { return int(At(x, y) >> 24); }
    int Red(int x, int y) const { return int((At(x, y) >> 16) & 255); }
    int Green(int x, int y) const { return int((At(x, y) >> 8) & 255); }
    int Blue(int x, int y) const { return int(At(x, y) & 255); }
    // Pixels with any coverage in the rectangle of pixel squares.
    int Painted(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Alpha(x, y) != 0;
        return n;
    }
    // The whole canvas as rows of '#' (opaque), '+' (partly) and '.' (empty),
    // top row first, for failure messages.
    std::string Picture() const {
        std::string s;
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                int a = Alpha(x, y);
                s += a == 255 ? '#' : a ? '+' : '.';
            }
            s += '\n';
        }
        return s;
    }
};

// A pixel port of the bounds made current for the scope, for the
// conversions between QuickDraw and Core Graphics rectangles.
struct PortScope {
    CGrafPtr port;
    GrafPtr saved;
    explicit PortScope(Rect bounds) : port(PXCreatePixelPort(&bounds, nullptr, 0)) {
        GetPort(&saved);
        SetPort(port);
    }
    ~PortScope() {
        SetPort(saved);
        PXDisposePort(port);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
};

inline std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// How a window that cannot blend (no compositing manager) shows a drawn
// premultiplied pixel: not at all where the drawing leaves it clear (0),
// else opaque in its own colour, as 0xRRGGBB.
inline uint32_t OpaqueShownColour(uint32_t premultiplied) {
    const uint32_t alpha = premultiplied >> 24;
    if (alpha == 0)
        return 0;
    uint32_t colour = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t c = (premultiplied >> shift) & 255;
        colour |= std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
    }
    return colour;
}
