/*
 * Finds the dock window that takes a global point, and decides whether a mouse-down in a dock
 * clears its slot selection first. The point search walks the program's own windows front to back,
 * except that waiting drawers are tried back to front, and the caller's flags decide whether
 * see-through areas beside layer tabs pass the point on. The selection decision reads modifiers
 * and edges, then tries layer tabs, a drawer's frame and the slot in that order, with the
 * background rule as the fallback. Two slot tests switch settings in the dock record for the
 * length of a call and must put them back before returning.
 */
#include "dockwindow/PXDockHitTesting.h"

#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotHitTesting.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "settings/PXPrefs.h"

#include <vector>

namespace {

bool InStructure(WindowRef window, Point where) {
    Rect structure{};
    return GetWindowBounds(window, kWindowStructureRgn, &structure) == noErr &&
           PtInRect(where, &structure);
}

// A window whose attributes cannot be read counts as one that takes clicks.
bool IgnoresClicks(WindowRef window) {
    WindowAttributes attributes = 0;
    return GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowIgnoreClicksAttribute);
}

// The program's own windows front to back: the window under the point is
// the first whose frame holds it. Windows that let clicks through (a launch
// animation, the name label, the insertion marker) are not under any point.
WindowRef WindowUnderPoint(Point where) {
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (InStructure(w, where) && !IgnoresClicks(w))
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

// The only see-through area of a dock is the strip of free-standing layer
// tabs beside the tabs themselves.
bool TakesPoint(DockHandle dock, Point where) {
    const DockRecord* d = *dock;
    if (!d->layerTabs || (!d->isDrawer && d->titlebar) || d->allowClicksOnTransparentAreas)
        return true;
    SInt16 layer = 0;
    // Outside the tab strip the window is solid; inside it, only the tab pane or a tab itself
    // takes the point.
    return !IsPointInTabStrip(dock, where) || IsPointInTabPane(dock, where) ||
           FindLayerTabAtPoint(dock, where, &layer, true);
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

// The list is walked from its end, so where several waiting drawers overlap, the rearmost one
// wins. A point on no screen finds nothing, because the edge test needs the screen's rectangle.
DockHandle FindWaitingDrawer(const std::vector<WindowRef>& windows, Point where,
                             WindowRef* window) {
    Rect screen{};
    if (GetScreenRectForPoint(where, &screen) != noErr)
        return nullptr;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        DockHandle dock = nullptr;
        if (!GetDockFromWindow(*it, &dock) || !IsWaitingDrawer(dock))
            continue;
        // Such a drawer is passed over unless the mouse is at its own edge of the screen, even
        // when its window holds the point.
        if ((*dock)->onlyMaximiseDrawerAtScreenEdge &&
            !IsPointAtScreenEdge(where, screen, (*dock)->drawerMode))
            continue;
        if (InStructure(*it, where) && TakesPoint(dock, where)) {
            *window = *it;
            return dock;
        }
    }
    return nullptr;
}

// Windows that are not docks are skipped, not treated as obstacles, so a dock behind one of them
// can still be found here.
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

Boolean IsPointAtScreenEdge(Point where, const Rect& screen, UInt8 edge) {
    switch (edge) {
    case kDrawerAtBottom:
        // The bottom and right of a QuickDraw rectangle lie just outside it: with screen.bottom at
        // 900 the two outermost rows are 899 and 898, while at the top they start at screen.top
        // itself.
        return where.v == screen.bottom - 1 || where.v == screen.bottom - 2;
    case kDrawerAtTop:
        return where.v == screen.top || where.v == screen.top + 1;
    case kDrawerAtRight:
        return where.h == screen.right - 1 || where.h == screen.right - 2;
    case kDrawerAtLeft:
        return where.h == screen.left || where.h == screen.left + 1;
    default:
        return false;
    }
}

Boolean FindDockWindowAtPoint(Point where, WindowRef* window, DockHandle* dock,
                              Boolean preferDrawers, Boolean anyArea) {
    if (!window || !dock)
        return false;
    *window = nullptr;
    *dock = nullptr;
    // Here the frontmost window that takes clicks decides alone: if it is not a dock, the answer
    // is false even with a dock behind it. A dock marked hidden is not filtered out, so callers
    // that care must check.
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
    // With anyArea set the drawer pass is skipped, so plain front-to-back order decides.
    DockHandle found = anyArea ? nullptr : FindWaitingDrawer(windows, where, &w);
    if (!found)
        found = FindFrontDock(windows, where, anyArea, &w);
    if (!found)
        return false;
    *window = w;
    *dock = found;
    return true;
}

// ---- Clicks and the selection ----

namespace {

bool IsLocked(DockHandle dock) {
    return (*dock)->locked || IsDockReadOnly(dock);
}

// A click beside the slots: on an edge, the background or the frame.
Boolean BackgroundClickDeselects(DockHandle dock, const DockClickPlace& c) {
    if (c.contextual)
        return false;
    // A locked dock cannot be resized by its edges, so a click there follows the plain background
    // rule below.
    if (!IsLocked(dock)) {
        const bool automatic = IsAutomaticDockKind(dock);
        const bool minimised = (*dock)->minimised;
        if (c.edges[kDockEdgeRight] || c.edges[kDockEdgeBottom]) {
            if (!automatic || (c.option && minimised))
                return false;
        }
        // Unlike the right and bottom edges above, these let a minimised drawer through, so a
        // plain click there still clears the selection.
        if ((c.edges[kDockEdgeLeft] || c.edges[kDockEdgeTop]) && !automatic &&
            !((*dock)->isDrawer && minimised))
            return false;
    }
    return !c.option && !c.shift;
}

// A filled slot counts as a click on its item unless option is held and the click missed the icon,
// with whole cells and buttons off; then it keeps the selection. A contextual click on an
// unselected item clears the selection like a plain one.
Boolean SlotClickDeselects(DockHandle dock, const DockClickPlace& c, const DockSlotUnderClick& s) {
    const DockRecord* d = *dock;
    const bool empty = IsSlotEmpty(dock, s.position, s.layer);
    if (!empty && (!c.option || s.iconHit || d->slotsAreButtons || d->fullSlotClicking))
        return !c.shift && !IsSlotSelected(dock, s.position, s.layer);
    if (c.contextual || c.option)
        return false;
    return !gPrefs.ClickDocksToAddItems && !c.shift; // an empty slot
}

} // namespace

DockClickPlace ReadDockClickPlace(DockHandle dock, const EventRecord& event) {
    DockClickPlace c{};
    c.where = event.where;
    c.contextual = gContextualMenusAvailable && IsShowContextualMenuClick(&event);
    c.option = (event.modifiers & optionKey) != 0;
    c.shift = (event.modifiers & shiftKey) != 0;
    RgnHandle region = NewRgn();
    bool any = false;
    // The one region is set anew for each edge. Near a corner two edges can hold the point, so
    // each result is kept separately.
    for (int edge = 0; edge < kDockEdgeCount; edge++) {
        c.edges[edge] = GetDockEdgeRegion(region, dock, DockEdge(edge)) == noErr &&
                        PtInRgn(event.where, region);
        any = any || c.edges[edge];
    }
    DisposeRgn(region);
    const bool minimisedDrawer = (*dock)->isDrawer && (*dock)->minimised;
    // The edges array is filled even for docks that cannot be resized; only onEdge takes the lock,
    // the dock kind and the minimised state into account. Code that starts a resize needs onEdge.
    c.onEdge = any && !IsLocked(dock) && !IsAutomaticDockKind(dock) && !minimisedDrawer;
    return c;
}

DockSlotUnderClick FindDockSlotUnderClick(DockHandle dock, Point where) {
    DockSlotUnderClick s;
    WindowRef window = (*dock)->window ? (*dock)->window->GetMacWindow() : nullptr;
    if (!window)
        return s;
    Boolean hit = false;
    // A layer of 0 means that no slot was found, even when the call reports no error.
    s.found =
        HitTestSlots(window, where, false, &s.position, &s.layer, &hit) == noErr && s.layer != 0;
    // HitTestSlots takes no argument for these settings, so the dock record itself is changed for
    // the second test. An early return before they are restored would leave the dock with the
    // wrong click behaviour.
    const Boolean fullSlot = (*dock)->fullSlotClicking, buttons = (*dock)->slotsAreButtons;
    (*dock)->fullSlotClicking = false;
    (*dock)->slotsAreButtons = false;
    SlotPosition position = 0;
    SInt16 layer = 0;
    Boolean iconHit = false;
    if (HitTestSlots(window, where, false, &position, &layer, &iconHit) == noErr)
        s.iconHit = iconHit;
    (*dock)->fullSlotClicking = fullSlot;
    (*dock)->slotsAreButtons = buttons;
    return s;
}

Boolean FindSlotCellAtPoint(DockHandle dock, Point where, SlotPosition* position, SInt16* layer) {
    WindowRef window = (*dock)->window ? (*dock)->window->GetMacWindow() : nullptr;
    if (!window)
        return false;
    // The saved values must go back on every path, found or not, as in FindDockSlotUnderClick.
    const Boolean fullSlot = (*dock)->fullSlotClicking, buttons = (*dock)->slotsAreButtons;
    (*dock)->fullSlotClicking = true;
    (*dock)->slotsAreButtons = true;
    Boolean hit = false;
    const bool found =
        HitTestSlots(window, where, false, position, layer, &hit) == noErr && *layer != 0;
    (*dock)->fullSlotClicking = fullSlot;
    (*dock)->slotsAreButtons = buttons;
    return found;
}

Boolean ClickDeselectsSlots(DockHandle dock, const EventRecord* event) {
    if (!dock || !*dock || !event || gDockPaintWindowPainting || DockWasJustBroughtUp(dock))
        return false;
    if ((*dock)->minimised && !(*dock)->isDrawer)
        return false;
    const DockClickPlace c = ReadDockClickPlace(dock, *event);
    // Tabs come before the modifier rules: a click on another layer's tab clears the selection
    // even with shift or option held, and one on the current layer's tab keeps it.
    if ((*dock)->layerTabs && !c.onEdge) {
        SInt16 layer = 0;
        if (FindLayerTabAtPoint(dock, c.where, &layer, true))
            return layer != (*dock)->currentLayer;
    }
    // With option or as a contextual click, the frame of a drawer goes on to the slot and
    // background rules instead.
    if ((*dock)->isDrawer && !(*dock)->layerTabs && !c.onEdge && !c.contextual && !c.option &&
        IsPointInDrawerFrame(dock, c.where))
        return false;
    const DockSlotUnderClick s = FindDockSlotUnderClick(dock, c.where);
    SInt16 index = 0;
    // An edge that resizes the dock wins over a slot beneath it, and a position without a valid
    // slot index is handled as background.
    if (!s.found || c.onEdge || !GetSlotIndex(dock, s.position, s.layer, &index))
        return BackgroundClickDeselects(dock, c);
    return SlotClickDeselects(dock, c, s);
}
