#include "dockwindow/PXDockWindowServices.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"

#include <algorithm>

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

// ---- Visibility and fades -----------------------------------------------------------

Boolean IsDockWindowVisible(TDockWindow* window) {
    return window && IsWindowVisible(window->GetMacWindow());
}
Boolean IsDockWindowFading(TDockWindow* window) {
    return window && window->IsFading();
}
void ShowDockWindowNow(TDockWindow* window) {
    if (window)
        window->Show();
}
void HideDockWindowNow(TDockWindow* window) {
    if (window)
        window->Hide();
}
void SetDockWindowAlpha(TDockWindow* window, double alpha) {
    if (window)
        window->SetAlphaNow(float(std::clamp(alpha, 0.0, 1.0)));
}
// The fader knows two speeds: 1/8 s per unit of alpha and the slow 1/2 s;
// the nearer one is taken, and no time at all sets the alpha at once.
void FadeDockWindowTo(TDockWindow* window, double alpha, double secondsPerUnit) {
    if (!window)
        return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (secondsPerUnit <= 0)
        window->SetAlphaNow(float(alpha));
    else
        window->FadeTo(float(alpha), secondsPerUnit > (0.125 + 0.5) / 2);
}
// Fades to nothing, then hides the window (it is kept).
void FadeDockWindowOut(TDockWindow* window) {
    if (window)
        window->FadeOut(false);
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

OSStatus ClearHoverState() {
    gHoveredDock = nullptr;
    gHoveredSlotPosition = 0;
    gHoveredSlotLayer = 0;
    return noErr;
}

OSStatus ResetHoverTracking() {
    return ClearHoverState();
}

OSStatus UpdateHoverAtMouse(DockHandle dock) {
    return dock ? noErr : paramErr;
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
