// Pictures kept as runs of one colour along their rows.
#include "platform/graphics/RowRuns.h"

#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/KnownOpaque.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "a wide character holds one pixel");

namespace {

// Runs shorter than this on average cost more to fill one by one than the
// picture's rows cost to copy.
constexpr size_t kMinRunPixels = 32;

// Where a rectangle of user space lies in device space, as whole pixels
// (left, top, right, bottom): false where an edge cuts through pixels.
bool WholeBox(cairo_t* cr, CGRect rect, int box[4]) {
    double device[4];
    if (!PXCGWholeDeviceBox(cr, rect, device))
        return false;
    for (int i = 0; i < 4; ++i)
        box[i] = int(std::lround(device[i]));
    return true;
}

// Whether the context draws the layer's pixels unchanged: copied, opaque,
// without shadow or mask, into an image of 32-bit pixels, turned only as a
// context flips y.
bool CopiesPlainly(const CGContext* c) {
    if (!c || c->kind != PXCGKind::Context || !c->cr || c->gs.blend != kCGBlendModeCopy ||
        c->gs.alpha < 1 || c->gs.shadow || c->gs.mask)
        return false;
    // The runs are written at the surface's own pixels: a surface that moves
    // or scales what is drawn into it is left to cairo.
    int dx = 0, dy = 0;
    if (!PXCGPixelSurface(c->surface, &dx, &dy) || dx != 0 || dy != 0)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(c->cr, &m);
    return m.xx == 1 && m.yy == -1 && m.xy == 0 && m.yx == 0;
}

// The wholly opaque stretches of a row's runs, those side by side joined.
void OpaqueStretches(const std::vector<PXRowRuns::Run>& runs, size_t first, PXPixelRuns& out) {
    out.clear();
    for (size_t i = first; i < runs.size(); ++i) {
        const PXRowRuns::Run& run = runs[i];
        if (run.pixel >> 24 == 0xff)
            PXAppendRun(out, run.x, run.x + run.width);
    }
}

// The pixels of part were copied from the picture laid at box: those of
// its opaque ones are known opaque, unless the context's pixels are out
// to be written directly.
void NoteCopied(CGContextRef c, const cairo_rectangle_int_t& part, const int box[4],
                const cairo_region_t* picture) {
    if (c->dataExposed) {
        PXForgetKnownOpaque(c->surface);
        return;
    }
    cairo_region_t* opaque = cairo_region_copy(picture);
    cairo_region_translate(opaque, box[0], box[1]);
    PXNoteCopiedPixels(c->surface, part, opaque);
    cairo_region_destroy(opaque);
}

} // namespace

PXRowRuns PXRowRuns::FromLayer(CGLayerRef layer) {
    PXRowRuns r;
    if (!layer || !layer->context || !layer->context->surface)
        return r;
    cairo_surface_t* s = layer->context->surface;
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    if (!data || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return r;
    const size_t most = size_t(width) * size_t(height) / kMinRunPixels;
    PXRowRegionBuilder opaque;
    PXPixelRuns stretches;
    for (int y = 0; y < height; ++y) {
        const size_t first = r.runs_.size();
        r.rowStarts_.push_back(first);
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width;) {
            int end = x + 1;
            while (end < width && row[end] == row[x])
                ++end;
            r.runs_.push_back({x, end - x, row[x]});
            x = end;
        }
        if (r.runs_.size() > most) {
            cairo_region_destroy(opaque.Finish(y));
            return PXRowRuns();
        }
        OpaqueStretches(r.runs_, first, stretches);
        opaque.Row(y, stretches);
    }
    r.opaque_.reset(opaque.Finish(height), cairo_region_destroy);
    r.rowStarts_.push_back(r.runs_.size());
    r.width_ = width, r.height_ = height;
    return r;
}

// Fills the target's pixels in the box (the picture's own coordinates) from
// the runs; target points at the picture's top left.
void PXRowRuns::FillRows(uint32_t* target, int stride, int left, int top, int right,
                         int bottom) const {
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(target) +
                                                    ptrdiff_t(y) * stride);
        for (size_t i = rowStarts_[size_t(y)]; i < rowStarts_[size_t(y) + 1]; ++i) {
            const Run& run = runs_[i];
            const int from = std::max(run.x, left), to = std::min(run.x + run.width, right);
            // The C library's wide fill stores many pixels at a time; a
            // plain loop stores one (a whole dock's frame is millions).
            if (from < to)
                std::wmemset(reinterpret_cast<wchar_t*>(row + from), wchar_t(run.pixel),
                             size_t(to - from));
        }
    }
}

bool PXRowRuns::CopyInto(CGContextRef c, CGRect rect) const {
    if (!Usable() || !CopiesPlainly(c))
        return false;
    int box[4];
    if (!WholeBox(c->cr, rect, box) || box[2] - box[0] != width_ || box[3] - box[1] != height_ ||
        box[0] < 0 || box[1] < 0 || box[2] > cairo_image_surface_get_width(c->surface) ||
        box[3] > cairo_image_surface_get_height(c->surface))
        return false;
    std::vector<int> parts;
    if (!PXCGWholeClipBoxes(c->cr, &parts))
        return false;
    PXCGContextPrepare(c);
    cairo_surface_t* s = c->surface;
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    auto* origin =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + ptrdiff_t(box[1]) * stride) +
        box[0];
    for (size_t i = 0; i < parts.size(); i += 4) {
        // The part within the picture, in the picture's own coordinates.
        const int left = std::max(parts[i], box[0]) - box[0];
        const int top = std::max(parts[i + 1], box[1]) - box[1];
        const int right = std::min(parts[i + 2], box[2]) - box[0];
        const int bottom = std::min(parts[i + 3], box[3]) - box[1];
        if (left >= right || top >= bottom)
            continue;
        FillRows(origin, stride, left, top, right, bottom);
        cairo_surface_mark_dirty_rectangle(s, left + box[0], top + box[1], right - left,
                                           bottom - top);
        NoteCopied(c, {left + box[0], top + box[1], right - left, bottom - top}, box,
                   opaque_.get());
    }
    return true;
}
