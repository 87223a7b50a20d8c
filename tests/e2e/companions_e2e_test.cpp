// The companions as the user meets them, run by the real program under the
// test display: the desktop trash showing the trash's state, emptying it
// through its menu and taking files dragged onto it from another program,
// the helper's badge scripts, its relaunching of the program, and the refusal
// of events from anyone but the companions' own partner.
#include "support/AccessibleWindows.h"
#include "support/HelperWindowProgram.h"
#include "support/PointerDrags.h"
#include "support/ProgramHome.h"
#include "support/RecordingClient.h"
#include "support/TestDisk.h"
#include "support/TestEnvironment.h"

#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(30);

const std::string kPXEvent =
    std::string(PX_BUNDLE_DIR).substr(0, std::string(PX_BUNDLE_DIR).rfind('/')) + "/bin/pxevent";

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The visible window whose name matches the pattern; empty when none shows
// within the bound.
std::string WaitWindow(const std::string& pattern) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        std::string id =
            FirstLine(PXTestRunCommand({"xdotool", "search", "--onlyvisible", "--name", pattern}));
        if (!id.empty())
            return id;
        Pause();
    }
    return "";
}

std::string WindowName(const std::string& id) {
    return FirstLine(PXTestRunCommand({"xdotool", "getwindowname", id}));
}

bool WaitWindowName(const std::string& id, const std::string& name) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        if (WindowName(id) == name)
            return true;
        Pause();
    }
    return false;
}

// The pids of the processes running the executable.
std::vector<pid_t> ProcessesOf(const std::string& executable) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::error_code ec;
        fs::path exe = fs::read_symlink(e.path() / "exe", ec);
        if (ec || exe.string() != executable)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string pid, name, state;
        if (stat >> pid >> name >> state && state != "Z")
            pids.push_back(pid_t(std::stoi(e.path().filename().string())));
    }
    return pids;
}

// Gone or only waiting to be reaped by someone else.
bool WaitGone(pid_t pid) {
    auto end = Clock::now() + kBound;
    while (Clock::now() < end) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidField, name, state;
        if (!(stat >> pidField >> name >> state) || state == "Z")
            return true;
        Pause();
    }
    return false;
}

const std::string kTrashExecutable = std::string(PX_BUNDLE_DIR) +
                                     "/Contents/Resources/Pelorix Trash.app/Contents/MacOS/"
                                     "Pelorix Trash";

const std::string kHelperExecutable = std::string(PX_BUNDLE_DIR) +
                                      "/Contents/Resources/Pelorix Helper.app/Contents/MacOS/"
                                      "Pelorix Helper";

class CompanionsE2ETest : public ::testing::Test {
protected:
    explicit CompanionsE2ETest(const char* name = "companions") : home_(name) {}

    void StartProgram(const std::string& extraPrefs = "", const std::string& program = kPXProgram) {
        home_.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                         "<key>AskedAboutVersionChecking</key><true/>" +
                         extraPrefs);
        program_ = home_.Start(program);
        ASSERT_TRUE(home_.WaitReady(program_));
    }
    // The program on the accessibility bus: its asking alert and its menu
    // strip are both titled "Pelorix", and only the alert's role tells them
    // apart (a key typed before the alert shows goes elsewhere).
    void StartProgramOnTheBus() {
        ASSERT_GE(atspi_init(), 0);
        setenv("NO_AT_BRIDGE", "0", 1);
        StartProgram();
        setenv("NO_AT_BRIDGE", "1", 1);
    }
    fs::path TrashFiles() const { return home_.Data() / "Trash" / "files"; }
    // Sends the program a script command through its event socket.
    void Script(const std::string& command) {
        std::ifstream lock(home_.Lock());
        std::string socket;
        std::getline(lock, socket);
        std::getline(lock, socket);
        int status = -1;
        const std::string out =
            PXTestRunCommand({PXTestEventClientPath(), "--socket", socket, command}, {}, &status);
        EXPECT_EQ(status, 0) << command << ": " << out;
    }
    // pxevent sending a raw event to the process as a stranger would: its
    // exit status, and what it printed.
    int SendAsStranger(pid_t pid, const std::vector<std::string>& event, std::string* out) {
        std::vector<std::string> args = {kPXEvent, "--pid", std::to_string(pid)};
        args.insert(args.end(), event.begin(), event.end());
        int status = -1;
        *out = PXTestRunCommand(
            args, {"XDG_RUNTIME_DIR=" + (home_.Config().parent_path() / "runtime").string()},
            &status);
        return status;
    }
    // The companion of the executable started by the program (a child of
    // nobody here); 0 while none runs.
    pid_t Companion(const std::string& executable) const {
        for (pid_t pid : ProcessesOf(executable)) {
            std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
            std::string all((std::istreambuf_iterator<char>(environ)), {});
            if (all.find("XDG_DATA_HOME=" + home_.Data().string()) != std::string::npos)
                return pid;
        }
        return 0;
    }

    ProgramHome home_;
    pid_t program_ = 0;
};

