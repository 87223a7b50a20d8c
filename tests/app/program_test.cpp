// The application shell's own rules: the system check, the event-loop timer
// base, the application's handling of events before and after loading, the
// wheel and label rules, the first run's dock grid, the desktop region, and
// the small services start-up uses (deferred disposal, n-th slot positions,
// Internet-location files, the trash).
#include "app/DockApp.h"
#include "app/EventLoopTimer.h"
#include "app/PXHotSpots.h"
#include "app/PXIdleTask.h"
#include "app/PXInit.h"
#include "app/PXMain.h"
#include "app/PXProgramIcons.h"
#include "app/PXSystemDockImport.h"
#include "dockwindow/PXDeferredDisposal.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "items/PXClippingFiles.h"
#include "model/PXDocks.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics_pixels.h"
#include "platform/icons/Icons.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXCountBadges.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's type macro would hide every other use of the word here.
#undef Status

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the program's loop until done() holds or `seconds` have passed;
// answers done().
bool RunLoopUntil(const std::function<bool()>& done, double seconds = kPXTestWaitSeconds) {
    EventRecord event;
    EventTime end = GetCurrentEventTime() + seconds;
    while (!done() && GetCurrentEventTime() < end)
        WaitNextEvent(everyEvent, &event, 1, nullptr);
    return done();
}

// Runs the loop for a while, for checks that nothing more happens.
void RunLoopFor(double seconds) {
    RunLoopUntil([] { return false; }, seconds);
}

class CountingTimer : public TEventLoopTimer {
public:
    int fired = 0;
    bool throwOnFire = false;
    void TimerFired() override {
        ++fired;
        if (throwOnFire)
            throw std::runtime_error("fire failed");
    }
};

fs::path Home() {
    return fs::path(getenv("HOME"));
}

FSRef RefOf(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    return ref;
}

} // namespace

TEST(ProgramTest, SystemCheckRefusesOnlyOlderSystems) {
    struct Case {
        SInt32 version, major, minor, bugFix;
        bool versionKnown, partsKnown, refused;
    } cases[] = {
        {0x1048, 10, 4, 8, true, true, true},   // 10.4.8 and older
        {0x1049, 10, 4, 9, true, true, true},   // 10.4.9
        {0x1049, 10, 4, 10, true, true, true},  // 10.4.10 (the BCD form cannot say it)
        {0x1049, 10, 4, 11, true, true, false}, // 10.4.11
        {0x1050, 10, 5, 0, true, true, false},  // 10.5
        {0x1068, 10, 6, 8, true, true, false},  // this system's profile
        {0x1049, 10, 4, 9, true, false, false}, // a part unanswered accepts
        {0x1068, 10, 6, 8, false, true, true},  // no version at all refuses
    };
    for (const Case& c : cases) {
        const SInt32* parts[3] = {c.partsKnown ? &c.major : nullptr, &c.minor, &c.bugFix};
        EXPECT_EQ(SystemVersionIsRefused(c.versionKnown ? &c.version : nullptr, parts[0], parts[1],
                                         parts[2]),
                  c.refused)
            << std::hex << c.version << std::dec << " " << c.bugFix;
    }
}

TEST(ProgramTest, TimerRestartsStopsAndSurvivesAThrowingFire) {
    CountingTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    timer.Stop(); // nothing installed: nothing happens
    constexpr double kInterval = 0.05;
    timer.Start(kInterval);
    EventTime started = GetCurrentEventTime();
    timer.Start(kInterval); // one timer, counting from the second start
    EXPECT_EQ(timer.GetInterval(), kInterval);
    ASSERT_TRUE(RunLoopUntil([&] { return timer.fired >= 6; }));
    // Firings of one timer are at least an interval apart, however late.
    EXPECT_LE(timer.fired, int((GetCurrentEventTime() - started) / kInterval) + 1)
        << "a second timer would have doubled the firings";

    GrafPtr before = nullptr;
    GetPort(&before);
    timer.throwOnFire = true;
    int count = timer.fired;
    EXPECT_TRUE(RunLoopUntil([&] { return timer.fired >= count + 2; }))
        << "a throwing fire leaves the timer running";
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(before, after);

    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), 0.05);
    count = timer.fired;
    RunLoopFor(0.15);
    EXPECT_EQ(timer.fired, count);

    // A destroyed timer is never called again.
    auto* doomed = new CountingTimer;
    doomed->Start(0.02);
    delete doomed;
    RunLoopFor(0.1);
}

