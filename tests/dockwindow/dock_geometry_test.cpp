// Where the parts of a dock window lie: theme position keys for every
// drawer edge and tab side, the thickness of the name bar, the tab strip
// and the drawer lip, the slot area, content and name-bar rectangles, the
// resize strips along the window edges, a drawer's screen-edge strip and
// the half of its screen a vertical dock sits in.
#include "dockwindow/DockWindow.h"
#include "dockwindow/GeometryFixture.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A part with one variant at key whose border is top, left, bottom, right.
std::string Part(const char* name, const char* key, int top, int left, int bottom, int right) {
    return std::string("<key>") + name + "</key><dict><key>" + key + "</key><dict>" +
           ThemeBorder(top, left, bottom, right) + "</dict></dict>";
}

std::string Key(CFStringRef key) {
    return PXStringUTF8(key);
}

class DockGeometryTest : public GeometryTest {
protected:
    DockHandle Plain(SInt16 columns = 4, SInt16 rows = 3) {
        return GeometryTest::Plain(columns, rows);
    }
    // A dock with a real window of the given port size at (v, h).
    static DockHandle Windowed(SInt16 width, SInt16 height, SInt16 v = 100, SInt16 h = 200) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Geo"), 2, 2, 1), noErr);
        if (!dock || !(*dock)->window)
            return dock;
        WindowRef window = GetDockWindowRef((*dock)->window);
        SizeWindow(window, width, height, false);
        MoveWindow(window, h, v, false);
        return dock;
    }
};

} // namespace

TEST_F(DockGeometryTest, PositionKeysFollowDrawerEdgeTabSideAndNameBar) {
    struct Case {
        bool drawer;
        UInt8 edge;
        bool tabs;
        UInt8 tabSide;
        bool titlebar;
        UInt8 titlebarLeft;
        bool nameBar;
        UInt8 barSide;
        const char *frame, *theme, *ring, *bar;
    } cases[] = {
        // Drawers: frame and slot-level keys pair oppositely at the side edges.
        {true, 1, false, 1, false, 0, false, 1, "NorthDrawer", "NorthDrawer", "NorthDrawer",
         "WestDrawer"},
        {true, 2, false, 1, false, 0, true, 2, "SouthDrawer", "SouthDrawer", "SouthDrawer",
         "SouthDrawer"},
        {true, 3, false, 1, false, 0, true, 3, "EastDrawer", "WestDrawer", "WestDrawer",
         "EastDrawer"},
        {true, 4, true, 1, false, 0, true, 4, "WestDrawer", "EastDrawer", "EastDrawer",
         "WestDrawer"},
        // An edge out of range: the window key, the slot key by orientation
        // (no window and the title bar at the left: horizontal).
        {true, 9, false, 1, false, 1, false, 1, "NoTitlebar", "NorthDrawer", "NorthDrawer",
         "NorthDrawer"},
        {true, 9, false, 1, false, 0, false, 1, "NoTitlebar", "WestDrawer", "NorthDrawer",
         "WestDrawer"},
        // Windows with tabs on each side; side 5 falls back.
        {false, 1, true, 1, true, 0, true, 1, "Horizontal", "North", "North", "North"},
        {false, 1, true, 2, true, 1, true, 2, "Vertical", "South", "South", "South"},
        {false, 1, true, 3, false, 0, true, 3, "NoTitlebar", "West", "West", "East"},
        {false, 1, true, 4, false, 0, true, 4, "NoTitlebar", "East", "East", "West"},
        {false, 1, true, 5, false, 0, true, 7, "NoTitlebar", "West", "North", "West"},
        {false, 1, true, 5, false, 1, false, 1, "NoTitlebar", "North", "North", "North"},
        // No tabs: the ring stays "North" while the slots follow orientation.
        {false, 1, false, 1, false, 0, false, 1, "NoTitlebar", "West", "North", "West"},
    };
    DockHandle dock = Plain();
    for (const Case& c : cases) {
        DockRecord* d = *dock;
        d->isDrawer = c.drawer, d->drawerMode = c.edge, d->layerTabs = c.tabs;
        d->layerTabPosition = c.tabSide, d->titlebar = c.titlebar;
        d->titlebarPosition = c.titlebarLeft, d->currentItemName = c.nameBar;
        d->currentItemNamePosition = c.barSide;
        const std::string label = std::string(c.frame) + "/" + c.theme + " edge " +
                                  std::to_string(c.edge) + " tabs " + std::to_string(c.tabSide);
        EXPECT_EQ(Key(GetDockFramePartName(dock)), c.frame) << label;
        EXPECT_EQ(Key(GetDockThemePosition(dock)), c.theme) << label;
        EXPECT_EQ(Key(GetSelectionRingPosition(dock)), c.ring) << label;
        EXPECT_EQ(Key(GetNameBarThemePosition(dock)), c.bar) << label;
    }
}

