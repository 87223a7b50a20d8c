// Where dock windows go: anchors of windows and drawers, the place saved in
// the dock and read back, pulling a window onto the nearest screen, keeping
// clear of the desktop's panels, snapping while dragging and the tests for a
// taken place.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXGlobals.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/memory/Memory.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// t, l, b, r as QuickDraw stores them.
constexpr Rect kScreen{0, 0, 1000, 1600};

TEST(DockAnchors, WindowsTakeTheNearestOfNineAnchorsAndTiesGoToTheCentre) {
    struct Case {
        Rect window;
        UInt8 anchor;
    } cases[] = {
        {{10, 10, 110, 210}, kAnchorTopLeft},
        {{10, 1390, 110, 1590}, kAnchorTopRight},
        {{890, 10, 990, 210}, kAnchorBottomLeft},
        {{890, 1390, 990, 1590}, kAnchorBottomRight},
        {{10, 700, 110, 900}, kAnchorTopMiddle},
        {{890, 700, 990, 900}, kAnchorBottomMiddle},
        {{450, 10, 550, 210}, kAnchorLeftMiddle},
        {{450, 1390, 550, 1590}, kAnchorRightMiddle},
        {{450, 700, 550, 900}, kAnchorMiddle},
        // As wide as the screen: left, right and centre offsets all 0.
        {{10, 0, 110, 1600}, kAnchorTopMiddle},
        // Off screen on the left, still nearest the left edge.
        {{10, -150, 110, 50}, kAnchorTopLeft},
        // Equally far from top and centre: the centre wins.
        {{250, 10, 350, 210}, kAnchorLeftMiddle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyWindowAnchor(&kScreen, &c.window), c.anchor)
            << c.window.top << "," << c.window.left;
    EXPECT_EQ(ClassifyWindowAnchor(nullptr, &kScreen), 0);
}

TEST(DockAnchors, DrawersAreAnchoredAlongTheirEdge) {
    const Rect start{0, 10, 100, 210}, end{0, 1390, 100, 1590}, middle{0, 700, 100, 900};
    const Rect top{10, 0, 210, 100}, bottom{790, 0, 990, 100}, centre{400, 0, 600, 100};
    struct Case {
        UInt8 edge;
        const Rect* drawer;
        UInt8 anchor;
    } cases[] = {
        {1, &start, kAnchorBottomLeft},
        {1, &end, kAnchorBottomRight},
        {1, &middle, kAnchorBottomMiddle},
        {2, &start, kAnchorTopLeft},
        {2, &end, kAnchorTopRight},
        {2, &middle, kAnchorTopMiddle},
        {3, &top, kAnchorTopRight},
        {3, &bottom, kAnchorBottomRight},
        {3, &centre, kAnchorRightMiddle},
        {4, &top, kAnchorTopLeft},
        {4, &bottom, kAnchorBottomLeft},
        {4, &centre, kAnchorLeftMiddle},
        {0, &top, 0},
        {5, &top, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDrawerAnchor(&kScreen, c.drawer, c.edge), c.anchor)
            << "edge " << int(c.edge) << " at " << c.drawer->top << "," << c.drawer->left;
}

TEST(DockWindowFrame, FollowsTitleBarDrawerThemeStyleAndClassroomLock) {
    struct Case {
        Boolean noTitleBar, side, drawer, themed, hasTheme;
        UInt8 style;
        Boolean lock;
        PXDockFrameKind kind;
        SInt16 procID;
        WindowAttributes attributes;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, PXDockFrameKind::kBorderless, 0, 0},
        {1, 1, 0, 1, 1, 0, 0, PXDockFrameKind::kThemed, 0, kWindowSideTitlebarAttribute},
        // A drawer is borderless whatever its title bar says.
        {0, 0, 1, 0, 0, 1, 0, PXDockFrameKind::kBorderless, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, PXDockFrameKind::kStandardUtility, 1068, 0},
        {0, 0, 0, 0, 0, 0, 1, PXDockFrameKind::kStandardUtility, 1056, 0},
        {0, 1, 0, 0, 0, 0, 0, PXDockFrameKind::kStandardUtility, 1084,
         kWindowSideTitlebarAttribute},
        {0, 1, 0, 0, 0, 0, 1, PXDockFrameKind::kStandardUtility, 1072,
         kWindowSideTitlebarAttribute},
        // No theme, metal: the themed frame class draws it.
        {0, 0, 0, 0, 0, 1, 0, PXDockFrameKind::kThemed, 0, 0},
        // A theme without a "Window" part keeps the standard frame, even metal.
        {0, 0, 0, 0, 1, 1, 0, PXDockFrameKind::kStandardUtility, 1068, 0},
    };
    for (const Case& c : cases) {
        const PXDockFrameChoice f = ChooseDockWindowFrame(c.noTitleBar, c.side, c.drawer, c.themed,
                                                          c.hasTheme, c.style, c.lock);
        const int at = int(&c - cases);
        EXPECT_EQ(f.kind, c.kind) << at;
        EXPECT_EQ(f.procID, c.procID) << at;
        EXPECT_EQ(f.attributes, c.attributes) << at;
    }
    EXPECT_EQ(DockWindowAttributes(false, false, false), kWindowNoConstrainAttribute | 0x0Fu);
    EXPECT_EQ(DockWindowAttributes(true, true, true), kWindowNoConstrainAttribute |
                                                          kWindowNoShadowAttribute |
                                                          kWindowOpaqueForEventsAttribute);
}

// A dock record without a window, its label line 12 pixels high.
struct WindowlessDock {
    DockHandle dock;
    WindowlessDock(SInt16 columns, SInt16 rows) {
        dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(long(columns) * rows)));
        EXPECT_EQ(InitDockRecord(dock, kOrdinaryDockType, columns, rows, 1), noErr);
        (*dock)->useCustomDockFont = 1;
        (*dock)->labelLineHeight = 12;
        (*dock)->currentItemName = false;
        (*dock)->layerTabs = false;
    }
    ~WindowlessDock() { EXPECT_EQ(DisposeDock(dock), noErr); }
    Point Size() const {
        SInt16 height = 0, width = 0;
        EXPECT_EQ(CalcDockWindowSize(dock, &height, &width), noErr);
        return Point{height, width};
    }
};

