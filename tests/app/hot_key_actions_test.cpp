// The program's hot keys on the test display: the registered set follows the
// keys in force, a key pressed through XTest runs every action bound to it, a
// key another X client holds is reported once, and presses kept while a modal
// state is open only beep.
#include "../model/ModelFixture.h"
#include "app/PXHotKeys.h"
#include "app/PXOpenQueue.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "model/PXSlots.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

// Drives hot keys from the stored chords to their actions. The tests put chords into gPrefs, docks
// and slots, and RegisterHotKeys brings the registered set in line with them. A press made by
// Press() returns as a hot-key event, which RunPressedKey passes to HandleHotKey; the last test
// instead queues presses and runs them with RunQueuedHotKeys. Results are read from
// gPrefs.DocksHidden, the docks and the queue of slot openings, so these must be in a known state
// before a press.
extern Boolean gHotKeyDialogOpen;

namespace {

// Virtual key codes, not X keycodes: they go through PXXKeyCodeForVirtualKey before any X call.
constexpr SInt8 kKeyJ = 38, kKeyK = 40, kKeyL = 37;

HotKeyChord Key(SInt8 code, bool command, bool shift) {
    HotKeyChord chord{};
    chord.command = command;
    chord.shift = shift;
    chord.keyCode = code;
    return chord;
}

// Docks and slots keep a chord as raw bytes, so HotKeyChord must fit in 8. The array parameter is
// really a pointer, so the compiler does not check this.
void Store(UInt8 bytes[8], const HotKeyChord& chord) {
    memcpy(bytes, &chord, sizeof chord);
}

OSStatus RunPressedKey(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    EventHotKeyID id{};
    // Without an id there is no action to look up, and the event is left to other handlers.
    if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id,
                          nullptr, &id) != noErr)
        return eventNotHandledErr;
    return HandleHotKey(id.signature, id.id);
}

bool IsRegistered(const HotKeyChord& chord) {
    RegisteredHotKeyInfo info;
    // Indexes start at 1, and the call returning false past the last entry ends the loop.
    for (SInt32 i = 1; GetIndRegisteredHotKey(i, &info); ++i)
        if (EqualHotKeyChords(info.chord, chord))
            return true;
    return false;
}

class HotKeyActionsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        // Copied before the first change, as TearDown restores from it.
        saved_ = gPrefs;
        gPrefs.UseHotKeys = gPrefs.UseApplicationSwitchingHotKeys = 0;
        gPrefs.UseWindowSwitchingHotKeys = gPrefs.UseApplicationHotKeys = 0;
        gPrefs.UseSounds = 0;
        gPrefs.HideHotKey = Key(kKeyJ, true, true);
        EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
        ASSERT_EQ(InstallApplicationEventHandler(RunPressedKey, 1, &pressed, nullptr, &handler_),
                  noErr);
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        // Keys are released while the preferences still hold the test's values; the old ones come
        // back afterwards.
        EXPECT_EQ(UnregisterHotKeys(), noErr);
        RemoveEventHandler(handler_);
        if (display_)
            XCloseDisplay(display_);
        gPrefs.UseHotKeys = saved_.UseHotKeys;
        gPrefs.HideHotKey = saved_.HideHotKey;
        gPrefs.DocksHidden = saved_.DocksHidden;
        gPrefs.UseSounds = saved_.UseSounds;
        ModelTest::TearDown();
    }
    // A dock with one item whose open key is given.
    DockHandle DockWithItem(const HotKeyChord& openKey) {
        DockHandle dock = MakeDock(1, 1, 1);
        Fill(dock, 0, 0, 1, "Item");
        SlotRecord* slot = Slot(dock, 0, 0, 1);
        // The key bytes are stored separately from this switch, so both are set to put the item's
        // key in force.
        slot->hotKeys[kOpenHotKey].enabled = 1;
        Store(slot->hotKeys[kOpenHotKey].key, openKey);
        return dock;
    }
    void Press(const HotKeyChord& chord) {
        KeyCode key = KeyCode(PXXKeyCodeForVirtualKey(UInt16(chord.keyCode)));
        std::vector<KeySym> mods;
        // Command is pressed as the Control key, which matches the ControlMask grab used further
        // down.
        if (chord.command)
            mods.push_back(XK_Control_L);
        if (chord.shift)
            mods.push_back(XK_Shift_L);
        // Modifiers go down before the key and come up after it, so that the key press carries
        // their state. For command-shift-J the order is Control, Shift, J down, J up, Control,
        // Shift.
        for (KeySym m : mods)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
        XTestFakeKeyEvent(display_, key, True, 0);
        XTestFakeKeyEvent(display_, key, False, 0);
        for (KeySym m : mods)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, 0);
        // Makes the server handle the fake events before the caller starts waiting for their
        // effect.
        XSync(display_, False);
    }

    PrefsRecord saved_;
    ApplicationEventHandlerRef handler_ = nullptr;
    Display* display_ = nullptr;
};

