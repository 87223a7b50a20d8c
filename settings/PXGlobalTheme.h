// The global theme: the preferences record's theme identifier ('pTID') and
// the theme dictionary loaded for it.
#pragma once

#include "platform/core/Core.h"

// Replaces an identifier that names no usable theme by the default for the
// running system, then loads the theme (none for the no-theme identifier)
// in place of the one held; 0.
OSStatus LoadGlobalTheme();
