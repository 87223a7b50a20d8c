// Plays the user's part in the key-entry dialog while it runs its own loop:
// types chords from a second X client and clicks the dialog's buttons.
#pragma once

#include "platform/events/Keyboard.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "settings/PXHotKeyTexts.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>
#include <unistd.h>

#include <string>
#include <vector>

constexpr DialogItemIndex kHotKeyDialogTextItem = 4;
constexpr guint kHotKeyDriverStepMs = 20;

inline HotKeyChord Chord(SInt8 code, bool command, bool shift, bool option) {
    HotKeyChord chord{};
    chord.command = command;
    chord.shift = shift;
    chord.option = option;
    chord.keyCode = code;
    return chord;
}

inline std::string Words(const HotKeyChord& chord) {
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
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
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

// Waits for the dialog to have the keyboard, presses the program's hot key
// heldBack (unless it is none) and waits for the beep, types the new chord,
// waits until the dialog shows it in words, then clicks the button. Past the
// deadline it cancels, so the test ends. Started with Start before the
// dialog runs; Stop removes it when it never finished.
struct HotKeyDialogDriver {
    Keyboard* keyboard;
    HotKeyChord heldBack, typed;
    DialogItemIndex button;
    UInt64 beepsBefore = 0;
    int step = 0;
    bool beeped = false, shown = false;
    gint64 deadline = 0;

    void Start() {
        beepsBefore = PXCountAlertSounds();
        deadline = g_get_monotonic_time() + gint64(kPXTestWaitSeconds * G_USEC_PER_SEC);
        g_timeout_add(kHotKeyDriverStepMs, Step, this);
    }
    void Stop() { g_source_remove_by_user_data(this); }

    static gboolean Step(gpointer data) { return static_cast<HotKeyDialogDriver*>(data)->Next(); }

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
            if (heldBack.none) {
                keyboard->Press(typed);
                step = 2;
            } else {
                keyboard->Press(heldBack);
                step = 1;
            }
        } else if (step == 1 && PXCountAlertSounds() > beepsBefore) {
            beeped = true;
            keyboard->Press(typed);
            step = 2;
        } else if (step == 2) {
            Str255 text;
            GetDialogItemText(dialog, kHotKeyDialogTextItem, text);
            if (std::string(reinterpret_cast<const char*>(text + 1), text[0]) == Words(typed)) {
                shown = true;
                keyboard->Click(window, dialog, button);
                return G_SOURCE_REMOVE;
            }
        }
        return G_SOURCE_CONTINUE;
    }
};
