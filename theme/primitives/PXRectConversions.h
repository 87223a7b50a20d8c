// Conversions between QuickDraw rectangles (16-bit, y down, relative to the
// current port) and Core Graphics rectangles (floats, y up, origin at the
// port's bottom left); marking drawn areas dirty; insetting; building a
// rectangle from two points; 16-bit colours to and from floats.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// x = left; y = port bottom - bottom - port top; width and height as they are.
void QDToCGRect(const Rect* qdRect, CGRect* cgRect);
// Each coordinate truncated towards zero on its own, then the sums formed.
void CGRectToQDRect(Rect* qdRect, const CGRect* cgRect);
// The same numbers without the flip: y = top.
void QDToCGRectUnflipped(const Rect* qdRect, CGRect* cgRect);
// Adds the rectangle, in port coordinates, to the current port's dirty
// region; nothing when there is no current port. The context is not used.
void CGContextDirtyRect(CGContextRef context, CGRect rect);
// x += dx, y += dy, width -= 2 dx, height -= 2 dy (negative amounts grow).
void InsetCGRect(CGRect* rect, CGFloat dx, CGFloat dy);
CGRect CGRectFromPoints(CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2);
// Each component trunc(value x 65535).
void CGColorToRGBColor(float red, float green, float blue, RGBColor* colour);
// Each float component / 65535.
void RGBColorToFloats(const RGBColor* colour, float* red, float* green, float* blue);
// True for a rectangle of finite coordinates and a positive width and
// height: only such rectangles are handed to the drawing layer by fills that
// would otherwise leave it in an error state or draw nothing at great cost.
bool IsDrawableRect(CGRect rect);
