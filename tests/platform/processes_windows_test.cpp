// Other programs as processes with windows, under the virtual display with a
// small window manager: the test starts copies of itself as small window
// programs (see HelperMain), finds them as processes, brings them forward,
// hides and shows them, drives their windows, types into them and asks them
// to quit; and launches one through a desktop entry.
#include "app/PXInit.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/KeyEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/processes/Applications.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Walks the process list from kNoProcess, which asks for the first entry, until GetNextProcess
// returns an error at its end. Entries are matched by SameProcess rather than field by field.
bool Listed(const ProcessSerialNumber& psn) {
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        Boolean same = false;
        if (SameProcess(&walk, &psn, &same) == noErr && same)
            return true;
    }
    return false;
}

bool IsFront(const ProcessSerialNumber& psn) {
    ProcessSerialNumber front;
    Boolean same = false;
    // No front process at all also gives false, so the tests can poll this while a switch is under
    // way.
    return GetFrontProcess(&front) == noErr && SameProcess(&front, &psn, &same) == noErr && same;
}

// The first window element of the process, retained; null when none.
AXUIElementRef CopyFirstWindow(pid_t pid) {
    CFRef<AXUIElementRef> app(AXUIElementCreateApplication(pid));
    CFTypeRef windows = nullptr;
    if (!app || AXUIElementCopyAttributeValue(app, CFSTR("AXWindows"), &windows) != 0)
        return nullptr;
    // Takes over the copied array, so the early return below releases it too.
    CFRef<CFArrayRef> list(static_cast<CFArrayRef>(windows));
    if (CFArrayGetCount(list) < 1)
        return nullptr;
    // The array is released when this function returns; the retain keeps the element alive for the
    // caller, who has to release it.
    return static_cast<AXUIElementRef>(CFRetain(CFArrayGetValueAtIndex(list, 0)));
}

std::string Title(AXUIElementRef window) {
    CFTypeRef title = nullptr;
    // A failed read and an empty title both give an empty string. Callers compare with a title
    // that is not empty, so either one counts as no match.
    if (AXUIElementCopyAttributeValue(window, CFSTR("AXTitle"), &title) != 0)
        return {};
    CFRef<CFStringRef> s(static_cast<CFStringRef>(title));
    return PXStringUTF8(s);
}

// What GetWindowDocumentFSRef does with the window's "AXDocument".
bool DocumentOf(AXUIElementRef window, FSRef* file) {
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(window, CFSTR("AXDocument"), &value) != kAXErrorSuccess)
        return false;
    // The string must outlive the making of the URL from it; held releases it on every way out.
    CFRef<CFTypeRef> held(value);
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(value), nullptr));
    return url && CFURLGetFSRef(url, file);
}

