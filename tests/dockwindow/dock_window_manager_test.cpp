// Dock windows under a real window manager (openbox): they stay where the
// dock's stored place puts them, at the size the dock needs, on every
// workspace and above other windows when their settings say so, out of the
// task bar and pager, and a drawer may sit partly off screen. All read back
// from the X server.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "model/PXDocks.h"
#include "platform/ui/Alerts.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

constexpr long kAllDesktops = 0xFFFFFFFF;

class DockWindowManagerTest : public ::testing::Test {
protected:
    // The window manager of the suite, ready once it frames windows.
    static void SetUpTestSuite() {
        windowManager = new PXTestWindowManager;
        started = new testing::AssertionResult(windowManager->Start());
    }
    static void TearDownTestSuite() {
        delete started;
        delete windowManager;
    }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(*started);
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }
    void TearDown() override {
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(alerts_, 0);
    }

    // A dock whose window is made again with the settings given.
    static DockHandle DockWithWindow(Boolean floating, Boolean allSpaces, Boolean drawer) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Managed"), 3, 2, 1), noErr);
        if (!dock)
            return nullptr;
        (*dock)->showInAllSpaces = allSpaces;
        (*dock)->isDrawer = drawer;
        (*dock)->drawerMode = 4; // the left screen edge
        DeleteDockWindow((*dock)->window);
        (*dock)->window = nullptr;
        const Rect bounds{40, 20, 41, 21};
        (*dock)->window = CreateDockWindow(dock, &bounds, floating, true, false, false, false,
                                           drawer, false, 0, 0);
        EXPECT_NE((*dock)->window, nullptr);
        return (*dock)->window ? dock : nullptr;
    }
    static unsigned long Xid(DockHandle dock) {
        return PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    }
    // Shows the window and waits until openbox manages it.
    static PXXWindowManagerHints ShowManaged(DockHandle dock) {
        (*dock)->window->Show();
        PXXWindowManagerHints hints{};
        EXPECT_TRUE(PXTestWaitFor([&] {
            // openbox tells the window's workspace a moment after it
            // manages the window.
            return PXQueryXWindowManagerHints(Xid(dock), &hints) && hints.managed &&
                   hints.skipTaskbar && hints.desktop != -1;
        })) << "openbox never managed the dock window";
        return hints;
    }
    // Waits until X shows the window at (x, y).
    static testing::AssertionResult ShownAt(DockHandle dock, int x, int y) {
        PXXWindowInfo info{};
        PXTestWaitFor([&] {
            return PXQueryXWindow(Xid(dock), &info) && info.mapped && info.x == x && info.y == y;
        });
        if (info.x == x && info.y == y && info.mapped)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "shown at " << info.x << "," << info.y << " ("
               << (info.mapped ? "mapped" : "not mapped") << "), not " << x << "," << y;
    }

    static PXTestWindowManager* windowManager;
    static testing::AssertionResult* started;
    int alerts_ = 0;
};
PXTestWindowManager* DockWindowManagerTest::windowManager = nullptr;
testing::AssertionResult* DockWindowManagerTest::started = nullptr;

TEST_F(DockWindowManagerTest, AFloatingDockOnAllWorkspacesStaysAtItsStoredPlaceAboveOthers) {
    DockHandle dock = DockWithWindow(true, true, false);
    ASSERT_NE(dock, nullptr);
    (*dock)->windowPositioning = false;
    (*dock)->offsetType = kAnchorTopLeft;
    (*dock)->offset = Point{150, 200};
    ASSERT_EQ(PlaceDockWindow(dock, true, false), noErr);
    const PXXWindowManagerHints hints = ShowManaged(dock);
    EXPECT_TRUE(hints.dockType);
    EXPECT_TRUE(hints.above);
    EXPECT_FALSE(hints.below);
    // On every workspace (openbox says so by the desktop alone).
    EXPECT_EQ(hints.desktop, kAllDesktops);
    EXPECT_TRUE(hints.skipTaskbar);
    EXPECT_TRUE(hints.skipPager);

    EXPECT_TRUE(ShownAt(dock, 200, 150));
    SInt16 height = 0, width = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &height, &width), noErr);
    PXXWindowInfo info{};
    ASSERT_TRUE(PXQueryXWindow(Xid(dock), &info));
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ((*dock)->position, (Point{150, 200}));
}

TEST_F(DockWindowManagerTest, ANormalDockOnOneWorkspaceIsNeitherStickyNorAbove) {
    DockHandle dock = DockWithWindow(false, false, false);
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{300, 400}, true, false), noErr);
    const PXXWindowManagerHints hints = ShowManaged(dock);
    EXPECT_FALSE(hints.above);
    EXPECT_TRUE(hints.below); // among normal windows: see platform/README.md
    EXPECT_FALSE(hints.sticky);
    EXPECT_NE(hints.desktop, kAllDesktops);
    EXPECT_TRUE(hints.skipTaskbar);
    EXPECT_TRUE(ShownAt(dock, 400, 300));

    // Asked later, the dock shows on every workspace.
    EXPECT_EQ(ChangeWindowExposeOptions(GetDockWindowRef((*dock)->window), true, false, false,
                                        false, true),
              unimpErr); // the overview part has no counterpart
    PXXWindowManagerHints later{};
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PXQueryXWindowManagerHints(Xid(dock), &later) && later.desktop == kAllDesktops;
    }));
}

TEST_F(DockWindowManagerTest, ADrawerAtTheLeftEdgeSitsPartlyOffScreen) {
    DockHandle dock = DockWithWindow(false, false, true);
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{200, -100}, true, false), noErr);
    ShowManaged(dock);
    EXPECT_TRUE(ShownAt(dock, -100, 200));
    // Moved again while managed, it is still not pushed onto the screen.
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{220, -120}, false, false), noErr);
    EXPECT_TRUE(ShownAt(dock, -120, 220));
    EXPECT_EQ((*dock)->drawerOffsetType, kDrawerAnchorBeginning);
}

} // namespace
