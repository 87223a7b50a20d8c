// The About window: its version line names the build's date, its mail and
// web links (link controls) reach the desktop's handlers for their schemes
// when clicked (stand-ins registered as the defaults in the test's private
// XDG folders), and its picture turns into the bundle's movie when the
// bundle has one.
#include "foundation/PXGlobals.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layouts.h"
#include "scripting/PXScriptingTables.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "support/RecordingClient.h"
#include "support/SchemeHandlers.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr DialogItemIndex kCloseItem = 1, kVersionItem = 3;

fs::path Output(const std::string& scheme) {
    return fs::path(getenv("XDG_DATA_HOME")) / (scheme + "-handler-output.txt");
}

// The handlers are in place before anything asks the desktop for
// applications, since the list of applications is read once.
class AboutWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* scheme : {"mailto", "https"})
            ASSERT_TRUE(PXTestInstallSchemeHandler(scheme, std::string("pxtest-") + scheme,
                                                   Output(scheme)));
    }
    void SetUp() override { ASSERT_TRUE(PXTestDisplayIsThere()); }
    void TearDown() override {
        if (TDialogWindow* about = TDialogWindow::Find(FourCC("cABT")))
            about->Close();
        PXSetAlertResponder(nullptr, nullptr);
    }
};

// What the About window showed when it opened, and the item the test
// presses in it before it closes it.
struct Press {
    DialogItemIndex item;
    std::vector<std::string> texts;
    int alerts = 0;
};

DialogItemIndex PressItem(const PXAlertRequest& request, void* context) {
    auto* press = static_cast<Press*>(context);
    if (request.kind != kPXDialogRequest) {
        ++press->alerts;
        return 1;
    }
    if (!press->texts.empty())
        return kCloseItem;
    press->texts = request.itemTexts;
    return press->item;
}

std::string ReadOutput(const std::string& scheme) {
    std::string got;
    PXTestWaitFor([&] {
        std::ifstream in(Output(scheme));
        return std::getline(in, got) && !got.empty();
    });
    return got;
}

TEST_F(AboutWindowTest, LinksReachTheDesktopsHandlersAndTheVersionNamesTheBuildDate) {
    Press press{kCloseItem, {}, 0};
    PXSetAlertResponder(PressItem, &press);
    ASSERT_EQ(ShowAboutWindow(), noErr);
    ASSERT_GE(press.texts.size(), size_t(kVersionItem));
    const std::string& version = press.texts[kVersionItem - 1];
    EXPECT_NE(version.find(std::string(", built ") + PX_BUILD_DATE), std::string::npos) << version;
    PXSetAlertResponder(nullptr, nullptr);

    // The links are link controls, clicked as a person clicks them.
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(ShowAboutWindow(), noErr);
    ASSERT_TRUE(PXTestWaitFor(
        [] { return PXDialogIsActive(TDialogWindow::Find(FourCC("cABT"))->GetDialog()); }));
    struct Case {
        PaneIDT pane;
        const char* scheme;
        const char* address;
    } cases[] = {
        {FourCC("Emai"), "mailto", "mailto:pelorix@orrinworks.example"},
        {FourCC("WebS"), "https", "https://pelorix.orrinworks.example/"},
    };
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        fs::remove(Output(c.scheme));
        TURLControl* link = FindAboutWindowLink(c.pane);
        ASSERT_NE(link, nullptr);
        Rect r{};
        ASSERT_TRUE(PXTestWaitFor([&] { return PXGetPaneGlobalRect(link, &r); }));
        XTestFakeMotionEvent(display, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        EXPECT_EQ(ReadOutput(c.scheme), c.address);
    }
    XCloseDisplay(display);
}

