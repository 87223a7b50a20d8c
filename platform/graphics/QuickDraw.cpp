// Ports and regions: the current port, pixel and window ports with their
// dirty areas, Core Graphics contexts on ports, and regions as sets of
// rectangles.
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/KnownOpaque.h"
#include "platform/graphics/PortsPrivate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Keeps a set of live ports and checks handles against it, so that a call on a disposed or null
// port does nothing or returns an error. A pixel port draws into its own cairo surface, while a
// window's port borrows the window's image and passes on each changed area, shifted by its origin.
// Changes gather in the port's dirty region until a flush takes them off. Regions wrap cairo
// regions: most operations build a new one and swap it in. A context from QDBeginCGContext is to
// be ended with QDEndCGContext.
GrafPtr gCurrentPort = nullptr;
std::set<GrafPtr>& LivePorts() {
    static std::set<GrafPtr> ports;
    return ports;
}

// The pointer is looked up by value, so a port taken out of the set fails the test without its
// memory being read.
bool Valid(GrafPtr p) {
    return p && LivePorts().count(p);
}

cairo_rectangle_int_t ToCairo(const Rect& r) {
    cairo_rectangle_int_t c{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // An empty or inverted rectangle becomes all zeros, so callers need to test the width alone:
    // left 10, right 4 gives width 0, and so does a rectangle of no height.
    if (c.width <= 0 || c.height <= 0)
        c = {0, 0, 0, 0};
    return c;
}

Rect FromCairo(const cairo_rectangle_int_t& c) {
    return Rect{SInt16(c.y), SInt16(c.x), SInt16(c.y + c.height), SInt16(c.x + c.width)};
}

int PortWidth(GrafPtr p) {
    return p->bounds.right - p->bounds.left;
}
int PortHeight(GrafPtr p) {
    return p->bounds.bottom - p->bounds.top;
}

// Tells the window that an area of the port (port coordinates) changed.
void PortChanged(GrafPtr port, const cairo_region_t* area) {
    // The window wants surface coordinates. With the port at the surface's corner they are the
    // port's own, and the copy can be spared.
    if (port->originH == 0 && port->originV == 0) {
        PXWindowPortChanged(port->window, area);
        return;
    }
    cairo_region_t* moved = cairo_region_copy(area);
    cairo_region_translate(moved, port->originH, port->originV);
    PXWindowPortChanged(port->window, moved);
    cairo_region_destroy(moved);
}

// Takes over the caller's reference to surface, which PXDisposePort later drops; null for a
// window's port.
GrafPtr NewPort(const Rect& bounds, cairo_surface_t* surface) {
    auto* p = new OpaqueGrafPtr;
    p->bounds = bounds;
    p->surface = surface;
    p->dirty = cairo_region_create();
    LivePorts().insert(p);
    return p;
}

} // namespace

// ---- Ports --------------------------------------------------------------------

void GetPort(GrafPtr* port) {
    if (port)
        *port = Valid(gCurrentPort) ? gCurrentPort : nullptr;
}

void SetPort(GrafPtr port) {
    gCurrentPort = Valid(port) ? port : nullptr;
}

Boolean IsValidPort(CGrafPtr port) {
    return Valid(port);
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    if (!bounds)
        return nullptr;
    *bounds = Valid(port) ? port->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

Point PXGetPortGlobalOrigin(CGrafPtr port) {
    if (!Valid(port) || !port->window)
        return Point{0, 0};
    // Only a window has a place on the screen. A content port adds its inset: a surface at h 200
    // with originH 5 gives 205.
    Point surface = PXWindowSurfaceOrigin(port->window);
    return Point{SInt16(surface.v + port->originV), SInt16(surface.h + port->originH)};
}

CGrafPtr PXCreatePixelPort(const Rect* bounds, void* pixels, long rowBytes) {
    if (!bounds)
        return nullptr;
    int w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
    if (w <= 0 || h <= 0)
        return nullptr;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    unsigned char* owned = nullptr;
    if (!pixels) {
        // Zeroed memory makes a port without given pixels start fully transparent.
        owned = static_cast<unsigned char*>(calloc(size_t(h), size_t(stride)));
        if (!owned)
            return nullptr;
        pixels = owned;
        // Cairo needs rows that hold the full width and lie on 4-byte boundaries: at width 10, a
        // rowBytes of 36 or 42 is refused and 48 is accepted.
        rowBytes = stride;
    } else if (rowBytes < stride || rowBytes % 4 != 0) {
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, w, h, int(rowBytes));
    // Cairo reports failure through the surface's status, not a null pointer. On this path owned
    // is null when the caller gave the pixels, and freeing it then does nothing.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        free(owned);
        return nullptr;
    }
    GrafPtr p = NewPort(*bounds, s);
    p->ownedPixels = owned;
    return p;
}

