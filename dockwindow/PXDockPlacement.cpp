#include "dockwindow/PXDockPlacement.h"

#include "app/PXDockShadows.h"
#include "app/PXHotSpots.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXClippingWindow.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotSorting.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/screens/Screens.h"
#include "scripting/PXCompanions.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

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
    // A slide still running would carry the window on to the place it was
    // sent before; a place given at once ends it.
    if (setBounds || !animate)
        window->StopMoveAnimation();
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

// The squared distance that no candidate place reaches: a place farther from
// the stored one than this is never taken.
constexpr long long kFarthestCandidate = 2147483647LL;

std::vector<Box> ActiveScreens() {
    std::vector<Box> screens;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        if (PXIsActiveScreen(device))
            screens.push_back(BoxOf(PXUsableScreenRect(device)));
    return screens;
}

long long SquaredDistance(long long dv, long long dh) {
    return dv * dv + dh * dh;
}

// Where the structure's start lands on one axis of a screen, for an anchor
// at the axis' start, end or middle (the window's content length, the frame
// before and after it).
int AnchoredStart(Side side, int offset, int start, int end, int length, int before, int after) {
    switch (side) {
    case Side::kStart:
        return start + offset + before;
    case Side::kEnd:
        return end + offset - after - length;
    default:
        return before + start + (end - start) / 2 + offset - (length + after + before) / 2;
    }
}

OSStatus FreeWindowPosition(DockHandle dock, const WindowFrameInsets& f, Point* out) {
    const DockRecord* d = *dock;
    const bool minimised = d->minimised;
    const UInt8 type = minimised ? d->minimisedOffsetType : d->offsetType;
    const Point offset = minimised ? d->minimisedOffset : d->offset;
    const Point stored = minimised ? d->minimisedPosition : d->position;
    if (type > kAnchorMiddle)
        return paramErr;
    *out = stored;
    if (type == 0)
        return noErr;
    SInt16 height = 0, width = 0;
    OSStatus err = CalcDockWindowSize(dock, &height, &width);
    if (REPORT(err))
        return err;
    Side hs, vs;
    SidesOf(type, &hs, &vs);
    long long best = kFarthestCandidate;
    for (const Box& s : ActiveScreens()) {
        const int h = AnchoredStart(hs, offset.h, s.left, s.right, width, f.left, f.right);
        const int v = AnchoredStart(vs, offset.v, s.top, s.bottom, height, f.top, f.bottom);
        const long long distance = SquaredDistance(v - stored.v, h - stored.h);
        if (distance < best) {
            best = distance;
            *out = Point{PinToSInt16(v), PinToSInt16(h)};
        }
    }
    return noErr;
}

// A drawer's geometry along and across its edge.
struct DrawerAxes {
    UInt8 edge;
    bool along;         // the edge runs horizontally (bottom, top, other values)
    int length, across; // content size along and across the edge
    int before, after;  // frame widths before and after the content along the edge
};

DrawerAxes AxesOf(UInt8 edge, SInt16 height, SInt16 width, const WindowFrameInsets& f) {
    const bool along = AlongHorizontalEdge(edge);
    return along ? DrawerAxes{edge, true, width, height, f.left, f.right}
                 : DrawerAxes{edge, false, height, width, f.top, f.bottom};
}

int EdgeLine(const Box& s, UInt8 edge) {
    return edge == 2 ? s.top : edge == 3 ? s.right : edge == 4 ? s.left : s.bottom;
}

// The place along the edge from the stored anchor, on the screen nearest to
// the stored place and edge line.
int DrawerAlongEdge(const DockRecord* d, const DrawerAxes& a) {
    int along = d->drawerPosition;
    if (d->drawerOffsetType == 0)
        return along;
    const Side side = SideOfDrawerAnchor(d->drawerOffsetType);
    long long best = kFarthestCandidate;
    for (const Box& s : ActiveScreens()) {
        const int start = a.along ? s.left : s.top, end = a.along ? s.right : s.bottom;
        const int candidate =
            AnchoredStart(side, d->drawerOffset, start, end, a.length, a.before, a.after);
        const long long distance = SquaredDistance(candidate - d->drawerPosition,
                                                   EdgeLine(s, a.edge) - d->drawerScreenEdge);
        if (distance < best) {
            best = distance;
            along = candidate;
        }
    }
    return along;
}

