// The key-entry dialog on the test display, driven through XTest while it
// runs: a press of one of the program's hot keys only beeps, the next key
// combination typed is shown in words and becomes the key, and the button
// chosen decides what the caller stores. Once the dialog is gone the hot key
// runs again.
#include "app/DockApp.h"
#include "app/PXHotKeyDialog.h"
#include "app/PXHotKeys.h"
#include "foundation/PXGlobals.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefs.h"
#include "support/HotKeyDialogDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr SInt8 kKeyJ = 38, kKeyK = 40;

class HotKeyDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(windowManager_.Start());
        ASSERT_TRUE(keyboard_.Open());
        saved_ = gPrefs;
        gPrefs.UseHotKeys = 1;
        gPrefs.UseApplicationSwitchingHotKeys = gPrefs.UseWindowSwitchingHotKeys = 0;
        gPrefs.UseApplicationHotKeys = 0;
        gPrefs.UseSounds = 0;
        gPrefs.DocksHidden = 0;
        gPrefs.HideHotKey = hideKey_;
        // The only key in force is the one the dialog must hold back.
        for (PrefsHotKey* other : {&gPrefs.FloatHotKey, &gPrefs.BringToFrontHotKey,
                                   &gPrefs.MinimiseHotKey, &gPrefs.MaximiseHotKey,
                                   &gPrefs.ToggleBackgroundAppsHotKey, &gPrefs.ToggleHidingHotKey})
            *other = kPrefsNoHotKey;
        gStartupFinished = true;
        ASSERT_EQ(RegisterHotKeys(), noErr);
        ASSERT_EQ(CountRegisteredHotKeys(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(UnregisterHotKeys(), noErr);
        gStartupFinished = false;
        gPrefs = saved_;
    }

    TPelorixApp app_;
    PXTestWindowManager windowManager_;
    Keyboard keyboard_;
    PrefsRecord saved_;
    const HotKeyChord hideKey_ = Chord(kKeyJ, true, true, false);
};

TEST_F(HotKeyDialogTest, TheNextChordIsRecordedWhileTheProgramsHotKeysOnlyBeep) {
    const HotKeyChord typed = Chord(kKeyK, false, true, true);
    HotKeyChord none{};
    none.none = true;
    struct Case {
        DialogItemIndex button;
        const char* name;
        Boolean stored;
        HotKeyChord result;
    } cases[] = {
        {1, "OK", true, typed},
        {2, "Cancel", false, typed},
        {3, "None", true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeyDialogDriver driver{&keyboard_, hideKey_, typed, c.button};
        driver.Start();
        HotKeyChord chord = Chord(kKeyJ, false, false, true);
        const Boolean stored = RunHotKeyDialog(&chord, nullptr);
        driver.Stop(); // when it never finished
        EXPECT_TRUE(driver.beeped) << "the program's hot key did not beep";
        EXPECT_TRUE(driver.shown) << "the typed chord was not shown";
        EXPECT_FALSE(gPrefs.DocksHidden) << "the hot key ran while the dialog was open";
        EXPECT_FALSE(gHotKeyDialogOpen);
        EXPECT_EQ(stored, c.stored);
        EXPECT_TRUE(EqualHotKeyChords(chord, c.result)) << Words(chord);
    }
    // With the dialog gone the key runs its action again.
    keyboard_.Press(hideKey_);
    EXPECT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden != 0; }));
}

} // namespace
