// The event loop's pass, application events and their handlers, display
// notifications, the quit signals, the running-copy lock and the desktop's
// favourite applications.
#include "platform/events/Events.h"
#include "platform/events/Favourites.h"
#include "platform/ui/Toolkit.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by both recording handlers through their user data. Record1 appends 1; Record2 appends 2
// on entry and then 20 or 21 once the older handler has answered, so order shows nesting as well
// as sequence. Only Record1 returns answer, and only Record2 looks at removeSelf and self.
struct Seen {
    std::vector<int> order;
    OSStatus answer = noErr;
    bool removeSelf = false;
    ApplicationEventHandlerRef self = nullptr;
};

// Ends the chain with whatever the test put in answer: noErr claims the event, eventNotHandledErr
// declines it.
OSStatus Record1(ApplicationEventCallRef, ApplicationEventRef, void* data) {
    auto* seen = static_cast<Seen*>(data);
    seen->order.push_back(1);
    return seen->answer;
}

// Calls the older handler itself and then declines, so the dispatcher offers the event to that
// older handler a second time. That is why the expected orders end in an extra 1.
OSStatus Record2(ApplicationEventCallRef next, ApplicationEventRef event, void* data) {
    auto* seen = static_cast<Seen*>(data);
    seen->order.push_back(2);
    // Removal comes before the pass to the next handler, so the call reference has to keep leading
    // to the older handler even though the running one is already gone.
    if (seen->removeSelf)
        RemoveEventHandler(seen->self);
    // Passes the event on first, then answers for itself.
    OSStatus below = CallNextEventHandler(next, event);
    // 20 stands for an event handled below, 21 for any other answer from there.
    seen->order.push_back(below == noErr ? 20 : 21);
    return eventNotHandledErr;
}

// The caller owns the event and must release it. A failed creation is recorded with EXPECT because
// ASSERT cannot be used in a function that returns a value; the caller then gets whatever is in
// event, which starts as null.
ApplicationEventRef MakeEvent(UInt32 cls, UInt32 kind) {
    ApplicationEventRef event = nullptr;
    EXPECT_EQ(CreateEvent(cls, kind, 0, &event), noErr);
    return event;
}

} // namespace

TEST(EventLoopTest, GestaltAnswersThePlatformProfile) {
    // The packed version must agree with its three parts: 0x1068 reads as 10, 6 and 8 in
    // hexadecimal digits.
    struct Case {
        OSType selector;
        OSErr err;
        SInt32 value;
    } cases[] = {
        {gestaltSystemVersion, noErr, 0x1068},
        {gestaltSystemVersionMajor, noErr, 10},
        {gestaltSystemVersionMinor, noErr, 6},
        {gestaltSystemVersionBugFix, noErr, 8},
        {gestaltQuickTimeVersion, gestaltUndefSelectorErr, -1},
        {FourCC("zzzz"), gestaltUndefSelectorErr, -1},
    };
    for (const Case& c : cases) {
        // Set to -1 anew for each selector, so the unknown ones, which expect -1, show that a
        // failed call leaves the caller's value alone.
        SInt32 value = -1;
        EXPECT_EQ(Gestalt(c.selector, &value), c.err);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}

TEST(EventLoopTest, AWaitEndsAtTheFirstTimerOrAfterTheSleep) {
    struct Fired {
        int count = 0;
    } fired;
    EventLoopTimerRef timer = nullptr;
    // The first firing is due after 0.02 seconds, and the interval of 0 makes it the only one, so
    // a count of exactly 1 is expected below.
    ASSERT_EQ(InstallEventLoopTimer(
                  GetMainEventLoop(), 0.02, 0,
                  [](EventLoopTimerRef, void* d) { ++static_cast<Fired*>(d)->count; }, &fired,
                  &timer),
              noErr);
    EventRecord event;
    // Taken before the wait, so that the later comparison proves the loop counted at least one
    // pass of its own.
    UInt64 passes = PXCountEventLoopPasses();
    EventTime start = GetCurrentEventTime();
    // A sleep of a minute ends as soon as the timer has run (well before the
    // minute, however busy the machine).
    while (fired.count == 0 && GetCurrentEventTime() - start < kPXTestWaitSeconds)
        EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 3600, nullptr));
    EXPECT_EQ(fired.count, 1);
    EXPECT_LT(GetCurrentEventTime() - start, kPXTestWaitSeconds);
    EXPECT_GT(PXCountEventLoopPasses(), passes);
    // The record is filled in even when WaitNextEvent returns false. The loop above runs at least
    // once, since the count starts at 0, so event has been written by now.
    EXPECT_EQ(event.what, nullEvent);
    // With nothing to do, a wait of 6 ticks ends by itself.
    start = GetCurrentEventTime();
    // Six ticks are a tenth of a second. The check allows far longer, because it is only to show
    // that the wait ends, not how exactly it is timed.
    WaitNextEvent(everyEvent, &event, 6, nullptr);
    EXPECT_LT(GetCurrentEventTime() - start, kPXTestWaitSeconds);
    RemoveEventLoopTimer(timer);
}

