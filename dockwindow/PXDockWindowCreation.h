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