// One helper window program started by the test.
struct Helper {
    // Above zero while there is a child to end and reap; WaitExit sets it back to 0 once that is
    // done.
    pid_t pid = 0;
    ProcessSerialNumber psn{};
    // Runs this same executable again with the helper variable set to the title, which makes the
    // copy a window program. True only once the copy can be found both as a process and by its
    // window; false when it could not be spawned, looked up or seen in time.
    bool Start(const std::string& title, const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {PXTestExecutable()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = PXSpawnQuietly(argv, {std::string(PXHelperWindowVariable()) + "=" + title});
        // pid is already stored here, so a helper that started but could not be looked up is still
        // killed by the destructor.
        if (pid <= 0 || GetProcessForPID(pid, &psn) != noErr)
            return false;
        // The process list and the window list may learn of the helper at different moments, so
        // both are polled until they agree.
        return PXTestWaitFor([&] {
            CFRef<AXUIElementRef> window(CopyFirstWindow(pid));
            return Listed(psn) && window;
        });
    }
    // The helper's exit status once it has ended; -1 when it did not end.
    int WaitExit() {
        // This is the raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS. Polling
        // with WNOHANG keeps a helper that hangs from blocking the test; on -1 pid is kept, and
        // the destructor kills it.
        int status = 0;
        if (!PXTestWaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            return -1;
        // The child is reaped and its ID may be given to another process, so the destructor must
        // not signal it any more.
        pid = 0;
        return status;
    }
    ~Helper() {
        if (pid > 0) {
            // SIGKILL cannot be ignored, so the blocking wait after it ends, and no zombie is left
            // for later tests to find in the process list.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

class ProcessesWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The window manager first, then the view of its windows; ready once
        // it manages a first helper window.
        PXSuiteWindowManager::Start();
        // The unnamed Helper lives to the end of this condition, so the warm-up window is killed
        // before the first test. When the window manager is not ready, no helper is started at
        // all.
        if (PXSuiteWindowManager::Ready() && !Helper().Start("Warm-up"))
            PXSuiteWindowManager::Ready() = testing::AssertionFailure()
                                            << "openbox never managed a first window";
    }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        // A failed start of the window manager is reported here by each test with its stored
        // message, rather than as a row of waits running out.
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
    }
};

TEST_F(ProcessesWindowsTest, HelperIsAProcessWithItsWindowAndItsInformation) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Helper One"));
    CFRef<AXUIElementRef> window(CopyFirstWindow(helper.pid));
    ASSERT_TRUE(window);
    EXPECT_EQ("Helper One", Title(window));

    Str31 name = {};
    FSRef app;
    ProcessInfoRec info{};
    // The caller states the size of the record and supplies the storage for the name and the file
    // reference; GetProcessInformation fills in what these point to.
    info.processInfoLength = sizeof info;
    info.processName = name;
    info.processAppRef = &app;
    ASSERT_EQ(noErr, GetProcessInformation(&helper.psn, &info));
    std::string exe = PXTestExecutable();
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which takes the whole string.
    std::string base = exe.substr(exe.rfind('/') + 1);
    // A Pascal string: byte 0 holds the length and the characters follow, without a closing zero
    // to rely on.
    EXPECT_EQ(base, std::string(reinterpret_cast<char*>(name + 1), name[0]));
    EXPECT_EQ(0u, info.processMode & modeOnlyBackground) << "it has a window";
    EXPECT_EQ(FourCC("APPL"), info.processType);
    // Ticks are sixtieths of a second, so 60 * 60 = 3600 ticks are one minute. The difference is
    // unsigned: a launch date in the future would wrap to a huge number and fail too.
    EXPECT_LT(TickCount() - info.processLaunchDate, 60u * 60) << "started within the minute";
    UInt8 path[4096];
    ASSERT_EQ(noErr, FSRefMakePath(&app, path, sizeof path));
    EXPECT_EQ(exe, reinterpret_cast<char*>(path));
    FSRef bundle;
    EXPECT_EQ(procNotFound, GetProcessBundleLocation(&helper.psn, &bundle))
        << "started from no desktop entry";

    // The same process ID with another start time is no longer this process.
    ProcessSerialNumber stale = helper.psn;
    // Only the high half changes, so the low half still names a living process. Both calls must
    // refuse it, above all KillProcess, which would otherwise end the wrong program.
    stale.highLongOfPSN += 1;
    EXPECT_EQ(procNotFound, GetProcessInformation(&stale, &info));
    EXPECT_EQ(procNotFound, KillProcess(&stale));
}

TEST_F(ProcessesWindowsTest, FrontHideShowAndPoliteQuit) {
    // Two helpers, so that one can be seen to keep its state while the other is hidden, shown or
    // quit.
    Helper one, two;
    ASSERT_TRUE(one.Start("First"));
    ASSERT_TRUE(two.Start("Second"));

    ASSERT_EQ(noErr, SetFrontProcess(&one.psn));
    // The request returns before the window manager has made the switch, so the result is polled
    // for, here and after each change below.
    EXPECT_TRUE(PXTestWaitFor([&] { return IsFront(one.psn); }));
    ASSERT_EQ(noErr, SetFrontProcessWithOptions(&two.psn, kSetFrontProcessFrontWindowOnly));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsFront(two.psn); }));

    ASSERT_EQ(noErr, ShowHideProcess(&two.psn, false));
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsProcessVisible(&two.psn); }));
    EXPECT_TRUE(IsProcessVisible(&one.psn));
    ASSERT_EQ(noErr, ShowHideProcess(&two.psn, true));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsProcessVisible(&two.psn); }));

    // Hidden, then brought to the front: shown again.
    ASSERT_EQ(noErr, ShowHideProcess(&one.psn, false));
    // An assertion that ends the test, as the next step shows nothing unless the process really
    // was hidden.
    ASSERT_TRUE(PXTestWaitFor([&] { return !IsProcessVisible(&one.psn); }));
    ASSERT_EQ(noErr, SetFrontProcess(&one.psn));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsProcessVisible(&one.psn) && IsFront(one.psn); }));

    ASSERT_EQ(noErr, PXQuitProcess(&one.psn));
    int status = one.WaitExit();
    ASSERT_NE(-1, status) << "the helper did not quit";
    // A normal exit with status 0 tells a polite quit from an end by a signal, for which WIFEXITED
    // is false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it quit by itself";
    EXPECT_TRUE(PXTestWaitFor([&] { return !Listed(one.psn); }));
    EXPECT_TRUE(Listed(two.psn));
}