// While the loop works through waiting work without ever waiting, its null
// events still follow the pointer moved by another client, which sends this
// program no event: the pointer's last answer is kept for a frame at most.
TEST(EventLoopTest, ABusyLoopsNullEventsFollowThePointer) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_TRUE(PXToolkitInit());
    Display* other = PXTestOpenDisplay();
    ASSERT_NE(other, nullptr);
    // An idle source that keeps returning G_SOURCE_CONTINUE is always ready, so GLib never blocks
    // in its poll, and even the unlimited sleep used below comes back at once.
    const guint busy = g_idle_add([](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Each position differs from the one before, and the return to 111 shows that the answer is
    // not stuck at an earlier value.
    for (int x : {111, 333, 111}) {
        XTestFakeMotionEvent(other, -1, x, 222, 0);
        // Waits until the server has processed the motion; without it the request could still sit
        // in this client's buffer while the loop below is polling.
        XSync(other, False);
        // The loop is passed through here: it never runs out of work.
        EventRecord event{};
        const gint64 until = g_get_monotonic_time() + gint64(kPXTestWaitSeconds * G_USEC_PER_SEC);
        bool follows = false;
        // The first null events may still carry the position kept from before, so the loop asks
        // again until the new one shows up or the deadline, in microseconds, has passed.
        while (!follows && g_get_monotonic_time() < until) {
            WaitNextEvent(everyEvent, &event, kPXSleepUntilEvent, nullptr);
            follows = event.what == nullEvent && event.where.h == x && event.where.v == 222;
        }
        EXPECT_TRUE(follows) << "at " << x << ", the event says " << event.where.h << ","
                             << event.where.v;
    }
    // The source sits in the process's default main context and would keep the loop busy in the
    // tests that follow.
    g_source_remove(busy);
    XCloseDisplay(other);
}

TEST(EventLoopTest, ParametersAreTypedAndCopiedWithinTheBuffer) {
    ApplicationEventRef event = MakeEvent(kEventClassApplication, kEventAppLaunched);
    ProcessSerialNumber psn = {7, 4242};
    ASSERT_EQ(
        SetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, sizeof psn, &psn),
        noErr);
    // Both outputs start at zero, so the values compared below can only come from the call.
    ProcessSerialNumber out = {};
    EventParamType type = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, &type,
                                sizeof out, &size, &out),
              noErr);
    EXPECT_EQ(out.lowLongOfPSN, 4242u);
    EXPECT_EQ(type, typeProcessSerialNumber);
    EXPECT_EQ(size, sizeof psn);
    // Asks for the size alone: no buffer, a length of 0 and the wildcard type, which matches
    // whatever type is stored.
    EXPECT_EQ(
        GetEventParameter(event, kEventParamProcessID, typeWildCard, nullptr, 0, &size, nullptr),
        noErr);
    // The parameter exists but under another type, which is a different error from the missing
    // parameter asked for next.
    EXPECT_EQ(GetEventParameter(event, kEventParamProcessID, typeSInt32, nullptr, 4, nullptr, &out),
              errAECoercionFail);
    EXPECT_EQ(
        GetEventParameter(event, kEventParamDirectObject, typeWildCard, nullptr, 4, nullptr, &out),
        eventParameterNotFoundErr);
    // A small buffer gets only what fits; the size says what there is.
    UInt32 half = 0xFFFFFFFF;
    // Four of the eight bytes fit, which is the high half of the serial number, 7. The call still
    // succeeds, so a caller has to compare the returned size, 8, with its buffer to notice the
    // cut.
    EXPECT_EQ(GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr, 4,
                                &size, &half),
              noErr);
    EXPECT_EQ(half, 7u);
    EXPECT_EQ(size, 8u);
    // A length of 4 with no data to copy is refused.
    EXPECT_EQ(SetEventParameter(event, kEventParamProcessID, typeSInt32, 4, nullptr), paramErr);
    EXPECT_EQ(GetEventParameter(nullptr, kEventParamProcessID, typeWildCard, nullptr, 0, nullptr,
                                nullptr),
              paramErr);
    ReleaseEvent(event);
}