TEST(DockWindowSize, GridBarsLipFrameAndMinimisedTile) {
    const PrefsRecord saved = gPrefs;
    gPrefs.ShowIconInNameBar = gPrefs.ShowStatusIconsInNameBar = false;
    gPrefs.WindowStyle = 0;
    WindowlessDock w(4, 2);
    DockRecord* d = *w.dock;
    SInt16 cellWidth = 0, cellHeight = 0;
    ASSERT_EQ(GetSlotCellSize(w.dock, &cellWidth, &cellHeight), noErr);
    const Point grid{SInt16(2 * cellHeight), SInt16(4 * cellWidth)};
    EXPECT_EQ(w.Size(), grid);
    // The name bar (line + 3) at the bottom, then at the right.
    d->currentItemName = true;
    d->currentItemNamePosition = 1;
    EXPECT_EQ(w.Size(), (Point{SInt16(grid.v + 15), grid.h}));
    d->currentItemNamePosition = 4;
    EXPECT_EQ(w.Size(), (Point{grid.v, SInt16(grid.h + 15)}));
    // The program's own frame (metal, title bar, no theme): 2 more each way.
    gPrefs.WindowStyle = 1;
    d->titlebar = true;
    EXPECT_EQ(w.Size(), (Point{SInt16(grid.v + 2), SInt16(grid.h + 15 + 2)}));
    gPrefs.WindowStyle = 0;
    d->currentItemName = false;
    // A drawer at the left edge adds its lip (coloured tabs: 6) at the side.
    d->isDrawer = true;
    d->drawerMode = 4;
    d->moveDrawerCompletelyOffscreen = false;
    gPrefs.TabStyle = 1;
    EXPECT_EQ(w.Size(), (Point{grid.v, SInt16(grid.h + 6)}));
    d->isDrawer = false;
    // A minimised tile: 120 wide, 20 plus a line high, 8 - 6 more each way.
    d->minimised = true;
    d->minimisedWidth = 120;
    d->minimisedHeight = 20;
    d->iconBorder = 8;
    EXPECT_EQ(w.Size(), (Point{34, 122}));
    d->minimisedDockRotated = true;
    EXPECT_EQ(w.Size(), (Point{122, 34}));
    d->minimised = false;
    // No columns: 1 wide, not 0.
    d->columns = 0;
    EXPECT_EQ(w.Size().h, 1);
    SInt16 height = 0;
    EXPECT_EQ(CalcDockWindowSize(w.dock, &height, nullptr), paramErr);
    EXPECT_EQ(CalcDockWindowSize(nullptr, &height, &height), paramErr);
    gPrefs = saved;
}