// The colours over the window's icon, sampled on a grid.
std::vector<UInt32> IconPixels(const std::string& window) {
    std::vector<UInt32> pixels;
    const unsigned long xid = std::stoul(window);
    EXPECT_TRUE(PXToolkitInit());
    PXSyncDisplay();
    for (int y = 4; y < 52; y += 3)
        for (int x = 4; x < 52; x += 3) {
            UInt32 rgb = 0;
            EXPECT_TRUE(PXReadXWindowPixel(xid, x, y, &rgb)) << x << ", " << y;
            pixels.push_back(rgb);
        }
    return pixels;
}

// A window of the test's helper program that drags a file.
constexpr char kSourceTitle[] = "drag source";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

TEST_F(CompanionsE2ETest, DesktopTrashShowsTheTrashAndEmptiesItThroughItsMenu) {
    StartProgramOnTheBus();
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";

    PXTestPutInTrash(home_.Data() / "Trash", "letter.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (1 item)"));

    // Its menu's first item asks the program to empty the trash; the
    // program asks first, and its default button empties.
    PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "click", "3"});
    ASSERT_FALSE(WaitWindow("^$").empty()) << "no menu opened";
    PXTestRunCommand({"xdotool", "key", "Down", "Return"});
    ASSERT_TRUE(PXTestWaitFor([&] { return ProgramAlertShown(program_); }))
        << "the program did not ask first";
    PXTestRunCommand({"xdotool", "key", "Return"});
    EXPECT_TRUE(WaitWindowName(window, "Trash (empty)"));
    EXPECT_TRUE(fs::is_empty(TrashFiles()));
}

// The desktop trash's Preferences asks the program for the trash's
// settings: the preferences window opens on its trash page, whose name is
// its title.
TEST_F(CompanionsE2ETest, TheDesktopTrashsPreferencesOpenThePreferencesOnTheTrashPage) {
    StartProgram();
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "click", "3"});
    ASSERT_FALSE(WaitWindow("^$").empty()) << "no menu opened";
    PXTestRunCommand({"xdotool", "key", "Up", "Return"}); // the last item
    EXPECT_FALSE(WaitWindow("^Trash$").empty()) << "no preferences window on the trash page";
}

namespace {

const std::string kHoldForMenu = "<key>ShowContextualMenuOnClickAndHold</key><true/>"
                                 "<key>ContextualMenuShowDelay</key><integer>20</integer>";

// Whether the companion shows a window besides the trash (its menu).
bool CompanionMenuShown(pid_t companion, const std::string& window) {
    std::istringstream ids(PXTestRunCommand(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(companion)}));
    for (std::string id; std::getline(ids, id);)
        if (id != window)
            return true;
    return false;
}

