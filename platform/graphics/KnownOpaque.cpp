// Pixels known opaque, kept with their surface.
#include "platform/graphics/KnownOpaque.h"

namespace {

// Cairo tells user data apart by the key's address, so its contents do not matter.
const cairo_user_data_key_t kKnownOpaqueKey = {};

void DestroyKnownRegion(void* region) {
    cairo_region_destroy(static_cast<cairo_region_t*>(region));
}

cairo_region_t* KnownOpaqueOf(cairo_surface_t* s) {
    return static_cast<cairo_region_t*>(cairo_surface_get_user_data(s, &kKnownOpaqueKey));
}

} // namespace

void PXNoteCopiedPixels(cairo_surface_t* s, const cairo_rectangle_int_t& part,
                        const cairo_region_t* opaque) {
    if (!s)
        return;
    cairo_region_t* known = KnownOpaqueOf(s);
    cairo_region_t* fresh = cairo_region_create_rectangle(&part);
    cairo_region_intersect(fresh, opaque);
    if (known) {
        // The whole part is taken out before the fresh pixels go in, so older knowledge of it is
        // dropped. Along a row, known 0 to 10, part 4 to 8 and opaque 4 to 6 leave 0 to 6 and 8 to
        // 10.
        cairo_region_subtract_rectangle(known, &part);
        cairo_region_union(known, fresh);
        cairo_region_destroy(fresh);
        return;
    }
    // Kept only where the surface takes it: else nothing is known, which is
    // always true.
    if (cairo_surface_set_user_data(s, &kKnownOpaqueKey, fresh, DestroyKnownRegion) !=
        CAIRO_STATUS_SUCCESS)
        cairo_region_destroy(fresh);
}

void PXForgetKnownOpaque(cairo_surface_t* s) {
    if (s && KnownOpaqueOf(s))
        cairo_surface_set_user_data(s, &kKnownOpaqueKey, nullptr, nullptr);
}

cairo_region_t* PXTakeKnownOpaque(cairo_surface_t* s) {
    cairo_region_t* known = s ? KnownOpaqueOf(s) : nullptr;
    if (!known)
        return nullptr;
    // Clearing the user data runs DestroyKnownRegion, which drops the surface's reference; this
    // one keeps the region alive for the caller.
    cairo_region_reference(known);
    cairo_surface_set_user_data(s, &kKnownOpaqueKey, nullptr, nullptr);
    return known;
}

void PXRowRegionBuilder::Row(int y, PXPixelRuns& runs) {
    // A row like the last just lengthens the open band. Rows 5 to 7 with the run [2, 6), then a
    // different row 8, give one rectangle at (2, 5), 4 wide and 3 high.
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
