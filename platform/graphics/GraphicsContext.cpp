// The Core Graphics-style context over cairo: graphics state, transforms,
// the current path, painting, clipping, shadows and bitmap contexts.
//
// The context's cairo matrix is the user transform followed by the flip from
// Core Graphics space (y up) to device rows (y down); the flip is set once,
// when a context is made, and nothing else knows of it.
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/KnownOpaque.h"
#include "platform/graphics/OverRuns.h"
#include "platform/graphics/PixelAlignment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTinyScale = 1e-6;

bool Live(CGContextRef c) {
    return c && c->kind == PXCGKind::Context && c->cr;
}

bool Finite(double v) {
    return std::isfinite(v);
}

cairo_matrix_t BaseMatrix(const CGContext* c) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, 0, 0, -1, c->baseX, c->baseY);
    return m;
}

cairo_operator_t OperatorFor(CGBlendMode mode) {
    switch (mode) {
    case kCGBlendModeMultiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen:
        return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeOverlay:
        return CAIRO_OPERATOR_OVERLAY;
    case kCGBlendModeDarken:
    case kCGBlendModePlusDarker:
        return CAIRO_OPERATOR_DARKEN;
    case kCGBlendModeLighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case kCGBlendModeColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case kCGBlendModeColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case kCGBlendModeSoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case kCGBlendModeHardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case kCGBlendModeDifference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case kCGBlendModeExclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case kCGBlendModeHue:
        return CAIRO_OPERATOR_HSL_HUE;
    case kCGBlendModeSaturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case kCGBlendModeColor:
        return CAIRO_OPERATOR_HSL_COLOR;
    case kCGBlendModeLuminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case kCGBlendModeClear:
        return CAIRO_OPERATOR_CLEAR;
    case kCGBlendModeCopy:
        return CAIRO_OPERATOR_SOURCE;
    case kCGBlendModeSourceIn:
        return CAIRO_OPERATOR_IN;
    case kCGBlendModeSourceOut:
        return CAIRO_OPERATOR_OUT;
    case kCGBlendModeSourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case kCGBlendModeDestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case kCGBlendModeDestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case kCGBlendModeDestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case kCGBlendModeDestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case kCGBlendModeXOR:
        return CAIRO_OPERATOR_XOR;
    case kCGBlendModePlusLighter:
        return CAIRO_OPERATOR_ADD;
    default:
        return CAIRO_OPERATOR_OVER;
    }
}

// Three box blurs of the alpha channel approximate a Gaussian blur.
void BoxBlurAlpha(std::vector<float>& a, int w, int h, int r) {
    if (r <= 0)
        return;
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            for (int x = -r; x <= r; ++x)
                sum += a[y * w + std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[y * w + x] = sum / (2 * r + 1);
                sum += a[y * w + std::min(x + r + 1, w - 1)] - a[y * w + std::max(x - r, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -r; y <= r; ++y)
                sum += tmp[std::clamp(y, 0, h - 1) * w + x];
            for (int y = 0; y < h; ++y) {
                a[y * w + x] = sum / (2 * r + 1);
                sum += tmp[std::min(y + r + 1, h - 1) * w + x] - tmp[std::max(y - r, 0) * w + x];
            }
        }
    }
}

// Sets the state's blend mode as the operator: any other than over may leave
// an opaque pixel less than opaque.
void SetBlendOperator(CGContext* c) {
    const cairo_operator_t op = OperatorFor(c->gs.blend);
    if (op != CAIRO_OPERATOR_OVER)
        PXForgetKnownOpaque(c->surface);
    cairo_set_operator(c->cr, op);
}

// Paints a pattern locked to the current user space with the state's blend
// mode, global alpha and mask.
void PaintPattern(CGContext* c, cairo_pattern_t* pattern, double alpha) {
    cairo_t* cr = c->cr;
    cairo_save(cr);
    SetBlendOperator(c);
    cairo_set_source(cr, pattern);
    if (!c->gs.mask) {
        cairo_paint_with_alpha(cr, alpha);
    } else {
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, c->gs.mask, 0, 0);
    }
    cairo_restore(cr);
}

// The blurred, coloured shadow of what the pattern draws, in device space.
cairo_surface_t* MakeShadow(CGContext* c, cairo_pattern_t* pattern) {
    int w = c->width, h = c->height;
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* t = cairo_create(tmp);
    cairo_matrix_t m;
    cairo_get_matrix(c->cr, &m);
    cairo_set_matrix(t, &m);
    cairo_set_source(t, pattern);
    cairo_paint(t);
    cairo_destroy(t);
    cairo_surface_flush(tmp);
    int stride = cairo_image_surface_get_stride(tmp);
    unsigned char* px = cairo_image_surface_get_data(tmp);
    std::vector<float> a(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[y * w + x] = px[y * stride + x];
    BoxBlurAlpha(a, w, h, int(std::lround(c->gs.shadowBlur / 2)));
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* o = cairo_image_surface_get_data(out);
    int ostride = cairo_image_surface_get_stride(out);
    const double* sc = c->gs.shadowColor;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<UInt32*>(o + y * ostride);
        for (int x = 0; x < w; ++x) {
            double al = a[y * w + x] / 255.0 * sc[3];
            auto ch = [&](double v) { return UInt32(std::lround(v * al * 255)); };
            row[x] = (UInt32(std::lround(al * 255)) << 24) | (ch(sc[0]) << 16) | (ch(sc[1]) << 8) |
                     ch(sc[2]);
        }
    }
    cairo_surface_mark_dirty(out);
    cairo_surface_destroy(tmp);
    return out;
}

