// The drawing layer's objects besides contexts: colour spaces, colours,
// gradients, paths, data providers, images and layers.
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/GraphicsPrivate.h"
#include "platform/images/Images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <sys/mman.h>

namespace {

template <typename T> T* Retain(T* o) {
    if (o)
        ++o->refs;
    return o;
}

template <typename T> bool Drop(T* o) {
    return o && --o->refs == 0;
}

} // namespace

double PXCGUnit(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// ---- Colour spaces and colours ----------------------------------------------

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    return new CGColorSpace;
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray() {
    auto* s = new CGColorSpace;
    s->components = 1;
    return s;
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef s) {
    return Retain(s);
}
void CGColorSpaceRelease(CGColorSpaceRef s) {
    if (Drop(s))
        delete s;
}
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef s) {
    return s ? s->components : 0;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* v) {
    if (!v)
        return nullptr;
    if (space && space->components == 1)
        return CGColorCreateGenericGray(v[0], v[1]);
    return CGColorCreateGenericRGB(v[0], v[1], v[2], v[3]);
}

CGColorRef CGColorCreateGenericRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    auto* c = new CGColor;
    c->rgba[0] = CGFloat(PXCGUnit(r));
    c->rgba[1] = CGFloat(PXCGUnit(g));
    c->rgba[2] = CGFloat(PXCGUnit(b));
    c->rgba[3] = CGFloat(PXCGUnit(a));
    return c;
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat a) {
    return CGColorCreateGenericRGB(gray, gray, gray, a);
}

CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha) {
    if (!color)
        return nullptr;
    return CGColorCreateGenericRGB(color->rgba[0], color->rgba[1], color->rgba[2], alpha);
}

CGColorRef CGColorRetain(CGColorRef c) {
    return Retain(c);
}
void CGColorRelease(CGColorRef c) {
    if (Drop(c))
        delete c;
}
const CGFloat* CGColorGetComponents(CGColorRef c) {
    return c ? c->rgba : nullptr;
}
size_t CGColorGetNumberOfComponents(CGColorRef c) {
    return c ? 4 : 0;
}
CGFloat CGColorGetAlpha(CGColorRef c) {
    return c ? c->rgba[3] : 0;
}

// ---- Gradients ----------------------------------------------------------------

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* comps,
                                                  const CGFloat* locations, size_t count) {
    if (!comps || count == 0)
        return nullptr;
    auto* g = new CGGradient;
    bool gray = space && space->components == 1;
    size_t n = gray ? 2 : 4;
    for (size_t i = 0; i < count; ++i) {
        const CGFloat* v = comps + i * n;
        CGFloat green = gray ? v[0] : v[1], blue = gray ? v[0] : v[2], alpha = gray ? v[1] : v[3];
        g->colors.push_back({PXCGUnit(v[0]), PXCGUnit(green), PXCGUnit(blue), PXCGUnit(alpha)});
        double loc =
            locations ? PXCGUnit(locations[i]) : (count == 1 ? 0.0 : double(i) / (count - 1));
        g->locations.push_back(loc);
    }
    return g;
}

CGGradientRef CGGradientRetain(CGGradientRef g) {
    return Retain(g);
}
void CGGradientRelease(CGGradientRef g) {
    if (Drop(g))
        delete g;
}

// ---- Paths --------------------------------------------------------------------

namespace {

CGPoint Apply(const CGAffineTransform* m, CGFloat x, CGFloat y) {
    CGPoint p{x, y};
    return m ? CGPointApplyAffineTransform(p, *m) : p;
}

bool HasCurrent(const CGPath* p) {
    return !p->elements.empty() && p->elements.back().type != PXPathElement::Close;
}

CGPoint Current(const CGPath* p) {
    for (auto it = p->elements.rbegin(); it != p->elements.rend(); ++it) {
        if (it->type == PXPathElement::Curve)
            return it->p[2];
        if (it->type != PXPathElement::Close)
            return it->p[0];
    }
    return CGPointZero;
}

// Builds a path with cairo (arcs, ellipses) and appends it transformed.
template <typename Build>
void AppendBuilt(CGMutablePathRef path, const CGAffineTransform* m, Build build) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    if (HasCurrent(path)) {
        CGPoint cur = Current(path);
        CGAffineTransform inv = m ? CGAffineTransformInvert(*m) : CGAffineTransformIdentity;
        CGPoint u = CGPointApplyAffineTransform(cur, inv);
        cairo_move_to(cr, u.x, u.y);
    }
    build(cr);
    cairo_path_t* cp = cairo_copy_path(cr);
    PXCGAppendCairoPath(path, cp, m, HasCurrent(path));
    cairo_path_destroy(cp);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

} // namespace