TEST_F(DockGeometryTest, VerticalByWindowShapeTitleBarAndAutomaticDockDirection) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    struct Case {
        SInt16 width, height;
        UInt8 titlebarLeft;
        bool vertical;
    } cases[] = {
        {100, 100, 0, true}, {100, 100, 1, false}, {100, 101, 1, true}, {101, 100, 0, false}};
    for (const Case& c : cases) {
        DockHandle dock = Windowed(c.width, c.height);
        ASSERT_TRUE(dock && (*dock)->window);
        (*dock)->titlebarPosition = c.titlebarLeft;
        EXPECT_EQ(IsDockVertical(dock), c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(RectText(GetDockWindowPortRect(dock)),
                  "0,0," + std::to_string(c.height) + "," + std::to_string(c.width));
        ASSERT_EQ(DisposeDock(dock), noErr);
    }
    // The process dock goes by its direction preference, whatever its shape.
    DockHandle dock = Windowed(300, 50);
    ASSERT_TRUE(dock);
    gProcessDock = dock;
    gPrefs.ProcessDockDirection = false;
    EXPECT_TRUE(IsDockVertical(dock));
    gPrefs.ProcessDockDirection = true;
    EXPECT_FALSE(IsDockVertical(dock));
    gProcessDock = savedProcessDock_;
}

TEST_F(DockGeometryTest, ScreenHalfOfAVerticalDockFollowsItsWindowsCentre) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    const Rect screen = PXGetMainScreenBounds();
    const SInt16 middle = SInt16((screen.left + screen.right) / 2);
    struct Case {
        SInt16 width, height, left;
        UInt8 half;
    } cases[] = {
        {60, 200, SInt16(screen.left + 10), 2},  // tall, at the left edge
        {60, 200, SInt16(middle - 31), 2},       // centre one pixel left of the middle
        {60, 200, SInt16(middle - 30), 3},       // centre on the middle: right
        {60, 200, SInt16(screen.right - 70), 3}, // tall, at the right edge
        {200, 60, SInt16(screen.left + 10), 0},  // wide: no half
    };
    for (const Case& c : cases) {
        DockHandle dock = Windowed(c.width, c.height, SInt16(screen.top + 100), c.left);
        ASSERT_TRUE(dock && (*dock)->window);
        ASSERT_EQ(UpdateDockScreenHalf(dock), noErr);
        EXPECT_EQ(GetDockScreenHalf(dock), c.half)
            << c.width << "x" << c.height << " at " << c.left;
        ASSERT_EQ(DisposeDock(dock), noErr);
    }
    // Moving the window works the half out again by itself.
    DockHandle dock = Windowed(60, 200, SInt16(screen.top + 100), SInt16(screen.left + 10));
    ASSERT_TRUE(dock && (*dock)->window);
    Rect bounds;
    ASSERT_EQ(GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &bounds),
              noErr);
    OffsetRect(&bounds, SInt16(screen.right - 70 - bounds.left), 0);
    (*dock)->window->DoSetBounds(bounds);
    EXPECT_EQ(GetDockScreenHalf(dock), 3);
    // Without a window there is no half; a null dock is refused.
    DockHandle windowless = Plain();
    (*windowless)->screenHalf = 2;
    ASSERT_EQ(UpdateDockScreenHalf(windowless), noErr);
    EXPECT_EQ(GetDockScreenHalf(windowless), 0);
    EXPECT_EQ(UpdateDockScreenHalf(nullptr), paramErr);
}