TEST(ProgramTest, WheelStepsWrapAroundTheLayers) {
    struct Case {
        SInt16 current, count;
        SInt32 delta;
        SInt16 expected;
    } cases[] = {
        {3, 3, -1, 1}, // down on the last layer goes to the first
        {1, 3, 1, 3},  // up on the first goes to the last
        {2, 3, -5, 3}, {2, 3, 5, 1}, {2, 3, 0, 2}, {1, 1, -1, 1}, {1, 1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerForWheelDelta(c.current, c.count, c.delta), c.expected)
            << c.current << "/" << c.count << " by " << c.delta;
}

// Until loading has finished every application event is declined, and no
// sound or action follows; afterwards a malformed event is still declined.
TEST(ProgramTest, ApplicationEventsAreDeclinedUntilLoadingHasFinished) {
    TPelorixApp app;
    EXPECT_EQ(TheApplication, &app);
    gStartupFinished = false;
    struct Case {
        UInt32 cls, kind;
    } cases[] = {
        {kEventClassApplication, kEventAppLaunched},
        {kEventClassApplication, kEventAppTerminated},
        {kEventClassApplication, kEventAppFrontSwitched},
        {kEventClassKeyboard, kEventHotKeyPressed},
        {kEventClassMouse, kEventMouseWheelMoved},
        {kEventClassVolume, kEventVolumeMounted},
        {kEventClassVolume, kEventVolumeUnmounted},
    };
    ProcessSerialNumber psn = {1, UInt32(getpid())};
    EventHotKeyID spring = {FourCC("Dock"), FourCC("Spri")};
    FSVolumeRefNum volume = 1;
    for (const Case& c : cases) {
        ApplicationEventRef event = nullptr;
        ASSERT_EQ(CreateEvent(c.cls, c.kind, 0, &event), noErr);
        SetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, sizeof psn, &psn);
        if (c.cls == kEventClassKeyboard)
            SetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, sizeof spring,
                              &spring);
        if (c.cls == kEventClassVolume)
            SetEventParameter(event, kEventParamDirectObject, typeFSVolumeRefNum, sizeof volume,
                              &volume);
        gSpringLoadKeyPressed = false;
        EXPECT_EQ(SendEventToApplication(event), eventNotHandledErr) << c.cls << " " << c.kind;
        EXPECT_FALSE(gSpringLoadKeyPressed);
        EXPECT_FALSE(gInEventHandler);
        ReleaseEvent(event);
    }

    gStartupFinished = true;
    SInt32 number = 5;
    struct After {
        UInt32 cls, kind;
        EventParamName name;
        EventParamType type;
        UInt32 size;
        const void* data;
        OSStatus result;
    } after[] = {
        {kEventClassKeyboard, kEventHotKeyPressed, kEventParamDirectObject, typeEventHotKeyID,
         sizeof spring, &spring, noErr},
        // Wrong type or size of the parameter: declined.
        {kEventClassKeyboard, kEventHotKeyPressed, kEventParamDirectObject, typeSInt32, 4, &number,
         eventNotHandledErr},
        {kEventClassApplication, kEventAppLaunched, kEventParamProcessID, typeProcessSerialNumber,
         4, &psn, eventNotHandledErr},
        {kEventClassApplication, kEventAppLaunched, kEventParamProcessID, typeProcessSerialNumber,
         sizeof psn, &psn, noErr},
        {kEventClassVolume, kEventVolumeMounted, kEventParamDirectObject, typeFSVolumeRefNum,
         sizeof volume, &volume, noErr},
        // The wheel needs its preference and a dock under the point.
        {kEventClassMouse, kEventMouseWheelMoved, kEventParamMouseLocation, typeQDPoint,
         sizeof(Point), &psn, eventNotHandledErr},
    };
    for (const After& c : after) {
        ApplicationEventRef event = nullptr;
        ASSERT_EQ(CreateEvent(c.cls, c.kind, 0, &event), noErr);
        SetEventParameter(event, c.name, c.type, c.size, c.data);
        gSpringLoadKeyPressed = false;
        EXPECT_EQ(SendEventToApplication(event), c.result) << c.cls << " " << c.kind;
        ReleaseEvent(event);
    }
    // Hot keys other than the spring-loading ones beep while a dialog waits.
    EventHotKeyID other = {FourCC("Dock"), 7};
    gHotKeyDialogOpen = true;
    ApplicationEventRef event = nullptr;
    CreateEvent(kEventClassKeyboard, kEventHotKeyPressed, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, sizeof other, &other);
    EXPECT_EQ(SendEventToApplication(event), eventNotHandledErr);
    ReleaseEvent(event);
    gHotKeyDialogOpen = false;
    gStartupFinished = false;
}

