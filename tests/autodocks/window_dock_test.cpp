// The window dock under a real window manager (openbox): the windows of
// small window programs started by the test (copies of itself, see
// HelperWindowProgram) are listed by title, most recently active first,
// renamed as their titles change, restored by a click when minimised and
// gone when their program quits; odd windows neither break the dock nor
// flood it with redraws.
#include "app/PXInit.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessActions.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXSlotCycling.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXProcesses.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "support/HelperWindowProgram.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

struct Helper {
    pid_t pid = 0;
    ProcessSerialNumber psn{};
    bool Start(const std::string& title, std::vector<std::string> env = {}) {
        env.push_back(std::string(PXHelperWindowVariable()) + "=" + title);
        pid = PXSpawnQuietly({PXTestExecutable()}, env);
        return pid > 0 && GetProcessForPID(pid, &psn) == noErr;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
    ~Helper() { Stop(); }
};

std::string SlotName(SInt16 index) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayNameAtIndex(gWindowDock, index, true, false, &name) != noErr || !name)
        return {};
    CFRef<CFStringRef> held(name);
    return PXStringUTF8(name);
}

// The titles of the listed windows in slot order.
std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (SInt16 i = 0; gWindowDock && i < (*gWindowDock)->slotCount; ++i)
        if (IsFilledSlot(gWindowDock, i))
            out.push_back(SlotName(i));
    return out;
}

SInt16 SlotTitled(const std::string& title) {
    for (SInt16 i = 0; gWindowDock && i < (*gWindowDock)->slotCount; ++i)
        if (IsFilledSlot(gWindowDock, i) && SlotName(i) == title)
            return i;
    return -1;
}

// The slots that show windows of the process.
int SlotsOf(const ProcessSerialNumber& psn) {
    int n = 0;
    for (SInt16 i = 0; gWindowDock && i < (*gWindowDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, i);
        n += IsFilledSlot(gWindowDock, i) && slot->windowItem &&
             slot->processSerialNumber[1] == psn.lowLongOfPSN;
    }
    return n;
}

// Whether the window list shows a window of the process.
bool HasWindow(pid_t pid) {
    CFRef<AXUIElementRef> application(AXUIElementCreateApplication(pid));
    CFTypeRef windows = nullptr;
    if (!application ||
        AXUIElementCopyAttributeValue(application, CFSTR("AXWindows"), &windows) != kAXErrorSuccess)
        return false;
    CFRef<CFTypeRef> held(windows);
    return CFArrayGetCount(static_cast<CFArrayRef>(windows)) > 0;
}

// The window the window manager names active on the root window.
unsigned long ActiveWindow() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        active = reinterpret_cast<unsigned long*>(data)[0];
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return active;
}

OSStatus ForwardApplicationEvent(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    ProcessSerialNumber psn;
    if (GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr, sizeof psn,
                          nullptr, &psn) != noErr)
        return eventNotHandledErr;
    if (GetEventKind(event) == kEventAppLaunched)
        return ApplicationLaunched(&psn);
    if (GetEventKind(event) == kEventAppTerminated)
        return ApplicationTerminated(&psn);
    ProcessSerialNumber front;
    return GetFrontProcess(&front) == noErr ? FrontApplicationSwitched(&front) : noErr;
}

bool Maximised(unsigned long xid) {
    PXXWindowManagerHints hints{};
    return PXQueryXWindowManagerHints(xid, &hints) && hints.maximised;
}

class WindowDockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The entry exists before anything reads the installed applications.
        const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/applications";
        mkdir(folder.c_str(), 0700);
        std::ofstream(folder + "/pelorix-listed.desktop")
            << "[Desktop Entry]\nType=Application\nName=Listed Test\nExec=true\n"
            << "StartupWMClass=pelorix-listed\n";
        PXSuiteWindowManager::Start();
        if (PXSuiteWindowManager::Ready() && !PXStartApplicationEventSources())
            PXSuiteWindowManager::Ready() = testing::AssertionFailure() << "no window list";
        static const EventTypeSpec kinds[] = {
            {kEventClassApplication, kEventAppLaunched},
            {kEventClassApplication, kEventAppTerminated},
            {kEventClassApplication, kEventAppFrontSwitched},
        };
        InstallApplicationEventHandler(ForwardApplicationEvent, 3, kinds, nullptr, &forwarder);
    }
    static void TearDownTestSuite() {
        RemoveEventHandler(forwarder);
        PXSuiteWindowManager::Stop();
    }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        saved_ = gPrefs;
        gAccessibilityForWindowDock = AXAPIEnabled();
        ASSERT_TRUE(gAccessibilityForWindowDock);
        gPrefs.WindowDockVisible = true;
        gPrefs.WindowDockSorted = 3; // most recently active first
        gPrefs.OnlyShowMinimisedWindows = false;
        gPrefs.OnlyShowFrontmostApplicationWindows = false;
        gPrefs.KeepCheckingForWindowNameChanges = true;
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }
    void TearDown() override {
        FlushAutomaticDockRedraws();
        if (gWindowDock) {
            EXPECT_EQ(noErr, RemoveWindowDock());
        }
        EXPECT_EQ(0u, CountTrackedWindows()) << "removing the dock forgets every window";
        EXPECT_EQ(noErr, DisposeAllDocks());
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(0, alerts_) << "nothing here asks the user";
        gPrefs = saved_;
    }
    static bool Front(const Helper& helper) {
        ProcessSerialNumber front;
        Boolean same = false;
        return GetFrontProcess(&front) == noErr &&
               SameProcess(&front, &helper.psn, &same) == noErr && same;
    }
    // Brings the helper's window forward through the window manager.
    static bool Activate(const Helper& helper) {
        return SetFrontProcess(&helper.psn) == noErr &&
               PXTestWaitFor([&] { return Front(helper); });
    }

    PrefsRecord saved_;
    int alerts_ = 0;
    static ApplicationEventHandlerRef forwarder;
};
ApplicationEventHandlerRef WindowDockTest::forwarder = nullptr;

TEST_F(WindowDockTest, WindowsAreListedByTitleMostRecentFirstAndFollowTheirPrograms) {
    Helper first, second;
    ASSERT_TRUE(first.Start("First Window"));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(first.pid, "First Window"); }));
    ASSERT_TRUE(second.Start("Second Window"));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(second.pid, "Second Window"); }));
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(gWindowDock);
    ASSERT_TRUE(PXTestWaitFor([&] {
        return SlotTitled("First Window") >= 0 && SlotTitled("Second Window") >= 0;
    })) << "both windows are listed by title";

    // The most recently active window comes first, and only it carries the
    // main mark.
    for (const Helper* helper : {&first, &second, &first}) {
        const std::string title = helper == &first ? "First Window" : "Second Window";
        const std::string other = helper == &first ? "Second Window" : "First Window";
        SCOPED_TRACE(title);
        ASSERT_TRUE(Activate(*helper));
        EXPECT_TRUE(PXTestWaitFor([&] { return SlotTitled(title) == 0; })) << "first";
        EXPECT_TRUE(GetSlotRecordAtIndex(gWindowDock, SlotTitled(title))->windowDockMark);
        EXPECT_FALSE(GetSlotRecordAtIndex(gWindowDock, SlotTitled(other))->windowDockMark);
    }

    // A changed title renames the slot without any polling.
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return PXTestHasKeyboardFocus(PXTestFindShownWindow(first.pid, "First Window")); }));
    ASSERT_TRUE(PXTestTypeKeys("a"));
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotTitled("typed 1: a") >= 0; }));
    EXPECT_LT(SlotTitled("First Window"), 0);

    // A program that ends takes its window out.
    second.Stop();
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotsOf(second.psn) == 0; }));
    EXPECT_EQ(1, SlotsOf(first.psn));
}

