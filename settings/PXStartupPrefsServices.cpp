/*
 * Answers the start-up font request with success and changes nothing.
 */
#include "settings/PXStartupPrefsServices.h"

OSStatus UpdateAppearanceFont() {
    return noErr;
}