TEST_F(DockGeometryTest, NameBarTabStripAndLipThicknesses) {
    DockHandle dock = Plain();
    // Name bar: the line height + 3, or + 5 but at least 20 with icons.
    EXPECT_EQ(GetNameBarThickness(dock), 15);
    gPrefs.ShowStatusIconsInNameBar = true;
    EXPECT_EQ(GetNameBarThickness(dock), 20);
    (*dock)->labelLineHeight = 18;
    EXPECT_EQ(GetNameBarThickness(dock), 23);
    gPrefs.ShowStatusIconsInNameBar = false;
    (*dock)->labelLineHeight = 12;

    // Tab strips without a theme, by tab style (tab font: 16-pixel lines).
    struct TabCase {
        UInt8 style;
        SInt16 fontSize;
        bool appearance;
        UInt8 kind;
        double scaling;
        SInt16 thickness;
    } tabs[] = {
        {0, 13, false, 0, 1.0, 32}, {0, 11, false, 0, 1.0, 28}, {0, 12, true, 3, 0.9, 28},
        {0, 12, true, 6, 1.0, 28},  {0, 12, true, 3, 1.0, 32},  {0, 12, true, 6, 1.5, 32},
        {1, 13, false, 0, 1.0, 26}, {2, 13, false, 0, 1.0, 24}, {3, 13, false, 0, 1.0, 22},
        {4, 13, false, 0, 1.0, 24}, {5, 13, false, 0, 1.0, 0},
    };
    for (const TabCase& c : tabs) {
        gPrefs.TabStyle = c.style;
        (*dock)->tabFontSize = c.fontSize;
        (*dock)->useTabAppearanceFont = c.appearance;
        (*dock)->tabAppearanceFont = c.kind;
        (*dock)->tabAppearanceFontScaling = c.scaling;
        EXPECT_EQ(GetTabStripThickness(dock), c.thickness)
            << "style " << int(c.style) << " size " << c.fontSize << " kind " << int(c.kind);
    }

    // A layer that shows its icon in its tab: the icon counts where it is
    // taller than the text, and Aqua tabs are never the small ones.
    GetLayerRecord(dock, 1)->drawIconInTab = true;
    (*dock)->useCustomTabIconSize = true;
    (*dock)->tabIconSize = 24;
    (*dock)->useTabAppearanceFont = false;
    (*dock)->tabFontSize = 11;
    gPrefs.TabStyle = 1;
    EXPECT_EQ(GetTabStripThickness(dock), 24 + 10);
    gPrefs.TabStyle = 3;
    EXPECT_EQ(GetTabStripThickness(dock), 24 + 6);
    gPrefs.TabStyle = 0;
    EXPECT_EQ(GetTabStripThickness(dock), 32);
    GetLayerRecord(dock, 1)->drawIconInTab = false;

    // Drawer lips: only a drawer without tabs that stays partly on screen.
    gPrefs.TabStyle = 0;
    EXPECT_EQ(GetDrawerLipThickness(dock), 0);
    (*dock)->isDrawer = true;
    EXPECT_EQ(GetDrawerLipThickness(dock), 8);
    gPrefs.TabStyle = 2;
    EXPECT_EQ(GetDrawerLipThickness(dock), 6);
    (*dock)->moveDrawerCompletelyOffscreen = true;
    EXPECT_EQ(GetDrawerLipThickness(dock), 0);
    (*dock)->moveDrawerCompletelyOffscreen = false;
    (*dock)->layerTabs = true;
    EXPECT_EQ(GetDrawerLipThickness(dock), 0);
}

TEST_F(DockGeometryTest, ThemedThicknessesAddTheBordersAcrossTheirStrip) {
    DockHandle dock = Plain();
    GiveTheme(dock, Part("NameBar", "North", 2, 5, 3, 7) + Part("Tabs", "North", 4, 1, 6, 1) +
                        Part("MiddleTab", "North", 3, 0, 2, 0) +
                        Part("FirstTab", "North", 1, 0, 8, 0) +
                        "<key>Drawer</key><dict><key>Height</key><integer>11</integer></dict>");
    (*dock)->titlebarPosition = 1; // horizontal: slots at "North"
    EXPECT_EQ(GetNameBarThickness(dock), 15 + 5);
    (*dock)->titlebarPosition = 0; // vertical: "West", the border turned
    EXPECT_EQ(GetNameBarThickness(dock), 15 + 5);
    (*dock)->layerTabs = true;
    (*dock)->layerTabPosition = 1; // "North": top + bottom and the largest tab's
    EXPECT_EQ(GetTabStripThickness(dock), 16 + 10 + 9);
    (*dock)->layerTabs = false;
    (*dock)->isDrawer = true;
    EXPECT_EQ(GetDrawerLipThickness(dock), 11);
}

