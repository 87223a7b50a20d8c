#include "platform/ui/OpaquePixels.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// The opaque pixels (alpha at least one half: the top bit of the pixel,
// which pixels made opaque or left clear have or lack whole) of one row, as
// runs. Each run is passed over stretch by stretch and block by block, so
// that a row is read once whether it is wholly opaque (the most of a themed
// dock), wholly clear or mixed; a first pass over the whole row to tell the
// uniform ones cost more than the runs themselves.
constexpr UInt32 kOpaqueBit = 0x80000000u;
constexpr UInt32 kFullAlpha = 255;

// Pixels looked at together while a run lasts: a long stretch first, as a
// dock's rows are wholly opaque or wholly clear for hundreds of pixels; a
// stretch that is neither is looked at again block by block, and only mixed
// blocks (edges) pixel by pixel.
constexpr int kOpaqueStretch = 64;
constexpr int kOpaqueBlock = 16;

// The bits all pixels of a run of n (a multiple of sixteen) have, and those
// any of them has.
struct BlockBits {
    UInt32 all, any;
};

// Sixteen pixels at once, in four accumulators: the compiler's plain loop
// over a block stayed one pixel at a time, which made telling an opaque
// block two instructions a pixel, the most of a whole dock's pass.
typedef UInt32 FourPixels __attribute__((vector_size(16)));

FourPixels LoadFour(const UInt32* pixels) {
    FourPixels four;
    std::memcpy(&four, pixels, sizeof four);
    return four;
}

// The four pixels folded into one by op (and, or).
template <typename Op> UInt32 Folded(FourPixels v, Op op) {
    UInt64 halves[2];
    std::memcpy(halves, &v, sizeof halves);
    const UInt64 both = op(halves[0], halves[1]);
    return UInt32(op(both, both >> 32));
}

template <int n> BlockBits BitsOfPixels(const UInt32* pixels) {
    static_assert(n % 16 == 0);
    FourPixels all = ~FourPixels{}, any = {};
    for (int i = 0; i < n; i += 16) {
        const FourPixels a = LoadFour(pixels + i), b = LoadFour(pixels + i + 4);
        const FourPixels c = LoadFour(pixels + i + 8), d = LoadFour(pixels + i + 12);
        all &= (a & b) & (c & d);
        any |= (a | b) | (c | d);
    }
    return {Folded(all, std::bit_and<UInt64>()), Folded(any, std::bit_or<UInt64>())};
}

// Whether the n pixels from x on all have the opaque bit, or all lack it.
template <int n> bool AllAre(const UInt32* row, int x, UInt32 bit) {
    const BlockBits b = BitsOfPixels<n>(row + x);
    return ((bit ? b.all : ~b.any) & kOpaqueBit) != 0;
}

// The first pixel from x on whose opaque bit is not bit (or right): whole
// stretches and blocks are passed over at once.
int SkipWhile(const UInt32* row, int x, int right, UInt32 bit) {
    while (x + kOpaqueStretch <= right && AllAre<kOpaqueStretch>(row, x, bit))
        x += kOpaqueStretch;
    while (x + kOpaqueBlock <= right && AllAre<kOpaqueBlock>(row, x, bit))
        x += kOpaqueBlock;
    while (x < right && (row[x] & kOpaqueBit) == bit)
        ++x;
    return x;
}

// A window that cannot blend shows each pixel whole or not at all. Left as
// drawn, a partly covered pixel would show darkened (its colour as if over
// black) where half covered or more and be cut away where less: a
// translucent frame turned grey, and lost the part of it fainter than one
// half behind a ragged edge. Each pixel the drawing covers at all is made
// opaque in its own colour instead, so that the whole drawing shows and the
// window's shape follows its outline.

// A premultiplied channel's own colour, for each alpha and channel value:
// read from a table made once, where three divisions a pixel made this pass
// the most of a themed dock's redraw (a translucent frame has millions).
class OwnColours {
public:
    OwnColours() {
        for (UInt32 alpha = 1; alpha < 256; ++alpha)
            for (UInt32 c = 0; c < 256; ++c)
                table_[alpha][c] = UInt8(std::min<UInt32>(255, (c * 255 + alpha / 2) / alpha));
    }
    // A covered, not opaque pixel made opaque: its three channels read
    // apart, where a loop over the shifts stayed a loop and made this the
    // most of a dock's pass over an inactive (translucent) frame drawn over.
    UInt32 Opaque(UInt32 pixel) const {
        const UInt8* own = table_[pixel >> 24];
        return kFullAlpha << 24 | UInt32(own[(pixel >> 16) & 255]) << 16 |
               UInt32(own[(pixel >> 8) & 255]) << 8 | own[pixel & 255];
    }

    static const OwnColours& Table() {
        static const OwnColours colours;
        return colours;
    }

private:
    UInt8 table_[256][256] = {};
};

// Along a row of a dock's frame one colour repeats: the last pixel made
// opaque is remembered.
class RowOpaquer {
public:
    UInt32 Of(UInt32 pixel) {
        if (pixel != in_) {
            in_ = pixel;
            const UInt32 alpha = pixel >> 24;
            out_ = alpha == 0 || alpha == kFullAlpha ? pixel : colours_.Opaque(pixel);
        }
        return out_;
    }
    void Make(UInt32& pixel) { pixel = Of(pixel); }

private:
    const OwnColours& colours_ = OwnColours::Table(); // fetched once a row
    UInt32 in_ = 0, out_ = 0;                         // a clear pixel stays clear
};