CGrafPtr PXCreateWindowPort(WindowRef window, int width, int height) {
    GrafPtr p = NewPort(Rect{0, 0, SInt16(height), SInt16(width)}, nullptr);
    p->window = window;
    return p;
}

void PXSetWindowPortArea(CGrafPtr port, int originH, int originV, int width, int height) {
    if (!Valid(port))
        return;
    port->originH = originH;
    port->originV = originV;
    // Negative sizes become 0. The bounds of a window's port start at (0, 0), which PortChanged
    // relies on, as it adds the origin alone.
    port->bounds = Rect{0, 0, SInt16(std::max(height, 0)), SInt16(std::max(width, 0))};
}

cairo_surface_t* PXPortSurface(CGrafPtr port) {
    if (!Valid(port))
        return nullptr;
    // The image is asked for each time and not kept in the port, since the window may make or
    // fetch it anew.
    return port->window ? PXWindowImage(port->window) : port->surface;
}

cairo_t* PXCreatePortCairo(CGrafPtr port) {
    cairo_surface_t* surface = PXPortSurface(port);
    if (!surface)
        return nullptr;
    // Whoever draws through it may use any operator.
    PXForgetKnownOpaque(surface);
    cairo_t* cr = cairo_create(surface);
    // The clip is set while (0, 0) is the port's corner in the surface; only then are the bounds
    // taken off. With bounds.left 10 and originH 0, drawing at x 10 lands on pixel column 0.
    cairo_translate(cr, port->originH, port->originV);
    cairo_rectangle(cr, 0, 0, PortWidth(port), PortHeight(port));
    cairo_clip(cr);
    cairo_translate(cr, -port->bounds.left, -port->bounds.top);
    return cr;
}

void PXDisposePort(CGrafPtr port) {
    if (!Valid(port))
        return;
    // Out of the set first, so the port no longer counts as valid while it is taken apart.
    LivePorts().erase(port);
    if (gCurrentPort == port)
        gCurrentPort = nullptr;
    if (port->surface) {
        // A surface something else still holds stays usable for it.
        if (cairo_surface_get_reference_count(port->surface) == 1)
            cairo_surface_finish(port->surface);
        cairo_surface_destroy(port->surface);
    }
    cairo_region_destroy(port->dirty);
    // Comes after the surface that points into this memory is let go. Null when the caller
    // supplied the pixels, which stay the caller's.
    free(port->ownedPixels);
    delete port;
}

void* PXGetPortPixels(CGrafPtr port) {
    if (!Valid(port) || port->window)
        return nullptr;
    // Cairo may hold drawing back; flushing brings it into memory before the pixels are read or
    // written directly.
    cairo_surface_flush(port->surface);
    return cairo_image_surface_get_data(port->surface);
}

long PXGetPortRowBytes(CGrafPtr port) {
    // Unlike PXGetPortPixels this answers for a window's port too, and may cause its image to be
    // made.
    cairo_surface_t* surface = PXPortSurface(port);
    return surface ? cairo_image_surface_get_stride(surface) : 0;
}

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
    if (!context)
        return paramErr;
    *context = nullptr;
    if (!Valid(port))
        return paramErr;
    if (!port->window)
        cairo_surface_mark_dirty(port->surface); // pixels may have been written directly
    *context = PXCGContextCreateForSurfaceArea(PXPortSurface(port), port->originH, port->originV,
                                               PortWidth(port), PortHeight(port));
    return *context ? noErr : memFullErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
    if (!context)
        return paramErr;
    // The context is released before the port is looked at, so it is given back even when the port
    // was disposed of in between; the result then is paramErr.
    CGContextFlush(*context);
    CGContextRelease(*context);
    *context = nullptr;
    return Valid(port) ? noErr : paramErr;
}