TEST_F(DockGeometryTest, SlotAreaOriginAddsTabsLipNameBarFrameAndContentBorder) {
    struct Case {
        bool tabs;
        UInt8 tabSide;
        bool drawer;
        UInt8 edge;
        bool nameBar;
        UInt8 barSide;
        bool titlebar;
        UInt8 windowStyle;
        Point origin;
    } cases[] = {
        {true, 1, false, 0, false, 0, false, 0, {26, 0}}, // coloured tabs: 16 + 10
        {true, 3, false, 0, false, 0, false, 0, {0, 26}},
        {true, 2, false, 0, true, 2, false, 0, {15, 0}},
        {true, 4, true, 1, true, 3, false, 0, {0, 15}},  // tabs, not a lip
        {false, 0, true, 1, false, 0, false, 0, {6, 0}}, // lip above the slots
        {false, 0, true, 3, false, 0, false, 0, {0, 6}}, // lip at the left
        {false, 0, true, 2, true, 1, false, 0, {0, 0}},
        {false, 0, false, 0, false, 0, true, 1, {1, 1}}, // a frame of its own
        {false, 0, true, 1, false, 0, true, 1, {6, 0}},  // drawers never draw one
        {true, 1, false, 0, true, 2, true, 2, {26 + 15 + 1, 1}},
    };
    DockHandle dock = Plain();
    for (const Case& c : cases) {
        DockRecord* d = *dock;
        d->layerTabs = c.tabs, d->layerTabPosition = c.tabSide, d->isDrawer = c.drawer;
        d->drawerMode = c.edge, d->currentItemName = c.nameBar;
        d->currentItemNamePosition = c.barSide, d->titlebar = c.titlebar;
        gPrefs.WindowStyle = c.windowStyle;
        Point origin{-1, -1};
        ASSERT_EQ(GetDockSlotAreaOrigin(dock, &origin), noErr);
        EXPECT_EQ(origin, c.origin)
            << "tabs " << int(c.tabSide) << " edge " << int(c.edge) << " bar " << int(c.barSide);
    }
    // A theme's "Content" border at the frame key, and no frame of its own.
    (*dock)->layerTabs = false, (*dock)->isDrawer = false, (*dock)->currentItemName = false;
    (*dock)->titlebarPosition = 0; // "Horizontal"
    GiveTheme(dock, Part("Content", "Horizontal", 5, 7, 1, 1));
    Point origin{};
    ASSERT_EQ(GetDockSlotAreaOrigin(dock, &origin), noErr);
    EXPECT_EQ(origin, (Point{5, 7}));
    EXPECT_FALSE(DockDrawsOwnFrame(dock));
    EXPECT_EQ(GetDockSlotAreaOrigin(nullptr, &origin), paramErr);
    EXPECT_EQ(GetDockSlotAreaOrigin(dock, nullptr), paramErr);
}

