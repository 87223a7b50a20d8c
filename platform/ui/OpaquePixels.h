// The rows of the image of a window that cannot blend: which of its pixels
// are opaque (alpha at least one half), as runs along each row, for the
// window's shape; and the covered pixels made wholly opaque first, in their
// own colours, so that the drawing shows whole where the window cannot
// blend it with what lies behind.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/KnownOpaque.h"

// The runs of the row's opaque pixels from left to right (premultiplied
// pixels, alpha in the top byte).
void PXOpaqueRowRuns(const UInt32* row, int left, int right, PXPixelRuns& runs);

// Makes each pixel from left to right that is covered at all wholly opaque
// in its own colour (one left clear stays clear) and gives the runs of the
// opaque pixels that makes, in the same pass over the row.
void PXMakeRowOpaque(UInt32* row, int left, int right, PXPixelRuns& runs);

// The row's opaque runs as PXMakeRowOpaque gives them (made opaque too where
// makeOpaque) or PXOpaqueRowRuns does, passing by the pixels of known
// (sorted runs within the row) which are known wholly opaque already.
void PXRowRunsAround(UInt32* row, int left, int right, const PXPixelRuns& known, bool makeOpaque,
                     PXPixelRuns& runs);

// A region's runs along each row, asked for from the top down.
class PXRegionRows {
public:
    // Within left and right; a null region has none.
    PXRegionRows(const cairo_region_t* region, int left, int right);
    // The runs of row y, which is at or below the row asked for last.
    const PXPixelRuns& At(int y);

private:
    std::vector<cairo_rectangle_int_t> rects_;
    size_t band_ = 0; // the first rectangle of the band the runs are of
    bool built_ = false;
    PXPixelRuns runs_;
    const PXPixelRuns none_;
};