// The quit road: a request only raises the flag; the next pass saves every
// dock and ends the loop. With a quit sound named and sounds on, the first
// pass only starts the sound.
TEST(ProgramTest, AQuitRequestEndsTheLoopAfterItsPass) {
    TPelorixApp app;
    app.SetState(kPXProgramProcessingEvents);
    RequestQuit();
    EXPECT_TRUE(gQuitRequested);
    app.ProcessNextEvent();
    EXPECT_FALSE(gQuitRequested);
    EXPECT_EQ(app.GetState(), kPXProgramQuitting);

    app.SetState(kPXProgramProcessingEvents);
    gPrefs.UseSounds = 1;
    SetSoundName(GetSoundIndexForCode(FourCC("pSSH")), CFSTR("Goodbye"));
    app.DoQuit(FourCC("ask "));
    EXPECT_TRUE(gQuitPending);
    EXPECT_EQ(app.GetState(), kPXProgramProcessingEvents);
    app.DoQuit(FourCC("ask ")); // the idle task's second call, once the sound ended
    EXPECT_FALSE(gQuitPending);
    EXPECT_EQ(app.GetState(), kPXProgramQuitting);
    SetSoundName(GetSoundIndexForCode(FourCC("pSSH")), nullptr);
    gPrefs.UseSounds = 0;
}

// A bring-to-front that fails (no window of the program's own to present; a
// process with no window to activate) leaves no modal wait behind: a hot key
// is handled instead of refused with a beep, and a quit starts its quit
// items and sound instead of going straight to saving.
TEST(ProgramTest, HotKeysAndTheQuitRoadRunAfterAFailedBringToFront) {
    TPelorixApp app;
    app.SetState(kPXProgramProcessingEvents);
    gStartupFinished = true;
    gPrefs.UseSounds = 1;
    SetSoundName(GetSoundIndexForCode(FourCC("pSSH")), CFSTR("Goodbye"));
    pid_t windowless = fork();
    if (windowless == 0) {
        execlp("sleep", "sleep", "30", nullptr);
        _exit(127);
    }
    ProcessSerialNumber process{};
    ASSERT_EQ(noErr, GetProcessForPID(windowless, &process));
    ASSERT_EQ(noErr, GetCurrentProcess(&gFrontProcess));

    struct Case {
        const char* what;
        void (*fail)(const ProcessSerialNumber*);
    } cases[] = {
        {"coming to the front for an alert",
         [](const ProcessSerialNumber*) {
             gInBackground = true;
             ComeToFrontForAlert();
             gInBackground = false;
         }},
        {"bringing a windowless process to the front",
         [](const ProcessSerialNumber* psn) { EXPECT_NE(noErr, BringProcessToFront(psn, true)); }},
    };
    EventHotKeyID key = {FourCC("Dock"), 7};
    for (const Case& c : cases) {
        c.fail(&process);
        EXPECT_FALSE(gInModalWait) << c.what;
        ApplicationEventRef event = nullptr;
        ASSERT_EQ(noErr, CreateEvent(kEventClassKeyboard, kEventHotKeyPressed, 0, &event));
        SetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, sizeof key, &key);
        EXPECT_EQ(noErr, SendEventToApplication(event)) << c.what << ": the hot key is handled";
        ReleaseEvent(event);

        gQuitPending = false;
        app.DoQuit(FourCC("ask "));
        EXPECT_TRUE(gQuitPending) << c.what << ": the quit items ran and the quit sound started";
        EXPECT_EQ(app.GetState(), kPXProgramProcessingEvents);
    }
    gQuitPending = false;
    kill(windowless, SIGKILL);
    waitpid(windowless, nullptr, 0);
    SetSoundName(GetSoundIndexForCode(FourCC("pSSH")), nullptr);
    gPrefs.UseSounds = 0;
    gStartupFinished = false;
}

