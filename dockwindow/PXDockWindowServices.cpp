#include "dockwindow/PXDockWindowServices.h"

#include "dockwindow/DockWindow.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"

DockHandle gHoveredDock = nullptr;
DockHandle gDockUnderMouse = nullptr;
UInt32 gHoveredSlotPosition = 0;
SInt16 gHoveredSlotLayer = 0;

// ---- Making and deleting ----------------------------------------------------------

namespace {

void RegisterDockWindowClass() {
    static const bool registered = (RegisterClass_<TDockWindow>(), true);
    (void)registered;
}

WindowAttributes DockWindowAttributes(Boolean noShadow) {
    WindowAttributes attributes = kWindowNoConstrainAttribute;
    if (noShadow)
        attributes |= kWindowNoShadowAttribute;
    return attributes;
}

} // namespace

// A floating dock gets a utility window, any other a document window; the
// window is linked to the dock, given the bounds as its content and the
// dock's translucency as its alpha. Hidden until the dock is shown.
TDockWindow* CreateDockWindow(DockHandle dock, const Rect* bounds, Boolean utilityClass, Boolean,
                              Boolean, Boolean noShadow, Boolean, Boolean) {
    if (!dock || !*dock || !bounds)
        return nullptr;
    RegisterDockWindowClass();
    TDockWindow* window = nullptr;
    try {
        LWindow* made = MakeCustomWindow(kDockWindowLayoutID, nullptr,
                                         utilityClass ? kUtilityWindowClass : kDocumentWindowClass,
                                         DockWindowAttributes(noShadow), nullptr);
        window = dynamic_cast<TDockWindow*>(made);
        if (!window) {
            delete made;
            return nullptr;
        }
    } catch (...) {
        return nullptr; // no window could be made
    }
    window->SetDock(dock);
    window->DoSetBounds(*bounds);
    const UInt8 translucency = GetDockTranslucency(dock);
    if (translucency != 0)
        window->SetAlphaNow((255 - translucency) / 255.0f);
    return window;
}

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

OSStatus UpdateHoverAtMouse(DockHandle dock) {
    return dock ? noErr : paramErr;
}

// ---- Drawing and size -------------------------------------------------------------

// A dock without a window has nothing on screen to draw.
OSStatus DrawDockWindow(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    return window ? window->DrawDock() : noErr;
}
// No layer tabs are drawn yet.
OSStatus RedrawDockLayerTabs(DockHandle dock, Boolean) {
    return dock ? noErr : paramErr;
}

// The window keeps its top-left corner and takes the size the dock needs.
OSStatus ResizeDockWindow(DockHandle dock, Boolean redraw) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return noErr;
    SInt16 width = 0, height = 0;
    OSStatus err = CalcDockWindowSize(dock, &width, &height);
    if (err)
        return err;
    SizeDockWindow(window, width, height);
    return redraw ? DrawDockWindow(dock) : noErr;
}

OSStatus CalcDockWindowSize(DockHandle dock, SInt16* width, SInt16* height) {
    if (!dock || !width || !height)
        return paramErr;
    PXDockLayout layout;
    OSStatus err = PXComputeDockLayout(dock, &layout);
    if (err)
        return err;
    *width = layout.width;
    *height = layout.height;
    return noErr;
}

void SizeDockWindow(TDockWindow* window, SInt16 width, SInt16 height) {
    if (window && width > 0 && height > 0)
        window->ResizeWindowTo(width, height);
}

// The window has no title bar yet, so both the shown and the alternate title
// are the platform window's one title (what window lists show).
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean) {
    if (window)
        SetWindowTitleWithCFString(window->GetMacWindow(), title ? title : CFSTR(""));
}

// ---- Place on screen ------------------------------------------------------------

namespace {

// The record's point for the state the dock is shown in.
Point* StoredPosition(DockRecord* d) {
    return d->minimised && !d->isDrawer ? &d->minimisedPosition : &d->position;
}

} // namespace

// The window's content top-left goes to the stored position.
OSStatus PlaceDockWindow(DockHandle dock, Boolean, Boolean) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return noErr;
    const Point where = *StoredPosition(*dock);
    window->MoveWindowTo(where.h, where.v);
    return noErr;
}

// The window's content top-left is stored as the dock's position; nothing
// is stored for a locked dock, a dock whose file is read-only, a dock whose
// position is locked, or a dock without a window.
OSStatus SaveDockWindowBounds(DockHandle dock, Boolean) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window || (*dock)->locked || (*dock)->lockPosition || IsDockFileReadOnly(dock))
        return noErr;
    Rect bounds;
    if (!GetDockWindowBounds(window, &bounds))
        return noErr;
    *StoredPosition(*dock) = Point{bounds.top, bounds.left};
    return noErr;
}

Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds) {
    return window && bounds &&
           GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, bounds) == noErr;
}