TEST_F(ProcessesWindowsTest, OwnProcessIsListedAndWindowlessProcessesCannotComeForward) {
    // kCurrentProcess is a constant that stands for the caller, not a real serial number;
    // SameProcess has to resolve it to match what GetCurrentProcess returns.
    ProcessSerialNumber own, current = {0, kCurrentProcess};
    ASSERT_EQ(noErr, GetCurrentProcess(&own));
    EXPECT_TRUE(Listed(own));
    Boolean same = false;
    ASSERT_EQ(noErr, SameProcess(&own, &current, &same));
    EXPECT_TRUE(same);
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    ASSERT_EQ(noErr, GetProcessInformation(&own, &info));
    EXPECT_NE(0u, info.processMode & modeOnlyBackground) << "no window of ours is shown";

    // A process without windows: its window operations have nothing to act on.
    pid_t sleeper = PXSpawnQuietly({"sleep", "30"}, {});
    // The sleep outlasts the checks below, yet ends by itself should an assertion leave the test
    // early.
    ProcessSerialNumber psn;
    ASSERT_EQ(noErr, GetProcessForPID(sleeper, &psn));
    EXPECT_EQ(appIsDaemon, SetFrontProcess(&psn));
    EXPECT_EQ(appIsDaemon, ShowHideProcess(&psn, false));
    // The refused hide must leave no mark: a process without windows still counts as visible.
    EXPECT_TRUE(IsProcessVisible(&psn));
    // A polite quit of a windowless process is SIGTERM.
    ASSERT_EQ(noErr, PXQuitProcess(&psn));
    int status = 0;
    // Waits for the end and reaps the child, so that its serial number is out of date for the two
    // calls after this.
    ASSERT_EQ(sleeper, waitpid(sleeper, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(procNotFound, SetFrontProcess(&psn));
    EXPECT_EQ(procNotFound, WakeUpProcess(&psn));
}

TEST_F(ProcessesWindowsTest, WindowElementsMinimiseRestoreZoomAndClose) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Window Ops"));
    CFRef<AXUIElementRef> window(CopyFirstWindow(helper.pid));
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsUIElementValid(window));

    EXPECT_EQ(kAXErrorSuccess, MinimizeUIElement(window));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsUIElementMinimized(window); }));
    // Its only window is minimised, so the whole process counts as hidden.
    EXPECT_FALSE(IsProcessVisible(&helper.psn));
    // One call both restores the minimised window and brings its process to the front.
    EXPECT_EQ(noErr, RaiseUIElementWindow(window, &helper.psn));
    EXPECT_TRUE(
        PXTestWaitFor([&] { return !IsUIElementMinimized(window) && IsFront(helper.psn); }));

    CFTypeRef value = nullptr;
    ASSERT_EQ(kAXErrorSuccess, AXUIElementCopyAttributeValue(window, CFSTR("AXSize"), &value));
    // Owns the first size value. The variable value stays borrowed for the read below and is later
    // reused as the output of calls that are expected to fail.
    CFRef<CFTypeRef> size(value);
    CGSize before;
    ASSERT_TRUE(AXValueGetValue(static_cast<AXValueRef>(value), kAXValueCGSizeType, &before));
    EXPECT_GT(before.width, 0);
    ASSERT_TRUE(CanPressUIElementZoomButton(window));
    EXPECT_EQ(kAXErrorSuccess, PressUIElementZoomButton(window));
    // Zooming takes effect some time after the press, so the size is read afresh on each try, into
    // its own variable; a failed read just means another try.
    EXPECT_TRUE(PXTestWaitFor([&] {
        CFTypeRef v = nullptr;
        if (AXUIElementCopyAttributeValue(window, CFSTR("AXSize"), &v) != 0)
            return false;
        CFRef<CFTypeRef> held(v);
        CGSize now;
        return AXValueGetValue(static_cast<AXValueRef>(v), kAXValueCGSizeType, &now) &&
               now.width > before.width;
    })) << "zoomed to fill the screen";

    FSRef document;
    EXPECT_FALSE(DocumentOf(window, &document)) << "started with no file";
    // The two errors differ on purpose: a window element has no such attribute at all, while an
    // application element has it but here without a value.
    EXPECT_EQ(kAXErrorAttributeUnsupported,
              AXUIElementCopyAttributeValue(window, CFSTR("AXMenuBar"), &value));
    CFRef<AXUIElementRef> application(AXUIElementCreateApplication(helper.pid));
    EXPECT_EQ(kAXErrorNoValue,
              AXUIElementCopyAttributeValue(application, CFSTR("AXMenuBar"), &value))
        << "a program that shows no menu bar";

    // Closing the window ends the helper by itself, so WaitExit is enough and no quit is sent.
    EXPECT_EQ(kAXErrorSuccess, PressUIElementCloseButton(window));
    ASSERT_NE(-1, helper.WaitExit());
    // The window has gone with its program.
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsUIElementValid(window); }));
    // The element object outlives the window it names. Asked about a window that is gone, it
    // answers that it is not minimised, and a change to it fails with an error.
    EXPECT_FALSE(IsUIElementMinimized(window));
    EXPECT_EQ(kAXErrorInvalidUIElement,
              AXUIElementSetAttributeValue(window, CFSTR("AXMinimized"), kCFBooleanTrue));
}