// A press on a locked trash dragged out of the window, held, then the other
// button pressed too: the companion answers that press with its menu only
// after it has handled every move before it, so the window's place, read
// from X at each step and at every look until the menu shows, is its place
// while the drag was held (the button is still down, so nothing has put it
// back yet).
void DragLockedWhileHeld(const std::string& window, pid_t companion) {
    const unsigned long xid = std::stoul(window);
    PXXWindowInfo before{};
    ASSERT_TRUE(PXQueryXWindow(xid, &before));
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    int looks = 0, moves = 0;
    auto lookAtPlace = [&] {
        PXXWindowInfo now{};
        ++looks;
        if (PXQueryXWindow(xid, &now) && (now.x != before.x || now.y != before.y))
            ++moves;
    };
    const int x = before.x + 20, y = before.y + 20, outside = before.x + before.width + 30;
    // Past the slop at once, before holding still would open the menu.
    constexpr int kPastSlop = 4, kSteps = 8;
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeMotionEvent(display, -1, x + kPastSlop, y, 0);
    for (int step = 1; step <= kSteps; ++step) {
        XTestFakeMotionEvent(display, -1, x + (outside - x) * step / kSteps, y, 0);
        XSync(display, False);
        lookAtPlace();
    }
    XTestFakeButtonEvent(display, 3, True, 0);
    XSync(display, False);
    EXPECT_TRUE(PXTestWaitFor([&] {
        lookAtPlace();
        return CompanionMenuShown(companion, window);
    })) << "the other button opened no menu while the drag was held";
    lookAtPlace();
    PXTestRunCommand({"xdotool", "key", "Escape"});
    XTestFakeButtonEvent(display, 3, False, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_TRUE(PXTestWaitFor([&] { return !CompanionMenuShown(companion, window); }));
    EXPECT_GT(looks, kSteps);
    EXPECT_EQ(moves, 0) << "a locked window moved while the button was down";
}

// With the menu on holding the button: a press moved 42 pixels at once (a
// locked window's is dragged out and held), then a press held
// still. The first moves the window unless its place is locked; the second
// opens the menu (a window of the companion besides the trash) while the
// button is down, and a locked window still has its place after it.
void DragThenHold(const std::string& window, pid_t companion, bool locked) {
    ASSERT_NE(companion, 0);
    ASSERT_TRUE(PXToolkitInit());
    const unsigned long xid = std::stoul(window);
    PXXWindowInfo before{}, after{};
    ASSERT_TRUE(PXQueryXWindow(xid, &before));
    if (locked) {
        DragLockedWhileHeld(window, companion);
    } else {
        PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "mousedown", "1",
                          "mousemove_relative", "--", "2", "0", "mousemove_relative", "--", "40",
                          "0", "mouseup", "1"});
        EXPECT_TRUE(PXTestWaitFor([&] {
            return PXQueryXWindow(xid, &after) && after.x >= before.x + 30;
        })) << "the window did not follow the pointer";
    }
    PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "mousedown", "1"});
    EXPECT_TRUE(PXTestWaitFor([&] { return CompanionMenuShown(companion, window); }))
        << "holding the button opened no menu";
    PXTestRunCommand({"xdotool", "key", "Escape", "mouseup", "1"});
    if (locked) {
        ASSERT_TRUE(PXQueryXWindow(xid, &after));
        EXPECT_EQ(after.x, before.x) << "a locked window moved";
        EXPECT_EQ(after.y, before.y) << "a locked window moved";
    }
}

} // namespace

TEST_F(CompanionsE2ETest, HoldingTheDesktopTrashStillOpensItsMenuAndMovingFirstDragsIt) {
    StartProgram(kHoldForMenu);
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    DragThenHold(window, Companion(kTrashExecutable), false);
}

TEST_F(CompanionsE2ETest, ALockedDesktopTrashKeepsItsPlaceAndStillOpensItsMenu) {
    StartProgram(kHoldForMenu + "<key>LockDesktopTrashPosition</key><true/>");
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    DragThenHold(window, Companion(kTrashExecutable), true);
}

