#include "settings/PXStartupPrefsServices.h"

Boolean FindLegacyPreferencesFile(FSRef*) {
    return false;
}
OSStatus ImportLegacyPreferences(const FSRef*, CFDictionaryRef* prefs, CFArrayRef* docks) {
    if (prefs)
        *prefs = nullptr;
    if (docks)
        *docks = nullptr;
    return unimpErr;
}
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
