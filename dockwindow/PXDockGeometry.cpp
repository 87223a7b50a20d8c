/*
 * Works out how a dock is laid out: the theme keys its parts are looked up under, how thick its
 * bars are, and where its pieces and edge strips lie. Thicknesses feed the slot area's origin, the
 * origin feeds the slots rectangle, and the content and name bar rectangles are built on that one.
 * Those rectangles are in the window's port coordinates, while the edge strips and the drawer's
 * screen edge are global. Nothing is cached: each call reads the dock record, the preferences and
 * the theme afresh, so a result holds only until one of them changes. Sums are made in long and
 * pinned to 16 bits at the end.
 */
#include "dockwindow/PXDockGeometry.h"

#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXRectConversions.h"

// A macro, so that __LINE__ gives the line where the error was met and not that of a shared
// helper.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Layer-tab sides and name-bar sides.
enum : UInt8 { kTabsTop = 1, kTabsBottom = 2, kTabsLeft = 3, kTabsRight = 4 };
// Bars count from the bottom and tabs from the top: side 1 is the bottom for a name bar but the
// top for layer tabs, so the two numberings cannot be exchanged.
enum : UInt8 { kBarBottom = 1, kBarTop = 2, kBarLeft = 3, kBarRight = 4 };
// 'pWST' and 'pTBS' values used here.
constexpr UInt8 kAquaWindowStyle = 0;
enum : UInt8 {
    kAquaTabs = 0,
    kColouredTabs = 1,
    kRoundedTabs = 2,
    kButtonTabs = 3,
    kModernTabs = 4
};
// 'pWTP': 0 the title bar at the top.
constexpr UInt8 kTitlebarAtTop = 0;
// The font of GetDockFontLineHeight and its siblings that tabs use.
constexpr SInt16 kTabFont = 1;
// The resize strip along a window edge, and the band beside a tab strip.
constexpr SInt16 kEdgeStripWidth = 3;
// The strip at a drawer's screen edge.
constexpr SInt16 kScreenEdgeStripWidth = 2;

// Null stands for an unusable dock as well as for one without a window, so callers need only the
// one test before they use the window or the record.
WindowRef DockWindowRef(DockHandle dock) {
    return DockIsUsable(dock) ? GetDockWindowRef((*dock)->window) : nullptr;
}

// The theme's border of a part, zero without a theme.
ThemeEdges PartBorder(CFDictionaryRef theme, CFStringRef part, CFStringRef position) {
    return theme ? GetThemePartBorder(theme, part, position) : ThemeEdges{};
}

bool IsKey(CFStringRef a, CFStringRef b) {
    return CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// The lookup's status is dropped; height starts at 0, so a lookup that leaves it alone counts as a
// line of no height.
SInt16 LineHeight(DockHandle dock, SInt16 which) {
    SInt16 height = 0;
    GetDockFontLineHeight(dock, &height, which);
    return height;
}

} // namespace

// ---- Orientation and theme position keys ----

Boolean IsDockVertical(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    // These three docks take their direction from the preferences and not from their window's
    // shape, so they must be tested before the port is measured. A nonzero setting means not
    // vertical.
    if (dock == gProcessDock)
        return !gPrefs.ProcessDockDirection;
    if (dock == gVolumeDock)
        return !gPrefs.VolumeDockDirection;
    if (dock == gWindowDock)
        return !gPrefs.WindowDockDirection;
    const Rect port = GetDockWindowPortRect(dock);
    // The longer side decides. A square port, say 100 by 100, is vertical only with
    // titlebarPosition 0, and a dock without a window measures 0 by 0 and is settled by the same
    // tie rule.
    const long height = long(port.bottom) - port.top, width = long(port.right) - port.left;
    return height > width || (height == width && (*dock)->titlebarPosition == kTitlebarAtTop);
}

