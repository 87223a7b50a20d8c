// The inside of a dock's name bar: at its start an optional 16 x 16 copy of
// the hovered item's icon, at its far end up to two status marks of the
// dock (an icon for a read-only file, a locked dock or an auto-arranged
// layer, then a dot for unsaved changes), and the text between them. Where
// the bar lies in the window and how thick it is are the dock geometry's.
//
// Rectangles are QuickDraw rectangles in the dock window's port. The start
// of a horizontal bar is its left end; a vertical bar starts at the top when
// its text runs down, at the bottom otherwise.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// One 16-pixel box and the 2-pixel gap after it, along the bar.
constexpr SInt16 kNameBarBoxPitch = 18;
constexpr SInt16 kNameBarIconSide = 16;

// Sides 1 (below the slots) and 2 (above) make a horizontal bar, every
// other side a vertical one.
Boolean IsNameBarHorizontal(DockHandle dock);
// Whether the text of a vertical bar reads top to bottom ('pVTD'; when
// automatic, exactly for tabs on the right or a drawer at the left edge).
Boolean NameBarTextRunsDown(DockHandle dock);
// The bar's rectangle as a CG rectangle of the current port; the failure of
// the bar's rectangle (-50 for a hidden bar or a minimised window) is
// returned unreported.
OSStatus GetNameBarCGRect(DockHandle dock, CGRect* rect);
// The item icon's box at the start of the bar.
OSStatus GetNameBarIconRect(DockHandle dock, SInt16 layer, Rect* rect);
// The box of status mark n (from 1, counted from the far end).
OSStatus GetNameBarStatusIconRect(DockHandle dock, SInt16 layer, SInt16 n, Rect* rect);
// How many boxes fit along the bar after the icon box; 0 on any failure.
SInt16 CountNameBarIconBoxes(DockHandle dock, SInt16 layer);
// How many boxes the text leaves free at the far end (the dot is counted
// even when its box does not fit); 0 on any failure.
SInt16 CountNameBarStatusIcons(DockHandle dock, SInt16 layer);
// Where the text goes: the span between the icon box and the status marks,
// as high as the text in the dock's label font and centred across the bar;
// the empty rectangle (status 0) when no span is left.
OSStatus GetNameBarTextRect(DockHandle dock, SInt16 layer, CFStringRef text, Rect* rect);
// Draws the status marks that apply and fit.
OSStatus DrawNameBarStatusIcons(DockHandle dock, const DockDrawInfo& info, SInt16 layer,
                                CGContextRef context);
