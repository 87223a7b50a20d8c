// What the program knows of the running processes: one tracking record per
// process seen, the order in which applications came to the front, and the
// front process as last handled; and the application events that turn each
// change into work for the automatic docks and the running marks.
#pragma once

#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

OSStatus ApplicationLaunched(const ProcessSerialNumber* psn);
OSStatus ApplicationTerminated(const ProcessSerialNumber* psn);
OSStatus FrontApplicationSwitched(const ProcessSerialNumber* psn);
// Runs the switch when the front process differs from the remembered one;
// changed (may be null) tells whether it did.
OSStatus CheckFrontProcess(Boolean* changed);
// Moves an application that is not background-only to the end of the
// recent-use list.
OSStatus NoteApplicationActivated(const ProcessSerialNumber* psn);
// 1-based position in the recent-use list from its oldest entry; 0 when absent.
UInt32 GetRecentUseRank(const ProcessSerialNumber* psn);
// The recent-use list, oldest first.
const ProcessSerialNumber* RecentUseList(UInt32* count);

OSStatus AddTrackingRecord(const ProcessSerialNumber* psn);
OSStatus RemoveTrackingRecord(const ProcessSerialNumber* psn);
Boolean IsProcessTracked(const ProcessSerialNumber* psn);
void ClearTrackingList();

// Notices visibility, background-only and name changes of tracked
// processes, and asks for a prune when one has gone.
OSStatus PollProcessStates();
// Treats tracked processes that no longer run as terminated.
OSStatus PruneVanishedProcesses();
// When the processes were last looked at (ticks); 0 has the next idle pass
// look again.
extern UInt32 gLastProcessPoll;
// The idle task's share: prunes gone processes when asked to, and looks at
// the tracked processes when more than 64 ticks have passed since the last
// look.
void ServeProcessChecks(UInt32 now);
// Set when a poll found a process gone; the idle task prunes and clears it.
extern Boolean gProcessCheckNeeded;
