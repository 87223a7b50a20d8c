#include "settings/PXStartupPrefsServices.h"

OSStatus UpdateAppearanceFont() {
    return noErr;
}
OSStatus RebuildRecentItemsMenu() {
    return noErr;
}
OSStatus AddToRecentItems(const FSRef*) {
    return unimpErr;
}
