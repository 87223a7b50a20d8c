// The screen-corner hot spots and the edges of drawers that hide completely
// off the screen: the layout of the screens the watch tests against, the
// watch's step, and what tells the application timer when stepping it is of
// any use.
#pragma once

#include "platform/core/Core.h"

// Builds (on first use) or rebuilds gDesktopRgn (foundation/PXScreens.h), the
// union of the active screens' rectangles; memFullErr when no region can be
// made.
OSStatus BuildDesktopRegion();
// One step of the watch. Least form until the hot spots are built: no region
// of their own is kept and no hot spot or drawer edge is watched (0).
OSStatus TrackHotSpots();
// Something is there to watch: a corner or an edge with an action, or a
// drawer that moves completely off the screen when minimised.
Boolean HotSpotWatchNeeded();
// The watch times a pointer at rest (arrived in a hot spot, or at an
// off-screen drawer's edge, and not yet fired), so it must be stepped even
// while the pointer does not move. Least form: nothing is timed (false).
Boolean HotSpotWatchIsTiming();
