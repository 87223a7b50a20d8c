// Making a dock's window with the frame, attributes and workspace behaviour
// its settings ask for, snapping a dock being dragged to screen edges, screen
// centres and other docks, and the four tests that tell the code placing new
// docks whether a place is already taken.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// How a dock window's frame is drawn.
enum class PXDockFrameKind {
    kThemed,          // the themed window-frame class draws it
    kBorderless,      // DockWindowWDEFProc: the whole window is content
    kStandardUtility, // a standard utility frame by procedure ID
};
struct PXDockFrameChoice {
    PXDockFrameKind kind;
    SInt16 procID;               // for kStandardUtility
    WindowAttributes attributes; // the attributes the frame adds
};
// The frame for a dock window: themed says the dock's theme has a "Window"
// part, hasTheme that the dock has a theme at all.
PXDockFrameChoice ChooseDockWindowFrame(Boolean noTitleBar, Boolean sideTitleBar, Boolean isDrawer,
                                        Boolean themed, Boolean hasTheme, UInt8 windowStyle,
                                        Boolean classroomLock);
// The window attributes without those of the frame.
WindowAttributes DockWindowAttributes(Boolean noShadow, Boolean clicksOnTransparentAreas,
                                      Boolean classroomLock);

// A new hidden window for the dock, linked to it, with bounds as its global
// content bounds; floating makes it a utility-class window. The two Exposé
// behaviours are the dock's stored bytes. Null when no window can be made.
TDockWindow* CreateDockWindow(DockHandle dock, const Rect* bounds, Boolean floating,
                              Boolean noTitleBar, Boolean sideTitleBar, Boolean noShadow,
                              Boolean useTranslucency, Boolean isDrawer,
                              Boolean clicksOnTransparentAreas, UInt8 windowExposeBehaviour,
                              UInt8 desktopExposeBehaviour);

// Deletes the window at once; the dock it showed is left to the dock list.
void DeleteDockWindow(TDockWindow* window);
// The title the window's title bar shows, or with alternateOnly the one
// window lists and task bars show (the title bar keeps its own).
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean alternateOnly);

// The window definition of borderless dock windows: the whole window is
// content. Other windows get 0 for every message.
SInt32 DockWindowWDEFProc(SInt16 varCode, WindowRef window, SInt16 message, void* param);

// The window's behaviour in the desktop's overviews and workspaces; the
// status of the last call that ran.
OSStatus ChangeWindowExposeOptions(WindowRef window, Boolean takePart, Boolean fade,
                                   Boolean stayForDesktop, Boolean hiddenFromExpose,
                                   Boolean allSpaces);

// Snaps the proposed content bounds of the dock's window (in and out) to
// nearby screen edges and centres, lines 7 pixels inside screens, other
// docks and lines 7 pixels outside them, within 5 pixels.
void SnapDockWindowBounds(DockHandle dock, Rect* proposed);

// Whether a visible window other than ignore has its content's top-left
// within 5 pixels of (h, v): windows that are not docks, docks of every kind.
Boolean IsWindowNearPosition(SInt16 h, SInt16 v, WindowRef ignore);
Boolean IsDockWindowNearPosition(SInt16 h, SInt16 v, WindowRef ignore);
// Whether a drawer at the right or left screen edge has its top within 5
// pixels of v.
Boolean IsLeftRightDrawerNearTop(SInt16 v, WindowRef ignore);
// Whether an ordinary drawer at the bottom or top screen edge has its left
// within 5 pixels of h.
Boolean IsTopBottomDrawerNearLeft(SInt16 h, WindowRef ignore);
// Whether a drawer of any dock, automatic ones included, at the bottom or
// top screen edge has its left within 5 pixels of h: what a new drawer on
// such an edge steps past (IsLeftRightDrawerNearTop on the side edges).
Boolean IsEdgeDrawerNearColumn(SInt16 h, WindowRef ignore);

// ---- Re-creation and the floating group ----
// A dock floats (its window in the utility class's group, above other
// programs' windows) only while the program is in the background, and then
// when it floats always or a drag coming in raised it.

// Set by the drag tracking when it raises a dock for a drag coming in.
extern Boolean gSomeDockRaised;

// Replaces the dock's window by a new one made for its present settings,
// keeping its place, its content and, when shown, its place in the stacking
// order. A dock without a name gets an empty title; a dock that has no
// window yet (still being read) is left for its first window. paramErr for
// a null dock, memFullErr when no window can be made (the dock is then
// without one).
OSStatus RecreateDockWindow(DockHandle dock);
// RecreateDockWindow for every dock, going on past one that fails; the
// first failure is answered.
OSStatus RecreateAllDockWindows();
// Brings the dock's window into the group it belongs in now: a drag's raise
// and its end move the window, other changes make it again (not while a drag
// runs).
OSStatus UpdateDockWindowFloating(DockHandle dock);
// Ends the dock's temporary float: its window leaves the floating group
// without any program being brought forward (for a caller that brings one
// forward itself).
OSStatus LowerTemporarilyFloatingDock(DockHandle dock);
// UpdateDockWindowFloating for every dock (their failures are not
// answered), then the menus' enabling is brought up to date.
OSErr UpdateAllDockWindowsFloating();
// Lowers every dock the drag tracking raised, except exceptDock; the first
// failure ends it.
OSStatus LowerTemporarilyRaisedDocks(DockHandle exceptDock);
// A closed drawer still raised once its drag is over goes back to its group.
OSStatus LowerDrawerAfterDrag(DockHandle dock);