void PaintShadow(CGContext* c, cairo_pattern_t* pattern) {
    cairo_surface_t* shadow = MakeShadow(c, pattern);
    cairo_t* cr = c->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_pattern_t* sp = cairo_pattern_create_for_surface(shadow);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -c->gs.shadowDX, c->gs.shadowDY);
    cairo_pattern_set_matrix(sp, &m);
    PaintPattern(c, sp, c->gs.alpha);
    cairo_pattern_destroy(sp);
    cairo_restore(cr);
    cairo_surface_destroy(shadow);
}

// Runs one drawing operation (draw sets its own source and paints; it is
// given the alpha to fold into a plain colour, or 1 when the layer applies
// alpha itself).
template <typename Draw> void Composite(CGContext* c, bool foldsAlpha, Draw draw) {
    PXCGContextPrepare(c);
    cairo_t* cr = c->cr;
    double alpha = c->gs.alpha;
    bool plain = !c->gs.shadow && !c->gs.mask;
    if (plain && (foldsAlpha || alpha >= 1.0)) {
        cairo_save(cr);
        SetBlendOperator(c);
        draw(cr, foldsAlpha ? alpha : 1.0);
        cairo_restore(cr);
        return;
    }
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw(cr, 1.0);
    cairo_pattern_t* pattern = cairo_pop_group(cr);
    if (c->gs.shadow)
        PaintShadow(c, pattern);
    PaintPattern(c, pattern, alpha);
    cairo_pattern_destroy(pattern);
}

void SetColor(cairo_t* cr, const double* rgba, double alpha) {
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
}

void FillCurrentPath(CGContext* c, cairo_fill_rule_t rule) {
    if (!Live(c))
        return;
    Composite(c, true, [&](cairo_t* cr, double alpha) {
        cairo_set_fill_rule(cr, rule);
        SetColor(cr, c->gs.fill, alpha);
        cairo_fill(cr);
    });
}

void StrokeCurrentPath(CGContext* c) {
    if (!Live(c))
        return;
    Composite(c, true, [&](cairo_t* cr, double alpha) {
        SetColor(cr, c->gs.stroke, alpha);
        cairo_stroke(cr);
    });
}

void FillAndStroke(CGContext* c, cairo_fill_rule_t rule) {
    if (!Live(c))
        return;
    Composite(c, false, [&](cairo_t* cr, double) {
        cairo_set_fill_rule(cr, rule);
        SetColor(cr, c->gs.fill, 1);
        cairo_fill_preserve(cr);
        SetColor(cr, c->gs.stroke, 1);
        cairo_stroke(cr);
    });
}

void ReleaseMask(PXGState& gs) {
    if (gs.mask)
        cairo_surface_destroy(gs.mask);
    gs.mask = nullptr;
}

double ClampScale(double s) {
    if (!Finite(s))
        return 1;
    if (std::fabs(s) < kTinyScale)
        return s < 0 ? -kTinyScale : kTinyScale;
    return s;
}

void SetupContext(CGContext* c, cairo_surface_t* surface, int w, int h) {
    c->surface = cairo_surface_reference(surface);
    c->cr = cairo_create(surface);
    c->width = w;
    c->height = h;
    c->baseY = h;
    cairo_matrix_t base = BaseMatrix(c);
    cairo_set_matrix(c->cr, &base);
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(c->cr, 1.0);
    cairo_set_miter_limit(c->cr, 10.0);
}

// A pattern of the surface (iw x ih pixels) laid over rect in user space:
// row 0 of the surface is its top, drawn at the rectangle's maxY.
cairo_pattern_t* ImagePattern(cairo_surface_t* s, int iw, int ih, CGRect rect,
                              cairo_extend_t extend) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_matrix_t m;
    cairo_matrix_init(&m, iw / rect.size.width, 0, 0, -ih / rect.size.height,
                      -rect.origin.x * iw / rect.size.width,
                      (rect.origin.y + rect.size.height) * ih / rect.size.height);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, extend);
    return p;
}

} // namespace

void PXCGContextPrepare(CGContext* c) {
    if (!c->dataExposed)
        return;
    // The pixels handed out may have been written anyhow.
    cairo_surface_mark_dirty(c->surface);
    PXForgetKnownOpaque(c->surface);
}

void PXCGSetImageFilter(cairo_pattern_t* pattern, CGInterpolationQuality quality) {
    switch (quality) {
    case kCGInterpolationNone:
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        break;
    case kCGInterpolationLow:
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        break;
    case kCGInterpolationHigh:
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);
        break;
    default:
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        break;
    }
}

CGContextRef PXCGContextCreateForSurface(cairo_surface_t* surface, int widthPx, int heightPx) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || widthPx <= 0 ||
        heightPx <= 0)
        return nullptr;
    auto* c = new CGContext;
    SetupContext(c, surface, widthPx, heightPx);
    return c;
}

CGContextRef PXCGContextCreateForSurfaceArea(cairo_surface_t* surface, int x, int y, int widthPx,
                                             int heightPx) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || widthPx <= 0 ||
        heightPx <= 0)
        return nullptr;
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    auto* c = new CGContext;
    SetupContext(c, surface, surfaceWidth, surfaceHeight);
    c->baseX = x;
    c->baseY = y + heightPx;
    cairo_matrix_t base = BaseMatrix(c);
    cairo_set_matrix(c->cr, &base);
    // The area is all the context may draw on; a clip set before any state
    // is saved outlives every restore.
    if (x != 0 || y != 0 || widthPx != surfaceWidth || heightPx != surfaceHeight) {
        cairo_save(c->cr);
        cairo_identity_matrix(c->cr);
        cairo_rectangle(c->cr, x, y, widthPx, heightPx);
        cairo_restore(c->cr);
        cairo_clip(c->cr);
    }
    return c;
}