TEST_F(ProcessesWindowsTest, WindowDocumentIsTheOneFileItWasStartedWith) {
    std::string file = std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/note.txt";
    // The unnamed stream closes at the end of this statement, so the file is written in full
    // before the helper is started with its path.
    std::ofstream(file) << "text";
    Helper helper;
    ASSERT_TRUE(helper.Start("Document", {file}));
    CFRef<AXUIElementRef> window(CopyFirstWindow(helper.pid));
    ASSERT_TRUE(window);
    FSRef document;
    ASSERT_TRUE(DocumentOf(window, &document));
    UInt8 path[4096];
    ASSERT_EQ(noErr, FSRefMakePath(&document, path, sizeof path));
    EXPECT_EQ(file, reinterpret_cast<char*>(path));

    // The same path given twice still counts as two files: with more than one argument no document
    // is named, even though both agree.
    Helper two;
    ASSERT_TRUE(two.Start("Two files", {file, file}));
    CFRef<AXUIElementRef> other(CopyFirstWindow(two.pid));
    ASSERT_TRUE(other);
    EXPECT_FALSE(DocumentOf(other, &document)) << "two candidates: cannot tell";
}

// What the program's front-switch handling does: gFrontProcess follows the
// front process.
void FollowFront(EventLoopTimerRef, void*) {
    // When there is no front process to read, the last one recorded stays in place.
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) == noErr)
        gFrontProcess = front;
}

