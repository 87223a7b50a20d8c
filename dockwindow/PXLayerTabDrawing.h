// Drawing a dock's layer tabs into a Core Graphics context: the strip's
// background, the tab pane or separator line, every tab in the chosen tab
// style or from the theme's tab parts, each tab's icon or label (upright, or
// turned for tabs on the left and right), and the theme's overlay. The
// geometry comes from dockwindow/PXLayerTabs.h.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/appearance/Appearance.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/icons/Icons.h"
#include "theme/PXSlices.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The whole strip. skipBackground leaves out a themed dock's underlay and
// overlay parts (the whole-dock drawing has drawn them); wholeStrip clears
// and clips to the strip with its frame border. -50 for a null dock; 0 with
// nothing drawn for a window that hides its tabs or is minimised, or without
// a context.
OSStatus DrawLayerTabs(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                       Boolean skipBackground, Boolean wholeStrip);
// Tab n, its content included.
OSStatus DrawLayerTab(DockHandle dock, SInt16 n, ThemeTabDirection direction, CGContextRef context,
                      DockDrawInfo info, Boolean active);
// The icon or the label of tab n inside tabRect (window coordinates);
// exactly one of name and icon is given. labelSize is the label's size
// (v height, h width).
OSStatus DrawLayerTabContent(DockHandle dock, DockDrawInfo info, SInt16 n, CGContextRef context,
                             Rect tabRect, CFStringRef name, IconRef icon, Point labelSize,
                             ThemeTabDirection direction);
// Fills rect with the layer's appearance: its slot style, colour set and
// texture, lined up with the window.
OSStatus DrawLayerStyleBackground(DockHandle dock, SInt16 layer, CGContextRef context, CGRect rect);

// Repaints the strip after the current layer, a layer name or the tab
// alignment changed (wholeStrip with its frame border), for a dock whose
// tabs are on screen; 0 with nothing done otherwise. The window's shadow is
// rebuilt after the event-loop pass unless the dock has none.
OSStatus RedrawDockLayerTabs(DockHandle dock, Boolean wholeStrip);
