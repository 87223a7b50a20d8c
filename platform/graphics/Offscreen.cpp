// Offscreen worlds: 32-bit worlds are cairo image surfaces (ARGB32 is the
// drawing layer's pixel format), 8-bit grey worlds are plain byte buffers.
#include "platform/graphics/Offscreen.h"

#include "platform/cf/CFRef.h"
#include "platform/core/ByteOrder.h"
#include "platform/graphics/GraphicsInternal.h"

#include <cairo.h>
#include <cstring>
#include <new>
#include <vector>

// The base address in pixMap points into surface or greys, and pixMapPtr points at pixMap beside
// it. A world must therefore stay where it was allocated, and greys must keep its size once the
// world is made.
struct PXGWorld {
    PixMap pixMap{};
    PixMapPtr pixMapPtr = nullptr;
    cairo_surface_t* surface = nullptr; // 32-bit worlds
    std::vector<UInt8> greys;           // 8-bit worlds
};

namespace {

constexpr UInt32 kOpaqueWhite = 0xFFFFFFFFu;

int Width(const Rect& r) {
    return r.right - r.left;
}
int Height(const Rect& r) {
    return r.bottom - r.top;
}

// An empty or inverted rectangle gives a side of zero or less and is refused here.
bool ValidSize(int width, int height) {
    return width > 0 && height > 0 && width <= kPXMaxGWorldSide && height <= kPXMaxGWorldSide;
}

cairo_status_t WritePNGBytes(void* closure, const unsigned char* data, unsigned int length) {
    CFDataAppendBytes(static_cast<CFMutableDataRef>(closure), data, CFIndex(length));
    return CAIRO_STATUS_SUCCESS;
}

// The decoded image, or null when data is not a PNG image of a usable size.
cairo_surface_t* DecodePNG(CFDataRef data) {
    SInt16 width = 0, height = 0;
    // The size is read from the header first, so an image with too large a side is refused before
    // any of it is decoded.
    if (!PXGetPNGImageSize(data, &width, &height))
        return nullptr;
    return PXCairoSurfaceCreateFromPNG(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)));
}

void FillWhite(cairo_surface_t* surface) {
    // The flush finishes cairo's pending drawing before the pixels are written directly; marking
    // the surface dirty afterwards tells cairo that they changed.
    cairo_surface_flush(surface);
    UInt8* base = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may include padding, so the row is found in bytes before the
        // cast to pixels.
        auto* row = reinterpret_cast<UInt32*>(base + ptrdiff_t(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] = kOpaqueWhite;
    }
    cairo_surface_mark_dirty(surface);
}

// Paints image at the top-left of target (over what is there).
void PaintOnto(cairo_surface_t* target, cairo_surface_t* image) {
    cairo_t* cr = cairo_create(target);
    // A new context draws with the over operator: clear parts of the image leave the target
    // showing, and whatever reaches past the target is cut off.
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Callers read the target's memory directly, so the drawing must have reached it.
    cairo_surface_flush(target);
}

// The grey index of an opaque 32-bit pixel: 255 minus its luminance.
UInt8 GreyIndexOf(UInt32 pixel) {
    float r = float((pixel >> 16) & 0xFF), g = float((pixel >> 8) & 0xFF), b = float(pixel & 0xFF);
    // Pure red, 0xFFFF0000, gives 54.2, cut to 54, and so index 201; black gives 0 and index 255.
    // Alpha is ignored, which is why the pixel has to be opaque.
    int luminance = int(0.2126f * r + 0.7152f * g + 0.0722f * b);
    if (luminance > 255)
        luminance = 255;
    return UInt8(255 - luminance);
}