cairo_t* PXCGContextGetCairo(CGContextRef c) {
    if (!Live(c))
        return nullptr;
    PXCGContextPrepare(c);
    return c->cr;
}

cairo_surface_t* PXCGContextGetSurface(CGContextRef c) {
    return Live(c) ? c->surface : nullptr;
}

void PXCGContextGetFillColor(CGContextRef c, CGFloat rgba[4]) {
    for (int i = 0; i < 4; ++i)
        rgba[i] = Live(c) ? CGFloat(c->gs.fill[i]) : (i == 3 ? 1 : 0);
}

CGFloat PXCGContextGetAlpha(CGContextRef c) {
    return Live(c) ? CGFloat(c->gs.alpha) : 1;
}

CGContextRef CGContextRetain(CGContextRef c) {
    if (c)
        ++c->refs;
    return c;
}

void CGContextRelease(CGContextRef c) {
    if (!c || --c->refs > 0)
        return;
    ReleaseMask(c->gs);
    for (auto& s : c->saved)
        ReleaseMask(s);
    if (c->cr) {
        cairo_surface_flush(c->surface);
        cairo_destroy(c->cr);
        cairo_surface_destroy(c->surface);
    }
    delete c;
}

void CGContextSaveGState(CGContextRef c) {
    if (!Live(c))
        return;
    cairo_save(c->cr);
    c->saved.push_back(c->gs);
    if (c->gs.mask)
        cairo_surface_reference(c->gs.mask);
}

void CGContextRestoreGState(CGContextRef c) {
    if (!Live(c) || c->saved.empty())
        return;
    if (!c->layerDepths.empty() && c->saved.size() <= c->layerDepths.back())
        return; // the state the open transparency layer began with stays

    cairo_restore(c->cr);
    ReleaseMask(c->gs);
    c->gs = c->saved.back();
    c->saved.pop_back();
}

// Drawing inside a transparency layer collects in a group of its own, drawn
// with full alpha, no shadow and no mask; ending the layer composites the
// group once with the alpha, blend mode, shadow and mask the context had when
// the layer began, so overlapping parts do not show through each other.
void CGContextBeginTransparencyLayer(CGContextRef c, const void*) {
    if (!Live(c))
        return;
    PXCGContextPrepare(c);
    CGContextSaveGState(c);
    c->layerDepths.push_back(c->saved.size());
    cairo_push_group(c->cr);
    ReleaseMask(c->gs);
    c->gs.alpha = 1;
    c->gs.blend = kCGBlendModeNormal;
    c->gs.shadow = false;
}

void CGContextEndTransparencyLayer(CGContextRef c) {
    if (!Live(c) || c->layerDepths.empty())
        return;
    while (c->saved.size() > c->layerDepths.back())
        CGContextRestoreGState(c); // states saved inside the layer and left open
    c->layerDepths.pop_back();
    cairo_pattern_t* group = cairo_pop_group(c->cr);
    CGContextRestoreGState(c);
    if (c->gs.shadow)
        PaintShadow(c, group);
    PaintPattern(c, group, c->gs.alpha);
    cairo_pattern_destroy(group);
}

// ---- Transforms ---------------------------------------------------------

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    if (Live(c) && Finite(tx) && Finite(ty))
        cairo_translate(c->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
    if (Live(c))
        cairo_scale(c->cr, ClampScale(sx), ClampScale(sy));
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
    if (Live(c) && Finite(angle))
        cairo_rotate(c->cr, angle);
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform t) {
    if (!Live(c))
        return;
    double v[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    for (double x : v)
        if (!Finite(x))
            return;
    double det = v[0] * v[3] - v[1] * v[2];
    if (std::fabs(det) < kTinyScale * kTinyScale) {
        // A flat transform would disable the context; keep a tiny area.
        v[0] += kTinyScale;
        v[3] += kTinyScale;
        if (std::fabs(v[0] * v[3] - v[1] * v[2]) < kTinyScale * kTinyScale)
            v[3] -= 2 * kTinyScale;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, v[0], v[1], v[2], v[3], v[4], v[5]);
    cairo_transform(c->cr, &m);
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
    if (!Live(c))
        return CGAffineTransformIdentity;
    cairo_matrix_t m, inv = BaseMatrix(c), u;
    cairo_get_matrix(c->cr, &m);
    cairo_matrix_invert(&inv);
    cairo_matrix_multiply(&u, &m, &inv);
    return CGAffineTransform{CGFloat(u.xx), CGFloat(u.yx), CGFloat(u.xy),
                             CGFloat(u.yy), CGFloat(u.x0), CGFloat(u.y0)};
}

// ---- The current path -----------------------------------------------------

void CGContextBeginPath(CGContextRef c) {
    if (Live(c))
        cairo_new_path(c->cr);
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (Live(c) && Finite(x) && Finite(y))
        cairo_move_to(c->cr, x, y);
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (Live(c) && Finite(x) && Finite(y))
        cairo_line_to(c->cr, x, y);
}

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y) {
    if (Live(c))
        cairo_curve_to(c->cr, cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!Live(c))
        return;
    double x0 = cpx, y0 = cpy;
    if (cairo_has_current_point(c->cr))
        cairo_get_current_point(c->cr, &x0, &y0);
    else
        cairo_move_to(c->cr, cpx, cpy);
    // The quadratic curve as the cubic with the same shape.
    cairo_curve_to(c->cr, x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0),
                   x + 2.0 / 3 * (cpx - x), y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
    if (!Live(c) || !Finite(x) || !Finite(y) || !Finite(radius) || !Finite(startAngle) ||
        !Finite(endAngle))
        return;
    if (radius <= 0) {
        cairo_line_to(c->cr, x, y);
        return;
    }
    // In y-up user space, increasing angles run counter-clockwise.
    if (clockwise)
        cairo_arc_negative(c->cr, x, y, radius, startAngle, endAngle);
    else
        cairo_arc(c->cr, x, y, radius, startAngle, endAngle);
}

