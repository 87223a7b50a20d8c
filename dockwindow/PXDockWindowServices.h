// What the dock model asks of the dock windows: deleting a dock's window,
// its visibility and fades, the hover state and redraws. Windows are made by
// dockwindow/PXDockWindowCreation.h, sized and placed by
// dockwindow/PXDockPlacement.h; a dock's own theme is
// dockwindow/PXDockThemes.h's.
//
// Real now: each dock's TDockWindow (dockwindow/DockWindow.h) is shown,
// hidden, faded, resized and deleted with the dock. Drawing is
// dockwindow/PXDockDrawing.h's.
//
// Still least forms until the full dock windows are built: no menus or drag
// and drop. Hover
// tracking (UpdateHoverAtMouse among it) is dockwindow/PXDockHover.cpp's.
#pragma once

#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h" // sizing and placing the windows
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

void DeleteDockWindow(TDockWindow* window);
void DeleteDockOptionsWindow(TDockOptionsWindow* window);
Boolean IsDockWindowVisible(TDockWindow* window);
Boolean IsDockWindowFading(TDockWindow* window);
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean alternateOnly);
// The window's global bounds; false without a window.
Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds);
