// Pixel-level effects on images and on 32-bit bitmap contexts (pixels
// 0xAARRGGBB, premultiplied, rows of width x 4 bytes, row 0 at the top):
// tinted and grey drawing, the fading reflection under icons, blending a
// dock texture into a bitmap, images cut to rounded rectangles, and an
// image's alpha as a hit test or a region.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Offscreen.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"

// Texture modes as stored in the texture-mode settings.
enum TextureMode : UInt32 {
    kTextureModeNormal = 0,
    kTextureModeInverse = 1,
    kTextureModeFlipHorizontal = 2,
    kTextureModeFlipVertical = 3,
    kTextureModeRotate = 4,
    kTextureModeMosaic = 5,
    kTextureModeUseTextureColour = 6,
    kTextureModeUseLayerColour = 7,
    kTextureModeBlend = 8,
    kTextureModeFill = 9,
};

// A cleared 32-bit bitmap context of the size in the shared colour space;
// null for no size or when either cannot be made.
CGContextRef CreateClearedBitmap(size_t width, size_t height);
// The same of the rectangle's size (truncated), its coordinates moved so
// that drawing at the rectangle lands in the bitmap.
CGContextRef CreateClearedBitmapForRect(CGRect rect);

// The image recoloured (grey level times the colour times scale) or turned
// grey at its own pixel size, then drawn scaled into rect.
void CGContextDrawImageInColour(CGContextRef context, CGRect rect, CGImageRef image, float red,
                                float green, float blue, float scale);
void CGContextDrawImageInBlackAndWhite(CGContextRef context, CGRect rect, CGImageRef image);
// Rewrites the bitmap as its reflection: the upper half shows the lower half
// upside down, alpha falling from one half at the top row to nothing at the
// middle; the lower half is cleared.
void CGContextMirrorBitmapContext(CGContextRef context);
CGImageRef CGImageCreateMirrorImage(CGImageRef image);
// Blends a 32-bit or 8-bit texture world, tiled from (offsetX, offsetY),
// into the colour of every pixel of the bitmap; alpha is never changed.
void BlendTextureIntoBitmap(CGContextRef context, GWorldPtr texture, UInt32 mode, UInt32 offsetX,
                            UInt32 offsetY);
// The image clipped to a rectangle with the chosen corners rounded,
// optionally framed by a half-transparent black line with all four corners
// rounded.
CGImageRef CreateRoundedCornerImage(CGImageRef image, CGFloat radius, bool topLeft, bool topRight,
                                    bool bottomLeft, bool bottomRight, bool framed);
// True when point lies in rect (right and bottom edges excluded) on a pixel
// of the image, drawn into rect with the alignment, of alpha 128 or more.
Boolean HitTestImagePixel(const Point* point, const Rect* rect, IconAlignmentType alignment,
                          CGImageRef image);
// The region of those pixels; paramErr (region empty) when it cannot be
// made.
OSStatus CreateRegionFromImage(RgnHandle region, const Rect* rect, IconAlignmentType alignment,
                               CGImageRef image);