TEST_F(WindowDockTest, AClickOnAMinimisedWindowsItemRestoresIt) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Folded Window"));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(helper.pid, "Folded Window"); }));
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotTitled("Folded Window") >= 0; }));
    const SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, SlotTitled("Folded Window"));
    CFRef<AXUIElementRef> window(AXUIElementRef(CFRetain(slot->windowElement)));
    const unsigned long folded = PXTestFindShownWindow(helper.pid, "Folded Window");
    ASSERT_EQ(kAXErrorSuccess, MinimizeUIElement(window));
    // Minimised once the window manager's shrinking frame has gone, which
    // would otherwise take the clicks meant for the dock.
    ASSERT_TRUE(PXTestWaitFor([&] {
        return !PXTestWindowShown(helper.pid, "Folded Window") && !PXTestTopLevelViewable(folded);
    })) << "the window manager minimised it";
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotTitled("Folded Window") >= 0; }))
        << "a minimised window stays listed";

    // The dock's window is shown; the click lands on the item's icon.
    FlushAutomaticDockRedraws();
    const unsigned long xid =
        PXGetNativeWindowFromWindowRef(GetDockWindowRef((*gWindowDock)->window));
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo info{};
        return PXQueryXWindow(xid, &info) && info.mapped;
    }));
    Rect icon{};
    const SInt16 index = SlotTitled("Folded Window");
    ASSERT_EQ(noErr, GetSlotIconRect(gWindowDock, MakeSlotPosition(0, 0), &icon));
    ASSERT_EQ(0, index);
    Point origin = PXGetPortGlobalOrigin((*gWindowDock)->window->GetMacPort());
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(nullptr, display);
    XTestFakeMotionEvent(display, -1, origin.h + (icon.left + icon.right) / 2,
                         origin.v + (icon.top + icon.bottom) / 2, 0);
    XFlush(display);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestPointerReaches(xid); }))
        << "nothing else lies over the dock's item";
    // A double click opens an item in any dock. Its second press comes a
    // moment after the first, as a hand's does: presses stamped in one
    // millisecond are taken for a synthetic device's two copies of one.
    constexpr unsigned kSecondPressAfterMillis = 60;
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display, 1, True, click ? kSecondPressAfterMillis : 0);
        XTestFakeButtonEvent(display, 1, False, 0);
    }
    XFlush(display);
    XCloseDisplay(display);
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(helper.pid, "Folded Window"); }))
        << "the click restored the window, as X tells";
    EXPECT_TRUE(PXTestWaitFor([&] { return Front(helper); }));
}

// Odd windows: each row starts a program and says whether its window is
// listed; a listed title is always valid UTF-8.
TEST_F(WindowDockTest, OddWindowsNeitherBreakNorFloodTheDock) {
    ASSERT_EQ(noErr, ShowWindowDock());
    struct Row {
        const char* what;
        std::string title;
        std::vector<std::string> env;
        bool listed;
    };
    const Row rows[] = {
        {"a window without WM_CLASS", "Classless", {"PX_HELPER_NO_CLASS=1"}, true},
        {"a 64 KB title", std::string(64 * 1024, 'T'), {}, true},
        {"a title that is not UTF-8", "Bad \xff\xfe Title", {}, true},
        {"a window of another machine", "Remote", {"PX_HELPER_MACHINE=elsewhere.example"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Helper helper;
        ASSERT_TRUE(helper.Start(row.title, row.env));
        ASSERT_TRUE(PXTestWaitFor(
            [&] { return HasWindow(helper.pid) || PXTestWindowShown(helper.pid, row.title); }));
        if (row.listed) {
            ASSERT_TRUE(PXTestWaitFor([&] { return SlotsOf(helper.psn) == 1; }));
            for (const std::string& title : Titles()) {
                CFRef<CFStringRef> valid(
                    CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8));
                EXPECT_TRUE(valid) << "titles are valid UTF-8";
            }
        } else {
            // Time for the window list to have told of it.
            PXTestWaitFor([] { return false; }, 0.5);
            EXPECT_EQ(0, SlotsOf(helper.psn));
        }
        helper.Stop();
        EXPECT_TRUE(PXTestWaitFor([&] { return SlotsOf(helper.psn) == 0; }));
        ASSERT_TRUE(CheckDockHandle(gWindowDock));
    }
}

// A hundred windows a second: the dock follows, redrawn at most once a
// frame, and is left with none of them.
TEST_F(WindowDockTest, AProgramOpeningAndClosingWindowsIsFollowedAtMostOnceAFrame) {
    ASSERT_EQ(noErr, ShowWindowDock());
    Helper spammer;
    ASSERT_TRUE(spammer.Start("Spam", {"PX_HELPER_SPAM=1"}));
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotsOf(spammer.psn) > 0; }));
    kill(spammer.pid, SIGUSR1);
    FlushAutomaticDockRedraws();
    const UInt32 redrawsBefore = CountAutomaticDockRedraws();
    const UInt32 ticksBefore = TickCount();
    PXTestWaitFor([] { return false; }, 1.0);
    EXPECT_LE(CountAutomaticDockRedraws() - redrawsBefore, TickCount() - ticksBefore + 1)
        << "at most one redraw a frame";
    // The first window, ten of the flood and the one being opened.
    EXPECT_LE(SlotsOf(spammer.psn), 12) << "only the windows still open are listed";
    spammer.Stop();
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotsOf(spammer.psn) == 0; }));
    ASSERT_TRUE(CheckDockHandle(gWindowDock));
}

} // namespace