void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
    if (!Live(c))
        return;
    double x0 = x1, y0 = y1;
    if (cairo_has_current_point(c->cr))
        cairo_get_current_point(c->cr, &x0, &y0);
    else
        cairo_move_to(c->cr, x1, y1);
    double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-9) {
        cairo_line_to(c->cr, x1, y1);
        return;
    }
    double cosT = (ax * bx + ay * by) / (la * lb);
    double half = std::acos(std::clamp(cosT, -1.0, 1.0)) / 2;
    double dist = radius / std::tan(half);
    double tx0 = x1 + ax / la * dist, ty0 = y1 + ay / la * dist;
    double tx1 = x1 + bx / lb * dist, ty1 = y1 + by / lb * dist;
    double bisx = ax / la + bx / lb, bisy = ay / la + by / lb, bl = std::hypot(bisx, bisy);
    double cd = radius / std::sin(half);
    double cx = x1 + bisx / bl * cd, cy = y1 + bisy / bl * cd;
    double a0 = std::atan2(ty0 - cy, tx0 - cx), a1 = std::atan2(ty1 - cy, tx1 - cx);
    cairo_line_to(c->cr, tx0, ty0);
    if (cross > 0)
        cairo_arc_negative(c->cr, cx, cy, radius, a0, a1);
    else
        cairo_arc(c->cr, cx, cy, radius, a0, a1);
}

void CGContextClosePath(CGContextRef c) {
    if (Live(c) && cairo_has_current_point(c->cr))
        cairo_close_path(c->cr);
}

void CGContextAddRect(CGContextRef c, CGRect r) {
    if (!Live(c) || CGRectIsNull(r))
        return;
    // Counter-clockwise from the origin, as Core Graphics adds rectangles.
    cairo_move_to(c->cr, r.origin.x, r.origin.y);
    cairo_line_to(c->cr, r.origin.x + r.size.width, r.origin.y);
    cairo_line_to(c->cr, r.origin.x + r.size.width, r.origin.y + r.size.height);
    cairo_line_to(c->cr, r.origin.x, r.origin.y + r.size.height);
    cairo_close_path(c->cr);
}

void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count) {
    for (size_t i = 0; rects && i < count; ++i)
        CGContextAddRect(c, rects[i]);
}

void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count) {
    if (!Live(c) || !points || count == 0)
        return;
    CGContextMoveToPoint(c, points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i)
        CGContextAddLineToPoint(c, points[i].x, points[i].y);
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect r) {
    if (!Live(c) || CGRectIsNull(r))
        return;
    r = CGRectStandardize(r);
    if (r.size.width == 0 || r.size.height == 0) {
        CGContextAddRect(c, r);
        return;
    }
    cairo_save(c->cr);
    cairo_translate(c->cr, CGRectGetMidX(r), CGRectGetMidY(r));
    cairo_scale(c->cr, r.size.width / 2, r.size.height / 2);
    cairo_new_sub_path(c->cr);
    cairo_arc(c->cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(c->cr);
    cairo_restore(c->cr);
}

void CGContextAddPath(CGContextRef c, CGPathRef path) {
    if (Live(c) && path)
        PXCGAddPathToCairo(c->cr, path);
}

bool CGContextIsPathEmpty(CGContextRef c) {
    if (!Live(c))
        return true;
    cairo_path_t* p = cairo_copy_path(c->cr);
    bool empty = p->num_data == 0;
    cairo_path_destroy(p);
    return empty;
}

CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
    double x = 0, y = 0;
    if (Live(c) && cairo_has_current_point(c->cr))
        cairo_get_current_point(c->cr, &x, &y);
    return CGPoint{CGFloat(x), CGFloat(y)};
}

