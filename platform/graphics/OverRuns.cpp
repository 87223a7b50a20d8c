// Pictures kept as the runs of pixels they lay down over others.
#include "platform/graphics/OverRuns.h"

#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/WideSteps.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Clear or opaque runs shorter than this are blended with the pixels beside
// them rather than made runs of their own: a run costs more than a few
// blended pixels.
constexpr int kLongRun = 8;
// Pictures with more runs than this share of their pixels are left to cairo:
// keeping their runs would cost more memory than it saves time.
constexpr size_t kPixelsPerRun = 4;

bool Opaque(uint32_t pixel) {
    return pixel >> 24 == 0xff;
}

// x * a / 255 for each of the two 8-bit channels held in the 0x00ff00ff
// places of x, rounded as cairo's blending rounds.
uint32_t TimesAlpha(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 0x00800080;
    return ((t + ((t >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
}

// The two channels' sums, each held at 255 at most.
uint32_t AddHeld(uint32_t x, uint32_t y) {
    uint32_t t = x + y;
    t |= 0x01000100 - ((t >> 8) & 0x00010001);
    return t & 0x00ff00ff;
}

uint32_t OverOne(uint32_t s, uint32_t d) {
    const uint32_t ia = 255 - (s >> 24);
    const uint32_t rb = AddHeld(TimesAlpha(d & 0x00ff00ff, ia), s & 0x00ff00ff);
    const uint32_t ag = AddHeld(TimesAlpha((d >> 8) & 0x00ff00ff, ia), (s >> 8) & 0x00ff00ff);
    return rb | (ag << 8);
}

#if defined(__SSE2__)
// Four pixels at once, each channel rounded as OverOne rounds it.
inline __m128i TimesFour(__m128i x, __m128i y) {
    const __m128i t = _mm_adds_epu16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x0080));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}

inline __m128i OverFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi32(-1));
    const __m128i lo = TimesFour(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ia, zero));
    const __m128i hi = TimesFour(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ia, zero));
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), s);
}

inline __m128i FourAt(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void PutFour(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

// n pixels blended four at a time where there are four. A stretch of four
// or more ends with the last four pixels blended from the target as it was,
// stored after the rest: the pixels they share with the last whole four
// come out the same, and the tail costs one step instead of up to three
// pixels one by one (most stretches blended are an icon's edge or a
// glyph's, a few pixels long).
inline void BlendOverByFours(const uint32_t* source, uint32_t* target, int n) {
    int i = 0;
#if defined(__SSE2__)
    const bool tail = n >= 4 && n % 4 != 0;
    const __m128i last =
        tail ? OverFour(FourAt(source + n - 4), FourAt(target + n - 4)) : __m128i{};
    for (; i + 4 <= n; i += 4)
        PutFour(target + i, OverFour(FourAt(source + i), FourAt(target + i)));
    if (tail) {
        PutFour(target + n - 4, last);
        return;
    }
#endif
    for (; i < n; ++i)
        target[i] = OverOne(source[i], target[i]);
}

#if defined(PX_HAS_WIDE_STEPS)
// Eight pixels at once where the processor has the wider registers: the
// same steps as four at a time in each half (its unpacking, multiplying
// and packing stay within halves), so each pixel comes out the same; each
// pixel's inverse alpha is spread over its channels by one shuffle.
PX_WIDE_STEPS inline __m256i TimesEight(__m256i x, __m256i y) {
    const __m256i t = _mm256_adds_epu16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x0080));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

PX_WIDE_STEPS inline __m256i OverEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    // The alpha byte of the first two pixels of each half, and of the last
    // two, in each 16-bit channel (-1 leaves the channel's top byte zero).
    const __m256i firstTwo =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i lastTwo =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i lo =
        TimesEight(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(inverse, firstTwo));
    const __m256i hi =
        TimesEight(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(inverse, lastTwo));
    return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s);
}

PX_WIDE_STEPS inline __m256i EightAt(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PX_WIDE_STEPS inline void PutEight(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The first four and the last four of n pixels (four to eight).
PX_WIDE_STEPS inline __m256i EndsOf(const uint32_t* p, int n) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(FourAt(p)), FourAt(p + n - 4), 1);
}

// As BlendOverByFours, eight at a time. A stretch of four to seven (the
// most of an icon's edge) is blended as its first four and its last four,
// which may share pixels, in one step of eight.
PX_WIDE_STEPS void BlendOverByEights(const uint32_t* source, uint32_t* target, int n) {
    if (n < 4)
        return BlendOverByFours(source, target, n);
    if (n < 8) {
        const __m256i both = OverEight(EndsOf(source, n), EndsOf(target, n));
        PutFour(target + n - 4, _mm256_extracti128_si256(both, 1));
        PutFour(target, _mm256_castsi256_si128(both));
        return;
    }
    const bool tail = n % 8 != 0;
    const __m256i last =
        tail ? OverEight(EightAt(source + n - 8), EightAt(target + n - 8)) : __m256i{};
    for (int i = 0; i + 8 <= n; i += 8)
        PutEight(target + i, OverEight(EightAt(source + i), EightAt(target + i)));
    if (tail)
        PutEight(target + n - 8, last);
}
#endif

using BlendWay = void (*)(const uint32_t*, uint32_t*, int);

// The widest way this processor offers.
BlendWay ChosenBlend() {
#if defined(PX_HAS_WIDE_STEPS)
    if (PXHasWideSteps())
        return BlendOverByEights;
#endif
    return BlendOverByFours;
}

} // namespace

void PXBlendOver(const uint32_t* source, uint32_t* target, int n) {
    ChosenBlend()(source, target, n);
}