namespace {

// The four position keys of a side, plain or for drawers.
enum Compass : UInt8 { kNorth, kSouth, kEast, kWest };
CFStringRef CompassKey(Compass c, bool drawer) {
    static const CFStringRef plain[] = {CFSTR("North"), CFSTR("South"), CFSTR("East"),
                                        CFSTR("West")};
    static const CFStringRef drawers[] = {CFSTR("NorthDrawer"), CFSTR("SouthDrawer"),
                                          CFSTR("EastDrawer"), CFSTR("WestDrawer")};
    return drawer ? drawers[c] : plain[c];
}

// How sides numbered 1 to 4 map to keys: a drawer's window parts and the
// name bar face one way; a drawer's slot parts and ring, and layer tabs, have
// east and west the other way round.
using SideTable = Compass[4];
constexpr SideTable kFacingSides = {kNorth, kSouth, kEast, kWest};
constexpr SideTable kCrossedSides = {kNorth, kSouth, kWest, kEast};

// The key of a side; null for a side out of range.
CFStringRef SideKey(UInt8 side, const SideTable& table, bool drawer) {
    // Sides count from 1 and the table from 0: side 3 reads table[2], which is East in the facing
    // table and West in the crossed one. Sides 0 and 5 give null, and the callers then supply
    // their own fallback.
    return side >= 1 && side <= 4 ? CompassKey(table[side - 1], drawer) : nullptr;
}

// By orientation when no side decides.
CFStringRef OrientedKey(DockHandle dock, bool drawer) {
    return CompassKey(IsDockVertical(dock) ? kWest : kNorth, drawer);
}

} // namespace

// The drawer test comes first, so a drawer's title bar settings have no effect on its key. A
// drawer mode outside 1 to 4 falls back to the same key as a dock without a title bar.
CFStringRef GetDockFramePartName(DockHandle dock) {
    if (!DockIsUsable(dock))
        return CFSTR("NoTitlebar");
    const DockRecord* d = *dock;
    if (d->isDrawer) {
        CFStringRef key = SideKey(d->drawerMode, kFacingSides, true);
        return key ? key : CFSTR("NoTitlebar");
    }
    if (d->titlebar)
        return d->titlebarPosition == kTitlebarAtTop ? CFSTR("Horizontal") : CFSTR("Vertical");
    return CFSTR("NoTitlebar");
}

// A drawer's mode wins over its layer tabs, and the tabs win over the orientation. Tabs on the
// left (3) give West, the key a vertical dock without tabs gets too.
CFStringRef GetDockThemePosition(DockHandle dock) {
    if (!DockIsUsable(dock))
        return CFSTR("North");
    const DockRecord* d = *dock;
    CFStringRef key = nullptr;
    if (d->isDrawer)
        key = SideKey(d->drawerMode, kCrossedSides, true);
    else if (d->layerTabs)
        key = SideKey(d->layerTabPosition, kCrossedSides, false);
    return key ? key : OrientedKey(dock, d->isDrawer);
}

// Chooses as GetDockThemePosition does except in the fallback: with no drawer mode or tab side to
// go by, the result is a North key even for a vertical dock.
CFStringRef GetSelectionRingPosition(DockHandle dock) {
    if (!DockIsUsable(dock))
        return CFSTR("North");
    const DockRecord* d = *dock;
    CFStringRef key = nullptr;
    if (d->isDrawer)
        key = SideKey(d->drawerMode, kCrossedSides, true);
    else if (d->layerTabs)
        key = SideKey(d->layerTabPosition, kCrossedSides, false);
    return key ? key : CompassKey(kNorth, d->isDrawer);
}

// The key names the direction from the bar towards the slots: a bar at the bottom (1) gives North
// and one on the left (3) gives East. Without a bar, or with a side out of range, the orientation
// decides.
CFStringRef GetNameBarThemePosition(DockHandle dock) {
    if (!DockIsUsable(dock))
        return CFSTR("North");
    const DockRecord* d = *dock;
    CFStringRef key = d->currentItemName
                          ? SideKey(d->currentItemNamePosition, kFacingSides, d->isDrawer)
                          : nullptr;
    return key ? key : OrientedKey(dock, d->isDrawer);
}