TEST_F(DockGeometryTest, SlotsContentAndNameBarRectanglesOnEachSide) {
    DockHandle dock = Plain(); // 4 x 3 cells of 48 x 48
    Rect slots{};
    ASSERT_EQ(GetDockSlotsRect(dock, &slots), noErr);
    EXPECT_EQ(RectText(slots), "0,0,144,192");
    (*dock)->currentItemName = true;
    struct Case {
        UInt8 side;
        const char *slots, *content, *bar;
    } cases[] = {
        {1, "0,0,144,192", "0,0,159,192", "144,0,159,192"},
        {2, "15,0,159,192", "0,0,159,192", "0,0,15,192"},
        {3, "0,15,144,207", "0,0,144,207", "0,0,144,15"},
        {4, "0,0,144,192", "0,0,144,207", "0,192,144,207"},
    };
    for (const Case& c : cases) {
        (*dock)->currentItemNamePosition = c.side;
        Rect content{}, bar{};
        ASSERT_EQ(GetDockSlotsRect(dock, &slots), noErr);
        ASSERT_EQ(GetDockContentRect(dock, &content), noErr);
        ASSERT_EQ(GetNameBarRect(dock, &bar), noErr);
        EXPECT_EQ(RectText(slots), c.slots) << int(c.side);
        EXPECT_EQ(RectText(content), c.content) << int(c.side);
        EXPECT_EQ(RectText(bar), c.bar) << int(c.side);
    }
    // A theme's "Slots" border grows the slots rectangle at the slot key.
    GiveTheme(dock, Part("Slots", "North", 2, 3, 4, 5));
    (*dock)->titlebarPosition = 1, (*dock)->currentItemNamePosition = 1;
    ASSERT_EQ(GetDockSlotsRect(dock, &slots), noErr);
    EXPECT_EQ(RectText(slots), "0,0,150,200");

    // A minimised window has no content or name bar; a minimised drawer has.
    Rect r{};
    (*dock)->minimised = true;
    EXPECT_EQ(GetDockContentRect(dock, &r), paramErr);
    EXPECT_EQ(GetNameBarRect(dock, &r), paramErr);
    EXPECT_EQ(RectText(GetDockContentRectOrEmpty(dock)), "0,0,0,0");
    (*dock)->isDrawer = true;
    EXPECT_EQ(GetDockContentRect(dock, &r), noErr);
    (*dock)->currentItemName = false;
    EXPECT_EQ(GetNameBarRect(dock, &r), paramErr);
}

TEST_F(DockGeometryTest, LargeGridsArePinnedInsteadOfWrappingRound) {
    DockHandle dock = Plain(300, 100);
    (*dock)->iconSize = 128; // cells of 150 x 150
    (*dock)->iconBorder = 1;
    Rect slots{};
    ASSERT_EQ(GetDockSlotsRect(dock, &slots), noErr);
    EXPECT_EQ(slots.right, 32767); // 300 x 150 pixels
    EXPECT_EQ(slots.bottom, 100 * 150);
    (*dock)->iconSize = 60000;
    SInt16 width = 0, height = 0;
    ASSERT_EQ(GetSlotCellSize(dock, &width, &height), noErr);
    EXPECT_EQ(width, 32767);
    EXPECT_EQ(height, 32767);
}