std::vector<void (*)(const uint32_t*, uint32_t*, int)> PXBlendOverWays() {
    std::vector<BlendWay> ways{BlendOverByFours};
    if (ChosenBlend() != BlendOverByFours)
        ways.push_back(ChosenBlend());
    return ways;
}

std::shared_ptr<const PXOverRuns> PXOverRuns::FromSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data || width <= 0 || height <= 0)
        return nullptr;
    std::shared_ptr<PXOverRuns> r(new PXOverRuns);
    const size_t most = size_t(width) * size_t(height) / kPixelsPerRun + 1;
    for (int y = 0; y < height; ++y) {
        r->rowStarts_.push_back(uint32_t(r->runs_.size()));
        r->AddRowRuns(reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride), width);
        if (r->runs_.size() > most)
            return nullptr;
    }
    r->rowStarts_.push_back(uint32_t(r->runs_.size()));
    r->width_ = width, r->height_ = height;
    r->surface_ = cairo_surface_reference(surface);
    return r;
}

// Blending is exact for every pixel (a clear one blends to what lay there,
// an opaque one to itself): copying opaque runs and passing clear ones by
// only saves time. So a row is long clear runs passed by, long opaque runs
// copied, and all between blended, in groups of four pixels where the row
// allows (taken from the runs beside), which are blended at once. A group
// cut short by the row's end (an icon's edge touching its side) reaches
// back over the clear or opaque pixels before it instead, never into a run
// blended already, so that it too is blended in whole steps.
void PXOverRuns::AddRowRuns(const uint32_t* row, int width) {
    const auto length = [&](int x, auto same) {
        int end = x;
        while (end < width && same(row[end]))
            ++end;
        return end - x;
    };
    const auto clear = [](uint32_t p) { return p == 0; };
    const auto opaque = [](uint32_t p) { return Opaque(p); };
    const auto passed = [&](int x) {
        return x < width && (length(x, clear) >= kLongRun || length(x, opaque) >= kLongRun);
    };
    int blended = 0; // the end of the last run blended
    for (int x = 0; x < width;) {
        if (const int n = length(x, clear); n >= kLongRun || x + n == width) {
            x += n;
            continue;
        }
        if (const int n = length(x, opaque); n >= kLongRun) {
            runs_.push_back({x, n, true});
            x += n;
            continue;
        }
        int end = x + 1;
        while (end < width && !passed(end))
            ++end;
        const int fours = (end - x + 3) / 4 * 4;
        end = std::min(width, x + fours);
        const int start = std::max(blended, std::min(x, end - fours));
        runs_.push_back({start, end - start, false});
        blended = x = end;
    }
}

PXOverRuns::~PXOverRuns() {
    if (surface_)
        cairo_surface_destroy(surface_);
}

// Lays the rows of the box (the picture's own pixels: left, top, right,
// bottom) over target, which points at the target's pixel under the
// picture's top left pixel of the box's first row.
void PXOverRuns::LayRows(unsigned char* target, int stride, const int box[4]) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int from = cairo_image_surface_get_stride(surface_);
    const BlendWay blend = ChosenBlend();
    for (int y = box[1]; y < box[3]; ++y, target += stride) {
        const auto* source = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * from);
        auto* row = reinterpret_cast<uint32_t*>(target);
        for (uint32_t i = rowStarts_[size_t(y)]; i < rowStarts_[size_t(y) + 1]; ++i) {
            const Run& run = runs_[i];
            const int left = std::max(run.x, box[0]), right = std::min(run.x + run.width, box[2]);
            if (left >= right)
                continue;
            if (run.opaque)
                std::memcpy(row + (left - box[0]), source + left, size_t(right - left) * 4);
            else
                blend(source + left, row + (left - box[0]), right - left);
        }
    }
}

bool PXOverRuns::OverInto(cairo_t* cr, int left, int top) const {
    cairo_surface_t* target = cairo_get_group_target(cr);
    int dx = 0, dy = 0;
    if (!PXCGPixelSurface(target, &dx, &dy))
        return false;
    // Kept between calls: a name or an icon is laid down hundreds of times
    // in a dock's drawing, each asking for the clip.
    static thread_local std::vector<int> clip;
    clip.clear();
    if (!PXCGWholeClipBoxes(cr, &clip))
        return false;
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    if (!data)
        return false;
    const int stride = cairo_image_surface_get_stride(target);
    const int at[2] = {left + dx, top + dy}; // the picture's top left in the target's pixels
    const int bounds[4] = {std::max(at[0], 0), std::max(at[1], 0),
                           std::min(at[0] + width_, cairo_image_surface_get_width(target)),
                           std::min(at[1] + height_, cairo_image_surface_get_height(target))};
    for (size_t i = 0; i + 3 < clip.size(); i += 4) {
        const int box[4] = {
            std::max(clip[i] + dx, bounds[0]), std::max(clip[i + 1] + dy, bounds[1]),
            std::min(clip[i + 2] + dx, bounds[2]), std::min(clip[i + 3] + dy, bounds[3])};
        if (box[0] >= box[2] || box[1] >= box[3])
            continue;
        const int own[4] = {box[0] - at[0], box[1] - at[1], box[2] - at[0], box[3] - at[1]};
        LayRows(data + ptrdiff_t(box[1]) * stride + ptrdiff_t(box[0]) * 4, stride, own);
        cairo_surface_mark_dirty_rectangle(target, box[0] - dx, box[1] - dy, box[2] - box[0],
                                           box[3] - box[1]);
    }
    return true;
}