// ---- Thicknesses ----

SInt16 GetNameBarThickness(DockHandle dock) {
    if (!DockIsUsable(dock))
        return 0;
    const long lineHeight = LineHeight(dock, 0);
    // A line height of 12 gives 15 for text alone. With either icon setting on it gives max(17,
    // 20) = 20, so small fonts still leave the icons 20 pixels; from a line height of 16 up the
    // text decides again.
    long thickness = lineHeight + 3;
    if (gPrefs.ShowIconInNameBar || gPrefs.ShowStatusIconsInNameBar)
        thickness = std::max(lineHeight + 5, 20L);
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (theme) {
        CFStringRef position = GetDockThemePosition(dock);
        const ThemeEdges border = GetThemePartBorder(theme, CFSTR("NameBar"), position);
        if (IsKey(position, CFSTR("North")) || IsKey(position, CFSTR("South")))
            thickness += border.top + border.bottom;
        else
            thickness += border.left + border.right;
    }
    return PinToSInt16(thickness);
}

namespace {

// The system's tab height for the dock's tab font: the small one for a
// small plain font, or a system font scaled down or of a small kind.
SInt16 AquaTabHeight(DockHandle dock, bool iconsCount) {
    // Icons call for the large tab whatever the font is, so the font is looked at only for tabs
    // without them.
    if (iconsCount)
        return gLayerTabHeightLarge;
    if (!DockUsesAppearanceFont(dock, kTabFont)) {
        SInt16 font = 0, size = 0;
        UInt8 style = 0;
        GetDockFontSettings(dock, &font, &size, &style, kTabFont);
        return size <= 11 ? gLayerTabHeightSmall : gLayerTabHeightLarge;
    }
    UInt8 kind = 0;
    double scaling = 1.0;
    GetDockAppearanceFont(dock, &kind, &scaling, kTabFont);
    // The kind matters only at a scaling of exactly 1.0: below that the tab is small for every
    // kind, above it large for every kind.
    const bool smallKind = kind == 1 || kind == 2 || kind == 6 || kind == 7;
    if (scaling < 1.0 || (scaling == 1.0 && smallKind))
        return gLayerTabHeightSmall;
    return gLayerTabHeightLarge;
}

// What an unthemed tab style adds to the larger of the text and the icon.
long UnthemedTabPadding(UInt8 style) {
    switch (style) {
    case kColouredTabs:
        return 10;
    case kRoundedTabs:
        return 8;
    default:
        return 6;
    }
}

} // namespace

SInt16 GetTabStripThickness(DockHandle dock) {
    if (!DockIsUsable(dock))
        return 0;
    const long lineHeight = LineHeight(dock, kTabFont);
    const bool iconsCount = DockHasLayerTabIcons(dock);
    const long icon = GetLayerTabIconSize(dock);
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (theme) {
        // Themed tabs are sized by the larger of text and icon, then widened by the strip's border
        // and the largest border of a tab. With a line of 14, an icon of 16 and strip borders of 2
        // and 2, that is 20 before the tab border is added. The tab style preference plays no part
        // here.
        long content = iconsCount && icon > lineHeight ? icon : lineHeight;
        CFStringRef position = GetDockThemePosition(dock);
        const ThemeEdges border = GetThemePartBorder(theme, CFSTR("Tabs"), position);
        const UInt8 side = (*dock)->layerTabPosition;
        // Tabs along the top or bottom make a horizontal strip, whose thickness runs vertically
        // and so takes the top and bottom borders; otherwise the left and right ones count.
        const bool across = (*dock)->layerTabs && (side == kTabsTop || side == kTabsBottom);
        content += across ? border.top + border.bottom : border.left + border.right;
        content += GetLargestThemeTabBorder(theme, position, across);
        return PinToSInt16(content);
    }
    const UInt8 style = gPrefs.TabStyle;
    switch (style) {
    case kAquaTabs:
        // The net effect is 6 pixels more than the system's tab height.
        return PinToSInt16(long(AquaTabHeight(dock, iconsCount)) - 3 + 9);
    case kColouredTabs:
    case kRoundedTabs:
    case kButtonTabs: {
        const long padding = UnthemedTabPadding(style);
        const long text = lineHeight + padding;
        // Padding goes on both candidates before they are compared. For coloured tabs with a line
        // of 14 and an icon of 16, the text needs 24 and the icon 26, so the strip is 26.
        return PinToSInt16(iconsCount ? std::max(text, icon + padding) : text);
    }
    case kModernTabs:
        return 24;
    default:
        return 0;
    }
}