// A bundle beside the program's own with all of its resources, and with the
// About movie when asked for: a second of solid magenta frames, then a second
// of green ones.
fs::path BundleWithMovie(bool movie) {
    const fs::path bundle = fs::path(getenv("XDG_DATA_HOME")) / (movie ? "movie.app" : "still.app");
    const fs::path resources = bundle / "Contents" / "Resources";
    fs::remove_all(bundle);
    fs::create_directories(resources);
    const fs::path real(PX_BUNDLE_DIR);
    fs::create_symlink(real / "Contents" / "Info.plist", bundle / "Contents" / "Info.plist");
    for (const fs::directory_entry& entry : fs::directory_iterator(real / "Contents" / "Resources"))
        fs::create_symlink(entry.path(), resources / entry.path().filename());
    if (movie) {
        constexpr int kWidth = 64, kHeight = 48, kFrames = 10;
        std::ofstream out(resources / "About Movie.mov", std::ios::binary);
        out << "YUV4MPEG2 W" << kWidth << " H" << kHeight << " F10:1 Ip A1:1 C420\n";
        for (int frame = 0; frame < 2 * kFrames; ++frame) {
            const bool magenta = frame < kFrames;
            out << "FRAME\n";
            out << std::string(kWidth * kHeight, char(magenta ? 105 : 145))     // Y
                << std::string(kWidth * kHeight / 4, char(magenta ? 212 : 54))  // U
                << std::string(kWidth * kHeight / 4, char(magenta ? 234 : 34)); // V
        }
    }
    return bundle;
}

// How many of the window's pixels on the X server have a colour near the
// given one (0xRRGGBB).
int PixelsNear(unsigned long xid, UInt32 colour) {
    constexpr int kTolerance = 60;
    return PXTestPixelsNear(PXTestWindowPixels(xid), colour, kTolerance);
}

// The picture shows first; five seconds later the movie plays in its place
// when the bundle has one, its picture moving on as it plays; without one
// the picture stays.
TEST_F(AboutWindowTest, ThePictureTurnsIntoTheBundlesMovie) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    constexpr UInt32 kMagenta = 0xFF00FF, kGreen = 0x00FF00; // the test movie
    constexpr UInt32 kLogoRed = 0xF07060;                    // the first square of the logo
    constexpr int kShownPixels = 300;
    for (bool movie : {false, true}) {
        SCOPED_TRACE(movie ? "with a movie" : "without a movie");
        PXSetBundlePath(BundleWithMovie(movie).c_str());
        ASSERT_EQ(ShowAboutWindow(), noErr);
        ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "About Pelorix"); }));
        const unsigned long xid = PXTestFindShownWindow(getpid(), "About Pelorix");
        EXPECT_TRUE(PXTestWaitFor([&] { return PixelsNear(xid, kLogoRed) >= kShownPixels; }))
            << "the picture shows first";
        EXPECT_LT(PixelsNear(xid, kMagenta), kShownPixels) << "the movie showed before its time";
        if (movie) {
            EXPECT_TRUE(PXTestWaitFor([&] { return PixelsNear(xid, kMagenta) >= kShownPixels; }));
            EXPECT_TRUE(PXTestWaitFor([&] { return PixelsNear(xid, kGreen) >= kShownPixels; }))
                << "the movie's picture never moved on";
        }
        TDialogWindow::Find(FourCC("cABT"))->Close();
        PXSetBundlePath(nullptr);
    }
}

// A recording client hears the user open the About window, bring it to the
// front from behind the Open Location window, and close it.
TEST_F(AboutWindowTest, OpeningSelectingAndClosingAreRecorded) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    const std::string socket = PXAEListeningPath();
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(socket, "4")) << "the recorder says it records";
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    ASSERT_EQ(ShowAboutWindow(), noErr);
    ASSERT_EQ(ShowOpenLocationWindow(), noErr);
    TDialogWindow* about = TDialogWindow::Find(FourCC("cABT"));
    TDialogWindow* location = TDialogWindow::Find(FourCC("cLOC"));
    ASSERT_TRUE(about && location);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXDialogIsActive(location->GetDialog()); }));
    ASSERT_EQ(ShowAboutWindow(), noErr); // brings the open one to the front
    ASSERT_TRUE(PXTestWaitFor([&] { return PXDialogIsActive(about->GetDialog()); }));
    about->Close();
    location->Close();
    const char* expected[] = {"open type(cABT)", "open type(cLOC)", "select type(cABT)",
                              "close type(cABT)"};
    for (const char* line : expected)
        ASSERT_TRUE(recorder.WaitForLine(line)) << line << " in:\n" << recorder.printed;
    PXAEStopListening();
}

} // namespace