TEST_F(HotKeyActionsTest, TheRegisteredSetFollowsTheKeysInForce) {
    HotKeyChord shared = gPrefs.HideHotKey;
    HotKeyChord itemOnly = Key(kKeyK, true, false);
    DockHandle dock = DockWithItem(shared);
    DockHandle second = DockWithItem(itemOnly);
    HotKeyChord none = Key(kKeyL, true, false);
    // The chord still has a key code and the command modifier; this mark alone must keep it from
    // being registered.
    none.none = 1;
    (*second)->useHotKeys = 1;
    Store((*second)->hideHotKey, none);

    gPrefs.UseHotKeys = 1;
    ASSERT_EQ(RegisterHotKeys(), noErr);
    EXPECT_TRUE(IsRegistered(shared));
    EXPECT_TRUE(IsRegistered(itemOnly));
    EXPECT_FALSE(IsRegistered(none));
    // Kept for comparison with the count after the group is switched off.
    SInt32 count = CountRegisteredHotKeys();
    SInt32 shares = 0;
    RegisteredHotKeyInfo info;
    for (SInt32 i = 1; GetIndRegisteredHotKey(i, &info); ++i)
        shares += EqualHotKeyChords(info.chord, shared);
    EXPECT_EQ(shares, 1) << "a combination bound twice is registered once";

    // Off: the group's keys go, except the one an item also uses.
    gPrefs.UseHotKeys = 0;
    ASSERT_EQ(RegisterHotKeys(), noErr);
    EXPECT_TRUE(IsRegistered(shared));
    EXPECT_TRUE(IsRegistered(itemOnly));
    // Both item keys remain, so the drop comes from other global keys that were registered with
    // the group.
    EXPECT_LT(CountRegisteredHotKeys(), count);

    // Unchanged keys keep their ids; after unregistering ids start at 'Dock'.
    ASSERT_TRUE(GetIndRegisteredHotKey(1, &info));
    UInt32 firstId = info.identifier;
    ASSERT_EQ(RegisterHotKeys(), noErr);
    ASSERT_TRUE(GetIndRegisteredHotKey(1, &info));
    EXPECT_EQ(info.identifier, firstId);
    ASSERT_EQ(UnregisterHotKeys(), noErr);
    EXPECT_EQ(CountRegisteredHotKeys(), 0);
    ASSERT_EQ(RegisterHotKeys(), noErr);
    ASSERT_TRUE(GetIndRegisteredHotKey(1, &info));
    EXPECT_EQ(info.identifier, kHotKeySignature);
    (void)dock;
}

