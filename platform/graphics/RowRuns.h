// A picture whose rows are each a few runs of one colour, kept as those
// runs: a dock's frame is plain along its rows (a gradient runs across
// them), and copying it from runs writes the target's pixels without reading
// a picture of the whole window's size, which after the program waited (for
// the X server, say) is no longer in the processor's caches.
#pragma once

#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PXRowRuns {
public:
    // The layer's pixels as runs; none (Usable() false) where they would not
    // save reading the picture: runs too short on average.
    static PXRowRuns FromLayer(CGLayerRef layer);
    bool Usable() const { return rows_ != nullptr; }

    // Replaces the pixels in rect within the context's clip by the
    // picture's, as drawing the layer in rect with the copy blend mode does;
    // false (nothing drawn) where that would not be a plain copy of its
    // pixels (a scale, a part-pixel edge or clip, alpha, a shadow or mask).
    // The picture's opaque pixels copied are noted known opaque, and all it
    // copied noted as the picture's.
    bool CopyInto(CGContextRef c, CGRect rect) const;

    // Writes the pixels of area (the surface's pixels, within the picture
    // laid with its top left at (x, y)) as the picture's made wholly opaque
    // in their own colours: what a window that cannot blend makes of them.
    void FillMadeOpaque(struct _cairo_surface* s, const struct _cairo_region* area, int x,
                        int y) const;

    // The picture's wholly opaque pixels, and those it covers at all, in its
    // own coordinates; null for runs not usable.
    const struct _cairo_region* Opaque() const { return rows_ ? rows_->opaque.get() : nullptr; }
    const struct _cairo_region* Covered() const { return rows_ ? rows_->covered.get() : nullptr; }
    // Whether both are the runs of one picture kept.
    bool SamePicture(const PXRowRuns& other) const { return rows_ == other.rows_; }

    // One colour along a row, from x on for width pixels, and that colour
    // made wholly opaque.
    struct Run {
        int x, width;
        uint32_t pixel, opaque;
    };

private:
    // Fills the target's pixels in the box (the picture's own coordinates)
    // from the runs, with their own pixels or those made opaque; target
    // points at the picture's top left.
    void FillRows(uint32_t* target, int stride, const int box[4], bool madeOpaque) const;
    static uint32_t* Origin(struct _cairo_surface* s, int x, int y);

    // Shared by the copies of the runs: a surface's note of what it copied
    // holds them while the picture itself may be dropped.
    struct Rows {
        int width = 0, height = 0;
        std::vector<Run> runs;
        std::vector<size_t> rowStarts; // where each row's runs begin, and the end
        // The picture's wholly opaque pixels, which a copy leaves known
        // opaque, and those not clear, which made opaque are opaque.
        std::shared_ptr<struct _cairo_region> opaque, covered;
    };
    std::shared_ptr<const Rows> rows_;
};