OSStatus QDAddRectToDirtyRegion(CGrafPtr port, const Rect* bounds) {
    if (!Valid(port) || !bounds)
        return paramErr;
    cairo_rectangle_int_t r = ToCairo(*bounds);
    // Pixel ports keep no dirty area, as there is no window to bring up to date; that counts as
    // success.
    if (!port->window || r.width == 0)
        return noErr;
    // Noted twice: in the port, for the next flush and for QDIsPortBufferDirty, and with the
    // window at once.
    cairo_region_union_rectangle(port->dirty, &r);
    cairo_region_t* area = cairo_region_create_rectangle(&r);
    PortChanged(port, area);
    cairo_region_destroy(area);
    return noErr;
}

OSStatus QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle region) {
    if (!Valid(port) || !region)
        return paramErr;
    if (!port->window || cairo_region_is_empty(region->region))
        return noErr;
    cairo_region_union(port->dirty, region->region);
    PortChanged(port, region->region);
    return noErr;
}

Boolean QDIsPortBufferDirty(CGrafPtr port) {
    return Valid(port) && !cairo_region_is_empty(port->dirty);
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
    if (!Valid(port))
        return;
    if (port->window) {
        // Without a region the whole dirty area is passed on. The window must hear of the area
        // before it is asked to put its changed pixels.
        PortChanged(port, region ? region->region : port->dirty);
        PXWindowPutChangedPixels(port->window);
    }
    // Only what was flushed is taken off: with columns 0 to 100 dirty, flushing 0 to 40 leaves 40
    // to 100. Without a region the dirty area is subtracted from itself and ends empty.
    if (region)
        cairo_region_subtract(port->dirty, region->region);
    else
        cairo_region_subtract(port->dirty, port->dirty);
}

void LocalToGlobal(Point* pt) {
    if (!pt || !Valid(gCurrentPort))
        return;
    Point o = PXGetPortGlobalOrigin(gCurrentPort);
    // Bounds that do not start at 0 count too: in a pixel port with bounds.left 10, h 15 becomes
    // 5. GlobalToLocal undoes exactly this. Without a valid current port the point is left as it
    // is.
    pt->h = SInt16(pt->h + o.h - gCurrentPort->bounds.left);
    pt->v = SInt16(pt->v + o.v - gCurrentPort->bounds.top);
}

void GlobalToLocal(Point* pt) {
    if (!pt || !Valid(gCurrentPort))
        return;
    Point o = PXGetPortGlobalOrigin(gCurrentPort);
    pt->h = SInt16(pt->h - o.h + gCurrentPort->bounds.left);
    pt->v = SInt16(pt->v - o.v + gCurrentPort->bounds.top);
}

// ---- Regions ------------------------------------------------------------------

namespace {
bool R(RgnHandle r) {
    return r && r->region;
}
// Takes ownership of with. The old region is destroyed here, so whatever is computed from it has
// to be finished before the call.
void Replace(RgnHandle dst, cairo_region_t* with) {
    cairo_region_destroy(dst->region);
    dst->region = with;
}
} // namespace

RgnHandle NewRgn() {
    return new OpaqueRgnHandle{cairo_region_create()};
}

void DisposeRgn(RgnHandle rgn) {
    if (!rgn)
        return;
    cairo_region_destroy(rgn->region);
    delete rgn;
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
    if (R(src) && R(dst) && src != dst)
        Replace(dst, cairo_region_copy(src->region));
}

void PXGetPortDirtyRegion(CGrafPtr port, RgnHandle region) {
    if (!R(region))
        return;
    // An invalid port empties the region, so the caller does not go on with what it held before.
    Replace(region, Valid(port) ? cairo_region_copy(port->dirty) : cairo_region_create());
}

void SetEmptyRgn(RgnHandle rgn) {
    if (R(rgn))
        Replace(rgn, cairo_region_create());
}

void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    Rect r{top, left, bottom, right};
    RectRgn(rgn, &r);
}

void RectRgn(RgnHandle rgn, const Rect* r) {
    if (!R(rgn) || !r)
        return;
    cairo_rectangle_int_t c = ToCairo(*r);
    Replace(rgn, c.width ? cairo_region_create_rectangle(&c) : cairo_region_create());
}

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
    if (R(rgn))
        cairo_region_translate(rgn->region, dh, dv);
}