SInt16 GetDrawerLipThickness(DockHandle dock) {
    if (!DockIsUsable(dock))
        return 0;
    const DockRecord* d = *dock;
    // Layer tabs take the place of the lip, and a drawer that moves completely offscreen has none,
    // so in both cases the lip adds nothing to the layout.
    if (!d->isDrawer || d->layerTabs || d->moveDrawerCompletelyOffscreen)
        return 0;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (theme)
        return GetThemeDrawerSize(theme);
    return gPrefs.TabStyle == kAquaTabs ? 8 : 6;
}

// ---- Rectangles ----

OSStatus GetDockSlotAreaOrigin(DockHandle dock, Point* origin) {
    if (!DockIsUsable(dock) || !origin)
        return paramErr;
    const DockRecord* d = *dock;
    // Only what lies above or to the left of the slots moves the origin; bars at the bottom or
    // right are left out. An unthemed dock with modern tabs on top (24), a name bar of 15 on top
    // and its own frame starts its slots at v = 24 + 15 + 1 = 40 and h = 1.
    long v = 0, h = 0;
    if (d->layerTabs) {
        if (d->layerTabPosition == kTabsTop)
            v = GetTabStripThickness(dock);
        else if (d->layerTabPosition == kTabsLeft)
            h = GetTabStripThickness(dock);
    } else if (d->isDrawer) {
        // The lip is on the side away from the screen edge: a drawer at the bottom has it above
        // the slots and one at the right has it to their left. For the other two edges it lies
        // past the slots and shifts nothing.
        if (d->drawerMode == kDrawerAtBottom)
            v = GetDrawerLipThickness(dock);
        else if (d->drawerMode == kDrawerAtRight)
            h = GetDrawerLipThickness(dock);
    }
    if ((*dock)->currentItemName) {
        if ((*dock)->currentItemNamePosition == kBarTop)
            v += GetNameBarThickness(dock);
        else if ((*dock)->currentItemNamePosition == kBarLeft)
            h += GetNameBarThickness(dock);
    }
    // The frame the dock draws itself takes one pixel at the top and left. It is drawn only
    // without a theme, so this pixel and a theme's content border never add up.
    if (DockDrawsOwnFrame(dock))
        v += 1, h += 1;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    const ThemeEdges content = PartBorder(theme, CFSTR("Content"), GetDockFramePartName(dock));
    origin->v = PinToSInt16(v + content.top);
    origin->h = PinToSInt16(h + content.left);
    return noErr;
}

// The rectangle includes the theme's border around the slots, so it can be larger than the cells
// alone. From an origin of 40, three rows of 36 with borders of 2 and 2 end at 40 + 108 + 4 = 152.
OSStatus GetDockSlotsRect(DockHandle dock, Rect* rect) {
    Point origin{};
    if (!rect || GetDockSlotAreaOrigin(dock, &origin) != noErr)
        return paramErr;
    SInt16 cellWidth = 0, cellHeight = 0;
    OSStatus err = GetSlotCellSize(dock, &cellWidth, &cellHeight);
    if (REPORT(err))
        return err;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    const ThemeEdges slots = PartBorder(theme, CFSTR("Slots"), GetDockThemePosition(dock));
    const long bottom = origin.v + long((*dock)->rows) * cellHeight + slots.top + slots.bottom;
    const long right = origin.h + long((*dock)->columns) * cellWidth + slots.left + slots.right;
    *rect = PinnedRect(origin.v, origin.h, bottom, right);
    return noErr;
}