TEST_F(CompanionsE2ETest, ControlCommandDoubleClickOnTheFullDesktopTrashEmptiesIt) {
    StartProgramOnTheBus();
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    PXTestPutInTrash(home_.Data() / "Trash", "old.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (1 item)"));

    // Command is Ctrl here and Control is Super; the program asks first.
    PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "keydown",
                      "ctrl+super", "click", "--repeat", "2", "--delay", "80", "1", "keyup",
                      "ctrl+super"});
    ASSERT_TRUE(PXTestWaitFor([&] { return ProgramAlertShown(program_); }))
        << "the program did not ask first";
    PXTestRunCommand({"xdotool", "key", "Return"});
    EXPECT_TRUE(WaitWindowName(window, "Trash (empty)"));
    EXPECT_TRUE(fs::is_empty(TrashFiles()));
}

namespace {

// The window's place and size on the X server.
PXXWindowInfo OnServer(const std::string& window) {
    PXXWindowInfo info{};
    EXPECT_TRUE(PXToolkitInit());
    PXSyncDisplay();
    PXQueryXWindow(std::stoul(window), &info);
    return info;
}

// A monitor over the left part of the test display, in place of the whole
// screen, while it lives.
struct LeftMonitor {
    explicit LeftMonitor(int width, int height) {
        const std::string geometry =
            std::to_string(width) + "/100x" + std::to_string(height) + "/100+0+0";
        PXTestRunCommand({"xrandr", "--setmonitor", "pxtrash", geometry, "screen"}, {}, &status);
    }
    ~LeftMonitor() { PXTestRunCommand({"xrandr", "--delmonitor", "pxtrash"}); }
    int status = -1;
};

const fs::path kResources = fs::path(PX_BUNDLE_DIR) / "Contents" / "Resources";

// The file's bytes as hexadecimal digits.
std::string HexOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string hex;
    static const char kDigits[] = "0123456789abcdef";
    for (int c; (c = in.get()) != EOF;) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The test display's width and height.
std::pair<int, int> DisplaySize() {
    std::istringstream size(PXTestRunCommand({"xdotool", "getdisplaygeometry"}));
    int width = 0, height = 0;
    size >> width >> height;
    return {width, height};
}

} // namespace

// Every desktop-trash setting a script changes reaches the running desktop
// trash at once, turning it off and on again brings it back with the
// settings of the moment, and a screen change has it place itself again.
TEST_F(CompanionsE2ETest, TrashSettingsAndScreenChangesReachTheRunningDesktopTrash) {
    StartProgram();
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    const PXXWindowInfo first = OnServer(window);

    Script("set DesktopTrashName to \"Bin\"");
    EXPECT_TRUE(WaitWindowName(window, "Bin (empty)"));
    Script("set ShowDesktopTrashName to false");
    EXPECT_TRUE(PXTestWaitFor([&] { return OnServer(window).height < first.height; }))
        << "the name still takes its room";
    const std::vector<UInt32> plain = IconPixels(window);
    Script("set DrawDesktopTrashDarkBackground to true");
    EXPECT_TRUE(PXTestWaitFor([&] { return IconPixels(window) != plain; }))
        << "no dark background drawn";
    // An icon of the user's takes the place of the empty trash's.
    const std::vector<UInt32> systemIcon = IconPixels(window);
    Script("set 'pETI' to icns($" + HexOf(kResources / "Plus.icns") + ")");
    EXPECT_TRUE(PXTestWaitFor([&] { return IconPixels(window) != systemIcon; }))
        << "the icon given is not drawn";
    const std::vector<UInt32> customIcon = IconPixels(window);

    // The screen shrinks to its left part: the trash goes to that part's
    // corner, its centre 80 pixels from the right edge as before.
    const auto [displayWidth, displayHeight] = DisplaySize();
    const int right = displayWidth, bottom = displayHeight; // lambdas capture these
    ASSERT_EQ(first.x + first.width / 2, right - 80);
    {
        LeftMonitor left(right / 2, bottom);
        ASSERT_EQ(left.status, 0);
        EXPECT_TRUE(PXTestWaitFor([&] {
            const PXXWindowInfo now = OnServer(window);
            return now.x + now.width / 2 == right / 2 - 80;
        })) << "the desktop trash stayed at "
            << OnServer(window).x;
    }
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo now = OnServer(window);
        return now.x + now.width / 2 == right - 80;
    })) << "the desktop trash did not come back";

    // Off, the companion quits; on again, it shows with the name it was given.
    const pid_t companion = Companion(kTrashExecutable);
    ASSERT_GT(companion, 0);
    Script("set ShowTrashOnDesktop to false");
    EXPECT_TRUE(WaitGone(companion));
    Script("set ShowTrashOnDesktop to true");
    const std::string again = WaitWindow("^Bin \\(empty\\)$");
    ASSERT_FALSE(again.empty()) << "the desktop trash did not return";
    EXPECT_TRUE(PXTestWaitFor([&] { return IconPixels(again) == customIcon; }))
        << "the returning trash lost its settings";
}

