// Pixel operations on offscreen worlds: inverting and greying images, the
// grey test, blending a texture into a background by one of ten modes, the
// animated ripple of a picture pane, and the small texture swatches that the
// texture menus show (one 32 x 16 grey icon per texture, 0 to 16).
//
// Pixels are those of platform/graphics/Offscreen.h: 32-bit worlds hold
// 0xAARRGGBB words, 8-bit worlds grey indexes (0 white, 255 black).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Offscreen.h"

// The image encoded as PNG, as a new data value; null when nothing could be
// written.
CFDataRef CreatePNGDataFromCGImage(CGImageRef image);

// Every pixel: alpha 255, red, green and blue replaced by 255 minus them.
void InvertGWorld(GWorldPtr world);
// Every pixel: alpha 255; a pixel that is not already grey becomes its
// luminance in all three channels.
void ConvertGWorldToGrayscale(GWorldPtr world);
// False for null and at the first pixel whose red differs from green or blue.
Boolean IsGWorldGrayscale(GWorldPtr world);

// The blend modes of a texture over a background.
enum : SInt16 {
    kTextureBlendAdd = 0,
    kTextureBlendSubtract = 1,
    kTextureBlendAddMirroredAcross = 2,
    kTextureBlendAddMirroredDown = 3,
    kTextureBlendAddMirroredBoth = 4,
    kTextureBlendAddMirroredTiles = 5,
    kTextureBlendAddBrightness = 6,
    kTextureBlendTakeColour = 7,
    kTextureBlendAverage = 8,
    kTextureBlendReplace = 9,
};
// Tiles texture (32- or 8-bit) over the whole of destination (32-bit),
// shifted by the offsets, and blends it pixel by pixel by mode.
void BlendTextureIntoGWorld(GWorldPtr texture, GWorldPtr destination, SInt16 mode, SInt16 offsetX,
                            SInt16 offsetY);

// One frame of the ripple: destination moves a sixteenth of the way towards
// source displaced by the ripple of phase (greyed when grey is set). Both
// worlds 32-bit and of the same size; otherwise nothing happens.
void RippleGWorld(GWorldPtr source, GWorldPtr destination, UInt16 phase, Boolean grey);
// Last phase 0, growing, amplitude index 1 (the tables stay built).
void ResetRippleState();
// The ripple's amplitude index (0-7) and whether it is growing (tests).
SInt16 PXGetRippleAmplitudeIndex();
Boolean PXIsRippleGrowing();

// Mixes newPixel into the pixel (x, y) of the 32-bit pixels at base: each of
// red, green and blue becomes (new + 15 x old) >> 4, alpha 255.
void BlendPixelIntoPixMap(PixMapHandle pixMap, Ptr base, SInt16 x, SInt16 y, UInt32 newPixel);

// The texture swatch icons: colour icons of exactly kTextureSwatchIconSize
// bytes, an 8-bit 32 x 16 image with a 256-grey table (index 0 white), whose
// 512 pixel bytes start at kTextureSwatchPixelOffset. The swatch is rows 1-14
// and columns 1-30 inside a one-pixel border that is never written.
constexpr Size kTextureSwatchIconSize = 2778;
constexpr Size kTextureSwatchPixelOffset = 2266;
constexpr SInt16 kTextureSwatchIconBaseID = 420;
// The icon of texture n (0-16), made and drawn on first use; null outside
// the range. The handle stays the program's.
Handle GetTextureSwatchIcon(SInt16 n);
// Redraws the swatch of texture n from its texture image (making the icon
// when it is not made yet); an icon that is not exactly
// kTextureSwatchIconSize bytes is left alone. 0.
OSStatus UpdateTextureSwatchIcon(SInt16 n);
// Redraws the swatches already made, of textures 0 to 16 in order (the
// others are drawn from the textures of the time they are first asked for);
// reports and stops at the first failure, whose status it returns.
OSStatus RebuildTextures();
