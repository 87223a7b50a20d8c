#include "dockwindow/PXDockHitTesting.h"

#include "dockwindow/DockWindow.h"
#include "foundation/PXScreens.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "settings/PXPrefs.h"

#include <vector>

namespace {

// Drawer edges of the screen.
enum : UInt8 { kEdgeBottom = 1, kEdgeTop = 2, kEdgeRight = 3, kEdgeLeft = 4 };

bool InStructure(WindowRef window, Point where) {
    Rect structure{};
    return GetWindowBounds(window, kWindowStructureRgn, &structure) == noErr &&
           PtInRect(where, &structure);
}

// The program's own windows front to back: the window under the point is
// the first whose frame holds it.
WindowRef WindowUnderPoint(Point where) {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (InStructure(w, where))
            return w;
    return nullptr;
}

// The shown windows, front first.
std::vector<WindowRef> ShownWindows() {
    std::vector<WindowRef> windows;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        windows.push_back(w);
    return windows;
}

// Whether the point lies on the two outermost rows or columns of the screen
// at the drawer's edge.
bool AtScreenEdge(Point where, const Rect& screen, UInt8 edge) {
    switch (edge) {
    case kEdgeBottom:
        return where.v == screen.bottom - 1 || where.v == screen.bottom - 2;
    case kEdgeTop:
        return where.v == screen.top || where.v == screen.top + 1;
    case kEdgeRight:
        return where.h == screen.right - 1 || where.h == screen.right - 2;
    case kEdgeLeft:
        return where.h == screen.left || where.h == screen.left + 1;
    default:
        return false;
    }
}

// The only see-through area of a dock is the strip of free-standing layer
// tabs beside the tabs themselves. Which part of the strip the tabs cover
// joins once the layer tabs can be hit-tested; until then the whole strip
// takes the point.
bool TakesPoint(DockHandle dock, Point) {
    const DockRecord* d = *dock;
    if (!d->layerTabs || (!d->isDrawer && d->titlebar) || d->allowClicksOnTransparentAreas)
        return true;
    return true;
}

// A minimised drawer that opens when the mouse reaches it even behind other
// windows, unless it is moving.
bool IsWaitingDrawer(DockHandle dock) {
    const DockRecord* d = *dock;
    if (d->hidden || !d->isDrawer || !d->minimised || !d->maximiseOnMouse ||
        !d->maximiseDrawerEvenWhenObscured)
        return false;
    return !(d->window && d->window->IsMoving());
}

DockHandle FindWaitingDrawer(const std::vector<WindowRef>& windows, Point where,
                             WindowRef* window) {
    Rect screen{};
    if (GetScreenRectForPoint(where, &screen) != noErr)
        return nullptr;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        DockHandle dock = nullptr;
        if (!GetDockFromWindow(*it, &dock) || !IsWaitingDrawer(dock))
            continue;
        if ((*dock)->onlyMaximiseDrawerAtScreenEdge &&
            !AtScreenEdge(where, screen, (*dock)->drawerMode))
            continue;
        if (InStructure(*it, where) && TakesPoint(dock, where)) {
            *window = *it;
            return dock;
        }
    }
    return nullptr;
}

DockHandle FindFrontDock(const std::vector<WindowRef>& windows, Point where, bool anyArea,
                         WindowRef* window) {
    for (WindowRef w : windows) {
        DockHandle dock = nullptr;
        if (!GetDockFromWindow(w, &dock) || (*dock)->hidden || !InStructure(w, where))
            continue;
        if (anyArea || TakesPoint(dock, where)) {
            *window = w;
            return dock;
        }
    }
    return nullptr;
}

} // namespace

Boolean FindDockWindowAtPoint(Point where, WindowRef* window, DockHandle* dock,
                              Boolean preferDrawers, Boolean anyArea) {
    if (!window || !dock)
        return false;
    *window = nullptr;
    *dock = nullptr;
    if (!preferDrawers && !anyArea) {
        WindowRef under = WindowUnderPoint(where);
        DockHandle found = nullptr;
        if (!under || !GetDockFromWindow(under, &found))
            return false;
        *window = under;
        *dock = found;
        return true;
    }
    Rect menuBar{};
    if (gPrefs.DocksHidden || PtInRect(where, GetMenuBarRect(&menuBar)))
        return false;
    const std::vector<WindowRef> windows = ShownWindows();
    WindowRef w = nullptr;
    DockHandle found = anyArea ? nullptr : FindWaitingDrawer(windows, where, &w);
    if (!found)
        found = FindFrontDock(windows, where, anyArea, &w);
    if (!found)
        return false;
    *window = w;
    *dock = found;
    return true;
}
