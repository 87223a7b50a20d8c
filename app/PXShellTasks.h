// Services of the application shell's later areas that start-up and the
// event loop call: the screen-change work, the idle task, and the loop's
// sleep.
//
// Each is the least form of its area until that area is built; each comment
// says what it does and does not do.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// ---- Idle task ----
// Least form until the idle task is built: once loading has finished, only
// the file-change watch's rebuild, the hot keys' work, the queued item
// openings and the opened documents, the deferred arranging of layers, the
// version check, auto-save (when due) and the second step
// of a quit (once the quit sound has ended) run; none of the other deferred
// work exists yet.
void IdleTask(const EventRecord& event);

// ---- The loop's sleep ----
// The sleep time of a pass of the event loop: 16 ticks while something needs
// regular passes (the second step of a quit waiting for its sound, a drag,
// hover tracking while the mouse is over one of the program's windows, a
// desktop trash floated while the mouse button is held),
// otherwise kPXSleepUntilEvent: the loop sleeps until an event, a due timer
// or a raised request wakes it.
UInt32 GetEventSleepTicks();
// Shows the start-up failure (an alert unless alerts are suppressed); 1 when
// err is not 0, which ends the program, else 0.
SInt16 ReportStartupError(OSStatus err);
// The busy cursor does not start before this tick.
extern UInt32 gBusyCursorStartTick;
// Sets gBusyCursorStartTick one second ahead, so that shorter operations
// never show the busy cursor.
void DelayBusyCursor();