TEST_F(ProcessesWindowsTest, BringToFrontWaitsForTheSwitchAndPasteTypesIntoIt) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Paste Target"));
    CFRef<AXUIElementRef> window(CopyFirstWindow(helper.pid));
    ASSERT_TRUE(window);
    // Fires every 0.02 seconds, but only while the main event loop runs. BringProcessToFront has
    // to run that loop as it waits, or gFrontProcess would never change and the wait would time
    // out, as in the next test.
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(noErr,
              InstallEventLoopTimer(GetMainEventLoop(), 0.02, 0.02, FollowFront, nullptr, &timer));
    // Set by hand, as no activation event does it here. It makes PasteIntoFrontProcess below act
    // on the window in front; the next test sets it to false for the other path.
    gInBackground = true;

    ASSERT_EQ(noErr, BringProcessToFront(&helper.psn, true));
    // Checked at once, without polling: the call must not return before the switch has been
    // recorded, and must have cleared its wait flag by then.
    EXPECT_TRUE(IsFrontProcess(&helper.psn));
    EXPECT_FALSE(gInModalWait);
    // The same window reached two ways, from the display and from its element. The ID is kept for
    // the focus checks below.
    UInt32 target = PXActiveWindow();
    EXPECT_EQ(PXAXUIElementGetWindow(window), target);
    // Already the recorded front process: nothing to do.
    EXPECT_EQ(noErr, BringProcessToFront(&helper.psn, true));

    // Being the active window does not yet mean having the keyboard; keys typed before the focus
    // arrives would go elsewhere.
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(target); }));
    ASSERT_EQ(noErr, PasteIntoProcess(&helper.psn));
    // The helper shows in its title how many keys it has received and the last of them, so the
    // title proves both what was typed and how often.
    EXPECT_TRUE(PXTestWaitFor([&] { return Title(window) == "typed 1: ctrl+v"; })) << Title(window);

    // With no window in front, nothing is typed anywhere, and the paste says
    // so: a key typed once the helper is back is the next one it counts (the
    // X server keeps the order).
    ASSERT_EQ(noErr, ShowHideProcess(&helper.psn, false));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXActiveWindow() != target; }));
    EXPECT_EQ(procNotFound, PasteIntoFrontProcess());
    ASSERT_EQ(noErr, ShowHideProcess(&helper.psn, true));
    ASSERT_EQ(noErr, SetFrontProcess(&helper.psn));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(target); }));
    ASSERT_TRUE(PXTestTypeKeys("x"));
    // Waits for the x under any count, then the next line checks the count. A stray paste in
    // between would give "typed 3: x" and show up there as a wrong number, not as a wait that ran
    // out.
    EXPECT_TRUE(PXTestWaitFor([&] { return Title(window).ends_with(": x"); })) << Title(window);
    EXPECT_EQ("typed 2: x", Title(window));

    // The timer goes first, or it could write gFrontProcess again after the reset.
    RemoveEventLoopTimer(timer);
    gFrontProcess = {0, 0};
}

TEST_F(ProcessesWindowsTest, BringToFrontGivesUpWhenTheSwitchIsNeverSeen) {
    Helper helper;
    ASSERT_TRUE(helper.Start("Unseen"));
    gFrontProcess = {0, 0}; // nothing follows the front process here
    UInt32 start = TickCount();
    EXPECT_EQ(-1712, BringProcessToFront(&helper.psn, false));
    // It must give up only after the full wait, not at the first look. The unsigned difference
    // stays right even if the tick count wraps in between.
    EXPECT_GE(TickCount() - start, kBringProcessToFrontMaxTicks);
    // The flag has to be cleared on the way out after a timeout as well as after a switch.
    EXPECT_FALSE(gInModalWait);

    // A paste from the program in front goes back to the application the
    // user came from; when there is none to go back to, that is the answer
    // and nothing is typed.
    CFRef<AXUIElementRef> window(CopyFirstWindow(helper.pid));
    ASSERT_TRUE(window);
    gInBackground = false;
    EXPECT_EQ(procNotFound, PasteIntoFrontProcess());
    // That no key arrives cannot be polled for, so events run for a while to let a stray one reach
    // the helper before its title is read.
    PXRunEventsFor(300);
    EXPECT_EQ("Unseen", Title(window));
}

