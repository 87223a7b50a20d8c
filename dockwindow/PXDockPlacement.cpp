#include "dockwindow/PXDockPlacement.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPropertyServices.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/screens/Screens.h"
#include "theme/PXThemePositions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// A rectangle in 32-bit coordinates, so that sums and differences of screen
// coordinates never wrap.
struct Box {
    int top, left, bottom, right;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

Box BoxOf(const Rect& r) {
    return {r.top, r.left, r.bottom, r.right};
}

Rect RectOf(const Box& b) {
    return PinnedRect(b.top, b.left, b.bottom, b.right);
}

// Which end of an axis the window is nearest: its start (left or top), its
// end (right or bottom) or its centre; ties go to the centre.
enum class Side { kStart, kEnd, kCentre };

struct AxisOffsets {
    int start, end, centre;
    int Of(Side side) const {
        return side == Side::kStart ? start : side == Side::kEnd ? end : centre;
    }
};

AxisOffsets Horizontal(const Box& screen, const Box& window) {
    return {window.left - screen.left, window.right - screen.right,
            (window.left + window.Width() / 2) - (screen.left + screen.Width() / 2)};
}

AxisOffsets Vertical(const Box& screen, const Box& window) {
    return {window.top - screen.top, window.bottom - screen.bottom,
            (window.top + window.Height() / 2) - (screen.top + screen.Height() / 2)};
}

Side Nearest(const AxisOffsets& o) {
    const int a = std::abs(o.start), b = std::abs(o.end), c = std::abs(o.centre);
    if (a < b && a < c)
        return Side::kStart;
    if (b < a && b < c)
        return Side::kEnd;
    return Side::kCentre;
}

// The anchor of a horizontal and a vertical side, and back.
UInt8 AnchorOf(Side h, Side v) {
    static const UInt8 table[3][3] = {
        // v: start (top), end (bottom), centre
        {kAnchorTopLeft, kAnchorBottomLeft, kAnchorLeftMiddle},    // h start (left)
        {kAnchorTopRight, kAnchorBottomRight, kAnchorRightMiddle}, // h end (right)
        {kAnchorTopMiddle, kAnchorBottomMiddle, kAnchorMiddle},    // h centre
    };
    return table[int(h)][int(v)];
}

void SidesOf(UInt8 anchor, Side* h, Side* v) {
    for (Side hs : {Side::kStart, Side::kEnd, Side::kCentre})
        for (Side vs : {Side::kStart, Side::kEnd, Side::kCentre})
            if (AnchorOf(hs, vs) == anchor) {
                *h = hs;
                *v = vs;
                return;
            }
    *h = *v = Side::kStart; // not an anchor: top-left, the stored point as it is
}

// The positioning-mode byte stores the anchors in another order.
constexpr UInt8 kModeOfAnchor[10] = {0, 0, 1, 3, 2, 4, 5, 6, 7, 8};
constexpr UInt8 kAnchorOfMode[9] = {1, 2, 4, 3, 5, 6, 7, 8, 9};
constexpr UInt8 kModeCount = 9;

bool AlongHorizontalEdge(UInt8 edge) {
    return edge != 3 && edge != 4; // bottom (1) and top (2), and any other value
}

// The drawer's start, end and centre offsets along its edge, a drawer
// hanging over the screen's side counting as flush with it.
AxisOffsets DrawerOffsets(const Box& screen, const Box& drawer, UInt8 edge, bool clamp) {
    AxisOffsets o =
        AlongHorizontalEdge(edge) ? Horizontal(screen, drawer) : Vertical(screen, drawer);
    if (clamp) {
        o.start = std::max(o.start, 0);
        o.end = std::min(o.end, 0);
    }
    return o;
}

UInt8 DrawerAnchorOf(Side side) {
    return side == Side::kStart ? kDrawerAnchorBeginning
           : side == Side::kEnd ? kDrawerAnchorEnd
                                : kDrawerAnchorMiddle;
}

Side SideOfDrawerAnchor(UInt8 anchor) {
    return anchor == kDrawerAnchorBeginning ? Side::kStart
           : anchor == kDrawerAnchorEnd     ? Side::kEnd
                                            : Side::kCentre;
}

WindowRef MacWindowOf(DockHandle dock) {
    return (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
}

// The structure rectangle of the dock's window and the screen that holds
// most of it, without the menu-bar strip.
void StructureAndScreen(DockHandle dock, Box* window, Box* screen) {
    Rect structure{0, 0, 0, 0}, s;
    GetWindowStructureBounds(&structure, MacWindowOf(dock));
    GetDominantScreenRect(&structure, &s, true);
    *window = BoxOf(structure);
    *screen = BoxOf(s);
}

// Moves r inside bounds, its top-left kept in where r is larger.
void Pin(Box* r, const Box& bounds) {
    const int dh = std::max(bounds.left - r->left, std::min(0, bounds.right - r->right));
    const int dv = std::max(bounds.top - r->top, std::min(0, bounds.bottom - r->bottom));
    r->left += dh;
    r->right += dh;
    r->top += dv;
    r->bottom += dv;
}

// How much of a closed drawer stays on screen: its lip, or its tab strip
// when it shows tabs in place of a lip.
int ClosedDrawerStrip(DockHandle dock) {
    return (*dock)->layerTabs ? GetTabStripThickness(dock) : GetDrawerLipThickness(dock);
}

} // namespace

// ---- Screens as placement sees them ----------------------------------------------

Boolean PXIsActiveScreen(GDHandle device) {
    return TestDeviceAttribute(device, screenDevice) && TestDeviceAttribute(device, screenActive);
}

Rect PXUsableScreenRect(GDHandle device) {
    Rect r = (*device)->gdRect;
    if (device == GetMainDevice())
        r.top = PinToSInt16(long(r.top) + GetMBarHeight());
    return r;
}

Boolean PXIsOnDesktop(long h, long v) {
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        if (PXIsActiveScreen(device)) {
            const Rect r = PXUsableScreenRect(device);
            if (h >= r.left && h < r.right && v >= r.top && v < r.bottom)
                return true;
        }
    return false;
}

// ---- Size ------------------------------------------------------------------------

namespace {

// Bars along the window's sides: name bar 1 bottom, 2 top, 3 left, 4 right;
// layer tabs 1 top, 2 bottom, 3 left, 4 right; drawer edge 1 bottom, 2 top.
bool AcrossTopOrBottom(UInt8 side) {
    return side == 1 || side == 2;
}

struct Extent {
    long height = 0, width = 0;
    void Add(const ThemeEdges& border) {
        width += border.left + border.right;
        height += border.top + border.bottom;
    }
};

// The slots with the name bar, tabs or lip of a window that is not
// minimised, or of any drawer.
Extent GridExtent(DockHandle dock) {
    Extent e;
    SInt16 cellWidth = 0, cellHeight = 0;
    GetSlotCellSize(dock, &cellWidth, &cellHeight);
    const DockRecord* d = *dock;
    e.height = long(d->rows) * cellHeight;
    e.width = long(d->columns) * cellWidth;
    if (d->currentItemName)
        (AcrossTopOrBottom(d->currentItemNamePosition) ? e.height : e.width) +=
            GetNameBarThickness(dock);
    if (d->layerTabs)
        (AcrossTopOrBottom(d->layerTabPosition) ? e.height : e.width) += GetTabStripThickness(dock);
    else if (d->isDrawer)
        (AlongHorizontalEdge(d->drawerMode) ? e.height : e.width) += GetDrawerLipThickness(dock);
    return e;
}

// The tile of a minimised window: its stored size with one label line, on
// its side when rotated.
Extent MinimisedExtent(DockHandle dock, CFDictionaryRef theme) {
    SInt16 line = 0;
    GetDockFontLineHeight(dock, &line, 0);
    const DockRecord* d = *dock;
    Extent e;
    e.width = d->minimisedDockRotated ? line + d->minimisedHeight : d->minimisedWidth;
    e.height = d->minimisedDockRotated ? d->minimisedWidth : line + d->minimisedHeight;
    e.width += d->iconBorder - 6;
    e.height += d->iconBorder - 6;
    if (theme)
        e.Add(GetThemePartBorder(theme, CFSTR("Content"), GetDockFramePartName(dock)));
    return e;
}

} // namespace

OSStatus CalcDockWindowSize(DockHandle dock, SInt16* height, SInt16* width) {
    if (!dock || !*dock || !height || !width)
        return paramErr;
    CFRef<CFDictionaryRef> theme(DockHasTheme(dock) ? CopyDockTheme(dock) : nullptr);
    Extent e =
        (*dock)->minimised && !(*dock)->isDrawer ? MinimisedExtent(dock, theme) : GridExtent(dock);
    if (theme) {
        e.Add(GetThemePartBorder(theme, CFSTR("Content"), GetDockFramePartName(dock)));
        e.Add(GetThemePartBorder(theme, CFSTR("Slots"), GetDockThemePosition(dock)));
    }
    if (DockDrawsOwnFrame(dock)) {
        e.width += 2;
        e.height += 2;
    }
    *height = e.height == 0 ? 1 : PinToSInt16(e.height);
    *width = e.width == 0 ? 1 : PinToSInt16(e.width);
    return noErr;
}

// ---- Anchors ---------------------------------------------------------------------

UInt8 ClassifyWindowAnchor(const Rect* screen, const Rect* window) {
    if (!screen || !window)
        return 0;
    const Box s = BoxOf(*screen), w = BoxOf(*window);
    return AnchorOf(Nearest(Horizontal(s, w)), Nearest(Vertical(s, w)));
}

UInt8 ClassifyDrawerAnchor(const Rect* screen, const Rect* drawer, UInt8 edge) {
    if (!screen || !drawer || edge < 1 || edge > 4)
        return 0;
    const Side side = Nearest(DrawerOffsets(BoxOf(*screen), BoxOf(*drawer), edge, false));
    switch (edge) {
    case 1:
        return AnchorOf(side, Side::kEnd);
    case 2:
        return AnchorOf(side, Side::kStart);
    case 3:
        return AnchorOf(Side::kEnd, side);
    default:
        return AnchorOf(Side::kStart, side);
    }
}

OSStatus ComputeWindowAnchor(DockHandle dock, UInt8* offsetType, SInt16* horizontalOffset,
                             SInt16* verticalOffset) {
    if (!dock || !*dock || (*dock)->isDrawer || !offsetType || !horizontalOffset || !verticalOffset)
        return paramErr;
    Box window, screen;
    StructureAndScreen(dock, &window, &screen);
    DockRecord* d = *dock;
    const bool minimised = d->minimised;
    const Boolean fixed = minimised ? d->useMinimisedWindowPositioningMode : d->windowPositioning;
    UInt8* mode = minimised ? &d->minimisedWindowPositioningMode : &d->windowPositioningMode;
    const AxisOffsets h = Horizontal(screen, window), v = Vertical(screen, window);
    Side hs, vs;
    if (fixed && *mode < kModeCount) {
        SidesOf(kAnchorOfMode[*mode], &hs, &vs);
    } else {
        hs = Nearest(h);
        vs = Nearest(v);
        *mode = kModeOfAnchor[AnchorOf(hs, vs)];
    }
    *offsetType = AnchorOf(hs, vs);
    *horizontalOffset = PinToSInt16(h.Of(hs));
    *verticalOffset = PinToSInt16(v.Of(vs));
    return noErr;
}

OSStatus ComputeDrawerAnchor(DockHandle dock, UInt8* drawerOffsetType, SInt16* offset,
                             SInt16* screenEdge) {
    if (!dock || !*dock || !(*dock)->isDrawer || !drawerOffsetType || !offset || !screenEdge)
        return paramErr;
    Box window, screen;
    StructureAndScreen(dock, &window, &screen);
    DockRecord* d = *dock;
    const UInt8 edge = d->drawerMode;
    const AxisOffsets o = DrawerOffsets(screen, window, edge, true);
    Side side;
    if (d->useDrawerWindowPositioningMode && d->drawerWindowPositioningMode <= 2) {
        side = SideOfDrawerAnchor(UInt8(d->drawerWindowPositioningMode + 1));
    } else {
        side = Nearest(o);
        d->drawerWindowPositioningMode = UInt8(DrawerAnchorOf(side) - 1);
    }
    *drawerOffsetType = DrawerAnchorOf(side);
    *offset = PinToSInt16(o.Of(side));
    *screenEdge = PinToSInt16(edge == 2   ? screen.top
                              : edge == 3 ? screen.right
                              : edge == 4 ? screen.left
                                          : screen.bottom);
    return noErr;
}

// ---- Saving the place --------------------------------------------------------------

namespace {

OSStatus SaveWindowPlace(DockHandle dock, Point origin, Boolean fixAnchor) {
    const bool minimised = (*dock)->minimised;
    auto fixed = [&]() -> Boolean& {
        return minimised ? (*dock)->useMinimisedWindowPositioningMode : (*dock)->windowPositioning;
    };
    if (fixAnchor)
        fixed() = false;
    UInt8 type = 0;
    SInt16 h = 0, v = 0;
    OSStatus err = ComputeWindowAnchor(dock, &type, &h, &v);
    if (REPORT(err))
        return err;
    if (fixAnchor)
        fixed() = true;
    DockRecord* d = *dock;
    (minimised ? d->minimisedPosition : d->position) = origin;
    (minimised ? d->minimisedOffsetType : d->offsetType) = type;
    (minimised ? d->minimisedOffset : d->offset) = Point{v, h};
    return noErr;
}

OSStatus SaveDrawerPlace(DockHandle dock, Point origin, Boolean fixAnchor) {
    if (fixAnchor)
        (*dock)->useDrawerWindowPositioningMode = false;
    UInt8 type = 0;
    SInt16 offset = 0, edge = 0;
    OSStatus err = ComputeDrawerAnchor(dock, &type, &offset, &edge);
    if (REPORT(err))
        return err;
    DockRecord* d = *dock;
    if (fixAnchor)
        d->useDrawerWindowPositioningMode = true;
    d->drawerPosition = AlongHorizontalEdge(d->drawerMode) ? origin.h : origin.v;
    d->drawerOffsetType = type;
    d->drawerOffset = offset;
    d->drawerScreenEdge = edge;
    return noErr;
}

} // namespace

OSStatus SaveDockWindowBounds(DockHandle dock, Boolean fixAnchor) {
    if (!dock || !*dock)
        return paramErr;
    const DockRecord* d = *dock;
    if (!d->window || d->locked || d->lockPosition || IsDockFileReadOnly(dock))
        return noErr;
    Point origin;
    GetWindowGlobalOrigin(&origin, MacWindowOf(dock));
    return d->isDrawer ? SaveDrawerPlace(dock, origin, fixAnchor)
                       : SaveWindowPlace(dock, origin, fixAnchor);
}

// ---- Moving on screen ----------------------------------------------------------------

namespace {

// The content size of a dock with a window, which is all there is to place
// (placed false for a dock without one); paramErr for a null dock.
OSStatus SizeOfPlacedDock(DockHandle dock, SInt16* height, SInt16* width, bool* placed) {
    if (!dock || !*dock)
        return paramErr;
    *placed = (*dock)->window != nullptr;
    if (!*placed)
        return noErr;
    OSStatus err = CalcDockWindowSize(dock, height, width);
    REPORT(err);
    return err;
}

} // namespace

OSStatus GetWindowFrameInsets(WindowRef window, WindowFrameInsets* insets) {
    if (!insets)
        return paramErr;
    Rect structure{0, 0, 0, 0}, content{0, 0, 0, 0};
    OSStatus err = GetWindowBounds(window, kWindowStructureRgn, &structure);
    if (!err)
        err = GetWindowBounds(window, kWindowContentRgn, &content);
    if (err)
        return err;
    *insets = {SInt16(content.top - structure.top), SInt16(content.left - structure.left),
               SInt16(structure.bottom - content.bottom), SInt16(structure.right - content.right)};
    return noErr;
}

namespace {

// The anchored corner of the target content rectangle.
void AnchoredCorner(UInt8 anchor, const Box& target, int* h, int* v) {
    *h = anchor == kAnchorTopRight || anchor == kAnchorBottomRight ? target.right : target.left;
    *v = anchor == kAnchorBottomLeft || anchor == kAnchorBottomRight ? target.bottom : target.top;
}

// The nearest place on a screen for the target: pinned inside each screen
// (the frame may overhang it by a pixel); the screen needing the shortest
// move wins, the earlier on a tie; the target itself without screens.
Box NearestPlaceOnScreen(const Box& target, const WindowFrameInsets& insets) {
    Box best = target;
    long long bestDistance = LLONG_MAX;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        if (!PXIsActiveScreen(device))
            continue;
        Box area = BoxOf(PXUsableScreenRect(device));
        area.left += insets.left - 1;
        area.top += insets.top - 1;
        area.right -= insets.right - 1;
        area.bottom -= insets.bottom - 1;
        Box pinned = target;
        Pin(&pinned, area);
        const long long dh = pinned.left - target.left, dv = pinned.top - target.top;
        if (dh * dh + dv * dv < bestDistance) {
            bestDistance = dh * dh + dv * dv;
            best = pinned;
        }
    }
    return best;
}

void SetContentBounds(TDockWindow* window, const Box& bounds) {
    window->DoSetBounds(RectOf(bounds));
}

bool OriginIs(TDockWindow* window, const Box& target) {
    Rect now;
    window->GetGlobalBounds(now);
    return now.left == target.left && now.top == target.top;
}

void MoveDrawer(DockHandle dock, const Box& target, Boolean setBounds, Boolean animate) {
    TDockWindow* window = (*dock)->window;
    if (setBounds)
        SetContentBounds(window, target);
    else if (animate)
        window->AnimateMoveTo(PinToSInt16(target.left), PinToSInt16(target.top),
                              (*dock)->drawerSpeed);
    else if (!OriginIs(window, target))
        window->MoveWindowTo(PinToSInt16(target.left), PinToSInt16(target.top));
}

void MoveWindowPinned(DockHandle dock, const Box& target, Boolean setBounds) {
    TDockWindow* window = (*dock)->window;
    const UInt8 anchor = (*dock)->minimised ? (*dock)->minimisedOffsetType : (*dock)->offsetType;
    int h = 0, v = 0;
    AnchoredCorner(anchor, target, &h, &v);
    Box place = target;
    bool checkOrigin = true;
    if (!PXIsOnDesktop(h, v)) {
        WindowFrameInsets insets{0, 0, 0, 0};
        GetWindowFrameInsets(GetDockWindowRef(window), &insets);
        place = NearestPlaceOnScreen(target, insets);
        checkOrigin = false;
    }
    if (setBounds)
        SetContentBounds(window, place);
    else if (!checkOrigin || !OriginIs(window, place))
        window->MoveWindowTo(PinToSInt16(place.left), PinToSInt16(place.top));
}

} // namespace

