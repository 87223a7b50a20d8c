// Docks, a dock's options window, and the About and Open Location windows,
// follow the screens as
// they come and go while the program runs:
// monitors are added to and removed from the test display's one screen
// (RandR monitors, as xrandr makes them), the display's notification moves
// the docks, and their places are read back from the X server.
#include "app/DockApp.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/events/Events.h"
#include "platform/resources/Bundle.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/TestEnvironment.h"
#include "support/Xrandr.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int CountScreens() {
    int n = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        ++n;
    return n;
}

class ScreenChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(wm_.Start());
        PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 2; },
                            nullptr);
        ASSERT_TRUE(PXStartApplicationEventSources());
        ASSERT_EQ(DMRegisterExtendedNotifyProc(HandleDisplayChange, nullptr, 0, nullptr), noErr);
        PXRefreshScreens();
        Rect main;
        GetQDGlobalsScreenBitsBounds(&main);
        width_ = main.right - main.left;
        height_ = main.bottom - main.top;
    }
    void TearDown() override {
        Xrandr("--delmonitor pxright");
        Xrandr("--delmonitor pxleft");
        PXTestWaitFor([] { return CountScreens() == 1; });
        DMRemoveExtendedNotifyProc(HandleDisplayChange, nullptr, nullptr, 0);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXStopApplicationEventSources();
        PXSetAlertResponder(nullptr, nullptr);
    }

    static DockHandle ShownDock() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Follows"), 3, 1, 1), noErr);
        if (dock)
            (*dock)->window->Show();
        return dock;
    }
    // The window's content rectangle as the X server has it.
    static PXXWindowInfo OnServer(DockHandle dock) {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window)), &info);
        return info;
    }
    // Waits until the window's right edge on the server is at right.
    static bool RightEdgeBecomes(DockHandle dock, int right) {
        return PXTestWaitFor([&] {
            const PXXWindowInfo info = OnServer(dock);
            return info.x + info.width == right;
        });
    }

    // The screen as two monitors side by side, pxleft (the main one) and
    // pxright, each half of it.
    testing::AssertionResult SplitIntoTwoMonitors() const {
        const int half = width_ / 2;
        const std::string geometry =
            std::to_string(half) + "/100x" + std::to_string(height_) + "/100";
        if (!Xrandr("--setmonitor pxleft " + geometry + "+0+0 screen") ||
            !Xrandr("--setmonitor pxright " + geometry + "+" + std::to_string(half) + "+0 none"))
            return testing::AssertionFailure() << "xrandr refused the monitors";
        if (!PXTestWaitFor([] { return CountScreens() == 2; }))
            return testing::AssertionFailure() << "the program sees no two screens";
        return testing::AssertionSuccess();
    }

    PXTestWindowManager wm_;
    int width_ = 0, height_ = 0;
};

TEST_F(ScreenChangeTest, DocksMoveToTheScreensLeftWhenMonitorsComeAndGo) {
    const int half = width_ / 2;
    DockHandle window = ShownDock();
    DockHandle drawer = ShownDock();
    ASSERT_TRUE(window && drawer);
    // A window 30 pixels from the right and 20 from the bottom of the screen.
    const PXXWindowInfo first = OnServer(window);
    (*window)->window->MoveWindowTo(SInt16(width_ - 30 - first.width),
                                    SInt16(height_ - 20 - first.height));
    ASSERT_EQ(SaveDockWindowBounds(window, true), noErr);
    ASSERT_EQ((*window)->offsetType, kAnchorBottomRight);
    // An open drawer on the right edge, 100 pixels from its top.
    (*drawer)->isDrawer = true;
    (*drawer)->drawerMode = 3;
    (*drawer)->drawerOffsetType = kDrawerAnchorBeginning;
    (*drawer)->drawerOffset = 100;
    ASSERT_EQ(ResizeDockWindow(drawer, true), noErr);
    ASSERT_TRUE(RightEdgeBecomes(drawer, width_));
    ASSERT_TRUE(RightEdgeBecomes(window, width_ - 30));

    // Two monitors side by side: both docks keep to the right one.
    ASSERT_TRUE(SplitIntoTwoMonitors());
    EXPECT_TRUE(RightEdgeBecomes(window, width_ - 30));
    EXPECT_TRUE(RightEdgeBecomes(drawer, width_));

    // The right monitor goes: the window keeps its corner distance on the
    // left one, and the drawer sits on the left one's right edge.
    ASSERT_TRUE(Xrandr("--delmonitor pxright"));
    EXPECT_TRUE(RightEdgeBecomes(window, half - 30));
    EXPECT_TRUE(RightEdgeBecomes(drawer, half));
    const PXXWindowInfo moved = OnServer(window);
    EXPECT_EQ(moved.y + moved.height, height_ - 20);
    EXPECT_EQ(OnServer(drawer).y, 100);

    // The whole screen again: back in the far corner.
    ASSERT_TRUE(Xrandr("--delmonitor pxleft"));
    EXPECT_TRUE(RightEdgeBecomes(window, width_ - 30));
    EXPECT_TRUE(RightEdgeBecomes(drawer, width_));
}

