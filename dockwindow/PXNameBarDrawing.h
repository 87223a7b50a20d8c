// The name bar describes the item under the mouse: its name or path, with
// its version, type and creator or identifier, kind, note or URL and hot
// keys as the preferences ask, next to a small copy of its icon. When no
// item of the dock is hovered, or the dock may not update its bar while the
// program is in the background, the bar shows only its background and the
// dock's status marks.
//
// Both drawing operations take the dock's CG context and drawing record.
// active picks the theme's active or inactive look; wholeDock is set when
// the caller draws the whole dock and has drawn the window, content and
// slot-area parts already; clear, the bar repaints everything under and
// over its own strip.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

OSStatus DrawNameBar(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                     Boolean wholeDock);
// Background, theme overlays and status marks, without an item.
OSStatus DrawPlainNameBar(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                          Boolean wholeDock);

// The colour the bar's text (and its unsaved-changes dot) is drawn in.
struct NameBarTextColour {
    float red = 0, green = 0, blue = 0;
    Boolean shadow = false;
    float alpha = 1.0f;
};
// From the theme's "NameBar" text attributes, or without a theme from the
// bar's style and colour set. 0, or the failure to read the layer.
OSStatus GetNameBarTextColour(DockHandle dock, SInt16 layer, Boolean active,
                              NameBarTextColour* colour);

// The description of the slot the bar shows (the caller releases it); null
// when the slot has no name to start from.
CFStringRef CopyNameBarText(DockHandle dock, SlotPosition position, SInt16 layer);