// The greys of an 8-bit world as an opaque 32-bit surface of its size; null
// when it cannot be made.
cairo_surface_t* GreySurface(const PXGWorld* world) {
    int width = Width(world->pixMap.bounds), height = Height(world->pixMap.bounds);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through a surface in an error state, not a null pointer, so the status
    // is what must be tested.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    UInt8* base = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Index 0 is white and 255 black: index 55 becomes grey 200 (0xC8) and the pixel
            // 0xFFC8C8C8.
            UInt32 grey = 255u - world->greys[size_t(y) * size_t(width) + size_t(x)];
            reinterpret_cast<UInt32*>(base + ptrdiff_t(y) * stride)[x] =
                0xFF000000u | (grey << 16) | (grey << 8) | grey;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

OSErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                SInt16 colourTableID, GWorldFlags) {
    if (!offscreenGWorld)
        return paramErr;
    *offscreenGWorld = nullptr;
    // The result is already null here and is set again only once the world is complete, so a
    // failure from here on leaves the caller with null.
    if (!boundsRect || !ValidSize(Width(*boundsRect), Height(*boundsRect)))
        return paramErr;
    // Depth 32 ignores the colour table; depth 8 is taken with table 40 or 0, and other depths are
    // refused.
    if (pixelDepth != 32 && !(pixelDepth == 8 && (colourTableID == 40 || colourTableID == 0)))
        return paramErr;
    auto* world = new (std::nothrow) PXGWorld;
    if (!world)
        return memFullErr;
    int width = Width(*boundsRect), height = Height(*boundsRect);
    world->pixMap.bounds = *boundsRect;
    world->pixMap.pixelSize = pixelDepth;
    if (pixelDepth == 32) {
        world->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(world->surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(world->surface);
            delete world;
            return memFullErr;
        }
        world->pixMap.baseAddr =
            reinterpret_cast<Ptr>(cairo_image_surface_get_data(world->surface));
        world->pixMap.rowBytes = cairo_image_surface_get_stride(world->surface);
    } else {
        try {
            // A vector reports lack of memory by throwing; the catch turns that into an error code
            // like the other failures.
            world->greys.assign(size_t(width) * size_t(height), 0);
        } catch (const std::bad_alloc&) {
            delete world;
            return memFullErr;
        }
        world->pixMap.baseAddr = reinterpret_cast<Ptr>(world->greys.data());
        // Grey rows lie packed without padding, which the y * width indexing elsewhere relies on.
        world->pixMap.rowBytes = width;
    }
    world->pixMapPtr = &world->pixMap;
    // A new ARGB32 surface starts out transparent; erasing makes it opaque white.
    PXEraseGWorld(world);
    *offscreenGWorld = world;
    return noErr;
}

