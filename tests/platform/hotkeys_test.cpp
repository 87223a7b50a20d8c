// System-wide hot keys on the test display: a key pressed through XTest
// reaches the application's handlers with its id, with the lock keys on as
// well; a combination another X client holds is refused; the keys are grabbed
// anew when the keyboard's modifier mapping changes; key presses are heard
// while another client holds the keyboard.
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UInt16 kKeyJ = 38; // the J position
constexpr OSType kSignature = FourCC("Dock");

std::vector<UInt32> gPressed;

OSStatus RecordPress(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    EventHotKeyID id{};
    if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id,
                          nullptr, &id) != noErr)
        return eventNotHandledErr;
    gPressed.push_back(id.id);
    return noErr;
}

// A second X client: the test's own keyboard (XTest) and a rival for keys.
class OtherClient {
public:
    OtherClient() : display_(PXTestOpenDisplay()) {}
    ~OtherClient() {
        if (display_)
            XCloseDisplay(display_);
    }
    Display* get() const { return display_; }
    KeyCode Code(KeySym sym) const { return XKeysymToKeycode(display_, sym); }
    void Tap(KeyCode code) const {
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XSync(display_, False);
    }
    // Presses the modifiers, taps the key, releases the modifiers.
    void Chord(const std::vector<KeySym>& modifiers, KeyCode key) const {
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(display_, Code(m), True, 0);
        Tap(key);
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(display_, Code(m), False, 0);
        XSync(display_, False);
    }
    unsigned LockState() const {
        Window root, child;
        int x, y, wx, wy;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        return mask;
    }

private:
    Display* display_;
};

class HotKeysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_NE(other_.get(), nullptr);
        EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
        ASSERT_EQ(InstallApplicationEventHandler(RecordPress, 1, &pressed, nullptr, &handler_),
                  noErr);
        gPressed.clear();
    }
    void TearDown() override {
        for (EventHotKeyRef key : keys_)
            EXPECT_EQ(UnregisterEventHotKey(key), noErr);
        RemoveEventHandler(handler_);
    }
    EventHotKeyRef Register(UInt32 modifiers, UInt32 id, OSStatus expected = noErr) {
        EventHotKeyRef key = nullptr;
        EXPECT_EQ(RegisterEventHotKey(kKeyJ, modifiers, {kSignature, id}, nullptr, 0, &key),
                  expected);
        if (key)
            keys_.push_back(key);
        return key;
    }
    bool WaitPressed(UInt32 id) {
        return PXTestWaitFor([&] {
            for (UInt32 p : gPressed)
                if (p == id)
                    return true;
            return false;
        });
    }
    KeyCode KeyJ() const { return KeyCode(PXXKeyCodeForVirtualKey(kKeyJ)); }
    // Turns a lock key on or off (it toggles on each tap).
    void SetLock(KeySym sym, unsigned bit, bool on) {
        if (((other_.LockState() & bit) != 0) != on)
            other_.Tap(other_.Code(sym));
        ASSERT_EQ((other_.LockState() & bit) != 0, on);
    }

    OtherClient other_;
    ApplicationEventHandlerRef handler_ = nullptr;
    std::vector<EventHotKeyRef> keys_;
};

TEST_F(HotKeysTest, APressReachesTheApplicationWithAndWithoutTheLockKeys) {
    ASSERT_NE(KeyJ(), 0);
    Register(cmdKey | shiftKey, 101);
    Register(optionKey, 102);
    struct Case {
        bool caps, num;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caps " << c.caps << " num " << c.num);
        SetLock(XK_Caps_Lock, LockMask, c.caps);
        SetLock(XK_Num_Lock, Mod2Mask, c.num);
        gPressed.clear();
        other_.Chord({XK_Control_L, XK_Shift_L}, KeyJ());
        EXPECT_TRUE(WaitPressed(101));
        other_.Chord({XK_Alt_L}, KeyJ());
        EXPECT_TRUE(WaitPressed(102));
        // Another combination of the same key is not the hot key.
        other_.Chord({XK_Control_L}, KeyJ());
        Register(cmdKey, 999); // a marker registered after the stray press
        other_.Chord({XK_Control_L}, KeyJ());
        EXPECT_TRUE(WaitPressed(999));
        EXPECT_EQ(std::count(gPressed.begin(), gPressed.end(), 999u), 1);
        EXPECT_EQ(gPressed.size(), 3u);
        EXPECT_EQ(UnregisterEventHotKey(keys_.back()), noErr);
        keys_.pop_back();
    }
    SetLock(XK_Caps_Lock, LockMask, false);
    SetLock(XK_Num_Lock, Mod2Mask, false);
}

TEST_F(HotKeysTest, ACombinationHeldElsewhereIsRefusedAndFreeAgainOnceReleased) {
    Window root = DefaultRootWindow(other_.get());
    XGrabKey(other_.get(), KeyJ(), ControlMask | Mod1Mask, root, False, GrabModeAsync,
             GrabModeAsync);
    XSync(other_.get(), False);
    EXPECT_EQ(Register(cmdKey | optionKey, 201, eventHotKeyExistsErr), nullptr);
    // Registered twice by this program: the second is refused as well.
    ASSERT_NE(Register(cmdKey, 202), nullptr);
    EXPECT_EQ(Register(cmdKey, 203, eventHotKeyExistsErr), nullptr);
    // A key without an X counterpart.
    EXPECT_EQ(RegisterEventHotKey(52, cmdKey, {kSignature, 204}, nullptr, 0, nullptr), paramErr);
    EventHotKeyRef none = nullptr;
    EXPECT_EQ(RegisterEventHotKey(255, cmdKey, {kSignature, 204}, nullptr, 0, &none),
              eventHotKeyInvalidErr);
    XUngrabKey(other_.get(), KeyJ(), ControlMask | Mod1Mask, root);
    XSync(other_.get(), False);
    ASSERT_NE(Register(cmdKey | optionKey, 205), nullptr);
    other_.Chord({XK_Control_L, XK_Alt_L}, KeyJ());
    EXPECT_TRUE(WaitPressed(205));
}