// The loop sleeps until something happens unless a pass must come soon: the
// quit sound's end, a drag, hover tracking over one of the program's windows.
TEST(ProgramTest, TheLoopSleepsUntilAnEventUnlessSomethingNeedsRegularPasses) {
    struct Case {
        Boolean quitPending, drag, mouseTracking;
        UInt32 sleep;
    } cases[] = {
        {false, false, false, kPXSleepUntilEvent},
        {true, false, false, 16},
        {false, true, false, 16},
        // Docks follow the mouse, but it is over none of the program's
        // windows.
        {false, false, true, kPXSleepUntilEvent},
    };
    ASSERT_EQ(PXWindowUnderPointer(), nullptr);
    for (const Case& c : cases) {
        gQuitPending = c.quitPending;
        gDragInProgress = c.drag;
        gNeedMouseTracking = c.mouseTracking;
        EXPECT_EQ(GetEventSleepTicks(), c.sleep)
            << int(c.quitPending) << int(c.drag) << int(c.mouseTracking);
    }
    gQuitPending = gDragInProgress = gNeedMouseTracking = false;
}

// While one of the program's own menus is open, the program knows that a
// menu is being tracked (the hot spots and drawers wait meanwhile), and
// forgets it once the menu has closed.
TEST(ProgramTest, AnOpenMenuOfTheProgramCountsAsTrackedUntilItCloses) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    TPelorixApp app;
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    ASSERT_EQ(AppendMenuItemTextWithCFString(menu, CFSTR("One"), 0, 0, nullptr), noErr);
    struct Watch {
        bool seenTracked = false;
        guint source = 0;
        EventTime end = 0;
    } watch;
    watch.end = GetCurrentEventTime() + kPXTestWaitSeconds;
    // Looked at from inside the menu's own loop, then the menu is closed.
    watch.source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            w->seenTracked = gMenuBeingTracked;
            if (!w->seenTracked && GetCurrentEventTime() < w->end)
                return G_SOURCE_CONTINUE;
            PXCancelOpenPopUps();
            w->source = 0;
            return G_SOURCE_REMOVE;
        },
        &watch);
    EXPECT_FALSE(gMenuBeingTracked);
    PopUpMenuSelect(menu, 100, 100, 1);
    if (watch.source)
        g_source_remove(watch.source);
    EXPECT_TRUE(watch.seenTracked) << "the open menu was not seen as tracked";
    EXPECT_TRUE(RunLoopUntil([] { return !gMenuBeingTracked; })) << "still tracked once closed";
    ReleaseMenu(menu);
}

// A colour manager setting a display's profile on the root window makes the
// program draw its cached pictures again (the badge among them).
TEST(ProgramTest, AChangedColourProfileFlushesTheCachedPictures) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    TPelorixApp app;
    RGBColor red = {52000, 8000, 8000};
    auto drawBadge = [&] {
        PXTestCanvas canvas(64, 64);
        CGContextDrawNumberOnIcon(canvas.ctx, CGRect{{0, 0}, {64, 64}}, 7, false, false, false, 0,
                                  true, &red, false);
    };
    drawBadge();
    const UInt32 cached = PXRenderedBadgeImageCount();
    drawBadge();
    ASSERT_EQ(PXRenderedBadgeImageCount(), cached) << "the badge came from its cache";

    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    const Atom iccProfile = XInternAtom(display, "_ICC_PROFILE", False);
    const unsigned char profile[] = {1, 2, 3, 4};
    XChangeProperty(display, DefaultRootWindow(display), iccProfile, XA_CARDINAL, 8,
                    PropModeReplace, profile, sizeof profile);
    XSync(display, False);
    EXPECT_TRUE(RunLoopUntil([&] {
        drawBadge();
        return PXRenderedBadgeImageCount() > cached;
    })) << "the badge was not drawn again";
    XDeleteProperty(display, DefaultRootWindow(display), iccProfile);
    XCloseDisplay(display);
}