CGRect CGContextGetPathBoundingBox(CGContextRef c) {
    if (CGContextIsPathEmpty(c))
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_path_extents(c->cr, &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGPathRef CGContextCopyPath(CGContextRef c) {
    auto* path = new CGPath;
    if (!Live(c))
        return path;
    cairo_path_t* p = cairo_copy_path(c->cr);
    PXCGAppendCairoPath(path, p, nullptr, false);
    cairo_path_destroy(p);
    return path;
}

// ---- Painting -------------------------------------------------------------

void CGContextFillPath(CGContextRef c) {
    FillCurrentPath(c, CAIRO_FILL_RULE_WINDING);
}
void CGContextEOFillPath(CGContextRef c) {
    FillCurrentPath(c, CAIRO_FILL_RULE_EVEN_ODD);
}
void CGContextStrokePath(CGContextRef c) {
    StrokeCurrentPath(c);
}

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    switch (mode) {
    case kCGPathFill:
        CGContextFillPath(c);
        break;
    case kCGPathEOFill:
        CGContextEOFillPath(c);
        break;
    case kCGPathStroke:
        CGContextStrokePath(c);
        break;
    case kCGPathFillStroke:
        FillAndStroke(c, CAIRO_FILL_RULE_WINDING);
        break;
    case kCGPathEOFillStroke:
        FillAndStroke(c, CAIRO_FILL_RULE_EVEN_ODD);
        break;
    }
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
    CGContextFillRects(c, &rect, 1);
}

void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count) {
    if (!Live(c))
        return;
    CGContextBeginPath(c);
    CGContextAddRects(c, rects, count);
    CGContextFillPath(c);
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
    if (!Live(c))
        return;
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width) {
    if (!Live(c))
        return;
    cairo_save(c->cr);
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    cairo_restore(c->cr);
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
    if (!Live(c))
        return;
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextFillPath(c);
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
    if (!Live(c))
        return;
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count) {
    if (!Live(c) || !points)
        return;
    CGContextBeginPath(c);
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
    if (!Live(c) || CGRectIsNull(rect))
        return;
    PXCGContextPrepare(c);
    PXForgetKnownOpaque(c->surface);
    cairo_save(c->cr);
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_operator(c->cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(c->cr);
    cairo_restore(c->cr);
}

// ---- Clipping ---------------------------------------------------------------

void CGContextClip(CGContextRef c) {
    if (!Live(c))
        return;
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(c->cr);
}

void CGContextEOClip(CGContextRef c) {
    if (!Live(c))
        return;
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(c->cr);
    cairo_set_fill_rule(c->cr, CAIRO_FILL_RULE_WINDING);
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
    CGContextClipToRects(c, &rect, 1);
}

void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count) {
    if (!Live(c))
        return;
    cairo_new_path(c->cr);
    for (size_t i = 0; rects && i < count; ++i) {
        CGRect r = CGRectStandardize(rects[i]);
        if (!CGRectIsNull(r))
            cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    CGContextClip(c);
}

namespace {
// An alpha-only copy of an opaque image whose alpha is each pixel's grey level.
cairo_surface_t* GreyLevels(cairo_surface_t* img, int iw, int ih) {
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, iw, ih);
    cairo_surface_flush(img);
    const unsigned char* s = cairo_image_surface_get_data(img);
    unsigned char* d = cairo_image_surface_get_data(alpha);
    int sStride = cairo_image_surface_get_stride(img),
        dStride = cairo_image_surface_get_stride(alpha);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            UInt32 p = reinterpret_cast<const UInt32*>(s + y * sStride)[x];
            double g = 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
            d[y * dStride + x] = UInt8(std::lround(g));
        }
    cairo_surface_mark_dirty(alpha);
    return alpha;
}
} // namespace

void CGContextClipToMask(CGContextRef c, CGRect rect, CGImageRef mask) {
    if (!Live(c) || !mask || !mask->surface || CGRectIsEmpty(rect))
        return;
    cairo_surface_t* img = mask->surface;
    int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    if (iw <= 0 || ih <= 0)
        return;
    // An image without alpha masks by its grey level.
    bool made = cairo_image_surface_get_format(img) == CAIRO_FORMAT_RGB24;
    cairo_surface_t* alpha = made ? GreyLevels(img, iw, ih) : img;
    cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, c->width, c->height);
    cairo_t* t = cairo_create(m);
    cairo_matrix_t ctm;
    cairo_get_matrix(c->cr, &ctm);
    cairo_set_matrix(t, &ctm);
    CGRect r = CGRectStandardize(rect);
    cairo_pattern_t* p = ImagePattern(alpha, iw, ih, r, CAIRO_EXTEND_PAD);
    cairo_rectangle(t, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(t);
    cairo_set_source(t, p);
    cairo_paint(t);
    if (c->gs.mask) {
        cairo_identity_matrix(t);
        cairo_reset_clip(t);
        cairo_set_operator(t, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(t, c->gs.mask, 0, 0);
        cairo_paint(t);
    }
    cairo_pattern_destroy(p);
    cairo_destroy(t);
    if (made)
        cairo_surface_destroy(alpha);
    ReleaseMask(c->gs);
    c->gs.mask = m;
    // Nothing outside the mask's rectangle is drawn either.
    CGContextClipToRect(c, r);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
    if (!Live(c))
        return CGRectZero;
    double x0, y0, x1, y1;
    cairo_clip_extents(c->cr, &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// ---- Colours and settings -------------------------------------------------

namespace {
void Store(double* dst, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    dst[0] = PXCGUnit(r);
    dst[1] = PXCGUnit(g);
    dst[2] = PXCGUnit(b);
    dst[3] = PXCGUnit(a);
}
} // namespace

void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (Live(c))
        Store(c->gs.fill, r, g, b, a);
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (Live(c))
        Store(c->gs.stroke, r, g, b, a);
}
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a) {
    CGContextSetRGBFillColor(c, gray, gray, gray, a);
}
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat a) {
    CGContextSetRGBStrokeColor(c, gray, gray, gray, a);
}
void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color) {
    if (color)
        CGContextSetRGBFillColor(c, color->rgba[0], color->rgba[1], color->rgba[2], color->rgba[3]);
}
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color) {
    if (color)
        CGContextSetRGBStrokeColor(c, color->rgba[0], color->rgba[1], color->rgba[2],
                                   color->rgba[3]);
}
void CGContextSetFillColor(CGContextRef c, const CGFloat* v) {
    if (v)
        CGContextSetRGBFillColor(c, v[0], v[1], v[2], v[3]);
}
void CGContextSetStrokeColor(CGContextRef c, const CGFloat* v) {
    if (v)
        CGContextSetRGBStrokeColor(c, v[0], v[1], v[2], v[3]);
}
// The one colour space is RGB; choosing it changes nothing.
void CGContextSetFillColorSpace(CGContextRef, CGColorSpaceRef) {}
void CGContextSetStrokeColorSpace(CGContextRef, CGColorSpaceRef) {}

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
    if (Live(c) && Finite(width))
        cairo_set_line_width(c->cr, std::max<double>(0, width));
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
    if (!Live(c))
        return;
    cairo_set_line_cap(c->cr, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                              : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
    if (!Live(c))
        return;
    cairo_set_line_join(c->cr, join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                               : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
}

void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) {
    if (Live(c) && Finite(limit))
        cairo_set_miter_limit(c->cr, std::max<double>(1, limit));
}

