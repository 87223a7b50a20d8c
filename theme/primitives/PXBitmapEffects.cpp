#include "theme/primitives/PXBitmapEffects.h"

#include "platform/graphics/CGRef.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXPaths.h"

#include <algorithm>

CGContextRef CreateClearedBitmap(size_t width, size_t height) {
    if (width == 0 || height == 0)
        return nullptr;
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return nullptr;
    return CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                 kCGImageAlphaPremultipliedFirst);
}

CGContextRef CreateClearedBitmapForRect(CGRect rect) {
    CGContextRef c = CreateClearedBitmap(size_t(std::max<CGFloat>(rect.size.width, 0)),
                                         size_t(std::max<CGFloat>(rect.size.height, 0)));
    if (c)
        CGContextTranslateCTM(c, -rect.origin.x, -rect.origin.y);
    return c;
}

namespace {

constexpr UInt32 kOpaqueAlphaThreshold = 128;
constexpr UInt32 kMidGrey = 127;
constexpr UInt32 kModeCount = 10;

// A bitmap of the image's own pixel size with the image drawn into it.
CGContextRef CreateBitmapOfImage(CGImageRef image) {
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    CGContextRef c = CreateClearedBitmap(w, h);
    if (c)
        CGContextDrawImage(c, CGRectMake(0, 0, CGFloat(w), CGFloat(h)), image);
    return c;
}

template <typename Recolour>
void DrawRecoloured(CGContextRef context, CGRect rect, CGImageRef image, Recolour recolour) {
    CGRef<CGContextRef> bitmap(CreateBitmapOfImage(image));
    if (!bitmap)
        return;
    recolour(bitmap.get());
    CGRef<CGImageRef> result(CGBitmapContextCreateImage(bitmap));
    if (result)
        CGContextDrawImage(context, rect, result);
}

UInt32* Pixels(CGContextRef c) {
    if (CGBitmapContextGetBitsPerPixel(c) != 32 ||
        CGBitmapContextGetBytesPerRow(c) != CGBitmapContextGetWidth(c) * 4)
        return nullptr;
    return static_cast<UInt32*>(CGBitmapContextGetData(c));
}

UInt32 Component(UInt32 p, int shift) {
    return (p >> shift) & 255;
}

// The reflected pixel of row r (of h) from its source pixel.
UInt32 MirroredPixel(UInt32 source, size_t r, size_t h) {
    UInt32 a = source >> 24;
    if (a == 0)
        return 0;
    float f = 0.5f - float(r) / float(h);
    if (!(f > 0))
        return 0;
    UInt32 fa = UInt32(f * float(a));
    if (fa == 0)
        return 0;
    UInt32 out = fa << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        UInt32 u = std::min<UInt32>(255, (255 * Component(source, shift) + 127) / a);
        out |= ((fa * u + fa / 2) / 255) << shift;
    }
    return out;
}

UInt32 Clamp(int v) {
    return UInt32(std::clamp(v, 0, 255));
}

UInt32 LuminanceOf(UInt32 r, UInt32 g, UInt32 b) {
    return UInt32(0.2126f * float(r) + 0.7152f * float(g) + 0.0722f * float(b));
}

struct Texture {
    const UInt8* base;
    SInt32 rowBytes;
    UInt32 width, height;
    bool grey; // 8-bit: one index byte, grey level 255 - index
};

// The texel's red, green and blue.
void Texel(const Texture& t, UInt32 tx, UInt32 ty, UInt32 rgb[3]) {
    const UInt8* row = t.base + size_t(ty) * size_t(t.rowBytes);
    if (t.grey) {
        rgb[0] = rgb[1] = rgb[2] = 255u - row[tx];
        return;
    }
    UInt32 p = reinterpret_cast<const UInt32*>(row)[tx];
    rgb[0] = Component(p, 16);
    rgb[1] = Component(p, 8);
    rgb[2] = Component(p, 0);
}

// The texel position for bitmap position (x, y) in the mode.
void TexelPosition(const Texture& t, UInt32 mode, UInt32 x, UInt32 y, UInt32* tx, UInt32* ty) {
    if (mode == kTextureModeMosaic) {
        UInt32 u = x % (2 * t.width), v = y % (2 * t.height);
        *tx = u < t.width ? u : 2 * t.width - 1 - u;
        *ty = v < t.height ? v : 2 * t.height - 1 - v;
        return;
    }
    *tx = x % t.width;
    *ty = y % t.height;
    if (mode == kTextureModeFlipHorizontal || mode == kTextureModeRotate)
        *tx = t.width - 1 - *tx;
    if (mode == kTextureModeFlipVertical || mode == kTextureModeRotate)
        *ty = t.height - 1 - *ty;
}

