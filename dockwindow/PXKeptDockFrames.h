// A dock's themed frame parts (window, content, slot area, tab strip)
// composed once into a picture of the window's size and kept, so that a
// redraw copies that picture instead of painting every part over the whole
// window again. A kept picture serves only a drawing with the same theme,
// rectangles, parts, look, colours and translucency; any change draws it
// anew. A picture is composed when a dock draws its frame the second time
// (whole, or a slot's part of it), and serves every dock of that look; the
// few most recently used are kept, within a byte bound.
// A theme that paints with the desktop's own brushes is always drawn anew,
// as the desktop's look can change under it.
#pragma once

#include "dockwindow/PXDockDrawing.h"

// Replaces what lies in area (the window's port rectangle, whole pixels)
// within the context's clip by the parts' background layers as
// DrawDockFrameParts paints them over a cleared area. A context whose
// transform does more than move by whole pixels gets the parts drawn
// directly.
// The picture is the dock's (null: no dock's) until another dock draws
// with it.
void DrawKeptDockFrameParts(CGContextRef context, CGRect area, const DockDrawInfo& info,
                            CFDictionaryRef theme, const std::vector<DockFramePart>& parts,
                            Boolean active, const DockColours& colours, Boolean translucent,
                            CGFloat alpha, DockHandle dock = nullptr);

// Whether a kept picture serves a drawing of these parts now (without
// composing one), so that copying the frame piece by piece costs no more than
// copying it whole.
Boolean IsDockFrameKept(CGContextRef context, CGRect area, const DockDrawInfo& info,
                        CFDictionaryRef theme, const std::vector<DockFramePart>& parts,
                        Boolean active, const DockColours& colours, Boolean translucent,
                        CGFloat alpha);

// Drops every kept picture (memory is wanted back, or the theme files
// changed in place).
void FlushKeptDockFrames();
// Drops the pictures the dock drew with last: its window is hidden or gone.
void ForgetKeptDockFrames(DockHandle dock);

// Drawings served from a kept picture (a dock laid row by row is served once
// for each band), and drawings that composed one anew.
struct KeptDockFrameCounts {
    UInt32 hits, misses;
    UInt32 pictures; // kept now
    double bytes;    // their pixels
};
KeptDockFrameCounts GetKeptDockFrameCounts();
