// The screen-corner hot spots on the test display (one 1280 x 1024 screen):
// the pointer moved through XTest into a place with an action fires it once,
// after the rest time; anywhere else nothing fires and the watch stops
// stepping once the pointer rests.
#include "app/DockApp.h"
#include "app/PXHotSpots.h"
#include "foundation/PXScreens.h"
#include "platform/events/Events.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace {

constexpr UInt8 kHideAllDocks = 2;

class HotSpotsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(BuildDesktopRegion(), noErr);
        saved_ = gPrefs;
        gPrefs.HotCornerSwitchDelay = 0;
        gPrefs.AllowHotSpotActivationWithMouseButtonDown = 0;
        gPrefs.UseSounds = 0;
        gPrefs.DocksHidden = 0;
        Move(640, 512);
    }
    void TearDown() override {
        if (!display_)
            return; // the set-up failed before it changed anything
        Move(640, 512);
        for (UInt8* action : Actions())
            *action = 0;
        if (app_)
            app_->UpdateHotSpotWatch();
        delete app_;
        gPrefs.HotCornerSwitchDelay = saved_.HotCornerSwitchDelay;
        gPrefs.DocksHidden = saved_.DocksHidden;
        gPrefs.UseSounds = saved_.UseSounds;
        XCloseDisplay(display_);
    }
    static std::vector<UInt8*> Actions() {
        return {&gPrefs.TopLeftHotspotAction,     &gPrefs.TopRightHotspotAction,
                &gPrefs.BottomRightHotspotAction, &gPrefs.BottomLeftHotspotAction,
                &gPrefs.TopHotspotAction,         &gPrefs.RightHotspotAction,
                &gPrefs.BottomHotspotAction,      &gPrefs.LeftHotspotAction};
    }
    void Move(int h, int v) {
        XTestFakeMotionEvent(display_, -1, h, v, 0);
        XSync(display_, False);
    }
    void Watch() {
        app_ = new TPelorixApp;
        app_->UpdateHotSpotWatch();
        ASSERT_TRUE(PXPointerMotionWatchRunning());
    }
    // The pointer moved and the watch has stepped until the pointer rests
    // with nothing to time.
    bool WaitSettled() {
        return PXTestWaitFor([&] { return app_->IsRunning(); }) &&
               PXTestWaitFor([&] { return !app_->IsRunning(); });
    }

    Display* display_ = nullptr;
    PrefsRecord saved_;
    TPelorixApp* app_ = nullptr;
};

TEST_F(HotSpotsTest, APlaceWithAnActionFiresWhereThePointerRests) {
    struct Case {
        int spot; // index into Actions()
        int h, v;
        bool fires;
    } cases[] = {
        {0, 0, 0, true},        {0, 1, 1, true},      {0, 2, 2, false},  {1, 1279, 0, true},
        {2, 1278, 1022, true},  {3, 0, 1023, true},   {4, 640, 0, true}, {4, 640, 1, false},
        {5, 1279, 512, true},   {6, 640, 1023, true}, {7, 0, 512, true}, {7, 1, 512, false},
        {0, 1279, 1023, false}, // another corner, without an action
    };
    gPrefs.TopLeftHotspotAction = kHideAllDocks;
    Watch();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.spot + 1 << " at " << c.h << "," << c.v);
        for (UInt8* action : Actions())
            *action = 0;
        *Actions()[size_t(c.spot)] = kHideAllDocks;
        gPrefs.DocksHidden = 0;
        app_->UpdateHotSpotWatch();
        Move(c.h, c.v);
        if (c.fires) {
            EXPECT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden != 0; }));
        } else {
            EXPECT_TRUE(WaitSettled());
            EXPECT_FALSE(gPrefs.DocksHidden);
        }
        EXPECT_TRUE(PXTestWaitFor([&] { return !app_->IsRunning(); }));
        Move(640, 512);
        EXPECT_TRUE(WaitSettled());
    }
}

// Resting in the corner fires once; it fires again only after the pointer
// has left and come back.
TEST_F(HotSpotsTest, ACornerFiresOncePerVisit) {
    gPrefs.TopLeftHotspotAction = 8; // toggle dock hiding
    Watch();
    Move(0, 0);
    ASSERT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden != 0; }));
    EXPECT_TRUE(PXTestWaitFor([&] { return !app_->IsRunning(); }))
        << "fired and at rest: nothing is timed";
    Move(1, 0);
    EXPECT_TRUE(WaitSettled());
    EXPECT_TRUE(gPrefs.DocksHidden) << "moving within the corner does not fire again";
    Move(640, 512);
    EXPECT_TRUE(WaitSettled());
    Move(0, 0);
    EXPECT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden == 0; }));
}

