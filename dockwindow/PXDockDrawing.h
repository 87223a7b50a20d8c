// Drawing a dock into its window: the record of rectangles and flags every
// painter of one redraw shares, the whole-dock drawing in its fixed order
// (theme underlays, layer tabs or drawer lip, name bar, slots, theme
// overlays, the dock's own frame), and the entry points the rest of the
// program asks for drawing through: one dock, all docks, the minimised tile
// while it is pressed, the name bar alone, the dock rendered into a layer,
// and the preview of a layer transition.
//
// Drawing goes straight into the window's backing surface; only what was
// drawn is marked dirty, so only that part reaches the X server. A window
// that is hidden is left alone; one in the middle of a fade, move or
// transition is drawn again when the animation ends, so a redraw never
// disturbs an animation and is never lost to one.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

#include <vector>

struct DockRecord;
typedef DockRecord** DockHandle;

// Fills the record for the dock as it is now; cannot fail (a dock without a
// window gets empty window and port rectangles).
void InitDockDrawInfo(DockDrawInfo* info, DockHandle dock);
// Whether the dock's window can be drawn into now: it is shown and not
// animating. A shown window in the middle of a fade, move or transition
// keeps a whole redraw for the animation's end instead, so what was asked
// for is drawn then (ServeDockWindowAnimationsEnded).
Boolean DockWindowTakesDrawing(DockHandle dock);
// Whether the dock is drawn in its active look: a dock in the floating group
// (and not merely raised there for a drag) always is; any other while its
// window is shown and active.
Boolean IsDockDrawnActive(DockHandle dock);

// The current layer's colours, which every themed part of a dock is drawn
// with; the status of the colour set's lookup.
struct DockColours {
    RGBColor highlight, main, shadow, text;
};
OSStatus GetDockLayerColours(DockHandle dock, DockColours* colours);

// One themed part of a dock's frame or slot area.
struct DockFramePart {
    CFStringRef name;
    CGRect rect;
    CFStringRef position;
    Boolean selected;
};
// The themed parts under and over the slots, in the order they are laid
// under: window, content, slots, and with layer tabs the strip and its
// surround.
std::vector<DockFramePart> GetDockThemeFrameParts(DockHandle dock, const DockDrawInfo& info,
                                                  CGRect tabStrip);
// How a dock's frame parts are drawn: the parts, the current layer's
// colours and the window's translucency, the same for the whole dock and
// for one slot redrawn over the frame.
struct DockFrameLook {
    DockHandle dock = nullptr;
    std::vector<DockFramePart> parts;
    DockColours colours{};
    Boolean translucent = false;
    CGFloat alpha = 1;
};
// 0, or the status of the tab strip's or the colour set's lookup.
OSStatus GetDockFrameLook(DockHandle dock, const DockDrawInfo& info, DockFrameLook* look);
// Draws the theme's frame parts in their background layer, from the picture
// kept of them, or in their foreground layer, within the context's clip.
void DrawDockFrameLayer(CGContextRef context, const DockDrawInfo& info, CFDictionaryRef theme,
                        const DockFrameLook& look, Boolean active, Boolean background);
// Draws the parts in the theme's background layer in their order, or in the
// foreground layer in reverse order; with translucent set, all of them as
// one picture at alpha.
void DrawDockFrameParts(CGContextRef context, const DockDrawInfo& info, CFDictionaryRef theme,
                        const std::vector<DockFramePart>& parts, Boolean background, Boolean active,
                        const DockColours& colours, Boolean translucent, CGFloat alpha);

// Paints the whole dock into context; -50 for a null dock, otherwise the
// first failing status of a part (reported) or the last status.
OSStatus DrawDock(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active);

// Redraws the dock into its window and marks the window's content dirty;
// 0 without drawing for a dock without a window, or with a hidden or
// animating window.
OSStatus DrawDockWindow(DockHandle dock);
// The whole dock drawn into its window's backing surface whatever the
// window's state (the window's draw-content event); paramErr without a dock,
// 0 without a window.
OSStatus PaintDockWindow(DockHandle dock);
// Every dock with a shown window, in list order; stops at the first error.
OSStatus RedrawAllDocks();
// The minimised tile alone, pressed or not (while the mouse is held on it).
OSStatus RedrawMinimisedDock(DockHandle dock, Boolean pressed);
// The name bar's background alone, or the whole name bar with its text;
// only the name bar is marked dirty. Nothing for a dock without a name bar.
OSStatus ClearDockNameBar(DockHandle dock);
OSStatus RedrawDockNameBar(DockHandle dock);
// The part of the dock inside rect (port coordinates, y up) rendered into a
// new layer of rect's size made for the window's context; the caller
// releases it. Null without a window or when no layer can be made.
CGLayerRef CreateDockImageLayer(DockHandle dock, CGRect rect);
// Shows the dock's layer transition after one of its transition settings
// changed: a dock of several layers switches to the next layer.
OSStatus PreviewLayerTransition(DockHandle dock);