// Num Lock moved to another modifier bit: the old grabs would miss a press
// made with Num Lock on, the new ones match it.
TEST_F(HotKeysTest, TheKeysAreGrabbedAnewWhenTheModifierMappingChanges) {
    Register(shiftKey | cmdKey, 301);
    Display* d = other_.get();
    XModifierKeymap* saved = XGetModifierMapping(d);
    ASSERT_NE(saved, nullptr);
    KeyCode num = other_.Code(XK_Num_Lock);
    ASSERT_NE(num, 0);
    XModifierKeymap* map = XGetModifierMapping(d);
    map = XDeleteModifiermapEntry(map, num, Mod2MapIndex);
    map = XInsertModifiermapEntry(map, num, Mod3MapIndex);
    UInt64 before = PXCountHotKeyRegrabs();
    ASSERT_EQ(XSetModifierMapping(d, map), MappingSuccess);
    XFreeModifiermap(map);
    XSync(d, False);
    EXPECT_TRUE(PXTestWaitFor([&] { return PXCountHotKeyRegrabs() > before; }));
    SetLock(XK_Num_Lock, Mod3Mask, true);
    other_.Chord({XK_Control_L, XK_Shift_L}, KeyJ());
    EXPECT_TRUE(WaitPressed(301));
    SetLock(XK_Num_Lock, Mod3Mask, false);
    EXPECT_EQ(XSetModifierMapping(d, saved), MappingSuccess);
    XFreeModifiermap(saved);
    XSync(d, False);
}

// Key presses are heard while another client holds the keyboard, as the
// program of a drag does, and only while the watch runs: once it stops, the
// display no longer sends them.
TEST_F(HotKeysTest, KeyPressesAreHeardWhileAnotherClientHoldsTheKeyboard) {
    constexpr UInt16 kSpaceBar = 49;
    Display* d = other_.get();
    ASSERT_EQ(
        XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime),
        GrabSuccess);
    static std::vector<UInt16> heard;
    heard.clear();
    ASSERT_EQ(PXStartRawKeyWatch([](UInt16 key, void*) { heard.push_back(key); }, nullptr), noErr);
    const KeyCode space = other_.Code(XK_space);
    XTestFakeKeyEvent(d, space, True, 0);
    XTestFakeKeyEvent(d, space, False, 0);
    XSync(d, False);
    EXPECT_TRUE(PXTestWaitFor([&] { return !heard.empty(); }));
    PXRunEventLoopFor(0); // what else came with it
    EXPECT_EQ(heard, std::vector<UInt16>{kSpaceBar}) << "each press once, no release";
    EXPECT_TRUE(PXRawKeyWatchRunning());
    PXStopRawKeyWatch();
    EXPECT_FALSE(PXRawKeyWatchRunning());
    // A press after the stop comes before the motion that follows it: the
    // motion is heard, the press is not.
    Point moved{};
    ASSERT_EQ(PXStartPointerMotionWatch([](void* p) { PXGetGlobalMouse(static_cast<Point*>(p)); },
                                        &moved),
              noErr);
    XTestFakeKeyEvent(d, space, True, 0);
    XTestFakeKeyEvent(d, space, False, 0);
    // The watch's selection reaches the server on the program's own
    // connection, in no fixed order with this client's requests: the motion
    // is sent again, a pixel aside, until it is heard.
    SInt16 x = 320;
    EXPECT_TRUE(PXTestWaitFor([&] {
        x = x == 320 ? 321 : 320;
        XTestFakeMotionEvent(d, -1, x, 123, 0);
        XSync(d, False);
        PXRunEventLoopFor(0.05);
        return moved.h == x && moved.v == 123;
    }));
    PXStopPointerMotionWatch();
    EXPECT_EQ(heard.size(), 1u) << "a press was heard after the watch stopped";
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
}

} // namespace

// The modifier keys held, read alone or with the pointer (whose answer of the
// same instant holds them, so that a pass asks the server once), follow each
// key as it is pressed and released, with the same bits either way.
TEST_F(HotKeysTest, ModifiersReadAloneOrWithThePointerFollowEachKey) {
    struct Case {
        KeySym key;
        UInt32 bit;
    } cases[] = {{XK_Shift_L, shiftKey},
                 {XK_Control_L, cmdKey},
                 {XK_Alt_L, optionKey},
                 {XK_Super_L, controlKey}};
    for (const Case& k : cases) {
        for (bool down : {true, false}) {
            XTestFakeKeyEvent(other_.get(), other_.Code(k.key), down, 0);
            XSync(other_.get(), False);
            const UInt32 want = down ? k.bit : 0;
            EXPECT_TRUE(PXTestWaitFor([&] { return (GetCurrentKeyModifiers() & k.bit) == want; }))
                << k.key << " read alone, down " << down;
            EXPECT_TRUE(PXTestWaitFor([&] {
                EventModifiers withPointer = 0;
                return PXGetMouseAndModifiers(nullptr, &withPointer) &&
                       (withPointer & k.bit) == want &&
                       GetCurrentKeyModifiers() == UInt32(withPointer & ~btnState);
            })) << k.key
                << " read with the pointer, down " << down;
        }
    }
}