OSStatus MoveDockWindowOnScreen(DockHandle dock, Point topLeft, Boolean setBounds,
                                Boolean animate) {
    SInt16 height = 0, width = 0;
    bool placed = false;
    OSStatus err = SizeOfPlacedDock(dock, &height, &width, &placed);
    if (err || !placed)
        return err;
    const Box target{topLeft.v, topLeft.h, topLeft.v + height, topLeft.h + width};
    if ((*dock)->isDrawer)
        MoveDrawer(dock, target, setBounds, animate);
    else
        MoveWindowPinned(dock, target, setBounds);
    err = SaveDockWindowBounds(dock, false);
    REPORT(err);
    return err;
}

// ---- Placing from the stored anchor ----------------------------------------------------

namespace {

// The coordinate of a window's start along an axis of the screen (from
// `start` to `end`), for the side it is anchored at and its offset.
int StartFromAnchor(Side side, int offset, int start, int end, int length) {
    switch (side) {
    case Side::kStart:
        return start + offset;
    case Side::kEnd:
        return end + offset - length;
    default:
        return start + (end - start) / 2 + offset - length / 2;
    }
}

Box StructureAt(Point content, SInt16 height, SInt16 width, const WindowFrameInsets& in) {
    return {content.v - in.top, content.h - in.left, content.v + height + in.bottom,
            content.h + width + in.right};
}

Box DominantScreen(const Box& window) {
    const Rect r = RectOf(window);
    Rect screen;
    GetDominantScreenRect(&r, &screen, true);
    return BoxOf(screen);
}

// The window's structure where its stored anchor and offsets put it.
Box WindowFromAnchor(const DockRecord* d, const Box& stored) {
    const bool minimised = d->minimised;
    const UInt8 anchor = minimised ? d->minimisedOffsetType : d->offsetType;
    if (anchor < kAnchorTopLeft || anchor > kAnchorMiddle)
        return stored;
    const Point offset = minimised ? d->minimisedOffset : d->offset;
    const Box s = DominantScreen(stored);
    Side hs, vs;
    SidesOf(anchor, &hs, &vs);
    Box w = stored;
    w.left = StartFromAnchor(hs, offset.h, s.left, s.right, stored.Width());
    w.top = StartFromAnchor(vs, offset.v, s.top, s.bottom, stored.Height());
    w.right = w.left + stored.Width();
    w.bottom = w.top + stored.Height();
    return w;
}

// The drawer's structure: along its edge where its anchor says, across it
// flush with the screen edge when open; closed, only its strip beside the
// screen edge shows.
Box DrawerFromAnchor(const DockRecord* d, Box w, int shownWhenClosed) {
    const UInt8 edge = d->drawerMode;
    const bool along = AlongHorizontalEdge(edge);
    const int width = w.Width(), height = w.Height();
    // The stored point and edge name the screen.
    if (along) {
        w.left = d->drawerPosition;
        w.top = edge == 2 ? d->drawerScreenEdge : d->drawerScreenEdge - height;
    } else {
        w.top = d->drawerPosition;
        w.left = edge == 4 ? d->drawerScreenEdge : d->drawerScreenEdge - width;
    }
    w.right = w.left + width;
    w.bottom = w.top + height;
    const Box s = DominantScreen(w);
    const Side side =
        d->drawerOffsetType >= kDrawerAnchorBeginning && d->drawerOffsetType <= kDrawerAnchorMiddle
            ? SideOfDrawerAnchor(d->drawerOffsetType)
            : Side::kStart;
    const int hidden = d->minimised ? (along ? height : width) - shownWhenClosed : 0;
    if (along) {
        w.left = d->drawerOffsetType
                     ? StartFromAnchor(side, d->drawerOffset, s.left, s.right, width)
                     : w.left;
        w.top = edge == 2 ? s.top - hidden : s.bottom - height + hidden;
    } else {
        w.top = d->drawerOffsetType
                    ? StartFromAnchor(side, d->drawerOffset, s.top, s.bottom, height)
                    : w.top;
        w.left = edge == 4 ? s.left - hidden : s.right - width + hidden;
    }
    w.right = w.left + width;
    w.bottom = w.top + height;
    return w;
}

} // namespace

