// The one-pixel frame a dock without a theme draws just inside its window
// when it is an ordinary window with a title bar in one of the non-Aqua
// window styles: a ring in the style's look and, unless the slots already
// show that look up to the edge, a dark line around the window or around
// the dock's content.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

constexpr float kOpaqueOwnFrame = -1;

struct DockRecord;
typedef DockRecord** DockHandle;

// translucentAlpha is the dock's translucency alpha, or a negative value
// (kOpaqueOwnFrame) for an opaque dock. 0, or the failure of a query it makes (nothing is
// drawn then); -50 for a null dock or context.
OSStatus DrawDockOwnFrame(DockHandle dock, CGContextRef context, const DockDrawInfo& drawInfo,
                          float translucentAlpha);
// The same frame round a minimised dock's tile: the dark line always
// follows the port, and only the layer's slot style leaves it out.
OSStatus DrawMinimisedDockOwnFrame(DockHandle dock, CGContextRef context,
                                   const DockDrawInfo& drawInfo, float translucentAlpha);