typedef UInt32 (*BlendFunction)(UInt32 d, UInt32 t, UInt32 textureLum, UInt32 pixelLum);

UInt32 BlendAdd(UInt32 d, UInt32 t, UInt32, UInt32) {
    return Clamp(int(d) + int(t) - int(kMidGrey));
}
UInt32 BlendInverse(UInt32 d, UInt32 t, UInt32, UInt32) {
    return Clamp(int(d) - int(t) + int(kMidGrey));
}
UInt32 BlendTextureLuminance(UInt32 d, UInt32, UInt32 textureLum, UInt32) {
    return Clamp(int(d) + int(textureLum) - int(kMidGrey));
}
UInt32 BlendLayerLuminance(UInt32, UInt32 t, UInt32, UInt32 pixelLum) {
    return Clamp(int(t) + int(pixelLum) - int(kMidGrey));
}
UInt32 BlendAverage(UInt32 d, UInt32 t, UInt32, UInt32) {
    return (d + t) / 2;
}
UInt32 BlendFill(UInt32, UInt32 t, UInt32, UInt32) {
    return t;
}

BlendFunction BlendFor(UInt32 mode) {
    switch (mode) {
    case kTextureModeInverse:
        return BlendInverse;
    case kTextureModeUseTextureColour:
        return BlendTextureLuminance;
    case kTextureModeUseLayerColour:
        return BlendLayerLuminance;
    case kTextureModeBlend:
        return BlendAverage;
    case kTextureModeFill:
        return BlendFill;
    default:
        return BlendAdd;
    }
}

bool TextureOf(GWorldPtr world, Texture* t) {
    PixMapHandle pm = world ? GetGWorldPixMap(world) : nullptr;
    if (!pm)
        return false;
    SInt16 depth = GetPixDepth(pm);
    Rect b;
    GetPixBounds(pm, &b);
    t->base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    t->rowBytes = GetPixRowBytes(pm) & 0x3FFFFFFF;
    t->width = UInt32(std::max(0, b.right - b.left));
    t->height = UInt32(std::max(0, b.bottom - b.top));
    t->grey = depth == 8;
    return t->base && t->width && t->height && (depth == 32 || depth == 8);
}

// The image drawn into a cleared bitmap of the rectangle's size, fitted and
// placed by the alignment.
CGContextRef CreateAlignedBitmap(const Rect* rect, IconAlignmentType alignment, CGImageRef image) {
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    size_t iw = CGImageGetWidth(image), ih = CGImageGetHeight(image);
    if (w <= 0 || h <= 0 || iw == 0 || ih == 0)
        return nullptr;
    CGContextRef c = CreateClearedBitmap(size_t(w), size_t(h));
    if (!c)
        return nullptr;
    CGFloat s = std::min(CGFloat(w) / CGFloat(iw), CGFloat(h) / CGFloat(ih));
    CGFloat dw = CGFloat(iw) * s, dh = CGFloat(ih) * s;
    IconAlignmentType horizontal = alignment & kAlignRight, vertical = alignment & kAlignBottom;
    CGFloat x = horizontal == kAlignLeft ? 0 : horizontal == kAlignRight ? w - dw : (w - dw) / 2;
    CGFloat y = vertical == kAlignTop ? h - dh : vertical == kAlignBottom ? 0 : (h - dh) / 2;
    CGContextDrawImage(c, CGRectMake(x, y, dw, dh), image);
    return c;
}

} // namespace

void CGContextDrawImageInColour(CGContextRef context, CGRect rect, CGImageRef image, float red,
                                float green, float blue, float scale) {
    DrawRecoloured(context, rect, image, [&](CGContextRef bitmap) {
        CGContextColourBitmapContext(bitmap, red, green, blue, scale);
    });
}

void CGContextDrawImageInBlackAndWhite(CGContextRef context, CGRect rect, CGImageRef image) {
    DrawRecoloured(context, rect, image, CGContextDecolourBitmapContext);
}

void CGContextMirrorBitmapContext(CGContextRef context) {
    UInt32* pixels = Pixels(context);
    if (!pixels)
        return;
    size_t w = CGBitmapContextGetWidth(context), h = CGBitmapContextGetHeight(context);
    for (size_t x = 0; x < w; ++x) {
        for (size_t r = 0; r < h; ++r) {
            UInt32 p = r < h / 2 ? MirroredPixel(pixels[(h - 1 - r) * w + x], r, h) : 0;
            pixels[r * w + x] = p;
        }
    }
}

