// Whether a context would draw a rectangle on whole device pixels, so that
// drawing can leave out work that changes no pixel there.
#pragma once

#include "platform/graphics/Graphics.h"

// Whether drawing that stays inside rect lands the same with or without a
// clip to rect: rect lies on whole device pixels under a transform that does
// not turn it, and the state casts no shadow and has no mask (both draw
// through a picture as large as the clip).
bool PXCGContextRectNeedsNoClip(CGContextRef c, CGRect rect);
// The same, and the transform does not scale either (it only moves, and
// perhaps mirrors): parts of rect on whole user units, drawn one by one,
// land on the very pixels a picture of the whole drawn at rect would.
bool PXCGContextRectOnPixelGrid(CGContextRef c, CGRect rect);
