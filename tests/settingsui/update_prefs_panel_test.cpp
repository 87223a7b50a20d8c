// The version-check page of the preferences: what it shows before any check,
// what a check sends, its button starting a check and stopping it (a wheel
// turning meanwhile, the check's own broadcast bringing the page up to
// date), and with Option held while checks are on, only the next check
// brought to a minute from now.
#include "app/PXInit.h"
#include "app/PXVersionCheck.h"
#include "platform/ui/ControlWidgets.h"
#include "settingsui/PXUpdatePrefsPanel.h"
#include "settingsui/PrefsPageFixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

constexpr UInt16 kUpdatePage = 10;

class UpdatePrefsPanelTest : public PrefsPageTest<TUpdatePrefsView> {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        gVersionCheckAvailable = true;
        OpenPage(kUpdatePage, FourCC("P220"));
    }
    void TearDown() override {
        ScheduleVersionCheckAt(false, 0);
        DisposeVersionCheck();
        gVersionCheckBusy = gVersionCheckFinished = false;
        gVersionCheckAvailable = false;
        PrefsPageTest::TearDown();
    }
    void Press() { dynamic_cast<LPushButton*>(Pane("Swup"))->SimulateClick(); }
};

TEST_F(UpdatePrefsPanelTest, TheButtonStartsAndStopsACheckAndThePageFollowsIt) {
    EXPECT_EQ(Text("LUpS"), "Last check: never");
    EXPECT_EQ(Text("NUpS"), "Next check: not scheduled");
    EXPECT_EQ(Text("Swup"), "Check Now");
    EXPECT_FALSE(Pane<LPane>("Spin")->IsVisible());
    const std::string sends = Text("Priv");
    EXPECT_NE(sends.find("https://"), std::string::npos) << sends;
    EXPECT_NE(sends.find("Pelorix "), std::string::npos) << sends;

    Press();
    ASSERT_TRUE(gVersionCheckBusy);
    EXPECT_EQ(Text("Swup"), "Cancel");
    EXPECT_TRUE(Pane<LPane>("Spin")->IsVisible()) << "the wheel turns while a check runs";
    EXPECT_EQ(Text("UpSt"), "Checking for a newer version…");
    EXPECT_NE(Text("LUpS"), "Last check: never");
    EXPECT_EQ(Text("NUpS"), "Next check: not scheduled") << "checks are off";

    // Pressed again, the check stops; once it has ended the page says so.
    Press();
    ASSERT_TRUE(PXTestWaitFor([] { return gVersionCheckFinished; }));
    ServeVersionCheck(TickCount());
    EXPECT_EQ(Text("Swup"), "Check Now");
    EXPECT_FALSE(Pane<LPane>("Spin")->IsVisible());
    EXPECT_EQ(Text("UpSt"), "The check failed: the reply of the update site could not be read.");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(UpdatePrefsPanelTest, WithOptionHeldTheButtonOnlyBringsTheNextCheckNear) {
    Pane("pSUP")->SetValueFromUser(1);
    ASSERT_TRUE(gPrefs.AutomaticallyCheckForNewVersions);
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    const KeyCode option = XKeysymToKeycode(display, XK_Alt_L);
    XTestFakeKeyEvent(display, option, True, 0);
    XSync(display, False);
    Press();
    XTestFakeKeyEvent(display, option, False, 0);
    XCloseDisplay(display);
    EXPECT_FALSE(gVersionCheckBusy) << "no check starts";
    EXPECT_TRUE(gVersionCheckScheduled);
    EXPECT_LE(SInt32(gNextVersionCheckTick - TickCount()), 3600);
    EXPECT_NE(Text("NUpS"), "Next check: not scheduled");
    EXPECT_EQ(Text("LUpS"), "Last check: never");
}

} // namespace