// A request raised while the loop has nothing else to do ends its wait at
// once: the pass runs it before a safety timer of half a minute could.
TEST(ProgramTest, ARaisedRequestEndsTheSleepOfTheLoop) {
    TPelorixApp app;
    EventRecord event;
    RunLoopFor(0.1); // what the start of the test left to do
    bool expired = false;
    EventLoopTimerRef safety = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(
                  GetMainEventLoop(), 30, 0,
                  [](EventLoopTimerRef, void* d) { *static_cast<bool*>(d) = true; }, &expired,
                  &safety),
              noErr);
    ASSERT_EQ(GetEventSleepTicks(), kPXSleepUntilEvent);
    app.SetState(kPXProgramProcessingEvents);
    RequestQuit();
    app.ProcessNextEvent();
    EXPECT_EQ(app.GetState(), kPXProgramQuitting);
    // The plain wake-up, with no request behind it, ends one wait as well.
    PXWakeEventLoop();
    WaitNextEvent(everyEvent, &event, kPXSleepUntilEvent, nullptr);
    EXPECT_FALSE(expired);
    RemoveEventLoopTimer(safety);
}

// The application timer runs only while a hot spot or an off-screen drawer
// is there to watch, with the pointer's motion coming as events; with the
// pointer at rest and nothing timed, it stops after a step.
TEST(ProgramTest, TheHotSpotTimerRunsOnlyWhileThereIsSomethingToWatch) {
    TPelorixApp app;
    UInt8* actions[] = {&gPrefs.TopLeftHotspotAction,
                        &gPrefs.TopRightHotspotAction,
                        &gPrefs.BottomRightHotspotAction,
                        &gPrefs.BottomLeftHotspotAction,
                        &gPrefs.TopHotspotAction,
                        &gPrefs.RightHotspotAction,
                        &gPrefs.BottomHotspotAction,
                        &gPrefs.LeftHotspotAction,
                        nullptr};
    app.UpdateHotSpotWatch();
    EXPECT_FALSE(app.IsRunning());
    EXPECT_FALSE(PXPointerMotionWatchRunning());
    for (UInt8* action : actions) {
        if (action)
            *action = 2;
        else
            gAnyOffscreenDrawer = true;
        app.UpdateHotSpotWatch();
        EXPECT_TRUE(app.IsRunning()) << "a first step looks at where the pointer rests";
        EXPECT_TRUE(PXPointerMotionWatchRunning());
        EventTime end = GetCurrentEventTime() + 30;
        while (app.IsRunning() && GetCurrentEventTime() < end)
            RunLoopFor(0.05);
        EXPECT_FALSE(app.IsRunning()) << "the pointer rests and nothing is timed";
        EXPECT_TRUE(PXPointerMotionWatchRunning());
        if (action)
            *action = 0;
        else
            gAnyOffscreenDrawer = false;
        app.UpdateHotSpotWatch();
        EXPECT_FALSE(PXPointerMotionWatchRunning());
    }
}

TEST(ProgramTest, FirstRunDockRowsFollowTheLongerList) {
    const CFIndex counts[] = {0, 3, 8, 9, 14, 28, 29, 30, 42, 43};
    const SInt16 rows[] = {2, 2, 2, 2, 2, 2, 3, 3, 3, 4};
    for (size_t i = 0; i < sizeof counts / sizeof counts[0]; ++i)
        EXPECT_EQ(SystemDockImportRows(counts[i]), rows[i]) << counts[i];
}