TEST_F(ProcessesWindowsTest, LaunchThroughADesktopEntryIsANewProcess) {
    const char* data = getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data) << "run under scripts/with-test-env";
    std::string folder = std::string(data) + "/applications";
    // The result is ignored, as the folder may be there already; were it missing, the lookup below
    // would fail.
    mkdir(folder.c_str(), 0700);
    std::string entry = folder + "/pelorix-test-helper.desktop";
    // Three names that differ: the file name gives the identifier, Name the shown name, and the
    // variable set through env the window title "Launched". A mix-up of any two shows in the
    // checks below.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Test Helper\n"
                         << "Exec=env " << PXHelperWindowVariable() << "=Launched "
                         << PXTestExecutable() << "\n";

    FSRef app;
    ASSERT_EQ(noErr,
              LSFindApplicationForInfo(0, CFSTR("pelorix-test-helper"), nullptr, &app, nullptr));
    FSRef byName;
    EXPECT_EQ(noErr, LSFindApplicationForInfo(0, nullptr, CFSTR("Test Helper"), &byName, nullptr));
    EXPECT_EQ(noErr, FSCompareFSRefs(&app, &byName));
    // An identifier is a name, not a path: one with a folder step in it finds nothing. Neither
    // does a creator code alone.
    EXPECT_EQ(
        kLSApplicationNotFoundErr,
        LSFindApplicationForInfo(0, CFSTR("../pelorix-test-helper"), nullptr, &byName, nullptr));
    EXPECT_EQ(kLSApplicationNotFoundErr,
              LSFindApplicationForInfo(FourCC("ABCD"), nullptr, nullptr, &byName, nullptr));

    // Taken before the launch, so that a process already running from this entry could not pass
    // for the new one.
    std::vector<ProcessSerialNumber> before;
    for (ProcessSerialNumber w = {0, kNoProcess}; GetNextProcess(&w) == noErr;)
        before.push_back(w);
    // The launch gives back no process, so the new one is looked for below by the desktop entry it
    // was started from.
    ASSERT_EQ(noErr, LSOpenFSRef(&app, nullptr));

    ProcessSerialNumber launched = {0, kNoProcess};
    ASSERT_TRUE(PXTestWaitFor([&] {
        for (ProcessSerialNumber w = {0, kNoProcess}; GetNextProcess(&w) == noErr;) {
            FSRef location;
            // Processes that were started from no desktop entry return an error here and are
            // passed over.
            if (GetProcessBundleLocation(&w, &location) == noErr &&
                FSCompareFSRefs(&location, &app) == noErr) {
                launched = w;
                return true;
            }
        }
        return false;
    })) << "the launched process is listed with its desktop entry";
    for (const ProcessSerialNumber& b : before) {
        // Starts as true, so a comparison that fails without giving an answer fails the check as
        // well.
        Boolean same = true;
        SameProcess(&b, &launched, &same);
        EXPECT_FALSE(same) << "it is a new process";
    }
    // Its window shows once it has started (and replaced the env program).
    pid_t pid = 0;
    // env replaces itself by the helper within the same process, so the ID read now stays right
    // once the window appears.
    ASSERT_EQ(noErr, GetProcessPID(&launched, &pid));
    EXPECT_TRUE(PXTestWaitFor([&] {
        CFRef<AXUIElementRef> window(CopyFirstWindow(pid));
        return window && Title(window) == "Launched";
    }));
    CFStringRef name = nullptr;
    ASSERT_EQ(noErr, CopyProcessName(&launched, &name));
    CFRef<CFStringRef> held(name);
    EXPECT_EQ("Test Helper", PXStringUTF8(name));
    CFRef<CFDictionaryRef> dict(ProcessInformationCopyDictionary(&launched, 0));
    ASSERT_TRUE(dict);
    // The dictionary owns the string it hands out, so it is neither released here nor used beyond
    // the life of dict.
    EXPECT_EQ("pelorix-test-helper", PXStringUTF8(static_cast<CFStringRef>(
                                         CFDictionaryGetValue(dict, CFSTR("CFBundleIdentifier")))));
    ProcessSerialNumber found;
    EXPECT_TRUE(IsProcessIdentifierRunning(CFSTR("pelorix-test-helper"), &found));

    // The test did not spawn this process itself, so it does not use waitpid but polls until the
    // serial number is no longer known.
    ASSERT_EQ(noErr, KillProcess(&launched));
    EXPECT_TRUE(PXTestWaitFor([&] { return WakeUpProcess(&launched) == procNotFound; }));
}

} // namespace
