#include "dockwindow/PXDockWindowServices.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"

DockHandle gHoveredDock = nullptr;
DockHandle gDockUnderMouse = nullptr;
UInt32 gHoveredSlotPosition = 0;
SInt16 gHoveredSlotLayer = 0;

// ---- Making and deleting ----------------------------------------------------------

// The window is deleted at once; the dock it showed is left to the dock list.
void DeleteDockWindow(TDockWindow* window) {
    delete window;
}

void DeleteDockOptionsWindow(TDockOptionsWindow*) {}

// ---- Visibility -----------------------------------------------------------

Boolean IsDockWindowVisible(TDockWindow* window) {
    return window && IsWindowVisible(window->GetMacWindow());
}
Boolean IsDockWindowFading(TDockWindow* window) {
    return window && window->IsFading();
}

// ---- Drawing and size -------------------------------------------------------------

// The window has no title bar yet, so both the shown and the alternate title
// are the platform window's one title (what window lists show).
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean) {
    if (window)
        SetWindowTitleWithCFString(window->GetMacWindow(), title ? title : CFSTR(""));
}

Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds) {
    return window && bounds &&
           GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, bounds) == noErr;
}