TEST(EventLoopTest, HandlersRunNewestFirstAndPassOnWhatTheyDecline) {
    Seen seen;
    EventTypeSpec launched = {kEventClassApplication, kEventAppLaunched};
    ApplicationEventHandlerRef h1 = nullptr;
    // Record1 goes in first and is therefore the older handler. Both keep the address of seen, a
    // local, so both must be removed before the test returns.
    ASSERT_EQ(InstallApplicationEventHandler(Record1, 1, &launched, &seen, &h1), noErr);
    ASSERT_EQ(InstallApplicationEventHandler(Record2, 1, &launched, &seen, &seen.self), noErr);

    ApplicationEventRef event = MakeEvent(kEventClassApplication, kEventAppLaunched);
    ApplicationEventRef other = MakeEvent(kEventClassVolume, kEventVolumeMounted);
    EXPECT_EQ(SendEventToApplication(event), noErr) << "the older handler handled it";
    // Record2 runs first (2) and passes the event on to Record1 (1), which answers noErr (20).
    // Record2 then declines, so the dispatcher goes on to Record1 again (1), whose noErr becomes
    // the result of the send.
    EXPECT_EQ(seen.order, (std::vector<int>{2, 1, 20, 1}));
    EXPECT_EQ(SendEventToApplication(other), eventNotHandledErr) << "nobody wants it";

    // A handler that removes itself while running is not called again.
    seen = Seen{seen.order, eventNotHandledErr, true, seen.self};
    // The reassignment above keeps seen at the same address, so the installed handlers now see
    // Record1 declining and Record2 due to remove itself. Only the old record of calls has to go.
    seen.order.clear();
    EXPECT_EQ(SendEventToApplication(event), eventNotHandledErr);
    // Same path as before, except that Record1 now declines, giving 21. The removal in the middle
    // of the run neither breaks the pass down nor the dispatcher's own step to the older handler.
    EXPECT_EQ(seen.order, (std::vector<int>{2, 1, 21, 1}));
    seen.order.clear();
    SendEventToApplication(event);
    EXPECT_EQ(seen.order, (std::vector<int>{1}));
    EXPECT_EQ(RemoveEventHandler(seen.self), paramErr) << "already removed";
    EXPECT_EQ(RemoveEventHandler(h1), noErr);
    EXPECT_EQ(SendEventToApplication(event), eventNotHandledErr);
    EXPECT_EQ(InstallApplicationEventHandler(nullptr, 1, &launched, nullptr, nullptr), paramErr);
    ReleaseEvent(event);
    ReleaseEvent(other);
}

TEST(EventLoopTest, DisplayNotificationsReachEachRegisteredProcedure) {
    // The same procedure is registered twice with different data, so a registration is identified
    // by the pair. Removing the one for a leaves b's in place: a gets one message, b gets two.
    struct Calls {
        std::vector<SInt16> messages;
    } a, b;
    auto proc = [](void* data, SInt16 message, void*) {
        static_cast<Calls*>(data)->messages.push_back(message);
    };
    ASSERT_EQ(DMRegisterExtendedNotifyProc(proc, &a, 0, nullptr), noErr);
    ASSERT_EQ(DMRegisterExtendedNotifyProc(proc, &b, 0, nullptr), noErr);
    PXSendDisplayNotification(kDMNotifyEvent);
    EXPECT_EQ(DMRemoveExtendedNotifyProc(proc, &a, nullptr, 0), noErr);
    // The pair is no longer registered, so a second removal is an error and not a silent success.
    EXPECT_EQ(DMRemoveExtendedNotifyProc(proc, &a, nullptr, 0), paramErr);
    PXSendDisplayNotification(kDMNotifyEvent);
    EXPECT_EQ(a.messages, (std::vector<SInt16>{kDMNotifyEvent}));
    EXPECT_EQ(b.messages, (std::vector<SInt16>{kDMNotifyEvent, kDMNotifyEvent}));
    EXPECT_EQ(DMRemoveExtendedNotifyProc(proc, &b, nullptr, 0), noErr);
    EXPECT_EQ(DMRegisterExtendedNotifyProc(nullptr, nullptr, 0, nullptr), paramErr);
}

