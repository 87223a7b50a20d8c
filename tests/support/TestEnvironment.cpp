#include "support/TestEnvironment.h"

#include "platform/core/Core.h"
#include "platform/events/Events.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr UInt32 kSliceMilliseconds = 20; // one pass of the loop while waiting

std::string Where() {
    const char* display = getenv("DISPLAY");
    std::string where = display ? std::string("display \"") + display + "\"" : "no DISPLAY set";
    if (!PXInTestEnvironment())
        where += "; not run under scripts/with-test-env, which provides the display";
    return where;
}

// Whether the display takes a connection within the wait; why says what the
// last try met.
bool DisplayAnswers(std::string* why) {
    errno = 0;
    if (Display* display = PXTestOpenDisplay()) {
        XCloseDisplay(display);
        return true;
    }
    *why = errno ? strerror(errno) : "the server refused the connection";
    return false;
}

// Starts the toolkit once the display answers.
testing::AssertionResult ToolkitStarted(const char* what) {
    if (PXToolkitReady())
        return testing::AssertionSuccess();
    std::string why;
    if (!DisplayAnswers(&why))
        return testing::AssertionFailure()
               << what << ": the display took no connection (" << Where() << "; " << why << ")";
    if (!PXToolkitInit())
        return testing::AssertionFailure()
               << what << ": the toolkit could not start (" << Where() << ")";
    return testing::AssertionSuccess();
}

// Whether someone holds the window-manager selection of the default screen.
bool WindowManagerSelectionIsHeld() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    Atom selection = XInternAtom(display, name.c_str(), False);
    bool held = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return held;
}

// The window named by a window's _NET_SUPPORTING_WM_CHECK, or None.
Window SupportingWindow(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return found;
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The window manager has taken the root window's redirection and announces
// itself (its check window names itself), so a window mapped from now on is
// managed: holding the selection alone comes a moment before that.
bool WindowManagerIsManaging() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    const Window check = SupportingWindow(display, DefaultRootWindow(display));
    const bool managing = check != None && SupportingWindow(display, check) == check;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managing;
}

pid_t SpawnQuietly(const char* program, char* const argv[]) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Like SpawnQuietly, for a program that must not outlive this test process:
// a test that aborts (a sanitizer's report) would otherwise leave its window
// manager on the display for the tests after it.
pid_t SpawnTiedQuietly(const char* program, char* const argv[]) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(program, argv);
    _exit(127);
}

// The window's one 32-bit cardinal property; -1 when it has none.
long CardinalProperty(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        value = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return value;
}

// The shown window of the process with this title, at or below window;
// None when there is none.
Window FindShown(Display* display, Window window, pid_t pid, const std::string& title) {
    XWindowAttributes attributes;
    char* name = nullptr;
    if (CardinalProperty(display, window, "_NET_WM_PID") == long(pid) &&
        XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        XFetchName(display, window, &name) && name) {
        bool same = title == name;
        XFree(name);
        if (same)
            return window;
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i)
        found = FindShown(display, children[i], pid, title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

unsigned long PXTestFindShownWindow(pid_t pid, const std::string& title) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return 0;
    Window shown = FindShown(display, DefaultRootWindow(display), pid, title);
    XCloseDisplay(display);
    return shown;
}

bool PXTestWindowShown(pid_t pid, const std::string& title) {
    return PXTestFindShownWindow(pid, title) != 0;
}

bool PXTestPressReturnIn(pid_t pid, const std::string& title) {
    return PXTestPressKeyIn(pid, title, "Return");
}

bool PXTestPressKeyIn(pid_t pid, const std::string& title, const char* keyName) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    Window window = FindShown(display, DefaultRootWindow(display), pid, title);
    if (window != None) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(keyName));
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != None;
}

bool PXTestHasKeyboardFocus(unsigned long xid) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    Window root = DefaultRootWindow(display);
    while (focus != None && focus != PointerRoot && focus != root && focus != xid) {
        Window parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        focus = parent;
    }
    XCloseDisplay(display);
    return focus == xid;
}