// The About and Open Location windows left on a monitor that goes come back
// whole at the alert position of the main screen: centred across it.
TEST_F(ScreenChangeTest, AboutAndOpenLocationWindowsComeBackToTheMainScreen) {
    const int half = width_ / 2;
    ASSERT_TRUE(SplitIntoTwoMonitors());

    PXSetAlertResponder(nullptr, nullptr); // real windows, as a user sees them
    ASSERT_EQ(ShowAboutWindow(), noErr);
    ASSERT_EQ(ShowOpenLocationWindow(), noErr);
    TDialogWindow* windows[] = {TDialogWindow::Find(FourCC("cABT")),
                                TDialogWindow::Find(FourCC("cLOC"))};
    ASSERT_TRUE(windows[0] && windows[1]);
    EXPECT_TRUE(IsAboutWindow(windows[0]->GetDialog()));
    EXPECT_FALSE(IsAboutWindow(windows[1]->GetDialog()));
    EXPECT_TRUE(IsOpenLocationWindow(windows[1]->GetDialog()));
    EXPECT_FALSE(IsOpenLocationWindow(windows[0]->GetDialog()));
    EXPECT_FALSE(IsAboutWindow(nullptr));
    const Point onRight = {60, SInt16(half + 40)};
    for (TDialogWindow* window : windows) {
        PXMoveDialog(window->GetDialog(), onRight);
        Point at{};
        ASSERT_TRUE(PXTestWaitFor([&] {
            return PXGetDialogPosition(window->GetDialog(), &at) && at.h == onRight.h;
        })) << at.h;
    }

    ASSERT_TRUE(Xrandr("--delmonitor pxright"));
    for (TDialogWindow* window : windows) {
        Rect r{};
        EXPECT_TRUE(PXTestWaitFor([&] {
            return PXGetDialogBounds(window->GetDialog(), &r) && r.left >= 0 && r.right <= half &&
                   std::abs((r.left + r.right) / 2 - half / 2) <= 1;
        })) << window->GetScriptClass()
            << " at " << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, height_);
    }
    for (TDialogWindow* window : windows)
        window->Close();
}

// The preferences window the user dragged onto a monitor that goes comes
// back whole at the alert position of the main screen (centred across it).
TEST_F(ScreenChangeTest, ThePreferencesWindowComesBackToTheMainScreen) {
    // The main screen is wide enough for the widest page.
    const int left = width_ * 7 / 8, right = width_ - left;
    ASSERT_TRUE(Xrandr("--setmonitor pxleft " + std::to_string(left) + "/100x" +
                       std::to_string(height_) + "/100+0+0 screen"));
    ASSERT_TRUE(Xrandr("--setmonitor pxright " + std::to_string(right) + "/100x" +
                       std::to_string(height_) + "/100+" + std::to_string(left) + "+0 none"));
    ASSERT_TRUE(PXTestWaitFor([] { return CountScreens() == 2; }));
    PXSetAlertResponder(nullptr, nullptr); // real windows, as a user sees them
    ASSERT_EQ(ShowPreferencesWindow(), noErr);
    TPrefsWindow* window = TPrefsWindow::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsPrefsWindow(window->GetMacWindow()));
    const unsigned long xid = window->GetXWindowID();
    const auto onServer = [&] {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(xid, &info);
        return info;
    };
    ASSERT_TRUE(PXTestWaitFor([&] { return onServer().width > 0; }));

    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    const Point dragged = {60, SInt16(left + 20)};
    XMoveWindow(display, xid, dragged.h, dragged.v);
    XFlush(display);
    ASSERT_TRUE(PXTestWaitFor([&] { return gPrefs.PrefsWindowPosition.h == dragged.h; }))
        << "the dragged place is kept";
    XCloseDisplay(display);

    ASSERT_TRUE(Xrandr("--delmonitor pxright"));
    PXXWindowInfo info{};
    EXPECT_TRUE(PXTestWaitFor([&] {
        info = onServer();
        return info.x >= 0 && info.x + info.width <= left &&
               std::abs(info.x + info.width / 2 - left / 2) <= 1;
    })) << info.x
        << "," << info.y << " " << info.width << "x" << info.height;
    window->AttemptClose();
}

// A dock's options window left on a monitor that goes comes back whole at
// the alert position of its dock's screen, the dock staying where it was.
TEST_F(ScreenChangeTest, ADockOptionsWindowComesBackToItsDocksScreen) {
    const int half = width_ / 2;
    ASSERT_TRUE(SplitIntoTwoMonitors());
    PXSetBundlePath(PX_BUNDLE_DIR);
    DockHandle dock = ShownDock();
    ASSERT_TRUE(dock);
    (*dock)->window->MoveWindowTo(40, 40);
    ASSERT_EQ(ShowDockOptionsWindow(dock), noErr);
    TDockOptionsWindow* window = (*dock)->optionsWindow;
    ASSERT_NE(window, nullptr);
    window->MoveWindowTo(SInt16(half + 60), 80);
    const auto bounds = [&] {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(PXGetNativeWindowFromWindowRef(window->GetMacWindow()), &info);
        return info;
    };
    ASSERT_TRUE(PXTestWaitFor([&] { return bounds().x >= half; }));

    ASSERT_TRUE(Xrandr("--delmonitor pxright"));
    PXXWindowInfo info{};
    EXPECT_TRUE(PXTestWaitFor([&] {
        info = bounds();
        return info.x >= 0 && info.x + info.width <= half;
    })) << "at "
        << info.x << "," << info.y << " size " << info.width << "x" << info.height;
    EXPECT_LE(std::abs(info.x + info.width / 2 - half / 2), half / 4)
        << "about the middle of the dock's screen";
    EXPECT_GE(info.y, 0);
    EXPECT_LE(info.y + info.height, height_);
    window->AttemptClose();
    PXSetBundlePath(nullptr);
}

} // namespace
