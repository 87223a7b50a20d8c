#include "platform/ui/OpaquePixels.h"

#include "platform/graphics/WideSteps.h"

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

// Four pixels made opaque in their own colours at once: each channel of a
// pixel whose alpha is neither 0 nor 255 becomes min(255, (c * 255 +
// alpha / 2) / alpha). A table read channel by channel made this the most of
// a themed dock's redraw, where items lie over a translucent frame. The
// numerator (below 2^16) is multiplied by the divisor's reciprocal in single
// precision, made a few units in the last place larger than 1 / alpha: the
// product then never falls below the true quotient, and exceeds it by less
// than 2^16 * 2^-20 / alpha, short of the 1 / alpha by which an inexact
// quotient lies below the next whole number, so its truncation is the
// integer quotient. One division for four pixels, where one a channel bound
// the pass to the divider.
typedef SInt32 FourInts __attribute__((vector_size(16)));
typedef float FourFloats __attribute__((vector_size(16)));

// A channel's quotient for four pixels, not yet limited to 255.
FourInts OwnChannel(FourInts pixels, int shift, FourInts half, FourFloats reciprocal) {
    const FourInts c = (pixels >> shift) & 255;
    const FourFloats n = __builtin_convertvector((c << 8) - c + half, FourFloats);
    return __builtin_convertvector(n * reciprocal, FourInts);
}

FourFloats ReciprocalAbove(FourInts divisor) {
    FourFloats r = 1.0f / __builtin_convertvector(divisor, FourFloats);
    FourInts bits;
    std::memcpy(&bits, &r, sizeof bits);
    bits += 4; // four units in the last place: (1 + 2^-21) or so
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// Four opaque pixels of the channels' quotients, each at most 255.
FourInts OpaquePixelsOf(FourInts blue, FourInts green, FourInts red) {
#if defined(__SSE2__)
    // Saturating packs limit the quotients and leave them in planes (four
    // blues, greens, reds, alphas), which two interleavings make pixels.
    const __m128i bg = _mm_packs_epi32(__m128i(blue), __m128i(green));
    const __m128i ra = _mm_packs_epi32(__m128i(red), _mm_set1_epi32(SInt32(kFullAlpha)));
    const __m128i planes = _mm_packus_epi16(bg, ra);
    const __m128i pairs = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));
    return FourInts(_mm_unpacklo_epi8(pairs, _mm_srli_si128(pairs, 8)));
#else
    FourInts made = FourInts{} + SInt32(kFullAlpha << 24);
    int shift = 0;
    for (FourInts q : {blue, green, red}) {
        const FourInts over = q > 255;
        made |= ((q & ~over) | (255 & over)) << shift;
        shift += 8;
    }
    return made;
#endif
}

// Alpha 255 gives each channel back unchanged: only clear pixels, whose
// divisor is one and quotient unused (no division by zero), are kept as
// they are.
FourPixels OpaqueFour(FourPixels pixels) {
    const FourInts p = FourInts(pixels);
    const FourInts alpha = FourInts(pixels >> 24);
    const FourInts clear = alpha == 0;
    const FourFloats reciprocal = ReciprocalAbove(alpha - clear);
    const FourInts half = alpha >> 1;
    const FourInts made =
        OpaquePixelsOf(OwnChannel(p, 0, half, reciprocal), OwnChannel(p, 8, half, reciprocal),
                       OwnChannel(p, 16, half, reciprocal));
    return FourPixels((p & clear) | (made & ~clear));
}

void StoreFour(UInt32* pixels, FourPixels four) {
    std::memcpy(pixels, &four, sizeof four);
}

#if defined(PX_HAS_WIDE_STEPS)
// Two fours made opaque in one step of eight where the processor has the
// wider registers: each half takes the same steps as OpaqueFour (the same
// single-precision quotients, and packing that stays within halves), so
// each pixel comes out the same.
PX_WIDE_STEPS inline __m256i OwnChannelOfEight(__m256i pixels, int shift, __m256i half,
                                               __m256 reciprocal) {
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(255));
    const __m256i n = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(c, 8), c), half);
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal));
}

PX_WIDE_STEPS void OpaqueTwoFours(UInt32* first, UInt32* second) {
    const __m256i p = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
    const __m256i alpha = _mm256_srli_epi32(p, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
    __m256 reciprocal =
        _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(_mm256_sub_epi32(alpha, clear)));
    reciprocal = _mm256_castsi256_ps(
        _mm256_add_epi32(_mm256_castps_si256(reciprocal), _mm256_set1_epi32(4)));
    const __m256i half = _mm256_srli_epi32(alpha, 1);
    const __m256i bg = _mm256_packs_epi32(OwnChannelOfEight(p, 0, half, reciprocal),
                                          OwnChannelOfEight(p, 8, half, reciprocal));
    const __m256i ra = _mm256_packs_epi32(OwnChannelOfEight(p, 16, half, reciprocal),
                                          _mm256_set1_epi32(SInt32(kFullAlpha)));
    const __m256i planes = _mm256_packus_epi16(bg, ra);
    const __m256i pairs = _mm256_unpacklo_epi8(planes, _mm256_srli_si256(planes, 8));
    const __m256i made = _mm256_unpacklo_epi8(pairs, _mm256_srli_si256(pairs, 8));
    const __m256i both =
        _mm256_or_si256(_mm256_and_si256(p, clear), _mm256_andnot_si256(clear, made));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm256_castsi256_si128(both));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(second), _mm256_extracti128_si256(both, 1));
}
#endif

