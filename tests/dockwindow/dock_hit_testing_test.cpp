// Which dock window takes a point: the plain form asks for the window under
// it; the searching forms skip hidden docks, find waiting drawers first even
// behind other docks, and find nothing while docks are hidden.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXLayerTabs.h"
#include "model/PXDocks.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DockHitTestingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 2; },
                            nullptr);
        savedHidden_ = gPrefs.DocksHidden;
        gPrefs.DocksHidden = false;
    }
    void TearDown() override {
        gPrefs.DocksHidden = savedHidden_;
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetAlertResponder(nullptr, nullptr);
    }

    // A shown dock window whose port lies at (v, h) with the given size.
    static DockHandle Shown(SInt16 v, SInt16 h, SInt16 width, SInt16 height) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Hit"), 1, 1, 1), noErr);
        if (!dock || !(*dock)->window)
            return dock;
        WindowRef window = GetDockWindowRef((*dock)->window);
        SizeWindow(window, width, height, false);
        MoveWindow(window, h, v, false);
        (*dock)->window->Show();
        return dock;
    }
    static WindowRef WindowOf(DockHandle dock) { return GetDockWindowRef((*dock)->window); }

    // The dock found at the point, or null.
    static DockHandle Found(Point where, bool preferDrawers, bool anyArea) {
        WindowRef window = reinterpret_cast<WindowRef>(1);
        DockHandle dock = reinterpret_cast<DockHandle>(1);
        const bool found = FindDockWindowAtPoint(where, &window, &dock, preferDrawers, anyArea);
        EXPECT_EQ(found, dock != nullptr);
        EXPECT_EQ(found, window != nullptr);
        if (dock) {
            EXPECT_EQ(window, WindowOf(dock));
        }
        return dock;
    }

    Boolean savedHidden_ = false;
};

} // namespace

TEST_F(DockHitTestingTest, EachFormFindsTheDockUnderThePointAndNothingBesideIt) {
    DockHandle dock = Shown(200, 300, 100, 80);
    ASSERT_TRUE(dock && (*dock)->window);
    Rect frame{};
    ASSERT_EQ(GetWindowBounds(WindowOf(dock), kWindowStructureRgn, &frame), noErr);
    const Point inside{SInt16(frame.top + 10), SInt16(frame.left + 10)};
    const Point corner{SInt16(frame.bottom - 1), SInt16(frame.right - 1)};
    const Point beside{SInt16(frame.top + 10), frame.right};
    for (const bool preferDrawers : {false, true})
        for (const bool anyArea : {false, true}) {
            EXPECT_EQ(Found(inside, preferDrawers, anyArea), dock) << preferDrawers << anyArea;
            EXPECT_EQ(Found(corner, preferDrawers, anyArea), dock) << preferDrawers << anyArea;
            EXPECT_EQ(Found(beside, preferDrawers, anyArea), nullptr) << preferDrawers << anyArea;
        }
    WindowRef window = nullptr;
    EXPECT_FALSE(FindDockWindowAtPoint(inside, &window, nullptr, false, false));

    // A window in front that lets clicks through (a launch animation over
    // the item) hides the dock from no form; one that takes clicks does.
    for (const WindowAttributes attributes :
         {WindowAttributes(kWindowIgnoreClicksAttribute), WindowAttributes(0)}) {
        WindowRef over = nullptr;
        ASSERT_EQ(CreateNewWindow(kOverlayWindowClass, attributes, &frame, &over), noErr);
        ShowWindow(over);
        BringToFront(over);
        const bool through = attributes != 0;
        EXPECT_EQ(Found(inside, false, false), through ? dock : nullptr) << through;
        EXPECT_EQ(Found(inside, true, false), dock) << through;
        DisposeWindow(over);
    }

    // Hidden docks, and every dock while docks are hidden, are passed over by
    // the searching forms only.
    (*dock)->hidden = true;
    EXPECT_EQ(Found(inside, true, false), nullptr);
    EXPECT_EQ(Found(inside, false, true), nullptr);
    EXPECT_EQ(Found(inside, false, false), dock);
    (*dock)->hidden = false;
    gPrefs.DocksHidden = true;
    EXPECT_EQ(Found(inside, true, false), nullptr);
    EXPECT_EQ(Found(inside, false, true), nullptr);
    EXPECT_EQ(Found(inside, false, false), dock);
}