TEST(ProgramTest, NthSlotPositionsGoRowByRow) {
    DockHandle dock = reinterpret_cast<DockHandle>(NewHandleClear(sizeof(DockRecord)));
    ASSERT_NE(dock, nullptr);
    (*dock)->columns = 14;
    (*dock)->rows = 2;
    (*dock)->layerCount = 4;
    struct Case {
        SInt16 layer, n;
        OSStatus err;
        SInt16 row, column;
    } cases[] = {
        {1, 1, noErr, 0, 0},    {1, 14, noErr, 0, 13},   {2, 15, noErr, 1, 0},
        {4, 28, noErr, 1, 13},  {1, 29, paramErr, 0, 0}, {1, 0, paramErr, 0, 0},
        {0, 1, paramErr, 0, 0}, {5, 1, paramErr, 0, 0},
    };
    for (const Case& c : cases) {
        SlotPosition p = 0;
        EXPECT_EQ(GetNthSlotPosition(dock, c.layer, c.n, &p), c.err) << c.layer << "/" << c.n;
        if (c.err == noErr) {
            EXPECT_EQ(SlotPositionRow(p), c.row);
            EXPECT_EQ(SlotPositionColumn(p), c.column);
        }
    }
    EXPECT_EQ(GetNthSlotPosition(nullptr, 1, 1, nullptr), paramErr);
    DisposeHandle(reinterpret_cast<Handle>(dock));
}

TEST(ProgramTest, DeferredHandlesAreDisposedTogether) {
    EXPECT_EQ(CountDeferredHandles(), 0);
    EXPECT_EQ(DisposeHandleAfterEvent(nullptr), paramErr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(DisposeHandleAfterEvent(NewHandle(16)), noErr);
    EXPECT_EQ(CountDeferredHandles(), 3);
    DisposeDeferredHandles(); // the sanitizer build sees any handle left over
    EXPECT_EQ(CountDeferredHandles(), 0);
    DisposeDeferredHandles();
}

TEST(ProgramTest, InternetLocationFilesAreKnownByNameOrEntryType) {
    fs::path dir = Home() / "locations";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;
        bool location;
    } cases[] = {
        {"site.webloc", "", true},
        {"SITE.URL", "", true},
        {"mail.mailloc", "", true},
        {"link.desktop", "[Desktop Entry]\nType=Link\nURL=https://x.example/\n", true},
        {"app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", false},
        {"other-group.desktop", "[Other]\nType=Link\n[Desktop Entry]\nType=Application\n", false},
        {"prefix.desktop", "[Desktop Entry]\nType=LinkLike\n", false},
        {"notes.txt", "Type=Link\n", false},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / c.name) << c.text;
        FSRef ref = RefOf(dir / c.name);
        EXPECT_EQ(bool(IsInternetLocationFile(&ref)), c.location) << c.name;
    }
    EXPECT_FALSE(IsInternetLocationFile(nullptr));
}

// The desktop region is the union of the active screens (a point below the
// shorter screen is outside it), built again when the screens change.
TEST(ProgramTest, DesktopRegionIsTheUnionOfTheScreensAndFollowsThem) {
    const Rect main = {0, 0, 600, 800}, side = {0, 800, 400, 1440};
    PXSetScreensForTesting({{main, main}, {side, side}});
    ASSERT_EQ(BuildDesktopRegion(), noErr);
    ASSERT_NE(gDesktopRgn, nullptr);
    Rect bounds;
    GetRegionBounds(gDesktopRgn, &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 1440);
    EXPECT_EQ(bounds.bottom, 600);
    EXPECT_TRUE(PtInRgn(Point{500, 100}, gDesktopRgn));
    EXPECT_TRUE(PtInRgn(Point{300, 1000}, gDesktopRgn));
    EXPECT_FALSE(PtInRgn(Point{500, 1000}, gDesktopRgn));

    const Rect only = {0, 0, 768, 1024};
    PXSetScreensForTesting({{only, only}});
    ASSERT_EQ(RespondToScreenChange(), noErr);
    EXPECT_TRUE(PtInRgn(Point{700, 1000}, gDesktopRgn));
    EXPECT_FALSE(PtInRgn(Point{300, 1100}, gDesktopRgn));
    PXSetScreensForTesting({});
}

