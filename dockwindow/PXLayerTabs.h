// Where a dock's layer tabs lie: the strip along one side of the dock
// window that holds them, each tab's rectangle (its length from its label or
// icon, shrunk when the row does not fit, the row placed by the dock's
// alignment), the drawer handle of a drawer without tabs, and which tab or
// area lies under a point. Nothing is kept: every call lays the tabs out
// afresh from the dock record, the preferences and the dock's theme.
// Rectangles are in the dock window's local coordinates (y down); the CG
// forms are the same rectangles flipped to the window's port.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/appearance/Appearance.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The window side of the tab strip ('pLTP'); any other value lays the tabs
// out as on the top side.
enum : UInt8 {
    kLayerTabsTop = 1,
    kLayerTabsBottom = 2,
    kLayerTabsLeft = 3,
    kLayerTabsRight = 4,
};

// The tab style preference ('pTBS'); the layout treats any other value as
// Aqua tabs.
enum : UInt8 {
    kTabStyleAqua = 0,
    kTabStyleColoured = 1,
    kTabStyleRounded = 2,
    kTabStyleButtons = 3,
    kTabStyleModern = 4,
};

// The desktop's tab thickness: normal and small tabs.
constexpr SInt16 kAquaTabThickness = 26;
constexpr SInt16 kAquaSmallTabThickness = 22;

// Whether the dock's tabs run top to bottom (strip on the left or right).
Boolean LayerTabsAreVertical(DockHandle dock);
// The tab direction (north, south, east, west) of the dock's tab side.
ThemeTabDirection GetLayerTabDirection(DockHandle dock);
// The theme position key of the tab parts for the dock's tab side:
// "North", "South", "West" or "East".
CFStringRef GetLayerTabPositionKey(DockHandle dock);
// The theme part tab n is drawn and measured with: "SingleTab" for the only
// layer, else "FirstTab" for tab 1, else "LastTab" for the last tab, each
// when the theme has it, otherwise "MiddleTab".
CFStringRef GetLayerTabPartName(CFDictionaryRef theme, SInt16 layerCount, SInt16 n);

// All -50 without tabs (and for a null dock or output).
OSStatus GetTabStripRect(DockHandle dock, Rect* rect);
OSStatus GetTabStripCGRect(DockHandle dock, CGRect* rect);
// The strip's band from the window edge, the frame border outside it
// included, along the whole window side.
OSStatus GetTabStripWithBorderRect(DockHandle dock, Rect* rect);
OSStatus GetTabStripWithBorderCGRect(DockHandle dock, CGRect* rect);
// The handle of a drawer without tabs; -50 for any other dock.
OSStatus GetDrawerHandleRect(DockHandle dock, Rect* rect);
OSStatus GetDrawerHandleCGRect(DockHandle dock, CGRect* rect);

// The edge of a tab's icon in pixels.
SInt16 GetLayerTabIconSize(DockHandle dock);
// How much tab n adds to its label or icon.
SInt16 GetLayerTabMargins(DockHandle dock, SInt16 n);
// The rectangle of tab n and, when freeSpace is given, the strip length the
// row leaves over (never below 0). -50 for a tab number outside the dock's
// layers.
OSStatus GetLayerTabRect(DockHandle dock, SInt16 n, Rect* rect, SInt16* freeSpace);
OSStatus GetLayerTabFreeSpace(DockHandle dock, SInt16* freeSpace);
// From the top-left of tab 1 to the bottom-right of the last tab; all zero
// without tabs or when a tab cannot be laid out.
Rect GetTabsBoundingRect(DockHandle dock);
CGRect GetTabsBoundingCGRect(DockHandle dock);
// Sets region to the outline of tab n.
OSStatus GetLayerTabRegion(DockHandle dock, SInt16 n, RgnHandle region);

// Hit tests of a global point; each focuses the dock window first. exact
// false lets a closed drawer's tab be found by the coordinate along the
// strip alone, so that the tab can be hit beyond the screen edge.
Boolean FindLayerTabAtPoint(DockHandle dock, Point globalPoint, SInt16* layer, Boolean exact);
// Along the strip, within the row of tabs from the first to the last,
// wherever the point lies across it (a closed drawer's tabs beyond the
// screen edge included).
Boolean IsPointAlongLayerTabs(DockHandle dock, Point globalPoint);
Boolean IsPointInTabStrip(DockHandle dock, Point globalPoint);
// In the strip between the row of tabs and the strip's content side.
Boolean IsPointInTabPane(DockHandle dock, Point globalPoint);
// On a drawer's handle or, with a theme, on the window frame around the
// content.
Boolean IsPointInDrawerFrame(DockHandle dock, Point globalPoint);