TEST_F(DockHitTestingTest, AWaitingDrawerBehindAnotherDockIsFoundFirst) {
    // The drawer at the left screen edge, an ordinary dock over it in front.
    DockHandle drawer = Shown(300, 0, 60, 120);
    DockHandle front = Shown(300, 0, 200, 200);
    ASSERT_TRUE(drawer && front && (*drawer)->window && (*front)->window);
    BringToFront(WindowOf(front));
    ASSERT_EQ(FrontWindow(), WindowOf(front));
    DockRecord* d = *drawer;
    d->isDrawer = true, d->drawerMode = 4, d->minimised = true;
    d->maximiseOnMouse = true, d->maximiseDrawerEvenWhenObscured = true;
    Rect frame{};
    ASSERT_EQ(GetWindowBounds(WindowOf(drawer), kWindowStructureRgn, &frame), noErr);
    const SInt16 v = SInt16(frame.top + 20);
    struct Case {
        bool obscured, edgeOnly;
        SInt16 h;
        bool drawerFound;
    } cases[] = {
        {true, false, SInt16(frame.left + 5), true},
        {false, false, SInt16(frame.left + 5), false}, // must also open when obscured
        {true, true, SInt16(frame.left), frame.left == 0},
        {true, true, SInt16(frame.left + 1), frame.left == 0},
        {true, true, SInt16(frame.left + 2), false}, // not on the outermost two columns
    };
    for (const Case& c : cases) {
        d = *drawer;
        d->maximiseDrawerEvenWhenObscured = c.obscured;
        d->onlyMaximiseDrawerAtScreenEdge = c.edgeOnly;
        const Point where{v, c.h};
        EXPECT_EQ(Found(where, true, false), c.drawerFound ? drawer : front)
            << c.obscured << c.edgeOnly << " at " << c.h;
        // Any area: the front dock answers; the plain form: the window there.
        EXPECT_EQ(Found(where, false, true), front);
        EXPECT_EQ(Found(where, false, false), front);
    }
    // A drawer that is open is an ordinary window behind the front one.
    (*drawer)->minimised = false, (*drawer)->onlyMaximiseDrawerAtScreenEdge = false;
    EXPECT_EQ(Found(Point{v, SInt16(frame.left + 5)}, true, false), front);
}

TEST_F(DockHitTestingTest, TheStripBesideFreeStandingTabsIsSeeThrough) {
    DockHandle dock = Shown(200, 300, 300, 120);
    ASSERT_TRUE(dock && (*dock)->window);
    DockRecord* d = *dock;
    d->layerTabs = true, d->layerTabPosition = 1, d->titlebar = false;
    d->tabFloatAlignment = 0;
    d->allowClicksOnTransparentAreas = false;
    Rect strip{}, port{};
    ASSERT_EQ(GetTabStripRect(dock, &strip), noErr);
    const Rect tabs = GetTabsBoundingRect(dock);
    ASSERT_LT(tabs.right, strip.right - 10);
    ASSERT_EQ(GetWindowBounds(WindowOf(dock), kWindowGlobalPortRgn, &port), noErr);
    const Point besideTabs{SInt16(port.top + strip.top + 1), SInt16(port.left + strip.right - 3)};
    const Point onTab{SInt16(port.top + (tabs.top + tabs.bottom) / 2),
                      SInt16(port.left + (tabs.left + tabs.right) / 2)};
    const Point inSlots{SInt16(port.top + strip.bottom + 20), SInt16(port.left + 20)};
    struct Case {
        bool titlebar, clicksOnTransparent;
        Point where;
        bool taken;
    } cases[] = {
        {false, false, besideTabs, false}, {false, false, onTab, true},
        {false, false, inSlots, true},     {false, true, besideTabs, true},
        {true, false, besideTabs, true},
    };
    for (const Case& c : cases) {
        (*dock)->titlebar = c.titlebar;
        (*dock)->allowClicksOnTransparentAreas = c.clicksOnTransparent;
        EXPECT_EQ(Found(c.where, true, false), c.taken ? dock : nullptr)
            << c.titlebar << c.clicksOnTransparent << " at " << c.where.v << "," << c.where.h;
        // Any area and the plain form take the whole window.
        EXPECT_EQ(Found(c.where, false, true), dock);
    }
}
