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
    bool Usable() const { return !rowStarts_.empty(); }

    // Replaces the pixels in rect within the context's clip by the
    // picture's, as drawing the layer in rect with the copy blend mode does;
    // false (nothing drawn) where that would not be a plain copy of its
    // pixels (a scale, a part-pixel edge or clip, alpha, a shadow or mask).
    // The picture's opaque pixels copied are noted known opaque.
    bool CopyInto(CGContextRef c, CGRect rect) const;

    // One colour along a row, from x on for width pixels.
    struct Run {
        int x, width;
        uint32_t pixel;
    };

private:
    void FillRows(uint32_t* target, int stride, int left, int top, int right, int bottom) const;

    int width_ = 0, height_ = 0;
    std::vector<Run> runs_;
    std::vector<size_t> rowStarts_; // where each row's runs begin, and the end
    // The picture's wholly opaque pixels, which a copy leaves known opaque.
    std::shared_ptr<struct _cairo_region> opaque_;
};
