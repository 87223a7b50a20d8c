// The places and sizes the program keeps for its windows: in the
// preferences (the About, open-location, preferences, paint and list
// windows) and in each dock (its options window, each layer's options window
// and each item's options and clipping windows).
#pragma once

#include "platform/core/Core.h"

// Forgets every kept place and size: each window opens at its standard
// place again. 0.
OSStatus ResetWindowPositions();