namespace {

// The selected slots' indexes.
std::vector<SInt16> Selection(DockHandle dock) {
    std::vector<SInt16> out;
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i)
        if (GetSlotRecordAtIndex(dock, i)->selected)
            out.push_back(i);
    return out;
}

TEST_F(WindowDockTest, CyclingKeysBringTheNextApplicationAndWindowForward) {
    Helper first, second;
    ASSERT_TRUE(first.Start("Cycle One"));
    ASSERT_TRUE(second.Start("Cycle Two"));
    unsigned long one = 0, two = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        one = PXTestFindShownWindow(first.pid, "Cycle One");
        two = PXTestFindShownWindow(second.pid, "Cycle Two");
        return one && two && HasWindow(first.pid) && HasWindow(second.pid);
    }));
    ASSERT_TRUE(Activate(first));

    // The process dock: the only other application with a window is next,
    // whatever the order; background programs are skipped.
    gPrefs.ProcessDockVisible = true;
    ASSERT_EQ(noErr, CreateProcessDock());
    ASSERT_EQ(noErr, RebuildProcessDock());
    SInt16 secondSlot = -1;
    ASSERT_TRUE(PXTestWaitFor([&] {
        return FindProcessSlot(&first.psn, nullptr) && FindProcessSlot(&second.psn, &secondSlot);
    }));
    ASSERT_TRUE(HasForegroundProcessSlot());
    ASSERT_EQ(noErr, SwitchToNextApplication());
    EXPECT_EQ(std::vector<SInt16>{secondSlot}, Selection(gProcessDock)) << "the press selects it";
    EXPECT_TRUE(DockCyclingActive());
    // No modifier key is held: the next idle pass ends the cycle.
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeDockCycling();
        return ActiveWindow() == two;
    })) << "releasing the keys brought the second program forward, as X tells";
    EXPECT_FALSE(DockCyclingActive());
    ASSERT_TRUE(PXTestWaitFor([&] { return Front(second); }));

    // The window dock starts beside the main window: the other one.
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(PXTestWaitFor([&] {
        return SlotTitled("Cycle One") >= 0 && SlotTitled("Cycle Two") >= 0 &&
               GetSlotRecordAtIndex(gWindowDock, SlotTitled("Cycle Two"))->windowDockMark;
    }));
    ASSERT_EQ(noErr, SwitchToNextWindow());
    EXPECT_EQ(std::vector<SInt16>{SlotTitled("Cycle One")}, Selection(gWindowDock));
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeDockCycling();
        return ActiveWindow() == one;
    })) << "the other window came forward";
    // The next cycle starts beside the main window, once the dock knows it.
    ASSERT_TRUE(PXTestWaitFor([&] {
        return GetSlotRecordAtIndex(gWindowDock, SlotTitled("Cycle One"))->windowDockMark;
    }));
    ASSERT_EQ(noErr, SwitchToPreviousWindow());
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeDockCycling();
        return ActiveWindow() == two;
    }));
    EXPECT_EQ(noErr, RemoveProcessDock());
}

