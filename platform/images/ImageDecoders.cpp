// Picture files and bytes through gdk-pixbuf's loaders (SVG through the
// librsvg loader), bounded before any pixels are decoded.
#include "platform/images/Images.h"

#include "platform/files/FileBytes.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/images/ImagesPrivate.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes handed to a loader at a time, so that a refusal at the header stops
// the loading before the rest is read.
constexpr size_t kLoaderChunk = 64 * 1024;

struct LoaderState {
    bool refused = false;
};

void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* state = static_cast<LoaderState*>(data);
    if (PXImageSizeAllowed(width, height))
        return;
    state->refused = true;
    // A size of zero tells the loader to stop before it allocates pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

bool StartsWith(const UInt8* bytes, size_t length, const char* magic, size_t magicLength) {
    return length >= magicLength && std::memcmp(bytes, magic, magicLength) == 0;
}

// The format named by the bytes' signature. Telling it ourselves keeps the
// decoders working where the desktop's MIME database (which the loader would
// ask) is missing or moved; null leaves the guess to the loader (SVG text).
const char* FormatOfBytes(const UInt8* bytes, size_t length) {
    if (StartsWith(bytes, length, "\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (StartsWith(bytes, length, "\xff\xd8\xff", 3))
        return "jpeg";
    if (StartsWith(bytes, length, "GIF87a", 6) || StartsWith(bytes, length, "GIF89a", 6))
        return "gif";
    if (StartsWith(bytes, length, "II*\0", 4) || StartsWith(bytes, length, "MM\0*", 4))
        return "tiff";
    if (StartsWith(bytes, length, "BM", 2))
        return "bmp";
    if (StartsWith(bytes, length, "\0\0\1\0", 4))
        return "ico";
    return nullptr;
}

UInt32 LittleEndian32(const UInt8* p) {
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

// The BMP loader makes room for the whole header and the pixel data offset
// that the file states before it reads them, so a few damaged bytes could ask
// it for gigabytes: a header or offset past the end of the bytes is refused.
bool BMPHeaderFits(const UInt8* bytes, size_t length) {
    constexpr size_t kFileHeader = 14, kOffsetAt = 10;
    if (length < kFileHeader + 4)
        return false;
    const UInt64 headerEnd = kFileHeader + UInt64(LittleEndian32(bytes + kFileHeader));
    return headerEnd <= length && LittleEndian32(bytes + kOffsetAt) <= length;
}

GdkPixbufLoader* NewLoader(const char* format, const UInt8* bytes, size_t length) {
    if (!format)
        format = FormatOfBytes(bytes, length);
    if (!format)
        return gdk_pixbuf_loader_new();
    if (std::strcmp(format, "bmp") == 0 && !BMPHeaderFits(bytes, length))
        return nullptr;
    return gdk_pixbuf_loader_new_with_type(format, nullptr);
}

// Feeds the bytes in chunks; false as soon as the loader fails or refuses.
bool FeedLoader(GdkPixbufLoader* loader, const LoaderState& state, const UInt8* bytes,
                size_t length) {
    for (size_t at = 0; at < length && !state.refused; at += kLoaderChunk) {
        size_t n = std::min(kLoaderChunk, length - at);
        if (!gdk_pixbuf_loader_write(loader, bytes + at, n, nullptr))
            return false;
    }
    return !state.refused;
}

UInt32 Premultiplied(const guchar* p, bool hasAlpha) {
    UInt32 a = hasAlpha ? p[3] : 255;
    auto mul = [a](UInt32 c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

} // namespace

cairo_surface_t* PXSurfaceFromPixbuf(GdkPixbuf* pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    if (!PXImageSizeAllowed(w, h) || gdk_pixbuf_get_bits_per_sample(pb) != 8 || channels < 3)
        return nullptr;
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pb) && channels == 4;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    const guchar* src = gdk_pixbuf_read_pixels(pb);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int dstStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<UInt32*>(dst + size_t(y) * size_t(dstStride));
        for (int x = 0; x < w; ++x)
            row[x] =
                Premultiplied(src + size_t(y) * size_t(stride) + size_t(x * channels), hasAlpha);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

namespace {

const cairo_user_data_key_t kPixbufKey{};

// Whether the pixbuf's own pixels can become the surface's: 8-bit RGBA rows
// as long as a surface's, and no one else holding the pixbuf.
bool ConvertsInPlace(GdkPixbuf* pb) {
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    return G_OBJECT(pb)->ref_count == 1 && PXImageSizeAllowed(w, h) &&
           gdk_pixbuf_get_bits_per_sample(pb) == 8 && gdk_pixbuf_get_n_channels(pb) == 4 &&
           gdk_pixbuf_get_has_alpha(pb) &&
           gdk_pixbuf_get_rowstride(pb) == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
}

} // namespace

cairo_surface_t* PXSurfaceAdoptingPixbuf(GdkPixbuf* pb) {
    if (!ConvertsInPlace(pb)) {
        cairo_surface_t* s = PXSurfaceFromPixbuf(pb);
        g_object_unref(pb);
        return s;
    }
    // Each pixel's four bytes are read before its word is written over them,
    // so a large picture is never held twice while it is decoded.
    const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    guchar* pixels = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<UInt32*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x)
            row[x] = Premultiplied(reinterpret_cast<const guchar*>(row + x), true);
    }
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo_surface_set_user_data(s, &kPixbufKey, pb, g_object_unref) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        g_object_unref(pb);
        return nullptr;
    }
    return s;
}

namespace {

// The image's pixels in a pixbuf of straight (not premultiplied) RGBA.
GdkPixbuf* StraightPixbuf(CGImageRef image) {
    const auto* pixels = static_cast<const UInt32*>(image ? PXCGImageGetPixels(image) : nullptr);
    const int w = int(image ? CGImageGetWidth(image) : 0),
              h = int(image ? CGImageGetHeight(image) : 0);
    if (!pixels || CGImageGetBitsPerPixel(image) != 32 || !PXImageSizeAllowed(w, h))
        return nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    if (!pb)
        return nullptr;
    const size_t rowWords = CGImageGetBytesPerRow(image) / 4;
    guchar* out = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const UInt32 p = pixels[size_t(y) * rowWords + size_t(x)], a = p >> 24;
            guchar* q = out + size_t(y) * size_t(stride) + size_t(x) * 4;
            for (int c = 0; c < 3; ++c) {
                const UInt32 v = (p >> (16 - 8 * c)) & 0xFF;
                q[c] = guchar(a ? std::min<UInt32>(255, (v * 255 + a / 2) / a) : 0);
            }
            q[3] = guchar(a);
        }
    return pb;
}

} // namespace

