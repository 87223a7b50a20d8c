// Automatic saving of the docks and the preferences on the schedule of
// 'pASV' SaveAutomatically (never, 15 minutes, 1 hour, 1 day). A one-shot
// timer wakes the loop when a save is due, so an idle program still saves.
//
// A failed automatic save is told once per run of failures and tried again
// after a pause that doubles from one minute up to the schedule's interval,
// instead of on every pass of the loop with an alert each time.
#pragma once

#include "platform/core/Core.h"

// Arms the schedule from 'pASV' (at loading and whenever it changes); 0.
OSStatus ScheduleAutoSave();
// Saves every dirty dock, then the preferences, once now (in ticks) is past
// the due tick; the first failure of a run of failures is reported.
OSStatus AutoSaveIfDue(SInt32 now);
// The idle pass's share: AutoSaveIfDue, and the wake-up armed again for
// what is left when it came a little early.
void ServeAutoSave(SInt32 now);
