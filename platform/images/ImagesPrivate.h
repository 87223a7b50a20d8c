// Shared by the image decoders of the platform layer (includes gdk-pixbuf
// and cairo).
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

// The pixbuf's pixels as a new premultiplied ARGB32 surface; null for a
// pixbuf beyond the size bounds or of a layout other than 8-bit RGB(A).
cairo_surface_t* PXSurfaceFromPixbuf(GdkPixbuf* pixbuf);
// The same taking the caller's reference to the pixbuf: where no one else
// holds it, its own pixels are turned into the surface's (the pixbuf goes
// with the surface) instead of copied.
cairo_surface_t* PXSurfaceAdoptingPixbuf(GdkPixbuf* pixbuf);
// The picture in the bytes as a new pixbuf (with its PNG text options), under
// the same bounds and format choice as PXImageCreateFromData.
GdkPixbuf* PXPixbufCreateFromData(const void* bytes, size_t length, const char* format);
