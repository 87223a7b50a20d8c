// Layer-tab layout and hit testing: where the strip and each tab lie on
// each side of a dock window, how the row is shrunk when it does not fit and
// placed by the dock's alignment, tab numbers outside the dock's layers, and
// which tab or area a global point falls on.
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXLayerTabs.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "tests/dockwindow/layer_tabs_fixture.h"
#include "tests/theme/theme_trees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Show(const Rect& r) {
    return "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," +
           std::to_string(r.bottom) + "," + std::to_string(r.right) + "}";
}

class LayerTabsTest : public LayerTabsFixture {
protected:
    // A dock whose layers' labels measure the given widths (14 high), in
    // the plain 13-point tab font.
    static DockHandle NewTabbedDock(SInt16 width, SInt16 height, const std::vector<SInt16>& labels,
                                    UInt8 side = kLayerTabsTop) {
        DockHandle dock = MakeTabbedDock(SInt16(labels.size()), side, width, height, 13);
        for (SInt16 i = 1; dock && i <= SInt16(labels.size()); ++i) {
            LayerRecord* layer = GetLayerRecord(dock, i);
            layer->tabLabelSizeValid = 1;
            layer->tabLabelWidth = labels[size_t(i - 1)];
            layer->tabLabelHeight = 14;
        }
        return dock;
    }

    static Rect Tab(DockHandle dock, SInt16 n, SInt16* freeSpace = nullptr) {
        Rect r{0, 0, 0, 0};
        EXPECT_EQ(GetLayerTabRect(dock, n, &r, freeSpace), noErr) << n;
        return r;
    }
    // The along-strip span of each tab, as {start, end} pairs.
    static std::vector<std::pair<int, int>> Spans(DockHandle dock) {
        std::vector<std::pair<int, int>> spans;
        const bool vertical = LayerTabsAreVertical(dock);
        for (SInt16 n = 1; n <= (*dock)->layerCount; ++n) {
            Rect r = Tab(dock, n);
            spans.push_back(vertical ? std::pair<int, int>{r.top, r.bottom}
                                     : std::pair<int, int>{r.left, r.right});
        }
        return spans;
    }
    static Point Global(DockHandle dock, int h, int v) {
        Rect bounds;
        EXPECT_TRUE(GetDockWindowBounds((*dock)->window, &bounds));
        return Point{SInt16(bounds.top + v), SInt16(bounds.left + h)};
    }
};

using SpanList = std::vector<std::pair<int, int>>;

