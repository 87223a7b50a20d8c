// The modal event pass and the mouse waits under the virtual display: other
// windows keep drawing, clicks are swallowed, the program coming to the front
// and going to the back is followed, and a click, a drag beyond the
// threshold and a hold are told apart (the pointer driven by xdotool); and
// the alert and dialog filters' key handling.
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "platform/core/Core.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/resources/Bundle.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Starts xdotool with the arguments; its pid (0 when it could not start).
pid_t StartXdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

bool Finish(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool Xdotool(const std::vector<std::string>& args) {
    return Finish(StartXdotool(args));
}

struct Paint {
    float r, g, b;
    int draws = 0;
};

OSStatus Painter(EventHandlerCallRef, EventRef e, void* data) {
    auto* paint = static_cast<Paint*>(data);
    WindowRef w = PXGetEventWindow(e);
    paint->draws++;
    CGContextRef c;
    QDBeginCGContext(GetWindowPort(w), &c);
    CGContextSetRGBFillColor(c, paint->r, paint->g, paint->b, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1000, 1000));
    QDEndCGContext(GetWindowPort(w), &c);
    return noErr;
}

class ModalWaits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        gInBackground = gStartupFinished = false;
        SetPort(nullptr);
    }
    void TearDown() override {
        if (window_)
            DisposeWindow(window_);
        Xdotool({"mouseup", "1"});
    }
    WindowRef MakeWindow(Rect bounds, Paint* paint) {
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window_), noErr);
        EventTypeSpec draw = {kEventClassWindow, kEventWindowDrawContent};
        EXPECT_EQ(InstallWindowEventHandler(window_, Painter, 1, &draw, paint, nullptr), noErr);
        ShowWindow(window_);
        return window_;
    }
    // Runs modal passes until done() holds or the test's wait is over.
    static bool PassUntil(const std::function<bool()>& done) {
        const double end = MonotonicSeconds() + kPXTestWaitSeconds;
        while (!done() && MonotonicSeconds() < end)
            EXPECT_EQ(WaitAndDispatchEvent(1), noErr);
        return done();
    }
    // Runs modal passes until the window shows the colour; the colour shown last.
    UInt32 PassUntilShown(UInt32 rgb) {
        UInt32 shown = 0;
        PassUntil([&] {
            PXSyncDisplay();
            return PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(window_), 5, 5, &shown) &&
                   shown == rgb;
        });
        return shown;
    }
    WindowRef window_ = nullptr;
};

} // namespace

TEST_F(ModalWaits, PassKeepsOtherWindowsDrawnAndSwallowsClicks) {
    Paint paint = {1, 0, 0};
    MakeWindow(Rect{100, 100, 160, 220}, &paint);
    EXPECT_EQ(PassUntilShown(0xFF0000u), 0xFF0000u);

    // A change while a modal wait runs is drawn by the next passes.
    paint = {0, 1, 0};
    Rect all = {0, 0, 60, 120};
    InvalWindowRect(window_, &all);
    EXPECT_EQ(PassUntilShown(0x00FF00u), 0x00FF00u);

    // A click sent to the window during the wait is dropped by the pass.
    UInt32 before = PXCountSwallowedClicks();
    ASSERT_TRUE(Xdotool({"mousemove", "160", "130", "click", "1"}));
    PassUntil([&] { return PXCountSwallowedClicks() != before; });
    EXPECT_EQ(PXCountSwallowedClicks(), before + 1);
    EXPECT_EQ(PassUntilShown(0x00FF00u), 0x00FF00u) << "still drawn after the click";

    // Outside a modal wait clicks reach the toolkit as usual.
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PXRunEventLoopFor(0.2);
    EXPECT_EQ(PXCountSwallowedClicks(), before + 1);
}

TEST_F(ModalWaits, PassFollowsComingToTheFrontAndGoingToTheBack) {
    Paint paint = {0, 0, 1};
    MakeWindow(Rect{200, 300, 240, 360}, &paint);
    gInBackground = true;
    SelectWindow(window_); // the window takes the focus: the program is in front
    EXPECT_TRUE(PassUntil([] { return !gInBackground; }));

    // Going to the back shows the arrow.
    SetThemeCursor(kThemeWatchCursor);
    HideWindow(window_);
    EXPECT_TRUE(PassUntil([] { return gInBackground; }));
    PXCursorState cursor = PXGetCursorState();
    EXPECT_TRUE(cursor.isTheme);
    EXPECT_EQ(cursor.theme, kThemeArrowCursor);
}