void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count) {
    if (!Live(c))
        return;
    std::vector<double> d;
    double sum = 0;
    for (size_t i = 0; lengths && i < count; ++i) {
        if (!Finite(lengths[i]) || lengths[i] < 0)
            return; // a dash cairo would refuse; keep the current one
        d.push_back(lengths[i]);
        sum += lengths[i];
    }
    if (sum <= 0)
        d.clear(); // no dash: solid lines
    cairo_set_dash(c->cr, d.data(), int(d.size()), Finite(phase) ? phase : 0);
}

void CGContextSetFlatness(CGContextRef c, CGFloat flatness) {
    if (Live(c) && Finite(flatness) && flatness > 0)
        cairo_set_tolerance(c->cr, std::max(0.01, flatness * 0.1));
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
    if (Live(c))
        c->gs.alpha = PXCGUnit(alpha);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
    if (Live(c))
        c->gs.blend = mode;
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality q) {
    if (Live(c))
        c->gs.interpolation = q;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
    return Live(c) ? c->gs.interpolation : kCGInterpolationDefault;
}

namespace {
void ApplyAntialias(CGContext* c) {
    cairo_set_antialias(c->cr, c->allowsAntialias && c->shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT
                                                                        : CAIRO_ANTIALIAS_NONE);
}
} // namespace

void CGContextSetShouldAntialias(CGContextRef c, bool should) {
    if (!Live(c))
        return;
    c->shouldAntialias = should;
    ApplyAntialias(c);
}

void CGContextSetAllowsAntialiasing(CGContextRef c, bool allows) {
    if (!Live(c))
        return;
    c->allowsAntialias = allows;
    ApplyAntialias(c);
}

void CGContextSetShouldSmoothFonts(CGContextRef c, bool should) {
    if (!Live(c))
        return;
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_get_font_options(c->cr, o);
    cairo_font_options_set_antialias(o, should ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(c->cr, o);
    cairo_font_options_destroy(o);
}

void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) {
    if (!Live(c))
        return;
    CGColor color;
    color.rgba[3] = CGFloat(1.0 / 3);
    CGContextSetShadowWithColor(c, offset, blur, &color);
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color) {
    if (!Live(c))
        return;
    PXGState& gs = c->gs;
    gs.shadow = color && color->rgba[3] > 0 && Finite(offset.width) && Finite(offset.height);
    if (!gs.shadow)
        return;
    gs.shadowDX = offset.width;
    gs.shadowDY = offset.height;
    gs.shadowBlur = Finite(blur) ? std::clamp<double>(blur, 0, 100) : 0;
    for (int i = 0; i < 4; ++i)
        gs.shadowColor[i] = color->rgba[i];
}

void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode) {
    if (Live(c))
        c->gs.textMode = mode;
}

// ---- Images, layers, gradients ----------------------------------------------

namespace {
bool Whole(double v) {
    return std::fabs(v - std::round(v)) < 1e-9;
}

// Where a rectangle lies in device space (left, top, right, bottom) when the
// transform keeps it upright; false when it turns or slants it.
bool UprightDeviceBox(cairo_t* cr, CGRect rect, double box[4]) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0)
        return false;
    double x0 = rect.origin.x, y0 = rect.origin.y;
    double x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    box[0] = std::min(x0, x1), box[1] = std::min(y0, y1);
    box[2] = std::max(x0, x1), box[3] = std::max(y0, y1);
    return true;
}
} // namespace

bool PXCGWholeDeviceBox(cairo_t* cr, CGRect rect, double box[4]) {
    return UprightDeviceBox(cr, rect, box) && std::all_of(box, box + 4, Whole);
}

bool PXCGPixelSurface(cairo_surface_t* s, int* dx, int* dy) {
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return false;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(s, &ox, &oy);
    cairo_surface_get_device_scale(s, &sx, &sy);
    if (sx != 1 || sy != 1 || !Whole(ox) || !Whole(oy))
        return false;
    *dx = int(std::lround(ox)), *dy = int(std::lround(oy));
    return true;
}

bool PXCGWholeClipBoxes(cairo_t* cr, std::vector<int>* boxes) {
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool whole = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        double box[4];
        whole = PXCGWholeDeviceBox(cr, CGRectMake(r.x, r.y, r.width, r.height), box);
        for (int k = 0; whole && k < 4; ++k)
            boxes->push_back(int(std::lround(box[k])));
    }
    cairo_rectangle_list_destroy(clip);
    return whole;
}

namespace {
// Whether the rectangle covers whole device pixels, so that a picture drawn
// over in it with alpha can be painted at that alpha directly: with no
// partly covered edge the result is the same as drawing it apart and then
// compositing that at alpha, without the whole-size copy.
bool CoversWholePixels(cairo_t* cr, CGRect rect) {
    double box[4];
    return PXCGWholeDeviceBox(cr, rect, box);
}

void ClipToDeviceBox(cairo_t* cr, const double box[4]) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box[0], box[1], box[2] - box[0], box[3] - box[1]);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