void DisposeGWorld(GWorldPtr world) {
    if (!world)
        return;
    // This drops the world's own reference; the greys of an 8-bit world go with the delete.
    if (world->surface)
        cairo_surface_destroy(world->surface);
    delete world;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) {
    // The handle is the address of a field inside the world, so it holds until DisposeGWorld.
    return world ? &world->pixMapPtr : nullptr;
}
// The pixels stay at one address for the world's life, so locking just tells whether there is a
// handle.
Boolean LockPixels(PixMapHandle pm) {
    return pm != nullptr;
}
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pm) {
    return pm ? (*pm)->baseAddr : nullptr;
}
SInt32 GetPixRowBytes(PixMapHandle pm) {
    return pm ? (*pm)->rowBytes : 0;
}
SInt16 GetPixDepth(PixMapHandle pm) {
    return pm ? (*pm)->pixelSize : 0;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    // A null handle gives an empty rectangle; null bounds are passed back untouched.
    if (bounds)
        *bounds = pm ? (*pm)->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

Rect* GetGWorldBounds(GWorldPtr world, Rect* bounds) {
    return GetPixBounds(GetGWorldPixMap(world), bounds);
}

void PXEraseGWorld(GWorldPtr world) {
    if (!world)
        return;
    // Both kinds end up white, since grey index 0 stands for white.
    if (world->surface)
        FillWhite(world->surface);
    else
        std::fill(world->greys.begin(), world->greys.end(), UInt8(0));
}

Boolean PXGetPNGImageSize(CFDataRef data, SInt16* width, SInt16* height) {
    static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 24 bytes are the signature (8), the first chunk's length (4) and name (4), then width
    // and height (4 each).
    if (!data || CFGetTypeID(data) != CFDataGetTypeID() || CFDataGetLength(data) < 24)
        return false;
    const UInt8* p = CFDataGetBytePtr(data);
    if (memcmp(p, kSignature, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    UInt32 w = PXGetBig32(p + 16), h = PXGetBig32(p + 20);
    // The limits are tested on the unsigned 32-bit values, before narrowing to SInt16 could turn a
    // huge side into a small or negative one.
    if (w == 0 || h == 0 || w > UInt32(kPXMaxGWorldSide) || h > UInt32(kPXMaxGWorldSide))
        return false;
    if (width)
        *width = SInt16(w);
    if (height)
        *height = SInt16(h);
    return true;
}

OSErr PXDrawPNGIntoGWorld(CFDataRef data, GWorldPtr world) {
    if (!world)
        return paramErr;
    cairo_surface_t* image = DecodePNG(data);
    if (!image)
        return paramErr;
    if (world->surface) {
        // The pixels may have been written through the base address since cairo last saw them.
        cairo_surface_mark_dirty(world->surface);
        PaintOnto(world->surface, image);
        cairo_surface_destroy(image);
        return noErr;
    }
    // 8-bit: composite over the world's present greys, then keep the greys.
    cairo_surface_t* canvas = GreySurface(world);
    // Up to here greys is unchanged, so a failure leaves the world as it was.
    if (!canvas) {
        cairo_surface_destroy(image);
        return memFullErr;
    }
    // The canvas is opaque and drawing over it keeps it so, as GreyIndexOf needs.
    PaintOnto(canvas, image);
    int width = Width(world->pixMap.bounds), height = Height(world->pixMap.bounds);
    UInt8* base = cairo_image_surface_get_data(canvas);
    int stride = cairo_image_surface_get_stride(canvas);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            world->greys[size_t(y) * size_t(width) + size_t(x)] =
                GreyIndexOf(reinterpret_cast<UInt32*>(base + ptrdiff_t(y) * stride)[x]);
    cairo_surface_destroy(canvas);
    cairo_surface_destroy(image);
    return noErr;
}

namespace {
// The surface's pixels written as PNG; null when they cannot be.
CFDataRef CopySurfacePNGData(cairo_surface_t* source) {
    // Held by CFRef, the data is freed on the early returns; release() hands it to the caller on
    // success.
    CFRef<CFMutableDataRef> out(CFDataCreateMutable(nullptr, 0));
    if (!out)
        return nullptr;
    cairo_surface_flush(source);
    if (cairo_surface_write_to_png_stream(source, WritePNGBytes, out.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return out.release();
}
} // namespace

CFDataRef PXCopyGWorldPNGData(GWorldPtr world) {
    if (!world)
        return nullptr;
    if (world->surface)
        return CopySurfacePNGData(world->surface);
    // The greys are first spread into a temporary 32-bit surface, since the PNG writer takes a
    // cairo surface.
    cairo_surface_t* grey = GreySurface(world);
    if (!grey)
        return nullptr;
    CFDataRef data = CopySurfacePNGData(grey);
    cairo_surface_destroy(grey);
    return data;
}

CFDataRef PXCopyImagePNGData(CGImageRef image) {
    cairo_surface_t* surface = image ? PXCGImageGetSurface(image) : nullptr;
    return surface ? CopySurfacePNGData(surface) : nullptr;
}

struct _cairo_surface* PXGetGWorldCairoSurface(GWorldPtr world) {
    // Null for an 8-bit world as well. No reference is added, so a caller that keeps the surface
    // past DisposeGWorld must take its own.
    return world ? world->surface : nullptr;
}
