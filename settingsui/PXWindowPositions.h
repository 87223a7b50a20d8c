// The places the program keeps for its windows between openings.
#pragma once

#include "platform/core/Core.h"

// Forgets every kept window place and size: those of the About, paint,
// Open Location and preferences windows and of the list windows, and in
// every dock those of its options window, of its layers' options windows
// and of its items' options and clipping windows. Each window then opens at
// its standard size and default place. Windows that are open stay where
// they are. 0.
OSStatus ResetWindowPositions();