namespace {

CGRect ToCGRect(const Rect& r) {
    CGRect cg = CGRectZero;
    QDToCGRect(&r, &cg);
    return cg;
}

} // namespace

// On failure a fresh empty rectangle is returned instead of r, which the failed call may have
// partly filled.
Rect GetTabStripRectOrEmpty(DockHandle dock) {
    Rect r{};
    return GetTabStripRect(dock, &r) == noErr ? r : Rect{};
}

CGRect GetDockSlotsCGRect(DockHandle dock) {
    Rect r{};
    return GetDockSlotsRect(dock, &r) == noErr ? ToCGRect(r) : CGRectZero;
}

namespace {

// A minimised drawer does not count, so its content and name bar rectangles can still be asked
// for. The record is read without a check, so callers must first know that the dock is usable.
bool IsMinimisedWindow(DockHandle dock) {
    return (*dock)->minimised && !(*dock)->isDrawer;
}

// The slots rectangle grown (outward) or the band beyond it (band) by the
// name bar on its side; false for a side out of range.
bool NameBarBeside(DockHandle dock, const Rect& slots, bool band, Rect* out) {
    const long t = GetNameBarThickness(dock);
    // The sides are copied before out is written because out may be the slots rectangle itself, as
    // GetDockContentRect passes it. With slots from 40 to 152 and a bar of 15 at the bottom,
    // growing gives 40 to 167 and the band gives 152 to 167.
    long top = slots.top, left = slots.left, bottom = slots.bottom, right = slots.right;
    switch ((*dock)->currentItemNamePosition) {
    case kBarBottom:
        bottom += t;
        top = band ? slots.bottom : top;
        break;
    case kBarTop:
        top -= t;
        bottom = band ? slots.top : bottom;
        break;
    case kBarLeft:
        left -= t;
        right = band ? slots.left : right;
        break;
    case kBarRight:
        right += t;
        left = band ? slots.right : left;
        break;
    default:
        return false;
    }
    *out = PinnedRect(top, left, bottom, right);
    return true;
}

} // namespace

// Covers the slots and the name bar, but not the tabs or the drawer lip. A minimised dock that is
// not a drawer is refused with paramErr.
OSStatus GetDockContentRect(DockHandle dock, Rect* rect) {
    if (!DockIsUsable(dock) || !rect || IsMinimisedWindow(dock))
        return paramErr;
    OSStatus err = GetDockSlotsRect(dock, rect);
    if (err)
        return err;
    // The result is ignored on purpose of the layout: for a side out of range the rectangle is
    // left as it is, so the content is then just the slots.
    if ((*dock)->currentItemName)
        NameBarBeside(dock, *rect, false, rect);
    return noErr;
}

Rect GetDockContentRectOrEmpty(DockHandle dock) {
    Rect r{};
    return GetDockContentRect(dock, &r) == noErr ? r : Rect{};
}

CGRect GetDockContentCGRect(DockHandle dock) {
    Rect r{};
    return GetDockContentRect(dock, &r) == noErr ? ToCGRect(r) : CGRectZero;
}

// Unlike the content rectangle, this fails with paramErr for a side out of range, since there is
// then no band to return.
OSStatus GetNameBarRect(DockHandle dock, Rect* rect) {
    if (!DockIsUsable(dock) || !rect || !(*dock)->currentItemName || IsMinimisedWindow(dock))
        return paramErr;
    Rect slots{};
    OSStatus err = GetDockSlotsRect(dock, &slots);
    if (err)
        return err;
    return NameBarBeside(dock, slots, true, rect) ? noErr : paramErr;
}

Rect GetGlobalNameBarRect(DockHandle dock) {
    Rect bar{};
    if (GetNameBarRect(dock, &bar) != noErr)
        return Rect{};
    // The same port is measured in both coordinate systems, and the difference of the two origins
    // moves the bar. With a local left of 0 and a global left of 200, the bar shifts by 200.
    const Rect local = GetDockWindowPortRect(dock), global = GetDockWindowGlobalPortRect(dock);
    OffsetRect(&bar, SInt16(global.left - local.left), SInt16(global.top - local.top));
    return bar;
}

