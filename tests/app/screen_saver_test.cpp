// The screen saver's state comes from the desktop's own signals: a screen
// saver on the session bus is asked once when it appears and followed from
// then on, so the questions of the hover passes never reach the bus; its start
// hides the floating docks at the next idle pass and its end brings them back.
#include "../dockwindow/WindowedDockFixture.h"
#include "app/PXIdleTask.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Windows.h"
#include "support/FakeDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SaverCase {
    const char* name;
    const char* path;
    const char* interface;
};
const SaverCase kSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
    {"org.mate.ScreenSaver", "/org/mate/ScreenSaver", "org.mate.ScreenSaver"},
};

// Hover passes at a point away from every dock, as the idle task runs them.
void RunHoverPasses() {
    for (int i = 0; i < 50; ++i)
        UpdateHoverNameWindow(Point{5, 5}, TickCount(), false);
}

} // namespace

TEST(ScreenSaverTest, EachScreenSaverIsFollowedByItsSignalsNotAskedOnEveryPass) {
    ASSERT_FALSE(IsScreenSaverRunning()) << "the test session has no screen saver";
    for (const SaverCase& c : kSavers) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.path);
        auto saver = std::make_unique<FakeScreenSaver>(c.name, c.path, c.interface, true);
        ASSERT_TRUE(saver->Running());
        // Already active when it appears: the one question answers that.
        ASSERT_TRUE(PXTestWaitFor([] { return IsScreenSaverRunning(); }));
        EXPECT_EQ(saver->Calls(), 1);

        saver->SetActive(false);
        ASSERT_TRUE(PXTestWaitFor([] { return !IsScreenSaverRunning(); }));
        RunHoverPasses();
        saver->SetActive(true);
        ASSERT_TRUE(PXTestWaitFor([] { return IsScreenSaverRunning(); }));
        RunHoverPasses();
        EXPECT_EQ(saver->Calls(), 1) << "a hover pass or a change asked the bus";

        // A screen saver that leaves the bus while active is active no more.
        saver.reset();
        ASSERT_TRUE(PXTestWaitFor([] { return !IsScreenSaverRunning(); }));
    }
}

class ScreenSaverDocksTest : public WindowedDockTest {};

TEST_F(ScreenSaverDocksTest, FloatingDocksHideWhileTheScreenSaverRuns) {
    ASSERT_FALSE(IsScreenSaverRunning()) << "the test session has no screen saver";
    DockHandle floating = MakeWindowedDock(CFSTR("Floating"));
    DockHandle plain = MakeWindowedDock(CFSTR("Plain"));
    ASSERT_TRUE(floating && plain && (*floating)->window && (*plain)->window);
    (*floating)->utilityClass = 1;
    for (DockHandle dock : {floating, plain})
        ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    const Boolean startupFinished = gStartupFinished;
    gStartupFinished = true;
    EventRecord nothing = {};
    auto idleUntil = [&](bool floatingShown) {
        return PXTestWaitFor([&] {
            IdleTask(nothing);
            return IsDockWindowVisible((*floating)->window) == floatingShown;
        });
    };

    FakeScreenSaver saver("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                          "org.gnome.ScreenSaver", false);
    ASSERT_TRUE(saver.Running());
    ASSERT_TRUE(PXTestWaitFor([&] { return saver.Calls() == 1; }));
    saver.SetActive(true);
    EXPECT_TRUE(idleUntil(false)) << "the floating dock stayed shown";
    EXPECT_TRUE(IsDockWindowVisible((*plain)->window)) << "a dock that does not float is kept";
    saver.SetActive(false);
    EXPECT_TRUE(idleUntil(true)) << "the floating dock did not come back";
    gStartupFinished = startupFinished;
}
