/*
 * Works out where a dock's layer tabs lie along one side of its window, and tests points against
 * the result. GetTabStripRect cuts the strip from the window's port rectangle. LayOutTabs then
 * derives the tabs' cross extent, overlap and room from the style or theme, measures the tabs and
 * shrinks them to fit, and GetLayerTabRect places the row by the dock's alignment. The point tests
 * convert to window coordinates and use these same rectangles. The layout is recomputed on each
 * call from the dock record, the preferences and the theme, so no stored copy needs updating when
 * these change.
 */
#include "dockwindow/PXLayerTabs.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXLabelText.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A macro and not a function, so that __LINE__ gives the line of the failing call.
#define REPORT(err) ReportError((err), "PXLayers", __LINE__)

namespace {

// Comfortable and hard minimum tab lengths without a theme's own.
constexpr SInt16 kComfortableTabLength = 40;
constexpr SInt16 kHardTabLength = 24;
// The largest icon a tab shows.
constexpr SInt16 kMaxTabIconSize = 128;
// Appearance fonts that count as small: small system, small emphasised
// system, label and Finder.
constexpr UInt8 kSmallAppearanceFonts[] = {1, 2, 6, 7};

// A stored position outside the range from kLayerTabsBottom to kLayerTabsRight counts as top,
// which lets the switches below treat their default case as the top side.
UInt8 TabPosition(DockHandle dock) {
    UInt8 position = (*dock)->layerTabPosition;
    return position >= kLayerTabsBottom && position <= kLayerTabsRight ? position
                                                                       : UInt8(kLayerTabsTop);
}

// The dock's theme while it has one; null otherwise.
// The side of r that lies on the window edge moved by amount (inward when
// positive), for the tab side.
void MoveOuterSide(Rect* r, UInt8 position, int amount) {
    switch (position) {
    case kLayerTabsBottom:
        r->bottom = SInt16(r->bottom - amount);
        break;
    case kLayerTabsLeft:
        r->left = SInt16(r->left + amount);
        break;
    case kLayerTabsRight:
        r->right = SInt16(r->right - amount);
        break;
    default:
        r->top = SInt16(r->top + amount);
    }
}

// The two ends of the strip moved inward by start and end.
void MoveEnds(Rect* r, UInt8 position, int start, int end) {
    if (position == kLayerTabsLeft || position == kLayerTabsRight) {
        r->top = SInt16(r->top + start);
        r->bottom = SInt16(r->bottom - end);
    } else {
        r->left = SInt16(r->left + start);
        r->right = SInt16(r->right - end);
    }
}

// The outer coordinate and the content-side coordinate set thickness apart.
void SetContentSide(Rect* r, UInt8 position, int thickness) {
    // The outer side stays fixed and the content side is measured from it, so the outer side must
    // be moved to its final place first. A left strip with left at 5 and thickness 20 gets its
    // right side at 25.
    switch (position) {
    case kLayerTabsBottom:
        r->top = SInt16(r->bottom - thickness);
        break;
    case kLayerTabsLeft:
        r->right = SInt16(r->left + thickness);
        break;
    case kLayerTabsRight:
        r->left = SInt16(r->right - thickness);
        break;
    default:
        r->bottom = SInt16(r->top + thickness);
    }
}

int OuterEdge(const ThemeEdges& e, UInt8 position) {
    switch (position) {
    case kLayerTabsBottom:
        return e.bottom;
    case kLayerTabsLeft:
        return e.left;
    case kLayerTabsRight:
        return e.right;
    default:
        return e.top;
    }
}

// The window's bounds with the outer side and the ends moved in by the
// dock's own frame line: the start of both strip rectangles.
OSStatus StripStart(DockHandle dock, Rect* r, UInt8* position) {
    // A dock without layer tabs has no strip. The drawer handle covers the opposite case and
    // refuses a dock that has tabs.
    if (!DockIsUsable(dock) || !r || !(*dock)->layerTabs)
        return paramErr;
    *position = TabPosition(dock);
    *r = GetDockWindowPortRect(dock);
    if (DockDrawsOwnFrame(dock)) {
        MoveOuterSide(r, *position, 1);
        MoveEnds(r, *position, 1, 1);
    }
    return noErr;
}

// Without a theme all edges are zero, so a caller can add the border without testing for a theme
// first.
ThemeEdges ContentBorder(DockHandle dock, CFDictionaryRef theme) {
    return theme ? GetThemePartBorder(theme, CFSTR("Content"), GetDockFramePartName(dock))
                 : ThemeEdges{};
}

// Makes the dock window's port current for measuring and flipping, and puts
// the previous port back.
class DockPortScope {
public:
    explicit DockPortScope(DockHandle dock) {
        GetPort(&saved_);
        if (DockIsUsable(dock) && (*dock)->window)
            SetPort(GetWindowPort(GetDockWindowRef((*dock)->window)));
    }
    ~DockPortScope() { SetPort(saved_); }
    // A copy would put the port back a second time when its own life ends, possibly over a port
    // set since, so copying is ruled out.
    DockPortScope(const DockPortScope&) = delete;
    DockPortScope& operator=(const DockPortScope&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

// The rectangle comes by reference because the callers fill it in another argument of the same
// call. Passed by value it could be copied before it was filled. The error is tested first, since
// after a failure the rectangle may hold nothing usable.
OSStatus ToCG(DockHandle dock, OSStatus err, const Rect& r, CGRect* out) {
    if (err)
        return err;
    if (!out)
        return paramErr;
    DockPortScope scope(dock);
    QDToCGRect(&r, out);
    return noErr;
}

// ---- Layout ----

enum TabKind { kSingleTab, kFirstTab, kMiddleTab, kLastTab, kTabKinds };

// Tabs count from 1. A lone tab is both first and last, so it has to be picked out before the
// other tests.
TabKind KindOfTab(SInt16 n, SInt16 count) {
    if (count == 1)
        return kSingleTab;
    if (n == 1)
        return kFirstTab;
    return n == count ? kLastTab : kMiddleTab;
}

// The values one layout works with.
struct TabLayout {
    Rect strip; // S
    Rect tab;   // R, across the strip
    bool vertical = false;
    // How far each tab's rectangle reaches past its own length at both ends, so neighbouring
    // rectangles share twice this. It may be a fraction: it counts in full towards the room but is
    // truncated when a rectangle is made.
    double overlap = 0;   // v
    // The room that the sum of the tab lengths is held against. The lengths leave out the overlap,
    // so each style's setup allows for it here.
    double available = 0; // A
    // The theme's border at the two ends of the strip, applied by PlacementSpan. The built-in
    // styles leave both at zero.
    double startInset = 0, endInset = 0;
    // Both tables of minimums are indexed by TabKind. SetUpTheme raises them where a part's border
    // needs more; the built-in styles keep these values.
    SInt16 comfortable[kTabKinds] = {kComfortableTabLength, kComfortableTabLength,
                                     kComfortableTabLength, kComfortableTabLength};
    SInt16 hard[kTabKinds] = {kHardTabLength, kHardTabLength, kHardTabLength, kHardTabLength};
    // Tab n is at index n - 1. total must equal the sum of these, so a change to a length has to
    // be followed by Recount.
    std::vector<SInt16> lengths;
    long total = 0;
};

int StripLength(const TabLayout& t) {
    return t.vertical ? t.strip.bottom - t.strip.top : t.strip.right - t.strip.left;
}

bool DockHasSmallTabFont(DockHandle dock) {
    if (!DockUsesAppearanceFont(dock, kPXTextTargetTabs)) {
        SInt16 font = 0, size = 0;
        UInt8 style = 0;
        GetDockFontSettings(dock, &font, &size, &style, kPXTextTargetTabs);
        return size < 12;
    }
    UInt8 themeFont = 0;
    double scaling = 1.0;
    GetDockAppearanceFont(dock, &themeFont, &scaling, kPXTextTargetTabs);
    const bool smallFont =
        std::find(std::begin(kSmallAppearanceFonts), std::end(kSmallAppearanceFonts), themeFont) !=
        std::end(kSmallAppearanceFonts);
    // Scaling above 1 rules out a small font and scaling below 1 makes any font small; the list
    // decides only at exactly 1. Font 1 at 1.0 is small, but at 1.2 it is not.
    return scaling <= 1.0 && (scaling < 1.0 || smallFont);
}

// Aqua tabs sit 4 pixels in from the strip's outer side, at the desktop's
// tab thickness.
void SetUpAquaTabs(DockHandle dock, UInt8 position, TabLayout* t) {
    // Tabs with icons take the full thickness whatever the font, since the font matters only for
    // labels.
    const int thickness = !DockHasLayerTabIcons(dock) && DockHasSmallTabFont(dock)
                              ? kAquaSmallTabThickness
                              : kAquaTabThickness;
    Rect& r = t->tab;
    const Rect& s = t->strip;
    // Each case starts 4 pixels from the strip's content side and grows towards the window edge.
    // For a top strip from 0 to 30 and a thickness of 22, the tab runs from 4 to 26.
    switch (position) {
    case kLayerTabsBottom:
        r.top = SInt16(s.top + 4), r.bottom = SInt16(r.top + thickness);
        break;
    case kLayerTabsLeft:
        r.right = SInt16(s.right - 4), r.left = SInt16(r.right - thickness);
        break;
    case kLayerTabsRight:
        r.left = SInt16(s.left + 4), r.right = SInt16(r.left + thickness);
        break;
    default:
        r.bottom = SInt16(s.bottom - 4), r.top = SInt16(r.bottom - thickness);
    }
    t->overlap = 1;
    // The 8 pixels match PlacementSpan, which keeps overlap + 3 = 4 pixels clear at each end, so
    // tabs that fit here also fit the span they are placed in.
    t->available = StripLength(*t) - 8;
}

// The overlap stays zero, so the tabs meet edge to edge and may use the full strip length. Only
// the cross extent is trimmed, by a different amount for each side.
void SetUpModernTabs(UInt8 position, TabLayout* t) {
    Rect& r = t->tab;
    switch (position) {
    case kLayerTabsBottom:
        r.top = SInt16(r.top + 1), r.bottom = SInt16(r.bottom - 1);
        break;
    case kLayerTabsLeft:
        r.right = SInt16(r.right - 2);
        break;
    case kLayerTabsRight:
        r.left = SInt16(r.left + 1), r.right = SInt16(r.right - 1);
        break;
    default:
        r.bottom = SInt16(r.bottom - 2);
    }
    t->available = StripLength(*t);
}

void SetUpBuiltInStyle(DockHandle dock, UInt8 style, UInt8 position, TabLayout* t) {
    const int length = StripLength(*t);
    switch (style) {
    case kTabStyleColoured: {
        // The outer side has to move before the size across is taken, because the overlap is a
        // quarter of what remains. With 22 pixels left, q is 5 by integer division, and a strip
        // 200 long gives 200 + 2 - 10 = 192 of room.
        MoveOuterSide(&t->tab, position, 4);
        const int across = t->vertical ? t->tab.right - t->tab.left : t->tab.bottom - t->tab.top;
        const int q = across / 4;
        t->overlap = q;
        t->available = length + 2 - 2 * q;
        break;
    }
    case kTabStyleRounded:
        MoveOuterSide(&t->tab, position, 2);
        // The half pixel counts in the padding but truncates to zero in GetLayerTabRect, so the
        // rectangles do not actually overlap. On a strip starting at 0 and 200 long, the row's
        // span starts at 2 and is 195 long.
        t->overlap = 0.5;
        t->available = length + 1;
        break;
    case kTabStyleButtons:
        t->available = length;
        break;
    case kTabStyleModern:
        SetUpModernTabs(position, t);
        break;
    // Aqua, and also any style value not listed above.
    default:
        SetUpAquaTabs(dock, position, t);
    }
}

// The border along the strip of the part a tab kind is measured with: its
// own when the theme has it, else the middle tab's.
int KindBorderAlong(CFDictionaryRef theme, CFStringRef positionKey, TabKind kind, bool vertical) {
    static const CFStringRef kKindParts[kTabKinds] = {CFSTR("SingleTab"), CFSTR("FirstTab"),
                                                      CFSTR("MiddleTab"), CFSTR("LastTab")};
    CFStringRef part =
        ThemeHasPart(theme, kKindParts[kind]) ? kKindParts[kind] : CFSTR("MiddleTab");
    ThemeEdges e = GetThemePartBorder(theme, part, positionKey);
    return vertical ? e.top + e.bottom : e.left + e.right;
}

void SetUpTheme(DockHandle dock, CFDictionaryRef theme, TabLayout* t) {
    // Reached when the dock counts as themed but its theme could not be had. With no room at all,
    // every tab longer than the hard minimum is cut down to it.
    if (!theme)
        return; // no overlap and no room
    // The strip's border is looked up by the dock's theme position, while the tab parts below use
    // the tab side's key. The two keys are not interchangeable.
    const ThemeEdges b = GetThemePartBorder(theme, CFSTR("Tabs"), GetDockThemePosition(dock));
    const double v = GetThemeTabOverlap(theme);
    const int length = StripLength(*t);
    t->overlap = v;
    // The border across the strip narrows the tabs at once, while the border along it is kept as
    // insets for placing the row. For a length of 200, an overlap of 3 and borders of 5 and 5, the
    // room is 200 - 6 - 10 = 184, the same length PlacementSpan arrives at.
    if (t->vertical) {
        t->startInset = b.top, t->endInset = b.bottom;
        t->tab.left = SInt16(t->tab.left + b.left), t->tab.right = SInt16(t->tab.right - b.right);
        t->available = length - 2 * v - b.top - b.bottom;
    } else {
        t->startInset = b.left, t->endInset = b.right;
        t->tab.top = SInt16(t->tab.top + b.top), t->tab.bottom = SInt16(t->tab.bottom - b.bottom);
        t->available = length - 2 * v - b.left - b.right;
    }
    // What a tab keeps beyond its own border, less when the theme overlaps more, but at least 4.
    // With an overlap of 3 these are 13 and 5, so a border of 30 gives minimums of 43 and 35.
    const int a = std::max(4, int(16 - v)), bb = std::max(4, int(8 - v));
    CFStringRef key = GetLayerTabPositionKey(dock);
    for (int kind = 0; kind < kTabKinds; ++kind) {
        const int s = KindBorderAlong(theme, key, TabKind(kind), t->vertical);
        t->comfortable[kind] = SInt16(std::max<int>(kComfortableTabLength, s + a));
        t->hard[kind] = SInt16(std::max<int>(kHardTabLength, s + bb));
    }
}

OSStatus MeasureTabs(DockHandle dock, CFDictionaryRef theme, TabLayout* t) {
    const SInt16 count = (*dock)->layerCount;
    // A negative count is raised to zero first, as it would otherwise turn into an enormous vector
    // size.
    t->lengths.assign(size_t(std::max<SInt16>(count, 0)), 0);
    t->total = 0;
    for (SInt16 i = 1; i <= count; ++i) {
        const LayerRecord* layer = GetLayerRecord(dock, i);
        if (!layer)
            return paramErr;
        int content = GetLayerTabIconSize(dock);
        if (!layer->drawIconInTab) {
            Point size{0, 0};
            OSStatus err = GetLayerTabTextSize(dock, i, &size);
            if (err) {
                REPORT(err);
                return err;
            }
            // The label's width is the length along the strip on vertical strips too, because
            // labels there are drawn turned.
            content = size.h;
        }
        int length = content + GetLayerTabMargins(dock, i);
        // Modern end tabs are 2 pixels longer, but a lone tab is not. Testing DockHasTheme as well
        // as the pointer keeps out a themed dock whose theme could not be had.
        if (!theme && !DockHasTheme(dock) && gPrefs.TabStyle == kTabStyleModern && count > 1 &&
            (i == 1 || i == count))
            length += 2;
        t->lengths[size_t(i - 1)] = SInt16(length);
        t->total += SInt16(length);
    }
    return noErr;
}

void Recount(TabLayout* t) {
    t->total = 0;
    for (SInt16 length : t->lengths)
        t->total += length;
}

// Takes the excess off the tabs from the last one back, none below its
// kind's minimum.
void ShrinkTo(TabLayout* t, const SInt16* minimums) {
    // With lengths 80, 60 and 50, room for 150 and a minimum of 40, the excess is 40: the last tab
    // gives 10, the middle one 20 and the first 10, leaving 70, 40 and 40. An excess below one
    // pixel truncates to zero and nothing is cut.
    long excess = long(t->total - t->available);
    const SInt16 count = SInt16(t->lengths.size());
    for (SInt16 i = count; i >= 1 && excess > 0; --i) {
        SInt16& length = t->lengths[size_t(i - 1)];
        const SInt16 minimum = minimums[KindOfTab(i, count)];
        // A tab already shorter than its minimum is left alone and not lengthened.
        if (length <= minimum)
            continue;
        const long cut = std::min<long>(length - minimum, excess);
        length = SInt16(length - cut);
        excess -= cut;
    }
    Recount(t);
}

void ShrinkToFit(TabLayout* t) {
    if (t->available >= t->total)
        return;
    // All tabs go down to the comfortable minimum before any goes to the hard one. Even after the
    // second pass the total can exceed the room, as no tab is cut below its hard minimum.
    ShrinkTo(t, t->comfortable);
    if (t->available < t->total)
        ShrinkTo(t, t->hard);
}

// Where the row may lie along the strip: its start and its length.
void PlacementSpan(bool themed, UInt8 style, const TabLayout& t, long* start, long* length) {
    const double stripStart = t.vertical ? t.strip.top : t.strip.left;
    double s = stripStart + t.startInset;
    double l = StripLength(t) - t.startInset - t.endInset;
    const double v = t.overlap;
    // The space kept clear at each end, so that the outer tabs' overlap stays inside the strip.
    // The built-in styles choose their own amount below.
    double pad = v; // themed
    if (!themed) {
        switch (style) {
        case kTabStyleColoured:
        case kTabStyleRounded:
            pad = v + 2;
            break;
        case kTabStyleButtons:
        case kTabStyleModern:
            pad = 0;
            break;
        default:
            pad = v + 3;
        }
    }
    *start = long(std::trunc(s + pad));
    *length = std::max(0L, long(std::trunc(l - 2 * pad)));
}

OSStatus LayOutTabs(DockHandle dock, TabLayout* t) {
    OSStatus err = GetTabStripRect(dock, &t->strip);
    if (err) {
        REPORT(err);
        return err;
    }
    // The style setup trims this copy and leaves the strip whole. The vertical flag must also be
    // set before the setup runs, because StripLength depends on it.
    t->tab = t->strip;
    const UInt8 position = TabPosition(dock);
    t->vertical = position == kLayerTabsLeft || position == kLayerTabsRight;
    // The branch follows whether the dock counts as themed, not whether a theme was found, so a
    // missing theme leads to SetUpTheme's early return and not to a built-in style.
    const bool themed = DockHasTheme(dock);
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    if (themed)
        SetUpTheme(dock, theme, t);
    else
        SetUpBuiltInStyle(dock, gPrefs.TabStyle, position, t);
    if ((err = MeasureTabs(dock, theme, t)) != noErr)
        return err;
    ShrinkToFit(t);
    return noErr;
}

} // namespace

// This looks at the stored side only and does not ask whether the dock shows tabs; callers for
// whom that matters test layerTabs themselves.
Boolean LayerTabsAreVertical(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    const UInt8 position = TabPosition(dock);
    return position == kLayerTabsLeft || position == kLayerTabsRight;
}

ThemeTabDirection GetLayerTabDirection(DockHandle dock) {
    switch (DockIsUsable(dock) ? TabPosition(dock) : UInt8(kLayerTabsTop)) {
    case kLayerTabsBottom:
        return kThemeTabSouth;
    case kLayerTabsLeft:
        return kThemeTabWest;
    case kLayerTabsRight:
        return kThemeTabEast;
    default:
        return kThemeTabNorth;
    }
}

CFStringRef GetLayerTabPositionKey(DockHandle dock) {
    // A dock without tabs answers North whatever side is stored in its record.
    if (!DockIsUsable(dock) || !(*dock)->layerTabs)
        return CFSTR("North");
    switch ((*dock)->layerTabPosition) {
    case kLayerTabsBottom:
        return CFSTR("South");
    case kLayerTabsLeft:
        return CFSTR("West");
    case kLayerTabsRight:
        return CFSTR("East");
    default:
        return CFSTR("North");
    }
}

CFStringRef GetLayerTabPartName(CFDictionaryRef theme, SInt16 layerCount, SInt16 n) {
    // The order matters where parts are absent: a lone tab without a SingleTab part takes
    // FirstTab, then LastTab, then MiddleTab. KindBorderAlong is stricter and goes straight from
    // the missing part to MiddleTab.
    if (layerCount == 1 && ThemeHasPart(theme, CFSTR("SingleTab")))
        return CFSTR("SingleTab");
    if (n == 1 && ThemeHasPart(theme, CFSTR("FirstTab")))
        return CFSTR("FirstTab");
    if (n == layerCount && ThemeHasPart(theme, CFSTR("LastTab")))
        return CFSTR("LastTab");
    return CFSTR("MiddleTab");
}

OSStatus GetTabStripRect(DockHandle dock, Rect* rect) {
    UInt8 position = kLayerTabsTop;
    OSStatus err = StripStart(dock, rect, &position);
    if (err)
        return err;
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    if (theme) {
        const ThemeEdges e = ContentBorder(dock, theme);
        MoveOuterSide(rect, position, OuterEdge(e, position));
        const bool vertical = position == kLayerTabsLeft || position == kLayerTabsRight;
        MoveEnds(rect, position, vertical ? e.top : e.left, vertical ? e.bottom : e.right);
    }
    // This comes last because the thickness is measured from the outer side already moved in by
    // the frame line and theme border. With a theme border of 6 at the top, no frame line and a
    // thickness of 24, the strip runs from 6 to 30.
    SetContentSide(rect, position, GetTabStripThickness(dock));
    return noErr;
}

OSStatus GetTabStripCGRect(DockHandle dock, CGRect* rect) {
    Rect r;
    return ToCG(dock, GetTabStripRect(dock, &r), r, rect);
}

OSStatus GetTabStripWithBorderRect(DockHandle dock, Rect* rect) {
    UInt8 position = kLayerTabsTop;
    OSStatus err = StripStart(dock, rect, &position);
    if (err)
        return err;
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    // The theme border is added to the thickness here and the outer side stays put, so both strip
    // rectangles end at the same content side. The ends are not moved in by the theme's border
    // either.
    const int border = OuterEdge(ContentBorder(dock, theme), position);
    SetContentSide(rect, position, border + GetTabStripThickness(dock));
    return noErr;
}

OSStatus GetTabStripWithBorderCGRect(DockHandle dock, CGRect* rect) {
    Rect r;
    return ToCG(dock, GetTabStripWithBorderRect(dock, &r), r, rect);
}

OSStatus GetDrawerHandleRect(DockHandle dock, Rect* rect) {
    if (!DockIsUsable(dock) || !rect || !(*dock)->isDrawer || (*dock)->layerTabs)
        return paramErr;
    *rect = GetDockWindowPortRect(dock);
    const int h = GetDrawerLipThickness(dock);
    switch ((*dock)->drawerMode) {
    case 1: // bottom screen edge: the handle on top
        rect->bottom = SInt16(rect->top + h);
        break;
    case 2:
        rect->top = SInt16(rect->bottom - h);
        break;
    case 3:
        rect->right = SInt16(rect->left + h);
        break;
    case 4:
        rect->left = SInt16(rect->right - h);
        break;
    // Any other mode leaves the whole window rectangle as the handle and still returns noErr.
    default:
        break;
    }
    return noErr;
}

OSStatus GetDrawerHandleCGRect(DockHandle dock, CGRect* rect) {
    Rect r;
    return ToCG(dock, GetDrawerHandleRect(dock, &r), r, rect);
}

SInt16 GetLayerTabIconSize(DockHandle dock) {
    if (!DockIsUsable(dock))
        return 16;
    // These two styles have fixed-size icons, so this test has to come before the custom size and
    // the large icon preference.
    if (!DockHasTheme(dock) &&
        (gPrefs.TabStyle == kTabStyleAqua || gPrefs.TabStyle == kTabStyleModern))
        return 16;
    // A stored size outside the range is brought to its nearer end: 0 gives 1 and 200 gives 128.
    if ((*dock)->useCustomTabIconSize)
        return std::clamp<SInt16>((*dock)->tabIconSize, 1, kMaxTabIconSize);
    return gPrefs.LargeIconsOnTabs ? 32 : 16;
}

// The result covers both ends of the tab together, since MeasureTabs adds it once: a label 50 wide
// in Aqua style makes a tab 74 long.
SInt16 GetLayerTabMargins(DockHandle dock, SInt16 n) {
    if (!DockIsUsable(dock))
        return 0;
    if (!DockHasTheme(dock)) {
        switch (gPrefs.TabStyle) {
        case kTabStyleColoured:
            return 20;
        case kTabStyleRounded:
        case kTabStyleButtons:
            return 10;
        default:
            return 24;
        }
    }
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (!theme)
        return 0;
    CFStringRef part = GetLayerTabPartName(theme, (*dock)->layerCount, n);
    const ThemeEdges e = GetThemePartBorder(theme, part, GetLayerTabPositionKey(dock));
    return LayerTabsAreVertical(dock) && (*dock)->layerTabs ? SInt16(e.top + e.bottom)
                                                            : SInt16(e.left + e.right);
}

OSStatus GetLayerTabRect(DockHandle dock, SInt16 n, Rect* rect, SInt16* freeSpace) {
    if (!DockIsUsable(dock) || !rect || !(*dock)->layerTabs)
        return paramErr;
    if (n < 1 || n > (*dock)->layerCount)
        return paramErr;
    // The layout measures label text, which depends on the current port.
    DockPortScope scope(dock);
    TabLayout t;
    OSStatus err = LayOutTabs(dock, &t);
    if (err)
        return err;
    long start = 0, length = 0;
    PlacementSpan(DockHasTheme(dock), gPrefs.TabStyle, t, &start, &length);
    // A row longer than its span reports no free space, not a negative amount.
    if (freeSpace)
        *freeSpace = SInt16(std::clamp<long>(length - t.total, 0, SHRT_MAX));
    // Alignment 0 puts the row at the start of its span, 1 at the end and 0.5 in the middle. If
    // the row is longer than the span the difference is negative, and the row starts before the
    // span by the same share of it.
    double p = start + double(length - t.total) * (*dock)->tabFloatAlignment;
    long begin = 0;
    // p keeps its fraction and only begin is truncated; the lengths are whole numbers, so the tabs
    // meet without gaps. With start 4, length 192, tabs of 60 and 70 and alignment 0.5, p is 35
    // and tab 2 runs from 95 to 165, or 94 to 166 with an overlap of 1.
    for (SInt16 i = 1; i <= n; ++i) {
        begin = long(std::trunc(p));
        if (i < n)
            p += t.lengths[size_t(i - 1)];
    }
    const long end = begin + t.lengths[size_t(n - 1)];
    const long v = long(std::trunc(t.overlap));
    *rect = t.tab;
    if (t.vertical)
        rect->top = SInt16(begin - v), rect->bottom = SInt16(end + v);
    else
        rect->left = SInt16(begin - v), rect->right = SInt16(end + v);
    return noErr;
}

OSStatus GetLayerTabFreeSpace(DockHandle dock, SInt16* freeSpace) {
    if (!freeSpace)
        return paramErr;
    // GetLayerTabRect refuses a null rectangle, so one is supplied and dropped. Asking for tab 1
    // means that a dock without layers gives paramErr.
    Rect ignored;
    return GetLayerTabRect(dock, 1, &ignored, freeSpace);
}

Rect GetTabsBoundingRect(DockHandle dock) {
    Rect first{0, 0, 0, 0}, last{0, 0, 0, 0};
    if (!DockIsUsable(dock) || !(*dock)->layerTabs ||
        GetLayerTabRect(dock, 1, &first, nullptr) != noErr ||
        GetLayerTabRect(dock, (*dock)->layerCount, &last, nullptr) != noErr)
        return Rect{0, 0, 0, 0};
    // The tabs share their extent across the strip, so the first tab's top left and the last tab's
    // bottom right enclose the row, overlaps included.
    return Rect{first.top, first.left, last.bottom, last.right};
}

CGRect GetTabsBoundingCGRect(DockHandle dock) {
    // A failed lookup arrives as an empty rectangle and is converted like any other, so failure
    // shows in the size and not in a status.
    const Rect r = GetTabsBoundingRect(dock);
    CGRect out = CGRectZero;
    ToCG(dock, noErr, r, &out);
    return out;
}

OSStatus GetLayerTabRegion(DockHandle dock, SInt16 n, RgnHandle region) {
    // The caller supplies the region and keeps it; only its shape is set here.
    if (!region)
        return paramErr;
    Rect r;
    OSStatus err = GetLayerTabRect(dock, n, &r, nullptr);
    if (err) {
        REPORT(err);
        return err;
    }
    if (gPrefs.TabStyle != kTabStyleAqua) {
        RectRgn(region, &r);
        return noErr;
    }
    // The current layer's tab has the outline of a front tab, so the region depends on which layer
    // is current as well as on the tab's rectangle.
    const ThemeTabStyle style = n == (*dock)->currentLayer ? kThemeTabFront : kThemeTabNonFront;
    err = GetThemeTabRegion(&r, style, GetLayerTabDirection(dock), region);
    if (err)
        REPORT(err);
    return err;
}

namespace {

// The dock's window focused and the point made local to it; false when the
// dock has no window to test against.
bool LocalPoint(DockHandle dock, Point global, Point* local) {
    TDockWindow* window = (*dock)->window;
    // The focus has to come first, as GlobalToLocal converts by the current port. The window stays
    // focused on return.
    if (!window || !window->FocusDraw())
        return false;
    *local = global;
    GlobalToLocal(local);
    return true;
}

bool MinimisedWindow(DockHandle dock) {
    // A minimised drawer is not counted, so its tabs go on answering for points.
    return (*dock)->minimised && !(*dock)->isDrawer;
}

// The region every tab test builds its tab's outline into.
RgnHandle TabTestRegion() {
    // Made once and then reused, so each test overwrites the shape left by the one before. Nothing
    // may hold on to it across calls.
    static RgnHandle region = NewRgn();
    return region;
}

bool TabContains(DockHandle dock, SInt16 n, Point local, Boolean exact) {
    Rect r;
    if (GetLayerTabRect(dock, n, &r, nullptr) != noErr)
        return false;
    // For a minimised drawer a loose test compares only the coordinate along the strip, so a point
    // beside the tab still counts as on it. The end coordinate itself belongs to the next tab.
    if ((*dock)->isDrawer && (*dock)->minimised && !exact)
        return LayerTabsAreVertical(dock) ? local.v >= r.top && local.v < r.bottom
                                          : local.h >= r.left && local.h < r.right;
    // The plain rectangle test rejects most points before an outline has to be built.
    if (!PtInRect(local, &r))
        return false;
    RgnHandle region = TabTestRegion();
    return region && GetLayerTabRegion(dock, n, region) == noErr && PtInRgn(local, region);
}

// The dock's strip answers for a point only for a dock that shows tabs and
// is not a minimised window.
bool StripPoint(DockHandle dock, Point global, Point* local, Rect* strip) {
    if (!DockIsUsable(dock) || !(*dock)->layerTabs || MinimisedWindow(dock) || !(*dock)->window)
        return false;
    return LocalPoint(dock, global, local) && GetTabStripRect(dock, strip) == noErr;
}

} // namespace

Boolean FindLayerTabAtPoint(DockHandle dock, Point globalPoint, SInt16* layer, Boolean exact) {
    if (!DockIsUsable(dock) || !layer || !(*dock)->window || MinimisedWindow(dock))
        return false;
    Point local;
    if (!LocalPoint(dock, globalPoint, &local) || !(*dock)->layerTabs)
        return false;
    const SInt16 count = (*dock)->layerCount, current = (*dock)->currentLayer;
    // layer is written only on a hit, so a miss leaves the caller's value as it was.
    auto hit = [&](SInt16 n) {
        if (!TabContains(dock, n, local, exact))
            return false;
        *layer = n;
        return true;
    };
    // The current tab lies on top of its neighbours, then later tabs cover
    // earlier ones.
    if (current >= 1 && current <= count && hit(current))
        return true;
    // Tabs after the current one are tried outwards, then those before it, also outwards: with 5
    // tabs and tab 3 current the order is 3, 4, 5, 2, 1. Where two overlap, the one nearer the
    // current tab wins. A current layer below 1 makes the search start at tab 1.
    for (SInt16 n = SInt16(std::max<int>(current + 1, 1)); n <= count; ++n)
        if (hit(n))
            return true;
    for (SInt16 n = SInt16(std::min<int>(current - 1, count)); n >= 1; --n)
        if (hit(n))
            return true;
    return false;
}

Boolean IsPointAlongLayerTabs(DockHandle dock, Point globalPoint) {
    Point local;
    if (!DockIsUsable(dock) || !(*dock)->layerTabs || !(*dock)->window ||
        !LocalPoint(dock, globalPoint, &local))
        return false;
    // If the tabs cannot be laid out the bounds are empty, and no coordinate passes the half-open
    // test.
    const Rect tabs = GetTabsBoundingRect(dock);
    return LayerTabsAreVertical(dock) ? local.v >= tabs.top && local.v < tabs.bottom
                                      : local.h >= tabs.left && local.h < tabs.right;
}

Boolean IsPointInTabStrip(DockHandle dock, Point globalPoint) {
    Point local;
    Rect strip;
    return StripPoint(dock, globalPoint, &local, &strip) && PtInRect(local, &strip);
}

Boolean IsPointInTabPane(DockHandle dock, Point globalPoint) {
    Point local;
    Rect pane;
    if (!StripPoint(dock, globalPoint, &local, &pane))
        return false;
    // The pane is what remains of the strip between the tabs and the content, so only its outer
    // side moves. With a top strip from 0 to 30 and tabs from 4 to 26, it runs from 26 to 30.
    const Rect bounds = GetTabsBoundingRect(dock);
    switch (TabPosition(dock)) {
    case kLayerTabsBottom:
        pane.bottom = bounds.top;
        break;
    case kLayerTabsLeft:
        pane.left = bounds.right;
        break;
    case kLayerTabsRight:
        pane.right = bounds.left;
        break;
    default:
        pane.top = bounds.bottom;
    }
    return PtInRect(local, &pane);
}

Boolean IsPointInDrawerFrame(DockHandle dock, Point globalPoint) {
    if (!DockIsUsable(dock) || !(*dock)->window || (*dock)->layerTabs || !(*dock)->isDrawer)
        return false;
    Point local;
    Rect handle;
    if (!LocalPoint(dock, globalPoint, &local) || GetDrawerHandleRect(dock, &handle) != noErr)
        return false;
    // The handle counts with or without a theme; the rest of the frame exists only as the theme's
    // content border.
    if (PtInRect(local, &handle))
        return true;
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    if (!theme)
        return false;
    SInt16 width = 0, height = 0;
    if (CalcDockWindowSize(dock, &height, &width) != noErr)
        return false;
    const ThemeEdges e = ContentBorder(dock, theme);
    // Points outside the window have to be ruled out first, because the last test would otherwise
    // take them for frame. With a width of 200 and a right border of 8, 191 is content and 192 to
    // 199 are frame.
    if (local.h < 0 || local.v < 0 || local.h >= width || local.v >= height)
        return false;
    const bool inContent = local.h >= e.left && local.h < width - e.right && local.v >= e.top &&
                           local.v < height - e.bottom;
    return !inContent;
}