TEST_F(ModalWaits, FlushDrawsPendingUpdates) {
    Paint paint = {1, 1, 0};
    MakeWindow(Rect{100, 400, 140, 460}, &paint);
    PassUntilShown(0xFFFF00u);
    Rect all = {0, 0, 40, 60};
    InvalWindowRect(window_, &all);
    int draws = paint.draws;
    EXPECT_EQ(FlushUpdateAndActivateEvents(), noErr);
    EXPECT_FALSE(IsWindowUpdatePending(window_));
    EXPECT_GT(paint.draws, draws);
    EXPECT_FALSE(gFlushingEvents);
}

namespace {

// A wait for the pointer with the button held, and what the pointer does
// meanwhile. A wait with a time-out that is to see something happen gets a
// time-out far longer than the driver takes on a loaded machine; the hold's
// short time-out runs out while nothing happens (the button is let go only
// after the wait).
struct MouseCase {
    const char* name;
    std::vector<std::string> whileHeld; // xdotool commands after the press
    UInt32 timeOutTicks;                // 0: a wait without a time-out
    Boolean moved;
    Boolean timedOut;
};

} // namespace

TEST_F(ModalWaits, ClickDragAndHoldAreToldApart) {
    const Point start = {300, 300}; // v, h
    const UInt32 kLong = kPXTestWaitTicks, kHold = 30;
    const std::vector<MouseCase> cases = {
        {"click", {"sleep", "0.15", "mouseup", "1"}, 0, false, false},
        {"drag of 3 pixels", {"sleep", "0.15", "mousemove", "303", "300"}, 0, true, false},
        {"drag upwards", {"sleep", "0.15", "mousemove", "300", "296"}, 0, true, false},
        {"move of 2 pixels, then release",
         {"sleep", "0.15", "mousemove", "302", "302", "sleep", "0.3", "mouseup", "1"},
         0,
         false,
         false},
        {"click within the time-out", {"sleep", "0.15", "mouseup", "1"}, kLong, false, false},
        {"hold", {"sleep", "0"}, kHold, true, true},
        {"drag before the time-out",
         {"sleep", "0.1", "mousemove", "300", "306"},
         kLong,
         true,
         false},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Xdotool({"mousemove", "300", "300", "mousedown", "1"}));
        ASSERT_TRUE(PXTestWaitFor([] { return Button(); }));
        pid_t driver = StartXdotool(c.whileHeld);
        ASSERT_GT(driver, 0);
        Boolean timedOut = true;
        Boolean moved = c.timeOutTicks
                            ? PXWaitMouseMovedWithTimeOut(start, c.timeOutTicks, &timedOut)
                            : PXWaitMouseMoved(start);
        EXPECT_EQ(moved, c.moved);
        if (c.timeOutTicks) {
            EXPECT_EQ(timedOut, c.timedOut);
        }
        EXPECT_TRUE(Finish(driver));
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        ASSERT_TRUE(PXTestWaitFor([] { return !Button(); }));
    }
}

