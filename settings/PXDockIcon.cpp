#include "settings/PXDockIcon.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/ui/TaskbarPresence.h"
#include "settings/PXPrefs.h"

namespace {
const CFStringRef kSwitchKey = CFSTR("LSUIElement");
}

Boolean GetLSUIElement() {
    CFRef<CFPropertyListRef> value(
        CFPreferencesCopyAppValue(kSwitchKey, kCFPreferencesCurrentApplication));
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(CFBooleanRef(value.get()));
}

OSStatus SetLSUIElement(Boolean hidden) {
    if (GetLSUIElement() != hidden) {
        CFPreferencesSetAppValue(kSwitchKey, hidden ? kCFBooleanTrue : kCFBooleanFalse,
                                 kCFPreferencesCurrentApplication);
        if (!CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication))
            return ioErr;
    }
    PXSetApplicationInTaskbar(!hidden);
    return noErr;
}

void ApplyDockIconSwitch() {
    gPrefs.DockIconHidden = GetLSUIElement();
    PXSetApplicationInTaskbar(!gPrefs.DockIconHidden);
}