TEST(DockWindowSize, AGridBeyondSixteenBitsIsHeldAtTheLargestSize) {
    WindowlessDock w(1, 600);
    (*w.dock)->iconSize = 128;
    EXPECT_EQ(w.Size().v, 32767);
}

// Docks with real windows on made-up screens.
class DockPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
        Screens({{kScreen, kScreen}});
    }
    void TearDown() override {
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetScreensForTesting({});
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(alerts_, 0);
    }
    static void Screens(const std::vector<PXScreenLayout>& screens) {
        PXSetScreensForTesting(screens);
    }
    static DockHandle NewDock(SInt16 columns = 2, SInt16 rows = 1) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Placed"), columns, rows, 1), noErr);
        return dock;
    }
    static Rect Bounds(DockHandle dock) {
        Rect r{0, 0, 0, 0};
        GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &r);
        return r;
    }
    static Point Size(DockHandle dock) {
        SInt16 h = 0, w = 0;
        EXPECT_EQ(CalcDockWindowSize(dock, &h, &w), noErr);
        return Point{h, w};
    }
    int alerts_ = 0;
};

TEST_F(DockPlacementTest, SavedAnchorFollowsTheWindowAndAFixedModeIsRechosenOnFix) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    (*dock)->windowPositioning = false; // new docks keep to the top-left corner
    const Point size = Size(dock);
    // Near the bottom-right corner, 20 and 30 pixels in.
    (*dock)->window->MoveWindowTo(SInt16(1600 - 30 - size.h), SInt16(1000 - 20 - size.v));
    ASSERT_EQ(SaveDockWindowBounds(dock, false), noErr);
    EXPECT_EQ((*dock)->offsetType, kAnchorBottomRight);
    EXPECT_EQ((*dock)->windowPositioningMode, 2);
    EXPECT_EQ((*dock)->offset, (Point{-20, -30}));
    EXPECT_EQ((*dock)->position, (Point{SInt16(980 - size.v), SInt16(1570 - size.h)}));

    // Fixed to top-left, the offsets are those of the top-left corner...
    (*dock)->windowPositioning = true;
    (*dock)->windowPositioningMode = 0;
    ASSERT_EQ(SaveDockWindowBounds(dock, false), noErr);
    EXPECT_EQ((*dock)->offsetType, kAnchorTopLeft);
    EXPECT_EQ((*dock)->offset, (Point{SInt16(980 - size.v), SInt16(1570 - size.h)}));
    // ...until fixing takes the nearest anchor, and keeps the mode fixed.
    ASSERT_EQ(SaveDockWindowBounds(dock, true), noErr);
    EXPECT_EQ((*dock)->offsetType, kAnchorBottomRight);
    EXPECT_EQ((*dock)->windowPositioningMode, 2);
    EXPECT_TRUE((*dock)->windowPositioning);

    // Placing from the anchor keeps the corner's distance on a larger screen.
    Screens({{{0, 0, 1200, 1920}, {0, 0, 1200, 1920}}});
    ASSERT_EQ(PlaceDockWindow(dock, false, false), noErr);
    const Rect placed = Bounds(dock);
    EXPECT_EQ(placed.right, 1920 - 30);
    EXPECT_EQ(placed.bottom, 1200 - 20);

    UInt8 type = 0;
    SInt16 h = 0, v = 0;
    EXPECT_EQ(ComputeWindowAnchor(dock, nullptr, &h, &v), paramErr);
    EXPECT_EQ(ComputeDrawerAnchor(dock, &type, &h, &v), paramErr); // not a drawer
    EXPECT_EQ(SaveDockWindowBounds(nullptr, true), paramErr);
}

