// Path builders and the shapes made from them: rounded rectangles (each
// corner rounded or square), rings inside rounded rectangles, rectangles
// with semicircular ends, diamonds, equilateral triangles, rectangle frames,
// the wave, ying and yang split shapes, and the small triangle that marks a
// running item. They set no colour (fills use the context's fill colour and
// alpha) and clips intersect the context's clip.
//
// Coordinates are the context's, y up: "top" is the larger y. An operation
// that adds appends to the current path without beginning or closing it;
// one that builds begins a new path first. Rings are an outer and an inner
// outline in opposite directions, filled with the non-zero winding rule.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// Half a turn, in radians, for arcs.
constexpr CGFloat kPi = 3.14159265358979323846;

// A rectangle's edges and middles as the path builders name them (maxY is
// the top).
struct RectBox {
    CGFloat minX, minY, maxX, maxY, midX, midY, w, h;
    explicit RectBox(CGRect r)
        : minX(r.origin.x), minY(r.origin.y), maxX(r.origin.x + r.size.width),
          maxY(r.origin.y + r.size.height), midX(r.origin.x + r.size.width / 2),
          midY(r.origin.y + r.size.height / 2), w(r.size.width), h(r.size.height) {}
};

// Begins a path and adds a closed rectangle with all four corners rounded.
// The radius is not limited to half a side.
void BuildRoundedRectPath(CGContextRef context, CGRect rect, CGFloat radius);
void CGContextFillRoundedRect(CGContextRef context, CGRect rect, CGFloat radius);
// One outline from (minX + r, minY) back to that point, neither begun nor
// closed; a false flag makes that corner square.
void CGContextAddRoundedRectWithOptionalCornersToPath(CGContextRef context, CGRect rect,
                                                      CGFloat radius, bool topLeft, bool topRight,
                                                      bool bottomLeft, bool bottomRight,
                                                      bool clockwise);
// Fills the ring between the rounded rectangle and the same one inset by the
// line width (inner radius r - w, square when w >= r).
void CGContextStrokeInsideRoundedRect(CGContextRef context, CGRect rect, CGFloat radius,
                                      CGFloat lineWidth);
void AddRoundedEndRectToPath(CGContextRef context, CGRect rect, bool reverse);
void CGContextFillRoundedEndRect(CGContextRef context, CGRect rect);
void AddDiamondToPath(CGContextRef context, CGRect rect);
void ClipToDiamond(CGContextRef context, CGRect rect);
// Vertices at centre + radius (cos t, sin t) for t = angle, angle + 2pi/3,
// angle + 4pi/3 (reverse: the last two swapped).
void AddTriangleToPath(CGContextRef context, CGPoint centre, CGFloat radius, CGFloat angle,
                       bool reverse);
void FillTriangle(CGContextRef context, CGPoint centre, CGFloat radius, CGFloat angle);
// The rectangle's outline and the one inset by the line width, in opposite
// directions; the caller closes the path.
void AddFrameRectToPath(CGContextRef context, CGRect rect, CGFloat lineWidth);
void AddCurvesShapeToPath(CGContextRef context, CGRect rect, bool horizontal);
void AddYingShapeToPath(CGContextRef context, CGRect rect, bool horizontal);
void AddYangShapeToPath(CGContextRef context, CGRect rect, bool horizontal);
// A small triangle with a shadow at the middle of one edge of area (0 bottom,
// 1 top, 2 left, 3 right; above 3 counts as 3), sized from the reference
// rectangle's width; nothing when that width is below 10.
void DrawIndicatorTriangle(CGContextRef context, CGRect reference, CGRect area, float unused,
                           const RGBColor& colour, UInt32 unusedWord, SInt16 edge);
