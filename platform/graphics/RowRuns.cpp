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

// The stretches of a row's runs whose pixels pass keep (wholly opaque, or
// not clear), those side by side joined.
template <typename Keep>
void Stretches(const std::vector<PXRowRuns::Run>& runs, size_t first, Keep keep, PXPixelRuns& out) {
    out.clear();
    for (size_t i = first; i < runs.size(); ++i)
        if (keep(runs[i].pixel))
            PXAppendRun(out, runs[i].x, runs[i].x + runs[i].width);
}

// The region of a picture's pixels that pass keep, built row by row.
class StretchRegion {
public:
    template <typename Keep>
    void Row(int y, const std::vector<PXRowRuns::Run>& runs, size_t first, Keep keep) {
        Stretches(runs, first, keep, stretches_);
        rows_.Row(y, stretches_);
    }
    std::shared_ptr<struct _cairo_region> Finish(int bottom) {
        return {rows_.Finish(bottom), cairo_region_destroy};
    }

private:
    PXRowRegionBuilder rows_;
    PXPixelRuns stretches_;
};

bool PixelWhollyOpaque(uint32_t pixel) {
    return pixel >> 24 == 0xff;
}
bool PixelCovered(uint32_t pixel) {
    return pixel >> 24 != 0;
}

// The pixels of part were copied from the picture laid at box: they are
// noted as its own, unless the context's pixels are out to be written
// directly.
void NoteCopied(CGContextRef c, const cairo_rectangle_int_t& part, const int box[4],
                const PXRowRuns& picture) {
    if (c->dataExposed)
        PXForgetKnownOpaque(c->surface);
    else
        PXNoteCopiedPixels(c->surface, part, picture, box[0], box[1]);
}

// A row's runs of one colour, from left to right.
void RunsOfRow(const uint32_t* row, int width, std::vector<PXRowRuns::Run>& runs) {
    for (int x = 0; x < width;) {
        int end = x + 1;
        while (end < width && row[end] == row[x])
            ++end;
        runs.push_back({x, end - x, row[x], PXOpaqueInOwnColour(row[x])});
        x = end;
    }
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
    auto rows = std::make_shared<Rows>();
    StretchRegion opaque, covered;
    for (int y = 0; y < height; ++y) {
        const size_t first = rows->runs.size();
        rows->rowStarts.push_back(first);
        RunsOfRow(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)), width,
                  rows->runs);
        if (rows->runs.size() > most)
            return r;
        opaque.Row(y, rows->runs, first, PixelWhollyOpaque);
        covered.Row(y, rows->runs, first, PixelCovered);
    }
    rows->opaque = opaque.Finish(height);
    rows->covered = covered.Finish(height);
    rows->rowStarts.push_back(rows->runs.size());
    rows->width = width, rows->height = height;
    r.rows_ = std::move(rows);
    return r;
}

void PXRowRuns::FillRows(uint32_t* target, int stride, const int box[4], bool madeOpaque) const {
    const int left = box[0], right = box[2];
    for (int y = box[1]; y < box[3]; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(target) +
                                                    ptrdiff_t(y) * stride);
        for (size_t i = rows_->rowStarts[size_t(y)]; i < rows_->rowStarts[size_t(y) + 1]; ++i) {
            const Run& run = rows_->runs[i];
            const int from = std::max(run.x, left), to = std::min(run.x + run.width, right);
            // The C library's wide fill stores many pixels at a time; a
            // plain loop stores one (a whole dock's frame is millions).
            if (from < to)
                std::wmemset(reinterpret_cast<wchar_t*>(row + from),
                             wchar_t(madeOpaque ? run.opaque : run.pixel), size_t(to - from));
        }
    }
}

// The surface's first pixel and the picture's top left in it.
uint32_t* PXRowRuns::Origin(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       ptrdiff_t(y) * cairo_image_surface_get_stride(s)) +
           x;
}

bool PXRowRuns::CopyInto(CGContextRef c, CGRect rect) const {
    if (!Usable() || !CopiesPlainly(c))
        return false;
    int box[4];
    if (!WholeBox(c->cr, rect, box) || box[2] - box[0] != rows_->width ||
        box[3] - box[1] != rows_->height || box[0] < 0 || box[1] < 0 ||
        box[2] > cairo_image_surface_get_width(c->surface) ||
        box[3] > cairo_image_surface_get_height(c->surface))
        return false;
    std::vector<int> parts;
    if (!PXCGWholeClipBoxes(c->cr, &parts))
        return false;
    PXCGContextPrepare(c);
    cairo_surface_t* s = c->surface;
    cairo_surface_flush(s);
    uint32_t* origin = Origin(s, box[0], box[1]);
    for (size_t i = 0; i < parts.size(); i += 4) {
        // The part within the picture, in the picture's own coordinates.
        const int own[4] = {
            std::max(parts[i], box[0]) - box[0], std::max(parts[i + 1], box[1]) - box[1],
            std::min(parts[i + 2], box[2]) - box[0], std::min(parts[i + 3], box[3]) - box[1]};
        if (own[0] >= own[2] || own[1] >= own[3])
            continue;
        FillRows(origin, cairo_image_surface_get_stride(s), own, false);
        const cairo_rectangle_int_t part{own[0] + box[0], own[1] + box[1], own[2] - own[0],
                                         own[3] - own[1]};
        cairo_surface_mark_dirty_rectangle(s, part.x, part.y, part.width, part.height);
        NoteCopied(c, part, box, *this);
    }
    return true;
}

void PXRowRuns::FillMadeOpaque(cairo_surface_t* s, const cairo_region_t* area, int x, int y) const {
    if (!Usable())
        return;
    cairo_surface_flush(s);
    uint32_t* origin = Origin(s, x, y);
    const cairo_rectangle_int_t picture{x, y, rows_->width, rows_->height};
    for (int i = 0, n = cairo_region_num_rectangles(area); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(area, i, &r);
        const int own[4] = {std::max(r.x, picture.x) - x, std::max(r.y, picture.y) - y,
                            std::min(r.x + r.width, picture.x + picture.width) - x,
                            std::min(r.y + r.height, picture.y + picture.height) - y};
        if (own[0] >= own[2] || own[1] >= own[3])
            continue;
        FillRows(origin, cairo_image_surface_get_stride(s), own, true);
        cairo_surface_mark_dirty_rectangle(s, own[0] + x, own[1] + y, own[2] - own[0],
                                           own[3] - own[1]);
    }
}