Rect GetDockWindowPortRect(DockHandle dock) {
    Rect r{};
    if (WindowRef window = DockWindowRef(dock))
        GetWindowPortBounds(window, &r);
    return r;
}

Rect GetDockWindowGlobalPortRect(DockHandle dock) {
    Rect r{};
    // A failed lookup clears the rectangle again, so callers get either real bounds or an empty
    // one.
    if (WindowRef window = DockWindowRef(dock))
        if (GetWindowBounds(window, kWindowGlobalPortRgn, &r) != noErr)
            r = Rect{};
    return r;
}

CGRect GetDockWindowPortCGRect(DockHandle dock) {
    return ToCGRect(GetDockWindowPortRect(dock));
}

// A theme, the Aqua window style, being a drawer or having no title bar each rules the frame out.
// GetDockSlotAreaOrigin relies on this same test to leave room for the frame, so the layout
// follows any change made here.
Boolean DockDrawsOwnFrame(DockHandle dock) {
    return DockIsUsable(dock) && gPrefs.WindowStyle != kAquaWindowStyle && !(*dock)->isDrawer &&
           (*dock)->titlebar && !DockHasTheme(dock);
}

Rect GetDockWindowDrawRect(DockHandle dock) {
    // Unthemed docks in the Aqua style draw only inside the port; the others may draw over the
    // whole window structure.
    if (!DockIsUsable(dock) || (!DockHasTheme(dock) && gPrefs.WindowStyle == kAquaWindowStyle))
        return GetDockWindowPortRect(dock);
    WindowRef window = DockWindowRef(dock);
    Rect structure{};
    if (!window || GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr)
        return Rect{};
    const Rect port = GetDockWindowGlobalPortRect(dock);
    // The structure is expressed relative to the port's corner, so what lies above or left of the
    // port comes out negative: a structure top of 100 over a port top of 116 gives -16.
    return PinnedRect(long(structure.top) - port.top, long(structure.left) - port.left,
                      long(structure.bottom) - port.top, long(structure.right) - port.left);
}

CGRect GetDockWindowDrawCGRect(DockHandle dock) {
    return ToCGRect(GetDockWindowDrawRect(dock));
}

// ---- Edge strips ----

namespace {

// The drawer edge of the screen on each side, and the layer-tab side that
// lies there (a drawer's tabs face away from its screen edge, so the edge
// across from it carries them).
UInt8 ScreenEdgeOn(DockEdge side) {
    // This table and the two below are indexed by the value of DockEdge, in the order top, left,
    // bottom, right. A change to the order of that enum must be carried into all three.
    constexpr UInt8 edges[] = {kDrawerAtTop, kDrawerAtLeft, kDrawerAtBottom, kDrawerAtRight};
    return edges[int(side)];
}
UInt8 TabSideOn(DockEdge side) {
    constexpr UInt8 tabs[] = {kTabsTop, kTabsLeft, kTabsBottom, kTabsRight};
    return tabs[int(side)];
}
UInt8 OppositeScreenEdge(DockEdge side) {
    constexpr UInt8 edges[] = {kDrawerAtBottom, kDrawerAtRight, kDrawerAtTop, kDrawerAtLeft};
    return edges[int(side)];
}

bool TabsLieOn(DockHandle dock, DockEdge side) {
    const DockRecord* d = *dock;
    if (!d->layerTabs)
        return false;
    // Without a title bar the tab side itself decides. A drawer with tabs also has them on the
    // side across from its screen edge, whatever its layerTabPosition says.
    if (!d->titlebar && d->layerTabPosition == TabSideOn(side))
        return true;
    return d->isDrawer && d->drawerMode == OppositeScreenEdge(side);
}

// How wide the strip is beside a tab strip; 0 for a tab style that takes
// the whole window.
SInt16 TabEdgeStripWidth(UInt8 style) {
    switch (style) {
    case kAquaTabs:
    case kRoundedTabs:
    case kModernTabs:
        return 4;
    case kColouredTabs:
        return 6;
    case kButtonTabs:
        return 2;
    default:
        return 0;
    }
}

} // namespace

