// The helper's start-up splash on the test display: the panel centred on the
// main screen with the program's animation frames and logo, stepping through
// the frames for its time and then removed; a panel without images where the
// program's bundle is missing; the dock's events during the animation.
#include "companions/helper/Helper.h"
#include "companions/helper/HelperSplash.h"
#include "platform/resources/Bundle.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

const std::string kHelperBundle =
    std::string(PX_BUNDLE_DIR) + "/Contents/Resources/Pelorix Helper.app";

// The middle of the animation frame and a point of the bare panel, in the
// window's top-left coordinates.
constexpr int kFrameMiddleX = 160, kFrameMiddleY = 154;
constexpr int kPanelX = 12, kPanelY = 300;

bool Grey(UInt32 rgb, int most) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r == g && g == b && r <= most;
}

bool Bright(UInt32 rgb) {
    return (rgb >> 16 & 0xFF) > 180 && (rgb >> 8 & 0xFF) > 180 && (rgb & 0xFF) > 180;
}

class HelperSplashTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PXTestDisplayIsThere()); }
    void TearDown() override {
        helper::HandleHideSplash();
        PXSetBundlePath(nullptr);
    }
    // The splash's X window once the X server shows it.
    unsigned long ShownSplash() {
        WindowRef window = helper::SplashWindow();
        EXPECT_NE(window, nullptr);
        const unsigned long xid = window ? PXGetNativeWindowFromWindowRef(window) : 0;
        EXPECT_TRUE(PXTestWaitFor([&] {
            PXXWindowInfo info{};
            return xid && PXQueryXWindow(xid, &info) && info.mapped;
        })) << "the splash is not shown";
        return xid;
    }
    // Waits until the pixel satisfies the test.
    static bool PixelBecomes(unsigned long xid, int x, int y, bool (*test)(UInt32)) {
        UInt32 rgb = 0;
        return PXTestWaitFor([&] {
            PXSyncDisplay();
            return PXReadXWindowPixel(xid, x, y, &rgb) && test(rgb);
        });
    }
};

} // namespace

TEST_F(HelperSplashTest, ThePanelIsCentredAnimatesForItsTimeAndThenGoes) {
    // The helper runs from its bundle inside the program's.
    PXSetBundlePath(kHelperBundle.c_str());
    const double start = 1000;
    ASSERT_TRUE(helper::HandleShowSplash(CFSTR("5.0"), start));
    const unsigned long xid = ShownSplash();
    PXXWindowInfo info{};
    ASSERT_TRUE(PXQueryXWindow(xid, &info));
    EXPECT_EQ(info.width, helper::kSplashWidth);
    EXPECT_EQ(info.height, helper::kSplashHeight);
    Rect screen;
    GetQDGlobalsScreenBitsBounds(&screen);
    EXPECT_NEAR(info.x + info.width / 2, (screen.left + screen.right) / 2, 1);
    EXPECT_NEAR(info.y + info.height / 2, (screen.top + screen.bottom) / 2, 1);

    // The frame's bright middle over the dark panel.
    EXPECT_TRUE(PixelBecomes(xid, kFrameMiddleX, kFrameMiddleY, Bright));
    EXPECT_TRUE(PixelBecomes(xid, kPanelX, kPanelY, [](UInt32 rgb) { return Grey(rgb, 60); }));

    // Every step within the time shows the next frame, around and around;
    // showing it again meanwhile does not start the time anew.
    const int expected[] = {1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5};
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        if (step == 6) {
            EXPECT_FALSE(helper::HandleShowSplash(CFSTR("5.0"), start + 0.6));
        }
        ASSERT_TRUE(helper::DoAnimation(start + step * helper::kSplashStepSeconds));
        EXPECT_EQ(helper::SplashFrame(), expected[step - 1]);
    }
    EXPECT_TRUE(helper::SplashAnimating());
    EXPECT_FALSE(helper::DoAnimation(start + helper::kSplashSeconds + 0.05));

    helper::HandleHideSplash();
    EXPECT_EQ(helper::SplashWindow(), nullptr);
    EXPECT_FALSE(helper::SplashAnimating());
    EXPECT_TRUE(PXTestWaitFor([] { return !PXTestFindShownWindow(getpid(), "Pelorix"); }))
        << "the splash is still shown";
}

TEST_F(HelperSplashTest, WithoutTheProgramsBundleThePanelShowsWithoutImages) {
    // A helper that is not inside the program's bundle finds no images.
    PXSetBundlePath(PX_SOURCE_DIR);
    ASSERT_TRUE(helper::HandleShowSplash(nullptr, 0));
    const unsigned long xid = ShownSplash();
    EXPECT_TRUE(
        PixelBecomes(xid, kFrameMiddleX, kFrameMiddleY, [](UInt32 rgb) { return Grey(rgb, 60); }));
    EXPECT_TRUE(helper::DoAnimation(0.1));
}

namespace {

// One of the dock's events to the helper, as its handler gets it.
OSErr SendToHelper(AEEventClass eventClass, AEEventID id) {
    AppleEvent event = {typeNull, nullptr};
    OSErr err = AECreateAppleEvent(eventClass, id, nullptr, kAutoGenerateReturnID,
                                   kAnyTransactionID, &event);
    if (err == noErr)
        err = helper::AppAppleEventHandler(&event, nullptr, SRefCon(id));
    AEDisposeDesc(&event);
    return err;
}

constexpr AEEventClass kCoreEvents = FourCC("aevt");
constexpr AEEventID kQuit = FourCC("quit");

bool gLoopStopped = false;
void StopLoop(EventLoopTimerRef, void*) {
    gLoopStopped = true;
    QuitApplicationEventLoop();
}

} // namespace

TEST_F(HelperSplashTest, EventsDuringTheAnimation) {
    PXSetBundlePath(kHelperBundle.c_str());
    // Stopping the splash removes it at once.
    ASSERT_EQ(SendToHelper(kHelperEventClass, kHelperStartSplash), noErr);
    ASSERT_TRUE(helper::SplashAnimating());
    ASSERT_EQ(SendToHelper(kHelperEventClass, kHelperStopSplash), noErr);
    EXPECT_FALSE(helper::SplashAnimating());
    EXPECT_EQ(helper::SplashWindow(), nullptr);

    // A second quit during the animation quits at once, without the splash.
    ASSERT_EQ(SendToHelper(kHelperEventClass, kHelperStartSplash), noErr);
    ASSERT_EQ(SendToHelper(kCoreEvents, kQuit), noErr);
    EXPECT_TRUE(helper::SplashAnimating()) << "the first quit waits for the splash";
    ASSERT_EQ(SendToHelper(kCoreEvents, kQuit), noErr);
    EXPECT_EQ(helper::SplashWindow(), nullptr);

    // One quit: the splash plays to its end, then the helper's loop ends.
    ASSERT_EQ(SendToHelper(kHelperEventClass, kHelperStartSplash), noErr);
    ASSERT_EQ(SendToHelper(kCoreEvents, kQuit), noErr);
    EventLoopTimerRef guard = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), kPXTestWaitSeconds, 0,
                                    NewEventLoopTimerUPP(StopLoop), nullptr, &guard),
              noErr);
    RunApplicationEventLoop();
    RemoveEventLoopTimer(guard);
    EXPECT_FALSE(gLoopStopped) << "the quit never ended the helper's loop";
    EXPECT_FALSE(helper::SplashAnimating());
    EXPECT_EQ(helper::SplashWindow(), nullptr);
}