CGImageRef CGImageCreateMirrorImage(CGImageRef image) {
    CGRef<CGContextRef> bitmap(CreateBitmapOfImage(image));
    if (!bitmap)
        return nullptr;
    CGContextMirrorBitmapContext(bitmap);
    return CGBitmapContextCreateImage(bitmap);
}

void BlendTextureIntoBitmap(CGContextRef context, GWorldPtr world, UInt32 mode, UInt32 offsetX,
                            UInt32 offsetY) {
    Texture t;
    UInt32* pixels = Pixels(context);
    if (!pixels || !TextureOf(world, &t) || mode >= kModeCount)
        return;
    UInt32 w = UInt32(CGBitmapContextGetWidth(context));
    size_t n = size_t(w) * CGBitmapContextGetHeight(context);
    BlendFunction blend = BlendFor(mode);
    for (size_t i = 0; i < n; ++i) {
        UInt32 x = offsetX + UInt32(i % w), y = offsetY + UInt32(i / w), tx, ty, rgb[3];
        TexelPosition(t, mode, x, y, &tx, &ty);
        Texel(t, tx, ty, rgb);
        UInt32 p = pixels[i];
        UInt32 d[3] = {Component(p, 16), Component(p, 8), Component(p, 0)};
        UInt32 textureLum = t.grey ? rgb[0] : LuminanceOf(rgb[0], rgb[1], rgb[2]);
        UInt32 pixelLum = LuminanceOf(d[0], d[1], d[2]);
        UInt32 out = p & 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            out |= blend(d[k], rgb[k], textureLum, pixelLum) << (16 - 8 * k);
        pixels[i] = out;
    }
}

CGImageRef CreateRoundedCornerImage(CGImageRef image, CGFloat radius, bool topLeft, bool topRight,
                                    bool bottomLeft, bool bottomRight, bool framed) {
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    CGRef<CGContextRef> c(CreateClearedBitmap(w, h));
    if (!c)
        return nullptr;
    CGRect all = CGRectMake(0, 0, CGFloat(w), CGFloat(h));
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, all, radius, topLeft, topRight, bottomLeft,
                                                     bottomRight, false);
    CGContextClosePath(c);
    CGContextClip(c);
    CGContextDrawImage(c, all, image);
    CGContextRestoreGState(c);
    if (framed) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.5f);
        CGContextFrameRoundedRect(c, all, radius, 1.0f);
    }
    return CGBitmapContextCreateImage(c);
}

Boolean HitTestImagePixel(const Point* point, const Rect* rect, IconAlignmentType alignment,
                          CGImageRef image) {
    if (!point || !rect || point->h < rect->left || point->h >= rect->right ||
        point->v < rect->top || point->v >= rect->bottom)
        return false;
    CGRef<CGContextRef> c(CreateAlignedBitmap(rect, alignment, image));
    UInt32* pixels = c ? Pixels(c) : nullptr;
    if (!pixels)
        return false;
    size_t w = size_t(rect->right - rect->left);
    UInt32 p = pixels[size_t(point->v - rect->top) * w + size_t(point->h - rect->left)];
    return (p >> 24) >= kOpaqueAlphaThreshold;
}

OSStatus CreateRegionFromImage(RgnHandle region, const Rect* rect, IconAlignmentType alignment,
                               CGImageRef image) {
    if (!region)
        return paramErr;
    SetEmptyRgn(region);
    if (!rect)
        return paramErr;
    CGRef<CGContextRef> c(CreateAlignedBitmap(rect, alignment, image));
    UInt32* pixels = c ? Pixels(c) : nullptr;
    if (!pixels)
        return paramErr;
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    RgnHandle run = NewRgn();
    for (int y = 0; y < h; ++y) {
        const UInt32* row = pixels + size_t(y) * size_t(w);
        for (int x = 0; x < w;) {
            if ((row[x] >> 24) < kOpaqueAlphaThreshold) {
                ++x;
                continue;
            }
            int start = x;
            while (x < w && (row[x] >> 24) >= kOpaqueAlphaThreshold)
                ++x;
            SetRectRgn(run, SInt16(start), SInt16(y), SInt16(x), SInt16(y + 1));
            UnionRgn(region, run, region);
        }
    }
    DisposeRgn(run);
    OffsetRgn(region, rect->left, rect->top);
    return noErr;
}
