// What is known of an image surface's pixels without reading them.
// Those last written by copying a picture (a dock's kept frame) and drawn on
// since only with the over operator, which leaves an opaque pixel opaque, are
// known opaque where the picture's were. Those copied and not drawn on at all
// since are known to be the picture's own, so that a window that cannot
// blend takes each made opaque in its own colour from the picture, kept so
// made, instead of reading and making it again: a dock's translucent frame
// (its inactive look) is nearly all of its image. Every drawing after the
// copy forgets what it may have drawn over (its extents in device pixels);
// whatever may leave a pixel less than opaque (another operator, clearing,
// the pixels handed out to be written directly) forgets it all.
#pragma once

#include <cairo.h>
#include <cstdint>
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

class PXRowRuns;

// A premultiplied pixel made wholly opaque in its own colour; a clear one
// stays clear.
uint32_t PXOpaqueInOwnColour(uint32_t pixel);

// The pixels in part (device pixels) were just replaced by the picture's,
// laid with its top left at (x, y): those of its opaque pixels by wholly
// opaque ones.
void PXNoteCopiedPixels(cairo_surface_t* s, const cairo_rectangle_int_t& part,
                        const PXRowRuns& picture, int x, int y);

// Whether the surface keeps pixels copied from a picture and not drawn on
// since (a drawing then notes where it draws).
bool PXKeepsCopiedPixels(cairo_surface_t* s);

// A drawing may have changed the pixels within box (device pixels): they
// are no longer known to be a picture's own.
void PXNoteDrawnOver(cairo_surface_t* s, const cairo_rectangle_int_t& box);

// Nothing of the surface is known any longer.
void PXForgetKnownOpaque(cairo_surface_t* s);

// The pixels known opaque, which the caller owns, all forgotten on the
// surface; null where none are known. With makeOpaque, the pixels within
// area still as a picture's copy left them are first made wholly opaque in
// their own colour (a clear one stays clear), and those made so are known
// opaque too.
cairo_region_t* PXTakeKnownOpaque(cairo_surface_t* s, const cairo_region_t* area = nullptr,
                                  bool makeOpaque = false);
