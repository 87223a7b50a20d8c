// Offscreen graphics worlds: pixel buffers that the program draws into and
// works on pixel by pixel (textures, swatches, blends, ripples).
//
// A 32-bit world holds one UInt32 per pixel, 0xAARRGGBB in host byte order
// (read pixels as UInt32, not as bytes), premultiplied alpha, as the drawing
// layer's bitmaps. An 8-bit world holds one byte per pixel, an index into the
// 256-grey table in which index 0 is white and 255 is black (grey value =
// 255 - index). Row r of the pixels starts at base + r x row bytes; row 0 is
// the top of the world's bounds.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

typedef struct PXGWorld* GWorldPtr;

// The pixel description of a world, valid while the world lives.
struct PixMap {
    Ptr baseAddr;
    SInt32 rowBytes;
    Rect bounds;
    SInt16 pixelSize; // 32 or 8
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

typedef UInt32 GWorldFlags;
enum : GWorldFlags {
    pixPurge = 1 << 0,
    noNewDevice = 1 << 1,
    useTempMem = 1 << 2, // accepted; memory is memory here
    keepLocal = 1 << 3,
};

// The largest width or height of a world.
constexpr SInt16 kPXMaxGWorldSide = 8192;

// A new world of pixelDepth 32 or 8 over boundsRect, cleared to white (32-bit
// worlds opaque white, 8-bit worlds index 0). colourTableID is ignored for 32
// bits; for 8 bits only 40 (the 256-grey table) or 0 is accepted. paramErr
// for another depth or table, an empty or too large rectangle; memFullErr
// when the pixels cannot be had.
OSErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                SInt16 colourTableID, GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
// Pixels never move here: locking always succeeds.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
SInt32 GetPixRowBytes(PixMapHandle pm);
SInt16 GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
Rect* GetGWorldBounds(GWorldPtr world, Rect* bounds);

// Fills a world with white (erase).
void PXEraseGWorld(GWorldPtr world);
// The size of the PNG image in data; false when data is not a PNG image or is
// larger than a world may be.
Boolean PXGetPNGImageSize(CFDataRef data, SInt16* width, SInt16* height);
// Draws the PNG image in data at the world's top-left corner, over what is
// there (transparent parts let it show). paramErr for data that is not a
// readable PNG image.
OSErr PXDrawPNGIntoGWorld(CFDataRef data, GWorldPtr world);
// The pixels of a world as PNG data (the caller releases it); 8-bit worlds
// come out as their grey values. Null on failure.
CFDataRef PXCopyGWorldPNGData(GWorldPtr world);
// The image's pixels as PNG bytes; null when they cannot be written.
CFDataRef PXCopyImagePNGData(CGImageRef image);

// The cairo image surface behind a 32-bit world, for the drawing code of the
// platform layer (null for 8-bit worlds). Callers that draw into it call
// cairo_surface_flush afterwards; the world keeps ownership.
struct _cairo_surface* PXGetGWorldCairoSurface(GWorldPtr world);