// A row's opaque runs, built block by block as the row is made opaque: a
// run stays open while opaque pixels follow, and is written when it ends.
class RowRunsBuilder {
public:
    explicit RowRunsBuilder(PXPixelRuns& runs) : runs_(runs) { runs_.clear(); }
    void Opaque(int x) {
        if (start_ < 0)
            start_ = x;
    }
    void Clear(int x) {
        if (start_ >= 0)
            runs_.emplace_back(std::exchange(start_, -1), x);
    }
    // A pixel made opaque or left clear.
    void Pixel(int x, UInt32 made) {
        if (made & kOpaqueBit)
            Opaque(x);
        else
            Clear(x);
    }

private:
    PXPixelRuns& runs_;
    int start_ = -1; // of the open run; none while negative
};

// Makes the row's covered pixels opaque and gives its opaque runs in the
// same pass: read once, a whole dock's redraw costs half what making the
// pixels opaque and then reading their runs again did. A covered pixel
// becomes wholly opaque, so n pixels are opaque, clear or mixed as their
// bits say before they are made so.
class RowMadeOpaque {
public:
    RowMadeOpaque(UInt32* row, PXPixelRuns& runs) : row_(row), built_(runs) {}

    // Whether the n pixels from x on are all opaque, all clear or all of
    // one colour (a frame's row), and so are made opaque at once.
    template <int n> bool Whole(int x) {
        const BlockBits b = BitsOfPixels<n>(row_ + x);
        if ((b.any >> 24) == 0) {
            built_.Clear(x);
            return true;
        }
        if ((b.all >> 24) != kFullAlpha) {
            if (b.all != b.any)
                return false;
            std::fill_n(row_ + x, n, opaquer_.Of(b.all));
        }
        built_.Opaque(x);
        return true;
    }

    void Block(int x) {
        if (!Whole<kOpaqueBlock>(x))
            Pixels(x, x + kOpaqueBlock);
    }

    void Stretch(int x) {
        if (Whole<kOpaqueStretch>(x))
            return;
        for (int end = x + kOpaqueStretch; x < end; x += kOpaqueBlock)
            Block(x);
    }

    // Each pixel made opaque and told in one pass: a second over the same
    // pixels cost as much again where items lie over a translucent frame.
    void Pixels(int x0, int x1) {
        for (int i = x0; i < x1; ++i) {
            opaquer_.Make(row_[i]);
            built_.Pixel(i, row_[i]);
        }
    }

    void End(int right) { built_.Clear(right); }

private:
    UInt32* row_;
    RowOpaquer opaquer_;
    RowRunsBuilder built_;
};

} // namespace

void PXOpaqueRowRuns(const UInt32* row, int left, int right, PXPixelRuns& runs) {
    runs.clear();
    for (int x = left; x < right;) {
        x = SkipWhile(row, x, right, 0);
        const int start = x;
        x = SkipWhile(row, x, right, kOpaqueBit);
        if (x > start)
            runs.emplace_back(start, x);
    }
}

void PXMakeRowOpaque(UInt32* row, int left, int right, PXPixelRuns& runs) {
    RowMadeOpaque made(row, runs);
    int x = left;
    for (; x + kOpaqueStretch <= right; x += kOpaqueStretch)
        made.Stretch(x);
    for (; x + kOpaqueBlock <= right; x += kOpaqueBlock)
        made.Block(x);
    made.Pixels(x, right);
    made.End(right);
}

void PXRowRunsAround(UInt32* row, int left, int right, const PXPixelRuns& known, bool makeOpaque,
                     PXPixelRuns& runs) {
    runs.clear();
    PXPixelRuns between;
    auto read = [&](int x0, int x1) {
        if (x0 >= x1)
            return;
        if (makeOpaque)
            PXMakeRowOpaque(row, x0, x1, between);
        else
            PXOpaqueRowRuns(row, x0, x1, between);
        for (auto [a, b] : between)
            PXAppendRun(runs, a, b);
    };
    int x = left;
    for (auto [a, b] : known) {
        a = std::max(a, x), b = std::min(b, right);
        if (a >= b)
            continue;
        read(x, a);
        PXAppendRun(runs, a, b);
        x = b;
    }
    read(x, right);
}

PXRegionRows::PXRegionRows(const cairo_region_t* region, int left, int right) {
    for (int i = 0, n = region ? cairo_region_num_rectangles(region) : 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        const int x0 = std::max(r.x, left), x1 = std::min(r.x + r.width, right);
        if (x0 < x1)
            rects_.push_back({x0, r.y, x1 - x0, r.height});
    }
}

// A region's rectangles come band by band from the top, each band's from
// the left, all of a band as high as each other.
const PXPixelRuns& PXRegionRows::At(int y) {
    size_t band = band_;
    while (band < rects_.size() && rects_[band].y + rects_[band].height <= y)
        ++band;
    if (band == rects_.size() || rects_[band].y > y)
        return none_;
    if (built_ && band == band_)
        return runs_;
    band_ = band, built_ = true;
    runs_.clear();
    for (size_t i = band; i < rects_.size() && rects_[i].y == rects_[band].y; ++i)
        runs_.emplace_back(rects_[i].x, rects_[i].x + rects_[i].width);
    return runs_;
}