// The screen edge line the drawer sits on: of the screens whose span along
// the edge holds the drawer's start or end, the one farthest out on that
// side; the main screen without its top strip when none does.
int DrawerEdgeLine(const DrawerAxes& a, int along) {
    bool found = false;
    int line = 0;
    for (const Box& s : ActiveScreens()) {
        const int start = a.along ? s.left : s.top, end = a.along ? s.right : s.bottom;
        if (!((start <= along && along < end) ||
              (start < along + a.length && along + a.length < end)))
            continue;
        const int candidate = EdgeLine(s, a.edge);
        const bool fartherOut = a.edge == 2 || a.edge == 4 ? candidate < line : candidate > line;
        if (!found || fartherOut)
            line = candidate;
        found = true;
    }
    if (found)
        return line;
    Rect main;
    GetQDGlobalsScreenBitsBounds(&main);
    Box b = BoxOf(main);
    b.top += GetMBarHeight();
    return EdgeLine(b, a.edge);
}

// The theme's content border on the side that faces the screen, which a
// closed drawer keeps on screen with its strip.
int ClosedDrawerThemeBorder(DockHandle dock, UInt8 edge) {
    if (!DockHasTheme(dock))
        return 0;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (!theme || ((*dock)->layerTabs && ThemeHidesDrawerBorderWithTabs(theme)))
        return 0;
    CFStringRef position = edge == 1   ? CFSTR("NorthDrawer")
                           : edge == 2 ? CFSTR("SouthDrawer")
                           : edge == 3 ? CFSTR("EastDrawer")
                           : edge == 4 ? CFSTR("WestDrawer")
                                       : CFSTR("NoTitlebar");
    const ThemeEdges border = GetThemePartBorder(theme, CFSTR("Content"), position);
    return edge == 2   ? border.bottom
           : edge == 3 ? border.left
           : edge == 4 ? border.right
                       : border.top;
}

// How much of a closed drawer stays on screen; negative leaves a gap.
int ClosedDrawerShown(DockHandle dock, UInt8 edge, const WindowFrameInsets& f) {
    constexpr int kOffscreenGap = 16;
    if ((*dock)->moveDrawerCompletelyOffscreen)
        return -kOffscreenGap - (edge == 2   ? f.top
                                 : edge == 3 ? f.left
                                 : edge == 4 ? f.right
                                 : edge == 1 ? f.bottom
                                             : 0);
    return ClosedDrawerStrip(dock) + ClosedDrawerThemeBorder(dock, edge);
}

// Keeps the drawer's ends on the screen that holds most of it, except for a
// middle anchor and the end it is not anchored at.
void ClampAlongEdge(const DrawerAxes& a, UInt8 offsetType, SInt16 height, SInt16 width, int* along,
                    int across) {
    const int v = a.along ? across : *along, h = a.along ? *along : across;
    const Rect r = PinnedRect(v, h, v + height, h + width);
    Rect screen;
    if (GetDominantScreenRect(&r, &screen, true) != noErr)
        return;
    const Box s = BoxOf(screen);
    const int start = a.along ? s.left : s.top, end = a.along ? s.right : s.bottom;
    if (end < *along + a.length + a.after && (offsetType == 0 || offsetType == kDrawerAnchorEnd))
        *along = end - a.length - a.after;
    else if (start > *along - a.before && (offsetType == 0 || offsetType == kDrawerAnchorBeginning))
        *along = start + a.before;
}

