// Choosing an application or a window with a hot key: each press selects
// the next (or previous) item of the process dock or the window dock, the
// dock shown for the while; releasing the modifier keys opens the chosen
// item (its application or window comes to the front) and puts the dock
// back as it was.
#pragma once

#include "platform/core/Core.h"

// Some process slot other than the Trash shows a foreground process.
Boolean HasForegroundProcessSlot();
// The process-dock cycle one item forwards or backwards; slots that show no
// foreground process are skipped. Nothing happens without a process dock
// or an item to show.
OSStatus SelectNextProcessSlot();
OSStatus SelectPreviousProcessSlot();
// The window-dock cycle; the first press starts beside the main window.
OSStatus SelectNextWindowSlot();
OSStatus SelectPreviousWindowSlot();

// The hot keys' names for the same.
OSErr SwitchToNextApplication();
OSErr SwitchToNextWindow();
OSErr SwitchToPreviousWindow();

// A cycle waits for the modifier keys to be released: the idle task then
// needs regular passes.
Boolean DockCyclingActive();
// The idle task's share: ends a cycle whose modifier keys are all up.
void ServeDockCycling();
