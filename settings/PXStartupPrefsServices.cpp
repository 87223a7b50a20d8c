#include "settings/PXStartupPrefsServices.h"

Boolean FindStowlinePreferencesFile(FSRef*) {
    return false;
}
OSStatus ImportStowlinePreferences(const FSRef*, UInt32, UInt32) {
    return unimpErr;
}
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