TEST_F(DockPlacementTest, DrawerOverhangingTheScreenSideCountsAsFlush) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    (*dock)->isDrawer = true;
    (*dock)->drawerMode = 1; // bottom edge
    const Point size = Size(dock);
    (*dock)->window->MoveWindowTo(-10, SInt16(1000 - size.v));
    ASSERT_EQ(SaveDockWindowBounds(dock, false), noErr);
    EXPECT_EQ((*dock)->drawerOffsetType, kDrawerAnchorBeginning);
    EXPECT_EQ((*dock)->drawerOffset, 0);
    EXPECT_EQ((*dock)->drawerPosition, -10);
    EXPECT_EQ((*dock)->drawerScreenEdge, 1000);
    EXPECT_EQ((*dock)->drawerWindowPositioningMode, 0);
    UInt8 type = 0;
    SInt16 h = 0, v = 0;
    EXPECT_EQ(ComputeWindowAnchor(dock, &type, &h, &v), paramErr); // a drawer

    // Placed again (and sized as a drawer), it sits flush with the left side
    // of the bottom edge.
    ASSERT_EQ(PlaceDockWindow(dock, true, false), noErr);
    EXPECT_EQ(Bounds(dock).left, 0);
    EXPECT_EQ(Bounds(dock).bottom, 1000);
}

TEST_F(DockPlacementTest, AWindowWhoseAnchoredCornerLeavesTheDesktopIsPulledOntoTheNearestScreen) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    const Point size = Size(dock);
    // Two screens side by side (a pixel apart for an odd width, so that a
    // window can be equally far from both).
    const SInt16 second = SInt16(1600 + size.h % 2);
    Screens({{kScreen, kScreen}, {{0, second, 1000, 3200}, {0, second, 1000, 3200}}});
    (*dock)->offsetType = kAnchorBottomRight;
    // The bottom-right corner below the first screen: pulled up.
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{990, 100}, false, false), noErr);
    EXPECT_EQ(Bounds(dock).left, 100);
    EXPECT_EQ(Bounds(dock).bottom, 1001); // the frame may overhang by a pixel
    // The top-left off screen but the anchored corner on the desktop: as asked.
    (*dock)->offsetType = kAnchorBottomRight;
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{-20, 300}, false, false), noErr);
    EXPECT_EQ(Bounds(dock).top, -20);
    // Equally far from both screens (straddling their border, below them):
    // the first screen wins.
    (*dock)->offsetType = kAnchorTopLeft;
    const SInt16 straddle = SInt16((3200 + size.h % 2 - size.h) / 2);
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{1100, straddle}, true, false), noErr);
    EXPECT_LE(Bounds(dock).right, 1601);
    EXPECT_EQ(Bounds(dock).right - Bounds(dock).left, size.h);
    EXPECT_EQ(MoveDockWindowOnScreen(nullptr, Point{0, 0}, false, false), paramErr);
}

TEST_F(DockPlacementTest, DocksKeepClearOfPanelsAtTheSidesAndBottomOnly) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    const Point size = Size(dock);
    const SInt16 low = SInt16(1000 - size.v);
    struct Case {
        const char* what;
        Rect workArea;
        SInt16 top, left;
    } cases[] = {
        {"no panels", kScreen, low, 2},
        {"only a top panel", {30, 0, 1000, 1600}, low, 2},
        {"a bottom panel", {0, 0, 950, 1600}, SInt16(950 - 7 - size.v), 7},
        {"a left panel", {0, 48, 1000, 1600}, SInt16(1000 - 7 - size.v), 48 + 7},
    };
    for (const Case& c : cases) {
        Screens({{kScreen, c.workArea}});
        (*dock)->window->MoveWindowTo(2, low);
        EXPECT_EQ(KeepDockClearOfSystemDock(dock), noErr) << c.what;
        EXPECT_EQ(Bounds(dock).top, c.top) << c.what;
        EXPECT_EQ(Bounds(dock).left, c.left) << c.what;
    }
    (*dock)->isDrawer = true; // drawers are left alone
    (*dock)->window->MoveWindowTo(2, low);
    EXPECT_EQ(KeepDockClearOfSystemDock(dock), noErr);
    EXPECT_EQ(Bounds(dock).left, 2);
}