TEST_F(ModalWaits, TrackingEndsAtOnceWhenTheButtonIsUp) {
    ASSERT_TRUE(Xdotool({"mousemove", "50", "60"}));
    Point pt;
    MouseTrackingResult result = 0;
    EXPECT_EQ(PXTrackMouseLocation(nullptr, &pt, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(pt.h, 50);
    EXPECT_EQ(pt.v, 60);
}

namespace {

// What the program's windows were handed, in order.
std::vector<PXWindowInputKind> gWindowInput;
void RecordInput(WindowRef, const PXWindowInput& in) {
    gWindowInput.push_back(in.kind);
}
bool WindowGot(PXWindowInputKind kind) {
    return std::find(gWindowInput.begin(), gWindowInput.end(), kind) != gWindowInput.end();
}

// A timer of the program that moves the mouse once it has ticked a few
// times: only a tracking wait that runs timers sees the pointer move.
struct MoveOnTick {
    int ticks = 0;
    pid_t driver = 0;
};
constexpr int kTicksBeforeMoving = 3;
void MoveLater(EventLoopTimerRef, void* data) {
    auto* t = static_cast<MoveOnTick*>(data);
    if (++t->ticks == kTicksBeforeMoving)
        t->driver = StartXdotool({"mousemove", "180", "130"});
}

OSStatus Track(double timeout, Point* pt, MouseTrackingResult* result) {
    UInt32 keys = 0;
    return TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                         timeout, pt, &keys, result);
}

// Where the pointer was when the watch last reported motion.
void NoteMotion(void* data) {
    PXGetGlobalMouse(static_cast<Point*>(data));
}

} // namespace

// The wait runs the program's timers and wakes at the pointer's events: the
// timer moves the mouse, and the wait sees the drag and then the release
// that follows it. The window's input waits for the tracking to end, so the
// mouse-up stays for the caller; then the display stops sending.
TEST_F(ModalWaits, TrackingRunsTimersAndLeavesTheWindowsInputUntilItEnds) {
    Paint paint = {1, 0, 1};
    MakeWindow(Rect{100, 100, 160, 220}, &paint);
    PassUntilShown(0xFF00FFu);
    PXSetWindowInputProc(RecordInput);
    gWindowInput.clear();
    ASSERT_TRUE(Xdotool({"mousemove", "150", "130", "mousedown", "1"}));
    ASSERT_TRUE(PXTestWaitFor([] { return WindowGot(kPXInputMouseDown); }));
    gWindowInput.clear();

    MoveOnTick timer;
    EventLoopTimerRef ref = nullptr;
    ASSERT_EQ(
        InstallEventLoopTimer(GetMainEventLoop(), 1.0 / 60, 1.0 / 60, MoveLater, &timer, &ref),
        noErr);
    Point pt{};
    MouseTrackingResult result = 0;
    EXPECT_EQ(Track(kPXTestWaitSeconds, &pt, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_EQ(pt.h, 180);
    EXPECT_EQ(pt.v, 130);
    EXPECT_TRUE(Finish(timer.driver));
    const pid_t letGo = StartXdotool({"mouseup", "1"});
    EXPECT_EQ(Track(kPXTestWaitSeconds, &pt, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    RemoveEventLoopTimer(ref);
    EXPECT_GE(timer.ticks, kTicksBeforeMoving);
    EXPECT_TRUE(Finish(letGo));
    EXPECT_FALSE(WindowGot(kPXInputMouseUp)) << "the release went by while tracking";

    EXPECT_TRUE(PXTestWaitFor([] { return WindowGot(kPXInputMouseUp); }));
    EXPECT_TRUE(PXTestWaitFor([] { return !PXInputTrackingSelected(); }));
    PXSetWindowInputProc(nullptr);
}

// Tracking shares the root window's input with the pointer watch: ending it
// leaves the watch hearing motion. The drag is made once tracking runs (by
// the program's timer): a move made before it began would be no change.
TEST_F(ModalWaits, TheWatchStillHearsThePointerAfterTracking) {
    Point reported{};
    ASSERT_EQ(PXStartPointerMotionWatch(NoteMotion, &reported), noErr);
    ASSERT_TRUE(Xdotool({"mousemove", "400", "400", "mousedown", "1"}));
    ASSERT_TRUE(PXTestWaitFor([] { return Button(); }));
    MoveOnTick timer;
    EventLoopTimerRef ref = nullptr;
    ASSERT_EQ(
        InstallEventLoopTimer(GetMainEventLoop(), 1.0 / 60, 1.0 / 60, MoveLater, &timer, &ref),
        noErr);
    Point pt{};
    MouseTrackingResult result = 0;
    EXPECT_EQ(Track(kPXTestWaitSeconds, &pt, &result), noErr);
    RemoveEventLoopTimer(ref);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_TRUE(Finish(timer.driver));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    EXPECT_TRUE(PXTestWaitFor([] { return !PXInputTrackingSelected(); }));

    ASSERT_TRUE(Xdotool({"mousemove", "440", "420"}));
    EXPECT_TRUE(PXTestWaitFor([&] { return reported.h == 440 && reported.v == 420; }));
    PXStopPointerMotionWatch();
}

namespace {

// The click counts of the presses the program's windows were handed.
std::vector<int> gPressCounts;
void RecordPressCount(WindowRef, const PXWindowInput& in) {
    if (in.kind == kPXInputMouseDown)
        gPressCounts.push_back(in.clickCount);
}

} // namespace

// Presses in a row count as a double and a triple click, as long as each
// comes within the desktop's double-click time and distance of the last and
// with the same button; a fourth starts anew.
TEST_F(ModalWaits, PressesInARowCountAsDoubleAndTripleClicks) {
    Paint paint = {0, 1, 1};
    MakeWindow(Rect{100, 100, 160, 220}, &paint);
    PassUntilShown(0x00FFFFu);
    // Long enough for a busy machine; the runs below are broken by place
    // and button, never by waiting.
    g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 10000,
                 "gtk-double-click-distance", 5, nullptr);
    PXSetWindowInputProc(RecordPressCount);
    struct Case {
        const char* name;
        std::vector<std::string> presses;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"four in a row", {"mousemove", "150", "130", "click", "--repeat", "4", "1"}, {1, 2, 3, 1}},
        {"too far apart",
         {"mousemove", "120", "130", "click", "1", "mousemove", "140", "130", "click", "1"},
         {1, 1}},
        {"within the distance",
         {"mousemove", "150", "120", "click", "1", "mousemove", "154", "124", "click", "1"},
         {1, 2}},
        {"another button", {"mousemove", "130", "120", "click", "1", "click", "2"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPressCounts.clear();
        // A press in another place first ends the run before.
        ASSERT_TRUE(Xdotool({"mousemove", "200", "150", "click", "3"}));
        ASSERT_TRUE(PXTestWaitFor([] { return gPressCounts.size() == 1; }));
        gPressCounts.clear();
        ASSERT_TRUE(Xdotool(c.presses));
        EXPECT_TRUE(PXTestWaitFor([&] { return gPressCounts.size() >= c.counts.size(); }));
        EXPECT_EQ(gPressCounts, c.counts);
    }
    PXSetWindowInputProc(nullptr);
    gtk_settings_reset_property(gtk_settings_get_default(), "gtk-double-click-time");
    gtk_settings_reset_property(gtk_settings_get_default(), "gtk-double-click-distance");
}

// ---- Modal filters --------------------------------------------------------------

namespace {

const char* kDialogUI = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="dialog">
    <child>
      <object class="GtkBox">
        <child><object class="GtkButton" id="item1"><property name="label">Save</property></object></child>
        <child><object class="GtkButton" id="item2"><property name="label">Cancel</property></object></child>
        <child><object class="GtkButton" id="item3"><property name="label">Don't Save</property></object></child>
        <child><object class="GtkLabel" id="item4"><property name="label">Save changes?</property></object></child>
      </object>
    </child>
  </object>
</interface>
)";

// Entries in order: Command-S presses 1, Command-period 2 (never taken),
// Command-X 3 and then 2, Command-L the label; then broken entries.
const char* kKeys = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>Item</key><integer>1</integer><key>Key</key><string>s</string></dict>
  <dict><key>Item</key><integer>2</integer><key>Key</key><string>.</string></dict>
  <dict><key>Item</key><integer>3</integer><key>Key</key><string>x</string></dict>
  <dict><key>Item</key><integer>2</integer><key>Key</key><string>x</string></dict>
  <dict><key>Item</key><integer>4</integer><key>Key</key><string>l</string></dict>
  <dict><key>Item</key><string>1</string><key>Key</key><string>q</string></dict>
  <dict><key>Item</key><integer>1</integer><key>Key</key><string>qq</string></dict>
  <string>not an entry</string>
</array></plist>
)";

DialogItemIndex AnswerOne(const PXAlertRequest&, void*) {
    return 1;
}

class DialogFilters : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelorix-filters-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string dialogs = dir_ + "/B.app/Contents/Resources/Dialogs";
        std::system(("mkdir -p '" + dialogs + "'").c_str());
        std::ofstream(dialogs + "/900.ui") << kDialogUI;
        std::ofstream(dialogs + "/900.DlgK.plist") << kKeys;
        std::ofstream(dialogs + "/901.DlgK.plist") << "garbage";
        PXSetBundlePath((dir_ + "/B.app").c_str());
        PXSetAlertResponder(AnswerOne, nullptr);
        dialog_ = GetNewDialog(900, nullptr, nullptr);
        ASSERT_NE(dialog_, nullptr);
        gCommandDMeansDontSave = false;
        gDialogKeyDialogID = 900;
    }
    void TearDown() override {
        DisposeDialog(dialog_);
        PXSetAlertResponder(nullptr, nullptr);
        PXSetBundlePath(PX_BUNDLE_DIR);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        gCommandDMeansDontSave = false;
        gDialogKeyDialogID = 0;
    }
    static EventRecord Key(char c, EventModifiers modifiers) {
        return EventRecord{keyDown, EventMessage(UInt8(c)), TickCount(), Point{0, 0}, modifiers};
    }
    std::string dir_;
    DialogRef dialog_ = nullptr;
};

} // namespace

TEST_F(DialogFilters, CommandDAnswersDontSaveOnlyWhileAsked) {
    const struct {
        const char* name;
        bool asked;
        char key;
        EventModifiers modifiers;
        Boolean handled;
    } cases[] = {
        {"Command-D", true, 'd', cmdKey, true},
        {"Command-Shift-D", true, 'D', cmdKey | shiftKey, false},
        {"D alone", true, 'd', 0, false},
        {"Command-D when not asked", false, 'd', cmdKey, false},
        {"Command-S", true, 's', cmdKey, false},
    };
    for (const auto& c : cases) {
        gCommandDMeansDontSave = c.asked;
        EventRecord e = Key(c.key, c.modifiers);
        DialogItemIndex hit = 0;
        EXPECT_EQ(AlertFilterProc(dialog_, &e, &hit), c.handled) << c.name;
        EXPECT_EQ(hit, c.handled ? 3 : 0) << c.name;
    }
    // A disabled third button is not pressed.
    gCommandDMeansDontSave = true;
    PXDeactivateDialogItem(dialog_, 3);
    EventRecord e = Key('d', cmdKey);
    DialogItemIndex hit = 0;
    EXPECT_FALSE(AlertFilterProc(dialog_, &e, &hit));
}

TEST_F(DialogFilters, KeyEquivalentsPressTheirItems) {
    const struct {
        const char* name;
        char key;
        EventModifiers modifiers;
        DialogItemIndex hit; // 0: not taken
    } cases[] = {
        {"Command-S", 's', cmdKey, 1},
        {"Command-period is left to the standard filter", '.', cmdKey, 0},
        {"the last matching entry decides", 'x', cmdKey, 2},
        {"a label is no button", 'l', cmdKey, 0},
        {"without Command", 's', 0, 0},
        {"other case", 'S', cmdKey | shiftKey, 0},
        {"broken entries are skipped", 'q', cmdKey, 0},
    };
    for (const auto& c : cases) {
        EventRecord e = Key(c.key, c.modifiers);
        DialogItemIndex hit = 0;
        EXPECT_EQ(DialogKeyFilterProc(dialog_, &e, &hit), Boolean(c.hit != 0)) << c.name;
        EXPECT_EQ(hit, c.hit) << c.name;
    }
    PXDeactivateDialogItem(dialog_, 2);
    EventRecord e = Key('x', cmdKey);
    DialogItemIndex hit = 0;
    EXPECT_TRUE(DialogKeyFilterProc(dialog_, &e, &hit));
    EXPECT_EQ(hit, 3) << "a disabled item is passed over";

    for (SInt16 id : {SInt16(0), SInt16(901), SInt16(902)}) {
        gDialogKeyDialogID = id; // none, broken, missing
        e = Key('s', cmdKey);
        hit = 0;
        EXPECT_FALSE(DialogKeyFilterProc(dialog_, &e, &hit)) << id;
        EXPECT_EQ(hit, 0);
    }
}

namespace {
// Whether the button was down, as the program asks, when the window's press
// came in.
Boolean gDownAtPress = false;
void NoteButtonAtPress(WindowRef w, const PXWindowInput& in) {
    if (in.kind == kPXInputMouseDown)
        gDownAtPress = StillDown();
    RecordInput(w, in);
}
} // namespace

// The program asks for the pointer many times in one pass of its loop, and a
// recent answer is given again; a press that comes in right after the
// pointer was asked is still answered with the button down, so that it is
// never taken for a click already released.
TEST_F(ModalWaits, APressIsAnsweredDownEvenRightAfterThePointerWasAsked) {
    Paint paint = {0, 1, 1};
    MakeWindow(Rect{100, 100, 160, 220}, &paint);
    PassUntilShown(0x00FFFFu);
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    PXTestFakePointerMove(display, 150, 130);
    ASSERT_TRUE(PXTestWaitFor([] { return !Button(); }));
    PXSetWindowInputProc(NoteButtonAtPress);
    gWindowInput.clear();
    gDownAtPress = false;
    ASSERT_FALSE(Button()); // asked just now: the press follows at once
    PXTestFakeButton(display, 1, true);
    EXPECT_TRUE(PXTestWaitFor([] { return WindowGot(kPXInputMouseDown); }));
    EXPECT_TRUE(gDownAtPress) << "the press was answered with the state from before it";
    PXTestFakeButton(display, 1, false);
    EXPECT_TRUE(PXTestWaitFor([] { return WindowGot(kPXInputMouseUp); }));
    PXSetWindowInputProc(nullptr);
}
