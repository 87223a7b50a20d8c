/*
 * Converts rectangles and colours between QuickDraw and Core Graphics, and reports drawn areas to
 * the current port. The flipping conversions read the port's bounds anew on each call, so the
 * right port must be current when they run. Null rectangle or colour pointers make the
 * pointer-taking functions return without writing anything.
 */
#include "theme/primitives/PXRectConversions.h"

#include "platform/graphics/QuickDraw.h"

#include <algorithm>
#include <cmath>

namespace {
// Without a current port the bounds are all zero, and a flipped y is then just the negated bottom.
Rect CurrentPortBounds() {
    GrafPtr port = nullptr;
    GetPort(&port);
    Rect bounds = {0, 0, 0, 0};
    if (port)
        GetPortBounds(port, &bounds);
    return bounds;
}
} // namespace

void QDToCGRect(const Rect* qd, CGRect* cg) {
    if (!qd || !cg)
        return;
    Rect port = CurrentPortBounds();
    cg->origin.x = qd->left;
    // In a port from 0 to 100, a rectangle with top 10 and bottom 30 gets y = 70 and height 20.
    cg->origin.y = CGFloat(port.bottom - qd->bottom - port.top);
    cg->size.width = CGFloat(qd->right - qd->left);
    cg->size.height = CGFloat(qd->bottom - qd->top);
}

void CGRectToQDRect(Rect* qd, const CGRect* cg) {
    if (!qd || !cg)
        return;
    Rect port = CurrentPortBounds();
    // Truncating before adding can lose a unit: x = 10.6 with width 5.6 gives left 10 and right
    // 15, although the true edge is at 16.2.
    int left = int(cg->origin.x);
    int bottom = port.bottom - int(cg->origin.y) - port.top;
    qd->left = SInt16(left);
    qd->right = SInt16(left + int(cg->size.width));
    qd->bottom = SInt16(bottom);
    qd->top = SInt16(bottom - int(cg->size.height));
}

void QDToCGRectUnflipped(const Rect* qd, CGRect* cg) {
    if (!qd || !cg)
        return;
    *cg =
        CGRectMake(qd->left, qd->top, CGFloat(qd->right - qd->left), CGFloat(qd->bottom - qd->top));
}

void CGContextDirtyRect(CGContextRef, CGRect rect) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return;
    Rect bounds;
    GetPortBounds(port, &bounds);
    int left = int(rect.origin.x);
    int bottom = bounds.bottom - int(rect.origin.y);
    Rect qd = {SInt16(bottom - int(rect.size.height)), SInt16(left), SInt16(bottom),
               SInt16(left + int(rect.size.width))};
    QDAddRectToDirtyRegion(port, &qd);
}

// An inset of more than half a side leaves a negative size, which IsDrawableRect rejects.
void InsetCGRect(CGRect* r, CGFloat dx, CGFloat dy) {
    if (!r)
        return;
    r->origin.x += dx;
    r->origin.y += dy;
    r->size.width -= 2 * dx;
    r->size.height -= 2 * dy;
}

CGRect CGRectFromPoints(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2) {
    // The points may be any two opposite corners: (8, 2) and (3, 9) give origin (3, 2) and size 5
    // by 7.
    return CGRectMake(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - std::min(x1, x2),
                      std::max(y1, y2) - std::min(y1, y2));
}

namespace {
// Values outside 0..1 (and NaN) are limited first: converting an out-of-range
// float to an integer is undefined.
UInt16 Component(float v) {
    float scaled = v * 65535.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(scaled > 0))
        return 0;
    return UInt16(std::min(scaled, 65535.0f));
}
} // namespace

void CGColorToRGBColor(float red, float green, float blue, RGBColor* c) {
    if (!c)
        return;
    c->red = Component(red);
    c->green = Component(green);
    c->blue = Component(blue);
}

void RGBColorToFloats(const RGBColor* c, float* red, float* green, float* blue) {
    if (!c)
        return;
    // Callers may pass null for components they do not need.
    if (red)
        *red = c->red / 65535.0f;
    if (green)
        *green = c->green / 65535.0f;
    if (blue)
        *blue = c->blue / 65535.0f;
}

bool IsDrawableRect(CGRect r) {
    return r.size.width > 0 && r.size.height > 0 && std::isfinite(r.origin.x) &&
           std::isfinite(r.origin.y) && std::isfinite(r.size.width) && std::isfinite(r.size.height);
}
