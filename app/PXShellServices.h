// Services of the application shell that the foundation calls.
#pragma once

#include "platform/core/Core.h"

// Unregisters every hot key the program registered, empties the list of
// registered hot keys and resets the identifier counter; the first failure is
// reported and returned.
// Least form until the application shell is built.
OSStatus UnregisterHotKeys();

// Raised by RegisterHotKeys. Not yet served: until the hot-key area is built
// nothing reads the flag and no hot key is registered with the desktop.
extern Boolean gHotKeysNeedRegistering;
OSStatus RegisterHotKeys();