namespace {

// The root's child that holds the window: the window or its frame.
Window TopLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootFound = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootFound, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

// A window manager that has just taken the display may still lose a window
// mapped while it starts (openbox forgets a map asked for before its event
// loop runs): it is ready once it has framed a window mapped meanwhile. The
// probe is asked to map again on each pass, which a manager already framing
// it ignores.
class FramedProbe {
public:
    FramedProbe() : display_(PXTestOpenDisplay()) {
        if (display_)
            window_ =
                XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    }
    ~FramedProbe() {
        if (!display_)
            return;
        if (window_)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    FramedProbe(const FramedProbe&) = delete;
    FramedProbe& operator=(const FramedProbe&) = delete;

    bool Framed() {
        if (!window_)
            return false;
        const ::Window top = TopLevelOf(display_, window_);
        if (top != None && top != window_)
            return true;
        XMapWindow(display_, window_);
        XFlush(display_);
        return false;
    }

private:
    Display* display_;
    ::Window window_ = 0;
};

} // namespace

bool PXTestPointerReaches(unsigned long xid) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const bool reaches = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX,
                                       &rootY, &x, &y, &mask) &&
                         child != None && child == TopLevelOf(display, xid);
    XCloseDisplay(display);
    return reaches;
}

bool PXTestTopLevelViewable(unsigned long xid) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const Window top = TopLevelOf(display, xid);
    const bool viewable = top != None && XGetWindowAttributes(display, top, &attributes) &&
                          attributes.map_state == IsViewable;
    XCloseDisplay(display);
    return viewable;
}

testing::AssertionResult PXTestTypeKeys(const char* keys) {
    std::vector<std::string> words;
    std::istringstream split(keys);
    for (std::string word; split >> word;)
        words.push_back(word);
    std::vector<char*> argv = {const_cast<char*>("xdotool"), const_cast<char*>("key")};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = SpawnQuietly("xdotool", argv.data());
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return testing::AssertionFailure()
               << "xdotool could not be started (scripts/install-deps.sh installs it)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure()
               << "xdotool key " << keys << " failed (status " << status << ")";
    return testing::AssertionSuccess();
}

int PXTestQueuedKeyPresses() {
    if (!PXToolkitReady())
        return 0;
    std::vector<GdkEvent*> queued;
    while (GdkEvent* event = gdk_event_get())
        queued.push_back(event);
    int presses = 0;
    for (GdkEvent* event : queued) {
        presses += event->type == GDK_KEY_PRESS;
        gdk_event_put(event);
        gdk_event_free(event);
    }
    return presses;
}

namespace {

// The test's own connections look at other programs' windows, which may go
// away between two requests: an error about one is answered by the request
// failing, never by Xlib's default handler ending the test program. Errors
// of other connections (the toolkit's, where it runs in the test program)
// go on to the handler that was there before.
std::set<Display*>& TestDisplays() {
    static std::set<Display*> displays;
    return displays;
}
int (*gHandlerBefore)(Display*, XErrorEvent*) = nullptr;

int TestDisplayError(Display* display, XErrorEvent* error) {
    if (TestDisplays().count(display) || !gHandlerBefore)
        return 0;
    return gHandlerBefore(display, error);
}

Display* KeptAsTestDisplay(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { gHandlerBefore = XSetErrorHandler(TestDisplayError); });
    TestDisplays().insert(display);
    return display;
}

} // namespace

Display* PXTestOpenDisplay() {
    const double end = MonotonicSeconds() + kPXTestWaitSeconds;
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr))
            return KeptAsTestDisplay(display);
        if (MonotonicSeconds() > end)
            return nullptr;
        usleep(kSliceMilliseconds * 1000);
    }
}

void PXTestFakePointerMove(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XSync(display, False);
}

void PXTestFakeButton(Display* display, unsigned button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, 0);
    XSync(display, False);
}

bool PXInTestEnvironment() {
    const char* set = getenv("PELORIX_TEST_ENV");
    return set && *set;
}

