#include "app/PXAutoSave.h"

#include "foundation/PXErrors.h"
#include "model/PXDockFiles.h"
#include "platform/events/Events.h"
#include "settings/PXPrefs.h"

#include <algorithm>

#define REPORT(err) ReportError((err), "PXAutoSave", __LINE__)

namespace {

constexpr SInt32 kFifteenMinutesTicks = 54000;
constexpr SInt32 kHourTicks = 216000;
constexpr SInt32 kDayTicks = 5184000;
// The first pause after a failed automatic save; it doubles on each further
// failure, up to the schedule's own interval.
constexpr SInt32 kFirstRetryTicks = 3600;

constexpr double kSecondsPerTick = 1.0 / 60;

Boolean gAutoSaveScheduled = false;
SInt32 gAutoSaveDueTick = 0;
// The pause before the next try while saves fail; 0 while they succeed.
SInt32 gAutoSaveRetryTicks = 0;
// Wakes the loop at the due tick, so that the pass that follows saves; it
// is armed only while a save is scheduled and not yet due.
EventLoopTimerRef gAutoSaveTimer = nullptr;
bool gAutoSaveTimerArmed = false;

SInt32 AutoSaveInterval() {
    switch (gPrefs.SaveAutomatically) {
    case 0:
        return 0;
    case 1:
        return kFifteenMinutesTicks;
    case 2:
        return kHourTicks;
    default:
        return kDayTicks;
    }
}

// How far tick a lies after tick b; the counter wraps, so the difference is
// taken unsigned and read as signed.
SInt32 TicksAhead(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) - UInt32(b));
}

void AutoSaveTimerFired(EventLoopTimerRef, void*) {
    gAutoSaveTimerArmed = false;
}

// Arms the wake-up one tick after the due tick (the save waits for a tick
// past it). A due tick already passed arms nothing.
void ArmAutoSaveTimer(SInt32 now) {
    SInt32 ahead = TicksAhead(gAutoSaveDueTick, now);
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

// Both saves; the docks' failures are told by their own alert unless quiet.
OSStatus SaveEverything(bool quiet, Boolean* allSaved) {
    gDockSaveAlertsQuiet = quiet;
    OSStatus err = SaveAllDocks(allSaved);
    gDockSaveAlertsQuiet = false;
    if (err == noErr && *allSaved)
        err = SavePreferences();
    return err;
}

// After a failure the next try waits, longer each time; only the first
// failure of the run is told.
void PutOffAfterFailure(SInt32 now, OSStatus err) {
    if (gAutoSaveRetryTicks == 0)
        REPORT(err);
    SInt32 interval = AutoSaveInterval();
    gAutoSaveRetryTicks = gAutoSaveRetryTicks == 0 ? std::min(kFirstRetryTicks, interval)
                                                   : std::min(gAutoSaveRetryTicks * 2, interval);
    gAutoSaveDueTick = now + gAutoSaveRetryTicks;
    ArmAutoSaveTimer(now);
}

} // namespace

OSStatus ScheduleAutoSave() {
    SInt32 interval = AutoSaveInterval();
    gAutoSaveScheduled = interval != 0;
    gAutoSaveRetryTicks = 0;
    SInt32 now = SInt32(TickCount());
    gAutoSaveDueTick = interval ? now + interval : 0;
    ArmAutoSaveTimer(now);
    return noErr;
}

OSStatus AutoSaveIfDue(SInt32 now) {
    if (!gAutoSaveScheduled || AutoSaveInterval() == 0 || TicksAhead(now, gAutoSaveDueTick) <= 0)
        return noErr;
    Boolean allSaved = true;
    OSStatus err = SaveEverything(gAutoSaveRetryTicks != 0, &allSaved);
    if (err == noErr && !allSaved)
        err = ioErr; // a dock's own alert told why
    if (err != noErr) {
        PutOffAfterFailure(now, allSaved ? err : noErr);
        return err;
    }
    gAutoSaveRetryTicks = 0;
    gAutoSaveDueTick = now + AutoSaveInterval();
    ArmAutoSaveTimer(now);
    return noErr;
}

void ServeAutoSave(SInt32 now) {
    AutoSaveIfDue(now);
    if (!gAutoSaveTimerArmed)
        ArmAutoSaveTimer(now);
}
