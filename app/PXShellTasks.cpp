#include "app/PXShellTasks.h"

#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "app/PXHotSpots.h"
#include "app/PXInit.h"
#include "app/PXOpenQueue.h"
#include "app/PXPendingDocuments.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "app/PXVersionCheck.h"
#include "dockwindow/PXStartupDockServices.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXShellServices.h"
#include "platform/core/Core.h"
#include "platform/events/Events.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <cstdio>

#define REPORT(err) ReportError((err), "PXShellTasks", __LINE__)

UInt32 gBusyCursorStartTick = 0;

namespace {
Boolean gAutoSaveScheduled = false;
SInt32 gAutoSaveDueTick = 0;
// Wakes the loop at the due tick, so that the pass that follows saves; it
// is armed only while a save is scheduled and not yet due.
EventLoopTimerRef gAutoSaveTimer = nullptr;
bool gAutoSaveTimerArmed = false;

// The loop's sleep while something needs regular passes.
constexpr UInt32 kEventSleepTicks = 16;

constexpr double kSecondsPerTick = 1.0 / 60;

SInt32 AutoSaveInterval() {
    switch (gPrefs.SaveAutomatically) {
    case 0:
        return 0;
    case 1:
        return 54000;
    case 2:
        return 216000;
    default:
        return 5184000;
    }
}

void AutoSaveTimerFired(EventLoopTimerRef, void*) {
    gAutoSaveTimerArmed = false;
}

// Arms the wake-up for the due tick (one tick after it, since the save waits
// for a tick past the due one). A due tick already passed arms nothing: a
// failed save is tried again on the passes that follow.
void ArmAutoSaveTimer(SInt32 now) {
    SInt32 ahead = gAutoSaveDueTick - now;
    if (!gAutoSaveScheduled || AutoSaveInterval() == 0 || ahead < 0) {
        if (gAutoSaveTimer)
            SetEventLoopTimerNextFireTime(gAutoSaveTimer, kEventDurationForever);
        gAutoSaveTimerArmed = false;
        return;
    }
    double seconds = (double(ahead) + 1) * kSecondsPerTick;
    OSStatus err = gAutoSaveTimer
                       ? SetEventLoopTimerNextFireTime(gAutoSaveTimer, seconds)
                       : InstallEventLoopTimer(GetMainEventLoop(), seconds, 0, AutoSaveTimerFired,
                                               nullptr, &gAutoSaveTimer);
    gAutoSaveTimerArmed = REPORT(err) == noErr;
}

// Saves every dirty dock, then the preferences, once the due tick has
// passed; after a failure the due tick stays, so the next pass tries again.
OSStatus AutoSaveIfDue(SInt32 now) {
    if (!gAutoSaveScheduled || AutoSaveInterval() == 0 || !(now > gAutoSaveDueTick))
        return noErr;
    Boolean allSaved = true;
    OSStatus err = SaveAllDocks(&allSaved);
    if (REPORT(err))
        return err;
    if (!allSaved)
        return noErr;
    err = SavePreferences();
    if (REPORT(err))
        return err;
    gAutoSaveDueTick = now + AutoSaveInterval();
    ArmAutoSaveTimer(now);
    return noErr;
}

// Hover tracking over a dock: docks follow the mouse and it is over one of
// the program's windows (its crossing events say so).
bool HoverTrackingActive() {
    return gNeedMouseTracking && PXWindowUnderPointer() != nullptr;
}
} // namespace

OSStatus BuildScriptsMenu() {
    return noErr;
}
OSStatus BuildStationeryMenu() {
    return noErr;
}
OSStatus BuildHelpMenu() {
    return noErr;
}
Boolean CommandKeysDisabled() {
    return gPrefs.DisableAllCommandKeyShortcuts;
}
OSStatus RemoveAllCommandKeys() {
    return noErr;
}
OSStatus RestrictMenusForClassroom() {
    return noErr;
}

OSStatus CleanUpAtQuit() {
    OSStatus result = noErr;
    if (gStartupFinished)
        result = SavePreferences();
    gStartupFinished = false;
    PXUpdateInstanceLock(nullptr, false);
    PXStopApplicationEventSources();
    PXAEStopListening();
    StopFileWatch();
    DisposeVersionCheck();
    for (WindowGroupRef& group : gWindowGroups) {
        if (group)
            ReleaseWindowGroup(group);
        group = nullptr;
    }
    ReleaseProgramIcons();
    return result;
}

OSStatus RespondToScreenChange() {
    return BuildDesktopRegion();
}

// The hot keys' deferred work: presses kept for this pass, and a dock whose
// bring-forward key was pressed.
void ServeHotKeyRequests() {
    RunQueuedHotKeys();
    if (!gHotKeyBringDockForwardRequested)
        return;
    gHotKeyBringDockForwardRequested = false;
    DockHandle dock = gHotKeyDockToBringForward;
    gHotKeyDockToBringForward = nullptr;
    if (dock && GetDockIndex(dock) > 0)
        REPORT(BringDockForward(dock, true, false));
}

void IdleTask(const EventRecord& event) {
    if (!gStartupFinished)
        return;
    ReportError(UpdateFileWatch(), "PXIdle", __LINE__);
    ServeHotKeyRequests();
    // Each reports its own failure; documents wait while queued openings fail.
    if (OpenQueuedSlots() == noErr)
        OpenPendingDocuments();
    EndTemporaryTrashFloatIfReleased();
    ServeVersionCheck(UInt32(event.when));
    AutoSaveIfDue(SInt32(event.when));
    // A wake-up that came a little early (timers round to milliseconds) is
    // armed again for what is left.
    if (!gAutoSaveTimerArmed)
        ArmAutoSaveTimer(SInt32(event.when));
    if (gQuitPending && !IsEventSoundPlaying() && TheApplication)
        TheApplication->DoQuit(FourCC("ask "));
}

UInt32 GetEventSleepTicks() {
    if (gQuitPending || gDragInProgress || HoverTrackingActive() || TemporaryTrashFloatActive())
        return kEventSleepTicks;
    return kPXSleepUntilEvent;
}

OSStatus UpdateAllDockShadows() {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i)
        UpdateDockShadow(GetIndDock(i));
    return noErr;
}

SInt16 ReportStartupError(OSStatus err) {
    if (err == noErr)
        return 0;
    if (gPrefs.DebugMode) {
        fprintf(stderr, ";Pelorix got a non-zero error code during startup; error #%d\n", int(err));
        return 1;
    }
    char number[16];
    snprintf(number, sizeof number, "%d", int(err));
    CFStringRef text = CFStringCreateWithCString(nullptr, number, kCFStringEncodingUTF8);
    ShowStandardAlert(kAlertCautionAlert, 17, 18, 2, 0, 0, false, text, false);
    if (text)
        CFRelease(text);
    return 1;
}

OSStatus ScheduleAutoSave() {
    SInt32 interval = AutoSaveInterval();
    gAutoSaveScheduled = interval != 0;
    SInt32 now = SInt32(TickCount());
    gAutoSaveDueTick = interval ? now + interval : 0;
    ArmAutoSaveTimer(now);
    return noErr;
}

void DelayBusyCursor() {
    gBusyCursorStartTick = TickCount() + 60;
}

OSStatus LaunchStartupOrQuitItems(Boolean) {
    return noErr;
}
