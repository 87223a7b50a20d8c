// What the tests that open windows need from the test run. scripts/with-test-env
// always gives them a display and the window manager to start, so a missing
// one is a failure of the run, reported loudly, never a reason to skip:
//
//     ASSERT_TRUE(PXTestDisplayIsThere());
//
// A failed check says what was missing and whether the test ran under
// scripts/with-test-env at all.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>

typedef struct _XDisplay Display;

// The toolkit has started on the test display.
testing::AssertionResult PXTestDisplayIsThere();

// How long a test waits for what it expects before it fails: far longer than
// anything takes on a loaded machine, so only a fault runs into it.
constexpr double kPXTestWaitSeconds = 20;
constexpr unsigned kPXTestWaitTicks = unsigned(kPXTestWaitSeconds * 60);

// Runs the event loop until done() holds or `seconds` have passed; answers
// done(). Tests wait for the state they check, never for a fixed time.
bool PXTestWaitFor(const std::function<bool()>& done, double seconds = kPXTestWaitSeconds);

// A connection to the test display. A server busy with the tests running
// beside this one refuses some connections for a moment, so this tries
// again for a while; null only when the display never answers.
Display* PXTestOpenDisplay();

// Moves the pointer to (x, y) on the screen, or presses or releases the
// button, through XTest on the connection given; done on the server when it
// returns.
void PXTestFakePointerMove(Display* display, int x, int y);
void PXTestFakeButton(Display* display, unsigned button, bool down);

// Whether the X keyboard focus is in the window or one of its children.
bool PXTestHasKeyboardFocus(unsigned long xid);

// Whether a window of the process with this title is shown (viewable) on the
// test display.
bool PXTestWindowShown(pid_t pid, const std::string& title);
// Gives that window the keyboard focus and presses Return in it (a dialog's
// default button); false when no such window is shown.
bool PXTestPressReturnIn(pid_t pid, const std::string& title);
// The same with another key, by its X name ("Escape").
bool PXTestPressKeyIn(pid_t pid, const std::string& title, const char* keyName);
// That window's X id; 0 when none is shown.
unsigned long PXTestFindShownWindow(pid_t pid, const std::string& title);

// Whether a click at the pointer now lands on the window: the top-level
// window under the pointer is the window or the frame the window manager put
// around it (not another window, nor a frame still shrinking away after a
// window was minimised).
bool PXTestPointerReaches(unsigned long xid);
// Whether the window's top-level (itself or its frame) is viewable: a
// minimised window's frame stays viewable until the window manager's
// minimising animation ends.
bool PXTestTopLevelViewable(unsigned long xid);

// Types keys (xdotool's names, blank-separated: "Escape ctrl+period") on the
// test display, into the window that has the keyboard focus.
testing::AssertionResult PXTestTypeKeys(const char* keys);

// How many key presses the toolkit holds in its queue, not yet handled (the
// queue is read from the display first and left as it was).
int PXTestQueuedKeyPresses();

// Whether a library of that file name (or name start: "libicui18n.so") is
// mapped into this process, or into the running process pid.
bool PXTestLibraryMapped(const std::string& library, pid_t pid = 0);

// Whether the run was started by scripts/with-test-env (it sets PELORIX_TEST_ENV).
bool PXInTestEnvironment();

// A window manager (openbox) managing the test display while the holder lives.
class PXTestWindowManager {
public:
    PXTestWindowManager() = default;
    PXTestWindowManager(const PXTestWindowManager&) = delete;
    PXTestWindowManager& operator=(const PXTestWindowManager&) = delete;
    ~PXTestWindowManager() { Stop(); }

    // Starts it and waits until it has taken the display's window-manager
    // selection; fails when it cannot be started or never takes it. A display
    // that already has a window manager keeps it.
    testing::AssertionResult Start();
    void Stop();

private:
    pid_t pid_ = 0;
};

// A compositing manager (xcompmgr) blending the windows of the test display
// while the holder lives.
class PXTestCompositor {
public:
    PXTestCompositor() = default;
    PXTestCompositor(const PXTestCompositor&) = delete;
    PXTestCompositor& operator=(const PXTestCompositor&) = delete;
    ~PXTestCompositor() { Stop(); }

    // Starts it and waits until it owns the display's compositing-manager
    // selection (_NET_WM_CM_S<screen>); fails when it cannot be started, the
    // display already has one, or it never takes the selection.
    testing::AssertionResult Start();
    // Ends it and waits until the selection is let go.
    void Stop();

private:
    pid_t pid_ = 0;
};

// The window manager a suite of tests shares: started before the suite's
// first test and stopped after its last. Ready() tells whether it took the
// display; a suite may narrow it with checks of its own.
class PXSuiteWindowManager {
public:
    static void Start();
    static void Stop();
    static testing::AssertionResult& Ready();
};