// Draws an upright picture at alpha whose edges cover pixels in part: its
// whole pixels are painted at the alpha directly, and only the strips of
// pixels along its edges are drawn apart and composited at the alpha. That
// gives the pixels of drawing it all apart without a surface of the clip's
// size (a whole window's for each frame of a zooming picture). False (nothing
// drawn) for a turned picture or one without a whole pixel inside.
template <typename Draw> bool CompositeByEdges(CGContext* c, CGRect rect, Draw draw) {
    double out[4];
    if (!UprightDeviceBox(c->cr, rect, out))
        return false;
    const double in[4] = {std::ceil(out[0]), std::ceil(out[1]), std::floor(out[2]),
                          std::floor(out[3])};
    if (in[0] >= in[2] || in[1] >= in[3])
        return false;
    for (int i = 0; i < 2; ++i)
        out[i] = std::floor(out[i]), out[i + 2] = std::ceil(out[i + 2]);
    const double parts[][4] = {{in[0], in[1], in[2], in[3]},
                               {out[0], out[1], out[2], in[1]},
                               {out[0], in[3], out[2], out[3]},
                               {out[0], in[1], in[0], in[3]},
                               {in[2], in[1], out[2], in[3]}};
    for (const auto& part : parts) {
        if (part[0] >= part[2] || part[1] >= part[3])
            continue;
        cairo_save(c->cr);
        ClipToDeviceBox(c->cr, part);
        Composite(c, &part == &parts[0], draw);
        cairo_restore(c->cr);
    }
    return true;
}

void DrawSurfaceInRect(CGContext* c, CGRect rect, cairo_surface_t* s, int iw, int ih) {
    rect = CGRectStandardize(rect);
    if (!Live(c) || !s || iw <= 0 || ih <= 0 || CGRectIsNull(rect) || rect.size.width <= 0 ||
        rect.size.height <= 0)
        return;
    const auto draw = [&](cairo_t* cr, double alpha) {
        cairo_pattern_t* p = ImagePattern(s, iw, ih, rect, CAIRO_EXTEND_PAD);
        PXCGSetImageFilter(p, c->gs.interpolation);
        cairo_set_source(cr, p);
        cairo_new_path(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        if (alpha >= 1) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_pattern_destroy(p);
    };
    const bool normal = c->gs.blend == kCGBlendModeNormal;
    if (normal && CoversWholePixels(c->cr, rect))
        return Composite(c, true, draw);
    const bool plainAlpha = c->gs.alpha < 1 && !c->gs.shadow && !c->gs.mask;
    if (normal && plainAlpha && CompositeByEdges(c, rect, draw))
        return;
    // A turned picture is one fill of its outline, which overlaps nothing of
    // its own: it is painted at the alpha straight, within the outline's
    // bounds, instead of apart on a surface of the clip's size first.
    double box[4];
    if (normal && plainAlpha && !UprightDeviceBox(c->cr, rect, box))
        return Composite(c, true, draw);
    Composite(c, false, draw);
}
} // namespace

bool PXCGContextRectNeedsNoClip(CGContextRef c, CGRect rect) {
    return Live(c) && !c->gs.shadow && !c->gs.mask && CoversWholePixels(c->cr, rect);
}

namespace {
// Lays an image drawn at its own size, upright, over and opaque, down from
// its runs: an icon's drawing is then mostly copies of its opaque runs.
// False (nothing drawn) where it is drawn otherwise or has no runs.
bool DrawImageFromRuns(CGContext* c, CGRect rect, CGImage* image) {
    if (!Live(c) || c->gs.blend != kCGBlendModeNormal || c->gs.alpha < 1 || c->gs.shadow ||
        c->gs.mask)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(c->cr, &m);
    double box[4];
    if (m.xx != 1 || m.yy != -1 || !PXCGWholeDeviceBox(c->cr, CGRectStandardize(rect), box) ||
        box[2] - box[0] != cairo_image_surface_get_width(image->surface) ||
        box[3] - box[1] != cairo_image_surface_get_height(image->surface))
        return false;
    if (image->drawsAtOwnSize < 2 && ++image->drawsAtOwnSize == 2)
        image->runs = PXOverRuns::FromSurface(image->surface);
    if (!image->runs)
        return false;
    PXCGContextPrepare(c);
    return image->runs->OverInto(c->cr, int(box[0]), int(box[1]));
}
} // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    if (!image || !image->surface || DrawImageFromRuns(c, rect, image))
        return;
    DrawSurfaceInRect(c, rect, image->surface, cairo_image_surface_get_width(image->surface),
                      cairo_image_surface_get_height(image->surface));
}

