#include "autodocks/PXAppSwitching.h"

#include "app/PXInit.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"

namespace {

bool Same(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

bool IsForeground(const ProcessSerialNumber& psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    return GetProcessInfo(&psn, &info) == noErr && !(info.processMode & modeOnlyBackground);
}

bool Candidate(const ProcessSerialNumber& psn, const ProcessSerialNumber* excluded) {
    return (!excluded || !Same(psn, *excluded)) && IsForeground(psn) && IsProcessVisible(&psn);
}

void HideOthersAfterOwnSwitch(const ProcessSerialNumber& psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (gPrefs.HideApplicationsOnSwitch && gPrefs.OnlyHideWhenSwitchingUsingPelorix &&
        !(GetCurrentKeyModifiers() & alphaLock) && GetProcessInfo(&psn, &info) == noErr &&
        !IsInDontHideOthersList(&psn, &info))
        ShowHideOtherProcesses(&psn, false);
}

} // namespace

OSErr GetPreviousApplication(ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    UInt32 count = 0;
    const ProcessSerialNumber* recent = RecentUseList(&count);
    if (count >= 2) {
        *psn = recent[count - 2];
        return noErr;
    }
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) != noErr)
        return procNotFound;
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr)
        if (!Same(walk, front) && IsForeground(walk)) {
            *psn = walk;
            return noErr;
        }
    return procNotFound;
}

OSErr SwitchToPreviousApplication() {
    ProcessSerialNumber previous;
    OSErr err = GetPreviousApplication(&previous);
    if (err)
        return err;
    if (SetFrontProcess(&previous) == noErr)
        HideOthersAfterOwnSwitch(previous);
    return noErr;
}

OSErr ActivatePreviousApplicationForPaste() {
    ProcessSerialNumber previous;
    OSErr err = GetPreviousApplication(&previous);
    if (err)
        return err;
    if (BringProcessToFront(&previous, true) == noErr)
        HideOthersAfterOwnSwitch(previous);
    return noErr;
}

OSErr SwitchBetweenFrontApplications() {
    return SwitchToPreviousApplication();
}

OSErr ActivateNextVisibleApplication(const ProcessSerialNumber* hidden) {
    UInt32 count = 0;
    const ProcessSerialNumber* recent = RecentUseList(&count);
    if (count >= 2) {
        for (UInt32 i = count; i-- > 0;)
            if (Candidate(recent[i], hidden))
                return SetFrontProcess(&recent[i]);
    } else {
        ProcessSerialNumber walk = {0, kNoProcess};
        while (GetNextProcess(&walk) == noErr)
            if (Candidate(walk, hidden))
                return SetFrontProcess(&walk);
    }
    ProcessSerialNumber own = {0, kCurrentProcess};
    GetCurrentProcess(&own);
    if (!IsProcessVisible(&own))
        ShowHideProcess(&own, true);
    return SetFrontProcess(&own);
}

OSStatus DropFileManagerSelectionOnSlot(DockHandle, UInt32, SInt16) {
    PlayAlertSound();
    return unimpErr;
}
