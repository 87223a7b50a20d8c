// Docks, and the About and Open Location windows, follow the screens as
// they come and go while the program runs:
// monitors are added to and removed from the test display's one screen
// (RandR monitors, as xrandr makes them), the display's notification moves
// the docks, and their places are read back from the X server.
#include "app/DockApp.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "model/PXDocks.h"
#include "platform/events/Events.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Windows.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "support/TestEnvironment.h"
#include "support/Xrandr.h"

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
    const std::string geometry = std::to_string(half) + "/100x" + std::to_string(height_) + "/100";
    ASSERT_TRUE(Xrandr("--setmonitor pxleft " + geometry + "+0+0 screen"));
    ASSERT_TRUE(
        Xrandr("--setmonitor pxright " + geometry + "+" + std::to_string(half) + "+0 none"));
    ASSERT_TRUE(PXTestWaitFor([] { return CountScreens() == 2; }));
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
    const std::string geometry = std::to_string(half) + "/100x" + std::to_string(height_) + "/100";
    ASSERT_TRUE(Xrandr("--setmonitor pxleft " + geometry + "+0+0 screen"));
    ASSERT_TRUE(
        Xrandr("--setmonitor pxright " + geometry + "+" + std::to_string(half) + "+0 none"));
    ASSERT_TRUE(PXTestWaitFor([] { return CountScreens() == 2; }));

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

} // namespace