TEST_F(DockPlacementTest, DraggedDocksSnapToScreenLinesAndOtherDocks) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    (*dock)->window->Show();
    const Point size = Size(dock);
    auto snapLeft = [&](int left) {
        Rect p{400, SInt16(left), SInt16(400 + size.v), SInt16(left + size.h)};
        SnapDockWindowBounds(dock, &p);
        EXPECT_EQ(p.right - p.left, size.h);
        return int(p.left);
    };
    // Near the screen's left edge (nothing else near).
    struct Case {
        int left, snapped;
    } screenCases[] = {{0, 0}, {3, 0}, {-5, 0}, {-6, -6}, {4, 7}, {12, 7}, {13, 13}, {8, 7}};
    for (const Case& c : screenCases)
        EXPECT_EQ(snapLeft(c.left), c.snapped) << c.left;

    // Beside another shown dock whose frame ends at 600.
    DockHandle other = NewDock();
    ASSERT_NE(other, nullptr);
    (*other)->window->MoveWindowTo(SInt16(600 - size.h), 400);
    (*other)->window->Show();
    // Within 4 pixels of its frame (either side): a 1-pixel gap; a gap of 5 to
    // 13 pixels: an 8-pixel gap.
    Case dockCases[] = {{601, 601}, {597, 601}, {604, 601}, {605, 608}, {613, 608}, {614, 614}};
    for (const Case& c : dockCases)
        EXPECT_EQ(snapLeft(c.left), c.snapped) << c.left;
    // A hidden dock offers nothing.
    (*other)->window->Hide();
    EXPECT_EQ(snapLeft(606), 606);

    // A snap that would carry the dock off the desktop is not made.
    Screens({{kScreen, kScreen}});
    Rect far{-2000, -3000, SInt16(-2000 + size.v), SInt16(-3000 + size.h)};
    const Rect before = far;
    SnapDockWindowBounds(dock, &far);
    EXPECT_EQ(far, before);
}

TEST_F(DockPlacementTest, TakenPlacesAreToldByKindOfWindow) {
    DockHandle window = NewDock();
    DockHandle drawer = NewDock();
    ASSERT_TRUE(window && drawer);
    (*window)->window->MoveWindowTo(100, 200);
    (*window)->window->Show();
    (*drawer)->isDrawer = true;
    (*drawer)->drawerMode = 4; // left edge
    (*drawer)->window->MoveWindowTo(0, 500);
    (*drawer)->window->Show();
    WindowRef own = GetDockWindowRef((*window)->window);

    EXPECT_TRUE(IsDockWindowNearPosition(104, 195, nullptr));
    EXPECT_FALSE(IsDockWindowNearPosition(106, 200, nullptr));
    EXPECT_FALSE(IsDockWindowNearPosition(100, 200, own)); // ignored
    EXPECT_FALSE(IsWindowNearPosition(100, 200, nullptr)); // docks are not plain windows
    EXPECT_TRUE(IsLeftRightDrawerNearTop(505, nullptr));
    EXPECT_FALSE(IsLeftRightDrawerNearTop(200, nullptr)); // the window is no drawer
    EXPECT_FALSE(IsTopBottomDrawerNearLeft(0, nullptr));  // a left-edge drawer
    (*drawer)->drawerMode = 2;
    EXPECT_TRUE(IsTopBottomDrawerNearLeft(3, nullptr));
}

// The frame widths of the dock's window, which anchored places allow for.
WindowFrameInsets Insets(DockHandle dock) {
    WindowFrameInsets f{0, 0, 0, 0};
    EXPECT_EQ(GetWindowFrameInsets(GetDockWindowRef((*dock)->window), &f), noErr);
    return f;
}

