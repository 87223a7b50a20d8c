/*
 * Turns rectangles, centres and angles into Core Graphics paths, and fills or clips to some of
 * them. The builders read a rectangle's edges through Box and append moves, lines and arcs to the
 * context's current path, which is the state they share. The fills and the clip built here keep
 * one order: begin the path, add the outline, close it, then paint or clip, which uses the path
 * up. The direction an outline runs in matters, because two nested outlines in opposite directions
 * leave a hole under the non-zero winding rule.
 */
#include "theme/primitives/PXPaths.h"

#include "foundation/PXColourLuminance.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXFills.h"

#include <algorithm>
#include <cmath>

namespace {

using Box = RectBox;

// Core Graphics joins the current point to the start of the arc with a straight line, so callers
// first bring the pen to that start; otherwise a stray chord would become part of the shape.
void Arc(CGContextRef c, CGFloat x, CGFloat y, CGFloat r, CGFloat a0, CGFloat a1, bool cw) {
    CGContextAddArc(c, x, y, r, a0, a1, cw ? 1 : 0);
}

void Line(CGContextRef c, CGFloat x, CGFloat y) {
    CGContextAddLineToPoint(c, x, y);
}

// A corner: a quarter arc around (cx, cy), or lines to the corner point and
// on to (nx, ny).
void Corner(CGContextRef c, bool round, CGFloat cx, CGFloat cy, CGFloat r, CGFloat a0, CGFloat a1,
            bool cw, CGFloat px, CGFloat py, CGFloat nx, CGFloat ny) {
    // Both branches end at (nx, ny), the point where the arc would end, so the next edge is the
    // same whether the corner is round or square.
    if (round) {
        Arc(c, cx, cy, r, a0, a1, cw);
    } else {
        Line(c, px, py);
        Line(c, nx, ny);
    }
}

} // namespace

void BuildRoundedRectPath(CGContextRef c, CGRect rect, CGFloat r) {
    CGContextBeginPath(c);
    CGContextAddRoundedRectWithOptionalCornersToPath(c, rect, r, true, true, true, true, true);
    CGContextClosePath(c);
}

void CGContextFillRoundedRect(CGContextRef c, CGRect rect, CGFloat r) {
    BuildRoundedRectPath(c, rect, r);
    CGContextFillPath(c);
}

// Starts on the bottom edge, r in from the left, and walks the four corners with straight edges
// between them. The radius should be at most half the shorter side: with a width of 10 and r = 8
// the top edge would run backwards, from minX + 8 to minX + 2.
void CGContextAddRoundedRectWithOptionalCornersToPath(CGContextRef c, CGRect rect, CGFloat r,
                                                      bool tl, bool tr, bool bl, bool br,
                                                      bool clockwise) {
    Box b(rect);
    CGContextMoveToPoint(c, b.minX + r, b.minY);
    if (clockwise) {
        // With y up, clockwise from the bottom edge means the bottom-left corner comes first. For
        // a 20 by 10 rectangle at the origin and r = 3, the pen starts at (3, 0), the arc around
        // (3, 3) ends at (0, 3), and the left edge then runs to (0, 7).
        Corner(c, bl, b.minX + r, b.minY + r, r, 3 * kPi / 2, kPi, true, b.minX, b.minY, b.minX,
               b.minY + r);
        Line(c, b.minX, b.maxY - r);
        Corner(c, tl, b.minX + r, b.maxY - r, r, kPi, kPi / 2, true, b.minX, b.maxY, b.minX + r,
               b.maxY);
        Line(c, b.maxX - r, b.maxY);
        Corner(c, tr, b.maxX - r, b.maxY - r, r, kPi / 2, 0, true, b.maxX, b.maxY, b.maxX,
               b.maxY - r);
        Line(c, b.maxX, b.minY + r);
        Corner(c, br, b.maxX - r, b.minY + r, r, 0, 3 * kPi / 2, true, b.maxX, b.minY, b.maxX - r,
               b.minY);
        Line(c, b.minX + r, b.minY);
        return;
    }
    // The same outline walked the other way: the corners come in reverse order and each arc has
    // its start and end angles swapped. Nested in a clockwise outline, it cuts a hole.
    Line(c, b.maxX - r, b.minY);
    Corner(c, br, b.maxX - r, b.minY + r, r, 3 * kPi / 2, 0, false, b.maxX, b.minY, b.maxX,
           b.minY + r);
    Line(c, b.maxX, b.maxY - r);
    Corner(c, tr, b.maxX - r, b.maxY - r, r, 0, kPi / 2, false, b.maxX, b.maxY, b.maxX - r, b.maxY);
    Line(c, b.minX + r, b.maxY);
    Corner(c, tl, b.minX + r, b.maxY - r, r, kPi / 2, kPi, false, b.minX, b.maxY, b.minX,
           b.maxY - r);
    Line(c, b.minX, b.minY + r);
    Corner(c, bl, b.minX + r, b.minY + r, r, kPi, 3 * kPi / 2, false, b.minX, b.minY, b.minX + r,
           b.minY);
}

