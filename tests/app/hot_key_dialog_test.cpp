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
constexpr DialogItemIndex kKeyTextItem = 4;
constexpr guint kDriverStepMs = 20;

HotKeyChord Chord(SInt8 code, bool command, bool shift, bool option) {
    HotKeyChord chord{};
    chord.command = command;
    chord.shift = shift;
    chord.option = option;
    chord.keyCode = code;
    return chord;
}

std::string Words(const HotKeyChord& chord) {
    Str255 text;
    GetHotKeyText(chord, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Types chords and clicks the dialog's buttons as the user would, from a
// second X client.
class Keyboard {
public:
    Keyboard() : display_(PXTestOpenDisplay()) {}
    ~Keyboard() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }
    void Press(const HotKeyChord& chord) {
        std::vector<KeySym> mods;
        if (chord.command)
            mods.push_back(XK_Control_L);
        if (chord.shift)
            mods.push_back(XK_Shift_L);
        if (chord.option)
            mods.push_back(XK_Alt_L);
        for (KeySym m : mods)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
        KeyCode key = KeyCode(PXXKeyCodeForVirtualKey(UInt16(chord.keyCode)));
        XTestFakeKeyEvent(display_, key, True, 0);
        XTestFakeKeyEvent(display_, key, False, 0);
        for (auto m = mods.rbegin(); m != mods.rend(); ++m)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *m), False, 0);
        XSync(display_, False);
    }
    // Clicks the middle of the dialog's item in its window.
    void Click(unsigned long window, DialogRef dialog, DialogItemIndex item) {
        Rect box;
        GetDialogItem(dialog, item, nullptr, nullptr, &box);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x + (box.left + box.right) / 2,
                             y + (box.top + box.bottom) / 2, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// Plays the user's part while the dialog runs its own loop: waits for the
// dialog to have the keyboard, presses the program's hot key, waits for the
// beep, types the new chord, waits until the dialog shows it in words, then
// clicks the button. Past the deadline it cancels, so the test ends.
struct Driver {
    Keyboard* keyboard;
    HotKeyChord heldBack, typed;
    DialogItemIndex button;
    UInt64 beepsBefore = 0;
    int step = 0;
    bool beeped = false, shown = false;
    gint64 deadline = 0;

    static gboolean Step(gpointer data) { return static_cast<Driver*>(data)->Next(); }

    gboolean Next() {
        DialogRef dialog = PXFrontDialog();
        unsigned long window = PXTestFindShownWindow(getpid(), "Hot Key");
        if (!dialog || !window)
            return G_SOURCE_CONTINUE;
        if (g_get_monotonic_time() > deadline) {
            keyboard->Click(window, dialog, 2);
            return G_SOURCE_REMOVE;
        }
        if (step == 0 && PXTestHasKeyboardFocus(window)) {
            keyboard->Press(heldBack);
            step = 1;
        } else if (step == 1 && PXCountAlertSounds() > beepsBefore) {
            beeped = true;
            keyboard->Press(typed);
            step = 2;
        } else if (step == 2) {
            Str255 text;
            GetDialogItemText(dialog, kKeyTextItem, text);
            if (std::string(reinterpret_cast<const char*>(text + 1), text[0]) == Words(typed)) {
                shown = true;
                keyboard->Click(window, dialog, button);
                return G_SOURCE_REMOVE;
            }
        }
        return G_SOURCE_CONTINUE;
    }
};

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
        Driver driver{&keyboard_, hideKey_, typed, c.button};
        driver.beepsBefore = PXCountAlertSounds();
        driver.deadline = g_get_monotonic_time() + gint64(kPXTestWaitSeconds * G_USEC_PER_SEC);
        g_timeout_add(kDriverStepMs, Driver::Step, &driver);
        HotKeyChord chord = Chord(kKeyJ, false, false, true);
        const Boolean stored = RunHotKeyDialog(&chord, nullptr);
        g_source_remove_by_user_data(&driver); // when it never finished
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