TEST_F(DockGeometryTest, EdgeStripsFollowTabsTitleBarAndDrawerEdge) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    DockHandle dock = Windowed(200, 100, 100, 200); // global 100,200,200,400
    ASSERT_TRUE(dock && (*dock)->window);
    ASSERT_EQ(RectText(GetDockWindowGlobalPortRect(dock)), "100,200,200,400");
    struct Case {
        bool titlebar, tabs;
        UInt8 tabSide, style;
        bool drawer, minimised;
        UInt8 edge;
        const char* strips[kDockEdgeCount]; // top, left, bottom, right
    } cases[] = {
        // clang-format off
        {false, false, 1, 1, false, false, 0,
         {"100,200,103,400", "100,200,200,203", "197,200,200,400", "100,397,200,400"}},
        // Coloured tabs at the top widen the top strip; a title bar keeps it 3.
        {false, true, 1, 1, false, false, 0,
         {"100,200,106,400", "100,200,200,203", "197,200,200,400", "100,397,200,400"}},
        {true, true, 1, 1, false, false, 0,
         {"100,200,103,400", "100,200,200,203", "197,200,200,400", "100,397,200,400"}},
        {false, true, 2, 3, false, false, 0,
         {"100,200,103,400", "100,200,200,203", "198,200,200,400", "100,397,200,400"}},
        {false, true, 3, 0, false, false, 0,
         {"100,200,103,400", "100,200,200,204", "197,200,200,400", "100,397,200,400"}},
        // A tab style out of range gives the whole window on the tabs' side.
        {false, true, 4, 9, false, false, 0,
         {"100,200,103,400", "100,200,200,203", "197,200,200,400", "100,200,200,400"}},
        // Drawers: nothing on the screen edge; the tabs face away from it.
        {false, false, 1, 1, true, false, 1,
         {"100,200,103,400", "100,200,200,203", "0,0,0,0", "100,397,200,400"}},
        {true, true, 1, 1, true, false, 3,
         {"100,200,103,400", "100,200,200,206", "197,200,200,400", "0,0,0,0"}},
        {false, false, 1, 1, true, true, 2, {"0,0,0,0", "0,0,0,0", "0,0,0,0", "0,0,0,0"}},
        // clang-format on
    };
    // Each side through the side's own entry point too.
    using RectGetter = OSStatus (*)(DockHandle, Rect*);
    using RegionGetter = OSStatus (*)(RgnHandle, DockHandle);
    const RectGetter rectOf[] = {GetDockTopEdgeRect, GetDockLeftEdgeRect, GetDockBottomEdgeRect,
                                 GetDockRightEdgeRect};
    const RegionGetter regionOf[] = {GetDockTopEdgeRegion, GetDockLeftEdgeRegion,
                                     GetDockBottomEdgeRegion, GetDockRightEdgeRegion};
    RgnHandle region = NewRgn();
    for (const Case& c : cases) {
        DockRecord* d = *dock;
        d->titlebar = c.titlebar, d->layerTabs = c.tabs, d->layerTabPosition = c.tabSide;
        d->isDrawer = c.drawer, d->minimised = c.minimised, d->drawerMode = c.edge;
        gPrefs.TabStyle = c.style;
        for (int side = 0; side < kDockEdgeCount; ++side) {
            const auto what = testing::Message()
                              << "side " << side << " tabs " << int(c.tabSide) << " style "
                              << int(c.style) << " drawer edge " << int(c.edge);
            Rect r{1, 1, 1, 1}, viaName{1, 1, 1, 1};
            ASSERT_EQ(GetDockEdgeRect(dock, DockEdge(side), &r), noErr) << what;
            EXPECT_EQ(RectText(r), c.strips[side]) << what;
            ASSERT_EQ(rectOf[side](dock, &viaName), noErr) << what;
            EXPECT_EQ(RectText(viaName), c.strips[side]) << what;
            // The region holds the strip (and at most a band beside tabs).
            ASSERT_EQ(regionOf[side](region, dock), noErr) << what;
            Rect bounds{};
            GetRegionBounds(region, &bounds);
            if (!EmptyRect(&r)) {
                EXPECT_TRUE(PtInRgn(Point{r.top, r.left}, region) &&
                            PtInRgn(Point{SInt16(r.bottom - 1), SInt16(r.right - 1)}, region))
                    << what;
            }
            if (!c.tabs) {
                EXPECT_EQ(RectText(bounds), RectText(EmptyRect(&r) ? Rect{} : r)) << what;
            }
        }
    }
    (*dock)->isDrawer = false, (*dock)->minimised = false, (*dock)->layerTabs = false;
    EXPECT_EQ(GetDockEdgeRegion(nullptr, dock, kDockEdgeTop), paramErr);
    // Beside free-standing tabs the region also holds the 3 pixels below the
    // strip, but only past the ends of the row of tabs.
    (*dock)->layerTabs = true, (*dock)->layerTabPosition = 1, (*dock)->titlebar = false;
    (*dock)->tabFloatAlignment = 0;
    gPrefs.TabStyle = 1;
    Rect strip{};
    ASSERT_EQ(GetTabStripRect(dock, &strip), noErr);
    const Rect tabs = GetTabsBoundingRect(dock);
    ASSERT_FALSE(EmptyRect(&tabs));
    ASSERT_EQ(GetDockEdgeRegion(region, dock, kDockEdgeTop), noErr);
    const SInt16 below = SInt16(100 + strip.bottom + 1);
    EXPECT_TRUE(PtInRgn(Point{101, 201}, region));                            // the 6-pixel strip
    EXPECT_TRUE(PtInRgn(Point{below, SInt16(200 + tabs.right + 2)}, region)); // past the tabs
    EXPECT_FALSE(PtInRgn(Point{below, SInt16(200 + tabs.left + 1)}, region)); // beside them
    EXPECT_FALSE(PtInRgn(Point{SInt16(below + 3), SInt16(200 + tabs.right + 2)}, region));
    EXPECT_EQ(RectText(GetTabStripRectOrEmpty(dock)), RectText(strip));
    (*dock)->layerTabs = false;
    EXPECT_EQ(RectText(GetTabStripRectOrEmpty(dock)), "0,0,0,0");
    DockHandle windowless = Plain();
    Rect r{};
    EXPECT_EQ(GetDockEdgeRect(windowless, kDockEdgeLeft, &r), paramErr);
    EXPECT_EQ(GetDockEdgeRegion(region, windowless, kDockEdgeBottom), paramErr);
    DisposeRgn(region);
}

