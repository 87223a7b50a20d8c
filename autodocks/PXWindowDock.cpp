#include "autodocks/PXWindowDock.h"

OSStatus CreateWindowDock() {
    return noErr;
}
OSStatus ObserveAllApplications() {
    return noErr;
}
OSStatus InstallWindowTitleTimer() {
    return noErr;
}
OSStatus SaveWindowDockSettings() {
    return paramErr;
}
UInt32 GetWindowRecencyRank(AXUIElementRef) {
    return 0;
}