// The same ring as the rounded-rectangle frame.
void CGContextStrokeInsideRoundedRect(CGContextRef c, CGRect rect, CGFloat r, CGFloat w) {
    CGContextFrameRoundedRect(c, rect, r, w);
}

// The semicircles sit on the two shorter sides, with half of that side as their radius. The
// outline is clockwise, or counterclockwise when reverse is set, and ends where it started.
void AddRoundedEndRectToPath(CGContextRef c, CGRect rect, bool reverse) {
    Box b(rect);
    // A square takes this branch and becomes a circle, as both straight edges then have no length.
    // A 40 by 10 rectangle at the origin gives e = 5: from (5, 0) around the left end to (5, 10),
    // along to (35, 10), around the right end and back.
    if (b.h <= b.w) {
        CGFloat e = b.h / 2;
        CGContextMoveToPoint(c, b.minX + e, b.minY);
        if (!reverse) {
            Arc(c, b.minX + e, b.midY, e, 3 * kPi / 2, kPi / 2, true);
            Line(c, b.maxX - e, b.maxY);
            Arc(c, b.maxX - e, b.midY, e, kPi / 2, 3 * kPi / 2, true);
            Line(c, b.minX + e, b.minY);
        } else {
            Line(c, b.maxX - e, b.minY);
            Arc(c, b.maxX - e, b.midY, e, 3 * kPi / 2, kPi / 2, false);
            Line(c, b.minX + e, b.maxY);
            Arc(c, b.minX + e, b.midY, e, kPi / 2, 3 * kPi / 2, false);
        }
        return;
    }
    // A tall rectangle starts on its left side instead, at the height where the lower semicircle
    // meets it, so the closing arc or line lands exactly on the starting point.
    CGFloat e = b.w / 2;
    CGContextMoveToPoint(c, b.minX, b.minY + e);
    if (!reverse) {
        Line(c, b.minX, b.maxY - e);
        Arc(c, b.midX, b.maxY - e, e, kPi, 0, true);
        Line(c, b.maxX, b.minY + e);
        Arc(c, b.midX, b.minY + e, e, 0, kPi, true);
    } else {
        Arc(c, b.midX, b.minY + e, e, kPi, 0, false);
        Line(c, b.maxX, b.maxY - e);
        Arc(c, b.midX, b.maxY - e, e, 0, kPi, false);
        Line(c, b.minX, b.minY + e);
    }
}