// The trash's page of the preferences, as a screen reader uses it: what is
// changed there reaches the running trash at once, and the defaults button
// brings back the standard settings and place.
TEST_F(CompanionsE2ETest, TheTrashPageOfThePreferencesChangesTheRunningTrash) {
    StartProgramOnTheBus();
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";
    Script("set 'pPAN' to 9");
    Script("open 'cPRF'");
    AtspiAccessible* box = nullptr;
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return (box = FindNamedInProgram(program_, "Draw a dark background", 12)); }));
    if (getenv("PX_SHOT"))
        PXTestRunCommand({"import", "-window", "root", getenv("PX_SHOT")});
    const PXXWindowInfo first = OnServer(window);
    const std::vector<UInt32> plain = IconPixels(window);
    ASSERT_TRUE(DoFirstAction(box));
    EXPECT_TRUE(PXTestWaitFor([&] { return IconPixels(window) != plain; }))
        << "no dark background drawn";
    // Unticked, the background goes again.
    ASSERT_TRUE(DoFirstAction(box));
    EXPECT_TRUE(PXTestWaitFor([&] { return IconPixels(window) == plain; }))
        << "the dark background stayed";
    g_object_unref(box);

    // The size slider dragged to 63 gives the trash a 64-pixel icon.
    AtspiAccessible* slider = nullptr;
    ASSERT_TRUE(
        PXTestWaitFor([&] { return (slider = FindNamedInProgram(program_, "Icon size", 12)); }));
    AtspiValue* value = atspi_accessible_get_value_iface(slider);
    ASSERT_TRUE(value && atspi_value_set_current_value(value, 63, nullptr));
    g_object_unref(value);
    g_object_unref(slider);
    EXPECT_TRUE(PXTestWaitFor([&] { return OnServer(window).width == first.width + 18; }))
        << OnServer(window).width;

    // Dragged away by the user, the trash tells the program its new place.
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    const PXXWindowInfo grown = OnServer(window);
    const int x = grown.x + grown.width / 2, y = grown.y + grown.height / 2;
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    for (int step = 1; step <= 10; ++step)
        XTestFakeMotionEvent(display, -1, x - 30 * step, y - 30 * step, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XCloseDisplay(display);
    ASSERT_TRUE(PXTestWaitFor([&] { return OnServer(window).x < grown.x - 200; }));

    // The defaults button brings the size back and the trash back to its
    // corner.
    AtspiAccessible* defaults = nullptr;
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return (defaults = FindNamedInProgram(program_, "Restore Defaults", 12)); }));
    ASSERT_TRUE(DoFirstAction(defaults));
    g_object_unref(defaults);
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo now = OnServer(window);
        return now.width == first.width && now.x == first.x && now.y == first.y;
    }));
}

