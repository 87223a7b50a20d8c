// QuickDraw pictures (PICT data of stored clippings): the bitmap opcodes
// (BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect,
// DirectBitsRgn) and JPEG or PNG data embedded in QuickTime opcodes are
// drawn on white; lines, shapes, text and the other drawing opcodes are
// stepped over.
#include "platform/images/Images.h"

#include "platform/graphics/CGRef.h"
#include "platform/graphics/PictOpcodes.h"

#include <cstring>
#include <vector>

namespace {

constexpr UInt16 kOpNop = 0x0000, kOpLongComment = 0x00A1;
constexpr UInt16 kOpBitsRect = 0x0090, kOpBitsRgn = 0x0091, kOpPackBitsRect = 0x0098,
                 kOpPackBitsRgn = 0x0099, kOpDirectBitsRgn = 0x009B;
constexpr UInt16 kOpCompressedQuickTime = 0x8200, kOpUncompressedQuickTime = 0x8201;
constexpr size_t kPictHeader = 10;         // size word and picture frame
constexpr size_t kHeaderOpSize = 24;       // version 2 header opcode's data
constexpr size_t kMaxPackedRowBytes = 250; // longer rows have a word byte count

struct QDRect {
    SInt16 top, left, bottom, right;
    int Width() const { return int(right) - int(left); }
    int Height() const { return int(bottom) - int(top); }
};

// A bounds-checked reader over the picture's bytes; any read past the end
// marks it failed and answers zeros.
class Reader {
public:
    Reader(const UInt8* p, size_t n) : p_(p), n_(n) {}
    bool Ok() const { return ok_; }
    size_t Pos() const { return pos_; }
    size_t Left() const { return ok_ ? n_ - pos_ : 0; }
    const UInt8* Here() const { return p_ + pos_; }
    bool Skip(size_t n) {
        if (!ok_ || n > n_ - pos_)
            return ok_ = false;
        pos_ += n;
        return true;
    }
    UInt8 U8() {
        const UInt8* at = Here();
        return Skip(1) ? at[0] : 0;
    }
    UInt16 U16() {
        const UInt8* at = Here();
        return Skip(2) ? UInt16(at[0] << 8 | at[1]) : 0;
    }
    UInt32 U32() {
        UInt32 hi = U16();
        return hi << 16 | U16();
    }
    QDRect Rect() {
        QDRect r;
        r.top = SInt16(U16()), r.left = SInt16(U16()), r.bottom = SInt16(U16()),
        r.right = SInt16(U16());
        return r;
    }
    void AlignWord() {
        if (pos_ & 1)
            Skip(1);
    }

private:
    const UInt8* p_;
    size_t n_, pos_ = 0;
    bool ok_ = true;
};

// One row unpacked by PackBits in units of unit bytes.
bool UnpackBits(Reader& r, size_t packed, size_t unit, std::vector<UInt8>* out, size_t want) {
    out->clear();
    size_t end = r.Pos() + packed;
    if (packed > r.Left())
        return false;
    while (r.Pos() < end && out->size() < want) {
        SInt8 n = SInt8(r.U8());
        if (n == -128)
            continue;
        size_t count = n >= 0 ? size_t(n) + 1 : size_t(1 - n);
        if (n >= 0) {
            if (count * unit > r.Left())
                return false;
            out->insert(out->end(), r.Here(), r.Here() + count * unit);
            r.Skip(count * unit);
        } else {
            const UInt8* v = r.Here();
            if (!r.Skip(unit))
                return false;
            for (size_t i = 0; i < count; ++i)
                out->insert(out->end(), v, v + unit);
        }
    }
    r.Skip(end > r.Pos() ? end - r.Pos() : 0);
    out->resize(want, 0);
    return r.Ok();
}

// The next row of rowBytes bytes: stored plainly when rowBytes is below 8
// or packing is off, else PackBits with a byte count in front.
bool ReadRow(Reader& r, size_t rowBytes, bool packed, size_t unit, std::vector<UInt8>* row) {
    if (rowBytes < 8 || !packed) {
        if (rowBytes > r.Left())
            return false;
        row->assign(r.Here(), r.Here() + rowBytes);
        return r.Skip(rowBytes);
    }
    size_t count = rowBytes > kMaxPackedRowBytes ? r.U16() : r.U8();
    return UnpackBits(r, count, unit, row, rowBytes);
}

struct PixMapInfo {
    UInt16 rowBytes = 0;
    QDRect bounds{};
    UInt16 packType = 0, pixelSize = 1, cmpCount = 1;
    std::vector<UInt32> palette; // opaque 0xFFRRGGBB by index
};

void ReadColourTable(Reader& r, PixMapInfo* pm) {
    r.Skip(4 + 2); // seed, flags
    size_t count = size_t(r.U16()) + 1;
    pm->palette.assign(256, 0xFF000000u);
    for (size_t i = 0; i < count && r.Ok(); ++i) {
        UInt16 index = r.U16();
        UInt32 red = r.U16() >> 8, green = r.U16() >> 8, blue = r.U16() >> 8;
        // Colour tables may number their entries or count them in order.
        size_t slot = index < 256 ? index : i;
        if (slot < 256)
            pm->palette[slot] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
}

// The pixel map (or 1-bit bit map) that starts a bitmap opcode.
bool ReadPixMap(Reader& r, bool direct, PixMapInfo* pm) {
    if (direct)
        r.Skip(4); // base address
    pm->rowBytes = r.U16();
    pm->bounds = r.Rect();
    if (!(pm->rowBytes & kPixMapFlag)) {
        pm->palette = {0xFFFFFFFFu, 0xFF000000u};
        return r.Ok();
    }
    pm->rowBytes &= 0x3FFF;
    r.Skip(2); // version
    pm->packType = r.U16();
    r.Skip(4 + 4 + 4 + 2); // pack size, resolutions, pixel type
    pm->pixelSize = r.U16();
    pm->cmpCount = r.U16();
    r.Skip(2 + 4 + 4 + 4); // component size, plane bytes, table, reserved
    if (!direct)
        ReadColourTable(r, pm);
    // 32-bit maps pack by component unless told otherwise; short rows are
    // never packed.
    if (direct && pm->pixelSize == 32 && pm->packType == 0)
        pm->packType = 4;
    if (direct && pm->rowBytes < 8)
        pm->packType = 1;
    return r.Ok();
}

UInt32 IndexedPixel(const PixMapInfo& pm, const std::vector<UInt8>& row, int x) {
    size_t bit = size_t(x) * pm.pixelSize;
    UInt32 v = row[bit / 8];
    if (pm.pixelSize < 8)
        v = (v >> (8 - pm.pixelSize - bit % 8)) & ((1u << pm.pixelSize) - 1);
    return v < pm.palette.size() ? pm.palette[v] : 0xFF000000u;
}

UInt32 DirectPixel(const PixMapInfo& pm, const std::vector<UInt8>& row, int x, int width) {
    if (pm.pixelSize == 16) {
        UInt32 v = UInt32(row[size_t(x) * 2]) << 8 | row[size_t(x) * 2 + 1];
        auto five = [](UInt32 c) { return (c << 3) | (c >> 2); };
        return 0xFF000000u | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
    }
    if (pm.packType == 4) {
        // Component planes: (alpha,) red, green, blue, each a row wide.
        size_t plane = pm.cmpCount == 4 ? 1 : 0, w = size_t(width);
        return 0xFF000000u | UInt32(row[plane * w + size_t(x)]) << 16 |
               UInt32(row[(plane + 1) * w + size_t(x)]) << 8 | row[(plane + 2) * w + size_t(x)];
    }
    if (pm.packType == 2)
        return 0xFF000000u | UInt32(row[size_t(x) * 3]) << 16 |
               UInt32(row[size_t(x) * 3 + 1]) << 8 | row[size_t(x) * 3 + 2];
    return 0xFF000000u | UInt32(row[size_t(x) * 4 + 1]) << 16 |
           UInt32(row[size_t(x) * 4 + 2]) << 8 | row[size_t(x) * 4 + 3];
}

// Direct maps hold 16- or 32-bit pixels, the latter with at least red,
// green and blue; indexed maps hold 1, 2, 4 or 8 bits.
bool PixelSizeAllowed(const PixMapInfo& pm, bool direct) {
    if (direct)
        return pm.pixelSize == 16 || (pm.pixelSize == 32 && pm.cmpCount >= 3);
    return pm.pixelSize == 1 || pm.pixelSize == 2 || pm.pixelSize == 4 || pm.pixelSize == 8;
}

// Bytes of one stored row of the pixel map.
size_t StoredRowBytes(const PixMapInfo& pm, int width, bool direct) {
    if (!direct || pm.pixelSize == 16)
        return pm.rowBytes;
    if (pm.packType == 4)
        return size_t(width) * pm.cmpCount;
    if (pm.packType == 2)
        return size_t(width) * 3;
    return pm.rowBytes;
}

// Bytes a row must hold for its pixels to be read.
size_t NeededRowBytes(const PixMapInfo& pm, int width, bool direct) {
    size_t w = size_t(width);
    if (!direct)
        return (w * pm.pixelSize + 7) / 8;
    if (pm.pixelSize == 16)
        return w * 2;
    if (pm.packType == 4)
        return w * pm.cmpCount;
    return w * (pm.packType == 2 ? 3 : 4);
}

class PictCanvas {
public:
    explicit PictCanvas(QDRect frame) : frame_(frame) {
        ctx_.reset(CGBitmapContextCreate(nullptr, size_t(frame.Width()), size_t(frame.Height()), 8,
                                         0, nullptr, kCGImageAlphaPremultipliedFirst));
        CGContextSetRGBFillColor(ctx_, 1, 1, 1, 1);
        CGContextFillRect(ctx_, CGRectMake(0, 0, CGFloat(frame.Width()), CGFloat(frame.Height())));
    }
    bool Ok() const { return bool(ctx_); }
    bool Drew() const { return drew_; }
    // image stands for the source rectangle src of a map with the bounds;
    // it is drawn into dst (picture coordinates).
    void Draw(CGImageRef image, QDRect bounds, QDRect src, QDRect dst) {
        CGRef<CGImageRef> part(CGImageCreateWithImageInRect(
            image, CGRectMake(CGFloat(src.left - bounds.left), CGFloat(src.top - bounds.top),
                              CGFloat(src.Width()), CGFloat(src.Height()))));
        if (!part || dst.Width() <= 0 || dst.Height() <= 0)
            return;
        CGFloat y = CGFloat(frame_.bottom - dst.bottom);
        CGContextDrawImage(ctx_,
                           CGRectMake(CGFloat(dst.left - frame_.left), y, CGFloat(dst.Width()),
                                      CGFloat(dst.Height())),
                           part);
        drew_ = true;
    }
    // A whole embedded image into the picture frame.
    void DrawWhole(CGImageRef image) {
        CGContextDrawImage(
            ctx_, CGRectMake(0, 0, CGFloat(frame_.Width()), CGFloat(frame_.Height())), image);
        drew_ = true;
    }
    CGImageRef Image() { return CGBitmapContextCreateImage(ctx_); }

private:
    QDRect frame_;
    CGRef<CGContextRef> ctx_;
    bool drew_ = false;
};

bool DrawBitmapOp(Reader& r, UInt16 op, PictCanvas& canvas) {
    bool direct = op == kOpDirectBitsRect || op == kOpDirectBitsRgn;
    bool region = op == kOpBitsRgn || op == kOpPackBitsRgn || op == kOpDirectBitsRgn;
    bool packed = op != kOpBitsRect && op != kOpBitsRgn;
    PixMapInfo pm;
    if (!ReadPixMap(r, direct, &pm))
        return false;
    QDRect src = r.Rect(), dst = r.Rect();
    r.Skip(2); // transfer mode
    if (region) {
        UInt16 regionSize = r.U16(); // counts its own size word
        if (regionSize < 2 || !r.Skip(size_t(regionSize) - 2))
            return false;
    }
    int w = pm.bounds.Width(), h = pm.bounds.Height();
    if (!r.Ok() || !PXImageSizeAllowed(w, h) || !PixelSizeAllowed(pm, direct))
        return false;
    size_t stored = StoredRowBytes(pm, w, direct);
    size_t unit = direct && pm.pixelSize == 16 && pm.packType == 3 ? 2 : 1;
    bool isPacked = packed && !(direct && (pm.packType == 1 || pm.packType == 2));
    if (stored < NeededRowBytes(pm, w, direct))
        return false;
    CGRef<CGContextRef> map(CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, nullptr,
                                                  kCGImageAlphaPremultipliedFirst));
    if (!map)
        return false;
    auto* pixels = static_cast<UInt32*>(CGBitmapContextGetData(map));
    size_t stride = CGBitmapContextGetBytesPerRow(map) / 4;
    std::vector<UInt8> row;
    for (int y = 0; y < h; ++y) {
        if (!ReadRow(r, stored, isPacked, unit, &row))
            return false;
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * stride + size_t(x)] =
                direct ? DirectPixel(pm, row, x, w) : IndexedPixel(pm, row, x);
    }
    r.AlignWord();
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(map));
    if (image)
        canvas.Draw(image, pm.bounds, src, dst);
    return true;
}