bool PXTestWaitFor(const std::function<bool()>& done, double seconds) {
    const double end = MonotonicSeconds() + seconds;
    while (!done()) {
        if (MonotonicSeconds() > end)
            return done();
        PXRunEventsFor(kSliceMilliseconds);
    }
    return true;
}

testing::AssertionResult PXTestDisplayIsThere() {
    return ToolkitStarted("no display");
}

namespace {
// Starts a program that serves the display (argv[0], quietly, ended with
// this process) and waits until ready() holds; fails when it cannot be
// started, ends first or is not ready in time (it is then ended).
testing::AssertionResult StartDisplayProgram(char* const argv[], pid_t* pid,
                                             const std::function<bool()>& ready) {
    const std::string name = argv[0];
    *pid = SpawnTiedQuietly(argv[0], argv);
    if (*pid <= 0)
        return testing::AssertionFailure()
               << name << " could not be started (scripts/install-deps.sh installs it)";
    const double end = MonotonicSeconds() + kPXTestWaitSeconds;
    while (!ready()) {
        int status = 0;
        if (waitpid(*pid, &status, WNOHANG) == *pid) {
            *pid = 0;
            return testing::AssertionFailure()
                   << name << " ended at start-up (status " << status << ")";
        }
        if (MonotonicSeconds() > end) {
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = 0;
            return testing::AssertionFailure() << name << " never took the display";
        }
        usleep(kSliceMilliseconds * 1000);
    }
    return testing::AssertionSuccess();
}
} // namespace

testing::AssertionResult PXTestWindowManager::Start() {
    if (testing::AssertionResult started = ToolkitStarted("no display for the window manager");
        !started)
        return started;
    if (WindowManagerSelectionIsHeld())
        return testing::AssertionSuccess(); // the display's own (PELORIX_USE_DISPLAY)
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    FramedProbe probe;
    return StartDisplayProgram(argv, &pid_, [&] {
        return WindowManagerSelectionIsHeld() && WindowManagerIsManaging() && probe.Framed();
    });
}

void PXTestWindowManager::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // openbox can deadlock inside Xlib while it closes its display (an
    // extension's event arriving during XCloseDisplay takes the display's
    // lock again): it is killed once it has had its time to end.
    constexpr double kEndSeconds = 5;
    if (!PXTestWaitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, kEndSeconds)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
}

namespace {
// Whether a compositing manager owns the display's selection for it.
bool CompositorSelectionIsHeld() {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const bool held =
        XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
    XCloseDisplay(display);
    return held;
}
} // namespace

testing::AssertionResult PXTestCompositor::Start() {
    if (CompositorSelectionIsHeld())
        return testing::AssertionFailure() << "the display already has a compositing manager";
    char* argv[] = {const_cast<char*>("xcompmgr"), nullptr};
    return StartDisplayProgram(argv, &pid_, CompositorSelectionIsHeld);
}

void PXTestCompositor::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    // The next test on this display finds no compositing manager.
    const double end = MonotonicSeconds() + kPXTestWaitSeconds;
    while (CompositorSelectionIsHeld() && MonotonicSeconds() < end)
        usleep(kSliceMilliseconds * 1000);
}

namespace {
PXTestWindowManager* gSuiteWindowManager = nullptr;
testing::AssertionResult gSuiteWindowManagerReady =
    testing::AssertionFailure() << "the suite's window manager was never started";
} // namespace

void PXSuiteWindowManager::Start() {
    Stop();
    gSuiteWindowManager = new PXTestWindowManager;
    gSuiteWindowManagerReady = gSuiteWindowManager->Start();
}

void PXSuiteWindowManager::Stop() {
    delete gSuiteWindowManager;
    gSuiteWindowManager = nullptr;
}

testing::AssertionResult& PXSuiteWindowManager::Ready() {
    return gSuiteWindowManagerReady;
}

bool PXTestLibraryMapped(const std::string& library, pid_t pid) {
    std::ifstream maps(pid ? "/proc/" + std::to_string(pid) + "/maps" : "/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + library) != std::string::npos)
            return true;
    return false;
}