void PXCGAppendCairoPath(CGPath* path, const cairo_path_t* from, const CGAffineTransform* m,
                         bool skipFirstMove) {
    for (int i = 0; i < from->num_data; i += from->data[i].header.length) {
        const cairo_path_data_t* d = &from->data[i];
        auto pt = [&](int k) { return Apply(m, CGFloat(d[k].point.x), CGFloat(d[k].point.y)); };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            if (!skipFirstMove)
                path->elements.push_back({PXPathElement::Move, {pt(1)}});
            break;
        case CAIRO_PATH_LINE_TO:
            path->elements.push_back({PXPathElement::Line, {pt(1)}});
            break;
        case CAIRO_PATH_CURVE_TO:
            path->elements.push_back({PXPathElement::Curve, {pt(1), pt(2), pt(3)}});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            path->elements.push_back({PXPathElement::Close, {}});
            break;
        }
        skipFirstMove = false;
    }
}

void PXCGAddPathToCairo(cairo_t* cr, const CGPath* path) {
    for (const PXPathElement& e : path->elements) {
        switch (e.type) {
        case PXPathElement::Move:
            cairo_move_to(cr, e.p[0].x, e.p[0].y);
            break;
        case PXPathElement::Line:
            cairo_line_to(cr, e.p[0].x, e.p[0].y);
            break;
        case PXPathElement::Curve:
            cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            break;
        case PXPathElement::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

CGMutablePathRef CGPathCreateMutable() {
    return new CGPath;
}
CGPathRef CGPathRetain(CGPathRef p) {
    return Retain(const_cast<CGPath*>(p));
}
void CGPathRelease(CGPathRef p) {
    auto* m = const_cast<CGPath*>(p);
    if (Drop(m))
        delete m;
}

CGMutablePathRef CGPathCreateMutableCopy(CGPathRef p) {
    auto* copy = new CGPath;
    if (p)
        copy->elements = p->elements;
    return copy;
}

void CGPathMoveToPoint(CGMutablePathRef p, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (p)
        p->elements.push_back({PXPathElement::Move, {Apply(m, x, y)}});
}

void CGPathAddLineToPoint(CGMutablePathRef p, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (!p)
        return;
    if (!HasCurrent(p))
        CGPathMoveToPoint(p, m, x, y);
    else
        p->elements.push_back({PXPathElement::Line, {Apply(m, x, y)}});
}

void CGPathAddCurveToPoint(CGMutablePathRef p, const CGAffineTransform* m, CGFloat c1x, CGFloat c1y,
                           CGFloat c2x, CGFloat c2y, CGFloat x, CGFloat y) {
    if (!p)
        return;
    if (!HasCurrent(p))
        CGPathMoveToPoint(p, m, c1x, c1y);
    p->elements.push_back(
        {PXPathElement::Curve, {Apply(m, c1x, c1y), Apply(m, c2x, c2y), Apply(m, x, y)}});
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef p, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y) {
    if (!p)
        return;
    if (!HasCurrent(p))
        CGPathMoveToPoint(p, m, cpx, cpy);
    CGPoint p0 = Current(p), c = Apply(m, cpx, cpy), e = Apply(m, x, y);
    CGPoint c1{p0.x + 2.0f / 3 * (c.x - p0.x), p0.y + 2.0f / 3 * (c.y - p0.y)};
    CGPoint c2{e.x + 2.0f / 3 * (c.x - e.x), e.y + 2.0f / 3 * (c.y - e.y)};
    p->elements.push_back({PXPathElement::Curve, {c1, c2, e}});
}

void CGPathAddArc(CGMutablePathRef p, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat a0, CGFloat a1, bool clockwise) {
    if (!p || !std::isfinite(radius) || !std::isfinite(a0) || !std::isfinite(a1))
        return;
    AppendBuilt(p, m, [&](cairo_t* cr) {
        if (radius <= 0)
            cairo_line_to(cr, x, y);
        else if (clockwise)
            cairo_arc_negative(cr, x, y, radius, a0, a1);
        else
            cairo_arc(cr, x, y, radius, a0, a1);
    });
}

void CGPathAddRect(CGMutablePathRef p, const CGAffineTransform* m, CGRect r) {
    if (!p || CGRectIsNull(r))
        return;
    CGPathMoveToPoint(p, m, r.origin.x, r.origin.y);
    CGPathAddLineToPoint(p, m, r.origin.x + r.size.width, r.origin.y);
    CGPathAddLineToPoint(p, m, r.origin.x + r.size.width, r.origin.y + r.size.height);
    CGPathAddLineToPoint(p, m, r.origin.x, r.origin.y + r.size.height);
    CGPathCloseSubpath(p);
}

void CGPathAddEllipseInRect(CGMutablePathRef p, const CGAffineTransform* m, CGRect r) {
    r = CGRectStandardize(r);
    if (!p || CGRectIsNull(r))
        return;
    if (r.size.width == 0 || r.size.height == 0) {
        CGPathAddRect(p, m, r);
        return;
    }
    AppendBuilt(p, m, [&](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, CGRectGetMidX(r), CGRectGetMidY(r));
        cairo_scale(cr, r.size.width / 2, r.size.height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    });
}

void CGPathAddPath(CGMutablePathRef p, const CGAffineTransform* m, CGPathRef other) {
    if (!p || !other)
        return;
    std::vector<PXPathElement> src = other->elements; // other may be p itself
    for (PXPathElement e : src) {
        for (CGPoint& q : e.p)
            q = Apply(m, q.x, q.y);
        p->elements.push_back(e);
    }
}

void CGPathCloseSubpath(CGMutablePathRef p) {
    if (p && HasCurrent(p))
        p->elements.push_back({PXPathElement::Close, {}});
}

bool CGPathIsEmpty(CGPathRef p) {
    return !p || p->elements.empty();
}

CGRect CGPathGetBoundingBox(CGPathRef p) {
    if (CGPathIsEmpty(p))
        return CGRectNull;
    CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const PXPathElement& e : p->elements) {
        int n = e.type == PXPathElement::Curve ? 3 : e.type == PXPathElement::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, e.p[i].x);
            y0 = std::min(y0, e.p[i].y);
            x1 = std::max(x1, e.p[i].x);
            y1 = std::max(y1, e.p[i].y);
        }
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGPoint CGPathGetCurrentPoint(CGPathRef p) {
    return p ? Current(p) : CGPointZero;
}

bool CGPathContainsPoint(CGPathRef p, const CGAffineTransform* m, CGPoint point, bool eoFill) {
    if (CGPathIsEmpty(p))
        return false;
    if (m)
        point = CGPointApplyAffineTransform(point, CGAffineTransformInvert(*m));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    PXCGAddPathToCairo(cr, p);
    cairo_set_fill_rule(cr, eoFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool in = cairo_in_fill(cr, point.x, point.y);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return in;
}

// ---- Data providers -------------------------------------------------------

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release) {
    auto* p = new CGDataProvider;
    p->info = info;
    p->data = data;
    p->size = data ? size : 0;
    p->release = release;
    return p;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef p) {
    return Retain(p);
}
void CGDataProviderRelease(CGDataProviderRef p) {
    if (!Drop(p))
        return;
    if (p->release)
        p->release(p->info, p->data, p->size);
    delete p;
}

// ---- Images -----------------------------------------------------------------

namespace {

CGImageRef WrapSurface(cairo_surface_t* s) {
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (s)
            cairo_surface_destroy(s);
        return nullptr;
    }
    auto* img = new CGImage;
    img->surface = s;
    return img;
}

bool Usable(CGImageRef i) {
    return i && i->kind == PXCGKind::Image && i->surface;
}

} // namespace

CGImageRef PXCGImageCreateFromSurface(cairo_surface_t* src) {
    if (!src || cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_flush(src);
    cairo_format_t f = cairo_image_surface_get_format(src);
    if (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_A8)
        return nullptr;
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    if (w <= 0 || h <= 0)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(f, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(s);
    const unsigned char* sp = cairo_image_surface_get_data(src);
    unsigned char* dp = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(dp + y * ds, sp + y * ss, size_t(std::min(ss, ds)));
    cairo_surface_mark_dirty(s);
    return WrapSurface(s);
}

cairo_surface_t* PXCairoSurfaceCreateScaled(cairo_surface_t* source, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, double(width) / cairo_image_surface_get_width(source),
                double(height) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

CGImageRef PXCGImageAdoptSurface(cairo_surface_t* surface) {
    return WrapSurface(surface);
}

cairo_surface_t* PXCGImageGetSurface(CGImageRef image) {
    return Usable(image) ? image->surface : nullptr;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bpc, size_t bpp, size_t bytesPerRow,
                         CGColorSpaceRef space, CGBitmapInfo info, CGDataProviderRef provider,
                         const CGFloat*, bool, int) {
    if (!provider || !provider->data || (bpp != 32 && bpp != 8))
        return nullptr;
    if (bytesPerRow == 0 || height == 0 || bytesPerRow * height > provider->size)
        return nullptr;
    // Draw through a bitmap context over a copy of the bytes: the same format
    // rules apply.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(provider->data),
                                    static_cast<const unsigned char*>(provider->data) +
                                        bytesPerRow * height);
    CGContextRef c =
        CGBitmapContextCreate(copy.data(), width, height, bpc, bytesPerRow, space, info);
    if (!c)
        return nullptr;
    CGImageRef img = CGBitmapContextCreateImage(c);
    CGContextRelease(c);
    return img;
}

namespace {
struct PngReader {
    const unsigned char* data;
    size_t size, pos;
};
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->size - r->pos < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

namespace {
// The width and height in a PNG header (the IHDR chunk that must come first).
bool PngHeaderSizeAllowed(const unsigned char* p, size_t length) {
    constexpr size_t kHeaderEnd = 24;
    if (length < kHeaderEnd)
        return false;
    auto be32 = [p](size_t at) {
        return (unsigned long)p[at] << 24 | (unsigned long)p[at + 1] << 16 |
               (unsigned long)p[at + 2] << 8 | p[at + 3];
    };
    return PXImageSizeAllowed(long(be32(16)), long(be32(20)));
}
} // namespace

cairo_surface_t* PXCairoSurfaceCreateFromPNG(const void* bytes, size_t length) {
    if (!bytes || !PngHeaderSizeAllowed(static_cast<const unsigned char*>(bytes), length))
        return nullptr;
    PngReader r{static_cast<const unsigned char*>(bytes), length, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &r);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef provider, const CGFloat*, bool, int) {
    if (!provider || !provider->data || provider->size < 8)
        return nullptr;
    return WrapSurface(PXCairoSurfaceCreateFromPNG(provider->data, provider->size));
}

CGImageRef PXCGImageCreateFromFile(const char* path) {
    return PXImageCreateFromFile(path, nullptr);
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!Usable(image))
        return nullptr;
    int w = int(CGImageGetWidth(image)), h = int(CGImageGetHeight(image));
    CGRect r = CGRectIntersection(CGRectIntegral(rect), CGRectMake(0, 0, CGFloat(w), CGFloat(h)));
    if (CGRectIsNull(r) || r.size.width < 1 || r.size.height < 1)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(cairo_image_surface_get_format(image->surface),
                                                    int(r.size.width), int(r.size.height));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, image->surface, -r.origin.x, -r.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return WrapSurface(s);
}

CGImageRef CGImageCreateCopy(CGImageRef image) {
    return Usable(image) ? PXCGImageCreateFromSurface(image->surface) : nullptr;
}

CGImageRef CGImageRetain(CGImageRef i) {
    return Retain(i);
}
void CGImageRelease(CGImageRef i) {
    if (!Drop(i))
        return;
    if (i->surface)
        cairo_surface_destroy(i->surface);
    delete i;
}

size_t CGImageGetWidth(CGImageRef i) {
    return Usable(i) ? size_t(cairo_image_surface_get_width(i->surface)) : 0;
}
size_t CGImageGetHeight(CGImageRef i) {
    return Usable(i) ? size_t(cairo_image_surface_get_height(i->surface)) : 0;
}
size_t CGImageGetBitsPerComponent(CGImageRef i) {
    return Usable(i) ? 8 : 0;
}
size_t CGImageGetBitsPerPixel(CGImageRef i) {
    if (!Usable(i))
        return 0;
    return cairo_image_surface_get_format(i->surface) == CAIRO_FORMAT_A8 ? 8 : 32;
}
size_t CGImageGetBytesPerRow(CGImageRef i) {
    return Usable(i) ? size_t(cairo_image_surface_get_stride(i->surface)) : 0;
}
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef i) {
    if (!Usable(i))
        return 0;
    switch (cairo_image_surface_get_format(i->surface)) {
    case CAIRO_FORMAT_A8:
        return kCGImageAlphaOnly;
    case CAIRO_FORMAT_RGB24:
        return kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;
    default:
        return kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;
    }
}
const void* PXCGImageGetPixels(CGImageRef i) {
    return Usable(i) ? cairo_image_surface_get_data(i->surface) : nullptr;
}

// ---- Layers -------------------------------------------------------------------

namespace {
// Large pictures (a whole dock's, made twice for each layer switch) lie in
// memory of their own, in pages of 2 MB where the system gives them: drawn
// into for the first time in pages of 4 KB, they take a fault for each page,
// thousands for one dock picture, which on a virtual machine adds up to a
// tenth of a second before an animation can start.
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kOwnMemoryBytes = 2 * kLargePage;

struct Mapping {
    void* start;
    size_t length;
};
const cairo_user_data_key_t kMappingKey{};

void Unmap(void* data) {
    auto* m = static_cast<Mapping*>(data);
    munmap(m->start, m->length);
    delete m;
}

// A transparent picture of w x h pixels.
cairo_surface_t* PictureSurface(int w, int h) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const size_t bytes = size_t(std::max(stride, 0)) * size_t(h);
    if (bytes < kOwnMemoryBytes)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const size_t length = bytes + kLargePage;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const uintptr_t first =
        (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    auto* pixels = reinterpret_cast<unsigned char*>(first);
    // Advice only: where large pages are refused, the picture works in small ones.
    madvise(pixels, bytes, MADV_HUGEPAGE);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    auto* mapping = new Mapping{start, length};
    if (cairo_surface_set_user_data(s, &kMappingKey, mapping, Unmap) != CAIRO_STATUS_SUCCESS)
        Unmap(mapping); // an error surface, which owns no pixels
    return s;
}
} // namespace

CGLayerRef CGLayerCreateWithContext(CGContextRef, CGSize size, const void*) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 1 ||
        size.height < 1 || size.width > 32767 || size.height > 32767)
        return nullptr;
    int w = int(std::ceil(size.width)), h = int(std::ceil(size.height));
    cairo_surface_t* s = PictureSurface(w, h);
    CGContextRef c = PXCGContextCreateForSurface(s, w, h);
    cairo_surface_destroy(s);
    if (!c)
        return nullptr;
    auto* layer = new CGLayer;
    layer->size = size;
    layer->context = c;
    return layer;
}