OSStatus PlaceDockWindow(DockHandle dock, Boolean setBounds, Boolean animate) {
    SInt16 height = 0, width = 0;
    bool placed = false;
    OSStatus err = SizeOfPlacedDock(dock, &height, &width, &placed);
    if (err || !placed)
        return err;
    WindowFrameInsets in{0, 0, 0, 0};
    GetWindowFrameInsets(MacWindowOf(dock), &in);
    const DockRecord* d = *dock;
    const Point stored = d->minimised && !d->isDrawer ? d->minimisedPosition : d->position;
    const Box at = StructureAt(stored, height, width, in);
    const Box w =
        d->isDrawer ? DrawerFromAnchor(d, at, ClosedDrawerStrip(dock)) : WindowFromAnchor(d, at);
    const Point topLeft{PinToSInt16(w.top + in.top), PinToSInt16(w.left + in.left)};
    return MoveDockWindowOnScreen(dock, topLeft, setBounds, animate);
}

// ---- Keeping clear of panels --------------------------------------------------------

namespace {

constexpr int kPanelSlack = 4; // room at a screen edge that is not a panel
constexpr int kClearOfPanels = 7;

} // namespace

OSStatus KeepDockClearOfSystemDock(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if ((*dock)->isDrawer || !(*dock)->window)
        return noErr;
    WindowRef window = MacWindowOf(dock);
    Rect structure;
    GetWindowStructureBounds(&structure, window);
    PXRefreshScreens(); // panels may have come or gone since the screens were read
    GDHandle device = GetBestDeviceForRect(&structure);
    Rect available;
    if (!device || GetAvailableWindowPositioningBounds(device, &available) != noErr)
        return noErr;
    const Box a = BoxOf(available), d = BoxOf((*device)->gdRect);
    if (a.left - d.left <= kPanelSlack && d.right - a.right <= kPanelSlack &&
        d.bottom - a.bottom <= kPanelSlack)
        return noErr;
    const Box area{a.top + kClearOfPanels, a.left + kClearOfPanels, a.bottom - kClearOfPanels,
                   a.right - kClearOfPanels};
    Box pinned = BoxOf(structure);
    Pin(&pinned, area);
    if (pinned.left == structure.left && pinned.top == structure.top)
        return noErr;
    const Rect moved = RectOf(pinned);
    SetWindowBounds(window, kWindowStructureRgn, &moved);
    (*dock)->window->ResyncGlobalBounds();
    return noErr;
}