Point Position(DockHandle dock) {
    Point p{0, 0};
    EXPECT_EQ(CalcDockWindowPosition(dock, &p), noErr);
    return p;
}

TEST_F(DockPlacementTest, AnchoredWindowsGoToTheScreenWhosePlaceIsNearestTheirLastOne) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    const Point size = Size(dock);
    const WindowFrameInsets f = Insets(dock);
    const Rect right{0, 1600, 1000, 3200};
    Screens({{kScreen, kScreen}, {right, right}});
    DockRecord* d = *dock;
    d->offsetType = kAnchorBottomRight;
    d->offset = Point{-20, -30};
    const SInt16 onFirst = SInt16(1600 - 30 - f.right - size.h);
    const SInt16 onSecond = SInt16(3200 - 30 - f.right - size.h);
    const SInt16 v = SInt16(1000 - 20 - f.bottom - size.v);
    struct Case {
        SInt16 lastH;
        SInt16 h;
    } cases[] = {
        {SInt16(onSecond - 100), onSecond},
        {SInt16(onFirst + 40), onFirst},
        // Exactly halfway between the two candidates: the first screen wins.
        {SInt16((onFirst + onSecond) / 2), onFirst},
    };
    for (const Case& c : cases) {
        (*dock)->position = Point{v, c.lastH};
        EXPECT_EQ(Position(dock), (Point{v, c.h})) << c.lastH;
    }
    // The middle anchors halve the screen and the window, truncating.
    (*dock)->offsetType = kAnchorMiddle;
    (*dock)->offset = Point{0, 0};
    (*dock)->position = Point{0, 0};
    EXPECT_EQ(Position(dock), (Point{SInt16(f.top + 500 - (size.v + f.top + f.bottom) / 2),
                                     SInt16(f.left + 800 - (size.h + f.left + f.right) / 2)}));
    // No anchor: the stored place as it is; no such anchor: refused.
    (*dock)->offsetType = 0;
    (*dock)->position = Point{-500, 9000};
    EXPECT_EQ(Position(dock), (Point{-500, 9000}));
    (*dock)->offsetType = 10;
    Point p{0, 0};
    EXPECT_EQ(CalcDockWindowPosition(dock, &p), paramErr);
    gDebugMode = true; // the refusal is reported on standard error, not in an alert
    EXPECT_EQ(PlaceDockWindow(dock, false, false), paramErr);
    gDebugMode = false;
    EXPECT_EQ(CalcDockWindowPosition(dock, nullptr), paramErr);
    EXPECT_EQ(PlaceDockWindow(nullptr, false, false), paramErr);
}

