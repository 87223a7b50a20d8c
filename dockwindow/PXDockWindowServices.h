// What the dock model asks of the dock windows: making and deleting a dock's
// window, its visibility and fades, the hover state, redraws and the dock's
// own theme.
//
// Real now: each dock gets a TDockWindow (dockwindow/DockWindow.h), a plain
// undecorated window sized from the dock's grid, icon size, item-name line
// and name bar, placed at the dock's stored position, shown, hidden, faded
// and deleted with the dock; drawing gives a rounded translucent background
// and a rounded square for each filled slot of the current layer, and the
// window's top-left is saved back into the dock's position.
//
// Still least forms until the full dock windows are built: no themes (the
// dock's theme is released and stays null), window frames or title bars,
// drawers or minimised tiles, layer tabs, item names, icons or name-bar text
// (the graphics layer draws no text yet), no mouse tracking, menus or drag
// and drop, and placement uses the stored point only (no screen anchors).
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The hovered dock and the dock under the mouse; null when none.
extern DockHandle gHoveredDock;
extern DockHandle gDockUnderMouse;
// The hovered slot of the hovered dock.
extern UInt32 gHoveredSlotPosition;
extern SInt16 gHoveredSlotLayer;

// Null when no window can be made (no display, or no window layout).
TDockWindow* CreateDockWindow(DockHandle dock, const Rect* bounds, Boolean utilityClass,
                              Boolean noTitleBar, Boolean titleBarLeft, Boolean noShadow,
                              Boolean translucency, Boolean drawer);
void DeleteDockWindow(TDockWindow* window);
void DeleteDockOptionsWindow(TDockOptionsWindow* window);
Boolean IsDockWindowVisible(TDockWindow* window);
Boolean IsDockWindowFading(TDockWindow* window);
OSStatus LoadDockTheme(DockHandle dock);
OSStatus UpdateHoverAtMouse(DockHandle dock);
OSStatus DrawDockWindow(DockHandle dock);
OSStatus RedrawDockLayerTabs(DockHandle dock, Boolean wholeStrip);
OSStatus ResizeDockWindow(DockHandle dock, Boolean redraw);
OSStatus CalcDockWindowSize(DockHandle dock, SInt16* width, SInt16* height);
void SizeDockWindow(TDockWindow* window, SInt16 width, SInt16 height);
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean alternateOnly);
OSStatus PlaceDockWindow(DockHandle dock, Boolean a, Boolean b);
OSStatus SaveDockWindowBounds(DockHandle dock, Boolean flag);
// The window's global bounds; false without a window.
Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds);