TEST_F(CompanionsE2ETest, DesktopTrashDrawsTheFullIconWhileTheTrashHoldsItems) {
    // Without the count badge only the icon tells full from empty.
    StartProgram("<key>ShowNumberOfItemsInDesktopTrash</key><false/>");
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty());
    const std::vector<UInt32> empty = IconPixels(window);

    PXTestPutInTrash(home_.Data() / "Trash", "photo.png");
    ASSERT_TRUE(WaitWindowName(window, "Trash (full)"));
    EXPECT_NE(IconPixels(window), empty) << "the full icon is not drawn";

    fs::remove_all(home_.Data() / "Trash" / "files" / "photo.png");
    ASSERT_TRUE(WaitWindowName(window, "Trash (empty)"));
    EXPECT_EQ(IconPixels(window), empty) << "the empty icon is not drawn again";
}

TEST_F(CompanionsE2ETest, AFileDraggedOntoTheDesktopTrashGoesToTheTrash) {
    PXTestWindowManager windowManager;
    ASSERT_TRUE(windowManager.Start());
    StartProgram();
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty());

    const fs::path file = home_.Config().parent_path() / "home" / "report draft.txt";
    std::ofstream(file) << "draft";
    const fs::path out = home_.Config().parent_path() / "source.out";
    const pid_t source = PXSpawnQuietly({PXTestExecutable()},
                                        {std::string(PXHelperWindowVariable()) + "=" + kSourceTitle,
                                         "PX_HELPER_DRAG_FILE=" + file.string(),
                                         "PX_HELPER_DRAG_OUT=" + out.string()});
    ASSERT_GT(source, 0);
    unsigned long sourceWindow = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        return (sourceWindow = PXTestFindShownWindow(source, kSourceTitle));
    })) << "the drag source did not appear";
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(PXTestDragBetween(display, sourceWindow, std::stoul(window), out));
    XCloseDisplay(display);
    EXPECT_TRUE(PXTestWaitFor([&] { return ReadText(out) == "ended"; }));

    // The file is in the trash with its record of where it came from, and
    // the desktop trash says it holds it.
    const fs::path trash = home_.Data() / "Trash";
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(trash / "files" / "report draft.txt"); }));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadText(trash / "files" / "report draft.txt"), "draft");
    const std::string info = ReadText(trash / "info" / "report draft.txt.trashinfo");
    EXPECT_NE(info.find("Path=" + fs::path(file).parent_path().string() + "/report%20draft.txt"),
              std::string::npos)
        << info;
    EXPECT_TRUE(WaitWindowName(window, "Trash (1 item)"));
    kill(source, SIGTERM);
    waitpid(source, nullptr, 0);
}

// A disk mounted while the program runs: its trash, made after the disk
// came, is followed with the home trash; the disk's own entry of the trash
// menu empties only its trash; the disk going takes its items out of the
// count.
TEST_F(CompanionsE2ETest, AnotherDisksTrashIsFollowedAndEmptiedOnItsOwn) {
    PXTestDisk disk(home_.Config().parent_path() / "disk.img", home_.Home());
    ASSERT_TRUE(disk.Make());
    StartProgram("<key>ShowSeparateDisksInTrashContextualMenu</key><true/>"
                 "<key>ShowTrashWarning</key><false/>");
    const std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty()) << "the desktop trash did not appear";

    ASSERT_TRUE(disk.Mount());
    PXTestPutInTrash(disk.Trash(), "notes.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (1 item)")) << "the disk's trash is not followed";
    PXTestPutInTrash(home_.Data() / "Trash", "letter.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (2 items)"));

    // Empty Trash, then the disks' submenu: the home folder's disk first (the
    // highest number, seen first), this disk second.
    PXTestRunCommand({"xdotool", "mousemove", "--window", window, "20", "20", "click", "3"});
    ASSERT_FALSE(WaitWindow("^$").empty()) << "no menu opened";
    PXTestRunCommand(
        {"xdotool", "key", "--delay", "100", "Down", "Down", "Right", "Down", "Return"});
    EXPECT_TRUE(WaitWindowName(window, "Trash (1 item)"));
    EXPECT_TRUE(fs::is_empty(disk.Trash() / "files"));
    EXPECT_TRUE(fs::exists(TrashFiles() / "letter.txt")) << "the home trash was emptied too";

    PXTestPutInTrash(disk.Trash(), "draft.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (2 items)"));
    disk.Unmount();
    EXPECT_TRUE(WaitWindowName(window, "Trash (1 item)")) << "the disk went but not its items";
}