// The hot spots rest while any program tracks a menu or another program's
// full-screen window is in front; the program learns both from the display.
// Here the test's own connection is the other program, and stands in for the
// window manager in naming the active window and its full-screen state.
TEST_F(HotSpotsTest, OtherProgramsMenusAndFullScreenWindowsQuietTheHotSpots) {
    app_ = new TPelorixApp;
    Display* d = display_;
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    auto makeWindow = [&](bool overrideRedirect, const char* type) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect;
        Window w = XCreateWindow(d, DefaultRootWindow(d), 10, 10, 50, 50, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        Atom typeAtom = atom(type);
        XChangeProperty(d, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&typeAtom), 1);
        XMapWindow(d, w);
        XSync(d, False);
        return w;
    };
    auto tracked = [] { return gMenuBeingTracked == true; };
    auto notTracked = [] { return gMenuBeingTracked == false; };
    struct MenuCase {
        const char* type;
        bool overrideRedirect;
        bool tracks;
        bool destroyed; // ends by going away while shown
    } menus[] = {
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true, false},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", true, true, false},
        {"_NET_WM_WINDOW_TYPE_MENU", true, true, false},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true, true},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", true, false, false},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", false, false, false}, // a managed window
    };
    for (const MenuCase& c : menus) {
        SCOPED_TRACE(testing::Message() << c.type << (c.overrideRedirect ? " unmanaged" : "")
                                        << (c.destroyed ? " destroyed" : ""));
        ASSERT_TRUE(PXTestWaitFor(notTracked));
        Window w = makeWindow(c.overrideRedirect, c.type);
        if (c.tracks) {
            EXPECT_TRUE(PXTestWaitFor(tracked)) << "the menu was not seen";
        } else {
            // A menu shown and closed after it: tracking ends with that menu.
            Window probe = makeWindow(true, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
            EXPECT_TRUE(PXTestWaitFor(tracked));
            XDestroyWindow(d, probe);
            XSync(d, False);
        }
        if (c.destroyed) {
            XDestroyWindow(d, w);
        } else {
            XUnmapWindow(d, w);
        }
        XSync(d, False);
        EXPECT_TRUE(PXTestWaitFor(notTracked)) << "still tracked once closed";
        if (!c.destroyed)
            XDestroyWindow(d, w);
    }

    const Window root = DefaultRootWindow(d);
    auto activate = [&](Window w) {
        XChangeProperty(d, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&w), 1);
        XSync(d, False);
    };
    auto setFullScreen = [&](Window w, bool on) {
        Atom state = atom("_NET_WM_STATE_FULLSCREEN");
        XChangeProperty(d, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), on ? 1 : 0);
        XSync(d, False);
    };
    auto hidden = [] { return gMenuBarHidden && IsScreenSaverRunning(); };
    auto shown = [] { return !gMenuBarHidden && !IsScreenSaverRunning(); };
    Window game = makeWindow(false, "_NET_WM_WINDOW_TYPE_NORMAL");
    Window editor = makeWindow(false, "_NET_WM_WINDOW_TYPE_NORMAL");
    ASSERT_TRUE(shown()) << "the test session has no screen saver";
    setFullScreen(game, true);
    activate(editor);
    activate(game);
    EXPECT_TRUE(PXTestWaitFor(hidden)) << "a full-screen window in front";
    activate(editor);
    EXPECT_TRUE(PXTestWaitFor(shown)) << "a plain window in front";
    activate(game);
    EXPECT_TRUE(PXTestWaitFor(hidden)) << "the full-screen window in front again";
    setFullScreen(game, false);
    EXPECT_TRUE(PXTestWaitFor(shown)) << "the window in front left full screen";
    setFullScreen(game, true);
    EXPECT_TRUE(PXTestWaitFor(hidden)) << "the window in front went full screen";
    XDeleteProperty(d, root, atom("_NET_ACTIVE_WINDOW"));
    XSync(d, False);
    EXPECT_TRUE(PXTestWaitFor(shown)) << "no window in front";
    XDestroyWindow(d, game);
    XDestroyWindow(d, editor);
    XSync(d, False);
}

} // namespace