OSStatus DrawerPosition(DockHandle dock, const WindowFrameInsets& f, Point* out) {
    SInt16 height = 0, width = 0;
    OSStatus err = CalcDockWindowSize(dock, &height, &width);
    if (REPORT(err))
        return err;
    if ((*dock)->drawerOffsetType > kDrawerAnchorMiddle)
        (*dock)->drawerOffsetType = 0;
    const DockRecord* d = *dock;
    const DrawerAxes a = AxesOf(d->drawerMode, height, width, f);
    int along = DrawerAlongEdge(d, a);
    const int line = DrawerEdgeLine(a, along);
    // Open, the content meets the edge line; closed, all but `shown` pixels
    // of it lie beyond.
    const int hidden = d->minimised ? a.across - ClosedDrawerShown(dock, a.edge, f) : 0;
    const int across = a.edge == 2 || a.edge == 4 ? line - hidden : line - a.across + hidden;
    ClampAlongEdge(a, (*dock)->drawerOffsetType, height, width, &along, across);
    *out = a.along ? Point{PinToSInt16(across), PinToSInt16(along)}
                   : Point{PinToSInt16(along), PinToSInt16(across)};
    return noErr;
}

} // namespace

OSStatus CalcDockWindowPosition(DockHandle dock, Point* topLeft) {
    if (!dock || !*dock || !topLeft)
        return paramErr;
    WindowFrameInsets f{0, 0, 0, 0};
    if (MacWindowOf(dock))
        GetWindowFrameInsets(MacWindowOf(dock), &f);
    return (*dock)->isDrawer ? DrawerPosition(dock, f, topLeft)
                             : FreeWindowPosition(dock, f, topLeft);
}

OSStatus PlaceDockWindow(DockHandle dock, Boolean setBounds, Boolean animate) {
    if (!dock || !*dock)
        return paramErr;
    if (!(*dock)->window)
        return noErr;
    Point topLeft{0, 0};
    OSStatus err = CalcDockWindowPosition(dock, &topLeft);
    if (REPORT(err))
        return err;
    err = MoveDockWindowOnScreen(dock, topLeft, setBounds, animate);
    REPORT(err);
    return err;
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

// ---- Resizing --------------------------------------------------------------------

namespace {

// Screen updates are suspended while an object of this kind lives.
struct ScreenUpdatesSuspended {
    ScreenUpdatesSuspended() { SuspendScreenUpdates(); }
    ~ScreenUpdatesSuspended() { ResumeScreenUpdates(); }
    ScreenUpdatesSuspended(const ScreenUpdatesSuspended&) = delete;
    ScreenUpdatesSuspended& operator=(const ScreenUpdatesSuspended&) = delete;
};

OSStatus RedrawShownDock(DockHandle dock, bool shown) {
    if (!shown)
        return noErr;
    OSStatus err = DrawDockWindow(dock);
    if (!REPORT(err))
        err = UpdateDockShadow(dock);
    REPORT(err);
    return err;
}

} // namespace

OSStatus ResizeDockWindow(DockHandle dock, Boolean place) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return noErr;
    ScreenUpdatesSuspended suspended;
    const bool shown = IsWindowVisible(window->GetMacWindow());
    Rect port;
    window->GetGlobalBounds(port);
    SInt16 height = 0, width = 0;
    OSStatus err = CalcDockWindowSize(dock, &height, &width);
    if (REPORT(err))
        return err;
    if (port.right - port.left != width || port.bottom - port.top != height) {
        if (place) {
            err = PlaceDockWindow(dock, true, false);
        } else {
            window->ResizeWindowTo(width, height);
            err = SaveDockWindowBounds(dock, false);
        }
        if (REPORT(err))
            return err;
    }
    return RedrawShownDock(dock, shown);
}

OSStatus SizeDockWindowToFit(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!(*dock)->window)
        return noErr;
    SInt16 height = 0, width = 0;
    OSStatus err = CalcDockWindowSize(dock, &height, &width);
    if (!REPORT(err))
        (*dock)->window->ResizeWindowTo(width, height);
    return err;
}

