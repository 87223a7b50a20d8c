// The pixels of an image surface known to be wholly opaque without reading
// them: those last written by copying a picture's opaque pixels (a dock's
// kept frame), and drawn on since only with the over operator, which leaves
// an opaque pixel opaque. A window that cannot blend reads its opaque
// pixels after each drawing; the ones known here it passes by, which for a
// dock whose frame is copied whole is nearly all of its image. Whatever may
// leave a pixel less than opaque (another operator, clearing, the pixels
// handed out to be written directly) forgets them all.
#pragma once

#include <cairo.h>
#include <utility>
#include <vector>

// Runs of pixels along a row: [first, past the last).
using PXPixelRuns = std::vector<std::pair<int, int>>;

// Adds the run [x0, x1) after the last of runs, joined to it where they
// touch: runs built from left to right stay as few as their pixels allow.
inline void PXAppendRun(PXPixelRuns& runs, int x0, int x1) {
    if (!runs.empty() && runs.back().second == x0)
        runs.back().second = x1;
    else
        runs.emplace_back(x0, x1);
}

// A region made from the runs of rows given from the top down, in one step
// at the end (uniting run by run costs time in the square of the height);
// rows alike one after another become one band.
class PXRowRegionBuilder {
public:
    // The runs of row y (taken: runs is left with others), the row after
    // the one given last.
    void Row(int y, PXPixelRuns& runs);
    // The region, the last row given ending above bottom.
    cairo_region_t* Finish(int bottom);

private:
    void CloseBand(int y);
    std::vector<cairo_rectangle_int_t> rects_;
    PXPixelRuns band_;
    int bandTop_ = 0;
    bool started_ = false;
};

// The pixels in part (device pixels) were just replaced: those of opaque
// within part by wholly opaque ones, the rest by others.
void PXNoteCopiedPixels(cairo_surface_t* s, const cairo_rectangle_int_t& part,
                        const cairo_region_t* opaque);

// Nothing of the surface is known opaque any longer.
void PXForgetKnownOpaque(cairo_surface_t* s);

// The pixels known opaque, which the caller owns, forgotten on the surface;
// null where none are known.
cairo_region_t* PXTakeKnownOpaque(cairo_surface_t* s);
