// The screen-corner hot spots and the edges of drawers that hide completely
// off the screen. The watch is stepped by the application timer, which runs
// only while the pointer moves (its motion arrives as X input events) or
// rests where the watch times it, so an idle program is never woken by it.
#pragma once

#include "platform/core/Core.h"

// Builds (on first use) or rebuilds gDesktopRgn (foundation/PXScreens.h), the
// union of the active screens' rectangles, with the single-screen flag and
// the last screen's rectangle; memFullErr (-108) when no region can be made.
OSStatus BuildDesktopRegion();
// One step of the watch: a hot spot whose action is set fires once the
// pointer has rested in it for 'pHSD' ticks (with the button rules of 'pHMB'
// and 'pOMB'), once per visit; an off-screen drawer opens once the pointer
// has rested at the screen edge in front of it for 'pDMD' ticks. The status
// of the action that ran (reported), else 0.
OSStatus TrackHotSpots();
// Something is there to watch: a corner or an edge with an action, or a
// drawer that moves completely off the screen when minimised.
Boolean HotSpotWatchNeeded();
// The watch times a pointer at rest (arrived in a hot spot, or at an
// off-screen drawer's edge, and not yet fired), so it must be stepped even
// while the pointer does not move.
Boolean HotSpotWatchIsTiming();
// Action 11: floats the desktop trash, or stops floating it; with the mouse
// button held the float lasts only until the button is released (the idle
// task ends it: EndTemporaryTrashFloatIfReleased). The status of SetBoolPref.
OSStatus ToggleFloatDesktopTrash();
// Ends a float that lasts while the button is held, once it is up.
void EndTemporaryTrashFloatIfReleased();
// A float that lasts while the button is held is on (the loop passes
// regularly meanwhile, to see the release).
Boolean TemporaryTrashFloatActive();