// Gives the strip along one edge of the port, in global coordinates. An empty rectangle with noErr
// means the edge has no strip, while paramErr means there is no window or no place for the result.
OSStatus GetDockEdgeRect(DockHandle dock, DockEdge side, Rect* rect) {
    if (!rect || !DockWindowRef(dock))
        return paramErr;
    *rect = Rect{};
    const DockRecord* d = *dock;
    // A minimised drawer has no strips at all, and an open one has none on the side that lies
    // against the screen edge.
    if (d->isDrawer && (d->minimised || d->drawerMode == ScreenEdgeOn(side)))
        return noErr;
    const Rect port = GetDockWindowGlobalPortRect(dock);
    SInt16 width = kEdgeStripWidth;
    if (TabsLieOn(dock, side)) {
        width = TabEdgeStripWidth(gPrefs.TabStyle);
        if (!width) {
            *rect = port;
            return noErr;
        }
    }
    // The strip lies inside the port and keeps its full length: for a port from 100 to 300, a
    // bottom strip of 3 covers 297 to 300.
    long top = port.top, left = port.left, bottom = port.bottom, right = port.right;
    switch (side) {
    case kDockEdgeTop:
        bottom = top + width;
        break;
    case kDockEdgeLeft:
        right = left + width;
        break;
    case kDockEdgeBottom:
        top = bottom - width;
        break;
    case kDockEdgeRight:
        left = right - width;
        break;
    }
    *rect = PinnedRect(top, left, bottom, right);
    return noErr;
}

namespace {

// The band along the inner side of the tab strip, and the part of it that
// lies beside the tabs themselves (global).
void TabStripBand(DockHandle dock, DockEdge side, const Rect& strip, Rect* band, Rect* besideTabs) {
    // The strip and the tabs are in port coordinates. The band starts where the strip ends on the
    // side towards the slots: a top strip from 0 to 24 gives a band from 24 to 27.
    const Rect tabs = GetTabsBoundingRect(dock);
    long top = strip.top, left = strip.left, bottom = strip.bottom, right = strip.right;
    switch (side) {
    case kDockEdgeTop:
        top = strip.bottom, bottom = top + kEdgeStripWidth;
        break;
    case kDockEdgeLeft:
        left = strip.right, right = left + kEdgeStripWidth;
        break;
    case kDockEdgeBottom:
        bottom = strip.top, top = bottom - kEdgeStripWidth;
        break;
    case kDockEdgeRight:
        right = strip.left, left = right - kEdgeStripWidth;
        break;
    }
    const Rect port = GetDockWindowGlobalPortRect(dock);
    const long dv = port.top, dh = port.left;
    *band = PinnedRect(top + dv, left + dh, bottom + dv, right + dh);
    // Keeps the band's thickness but takes the tabs' extent along the strip, which makes it the
    // piece to cut out of the band.
    const bool across = side == kDockEdgeTop || side == kDockEdgeBottom;
    *besideTabs = across ? PinnedRect(top + dv, tabs.left + dh, bottom + dv, tabs.right + dh)
                         : PinnedRect(tabs.top + dv, left + dh, tabs.bottom + dv, right + dh);
}

} // namespace

