#include "settings/PXStartupPrefsServices.h"

OSStatus UpdateAppearanceFont() {
    return noErr;
}
OSStatus SetCommandKeyQuit(Boolean) {
    return noErr;
}
OSStatus SetCommandKeyNew(Boolean) {
    return noErr;
}
OSStatus SetCommandKeysHide(Boolean) {
    return noErr;
}
OSStatus RebuildRecentItemsMenu() {
    return noErr;
}
OSStatus AddToRecentItems(const FSRef*) {
    return unimpErr;
}