void CGContextFillRoundedEndRect(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    AddRoundedEndRectToPath(c, rect, false);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

// Joins the middles of the four sides, clockwise from the bottom one.
void AddDiamondToPath(CGContextRef c, CGRect rect) {
    Box b(rect);
    CGContextMoveToPoint(c, b.midX, b.minY);
    Line(c, b.minX, b.midY);
    Line(c, b.midX, b.maxY);
    Line(c, b.maxX, b.midY);
    Line(c, b.midX, b.minY);
}

// A clip can only be narrowed, so a caller that needs the old one back must save the graphics
// state before this call and restore it afterwards.
void ClipToDiamond(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    AddDiamondToPath(c, rect);
    CGContextClosePath(c);
    CGContextClip(c);
}

void AddTriangleToPath(CGContextRef c, CGPoint centre, CGFloat radius, CGFloat angle,
                       bool reverse) {
    const CGFloat third = (kPi + kPi) / 3, twoThirds = kPi * 4 / 3;
    // Angles grow counterclockwise from the positive x axis. With centre (0, 0), radius 10 and
    // angle pi/2, the vertices are (0, 10), about (-8.66, -5) and about (8.66, -5).
    auto vertex = [&](CGFloat t) {
        return CGPoint{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
    };
    CGPoint a = vertex(angle), b = vertex(angle + third), d = vertex(angle + twoThirds);
    // Swapping the last two vertices keeps the shape and its first point but turns the outline
    // clockwise, so that it can cut a hole in a counterclockwise one.
    if (reverse)
        std::swap(b, d);
    CGContextMoveToPoint(c, a.x, a.y);
    Line(c, b.x, b.y);
    Line(c, d.x, d.y);
    Line(c, a.x, a.y);
}

void FillTriangle(CGContextRef c, CGPoint centre, CGFloat radius, CGFloat angle) {
    CGContextBeginPath(c);
    AddTriangleToPath(c, centre, radius, angle, false);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void AddFrameRectToPath(CGContextRef c, CGRect rect, CGFloat w) {
    Box b(rect);
    CGContextMoveToPoint(c, b.minX, b.minY);
    Line(c, b.minX, b.maxY);
    Line(c, b.maxX, b.maxY);
    Line(c, b.maxX, b.minY);
    Line(c, b.minX, b.minY);
    // The outer outline ran clockwise and this one runs counterclockwise, so the windings cancel
    // inside it and only the band of width w is filled. A 20 by 10 rectangle at the origin with w
    // = 2 has inner corners (2, 2) and (18, 8). Should w exceed half a side, the inner corners
    // would cross over.
    CGContextMoveToPoint(c, b.minX + w, b.minY + w);
    Line(c, b.maxX - w, b.minY + w);
    Line(c, b.maxX - w, b.maxY - w);
    Line(c, b.minX + w, b.maxY - w);
    Line(c, b.minX + w, b.minY + w);
}

// Encloses the area above a one-period wave, or to the left of it when not horizontal. It begins
// and closes its own path, so outlines added before the call are dropped.
void AddCurvesShapeToPath(CGContextRef c, CGRect rect, bool horizontal) {
    Box b(rect);
    CGContextBeginPath(c);
    if (horizontal) {
        CGContextMoveToPoint(c, b.minX, b.midY);
        // In an 80 by 40 rectangle at the origin the wave starts at (0, 20), dips to (20, 10),
        // crosses (40, 20), rises to (60, 30) and ends at (80, 20). Control points beside a trough
        // or crest share its height, which makes the curve level there; the two around the middle
        // lie on one line through it, so the crossing has no kink.
        CGContextAddQuadCurveToPoint(c, b.minX + b.w / 8, b.midY - b.h / 4, b.minX + b.w / 4,
                                     b.midY - b.h / 4);
        CGContextAddQuadCurveToPoint(c, b.minX + 3 * b.w / 8, b.midY - b.h / 4, b.midX, b.midY);
        CGContextAddQuadCurveToPoint(c, b.minX + 5 * b.w / 8, b.midY + b.h / 4,
                                     b.minX + 3 * b.w / 4, b.midY + b.h / 4);
        CGContextAddQuadCurveToPoint(c, b.minX + 7 * b.w / 8, b.midY + b.h / 4, b.maxX, b.midY);
        Line(c, b.maxX, b.maxY);
        Line(c, b.minX, b.maxY);
        Line(c, b.minX, b.midY);
    } else {
        CGContextMoveToPoint(c, b.midX, b.minY);
        // The same wave turned on its side: it swings a quarter of the width to the left in the
        // lower half and to the right in the upper half.
        CGContextAddQuadCurveToPoint(c, b.midX - b.w / 4, b.minY + b.h / 8, b.midX - b.w / 4,
                                     b.minY + b.h / 4);
        CGContextAddQuadCurveToPoint(c, b.midX - b.w / 4, b.minY + 3 * b.h / 8, b.midX, b.midY);
        CGContextAddQuadCurveToPoint(c, b.midX + b.w / 4, b.minY + 5 * b.h / 8, b.midX + b.w / 4,
                                     b.minY + 3 * b.h / 4);
        CGContextAddQuadCurveToPoint(c, b.midX + b.w / 4, b.minY + 7 * b.h / 8, b.midX, b.maxY);
        Line(c, b.minX, b.maxY);
        Line(c, b.minX, b.minY);
        Line(c, b.midX, b.minY);
    }
    CGContextClosePath(c);
}

namespace {
// Ying (the part holding the top-left corner) and yang (the bottom-right
// part) share the S-shaped line from (maxX, maxY) to (minX, minY).
void AddSplitShape(CGContextRef c, CGRect rect, bool horizontal, bool ying) {
    Box b(rect);
    // Half the shorter side is the largest bend for which the two curves do not overlap; in a
    // square they meet in the centre and the straight piece between them has no length.
    CGFloat r = std::min(b.w / 2, b.h / 2);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, b.minX, b.minY);
    // Only this first leg differs between the parts. Both then follow the same dividing line, so
    // their edges coincide.
    if (ying)
        Line(c, b.minX, b.maxY);
    else
        Line(c, b.maxX, b.minY);
    Line(c, b.maxX, b.maxY);
    if (horizontal) {
        // For 100 by 20 at the origin, r is 10: the line curves from (100, 20) to (90, 10), runs
        // straight to (10, 10) and curves down to (0, 0).
        CGContextAddQuadCurveToPoint(c, b.maxX, b.midY, b.maxX - r, b.midY);
        Line(c, b.minX + r, b.midY);
        CGContextAddQuadCurveToPoint(c, b.minX, b.midY, b.minX, b.minY);
    } else {
        CGContextAddQuadCurveToPoint(c, b.midX, b.maxY, b.midX, b.maxY - r);
        Line(c, b.midX, b.minY + r);
        CGContextAddQuadCurveToPoint(c, b.midX, b.minY, b.minX, b.minY);
    }
    CGContextClosePath(c);
}
} // namespace

void AddYingShapeToPath(CGContextRef c, CGRect rect, bool horizontal) {
    AddSplitShape(c, rect, horizontal, true);
}

void AddYangShapeToPath(CGContextRef c, CGRect rect, bool horizontal) {
    AddSplitShape(c, rect, horizontal, false);
}

namespace {
// The base lies on the chosen edge and is 2t long, and the apex points t inwards. Edge 0 of an
// area 100 wide at the origin with t = 5 gives the apex (50, 5) and the base from (55, 0) to (45,
// 0).
void AddIndicator(CGContextRef c, const Box& b, SInt16 edge, CGFloat t) {
    CGPoint apex, e1, e2;
    switch (edge) {
    case 0:
        apex = {b.midX, b.minY + t}, e1 = {b.midX + t, b.minY}, e2 = {b.midX - t, b.minY};
        break;
    case 1:
        apex = {b.midX, b.maxY - t}, e1 = {b.midX + t, b.maxY}, e2 = {b.midX - t, b.maxY};
        break;
    case 2:
        apex = {b.minX + t, b.midY}, e1 = {b.minX, b.midY + t}, e2 = {b.minX, b.midY - t};
        break;
    default:
        apex = {b.maxX - t, b.midY}, e1 = {b.maxX, b.midY + t}, e2 = {b.maxX, b.midY - t};
        break;
    }
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, apex.x, apex.y);
    Line(c, e1.x, e1.y);
    Line(c, e2.x, e2.y);
    Line(c, apex.x, apex.y);
    CGContextClosePath(c);
}
} // namespace

void DrawIndicatorTriangle(CGContextRef c, CGRect reference, CGRect area, float,
                           const RGBColor& colour, UInt32, SInt16 edge) {
    CGFloat S = reference.size.width;
    if (S < 10)
        return;
    // A width of 48 gives a size of 5. Widths up to 28.8 stay at 3 and those from 67.2 stay at 7.
    CGFloat s = std::clamp<CGFloat>(S * 5 / 48, 3, 7);
    // Negative edges count as the right edge too.
    if (edge < 0 || edge > 3)
        edge = 3;
    Box b(area);
    CGContextSaveGState(c);
    // The shadow is the same triangle one unit larger and must be filled first: the coloured one
    // then covers all but a thin rim.
    AddIndicator(c, b, edge, s + 1);
    // The rim contrasts with the triangle's own colour, white around a very dark one and black
    // otherwise, both half transparent.
    if (IsVeryDarkColor(&colour))
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.5);
    else
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
    CGContextFillPath(c);
    AddIndicator(c, b, edge, s);
    CGContextSetRGBColorFillColor(c, colour, 1.0f);
    CGContextFillPath(c);
    CGContextRestoreGState(c);
}
