#include "app/PXShellServices.h"

// Least form until the hot-key area is built: RegisterHotKeys only raises
// its request and registers nothing with the desktop, so the list of
// registered hot keys is always empty and there is nothing to unregister.
OSStatus UnregisterHotKeys() {
    return noErr;
}

Boolean gHotKeysNeedRegistering = false;

OSStatus RegisterHotKeys() {
    gHotKeysNeedRegistering = true;
    return noErr;
}