void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image) {
    rect = CGRectStandardize(rect);
    if (!Live(c) || !image || !image->surface || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    cairo_surface_t* s = image->surface;
    int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
    Composite(c, false, [&](cairo_t* cr, double) {
        cairo_pattern_t* p = ImagePattern(s, iw, ih, rect, CAIRO_EXTEND_REPEAT);
        PXCGSetImageFilter(p, c->gs.interpolation);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
}

void CGContextDrawLayerInRect(CGContextRef c, CGRect rect, CGLayerRef layer) {
    if (!layer || !layer->context)
        return;
    cairo_surface_flush(layer->context->surface);
    DrawSurfaceInRect(c, rect, layer->context->surface, layer->context->width,
                      layer->context->height);
}

void CGContextDrawLayerAtPoint(CGContextRef c, CGPoint point, CGLayerRef layer) {
    if (layer)
        CGContextDrawLayerInRect(
            c, CGRectMake(point.x, point.y, layer->size.width, layer->size.height), layer);
}

namespace {
void AddStops(cairo_pattern_t* p, CGGradientRef g) {
    for (size_t i = 0; i < g->colors.size(); ++i) {
        const auto& col = g->colors[i];
        cairo_pattern_add_color_stop_rgba(p, g->locations[i], col[0], col[1], col[2], col[3]);
    }
}

// Limits drawing to the side of a line through p (normal n) that a one-sided
// extension leaves.
void ClipHalfPlane(cairo_t* cr, double px, double py, double nx, double ny) {
    double len = std::hypot(nx, ny);
    if (len == 0)
        return;
    nx /= len;
    ny /= len;
    const double big = 1e6;
    double tx = -ny, ty = nx; // along the line
    cairo_new_path(cr);
    cairo_move_to(cr, px + tx * big, py + ty * big);
    cairo_line_to(cr, px + tx * big + nx * big, py + ty * big + ny * big);
    cairo_line_to(cr, px - tx * big + nx * big, py - ty * big + ny * big);
    cairo_line_to(cr, px - tx * big, py - ty * big);
    cairo_close_path(cr);
    cairo_clip(cr);
}
} // namespace

void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef g, CGPoint start, CGPoint end,
                                 UInt32 options) {
    if (!Live(c) || !g || g->colors.empty())
        return;
    bool before = options & kCGGradientDrawsBeforeStartLocation;
    bool after = options & kCGGradientDrawsAfterEndLocation;
    Composite(c, false, [&](cairo_t* cr, double) {
        cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        AddStops(p, g);
        cairo_pattern_set_extend(p, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        double dx = end.x - start.x, dy = end.y - start.y;
        if (before != after) {
            if (after)
                ClipHalfPlane(cr, start.x, start.y, dx, dy);
            else
                ClipHalfPlane(cr, end.x, end.y, -dx, -dy);
        }
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
}

void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef g, CGPoint c0, CGFloat r0,
                                 CGPoint c1, CGFloat r1, UInt32 options) {
    if (!Live(c) || !g || g->colors.empty() || r0 < 0 || r1 < 0 || (r0 == 0 && r1 == 0))
        return;
    bool before = options & kCGGradientDrawsBeforeStartLocation;
    bool after = options & kCGGradientDrawsAfterEndLocation;
    Composite(c, false, [&](cairo_t* cr, double) {
        cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
        AddStops(p, g);
        cairo_pattern_set_extend(p, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        cairo_new_path(cr);
        if (before && !after) {
            cairo_arc(cr, c1.x, c1.y, r1, 0, 2 * M_PI);
            cairo_clip(cr);
        } else if (after && !before) {
            cairo_rectangle(cr, -1e6, -1e6, 2e6, 2e6);
            cairo_new_sub_path(cr);
            cairo_arc(cr, c0.x, c0.y, r0, 0, 2 * M_PI);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
}

void CGContextFlush(CGContextRef c) {
    if (Live(c))
        cairo_surface_flush(c->surface);
}
void CGContextSynchronize(CGContextRef c) {
    CGContextFlush(c);
}

// ---- Bitmap contexts ----------------------------------------------------------

namespace {
bool BitmapFormat(size_t bpc, CGBitmapInfo info, cairo_format_t* format) {
    UInt32 alpha = info & kCGBitmapAlphaInfoMask, order = info & kCGBitmapByteOrderMask;
    if (bpc != 8)
        return false;
    if (alpha == kCGImageAlphaOnly) {
        *format = CAIRO_FORMAT_A8;
        return true;
    }
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Host)
        return false;
    if (alpha == kCGImageAlphaPremultipliedFirst)
        *format = CAIRO_FORMAT_ARGB32;
    else if (alpha == kCGImageAlphaNoneSkipFirst)
        *format = CAIRO_FORMAT_RGB24;
    else
        return false;
    return true;
}
} // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo info) {
    cairo_format_t format;
    if (!BitmapFormat(bitsPerComponent, info, &format) || width == 0 || height == 0 ||
        width > 32767 || height > 32767)
        return nullptr;
    int stride = cairo_format_stride_for_width(format, int(width));
    if (bytesPerRow == 0)
        bytesPerRow = size_t(stride);
    if (stride < 0 || bytesPerRow < size_t(stride) || bytesPerRow % 4 != 0)
        return nullptr;
    cairo_surface_t* s =
        data ? cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format,
                                                   int(width), int(height), int(bytesPerRow))
             : cairo_image_surface_create(format, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    CGContextRef c = PXCGContextCreateForSurface(s, int(width), int(height));
    cairo_surface_destroy(s);
    c->bitmap = true;
    c->info = info;
    return c;
}

void* CGBitmapContextGetData(CGContextRef c) {
    if (!Live(c) || !c->bitmap)
        return nullptr;
    cairo_surface_flush(c->surface);
    c->dataExposed = true;
    PXForgetKnownOpaque(c->surface);
    return cairo_image_surface_get_data(c->surface);
}

size_t CGBitmapContextGetWidth(CGContextRef c) {
    return Live(c) && c->bitmap ? c->width : 0;
}
size_t CGBitmapContextGetHeight(CGContextRef c) {
    return Live(c) && c->bitmap ? c->height : 0;
}
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
    return Live(c) && c->bitmap ? size_t(cairo_image_surface_get_stride(c->surface)) : 0;
}
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) {
    if (!Live(c) || !c->bitmap)
        return 0;
    return cairo_image_surface_get_format(c->surface) == CAIRO_FORMAT_A8 ? 8 : 32;
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
    return Live(c) && c->bitmap ? c->info : 0;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
    if (!Live(c) || !c->bitmap)
        return nullptr;
    PXCGContextPrepare(c);
    cairo_surface_flush(c->surface);
    return PXCGImageCreateFromSurface(c->surface);
}
