#include "autodocks/PXAppSwitching.h"

#include "app/PXInit.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "platform/processes/Processes.h"

// Least form until automatic docks are built.
OSErr SwitchToPreviousApplication() {
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        ProcessInfoRec info{};
        info.processInfoLength = sizeof info;
        if (GetProcessInfo(&walk, &info) != noErr || (info.processMode & modeOnlyBackground) ||
            IsFrontProcess(&walk))
            continue;
        return BringProcessToFront(&walk, true);
    }
    return procNotFound;
}

// Least forms until automatic docks are built.
OSErr SwitchToNextApplication() {
    return unimpErr;
}
OSErr SwitchBetweenFrontApplications() {
    return unimpErr;
}
OSErr SwitchToNextWindow() {
    return unimpErr;
}
OSErr SwitchToPreviousWindow() {
    return unimpErr;
}
OSErr ActivateNextVisibleApplication(const ProcessSerialNumber*) {
    return unimpErr;
}
OSErr HideOtherApplications() {
    return unimpErr;
}
OSErr QuitAllApplications() {
    return unimpErr;
}

OSStatus DropFileManagerSelectionOnSlot(DockHandle, UInt32, SInt16) {
    PlayAlertSound();
    return unimpErr;
}
