#include "autodocks/PXAppSwitching.h"

#include "app/DockApp.h"
#include "app/PXInit.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXAppSwitching", __LINE__)

namespace {

bool Candidate(const ProcessSerialNumber& psn, const ProcessSerialNumber* excluded) {
    return (!excluded || !SamePSN(psn, *excluded)) && IsForegroundProcess(psn) &&
           IsProcessVisible(&psn);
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
        if (!SamePSN(walk, front) && IsForegroundProcess(walk)) {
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

namespace {

// The dock after (before) from in the list, wrapping; the first (last)
// without from; null with no dock.
DockHandle NextDockInCycle(DockHandle from, Boolean backwards) {
    const SInt16 count = CountDocks();
    if (count == 0)
        return nullptr;
    const SInt16 at = from ? GetDockIndex(from) : 0;
    if (at <= 0)
        return GetIndDock(backwards ? count : 1);
    const SInt16 next =
        backwards ? (at == 1 ? count : SInt16(at - 1)) : (at == count ? 1 : SInt16(at + 1));
    return GetIndDock(next);
}

OSStatus MinimiseDockLeft(DockHandle from) {
    return from && (*from)->minimiseInBackground ? MinimiseDock(from, false) : noErr;
}

OSStatus ComeToDock(DockHandle dock) {
    OSStatus err = noErr;
    if ((*dock)->minimised)
        err = REPORT(SetDockBooleanProperty(dock, FourCC("pMIN"), false, false));
    if (err)
        return err;
    if ((*dock)->window)
        (*dock)->window->Select();
    if (!(*dock)->slotsAreButtons && !(*dock)->singleClick)
        err = SelectFirstItemOfDock(dock);
    AdjustCursorNow();
    return err;
}

} // namespace

OSStatus CycleDocks(DockHandle from, Boolean backwards) {
    // Each hidden dock passed over becomes the dock being left.
    DockHandle leaving = from;
    for (SInt16 steps = 0, count = CountDocks(); steps <= count; ++steps) {
        DockHandle next = NextDockInCycle(leaving, backwards);
        if (!next || next == leaving)
            return noErr;
        if (!(*next)->hidden) {
            OSStatus err = REPORT(MinimiseDockLeft(leaving));
            return err ? err : ComeToDock(next);
        }
        if (!AnyDockNotHidden())
            return noErr;
        if (SeveralDocksNotHidden()) {
            if (OSStatus err = REPORT(MinimiseDockLeft(leaving)))
                return err;
        }
        leaving = next;
    }
    return noErr;
}