// Aqua tabs on every side: the strip on that window edge, the tabs 26
// pixels thick 4 pixels in from the outer side, placed 4 pixels in from the
// strip's start and overlapping by 1 at each end.
TEST_F(LayerTabsTest, AquaTabsLieInTheirStripOnEachSide) {
    gPrefs.TabStyle = kTabStyleAqua;
    struct Case {
        UInt8 side;
        SInt16 width, height;
    };
    for (Case c : {Case{kLayerTabsTop, 300, 100}, Case{kLayerTabsBottom, 300, 100},
                   Case{kLayerTabsLeft, 100, 300}, Case{kLayerTabsRight, 100, 300}}) {
        SCOPED_TRACE(int(c.side));
        DockHandle dock = NewTabbedDock(c.width, c.height, {30, 50, 20}, c.side);
        ASSERT_NE(dock, nullptr);
        const SInt16 t = GetTabStripThickness(dock);
        Rect strip;
        ASSERT_EQ(GetTabStripRect(dock, &strip), noErr);
        Rect wantStrip = c.side == kLayerTabsTop      ? Rect{0, 0, t, 300}
                         : c.side == kLayerTabsBottom ? Rect{SInt16(100 - t), 0, 100, 300}
                         : c.side == kLayerTabsLeft   ? Rect{0, 0, 300, t}
                                                      : Rect{0, SInt16(100 - t), 300, 100};
        EXPECT_EQ(Show(strip), Show(wantStrip));
        // 24 around each label; placed from 4 with 292 pixels of room.
        EXPECT_EQ(Spans(dock), (SpanList{{3, 59}, {57, 133}, {131, 177}}));
        SInt16 freeSpace = -1;
        Rect r = Tab(dock, 2, &freeSpace);
        EXPECT_EQ(freeSpace, 292 - 172);
        switch (c.side) {
        case kLayerTabsTop:
            EXPECT_EQ(r.bottom, t - 4);
            EXPECT_EQ(r.top, t - 30);
            break;
        case kLayerTabsBottom:
            EXPECT_EQ(r.top, 100 - t + 4);
            EXPECT_EQ(r.bottom, 100 - t + 30);
            break;
        case kLayerTabsLeft:
            EXPECT_EQ(r.right, t - 4);
            EXPECT_EQ(r.left, t - 30);
            break;
        default:
            EXPECT_EQ(r.left, 100 - t + 4);
            EXPECT_EQ(r.right, 100 - t + 30);
        }
        Rect bounds = GetTabsBoundingRect(dock);
        EXPECT_EQ(Show(bounds), Show(c.side == kLayerTabsTop || c.side == kLayerTabsBottom
                                         ? Rect{r.top, 3, r.bottom, 177}
                                         : Rect{3, r.left, 177, r.right}));
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

TEST_F(LayerTabsTest, AquaTabsAreSmallForASmallFontUnlessALayerShowsItsIcon) {
    gPrefs.TabStyle = kTabStyleAqua;
    DockHandle dock = NewTabbedDock(300, 100, {30, 50});
    ASSERT_NE(dock, nullptr);
    (*dock)->tabFontSize = 11;
    Rect r = Tab(dock, 1);
    EXPECT_EQ(r.bottom - r.top, kAquaSmallTabThickness);
    GetLayerRecord(dock, 2)->drawIconInTab = 1;
    r = Tab(dock, 1);
    EXPECT_EQ(r.bottom - r.top, kAquaTabThickness);
    // The icon's tab is as long as the icon and the margins.
    r = Tab(dock, 2);
    EXPECT_EQ(r.right - r.left, 16 + 24 + 2);
}

// The free space is shared out by the alignment; the row's start is
// truncated toward zero.
TEST_F(LayerTabsTest, AlignmentPlacesTheRowInTheFreeSpace) {
    gPrefs.TabStyle = kTabStyleAqua;
    DockHandle dock = NewTabbedDock(300, 100, {30, 50, 20});
    ASSERT_NE(dock, nullptr);
    (*dock)->tabFloatAlignment = 1;
    EXPECT_EQ(Spans(dock), (SpanList{{123, 179}, {177, 253}, {251, 297}}));
    (*dock)->tabFloatAlignment = 0.5;
    EXPECT_EQ(Spans(dock), (SpanList{{63, 119}, {117, 193}, {191, 237}}));
    (*dock)->tabFloatAlignment = 0.25; // 4 + 120 x 0.25 = 34
    EXPECT_EQ(Spans(dock)[0], (std::pair<int, int>{33, 89}));
}

// Too long a row gives from its last tab first: each tab down to 40, then
// each down to 24; beyond that it overflows and no free space is left.
TEST_F(LayerTabsTest, ARowThatDoesNotFitShrinksFromTheLastTab) {
    gPrefs.TabStyle = kTabStyleAqua;
    struct Case {
        SInt16 width;
        SpanList spans;
        SInt16 freeSpace;
    };
    const Case cases[] = {
        {150, {{3, 59}, {57, 107}, {105, 147}}, 0},  // 44 -> 40, 74 -> 48
        {100, {{3, 45}, {43, 73}, {71, 97}}, 0},     // all to 40, then 40,28,24
        {60, {{3, 29}, {27, 53}, {51, 77}}, 0},      // all at 24: overflows
        {400, {{3, 59}, {57, 133}, {131, 177}}, 220} // room to spare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        DockHandle dock = NewTabbedDock(c.width, 100, {30, 50, 20});
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(Spans(dock), c.spans);
        SInt16 freeSpace = -1;
        EXPECT_EQ(GetLayerTabFreeSpace(dock, &freeSpace), noErr);
        EXPECT_EQ(freeSpace, c.freeSpace);
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    // An overflowing row centred starts before the strip.
    DockHandle dock = NewTabbedDock(60, 100, {30, 50, 20});
    (*dock)->tabFloatAlignment = 0.5;
    EXPECT_EQ(Spans(dock)[0], (std::pair<int, int>{-7, 19}));
}

// Each built-in style has its own margins, overlap and room.
TEST_F(LayerTabsTest, EachTabStyleHasItsOwnMarginsOverlapAndRoom) {
    DockHandle dock = NewTabbedDock(300, 100, {30, 50, 20});
    ASSERT_NE(dock, nullptr);
    gPrefs.TabStyle = kTabStyleColoured; // 20 around labels, overlap q, from q + 2
    int t = GetTabStripThickness(dock);
    int q = (t - 4) / 4;
    EXPECT_EQ(Spans(dock), (SpanList{{2, 52 + 2 * q}, {52, 122 + 2 * q}, {122, 162 + 2 * q}}));
    EXPECT_EQ(Tab(dock, 1).top, 4);

    gPrefs.TabStyle = kTabStyleRounded; // 10 around labels, from 2.5 truncated
    EXPECT_EQ(Spans(dock), (SpanList{{2, 42}, {42, 102}, {102, 132}}));
    EXPECT_EQ(Tab(dock, 1).top, 2);

    gPrefs.TabStyle = kTabStyleButtons; // the whole strip across, from 0
    t = GetTabStripThickness(dock);
    EXPECT_EQ(Spans(dock), (SpanList{{0, 40}, {40, 100}, {100, 130}}));
    EXPECT_EQ(Show(Tab(dock, 1)), Show(Rect{0, 0, SInt16(t), 40}));

    gPrefs.TabStyle = kTabStyleModern; // first and last 2 longer, 2 off the bottom
    t = GetTabStripThickness(dock);
    EXPECT_EQ(Spans(dock), (SpanList{{0, 56}, {56, 130}, {130, 176}}));
    EXPECT_EQ(Tab(dock, 1).bottom, t - 2);
    (*dock)->layerCount = 1; // a single tab gets no extra length
    EXPECT_EQ(Spans(dock), (SpanList{{0, 54}}));
    (*dock)->layerCount = 3;

    gPrefs.TabStyle = 77; // unknown styles lay out as Aqua tabs
    EXPECT_EQ(Spans(dock), (SpanList{{3, 59}, {57, 133}, {131, 177}}));
}

TEST_F(LayerTabsTest, ThemeBordersOverlapAndTabPartsShapeTheLayout) {
    DockHandle dock = NewTabbedDock(300, 100, {30, 50, 20});
    ASSERT_NE(dock, nullptr);
    auto border = [](const char* part, const char* position, int top, int left, int bottom,
                     int right) {
        return "<key>" + std::string(part) + "</key><dict><key>" + position +
               "</key><dict><key>Border</key><dict><key>Top</key><integer>" + std::to_string(top) +
               "</integer><key>Left</key><integer>" + std::to_string(left) +
               "</integer><key>Bottom</key><integer>" + std::to_string(bottom) +
               "</integer><key>Right</key><integer>" + std::to_string(right) +
               "</integer></dict></dict></dict>";
    };
    std::string tabs = border("Tabs", "North", 2, 5, 1, 7);
    tabs.insert(tabs.find("<key>North"), "<key>Overlap</key><integer>3</integer>");
    CFRef<CFMutableDictionaryRef> theme(ThemeFromText(
        tabs + border("MiddleTab", "North", 1, 6, 1, 6) + border("FirstTab", "North", 1, 10, 1, 4) +
        border("Content", "NoTitlebar", 3, 2, 0, 1)));
    (*dock)->useCustomTheme = 1;
    (*dock)->theme = CFDictionaryRef(CFRetain(theme.get())); // the dock releases it
    const SInt16 t = GetTabStripThickness(dock);

    // The strip inside the content border; with its border from the edge.
    Rect strip;
    ASSERT_EQ(GetTabStripRect(dock, &strip), noErr);
    EXPECT_EQ(Show(strip), Show(Rect{3, 2, SInt16(3 + t), 299}));
    ASSERT_EQ(GetTabStripWithBorderRect(dock, &strip), noErr);
    EXPECT_EQ(Show(strip), Show(Rect{0, 0, SInt16(3 + t), 300}));

    // First tab 30 + 14, then 50 + 12 and 20 + 12 with the middle part's
    // border; from 2 + 5 + 3 = 10, widened by the overlap of 3.
    EXPECT_EQ(GetLayerTabMargins(dock, 1), 14);
    EXPECT_EQ(GetLayerTabMargins(dock, 3), 12);
    EXPECT_EQ(Spans(dock), (SpanList{{7, 57}, {51, 119}, {113, 151}}));
    EXPECT_EQ(Tab(dock, 1).top, 3 + 2);
    EXPECT_EQ(Tab(dock, 1).bottom, 3 + t - 1);

    // Shrinking stops at the theme's minimums: 40 comfortable, then
    // max(24, border + 8 - overlap): 24, 24 and 24.
    (*dock)->window->ResizeWindowTo(80, 100);
    EXPECT_EQ(Spans(dock), (SpanList{{7, 37}, {31, 61}, {55, 85}}));
}

TEST_F(LayerTabsTest, TabNumbersOutsideTheLayersAndHiddenTabsAreRefused) {
    gPrefs.TabStyle = kTabStyleAqua;
    DockHandle dock = NewTabbedDock(300, 100, {30, 50});
    ASSERT_NE(dock, nullptr);
    Rect r;
    EXPECT_EQ(GetLayerTabRect(dock, 0, &r, nullptr), paramErr);
    EXPECT_EQ(GetLayerTabRect(dock, 3, &r, nullptr), paramErr);
    EXPECT_EQ(GetLayerTabRect(dock, -32768, &r, nullptr), paramErr);
    EXPECT_EQ(GetLayerTabRect(dock, 1, nullptr, nullptr), paramErr);
    RgnHandle region = NewRgn();
    EXPECT_EQ(GetLayerTabRegion(dock, 3, region), paramErr);
    DisposeRgn(region);
    EXPECT_EQ(alerts_, 1); // the region's failure is reported
    // A current layer past the end does not make the hit test read past it.
    (*dock)->currentLayer = 9;
    SInt16 layer = 0;
    EXPECT_TRUE(FindLayerTabAtPoint(dock, Global(dock, 100, 10), &layer, true));
    EXPECT_EQ(layer, 2);

    (*dock)->layerTabs = 0;
    EXPECT_EQ(GetTabStripRect(dock, &r), paramErr);
    EXPECT_EQ(GetLayerTabRect(dock, 1, &r, nullptr), paramErr);
    EXPECT_EQ(Show(GetTabsBoundingRect(dock)), Show(Rect{0, 0, 0, 0}));
    EXPECT_FALSE(FindLayerTabAtPoint(dock, Global(dock, 20, 10), &layer, true));
    EXPECT_FALSE(IsPointInTabStrip(dock, Global(dock, 20, 10)));
    EXPECT_EQ(GetLayerTabRect(nullptr, 1, &r, nullptr), paramErr);
}

// Where two tabs overlap the current one wins, then later tabs, then the
// nearest earlier one.
TEST_F(LayerTabsTest, OverlappingTabsAreFoundInDrawingOrder) {
    gPrefs.TabStyle = kTabStyleColoured;
    DockHandle dock = NewTabbedDock(300, 100, {30, 50, 20});
    ASSERT_NE(dock, nullptr);
    const int q = (GetTabStripThickness(dock) - 4) / 4;
    ASSERT_GT(q, 0);
    const Point shared = Global(dock, 52, 10); // in tabs 1 and 2
    struct Case {
        SInt16 current, found;
    };
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}}) {
        (*dock)->currentLayer = c.current;
        SInt16 layer = 0;
        EXPECT_TRUE(FindLayerTabAtPoint(dock, shared, &layer, false));
        EXPECT_EQ(layer, c.found) << c.current;
    }
    SInt16 layer = 0;
    EXPECT_TRUE(FindLayerTabAtPoint(dock, Global(dock, 140, 10), &layer, true));
    EXPECT_EQ(layer, 3);
    EXPECT_FALSE(FindLayerTabAtPoint(dock, Global(dock, 250, 10), &layer, true));
    EXPECT_FALSE(FindLayerTabAtPoint(dock, Global(dock, 140, 2), &layer, true)); // above the tab
}

