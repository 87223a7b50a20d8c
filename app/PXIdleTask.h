// The idle task and the loop's sleep: the one place where the work that
// event handlers, Apple Events, drags, menus, timers and companion events
// asked for is carried out, in a fixed order, once on every pass of the
// event loop; and how long the loop may sleep before the next pass.
#pragma once

#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"

// One pass, once loading has finished: the file-change watch's rebuild, the
// hot keys' work, screen saver changes (the floating docks hidden while it
// runs), the queued item openings and the opened documents, the deferred
// arranging of layers, the temporary trash float, the dock windows'
// animation follow-ups, hover tracking, the drawers, deferred drops and
// items dragged to the trash, the process checks, dock cycling, volume
// checks, the trash state (from a watch of the trash), the contextual and
// dock menus' choices, trash requests, a label picked for the selection, the
// version check, auto-save (when due), lowering temporarily raised docks, the
// cursor after the modifier keys changed, the command group views of the
// settings windows and the second step of a quit (once
// the quit sound has ended). Each step reports its own failure.
void IdleTask(const EventRecord& event);

// The program came to the front or went to the back (gInBackground says
// which): floating docks and the menu strip follow; in front, docks minimised in the background
// open again and the hover starts afresh at where; in the back, docks that
// minimise there do, selections are dropped and name bars cleared as the
// preferences ask, and the arrow cursor is shown. The first failure, already
// reported.
OSStatus ApplyForegroundChange(Point where);

// The sleep time of a pass of the event loop: 16 ticks while something needs
// regular passes (the second step of a quit waiting for its sound, a drag,
// a desktop trash floated while the mouse button is held, dock cycling);
// while the mouse rests over one of the program's windows, until the hover
// label's delay runs out; otherwise kPXSleepUntilEvent: the loop sleeps
// until an event, a due timer or a raised request wakes it.
UInt32 GetEventSleepTicks();