// Every dock is sized, even past one that fails, so that one broken dock
// leaves no other at a stale size; the first failure is answered.
OSStatus ResizeAllDocks() {
    OSStatus first = noErr;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        OSStatus err = ResizeDockWindow(GetIndDock(i), true);
        if (!first)
            first = err;
    }
    return first;
}

// ---- Deferred arranging ----------------------------------------------------------

namespace {

// The sorting criterion of a layer's arrange kind: by use and by kind have
// criteria of their own; the others are the criterion itself.
SInt16 CriterionOfArrangeKind(UInt8 kind) {
    constexpr UInt8 kArrangeByUse = 4, kArrangeByKind = 5;
    if (kind == kArrangeByUse)
        return kSortByUsage;
    return kind == kArrangeByKind ? SInt16(kSortByKind) : SInt16(kind);
}

bool IsAutomaticDock(DockHandle dock) {
    return dock == gProcessDock || dock == gVolumeDock || dock == gWindowDock;
}

OSStatus ArrangeLayerIfAsked(DockHandle dock, SInt16 layer) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !record->needsArranging)
        return noErr;
    const Boolean automatic = record->arrangeAutomatically, reverse = record->reverseOrder,
                  byColumn = record->sortByColumn;
    const SInt16 criterion = CriterionOfArrangeKind(record->arrangeKind);
    OSStatus err = noErr;
    if (automatic && !IsLayerSorted(dock, layer, criterion, reverse, byColumn)) {
        err = SortDockSlots(dock, layer, criterion, reverse, byColumn, true);
        if (!REPORT(err) && layer == (*dock)->currentLayer)
            err = DrawDockWindow(dock);
        if (REPORT(err))
            return err;
    }
    if ((record = GetLayerRecord(dock, layer)) != nullptr)
        record->needsArranging = false;
    return noErr;
}

} // namespace

OSStatus ArrangeLayersNeedingIt() {
    if (!gLayerArrangePending)
        return noErr;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        DockHandle dock = GetIndDock(i);
        if (!dock || IsAutomaticDock(dock))
            continue;
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer)
            if (OSStatus err = ArrangeLayerIfAsked(dock, layer))
                return err;
    }
    gLayerArrangePending = false;
    return noErr;
}

// ---- Screen changes --------------------------------------------------------------

namespace {

// The About and Open Location windows that a screen change left off every
// screen come back at the alert position of the main screen.
void PlaceLostDialogWindows() {
    for (TDialogWindow* window : TDialogWindow::GetOpenWindows()) {
        DialogRef dialog = window->GetDialog();
        if ((IsAboutWindow(dialog) || IsOpenLocationWindow(dialog)) && window->IsVisible() &&
            !window->IsOnScreen())
            window->PlaceAtAlertPosition();
    }
}

} // namespace

// Every dock goes back to its anchor on the screens as they are now, and its
// options window, those of its layers and items, and the clipping viewers
// left on no screen come to the dock's screen.
OSStatus RespondToScreenChange() {
    OSStatus err = BuildDesktopRegion();
    if (REPORT(err))
        return err;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        DockHandle dock = GetIndDock(i);
        REPORT(PlaceDockWindow(dock, false, false));
        if (dock)
            PlaceDockOptionsWindowOnScreen((*dock)->optionsWindow);
        for (SInt16 layer = 1; dock && layer <= (*dock)->layerCount; ++layer)
            PlaceLayerOptionsWindowOnScreen(GetLayerRecord(dock, layer)->optionsWindow);
        for (SInt16 index = 0; dock && index < (*dock)->slotCount; ++index)
            if (const SlotRecord* slot = GetSlotRecordAtIndex(dock, index))
                PlaceItemOptionsWindowOnScreen(slot->itemOptionsWindow);
    }
    PlaceClippingWindowsOnScreen();
    PlaceLostDialogWindows();
    PlacePrefsWindowOnScreen();
    // The desktop trash places itself on the screens as they are now.
    REPORT(SendTrashReposition());
    return noErr;
}

Boolean GetDockWindowBounds(TDockWindow* window, Rect* bounds) {
    return window && bounds &&
           GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, bounds) == noErr;
}
