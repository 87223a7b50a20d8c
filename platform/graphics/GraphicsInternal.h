// For the platform layer's own .cpp files only: the cairo objects behind the
// Core Graphics-style context, images and layers, so that text, offscreen
// and window code can draw with cairo directly and hand surfaces over. The
// cairo types are only named here, never defined.
#pragma once

#include "platform/graphics/Graphics.h"

struct _cairo;
struct _cairo_surface;

// A context drawing into surface (an image surface), heightPx rows high; the
// context flips y so that its origin is at the bottom left. The context
// holds a reference to the surface.
CGContextRef PXCGContextCreateForSurface(struct _cairo_surface* surface, int widthPx, int heightPx);
// The same for an area of the surface: user space's origin is the area's
// bottom left, and nothing outside the area is drawn.
CGContextRef PXCGContextCreateForSurfaceArea(struct _cairo_surface* surface, int x, int y,
                                             int widthPx, int heightPx);
// The context's cairo context, ready for drawing: pending outside writes to
// its pixels are accounted for. The caller leaves it as it found it
// (cairo_save/cairo_restore).
struct _cairo* PXCGContextGetCairo(CGContextRef c);
// The context's surface (not retained).
struct _cairo_surface* PXCGContextGetSurface(CGContextRef c);
// The fill colour and global alpha the context would paint with.
void PXCGContextGetFillColor(CGContextRef c, CGFloat rgba[4]);
CGFloat PXCGContextGetAlpha(CGContextRef c);

// The image's pixels as a cairo image surface (not retained; valid while the
// image lives).
struct _cairo_surface* PXCGImageGetSurface(CGImageRef image);
// A new image holding a copy of the surface's pixels (ARGB32, RGB24 or A8).
CGImageRef PXCGImageCreateFromSurface(struct _cairo_surface* surface);
// A new image that takes over the caller's reference to the surface (an
// ARGB32 image surface); null, with the surface destroyed, when the surface
// is null or in an error state.
CGImageRef PXCGImageAdoptSurface(struct _cairo_surface* surface);

// A new ARGB32 surface of width x height with the source scaled to fill it
// (smoothly filtered); the caller destroys it.
struct _cairo_surface* PXCairoSurfaceCreateScaled(struct _cairo_surface* source, int width,
                                                  int height);

// The PNG image in the bytes as a new cairo image surface (the caller
// destroys it); null when the bytes are not a readable PNG image.
struct _cairo_surface* PXCairoSurfaceCreateFromPNG(const void* bytes, size_t length);