TEST(EventLoopTest, QuitSignalsArriveThroughTheLoop) {
    struct Got {
        std::vector<int> signals;
    } got;
    // Must succeed before any signal is raised, hence ASSERT: the default action of SIGTERM would
    // end the whole test process.
    ASSERT_EQ(PXInstallQuitSignalHandler(
                  [](int signalNumber, void* data) {
                      static_cast<Got*>(data)->signals.push_back(signalNumber);
                  },
                  &got),
              noErr);
    // One at a time: two signals pending together may be handed on in
    // either order.
    for (int signalNumber : {SIGTERM, SIGINT}) {
        const size_t before = got.signals.size();
        raise(signalNumber);
        // raise returns only after the signal handler has run in this thread, so an unchanged
        // count proves that the procedure was not called from inside it.
        EXPECT_EQ(got.signals.size(), before) << "nothing runs inside the signal handler";
        EventRecord event;
        EventTime start = GetCurrentEventTime();
        // Each wait is short, so the count is looked at again every few ticks, and a lost signal
        // fails the test after 5 seconds instead of hanging it.
        while (got.signals.size() == before && GetCurrentEventTime() - start < 5)
            WaitNextEvent(everyEvent, &event, 6, nullptr);
    }
    EXPECT_EQ(got.signals, (std::vector<int>{SIGTERM, SIGINT}));
    // got is about to go out of scope, so the procedure holding its address is replaced first.
    PXInstallQuitSignalHandler(nullptr, nullptr);
}