TEST_F(WindowDockTest, ACycleOpensAMinimisedTranslucentDockAndPutsItBackAfterwards) {
    Helper program;
    ASSERT_TRUE(program.Start("Cycle Three"));
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotTitled("Cycle Three") >= 0; }));
    DockHandle dock = gWindowDock;
    TDockWindow* window = (*dock)->window;
    ASSERT_NE(window, nullptr);
    (*dock)->useTranslucency = true;
    (*dock)->windowTranslucency = (*dock)->minimisedWindowTranslucency = 128;
    const float translucent = float(255 - 128) / 255.0f;
    ASSERT_EQ(noErr, MinimiseDock(dock, true));
    ASSERT_TRUE((*dock)->minimised);
    // An item selected in another dock is left selected until the cycle ends.
    DockHandle other = nullptr;
    ASSERT_EQ(noErr, NewEmptyDock(&other, CFSTR("Other"), 1, 1, 1));
    GetSlotRecordAtIndex(other, 0)->selected = 1;

    ASSERT_EQ(noErr, SwitchToNextWindow());
    EXPECT_FALSE((*dock)->minimised) << "the minimised dock opens for the cycle";
    EXPECT_TRUE(PXTestWaitFor([&] { return window->GetAlpha() == 1.0f; }))
        << "the translucent dock shows opaque during the cycle";
    EXPECT_EQ(GetSlotRecordAtIndex(other, 0)->selected, 1);

    // No modifier key is held: the next idle pass ends the cycle.
    ServeDockCycling();
    EXPECT_FALSE(DockCyclingActive());
    EXPECT_TRUE((*dock)->minimised) << "the dock is minimised again";
    EXPECT_TRUE(PXTestWaitFor([&] { return std::fabs(window->GetAlpha() - translucent) < 0.01f; }))
        << "the dock fades back to its translucency";
    EXPECT_EQ(GetSlotRecordAtIndex(other, 0)->selected, 0) << "other docks' selections go";
    EXPECT_FALSE((*dock)->temporaryFloat);
    DisposeDock(other);
}

} // namespace

namespace {

// Force quitting asks politely first and kills only what the user confirms:
// each row starts a program, answers the question (0: none must come) and
// says whether the program is left running.
TEST_F(WindowDockTest, ForceQuitClosesPolitelyFirstAndKillsOnlyAfterConfirmation) {
    struct Row {
        const char* what;
        bool stubborn;
        DialogItemIndex answer;
        OSStatus result;
        bool running;
    };
    const Row rows[] = {
        {"a program that closes when asked is never questioned", false, 0, noErr, false},
        {"a program that refuses is kept when the user cancels", true, 2, userCanceledErr, true},
        {"a program that refuses is killed once the user confirms", true, 1, noErr, false},
    };
    struct Answer {
        DialogItemIndex give;
        int asked;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Helper helper;
        ASSERT_TRUE(helper.Start("Force Me", row.stubborn
                                                 ? std::vector<std::string>{"PX_HELPER_STUBBORN=1"}
                                                 : std::vector<std::string>{}));
        ASSERT_TRUE(PXTestWaitFor([&] { return HasWindow(helper.pid); }));
        Answer answer{row.answer, 0};
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* a) -> DialogItemIndex {
                ++static_cast<Answer*>(a)->asked;
                return static_cast<Answer*>(a)->give;
            },
            &answer);
        // A stubborn program is asked to close before the question comes:
        // the close request reaches it while the alert waits.
        EXPECT_EQ(row.result, ForceQuitApplication(&helper.psn));
        EXPECT_EQ(row.answer ? 1 : 0, answer.asked);
        const pid_t pid = helper.pid;
        if (row.running) {
            EXPECT_EQ(0, waitpid(pid, nullptr, WNOHANG));
            EXPECT_TRUE(PXTestWindowShown(pid, "Force Me"));
        } else {
            EXPECT_TRUE(PXTestWaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }));
            helper.pid = 0;
        }
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }

    // A serial number with another start time names no running process:
    // nothing is asked, nothing is killed.
    Helper live;
    ASSERT_TRUE(live.Start("Live", {"PX_HELPER_STUBBORN=1"}));
    ASSERT_TRUE(PXTestWaitFor([&] { return HasWindow(live.pid); }));
    ProcessSerialNumber stale = live.psn;
    stale.highLongOfPSN += 1;
    EXPECT_EQ(procNotFound, ForceQuitApplication(&stale));
    EXPECT_EQ(0, waitpid(live.pid, nullptr, WNOHANG));
    EXPECT_EQ(paramErr, ForceQuitApplication(nullptr));
}

