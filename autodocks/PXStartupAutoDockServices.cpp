#include "autodocks/PXStartupAutoDockServices.h"

OSStatus RememberFrontApplication(const ProcessSerialNumber* psn) {
    return psn ? unimpErr : paramErr;
}
OSStatus OpenProcessDock() {
    return noErr;
}
OSStatus CheckFrontProcessChanged() {
    return noErr;
}
OSStatus OpenVolumeDock() {
    return noErr;
}
OSStatus SyncVolumeDock() {
    return noErr;
}
OSStatus OpenWindowDock() {
    return noErr;
}
OSStatus ObserveAllApplications() {
    return noErr;
}
OSStatus InstallWindowTitleTimer() {
    return noErr;
}
OSStatus MarkRunningApplicationsInAllDocks() {
    return noErr;
}
OSStatus HandleApplicationLaunched(const ProcessSerialNumber*) {
    return noErr;
}
OSStatus HandleApplicationTerminated(const ProcessSerialNumber*) {
    return noErr;
}
OSStatus HandleFrontApplicationSwitched(const ProcessSerialNumber*) {
    return noErr;
}
OSStatus VolumeMounted(FSVolumeRefNum) {
    return noErr;
}
OSStatus VolumeUnmounted(FSVolumeRefNum) {
    return noErr;
}