// JPEG or PNG data inside a QuickTime opcode's data.
void DrawEmbedded(const UInt8* data, size_t length, PictCanvas& canvas) {
    static const UInt8 kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const UInt8 kJPEG[] = {0xFF, 0xD8, 0xFF};
    for (size_t i = 0; i < length; ++i) {
        const char* format = nullptr;
        if (length - i >= sizeof kPNG && std::memcmp(data + i, kPNG, sizeof kPNG) == 0)
            format = "png";
        else if (length - i >= sizeof kJPEG && std::memcmp(data + i, kJPEG, sizeof kJPEG) == 0)
            format = "jpeg";
        if (!format)
            continue;
        CGRef<CGImageRef> image(PXImageCreateFromData(data + i, length - i, format));
        if (image)
            canvas.DrawWhole(image);
        return;
    }
}

// Bytes of data after an opcode that is stepped over; false for one whose
// size cannot be known.
bool SkipOpcode(Reader& r, UInt16 op) {
    auto sized = [&r](size_t lengthBytes) {
        size_t n = lengthBytes == 2 ? r.U16() : r.U32();
        return r.Skip(n);
    };
    auto sizedIncluding = [&r] { // regions and polygons count their own size word
        UInt16 n = r.U16();
        return n >= 2 && r.Skip(size_t(n) - 2);
    };
    static const UInt8 kFixed[0x100] = {// 0x00-0x0F
                                        0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
                                        // 0x10-0x1F
                                        8, 1, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6,
                                        // 0x20-0x2F
                                        8, 4, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (op >= 0x12 && op <= 0x14) // pixel patterns: not stepped over
        return false;
    if (op == kOpClip || (op >= 0x70 && op <= 0x77) || (op >= 0x80 && op <= 0x87))
        return sizedIncluding();
    if (op == 0x0024 || op == 0x0025 || op == 0x0026 || op == 0x0027 || op == 0x002C ||
        op == 0x002E || op == 0x002D || op == 0x002F || op == 0x0092 || op == 0x0093 ||
        op == 0x0094 || op == 0x0095 || op == 0x0096 || op == 0x0097 || op == 0x009C ||
        op == 0x009D || op == 0x009E || op == 0x009F || (op >= 0x00A2 && op <= 0x00AF))
        return sized(2);
    if (op == 0x0028) // LongText: point, count, text
        return r.Skip(4) && r.Skip(r.U8());
    if (op == 0x0029 || op == 0x002A)
        return r.Skip(1) && r.Skip(r.U8());
    if (op == 0x002B)
        return r.Skip(2) && r.Skip(r.U8());
    if (op < 0x30)
        return r.Skip(kFixed[op]);
    if (op <= 0x8F) { // shapes: with a rectangle, 'same', or 12/4 for arcs
        UInt16 kind = op & 0x0F;
        size_t base = op >= 0x60 && op < 0x70 ? (kind < 8 ? 12 : 4) : (kind < 8 ? 8 : 0);
        return r.Skip(base);
    }
    if (op == kOpLongComment)
        return r.Skip(2) && sized(2);
    if (op == 0x00A0)
        return r.Skip(2);
    if (op >= 0x00B0 && op <= 0x00CF)
        return true;
    if (op >= 0x00D0 && op <= 0x00FE)
        return sized(4);
    if (op >= 0x0100 && op <= 0x7FFF)
        return r.Skip(size_t(op >> 8) * 2);
    if (op >= 0x8000 && op <= 0x80FF)
        return true;
    return sized(4);
}

} // namespace