CGLayerRef CGLayerRetain(CGLayerRef l) {
    return Retain(l);
}
void CGLayerRelease(CGLayerRef l) {
    if (!Drop(l))
        return;
    CGContextRelease(l->context);
    delete l;
}
CGSize CGLayerGetSize(CGLayerRef l) {
    return l ? l->size : CGSizeZero;
}
CGContextRef CGLayerGetContext(CGLayerRef l) {
    return l ? l->context : nullptr;
}

void PXCGRelease(const void* object) {
    auto* o = static_cast<PXCGObject*>(const_cast<void*>(object));
    if (!o)
        return;
    switch (o->kind) {
    case PXCGKind::Context:
        CGContextRelease(static_cast<CGContext*>(o));
        break;
    case PXCGKind::Image:
        CGImageRelease(static_cast<CGImage*>(o));
        break;
    case PXCGKind::Layer:
        CGLayerRelease(static_cast<CGLayer*>(o));
        break;
    case PXCGKind::ColorSpace:
        CGColorSpaceRelease(static_cast<CGColorSpace*>(o));
        break;
    case PXCGKind::Color:
        CGColorRelease(static_cast<CGColor*>(o));
        break;
    case PXCGKind::Gradient:
        CGGradientRelease(static_cast<CGGradient*>(o));
        break;
    case PXCGKind::Path:
        CGPathRelease(static_cast<CGPath*>(o));
        break;
    case PXCGKind::DataProvider:
        CGDataProviderRelease(static_cast<CGDataProvider*>(o));
        break;
    }
}
