#include "theme/primitives/PXEllipses.h"

#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <cmath>

void AddEllipseToPath(CGContextRef c, CGPoint centre, CGFloat rx, CGFloat ry, bool clockwise) {
    const CGFloat pi = CGFloat(M_PI);
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, centre.x, centre.y);
    CGContextScaleCTM(c, rx, ry); // a zero radius is kept usable by the context
    CGContextMoveToPoint(c, 1, 0);
    if (clockwise)
        CGContextAddArc(c, 0, 0, 1, pi * 360 / 180, pi * 0 / 180, 1);
    else
        CGContextAddArc(c, 0, 0, 1, pi * 0 / 180, pi * 360 / 180, 0);
    CGContextRestoreGState(c);
}

namespace {
// The rectangle inset by the line width on every side.
CGRect Inset(CGRect r, CGFloat w) {
    InsetCGRect(&r, w, w);
    return r;
}

void InscribedEllipse(CGContextRef c, CGRect r, bool clockwise, CGFloat inset) {
    CGPoint centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    AddEllipseToPath(c, centre, r.size.width / 2 - inset, r.size.height / 2 - inset, clockwise);
}
} // namespace

void FillEllipseInRect(CGContextRef c, CGRect r) {
    CGContextBeginPath(c);
    InscribedEllipse(c, r, false, 0);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void ClipToEllipseInRect(CGContextRef c, CGRect r) {
    CGContextBeginPath(c);
    InscribedEllipse(c, r, false, 0);
    CGContextClosePath(c);
    CGContextClip(c);
}

void FrameEllipseInRect(CGContextRef c, CGRect r, CGFloat w) {
    CGContextBeginPath(c);
    InscribedEllipse(c, r, true, 0);
    InscribedEllipse(c, r, false, w);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void CGContextAddRoundedRectToPath(CGContextRef c, CGRect rect, CGFloat r, CGFloat w) {
    CGContextAddRoundedRectWithOptionalCornersToPath(c, rect, r, true, true, true, true, true);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, Inset(rect, w), std::max<CGFloat>(r - w, 0),
                                                     true, true, true, true, false);
}

void CGContextFrameRoundedRect(CGContextRef c, CGRect rect, CGFloat r, CGFloat w) {
    CGContextBeginPath(c);
    CGContextAddRoundedRectToPath(c, rect, r, w);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void CGContextFrameRoundedRectWithOptionalCorners(CGContextRef c, CGRect rect, CGFloat r, CGFloat w,
                                                  bool tl, bool tr, bool bl, bool br) {
    CGContextBeginPath(c);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, rect, r, tl, tr, bl, br, false);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, Inset(rect, w), std::max<CGFloat>(r - w, 0),
                                                     tl, tr, bl, br, true);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void AddRoundedEndRectFrameToPath(CGContextRef c, CGRect rect, CGFloat w) {
    AddRoundedEndRectToPath(c, rect, false);
    if (rect.size.height > 2 * w && rect.size.width > 2 * w)
        AddRoundedEndRectToPath(c, Inset(rect, w), true);
}