// The region of an edge strip: beside a tab strip it also holds the band
// along the strip's inner side, but only past the ends of the row of tabs.
OSStatus GetDockEdgeRegion(RgnHandle region, DockHandle dock, DockEdge side) {
    if (!region)
        return paramErr;
    Rect strip{};
    OSStatus err = GetDockEdgeRect(dock, side, &strip);
    if (err)
        return err;
    // The region holds the plain strip from here on, so when there are no tabs on this side, or
    // their rectangle cannot be had, the early return below still leaves a usable result.
    RectRgn(region, &strip);
    Rect tabStrip{};
    if (!TabsLieOn(dock, side) || GetTabStripRect(dock, &tabStrip) != noErr)
        return noErr;
    Rect band{}, besideTabs{};
    TabStripBand(dock, side, tabStrip, &band, &besideTabs);
    RgnHandle extra = NewRgn(), tabsPart = NewRgn();
    RectRgn(extra, &band);
    RectRgn(tabsPart, &besideTabs);
    // Cutting out the tabs' part leaves the two ends of the band: with a band from 0 to 200 and
    // tabs from 40 to 120, 0 to 40 and 120 to 200 are added to the strip.
    DiffRgn(extra, tabsPart, extra);
    UnionRgn(region, extra, region);
    // Both scratch regions belong to this function; the caller's region is only filled and stays
    // the caller's.
    DisposeRgn(extra);
    DisposeRgn(tabsPart);
    return noErr;
}

OSStatus GetDockTopEdgeRect(DockHandle dock, Rect* rect) {
    return GetDockEdgeRect(dock, kDockEdgeTop, rect);
}
OSStatus GetDockLeftEdgeRect(DockHandle dock, Rect* rect) {
    return GetDockEdgeRect(dock, kDockEdgeLeft, rect);
}
OSStatus GetDockBottomEdgeRect(DockHandle dock, Rect* rect) {
    return GetDockEdgeRect(dock, kDockEdgeBottom, rect);
}
OSStatus GetDockRightEdgeRect(DockHandle dock, Rect* rect) {
    return GetDockEdgeRect(dock, kDockEdgeRight, rect);
}
OSStatus GetDockTopEdgeRegion(RgnHandle region, DockHandle dock) {
    return GetDockEdgeRegion(region, dock, kDockEdgeTop);
}
OSStatus GetDockLeftEdgeRegion(RgnHandle region, DockHandle dock) {
    return GetDockEdgeRegion(region, dock, kDockEdgeLeft);
}
OSStatus GetDockBottomEdgeRegion(RgnHandle region, DockHandle dock) {
    return GetDockEdgeRegion(region, dock, kDockEdgeBottom);
}
OSStatus GetDockRightEdgeRegion(RgnHandle region, DockHandle dock) {
    return GetDockEdgeRegion(region, dock, kDockEdgeRight);
}

OSStatus GetDrawerScreenEdgeRect(DockHandle dock, Rect* rect) {
    if (!DockIsUsable(dock) || !rect)
        return paramErr;
    *rect = Rect{};
    const DockRecord* d = *dock;
    WindowRef window = DockWindowRef(dock);
    Rect frame{}, screen{};
    // The order matters: the window is tested before its bounds are read, and the frame must be
    // filled before the screen is looked up from it. Whichever test fails, the caller gets an
    // empty rectangle and noErr.
    if (!d->isDrawer || d->minimised || !d->clickAtScreenEdgeToMinimiseDrawer || !window ||
        GetWindowBounds(window, kWindowStructureRgn, &frame) != noErr ||
        GetDominantScreenRect(&frame, &screen, true) != noErr)
        return noErr;
    const long w = kScreenEdgeStripWidth;
    // The strip lies on the edge of the screen, not of the window, but is only as long as the
    // window's frame. For a drawer at the bottom of a screen ending at 900, it covers 898 to 900
    // between the frame's left and right. An unknown mode leaves it empty.
    switch (d->drawerMode) {
    case kDrawerAtBottom:
        *rect = PinnedRect(screen.bottom - w, frame.left, screen.bottom, frame.right);
        break;
    case kDrawerAtTop:
        *rect = PinnedRect(screen.top, frame.left, screen.top + w, frame.right);
        break;
    case kDrawerAtRight:
        *rect = PinnedRect(frame.top, screen.right - w, frame.bottom, screen.right);
        break;
    case kDrawerAtLeft:
        *rect = PinnedRect(frame.top, screen.left, frame.bottom, screen.left + w);
        break;
    default:
        break;
    }
    return noErr;
}