CGImageRef PXImageCreateFromPICTData(const void* bytes, size_t length) {
    if (!bytes || length < kPictHeader || length > kPXMaxImageBytes)
        return nullptr;
    Reader r(static_cast<const UInt8*>(bytes), length);
    r.Skip(2);
    QDRect frame = r.Rect();
    if (!PXImageSizeAllowed(frame.Width(), frame.Height()))
        return nullptr;
    bool v2 = false;
    if (r.Left() >= 2 && r.Here()[0] == 0x11 && r.Here()[1] == 0x01) {
        r.Skip(2);
    } else if (r.U16() == kOpVersion && r.U16() == 0x02FF) {
        v2 = true;
    } else {
        return nullptr;
    }
    PictCanvas canvas(frame);
    if (!canvas.Ok())
        return nullptr;
    while (r.Ok() && r.Left() > 0) {
        if (v2)
            r.AlignWord();
        UInt16 op = v2 ? r.U16() : r.U8();
        if (!r.Ok() || op == kOpEnd)
            break;
        bool ok = true;
        if (op == kOpNop)
            continue;
        if (op == kOpHeader)
            ok = r.Skip(kHeaderOpSize);
        else if (op >= kOpBitsRect && op <= kOpDirectBitsRgn &&
                 (op <= kOpBitsRgn || op >= kOpPackBitsRect))
            ok = DrawBitmapOp(r, op, canvas);
        else if (op == kOpCompressedQuickTime || op == kOpUncompressedQuickTime) {
            size_t n = r.U32();
            const UInt8* data = r.Here();
            ok = r.Skip(n);
            if (ok)
                DrawEmbedded(data, n, canvas);
        } else
            ok = SkipOpcode(r, op);
        if (!ok)
            break;
    }
    return canvas.Drew() ? canvas.Image() : nullptr;
}