TEST(ProgramTest, WindowGroupsHaveTheirLevels) {
    const CGWindowLevel levels[] = {
        CGWindowLevelForKey(kCGDesktopIconWindowLevelKey) + 7,
        CGWindowLevelForKey(kCGNormalWindowLevelKey) + 1,
        CGWindowLevelForKey(kCGDraggingWindowLevelKey) + 1,
        CGWindowLevelForKey(kCGPopUpMenuWindowLevelKey),
        CGWindowLevelForKey(kCGMainMenuWindowLevelKey) - 40,
    };
    for (int group = 1; group <= 5; ++group)
        EXPECT_EQ(PXWindowGroupLevel(group), levels[group - 1]) << group;
}

// The first run's dock holds the desktop's favourites, sorted, and the
// built-in addresses; a dock that cannot be made or an item that cannot be
// described fails here.
TEST(ProgramTest, FirstRunDockSortsTheFavouritesAndAddsTheBuiltInAddresses) {
    ASSERT_TRUE(PXTestDisplayIsThere()); // for the dock's window
    int alerts = 0;
    PXSetAlertResponder(
        [](const PXAlertRequest&, void* count) -> DialogItemIndex {
            ++*static_cast<int*>(count);
            return 2;
        },
        &alerts);
    fs::path apps = Home() / "apps";
    fs::create_directories(apps);
    std::ofstream(apps / "editor.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    const CFRef<CFStringRef> path(CFStringCreateWithCString(
        nullptr, (apps / "editor.desktop").c_str(), kCFStringEncodingUTF8));
    const void* fk[] = {CFSTR("_CFURLString")};
    const void* fv[] = {path.get()};
    const CFRef<CFDictionaryRef> fileData(CFDictionaryCreate(
        nullptr, fk, fv, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const void* dk[] = {CFSTR("file-data")};
    const void* dv[] = {fileData.get()};
    const CFRef<CFDictionaryRef> tileData(CFDictionaryCreate(
        nullptr, dk, dv, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const void* tk[] = {CFSTR("tile-type"), CFSTR("tile-data")};
    const void* tv[] = {CFSTR("file-tile"), tileData.get()};
    const CFRef<CFDictionaryRef> tile(CFDictionaryCreate(
        nullptr, tk, tv, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const void* tiles[] = {tile.get(), CFSTR("not a tile")};
    const CFRef<CFArrayRef> appTiles(CFArrayCreate(nullptr, tiles, 2, &kCFTypeArrayCallBacks));
    PXSystemDockLists lists;
    lists.apps = appTiles;
    DockHandle dock = nullptr;
    EXPECT_EQ(ImportSystemDockItemsFrom(&lists, &dock), noErr);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ((*dock)->columns, 14);
    EXPECT_EQ((*dock)->rows, 2);
    EXPECT_EQ((*dock)->layerCount, 4);
    EXPECT_EQ(CountLayerItems(dock, 1), 1);
    EXPECT_EQ(CountLayerItems(dock, 4), 3) << "the three built-in addresses";
    EXPECT_EQ(alerts, 0) << "nothing went wrong on the way";
    DisposeDock(dock);
    PXSetAlertResponder(nullptr, nullptr);
}

// Every program icon comes from its own file in the bundle (not the generic
// document icon that stands in for a missing one), and releasing clears all.
TEST(ProgramTest, ProgramIconsLoadFromTheBundleAndAreReleased) {
    ASSERT_EQ(LoadProgramIcons(), noErr);
    for (int i = 0; i < kPXProgramIconCount; ++i) {
        ASSERT_NE(gProgramIcons[i], nullptr) << kPXProgramIconFiles[i];
        Handle family = nullptr;
        EXPECT_EQ(IconRefToIconFamily(gProgramIcons[i], 0, &family), noErr)
            << kPXProgramIconFiles[i] << " has its own icon data";
        if (family) {
            EXPECT_EQ(memcmp(*family, "icns", 4), 0);
            DisposeHandle(family);
        }
    }
    for (int i = 0; i < kPXSystemIconCount; ++i)
        EXPECT_NE(gSystemIcons[i], nullptr) << i;
    EXPECT_EQ(ReleaseProgramIcons(), noErr);
    for (IconRef icon : gProgramIcons)
        EXPECT_EQ(icon, nullptr);
}