TEST_F(DockGeometryTest, DrawerScreenEdgeStripLiesOnTheDominantScreensEdge) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    DockHandle dock = Windowed(200, 100, 100, 200);
    ASSERT_TRUE(dock && (*dock)->window);
    Rect frame{}, screen{};
    ASSERT_EQ(GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowStructureRgn, &frame),
              noErr);
    ASSERT_EQ(GetDominantScreenRect(&frame, &screen, true), noErr);
    DockRecord* d = *dock;
    d->isDrawer = true;
    d->clickAtScreenEdgeToMinimiseDrawer = true;
    auto s = [](long v) { return std::to_string(v); };
    struct Case {
        UInt8 edge;
        std::string strip;
    } cases[] = {
        {1, s(screen.bottom - 2) + "," + s(frame.left) + "," + s(screen.bottom) + "," +
                s(frame.right)},
        {2, s(screen.top) + "," + s(frame.left) + "," + s(screen.top + 2) + "," + s(frame.right)},
        {3,
         s(frame.top) + "," + s(screen.right - 2) + "," + s(frame.bottom) + "," + s(screen.right)},
        {4, s(frame.top) + "," + s(screen.left) + "," + s(frame.bottom) + "," + s(screen.left + 2)},
        {7, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        (*dock)->drawerMode = c.edge;
        Rect r{1, 1, 1, 1};
        ASSERT_EQ(GetDrawerScreenEdgeRect(dock, &r), noErr);
        EXPECT_EQ(RectText(r), c.strip) << int(c.edge);
    }
    Rect r{1, 1, 1, 1};
    (*dock)->drawerMode = 1;
    (*dock)->minimised = true;
    ASSERT_EQ(GetDrawerScreenEdgeRect(dock, &r), noErr);
    EXPECT_EQ(RectText(r), "0,0,0,0");
    (*dock)->minimised = false;
    (*dock)->clickAtScreenEdgeToMinimiseDrawer = false;
    ASSERT_EQ(GetDrawerScreenEdgeRect(dock, &r), noErr);
    EXPECT_EQ(RectText(r), "0,0,0,0");
    EXPECT_EQ(GetDrawerScreenEdgeRect(dock, nullptr), paramErr);
}

TEST_F(DockGeometryTest, DrawRectIsThePortUnlessTheFrameIsDrawnToo) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    DockHandle dock = Windowed(120, 80);
    ASSERT_TRUE(dock && (*dock)->window);
    EXPECT_EQ(RectText(GetDockWindowDrawRect(dock)), "0,0,80,120");
    (*dock)->titlebar = true;
    (*dock)->isDrawer = false;
    gPrefs.WindowStyle = 2; // translucent black: a frame of its own
    EXPECT_TRUE(DockDrawsOwnFrame(dock));
    Rect structure{}, port = GetDockWindowGlobalPortRect(dock);
    ASSERT_EQ(GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowStructureRgn, &structure),
              noErr);
    Rect local = structure;
    OffsetRect(&local, SInt16(-port.left), SInt16(-port.top));
    EXPECT_EQ(RectText(GetDockWindowDrawRect(dock)), RectText(local));
    const CGRect cg = GetDockWindowPortCGRect(dock);
    EXPECT_EQ(cg.size.width, 120);
    EXPECT_EQ(cg.size.height, 80);
    EXPECT_EQ(RectText(GetDockWindowPortRect(nullptr)), "0,0,0,0");
}