// The fours that need each pixel's own division, made opaque as they come,
// or two at a time where the processor allows: one waits for the next
// (which a row's blocks look at later; no pixel of it is read meanwhile)
// until the row ends.
class OwnColourFours {
public:
    explicit OwnColourFours(bool wide) : wide_(wide) {}
    void Add(UInt32* pixels) {
#if defined(PX_HAS_WIDE_STEPS)
        if (wide_) {
            if (!waiting_)
                waiting_ = pixels;
            else
                OpaqueTwoFours(std::exchange(waiting_, nullptr), pixels);
            return;
        }
#endif
        StoreFour(pixels, OpaqueFour(LoadFour(pixels)));
    }
    // The one still waiting made opaque.
    void Finish() {
        if (UInt32* last = std::exchange(waiting_, nullptr))
            StoreFour(last, OpaqueFour(LoadFour(last)));
    }

private:
    bool wide_;
    UInt32* waiting_ = nullptr;
};

// The top bits of four pixels, the first pixel's lowest.
UInt32 TopBits(FourPixels four) {
#if defined(__SSE2__)
    return UInt32(_mm_movemask_ps(__m128(four)));
#else
    UInt32 bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= (four[i] >> 31) << i;
    return bits;
#endif
}

// Whether each of four pixels is translucent (alpha neither 0 nor 255):
// adding one to the alpha leaves 0 and 255 below two, and only them.
UInt32 TranslucentBits(FourPixels four) {
    return TopBits(FourPixels(((four + (1u << 24)) >> 25) != 0));
}

// Whether four pixels all have alpha 255 (of sixteen, when given their bits
// and-ed together).
bool WhollyOpaque(FourPixels four) {
    return TopBits(FourPixels((four >> 24) == kFullAlpha)) == 15;
}

// A row's pixels made opaque sixteen by sixteen, four at a time. Along a
// row of a dock's frame and a slot's fill one colour repeats, and a row
// passes from the frame to a slot's fill and back: four of the colour last
// made opaque are made so at once, as are sixteen, four of the one before
// it too, and four of any one colour are made so as one; opaque and clear
// pixels stay as they are; only four of several colours with a translucent
// one among them are made opaque each in its own colour. Wholly opaque
// pixels (an icon's inside) are passed by before they are taken for a
// colour: remembered, they would push the frame's colours out between an
// icon's edges, which were then made opaque again after each icon.
class RowOpaquer {
public:
    // The sixteen pixels from pixels on made opaque; their opaque bits
    // after it, the first pixel's lowest.
    UInt32 Sixteen(UInt32* pixels) {
        const FourPixels a = LoadFour(pixels), b = LoadFour(pixels + 4);
        const FourPixels c = LoadFour(pixels + 8), d = LoadFour(pixels + 12);
        if (TopBits(FourPixels(((a == in_) & (b == in_)) & ((c == in_) & (d == in_)))) == 15) {
            for (int i = 0; i < 16; i += 4)
                StoreFour(pixels + i, out_);
            return out_[0] & kOpaqueBit ? 0xFFFF : 0;
        }
        if (WhollyOpaque((a & b) & (c & d)))
            return 0xFFFF;
        return Four(pixels, a) | Four(pixels + 4, b) << 4 | Four(pixels + 8, c) << 8 |
               Four(pixels + 12, d) << 12;
    }
    // Whatever waits made opaque: at the row's end.
    void Finish() { own_.Finish(); }

private:
    UInt32 Four(UInt32* pixels, FourPixels four) {
        if (TopBits(FourPixels(four == in_)) == 15) {
            four = out_;
        } else if (WhollyOpaque(four)) {
            return 15;
        } else if (TopBits(FourPixels(four == four[0])) == 15) {
            if (TopBits(FourPixels(four == otherIn_)) != 15) {
                otherIn_ = four;
                otherOut_ = OpaqueFour(four);
            }
            std::swap(in_, otherIn_);
            std::swap(out_, otherOut_);
            four = out_;
        } else if (TranslucentBits(four)) {
            // Made opaque later, perhaps with another: every covered
            // pixel becomes opaque, every clear one stays clear.
            own_.Add(pixels);
            return TopBits(FourPixels((four >> 24) != 0));
        } else {
            return TopBits(four);
        }
        StoreFour(pixels, four);
        return TopBits(four);
    }

    FourPixels in_ = {}, out_ = {};           // a clear pixel stays clear
    FourPixels otherIn_ = {}, otherOut_ = {}; // the colour before
    OwnColourFours own_{PXHasWideSteps()};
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
    // The n pixels (at most 31) from x on, opaque where their bits (the
    // first pixel's lowest) say: only where a run opens or ends is looked
    // at, not each pixel.
    void Bits(int x, UInt32 bits, int n) {
        bits &= (1u << n) - 1;
        for (int i = 0;;) {
            const UInt32 unlike = (start_ >= 0 ? ~bits & ((1u << n) - 1) : bits) >> i;
            if (!unlike)
                return;
            i += __builtin_ctz(unlike);
            if (start_ >= 0)
                Clear(x + i);
            else
                Opaque(x + i);
        }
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

    void Block(int x) { built_.Bits(x, opaquer_.Sixteen(row_ + x), kOpaqueBlock); }

    // The last pixels of a row, fewer than a block, made opaque in a block
    // of their own; and the run open at the row's end closed.
    void Tail(int x, int right) {
        if (x < right) {
            UInt32 block[kOpaqueBlock] = {};
            std::copy(row_ + x, row_ + right, block);
            built_.Bits(x, opaquer_.Sixteen(block), right - x);
            opaquer_.Finish(); // the four waiting may be the block's
            std::copy(block, block + (right - x), row_ + x);
        } else {
            opaquer_.Finish();
        }
        built_.Clear(right);
    }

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
    for (; x + kOpaqueBlock <= right; x += kOpaqueBlock)
        made.Block(x);
    made.Tail(x, right);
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