CFDataRef PXImageDataCreate(CGImageRef image, const char* format) {
    GdkPixbuf* pb = format ? StraightPixbuf(image) : nullptr;
    gchar* bytes = nullptr;
    gsize length = 0;
    const bool written =
        pb && gdk_pixbuf_save_to_buffer(pb, &bytes, &length, format, nullptr, nullptr);
    if (pb)
        g_object_unref(pb);
    CFDataRef data =
        written ? CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), CFIndex(length))
                : nullptr;
    g_free(bytes);
    return data;
}

bool PXImageSizeAllowed(long width, long height) {
    if (width <= 0 || height <= 0 || width > kPXMaxImageSide || height > kPXMaxImageSide)
        return false;
    return size_t(width) * size_t(height) * 4 <= kPXMaxImageBytes;
}

bool PXReadRegularFile(const char* path, size_t maxBytes, std::vector<UInt8>* bytes) {
    return path && bytes && PXReadFileBytes(path, maxBytes, *bytes) == noErr;
}

GdkPixbuf* PXPixbufCreateFromData(const void* bytes, size_t length, const char* format) {
    if (!bytes || length == 0 || length > kPXMaxImageBytes)
        return nullptr;
    GdkPixbufLoader* loader = NewLoader(format, static_cast<const UInt8*>(bytes), length);
    if (!loader)
        return nullptr;
    LoaderState state;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);
    bool fed = FeedLoader(loader, state, static_cast<const UInt8*>(bytes), length);
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pb = nullptr;
    if (fed && closed && !state.refused)
        pb = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pb)
        g_object_ref(pb);
    g_object_unref(loader);
    return pb;
}

CGImageRef PXImageCreateFromData(const void* bytes, size_t length, const char* format) {
    GdkPixbuf* pb = PXPixbufCreateFromData(bytes, length, format);
    if (!pb)
        return nullptr;
    cairo_surface_t* s = PXSurfaceAdoptingPixbuf(pb);
    return s ? PXCGImageAdoptSurface(s) : nullptr;
}

CGImageRef PXImageCreateFromFile(const char* path, const char* format) {
    std::vector<UInt8> bytes;
    if (!PXReadRegularFile(path, kPXMaxImageBytes, &bytes))
        return nullptr;
    return PXImageCreateFromData(bytes.data(), bytes.size(), format);
}