// One press of a combination bound globally and to an item runs both: the
// docks are hidden and the item is queued to open; a dock's own hide key
// hides that dock.
TEST_F(HotKeyActionsTest, APressRunsEveryActionBoundToTheKey) {
    HotKeyChord shared = gPrefs.HideHotKey;
    DockHandle dock = DockWithItem(shared);
    HotKeyChord dockHide = Key(kKeyK, true, false);
    (*dock)->useHotKeys = 1;
    Store((*dock)->hideHotKey, dockHide);
    gPrefs.UseHotKeys = 1;
    gPrefs.DocksHidden = 0;
    ASSERT_EQ(RegisterHotKeys(), noErr);
    // Empties the queue first, so that an opening left from earlier is not counted as a result of
    // this press.
    TakeQueuedSlotOpenings();

    Press(shared);
    std::vector<QueuedSlotOpening> opened;
    // Taking the openings empties the queue, and the condition is checked repeatedly, so they are
    // gathered in opened. The hiding and the opening may then show up in different rounds.
    ASSERT_TRUE(PXTestWaitFor([&] {
        for (const QueuedSlotOpening& o : TakeQueuedSlotOpenings())
            opened.push_back(o);
        return gPrefs.DocksHidden && !opened.empty();
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].dock, dock);
    EXPECT_EQ(opened[0].position, MakeSlotPosition(0, 0));

    // The global hide key set gPrefs.DocksHidden but not this dock's own flag, so the next press
    // can be judged by that flag.
    ASSERT_FALSE((*dock)->hidden);
    Press(dockHide);
    EXPECT_TRUE(PXTestWaitFor([&] { return (*dock)->hidden != 0; }));
}

TEST_F(HotKeyActionsTest, AKeyAnotherProgramHoldsIsReportedOnceAndTriedAgain) {
    HotKeyChord taken = gPrefs.HideHotKey;
    KeyCode key = KeyCode(PXXKeyCodeForVirtualKey(UInt16(taken.keyCode)));
    Window root = DefaultRootWindow(display_);
    // The grab is made on the test's own connection, with the same key and modifiers as the stored
    // chord. X allows one client at a time to hold such a combination, so the program's attempt is
    // refused.
    XGrabKey(display_, key, ControlMask | ShiftMask, root, False, GrabModeAsync, GrabModeAsync);
    // The grab must have reached the server before RegisterHotKeys tries the same key.
    XSync(display_, False);
    gPrefs.UseHotKeys = 1;
    // The counter is compared with its starting value, so reports from earlier tests do not
    // matter.
    UInt32 reports = CountRefusedHotKeyReports();
    // A refused key does not make the whole registration fail.
    ASSERT_EQ(RegisterHotKeys(), noErr);
    EXPECT_FALSE(IsRegistered(taken));
    EXPECT_EQ(CountRefusedHotKeyReports(), reports + 1);
    EXPECT_EQ(alerts_, 1) << "the user is told in an alert";
    ASSERT_EQ(RegisterHotKeys(), noErr);
    EXPECT_FALSE(IsRegistered(taken));
    EXPECT_EQ(CountRefusedHotKeyReports(), reports + 1) << "told once, not on every rebuild";
    EXPECT_EQ(alerts_, 1);

    XUngrabKey(display_, key, ControlMask | ShiftMask, root);
    XSync(display_, False);
    ASSERT_EQ(RegisterHotKeys(), noErr);
    EXPECT_TRUE(IsRegistered(taken)) << "the next rebuild tries again";
}

TEST_F(HotKeyActionsTest, KeptPressesBeepWhileAModalStateIsOpen) {
    gPrefs.UseHotKeys = 1;
    gPrefs.DocksHidden = 0;
    ASSERT_EQ(RegisterHotKeys(), noErr);
    RegisteredHotKeyInfo info;
    ASSERT_TRUE(GetIndRegisteredHotKey(1, &info));
    // Makes sure the id queued below belongs to the hide key, as gPrefs.DocksHidden is what shows
    // whether it ran.
    ASSERT_TRUE(EqualHotKeyChords(info.chord, gPrefs.HideHotKey));
    struct Case {
        Boolean* flag;
        const char* name;
    } cases[] = {{&gHotKeyDialogOpen, "hot-key dialog"},
                 {&gInNavigationDialog, "file dialog"},
                 {&gInModalWait, "modal wait"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each case, since the total keeps growing: three cases add three beeps,
        // one at a time.
        UInt64 beeps = PXCountAlertSounds();
        *c.flag = true;
        // Puts the press straight into the queue, without XTest, so the flag is certain to be set
        // when the queue runs.
        QueueHotKeyPress(kHotKeySignature, info.identifier);
        EXPECT_EQ(RunQueuedHotKeys(), noErr);
        *c.flag = false;
        EXPECT_EQ(PXCountAlertSounds(), beeps + 1);
        EXPECT_FALSE(gPrefs.DocksHidden);
    }
    // With all three flags clear, the same id now runs its action instead of beeping.
    QueueHotKeyPress(kHotKeySignature, info.identifier);
    EXPECT_EQ(RunQueuedHotKeys(), noErr);
    EXPECT_TRUE(gPrefs.DocksHidden);
    EXPECT_EQ(RunQueuedHotKeys(), noErr) << "the list was emptied";
    EXPECT_TRUE(gPrefs.DocksHidden);
}

} // namespace