namespace {
// Erodes (grow false) or dilates the region by n pixels along one axis.
cairo_region_t* Morph(const cairo_region_t* src, int n, bool horizontal, bool grow) {
    cairo_region_t* out = cairo_region_copy(src);
    // Each shift from -n to n is needed, not just the outer two: growing a thin shape would
    // otherwise leave gaps, and shrinking would miss narrow holes. For columns 10 to 20 and n 2,
    // growing gives 8 to 22 and shrinking 12 to 18. The cost is 2n region copies.
    for (int k = -n; k <= n; ++k) {
        if (k == 0)
            continue;
        cairo_region_t* s = cairo_region_copy(src);
        cairo_region_translate(s, horizontal ? k : 0, horizontal ? 0 : k);
        if (grow)
            cairo_region_union(out, s);
        else
            cairo_region_intersect(out, s);
        cairo_region_destroy(s);
    }
    return out;
}
} // namespace

void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
    if (!R(rgn))
        return;
    // Positive amounts shrink and negative ones grow. The vertical step works on the result of the
    // horizontal one, so corners are grown or shrunk as by a box.
    if (dh)
        Replace(rgn, Morph(rgn->region, std::abs(dh), true, dh < 0));
    if (dv)
        Replace(rgn, Morph(rgn->region, std::abs(dv), false, dv < 0));
}

namespace {
// dst becomes a combined with b by op; a, b and dst may be the same region.
void Combine(RgnHandle a, RgnHandle b, RgnHandle dst,
             cairo_status_t (*op)(cairo_region_t*, const cairo_region_t*)) {
    if (!R(a) || !R(b) || !R(dst))
        return;
    // Working on a copy leaves a, b and dst untouched until op has read them, which is what lets
    // them be the same handle.
    cairo_region_t* r = cairo_region_copy(a->region);
    op(r, b->region);
    Replace(dst, r);
}
} // namespace

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Combine(a, b, dst, cairo_region_union);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Combine(a, b, dst, cairo_region_intersect);
}

// The order matters here, unlike in the other combinations: what is left is a without b.
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Combine(a, b, dst, cairo_region_subtract);
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Combine(a, b, dst, cairo_region_xor);
}

Boolean EmptyRgn(RgnHandle rgn) {
    // A null handle counts as empty, while EqualRgn finds it equal to nothing, not even another
    // null.
    return !R(rgn) || cairo_region_is_empty(rgn->region);
}

Boolean EqualRgn(RgnHandle a, RgnHandle b) {
    return R(a) && R(b) && cairo_region_equal(a->region, b->region);
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
    // Right and bottom edges lie outside: in a region of columns 0 to 10, h 9 is in and h 10 is
    // not.
    return R(rgn) && cairo_region_contains_point(rgn->region, pt.h, pt.v);
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
    if (!r || !R(rgn))
        return false;
    cairo_rectangle_int_t c = ToCairo(*r);
    // Partial overlap is enough; an empty rectangle is in no region.
    return c.width && cairo_region_contains_rectangle(rgn->region, &c) != CAIRO_REGION_OVERLAP_OUT;
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (!bounds)
        return nullptr;
    cairo_rectangle_int_t c{0, 0, 0, 0};
    // An empty or null region gives an all-zero rectangle.
    if (R(rgn) && !cairo_region_is_empty(rgn->region))
        cairo_region_get_extents(rgn->region, &c);
    *bounds = FromCairo(c);
    return bounds;
}

Boolean IsRegionRectangular(RgnHandle rgn) {
    // An empty region has no rectangles and so counts as rectangular; a null one does not.
    return R(rgn) && cairo_region_num_rectangles(rgn->region) <= 1;
}

int PXRegionRectCount(RgnHandle rgn) {
    return R(rgn) ? cairo_region_num_rectangles(rgn->region) : 0;
}

Rect PXRegionRectAt(RgnHandle rgn, int index) {
    // The count is 0 for a null region, so each index is refused here and the region is not
    // touched below.
    if (index < 0 || index >= PXRegionRectCount(rgn))
        return Rect{0, 0, 0, 0};
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(rgn->region, index, &c);
    return FromCairo(c);
}