// The lock in a private runtime folder; a second process finds it held and
// reads the holder's socket.
TEST(EventLoopTest, OneRunningCopyHoldsTheLock) {
    // HOME is used as the test's own folder; the runtime folder is made private to its owner, and
    // XDG_RUNTIME_DIR then points the lock code at it.
    fs::path runtime = fs::path(getenv("HOME")) / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string other;
    ASSERT_EQ(PXAcquireInstanceLock("test.lock", "/run/first.sock", &other),
              kPXInstanceLockAcquired);
    // A null socket keeps the one given when the lock was acquired, and true marks the copy ready.
    // The file read next must show both: the first socket path on line two, "ready" on line three.
    EXPECT_EQ(PXUpdateInstanceLock(nullptr, true), noErr);
    std::ifstream text(runtime / "pelorix" / "test.lock");
    std::string pid, socket, state;
    std::getline(text, pid);
    std::getline(text, socket);
    std::getline(text, state);
    EXPECT_EQ(pid, std::to_string(getpid()));
    EXPECT_EQ(socket, "/run/first.sock");
    EXPECT_EQ(state, "ready");

    // The child inherits the open lock descriptor, so it has to let go of its copy before it can
    // act as a separate program. The parent must still hold the lock after that.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PXReleaseInstanceLock(); // the child's copy of the descriptor only
        std::string found;
        PXInstanceLockResult r = PXAcquireInstanceLock("test.lock", "/run/second.sock", &found);
        // _exit skips the test framework's and the library's exit work, which belongs to the
        // parent. The verdict travels in the exit status, since an EXPECT failing in the child
        // would not reach the parent.
        _exit(r == kPXInstanceLockHeld && found == "/run/first.sock" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    PXReleaseInstanceLock();
    // Once released there is no lock file to update, so the same call that succeeded above is now
    // an error.
    EXPECT_EQ(PXUpdateInstanceLock(nullptr, true), paramErr);

    // Names that would leave the folder are refused.
    for (const char* name : {"", "../x.lock", "a/b"})
        EXPECT_EQ(PXAcquireInstanceLock(name, "", &other), kPXInstanceLockFailed) << name;
    // A folder others may enter is not used.
    fs::permissions(runtime / "pelorix", fs::perms::owner_all | fs::perms::others_exec);
    // The others' execute bit alone, mode 0701, is enough for the folder to be refused, and
    // acquiring fails with it.
    EXPECT_EQ(PXInstanceLockFolder(), "");
    EXPECT_EQ(PXAcquireInstanceLock("test.lock", "", &other), kPXInstanceLockFailed);
    fs::permissions(runtime / "pelorix", fs::perms::owner_all);
}

// A damaged lock file still tells "held"; a socket line that is no absolute
// path is not trusted.
TEST(EventLoopTest, ALockFileThatSaysNothingUsefulNamesNoSocket) {
    fs::path runtime = fs::path(getenv("HOME")) / "runtime2";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // In turn: an empty file, a process number with no socket line, a relative socket path, and
    // blank lines only. Each text replaces what acquiring the lock wrote.
    for (const char* text : {"", "123", "123\nrelative/path\nready\n", "\n\n\n"}) {
        ASSERT_EQ(PXAcquireInstanceLock("bad.lock", "", nullptr), kPXInstanceLockAcquired);
        { std::ofstream(runtime / "pelorix" / "bad.lock") << text; }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PXReleaseInstanceLock();
            // Filled beforehand, so an empty string afterwards shows that the call cleared it and
            // did not merely leave it alone.
            std::string found = "unchanged";
            PXInstanceLockResult r = PXAcquireInstanceLock("bad.lock", "", &found);
            _exit(r == kPXInstanceLockHeld && found.empty() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "text: " << text;
        // The next round acquires the same lock name again, and asserts that it succeeds.
        PXReleaseInstanceLock();
    }
}

// The favourites come from GSettings only when the schema is installed; a
// schema made for the test stands in for the desktop's.
TEST(EventLoopTest, FavouritesAreReadOnlyFromAnInstalledSchema) {
    // Not empty on purpose: a failed lookup must clear the list. Each child changes only its own
    // copy, so the second one also starts with this entry and shows that a successful lookup
    // replaces the list instead of adding to it.
    std::vector<std::string> ids = {"left over"};
    fs::path empty = fs::path(getenv("HOME")) / "no-schemas";
    fs::create_directories(empty);
    // The default schema source is read once per process, so the lookups run
    // in children, each with the schema folder it is to see.
    auto inChild = [](auto body) {
        pid_t child = fork();
        if (child == 0)
            _exit(body() ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal counts as a failure too, so an abort inside GLib over a
        // missing schema is reported here without taking the test program down.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    fs::path dir = fs::path(getenv("HOME")) / "schemas";
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the schema compiler reads it.
    std::ofstream(dir / "org.gnome.shell.gschema.xml")
        << "<schemalist><schema id=\"org.gnome.shell\" path=\"/org/gnome/shell/\">"
           "<key name=\"favorite-apps\" type=\"as\"><default>['a.desktop', 'b.desktop']"
           "</default></key></schema></schemalist>";
    ASSERT_EQ(system(("glib-compile-schemas " + dir.string()).c_str()), 0)
        << "glib-compile-schemas comes with GLib's development files";

    EXPECT_TRUE(inChild([&] {
        // Both search paths lead to an empty folder, otherwise a desktop schema installed on the
        // machine would be found.
        setenv("GSETTINGS_SCHEMA_DIR", empty.c_str(), 1);
        setenv("XDG_DATA_DIRS", empty.c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        return !PXCopyDesktopFavouriteIDs(&ids) && ids.empty();
    })) << "a missing schema gives nothing and does not abort";
    EXPECT_TRUE(inChild([&] {
        setenv("GSETTINGS_SCHEMA_DIR", dir.c_str(), 1);
        setenv("XDG_DATA_DIRS", empty.c_str(), 1);
        // The memory backend holds no stored value, so the answer is the schema's default list and
        // not the favourites of whoever runs the test.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        return PXCopyDesktopFavouriteIDs(&ids) &&
               ids == std::vector<std::string>{"a.desktop", "b.desktop"};
    }));
}

TEST(EventLoopTest, DesktopIDsNameDesktopFilesInTheApplicationFolders) {
    fs::path apps = fs::path(getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / "pelorix-test-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n";
    EXPECT_EQ(PXDesktopFilePathForID("pelorix-test-editor.desktop"),
              (apps / "pelorix-test-editor.desktop").string());
    // Refused in turn: nothing at all, a suffix without a name, a file that does not exist, a path
    // climbing out of the folder, the existing editor's name without its suffix, and a name
    // containing a slash.
    for (const char* id : {"", ".desktop", "missing-app.desktop", "../x.desktop",
                           "pelorix-test-editor", "a/b.desktop"})
        EXPECT_EQ(PXDesktopFilePathForID(id), "") << id;
}
