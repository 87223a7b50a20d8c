// Where the parts of a dock window lie: whether the dock is laid out
// vertically, at which theme position key each themed part is drawn, how
// thick the name bar, the layer-tab strip and the drawer lip are, where the
// slot area, the content area and the name bar lie in the window, which
// strips along the window edges resize it, which screen-edge strip closes a
// drawer, and which rectangle the whole window is drawn into.
//
// Every function is a pure query of the dock record, the preferences and the
// dock's theme. Rectangles are window-local QuickDraw rectangles unless a
// function says global; sums are formed in 32 bits and only the stored
// 16-bit coordinates are pinned, so a large grid or a screen far from the
// origin never wraps round.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"

#include <algorithm>

struct DockRecord;
typedef DockRecord** DockHandle;

// A 32-bit coordinate pinned to the range a QuickDraw field can hold.
inline SInt16 PinToSInt16(long value) {
    return SInt16(std::clamp(value, -32768L, 32767L));
}
inline Rect PinnedRect(long top, long left, long bottom, long right) {
    return Rect{PinToSInt16(top), PinToSInt16(left), PinToSInt16(bottom), PinToSInt16(right)};
}

// ---- Orientation and theme position keys ----
Boolean IsDockVertical(DockHandle dock);
// The key of the frame parts "Window" and "Content".
CFStringRef GetDockFramePartName(DockHandle dock);
// The key of "Slots", "Tabs", "TabsSurround", the lip "Drawer", the
// "NameBar" border and the slot-level parts.
CFStringRef GetDockThemePosition(DockHandle dock);
// The key of "SelectionRing".
CFStringRef GetSelectionRingPosition(DockHandle dock);
// The key of the name bar's drawing parts.
CFStringRef GetNameBarThemePosition(DockHandle dock);

// ---- Thicknesses (0 for a bad dock) ----
SInt16 GetNameBarThickness(DockHandle dock);
SInt16 GetTabStripThickness(DockHandle dock);
SInt16 GetDrawerLipThickness(DockHandle dock);

// ---- Rectangles (statuses: -50 for a bad dock or a missing output) ----
OSStatus GetDockSlotAreaOrigin(DockHandle dock, Point* origin);
OSStatus GetDockSlotsRect(DockHandle dock, Rect* rect);
CGRect GetDockSlotsCGRect(DockHandle dock);
// -50 also for a minimised dock that is not a drawer.
OSStatus GetDockContentRect(DockHandle dock, Rect* rect);
CGRect GetDockContentCGRect(DockHandle dock);    // empty on failure
Rect GetDockContentRectOrEmpty(DockHandle dock); // empty on failure
// The layer-tab strip; empty when the dock shows no tabs.
Rect GetTabStripRectOrEmpty(DockHandle dock);
// -50 also while the name bar is hidden or the dock is a minimised window.
OSStatus GetNameBarRect(DockHandle dock, Rect* rect);
// The same in global coordinates while the dock shows its name bar
// ('pSNB'); empty otherwise.
Rect GetGlobalNameBarRect(DockHandle dock);
// The window's port bounds, local and global; empty without a window.
Rect GetDockWindowPortRect(DockHandle dock);
Rect GetDockWindowGlobalPortRect(DockHandle dock);
CGRect GetDockWindowPortCGRect(DockHandle dock);
// An unthemed window with a title bar in a window style other than Aqua
// draws its frame itself.
Boolean DockDrawsOwnFrame(DockHandle dock);
// The port when the system draws the frame; else the whole structure in
// local coordinates (the drawing then covers the frame too).
Rect GetDockWindowDrawRect(DockHandle dock);
CGRect GetDockWindowDrawCGRect(DockHandle dock);

// ---- Edge strips that resize the dock (global; -50 without a window) ----
enum DockEdge { kDockEdgeTop, kDockEdgeLeft, kDockEdgeBottom, kDockEdgeRight };
constexpr int kDockEdgeCount = 4;
// The 3-pixel strip along that side of the window, wider beside tabs on
// that side (by tab style, the whole window for a style that fills it);
// empty on a drawer's screen edge and for a minimised drawer.
OSStatus GetDockEdgeRect(DockHandle dock, DockEdge edge, Rect* rect);
// The caller's region is set to the strip, with the band along the inner
// side of a tab strip on that side past the ends of the tabs (-50 for a
// null region).
OSStatus GetDockEdgeRegion(RgnHandle region, DockHandle dock, DockEdge edge);
// The same for one side each.
OSStatus GetDockTopEdgeRect(DockHandle dock, Rect* rect);
OSStatus GetDockLeftEdgeRect(DockHandle dock, Rect* rect);
OSStatus GetDockBottomEdgeRect(DockHandle dock, Rect* rect);
OSStatus GetDockRightEdgeRect(DockHandle dock, Rect* rect);
OSStatus GetDockTopEdgeRegion(RgnHandle region, DockHandle dock);
OSStatus GetDockLeftEdgeRegion(RgnHandle region, DockHandle dock);
OSStatus GetDockBottomEdgeRegion(RgnHandle region, DockHandle dock);
OSStatus GetDockRightEdgeRegion(RgnHandle region, DockHandle dock);

// The 2-pixel strip at an open drawer's screen edge that closes it when
// clicked (global; empty when the dock does not close that way).
OSStatus GetDrawerScreenEdgeRect(DockHandle dock, Rect* rect);