TEST_F(CompanionsE2ETest, TheHelpersSplashShowsAtTheStartAndGoesByItself) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    home_.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                     "<key>AskedAboutVersionChecking</key><true/>"
                     "<key>TriedToImportOldPrefs</key><true/>"
                     "<key>ShowSplashScreen</key><true/>");
    program_ = home_.Start();
    pid_t helper = 0;
    unsigned long splash = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        if (!helper)
            helper = Companion(kHelperExecutable);
        return helper && (splash = PXTestFindShownWindow(helper, "Pelorix"));
    })) << "the helper showed no splash";
    PXXWindowInfo info{};
    ASSERT_TRUE(PXQueryXWindow(splash, &info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 424);
    EXPECT_TRUE(home_.WaitReady(program_));
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestFindShownWindow(helper, "Pelorix"); }))
        << "the splash stayed";
}

TEST_F(CompanionsE2ETest, EventsFromStrangersAreRefusedOnBothSides) {
    StartProgram();
    std::string window = WaitWindow("^Trash \\(empty\\)$");
    ASSERT_FALSE(window.empty());
    pid_t companion = Companion(kTrashExecutable);
    ASSERT_GT(companion, 0);

    // A process that is not the program cannot tell the trash it is full...
    std::string out;
    EXPECT_EQ(SendAsStranger(companion, {"DokT", "Tras", "{Tras: true, TNum: 7}"}, &out), 1);
    EXPECT_NE(out.find("-10004"), std::string::npos) << out;
    EXPECT_EQ(WindowName(window), "Trash (empty)");
    // ...nor, posing as a companion, hand the program a badge count or ask it
    // to empty the trash.
    EXPECT_EQ(
        SendAsStranger(program_, {"DokH", "Chan", "{----: \"org.example.Mail\", AUMC: 5}"}, &out),
        1);
    EXPECT_NE(out.find("-10004"), std::string::npos) << out;
    PXTestPutInTrash(home_.Data() / "Trash", "kept.txt");
    ASSERT_TRUE(WaitWindowName(window, "Trash (1 item)"));
    EXPECT_EQ(SendAsStranger(program_, {"DokT", "ETra", "{SDel: false, NoDl: true}"}, &out), 1);
    EXPECT_TRUE(fs::exists(TrashFiles() / "kept.txt"));
}

namespace {

// A copy of the bundle whose trash companion starts only once the program
// shows its dock: a program that waited for its companions before showing
// its docks would wait for this one in vain, and give it up.
class LateCompanionE2ETest : public CompanionsE2ETest {
protected:
    LateCompanionE2ETest() : CompanionsE2ETest("late-companion") {}