// On a closed drawer a point level with a tab finds it even beyond the
// window, unless the test is exact.
TEST_F(LayerTabsTest, AClosedDrawerFindsItsTabAlongTheStripOnly) {
    gPrefs.TabStyle = kTabStyleButtons;
    DockHandle dock = NewTabbedDock(300, 100, {30, 50, 20});
    ASSERT_NE(dock, nullptr);
    (*dock)->isDrawer = 1;
    (*dock)->drawerMode = 2;
    (*dock)->minimised = 1;
    SInt16 layer = 0;
    EXPECT_TRUE(FindLayerTabAtPoint(dock, Global(dock, 60, -40), &layer, false));
    EXPECT_EQ(layer, 2);
    EXPECT_FALSE(FindLayerTabAtPoint(dock, Global(dock, 60, -40), &layer, true));
    // A minimised window has no tabs to hit.
    (*dock)->isDrawer = 0;
    EXPECT_FALSE(FindLayerTabAtPoint(dock, Global(dock, 60, 5), &layer, false));
    EXPECT_FALSE(IsPointInTabStrip(dock, Global(dock, 60, 5)));
}

// The strip on each side, and its pane between the row of tabs and the
// content side.
TEST_F(LayerTabsTest, StripAndPaneHitTestsOnEachSide) {
    gPrefs.TabStyle = kTabStyleAqua;
    for (UInt8 side : {kLayerTabsTop, kLayerTabsBottom, kLayerTabsLeft, kLayerTabsRight}) {
        SCOPED_TRACE(int(side));
        const bool vertical = side == kLayerTabsLeft || side == kLayerTabsRight;
        DockHandle dock =
            NewTabbedDock(vertical ? 100 : 300, vertical ? 300 : 100, {30, 50, 20}, side);
        ASSERT_NE(dock, nullptr);
        const int t = GetTabStripThickness(dock);
        // Across the strip: 1 from the outer edge, 2 inside the content
        // side, and beyond the strip; along it, on tab 2.
        const int outer = side == kLayerTabsTop || side == kLayerTabsLeft ? 1 : 100 - 2;
        const int pane = side == kLayerTabsTop || side == kLayerTabsLeft ? t - 2 : 100 - t + 1;
        const int content = side == kLayerTabsTop || side == kLayerTabsLeft ? t + 5 : 100 - t - 6;
        auto at = [&](int across) {
            return vertical ? Global(dock, across, 90) : Global(dock, 90, across);
        };
        EXPECT_TRUE(IsPointInTabStrip(dock, at(outer)));
        EXPECT_FALSE(IsPointInTabPane(dock, at(outer)));
        EXPECT_TRUE(IsPointInTabStrip(dock, at(pane)));
        EXPECT_TRUE(IsPointInTabPane(dock, at(pane)));
        EXPECT_FALSE(IsPointInTabStrip(dock, at(content)));
        EXPECT_FALSE(IsPointInTabPane(dock, at(content)));
        SInt16 layer = 0;
        const int onTab = side == kLayerTabsTop || side == kLayerTabsLeft ? t - 15 : 100 - t + 15;
        EXPECT_TRUE(FindLayerTabAtPoint(dock, at(onTab), &layer, true));
        EXPECT_EQ(layer, 2);
        EXPECT_FALSE(FindLayerTabAtPoint(dock, at(outer), &layer, true));
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

TEST_F(LayerTabsTest, DrawerFrameIsTheHandleOrWithAThemeTheBorder) {
    gPrefs.TabStyle = kTabStyleAqua;
    DockHandle dock = NewTabbedDock(200, 100, {30});
    ASSERT_NE(dock, nullptr);
    (*dock)->layerTabs = 0;
    (*dock)->isDrawer = 1;
    (*dock)->drawerMode = 1; // at the bottom of the screen: handle on top
    const int h = GetDrawerLipThickness(dock);
    ASSERT_GT(h, 0);
    Rect handle;
    ASSERT_EQ(GetDrawerHandleRect(dock, &handle), noErr);
    EXPECT_EQ(Show(handle), Show(Rect{0, 0, SInt16(h), 200}));
    EXPECT_TRUE(IsPointInDrawerFrame(dock, Global(dock, 100, h - 1)));
    EXPECT_FALSE(IsPointInDrawerFrame(dock, Global(dock, 100, h)));
    EXPECT_FALSE(IsPointInDrawerFrame(dock, Global(dock, 1, 50))); // no theme: handle only

    CFRef<CFMutableDictionaryRef> theme(
        ThemeFromText("<key>Content</key><dict><key>NorthDrawer</key><dict><key>Border</key>"
                      "<dict><key>Top</key><integer>4</integer><key>Left</key><integer>6</"
                      "integer><key>Bottom</key><integer>5</integer><key>Right</key><integer>3</"
                      "integer></dict></dict></dict>"));
    (*dock)->useCustomTheme = 1;
    (*dock)->theme = CFDictionaryRef(CFRetain(theme.get())); // the dock releases it
    SInt16 width = 0, height = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &height, &width), noErr);
    const int middle = height / 2;
    EXPECT_TRUE(IsPointInDrawerFrame(dock, Global(dock, 5, middle)));
    EXPECT_FALSE(IsPointInDrawerFrame(dock, Global(dock, 6, middle)));
    EXPECT_TRUE(IsPointInDrawerFrame(dock, Global(dock, width - 3, middle)));
    EXPECT_TRUE(IsPointInDrawerFrame(dock, Global(dock, 50, height - 5)));
    EXPECT_FALSE(IsPointInDrawerFrame(dock, Global(dock, width, middle))); // outside

    (*dock)->layerTabs = 1; // a drawer with tabs has no handle
    EXPECT_EQ(GetDrawerHandleRect(dock, &handle), paramErr);
    EXPECT_FALSE(IsPointInDrawerFrame(dock, Global(dock, 100, 1)));
}

} // namespace