TEST_F(DockPlacementTest, DrawersSitOnTheirEdgeOpenOrClosedAndKeepTheirEndsOnScreen) {
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    DockRecord* d = *dock;
    d->isDrawer = true;
    d->layerTabs = false;
    // The lip lies along the edge, so the size depends on the edge's side.
    d->drawerMode = 1;
    const Point size = Size(dock);
    d->drawerMode = 4;
    const Point side = Size(dock);
    const WindowFrameInsets f = Insets(dock);
    const SInt16 lip = GetDrawerLipThickness(dock);
    // The main screen has a 24-pixel strip across its top.
    Screens({{kScreen, {24, 0, 1000, 1600}}});
    struct Case {
        const char* what;
        UInt8 edge, offsetType;
        SInt16 offset, lastAlong;
        Boolean minimised, offscreen;
        Point topLeft;
    } cases[] = {
        {"open, bottom, from the start",
         1,
         1,
         100,
         0,
         false,
         false,
         {SInt16(1000 - size.v), SInt16(100 + f.left)}},
        {"open, top: below the strip", 2, 1, 100, 0, false, false, {24, SInt16(100 + f.left)}},
        {"open, right, from the end",
         3,
         2,
         -50,
         0,
         false,
         false,
         {SInt16(1000 - 50 - f.bottom - side.v), SInt16(1600 - side.h)}},
        {"closed, left: only the lip shows",
         4,
         1,
         10,
         0,
         true,
         false,
         {SInt16(24 + 10 + f.top), SInt16(0 - (side.h - lip))}},
        {"closed, bottom, wholly off screen 16 pixels out",
         1,
         1,
         0,
         0,
         true,
         true,
         {SInt16(1000 + 16 + f.bottom), f.left}},
        // Wholly off screen, the drawer has no lip.
        {"closed, top, wholly off screen",
         2,
         1,
         0,
         0,
         true,
         true,
         {SInt16(24 - (size.v - lip + 16 + f.top)), f.left}},
        // Past the right end: pulled back when anchored at the end...
        {"top, from the end, sticking out",
         2,
         2,
         300,
         0,
         false,
         false,
         {24, SInt16(1600 - size.h - f.right)}},
        // ...but never when anchored at the middle.
        {"top, from the middle, sticking out",
         2,
         3,
         900,
         0,
         false,
         false,
         {24, SInt16(f.left + 900 + 800 - (size.h + f.left + f.right) / 2)}},
        // No anchor along the edge: the stored place, pulled in at the start.
        {"bottom, absolute, before the start",
         1,
         0,
         0,
         -40,
         false,
         false,
         {SInt16(1000 - size.v), f.left}},
        // An anchor kind that does not exist is repaired to none.
        {"bottom, unknown anchor kind", 1, 9, 500, 200, false, false, {SInt16(1000 - size.v), 200}},
    };
    for (const Case& c : cases) {
        d = *dock;
        d->drawerMode = c.edge;
        d->drawerOffsetType = c.offsetType;
        d->drawerOffset = c.offset;
        d->drawerPosition = c.lastAlong;
        d->drawerScreenEdge = 0;
        d->minimised = c.minimised;
        d->moveDrawerCompletelyOffscreen = c.offscreen;
        EXPECT_EQ(Position(dock), c.topLeft) << c.what;
    }
    EXPECT_EQ((*dock)->drawerOffsetType, 0);
}

TEST_F(DockPlacementTest, AScreenGoneMovesDocksToTheirAnchorOnTheScreensLeft) {
    const Rect right{0, 1600, 1000, 3200};
    Screens({{kScreen, kScreen}, {right, right}});
    DockHandle dock = NewDock();
    ASSERT_NE(dock, nullptr);
    const Point size = Size(dock);
    (*dock)->window->MoveWindowTo(SInt16(3200 - 30 - size.h), SInt16(1000 - 20 - size.v));
    ASSERT_EQ(SaveDockWindowBounds(dock, true), noErr);
    ASSERT_EQ((*dock)->offsetType, kAnchorBottomRight);
    Screens({{kScreen, kScreen}});
    ASSERT_EQ(RespondToScreenChange(), noErr);
    EXPECT_EQ(Bounds(dock).right, 1600 - 30);
    EXPECT_EQ(Bounds(dock).bottom, 1000 - 20);
}

TEST_F(DockPlacementTest, ResizingFitsTheGridAndPlacesOnlyWhenAsked) {
    DockHandle dock = NewDock(2, 1);
    ASSERT_NE(dock, nullptr);
    // An unchanged size of a hidden window: nothing to do.
    const Rect before = Bounds(dock);
    EXPECT_EQ(ResizeDockWindow(dock, true), noErr);
    EXPECT_EQ(Bounds(dock), before);
    // A wider grid keeps the top-left without placing...
    (*dock)->window->MoveWindowTo(300, 200);
    (*dock)->columns = 3;
    ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
    EXPECT_EQ(Bounds(dock).left, 300);
    EXPECT_EQ(Bounds(dock).right - Bounds(dock).left, Size(dock).h);
    // ...and is placed from its anchor with place (bottom-right here).
    (*dock)->offsetType = kAnchorBottomRight;
    (*dock)->offset = Point{-10, -10};
    (*dock)->columns = 4;
    ASSERT_EQ(ResizeAllDocks(), noErr);
    EXPECT_EQ(Bounds(dock).right, 1600 - 10 - Insets(dock).right);
    EXPECT_EQ(Bounds(dock).right - Bounds(dock).left, Size(dock).h);
    EXPECT_EQ(ResizeDockWindow(nullptr, true), paramErr);
}

} // namespace
