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

// No theme can be loaded yet: the dock's own theme is released and stays null.
OSStatus LoadDockTheme(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    CFDictionaryRef theme = (*dock)->theme;
    (*dock)->theme = nullptr;
    if (theme)
        CFRelease(theme);
    return noErr;
}

// ---- Drawing and size -------------------------------------------------------------

// The window keeps its top-left corner and takes the size the dock needs.
OSStatus ResizeDockWindow(DockHandle dock, Boolean redraw) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return noErr;
    SInt16 width = 0, height = 0;
    OSStatus err = CalcDockWindowSize(dock, &height, &width);
    if (err)
        return err;
    if (width > 0 && height > 0)
        window->ResizeWindowTo(width, height);
    return redraw ? DrawDockWindow(dock) : noErr;
}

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
