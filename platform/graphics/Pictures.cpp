// QuickDraw pictures of a port's pixels, written as version 2 PICT data
// that the picture reader and other programs can draw.
#include "platform/graphics/QuickDraw.h"

#include "platform/graphics/PictOpcodes.h"
#include "platform/memory/Memory.h"

#include <cstring>
#include <vector>

namespace {

// Writes a pixel port as one handle of big-endian picture data: a header, one uncompressed 32-bit
// pixel map, its pixels row by row, and an end opcode. PXPictureCreateFromPort drives the order
// and appends everything to a single Writer, whose bytes are copied into a handle at the end. The
// order of the writes is the format itself, so a field added, dropped or resized shifts all that
// follows it. The picture's frame starts at (0, 0) whatever the port's bounds are.
constexpr UInt16 kVersion2 = 0x02FF;
constexpr SInt16 kExtendedVersion2 = -2;
constexpr UInt32 kSeventyTwoDPI = 0x00480000; // Fixed 72.0
constexpr UInt32 kNoBaseAddress = 0x000000FF;
constexpr UInt16 kUnpacked = 1, kDirectPixelType = 16, kPixelSize = 32, kComponents = 3,
                 kComponentSize = 8, kSrcCopy = 0, kRegionOfRect = 10;

class Writer {
public:
    // High byte first whatever the host's order: 0x02FF is stored as 02 then FF.
    void U16(UInt16 v) { bytes_.insert(bytes_.end(), {UInt8(v >> 8), UInt8(v)}); }
    void U32(UInt32 v) {
        U16(UInt16(v >> 16));
        U16(UInt16(v));
    }
    void RectOf(const Rect& r) {
        for (SInt16 v : {r.top, r.left, r.bottom, r.right})
            U16(UInt16(v));
    }
    void Byte(UInt8 v) { bytes_.push_back(v); }
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    std::vector<UInt8>& Bytes() { return bytes_; }

private:
    std::vector<UInt8> bytes_;
};

void WriteHeader(Writer& w, const Rect& frame) {
    w.U16(0); // the size word, set at the end
    w.RectOf(frame);
    w.U16(kOpVersion);
    w.U16(kVersion2);
    w.U16(kOpHeader);
    w.U16(UInt16(kExtendedVersion2));
    w.U16(0);
    w.U32(kSeventyTwoDPI);
    w.U32(kSeventyTwoDPI);
    w.RectOf(frame);
    w.U32(0);
    w.U16(kOpClip);
    // The region's length counts itself: 2 bytes for this word and 8 for the rectangle make 10.
    w.U16(kRegionOfRect);
    w.RectOf(frame);
}

void WritePixMap(Writer& w, const Rect& frame, UInt16 rowBytes) {
    w.U16(kOpDirectBitsRect);
    w.U32(kNoBaseAddress);
    // The flag takes the top bit, so rowBytes has to stay below 0x8000.
    w.U16(rowBytes | kPixMapFlag);
    w.RectOf(frame);
    w.U16(0); // version
    w.U16(kUnpacked);
    w.U32(0); // pack size
    w.U32(kSeventyTwoDPI);
    w.U32(kSeventyTwoDPI);
    w.U16(kDirectPixelType);
    w.U16(kPixelSize);
    w.U16(kComponents);
    w.U16(kComponentSize);
    w.Zeros(4 + 4 + 4); // plane bytes, colour table, reserved
    w.RectOf(frame);    // source
    w.RectOf(frame);    // destination
    w.U16(kSrcCopy);
}

// One premultiplied pixel laid over white, as x, red, green, blue.
void WritePixel(Writer& w, UInt32 p) {
    // White shows through by what alpha leaves free. For 0x80400000, under is 127, so red 64
    // becomes 191 and green and blue become 127. Premultiplied channels never exceed alpha, so no
    // sum passes 255.
    UInt32 under = 255 - (p >> 24);
    w.Byte(0);
    for (int shift : {16, 8, 0})
        w.Byte(UInt8(((p >> shift) & 255) + under));
}

} // namespace

PicHandle PXPictureCreateFromPort(CGrafPtr port) {
    // Null for a window's port as well as for an invalid one, so only pixel ports give a picture.
    const auto* pixels = static_cast<const UInt8*>(PXGetPortPixels(port));
    Rect bounds;
    if (!pixels || !GetPortBounds(port, &bounds))
        return nullptr;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    long rowBytes = long(width) * 4, stride = PXGetPortRowBytes(port);
    if (width <= 0 || height <= 0 || width > kPXMaxPictureWidth)
        return nullptr;
    Rect frame = {0, 0, SInt16(height), SInt16(width)};
    Writer w;
    WriteHeader(w, frame);
    WritePixMap(w, frame, UInt16(rowBytes));
    for (int y = 0; y < height; ++y) {
        // Source rows are stride bytes apart, which may be more than the width x 4 bytes written
        // for each.
        const auto* row = reinterpret_cast<const UInt32*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            WritePixel(w, row[x]);
    }
    w.U16(kOpEnd);
    std::vector<UInt8>& bytes = w.Bytes();
    // Only the low 16 bits of the length fit here: a 200 x 100 picture takes 80124 bytes, and the
    // word holds 14588.
    bytes[0] = UInt8(bytes.size() >> 8);
    bytes[1] = UInt8(bytes.size());
    // The caller owns the handle and gives it back through KillPicture; when it cannot be had,
    // null is returned.
    Handle picture = NewHandle(Size(bytes.size()));
    if (picture)
        std::memcpy(*picture, bytes.data(), bytes.size());
    return picture;
}

void KillPicture(PicHandle picture) {
    if (picture)
        DisposeHandle(picture);
}
