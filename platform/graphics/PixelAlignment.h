// Whether a context would draw a rectangle on whole device pixels, so that
// drawing can leave out work that changes no pixel there.
#pragma once

#include "platform/graphics/Graphics.h"

// Whether drawing that stays inside rect lands the same with or without a
// clip to rect: rect lies on whole device pixels under a transform that
// neither scales nor turns, and the state casts no shadow and has no mask
// (both draw through a picture as large as the clip).
bool PXCGContextRectNeedsNoClip(CGContextRef c, CGRect rect);