    std::string MakeBundle() const {
        const fs::path bundle = home_.Config().parent_path() / "late" / "Pelorix.app";
        std::error_code linked;
        fs::create_directories(bundle.parent_path());
        fs::copy(PX_BUNDLE_DIR, bundle,
                 fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
        if (linked) { // another file system
            fs::remove_all(bundle);
            fs::copy(PX_BUNDLE_DIR, bundle, fs::copy_options::recursive);
        }
        const fs::path trash =
            bundle / "Contents/Resources/Pelorix Trash.app/Contents/MacOS/Pelorix Trash";
        fs::rename(trash, trash.string() + ".real");
        std::ofstream(trash) << "#!/bin/sh\n"
                                "timeout 60 xdotool search --sync --onlyvisible --pid "
                                "\"$PELORIX_LAUNCHER_PID\" --name '^Mine$' >/dev/null\n"
                                "exec \"$0.real\"\n";
        fs::permissions(trash, fs::perms::owner_all);
        return (bundle / "Contents/MacOS/Pelorix").string();
    }
    std::string DockList() const {
        const fs::path dock = home_.Config() / "pelorix" / "Docks" / "Mine.px5d";
        fs::create_directories(dock.parent_path());
        std::ofstream(dock) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                               "version=\"1.0\"><dict><key>Name</key><string>Mine</string>"
                               "<key>HorizontalSlots</key><integer>3</integer>"
                               "<key>VerticalSlots</key><integer>1</integer><key>Layers</key>"
                               "<array><dict><key>Slots</key><array/></dict></array>"
                               "</dict></plist>\n";
        return "<key>Docks</key><array><string>file://" + dock.string() + "</string></array>";
    }
};

} // namespace

TEST_F(LateCompanionE2ETest, DocksAreShownWithoutWaitingForTheCompanions) {
    StartProgram(DockList(), MakeBundle());
    EXPECT_FALSE(WaitWindow("^Trash \\(empty\\)$").empty())
        << "the desktop trash, up only after the dock was shown, was given up";
}

namespace {

// Classroom mode for the programs this test starts, through the machine-wide
// settings folder, and everything they print on their standard error in one
// file.
class HelperMonitoringE2ETest : public CompanionsE2ETest {
protected:
    HelperMonitoringE2ETest() : CompanionsE2ETest("helper-monitoring") {
        fs::path machine = home_.Config().parent_path() / "machine";
        fs::create_directories(machine);
        std::ofstream(machine / "example.orrinworks.pelorix.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ClassroomMode</key><true/></dict></plist>\n";
        setenv("PELORIX_SYSTEM_PREFERENCES_DIR", machine.c_str(), 1);
        log_ = home_.Config().parent_path() / "stderr.log";
    }
    ~HelperMonitoringE2ETest() override { unsetenv("PELORIX_SYSTEM_PREFERENCES_DIR"); }

    void StartLogged() {
        int saved = dup(2);
        int file = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        StartProgram();
        dup2(saved, 2);
        close(file);
        close(saved);
    }
    // The helper serving this test's program, once it runs.
    pid_t WaitHelper() const {
        auto end = Clock::now() + kBound;
        while (Clock::now() < end) {
            for (pid_t pid : ProcessesOf(kHelperExecutable))
                if (RunsInThisHome(pid))
                    return pid;
            Pause();
        }
        return 0;
    }
    bool RunsInThisHome(pid_t pid) const {
        std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
        std::string all((std::istreambuf_iterator<char>(environ)), {});
        return all.find("XDG_DATA_HOME=" + home_.Data().string()) != std::string::npos;
    }
    std::string Log() const {
        std::ifstream in(log_);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    fs::path log_;
};

} // namespace

TEST_F(HelperMonitoringE2ETest, KilledProgramComesBackThreeTimesAMinuteThenStaysDown) {
    StartLogged();
    pid_t program = program_;
    for (int relaunch = 1; relaunch <= 3; ++relaunch) {
        ASSERT_GT(WaitHelper(), 0) << "no helper monitors the program before kill " << relaunch;
        kill(program, SIGKILL);
        ASSERT_TRUE(WaitGone(program));
        pid_t again = home_.WaitOtherReady(program);
        ASSERT_GT(again, 0) << "the program did not come back after kill " << relaunch;
        program = again;
    }
    pid_t helper = WaitHelper();
    ASSERT_GT(helper, 0);
    kill(program, SIGKILL);
    ASSERT_TRUE(WaitGone(program));
    EXPECT_TRUE(WaitGone(helper)) << "the helper did not end";
    for (pid_t pid : ProcessesOf(kPXProgram))
        EXPECT_FALSE(RunsInThisHome(pid)) << "the program was started a fourth time";
    EXPECT_NE(Log().find("it is not started again"), std::string::npos) << Log();
}
