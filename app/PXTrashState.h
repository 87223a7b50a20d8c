// The trash state the program follows while something shows it (trash items
// in docks, the desktop trash, the full and empty trash sounds): the trash of
// every volume that counts is watched, and each change is looked at by the
// idle task at most once every 65 ticks, so an idle program is woken only by
// the trash itself or by a volume coming or going.
#pragma once

#include "platform/core/Core.h"

// Counts the trash again and, where it went from empty to full or back, gives
// every trash item its icon, tells the desktop trash and plays the sound;
// while it stays full, a new count redraws the trash items and goes to the
// desktop trash. The first failure, already reported.
OSStatus PollTrashState();

// The idle task's step: starts or ends the watch as the trash state is
// needed or not, and polls after a change once 65 ticks have passed since
// the last poll (a wake-up is set for then). The poll's status.
OSStatus ServeTrashState(UInt32 now);

// A volume was mounted or unmounted: while the trash is followed, its
// trash is counted and watched, or no longer, at the next poll.
void TrashVolumesChanged();

// Ends the watch (at quit).
void StopFollowingTrash();