// Zoom and Close chosen in a window item's menu act on its window, as X
// tells: zooming maximises it and zooming again restores it; closing closes
// it, and the program, whose only window it was, ends.
TEST_F(WindowDockTest, ZoomAndCloseChosenForAWindowsItemActOnItsWindow) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Acted On"));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(helper.pid, "Acted On"); }));
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotTitled("Acted On") >= 0; }));
    FlushAutomaticDockRedraws();
    const unsigned long xid = PXTestFindShownWindow(helper.pid, "Acted On");
    ASSERT_NE(0u, xid);
    ASSERT_FALSE(Maximised(xid));
    const pid_t pid = helper.pid;
    const struct {
        const char* entry;
        std::function<bool()> done;
    } rows[] = {
        {"Zoom", [&] { return Maximised(xid); }},
        {"Zoom", [&] { return !Maximised(xid); }},
        {"Close Window", [&] { return waitpid(pid, nullptr, WNOHANG) == pid; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        const SInt16 index = SlotTitled("Acted On");
        ASSERT_GE(index, 0);
        SlotPosition position = 0;
        SInt16 layer = 1;
        ASSERT_TRUE(GetSlotPosition(gWindowDock, index, &position, &layer));
        GetSlotRecordAtIndex(gWindowDock, index)->selected = 1;
        bool chosen = false;
        PXTestWhenMenuShown([&] {
            chosen = PXTestChooseShownMenuItem(row.entry);
            if (!chosen)
                PXTestDismissShownMenus();
        });
        EXPECT_EQ(noErr, BuildDockContextMenu(gWindowDock, position, layer, Point{}));
        ASSERT_TRUE(chosen) << "the window's menu offers no " << row.entry;
        EXPECT_EQ(noErr, PerformPendingContextCommand());
        EXPECT_TRUE(PXTestWaitFor(row.done));
    }
    helper.pid = 0;
}

// Storing the window exclusion list (as its window does after each edit)
// takes the windows of the applications it names out of the dock at once.
TEST_F(WindowDockTest, AStoredWindowExclusionListTakesItsApplicationsWindowsOut) {
    Helper listed, other;
    ASSERT_TRUE(listed.Start("Listed Window", {"PX_HELPER_CLASS=pelorix-listed"}));
    ASSERT_TRUE(other.Start("Other Window"));
    ASSERT_EQ(noErr, ShowWindowDock());
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotsOf(listed.psn) == 1 && SlotsOf(other.psn) == 1; }));
    CFStringRef found = nullptr;
    ASSERT_EQ(noErr, CopyProcessDisplayName(&listed.psn, &found));
    CFRef<CFStringRef> name(found);
    ASSERT_TRUE(CFEqual(name, CFSTR("Listed Test"))) << "known by its desktop entry";
    CFTypeRef entry[] = {name.get()};
    CFRef<CFArrayRef> nameEntry(CFArrayCreate(nullptr, entry, 1, &kCFTypeArrayCallBacks));
    CFTypeRef entries[] = {nameEntry.get()};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks));
    gPrefs.DontShowTheseWindows = true;
    ASSERT_EQ(noErr, SetAppListPref(FourCC("pWPD"), list, true));
    EXPECT_EQ(0, SlotsOf(listed.psn));
    EXPECT_EQ(1, SlotsOf(other.psn));
    ASSERT_EQ(noErr, SetAppListPref(FourCC("pWPD"), nullptr, true));
}

} // namespace
