// What is known of a surface's pixels without reading them, kept with it.
#include "platform/graphics/KnownOpaque.h"

#include "platform/graphics/RowRuns.h"

#include <algorithm>

namespace {

const cairo_user_data_key_t kKnownPixelsKey = {};
constexpr size_t kMostDrawn = 4096;

void DestroyRegion(cairo_region_t* region) {
    if (region)
        cairo_region_destroy(region);
}

// What a surface's drawing left known of its pixels since a picture's copy.
struct KnownPixels {
    cairo_region_t* opaque = cairo_region_create();
    // Copied from the picture, laid with its top left at (x, y), and not
    // drawn on since.
    cairo_region_t* copied = cairo_region_create();
    PXRowRuns picture;
    int x = 0, y = 0;
    // Boxes drawn over since, taken from copied at once when it is next
    // used: a dock's drawing draws hundreds, and each taken apart from a
    // region of as many rectangles cost more than the pixels it spared.
    std::vector<cairo_rectangle_int_t> drawn;

    void TakeDrawn() {
        if (drawn.empty())
            return;
        cairo_region_t* over = cairo_region_create_rectangles(drawn.data(), int(drawn.size()));
        cairo_region_subtract(copied, over);
        cairo_region_destroy(over);
        drawn.clear();
    }

    KnownPixels() = default;
    KnownPixels(const KnownPixels&) = delete;
    KnownPixels& operator=(const KnownPixels&) = delete;
    ~KnownPixels() {
        DestroyRegion(opaque);
        DestroyRegion(copied);
    }
    bool FromPicture(const PXRowRuns& p, int px, int py) const {
        return picture.SamePicture(p) && x == px && y == py;
    }
};

void DestroyKnownPixels(void* known) {
    delete static_cast<KnownPixels*>(known);
}

KnownPixels* KnownOf(cairo_surface_t* s) {
    return s ? static_cast<KnownPixels*>(cairo_surface_get_user_data(s, &kKnownPixelsKey))
             : nullptr;
}

// Kept only where the surface takes it: else nothing is known, which is
// always true.
KnownPixels* MadeKnown(cairo_surface_t* s) {
    if (KnownPixels* known = KnownOf(s))
        return known;
    auto* known = new KnownPixels;
    if (cairo_surface_set_user_data(s, &kKnownPixelsKey, known, DestroyKnownPixels) ==
        CAIRO_STATUS_SUCCESS)
        return known;
    delete known;
    return nullptr;
}

// The picture's region (its own coordinates) where it lies in the surface,
// within part.
cairo_region_t* LaidWithin(const cairo_region_t* own, int x, int y, const cairo_region_t* part) {
    cairo_region_t* laid = cairo_region_copy(own);
    cairo_region_translate(laid, x, y);
    cairo_region_intersect(laid, part);
    return laid;
}

// A premultiplied channel's own colour, for each alpha and channel value:
// read from a table made once, where three divisions a pixel made a themed
// dock's pass over its pixels slow (a translucent frame has millions).
class OwnColours {
public:
    OwnColours() {
        for (uint32_t alpha = 1; alpha < 256; ++alpha)
            for (uint32_t c = 0; c < 256; ++c)
                table_[alpha][c] = uint8_t(std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha));
    }
    uint32_t Of(uint32_t alpha, uint32_t channel) const { return table_[alpha][channel]; }

private:
    uint8_t table_[256][256] = {};
};

} // namespace

uint32_t PXOpaqueInOwnColour(uint32_t pixel) {
    static const OwnColours colours;
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0 || alpha == 255)
        return pixel;
    uint32_t opaque = 255u << 24;
    for (int shift : {0, 8, 16})
        opaque |= colours.Of(alpha, (pixel >> shift) & 255) << shift;
    return opaque;
}

void PXNoteCopiedPixels(cairo_surface_t* s, const cairo_rectangle_int_t& part,
                        const PXRowRuns& picture, int x, int y) {
    KnownPixels* known = s ? MadeKnown(s) : nullptr;
    if (!known || !picture.Usable())
        return PXForgetKnownOpaque(s);
    cairo_region_t* fresh = cairo_region_create_rectangle(&part);
    cairo_region_t* opaque = LaidWithin(picture.Opaque(), x, y, fresh);
    cairo_region_subtract_rectangle(known->opaque, &part);
    cairo_region_union(known->opaque, opaque);
    cairo_region_destroy(opaque);
    known->TakeDrawn();
    // One picture's copy is known at a time: what another left is forgotten.
    if (!known->FromPicture(picture, x, y)) {
        std::swap(known->copied, fresh);
        known->picture = picture;
        known->x = x, known->y = y;
    } else {
        cairo_region_union(known->copied, fresh);
    }
    cairo_region_destroy(fresh);
}

bool PXKeepsCopiedPixels(cairo_surface_t* s) {
    const KnownPixels* known = KnownOf(s);
    return known && !cairo_region_is_empty(known->copied);
}

void PXNoteDrawnOver(cairo_surface_t* s, const cairo_rectangle_int_t& box) {
    KnownPixels* known = KnownOf(s);
    if (!known || box.width <= 0 || box.height <= 0)
        return;
    known->drawn.push_back(box);
    // A surface whose pixels are never taken (not a window's) holds no more.
    if (known->drawn.size() >= kMostDrawn)
        known->TakeDrawn();
}

void PXForgetKnownOpaque(cairo_surface_t* s) {
    if (KnownOf(s))
        cairo_surface_set_user_data(s, &kKnownPixelsKey, nullptr, nullptr);
}

cairo_region_t* PXTakeKnownOpaque(cairo_surface_t* s, const cairo_region_t* area, bool makeOpaque) {
    KnownPixels* known = KnownOf(s);
    if (!known)
        return nullptr;
    cairo_region_t* opaque = std::exchange(known->opaque, nullptr);
    known->TakeDrawn();
    if (makeOpaque && area && !cairo_region_is_empty(known->copied)) {
        cairo_region_intersect(known->copied, area);
        known->picture.FillMadeOpaque(s, known->copied, known->x, known->y);
        cairo_region_t* made =
            LaidWithin(known->picture.Covered(), known->x, known->y, known->copied);
        cairo_region_union(opaque, made);
        cairo_region_destroy(made);
    }
    cairo_surface_set_user_data(s, &kKnownPixelsKey, nullptr, nullptr);
    return opaque;
}

void PXRowRegionBuilder::Row(int y, PXPixelRuns& runs) {
    if (started_ && runs == band_)
        return;
    CloseBand(y);
    band_.swap(runs);
    bandTop_ = y;
    started_ = true;
}

void PXRowRegionBuilder::CloseBand(int y) {
    for (auto [x0, x1] : band_)
        rects_.push_back({x0, bandTop_, x1 - x0, y - bandTop_});
}

cairo_region_t* PXRowRegionBuilder::Finish(int bottom) {
    CloseBand(bottom);
    band_.clear();
    return cairo_region_create_rectangles(rects_.data(), int(rects_.size()));
}
