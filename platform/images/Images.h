// Image decoders: picture files and bytes of the formats the system's image
// loader knows (PNG, JPEG, GIF, TIFF, BMP, ICO, SVG), icon families (.icns)
// read and written, the first page of PDF documents, and thumbnails of files
// kept by the desktop. Every result is an image of the drawing layer
// (Graphics.h): premultiplied 0xAARRGGBB pixels, row 0 at the top.
//
// Everything read from outside is bounded before it is decoded: the encoded
// bytes may hold at most kPXMaxImageBytes, and a picture that declares more
// than kPXMaxImageSide pixels a side or more than kPXMaxImageBytes of pixels
// is refused as soon as its header is read, before its pixels are.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr int kPXMaxImageSide = 8192;
constexpr size_t kPXMaxImageBytes = size_t(64) << 20;

// True when a picture of width x height pixels may be decoded.
bool PXImageSizeAllowed(long width, long height);

// The contents of a regular file (links to one are followed; folders,
// devices, pipes and sockets are refused) of at most maxBytes bytes; false
// otherwise or when it cannot be read.
bool PXReadRegularFile(const char* path, size_t maxBytes, std::vector<UInt8>* bytes);

// The picture in the bytes; format "png", "jpeg", "gif", "tiff", "bmp",
// "ico" or "svg" accepts only that format, null accepts any. Null when the
// bytes do not decode or are refused by the bounds above.
CGImageRef PXImageCreateFromData(const void* bytes, size_t length, const char* format);
// The same for a regular file.
CGImageRef PXImageCreateFromFile(const char* path, const char* format);
// The image's pixels written in the format ("png", "tiff", or another the
// system's image writer knows); null when they cannot be written.
CFDataRef PXImageDataCreate(CGImageRef image, const char* format);

// ---- Icon families --------------------------------------------------------

// The side at which an icon family is shown: 256 with 'ic08' data, else 128
// with a 't8mk' mask, else 32 with an 'l8mk' mask or an 'ICN#' icon, else 16.
// 0 when the bytes are not an icon family.
int PXIconFamilyDisplaySide(const void* bytes, size_t length);
// The icon family drawn at its display side from the best of its images
// (the smallest at least that large, else the largest); null when the bytes
// are not an icon family or hold no readable image.
CGImageRef PXImageCreateFromIconFamilyData(const void* bytes, size_t length);
// Icon-family bytes holding the image at 128, 32 and 16 pixels (colour
// elements with their 8-bit masks), as stored in dock files; null when the
// image is empty or the family cannot be written.
CFDataRef PXIconFamilyDataCreateFromImage(CGImageRef image);
// Icon-family bytes with one image element for each image, drawn at its
// side: 16, 32, 48 and 128 as colour elements with 8-bit masks, 256 ('ic08')
// and 512 ('ic09') compressed with their alpha. Null for another side, an
// empty image, or a family that cannot be written.
CFDataRef PXIconFamilyDataCreateFromImages(const CGImageRef* images, const int* sides,
                                           size_t count);
// The 32-bit image with its mask of one element type ('it32', 'il32',
// 'is32', 'ic08' ...) of the family, as libicns itself decodes it, for
// comparing readers; null when the family lacks it.
CGImageRef PXIconFamilyCopyElementImage(const void* bytes, size_t length, OSType elementType);

// ---- Documents ------------------------------------------------------------

// The first page of a PDF document at its natural size (one pixel a point),
// on transparency; null when the bytes are not a readable PDF or the page is
// larger than the bounds.
CGImageRef PXImageCreateFromPDFData(const void* bytes, size_t length);

// ---- Metadata -------------------------------------------------------------

// What a camera wrote into a picture (EXIF, in a JPEG or PNG file): texts
// empty and numbers negative where it wrote nothing. Dates are in the form
// "yyyy:MM:dd HH:mm:ss"; the aperture is its APEX value, the exposure time
// in seconds, the focal length in millimetres.
// The colour model ("RGB", "Gray" or "CMYK"), the bits of each component
// and the colour profile's name come from the picture's own header (a PNG's
// IHDR and iCCP or sRGB chunks, a JPEG's frame header and ICC profile).
struct PXImageMetadata {
    std::string dateTimeOriginal, dateTimeDigitized, cameraModel, lensModel, artist, copyright;
    double aperture = -1, exposureTime = -1, focalLength = -1;
    long isoSpeed = -1;
    std::string colorModel, profileName;
    long depth = -1;
};
// False when the file cannot be read or holds no metadata.
bool PXReadImageMetadata(const char* path, PXImageMetadata* out);

// ---- Thumbnails -------------------------------------------------------------

// The desktop's thumbnail of a file from the freedesktop thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/<size>/<MD5 of the file's URI>.png): the
// smallest kept size of at least the larger of maxWidth and maxHeight
// (normal 128, large 256, x-large 512, xx-large 1024), else the largest
// kept, scaled down to fit maxWidth x maxHeight. A thumbnail made for
// another version of the file (its Thumb::MTime differs) does not count.
// When there is none, the desktop's thumbnailer
// (org.freedesktop.thumbnails.Thumbnailer1) is asked once over D-Bus to make
// one, without waiting: the result is null now and the thumbnail at a later
// call once the thumbnailer has written it.
CGImageRef PXThumbnailCreateForFile(const char* path, double maxWidth, double maxHeight);
// Whether the desktop takes the file for a picture (its content type, guessed
// from its name, is an image type).
bool PXFileIsImage(const char* path);
// Whether the desktop takes the file for a movie or a sound (its content
// type, guessed from its name, is a video or audio type).
bool PXFileIsMovie(const char* path);
// The cache file a thumbnail of the URI would have at the size name
// ("normal", "large", "x-large", "xx-large").
std::string PXThumbnailPath(const char* uri, const char* sizeName);

// ---- QuickDraw pictures ---------------------------------------------------

// A QuickDraw picture (version 1 or 2, without the 512-byte file header)
// drawn on opaque white at its frame's size: its bitmap opcodes and the
// JPEG or PNG data of its QuickTime opcodes. Other drawing opcodes are
// stepped over. Null when nothing in it could be drawn.
CGImageRef PXImageCreateFromPICTData(const void* bytes, size_t length);
