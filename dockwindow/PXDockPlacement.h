// A dock window's size and its place on screen. The place is remembered
// relative to an anchor of the screen (a corner, an edge middle or the
// centre; for a drawer the beginning, end or middle of its screen edge), so
// that a dock keeps its relation to its screen when screens change. Also
// keeps docks clear of the desktop's panels (the work area the window
// manager leaves between them).
//
// Geometry is worked out in 32 bits; only what a 16-bit field of the dock
// record or a window rectangle stores is held to 16 bits.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The window's content bounds (global); false without a window.
Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds);

// Anchors (OffsetType, 'pOFT' and 'pMOT').
enum : UInt8 {
    kAnchorTopLeft = 1,
    kAnchorTopRight = 2,
    kAnchorBottomLeft = 3,
    kAnchorBottomRight = 4,
    kAnchorTopMiddle = 5,
    kAnchorBottomMiddle = 6,
    kAnchorLeftMiddle = 7,
    kAnchorRightMiddle = 8,
    kAnchorMiddle = 9
};
// Drawer anchors (DrawerOffsetType, 'pDOF').
enum : UInt8 { kDrawerAnchorBeginning = 1, kDrawerAnchorEnd = 2, kDrawerAnchorMiddle = 3 };

// How far a window's structure reaches outside its content on each side.
struct WindowFrameInsets {
    SInt16 top, left, bottom, right;
};

// The content size of the dock's window; paramErr for a null dock or pointer.
OSStatus CalcDockWindowSize(DockHandle dock, SInt16* height, SInt16* width);
OSStatus GetWindowFrameInsets(WindowRef window, WindowFrameInsets* insets);
// Moves the dock's window so that its content's top-left is at topLeft,
// pulled onto the nearest screen when its anchored corner would be off the
// desktop; setBounds sizes it to CalcDockWindowSize as well; animate slides
// a drawer there. Ends by saving the bounds.
OSStatus MoveDockWindowOnScreen(DockHandle dock, Point topLeft, Boolean setBounds, Boolean animate);
// The content top-left of the dock's window on the screens as they are now.
// A free window keeps its stored offset from its anchor on the screen whose
// candidate lies nearest its last position (the first screen on a tie; the
// stored position itself with no screen or no anchor); a drawer sits on the
// outermost screen edge its span along the edge meets, open or with only
// its strip showing when closed, its ends kept on its screen unless it is
// anchored at the middle. paramErr for a null dock or point, or an anchor
// that is none of the nine.
OSStatus CalcDockWindowPosition(DockHandle dock, Point* topLeft);
// Puts the dock's window at CalcDockWindowPosition through
// MoveDockWindowOnScreen; noErr for a dock without a window.
OSStatus PlaceDockWindow(DockHandle dock, Boolean setBounds, Boolean animate);
// Gives the window the size CalcDockWindowSize asks for: placed afresh when
// place is set, else keeping its top-left; a shown window is drawn again
// and its shadow brought up to date in either case, also when the size did
// not change.
OSStatus ResizeDockWindow(DockHandle dock, Boolean place);
// Gives the window the size CalcDockWindowSize asks for, keeping its
// top-left and saving nothing (a window being made, before it is placed).
OSStatus SizeDockWindowToFit(DockHandle dock);
// ResizeDockWindow (placing) for every dock; all are tried, the first
// failure is answered.
OSStatus ResizeAllDocks();
// The idle task's sorting of the layers that asked for it since the last
// pass (only those that arrange themselves and are out of order are sorted;
// the automatic docks never are). The first failure leaves the request
// standing.
OSStatus ArrangeLayersNeedingIt();
// After the screens changed: the desktop region is made again and every
// dock window goes back to its anchor on the new screens.
OSStatus RespondToScreenChange();
// Records the window's position, anchor and offsets in the dock; fixAnchor
// makes the nearest anchor the fixed positioning mode. Nothing is recorded
// for a locked dock, a read-only dock file, a locked position or a dock
// without a window.
OSStatus SaveDockWindowBounds(DockHandle dock, Boolean fixAnchor);
// paramErr for drawers (windows) and non-drawers (drawers) and null pointers.
OSStatus ComputeWindowAnchor(DockHandle dock, UInt8* offsetType, SInt16* horizontalOffset,
                             SInt16* verticalOffset);
OSStatus ComputeDrawerAnchor(DockHandle dock, UInt8* drawerOffsetType, SInt16* offset,
                             SInt16* screenEdge);
// The anchor nearest to the window on the screen; for a drawer on edge 1
// (bottom), 2 (top), 3 (right) or 4 (left) the window anchor its place along
// that edge stands for (0 for another edge).
UInt8 ClassifyWindowAnchor(const Rect* screen, const Rect* window);
UInt8 ClassifyDrawerAnchor(const Rect* screen, const Rect* drawer, UInt8 drawerEdge);
// Keeps a window (not a drawer) inside the work area of its screen, 7 pixels
// from its edges, when panels take room at the left, right or bottom.
OSStatus KeepDockClearOfSystemDock(DockHandle dock);

// The screens as placement sees them: active screen devices, the main
// screen without its top strip, and whether a global point lies on one.
Boolean PXIsActiveScreen(GDHandle device);
Rect PXUsableScreenRect(GDHandle device);
Boolean PXIsOnDesktop(long h, long v);
