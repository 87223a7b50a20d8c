#include "autodocks/PXProcessTracking.h"

#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "app/PXIdleTask.h"
#include "app/PXInit.h"
#include "app/PXItemRefresh.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXRunningMarks.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXShowForApplication.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/files/Files.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportError((err), "PXProcessTracking", __LINE__)

Boolean gProcessCheckNeeded = false;
UInt32 gLastProcessPoll = 0;

namespace {

struct ProcessTrackingRecord {
    ProcessSerialNumber process;
    Boolean visible;
    Boolean backgroundOnly;
    CFRef<CFStringRef> name;
};

std::vector<ProcessTrackingRecord> gTrackingList;
std::vector<ProcessSerialNumber> gRecentUseList;
ProcessSerialNumber gRememberedFront = {0, kNoProcess};

// Background-only as the process dock sees it: the program itself counts as
// a foreground application while it runs without a Dock icon.
bool BackgroundOnly(const ProcessSerialNumber& psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetProcessInfo(&psn, &info) != noErr)
        return false;
    return (info.processMode & modeOnlyBackground) && !(gPrefs.DockIconHidden && IsOwnProcess(psn));
}

std::vector<ProcessTrackingRecord>::iterator FindRecord(const ProcessSerialNumber& psn) {
    return std::find_if(gTrackingList.begin(), gTrackingList.end(),
                        [&](const ProcessTrackingRecord& r) { return SamePSN(r.process, psn); });
}

void ForgetRecentUse(const ProcessSerialNumber& psn) {
    gRecentUseList.erase(std::remove_if(gRecentUseList.begin(), gRecentUseList.end(),
                                        [&](const auto& p) { return SamePSN(p, psn); }),
                         gRecentUseList.end());
}

bool CapsLockDown() {
    return GetCurrentKeyModifiers() & alphaLock;
}

// The slots that show a process, in the process dock's order.
void RedrawProcessSlots(const ProcessSerialNumber& psn) {
    for (SInt16 i = 0; gProcessDock && i < (*gProcessDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, i);
        if (IsFilledSlot(gProcessDock, i) && !slot->trashItem && slot->processItem &&
            slot->processSerialNumber[0] == psn.highLongOfPSN &&
            slot->processSerialNumber[1] == psn.lowLongOfPSN)
            REPORT(RedrawSlotAtIndex(gProcessDock, i));
    }
}

OSStatus BringAllWindowsRule(const ProcessSerialNumber& front, bool own) {
    if (own)
        return BringAllWindowsToFront(true);
    if (!gPrefs.BringAllWindowsToTheFrontWhenSwitching ||
        (gPrefs.UseShiftKeyToStopBringingAllWindowsToTheFront && gShiftKeyDown))
        return noErr;
    return SetFrontProcess(&front);
}

OSStatus UpdateProcessDockForSwitch(const ProcessSerialNumber& previous,
                                    const ProcessSerialNumber& front) {
    if (!gProcessDock)
        return noErr;
    const UInt8 order = gPrefs.ProcessDockSorted;
    if (order == 3 || order == 7) { // by recent use, either way
        OSStatus err = SortProcessDock();
        RequestAutomaticDockRedraw(gProcessDock);
        return err;
    }
    RedrawProcessSlots(previous);
    RedrawProcessSlots(front);
    return noErr;
}

OSStatus HideOnSwitchRule(const ProcessSerialNumber& front, const ProcessInfoRec& info) {
    if (!gPrefs.HideApplicationsOnSwitch || gPrefs.OnlyHideWhenSwitchingUsingPelorix ||
        CapsLockDown() || IsInDontHideOthersList(&front, &info))
        return noErr;
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(&front));
    if (identifier && CFEqual(identifier, CFSTR("com.apple.ScreenSaver.Engine")))
        return noErr;
    return ShowHideOtherProcesses(&front, false);
}

} // namespace

OSStatus AddTrackingRecord(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    CFStringRef name = nullptr;
    if (CopyProcessName(psn, &name) != noErr)
        name = nullptr;
    gTrackingList.push_back(
        {*psn, IsProcessVisible(psn), BackgroundOnly(*psn), CFRef<CFStringRef>(name)});
    return noErr;
}

OSStatus RemoveTrackingRecord(const ProcessSerialNumber* psn) {
    auto it = psn ? FindRecord(*psn) : gTrackingList.end();
    if (it != gTrackingList.end())
        gTrackingList.erase(it);
    return noErr;
}

Boolean IsProcessTracked(const ProcessSerialNumber* psn) {
    return psn && FindRecord(*psn) != gTrackingList.end();
}

void ClearTrackingList() {
    gTrackingList.clear();
}

OSStatus NoteApplicationActivated(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (!psn || GetProcessInfo(psn, &info) != noErr || (info.processMode & modeOnlyBackground))
        return noErr;
    ForgetRecentUse(*psn);
    gRecentUseList.push_back(*psn);
    return noErr;
}

UInt32 GetRecentUseRank(const ProcessSerialNumber* psn) {
    for (size_t i = 0; psn && i < gRecentUseList.size(); ++i)
        if (SamePSN(gRecentUseList[i], *psn))
            return UInt32(i + 1);
    return 0;
}

const ProcessSerialNumber* RecentUseList(UInt32* count) {
    if (count)
        *count = UInt32(gRecentUseList.size());
    return gRecentUseList.data();
}

OSStatus ApplicationLaunched(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    // The marks, the item and its description look at the same files and
    // volumes: each is read from the disk once for the launch.
    PXFileCheckBatch checks;
    OSStatus err = MarkLaunchedApplicationInDocks(psn);
    if (!err && !IsProcessTracked(psn))
        err = AddTrackingRecord(psn);
    if (!err && gProcessDock)
        err = AddProcessToProcessDock(psn);
    if (!err && gWindowDock)
        err = ObserveApplication(psn);
    REPORT(err);
    return err;
}

OSStatus ApplicationTerminated(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    PXFileCheckBatch checks;
    RemoveTrackingRecord(psn);
    ForgetRecentUse(*psn);
    OSStatus err = gProcessDock ? RemoveProcessFromProcessDock(psn) : noErr;
    if (!err)
        err = StopObservingApplication(psn);
    if (!err)
        err = ClearTerminatedApplicationInDocks(psn);
    REPORT(err);
    return err;
}

namespace {
// The program came to the front or went to the back with this switch.
OSStatus FollowForegroundChange() {
    Point where;
    GetGlobalMouse(&where);
    return ApplyForegroundChange(where);
}
} // namespace

OSStatus FrontApplicationSwitched(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (!psn || GetProcessInfo(psn, &info) != noErr || SamePSN(*psn, gRememberedFront))
        return noErr;
    const ProcessSerialNumber previous = gRememberedFront;
    const ProcessSerialNumber front = info.processNumber;
    gRememberedFront = front;
    gFrontProcess = front;
    const Boolean wasFileManager = gFrontIsFileManager;
    gFrontIsFileManager = IsFileManagerProcess(&front);
    const bool own = IsOwnProcess(front);
    OSStatus err = BringAllWindowsRule(front, own);
    if (!err)
        err = NoteApplicationActivated(&front);
    if (!err)
        err = UpdateProcessDockForSwitch(previous, front);
    if (!err)
        err = UpdateFrontApplicationWindows(&front);
    if (!err && gPrefs.OnlyShowFrontmostApplicationWindows)
        err = RebuildWindowDock();
    if (!err && wasFileManager != gFrontIsFileManager)
        err = RegisterHotKeys();
    if (!err && !gInModalWait && gInBackground != !own) {
        gInBackground = !own;
        if (gStartupFinished && (err = FollowForegroundChange()) != noErr)
            return err; // already reported
    }
    if (!err)
        err = HideOnSwitchRule(front, info);
    if (!err)
        err = ApplyShowForApplicationToAllDocks(&front, false, false);
    if (!err)
        err = MinimiseDocksInBackground();
    REPORT(err);
    return err;
}

OSStatus CheckFrontProcess(Boolean* changed) {
    if (changed)
        *changed = false;
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) != noErr || SamePSN(front, gRememberedFront))
        return noErr;
    if (changed)
        *changed = true;
    return FrontApplicationSwitched(&front);
}

OSStatus PollProcessStates() {
    for (size_t i = 0; i < gTrackingList.size(); ++i) {
        ProcessSerialNumber psn = gTrackingList[i].process;
        const Boolean visible = IsProcessVisible(&psn);
        if (visible != gTrackingList[i].visible) {
            gTrackingList[i].visible = visible;
            if (gPrefs.HighlightHiddenApplications || !visible)
                REPORT(ForEachSlotOfProcess(&psn));
            if (!visible && gPrefs.ClassroomLockInForce && IsOwnProcess(psn))
                ShowHideProcess(&psn, true);
        }
        if (!IsProcessAlive(&psn)) {
            gProcessCheckNeeded = true;
            continue;
        }
        const Boolean background = BackgroundOnly(psn);
        if (background != gTrackingList[i].backgroundOnly) {
            gTrackingList[i].backgroundOnly = background;
            OSStatus err =
                background ? ProcessBecameBackground(&psn) : ProcessBecameForeground(&psn);
            if (REPORT(err))
                return err;
        }
        CFStringRef name = nullptr;
        if (CopyProcessName(&psn, &name) != noErr) {
            gProcessCheckNeeded = true;
            continue;
        }
        CFRef<CFStringRef> held(name);
        if (gTrackingList[i].name && !CFEqual(gTrackingList[i].name.get(), name)) {
            OSStatus err = RenameProcessSlot(&psn, name);
            gTrackingList[i].name = std::move(held);
            if (REPORT(err))
                return err;
        }
    }
    return noErr;
}

OSStatus PruneVanishedProcesses() {
    std::vector<ProcessSerialNumber> gone;
    for (const ProcessTrackingRecord& r : gTrackingList)
        if (!IsProcessAlive(&r.process))
            gone.push_back(r.process);
    OSStatus first = noErr;
    for (const ProcessSerialNumber& psn : gone) {
        OSStatus err = ApplicationTerminated(&psn);
        if (err && !first)
            first = err;
    }
    return first;
}

void ServeProcessChecks(UInt32 now) {
    constexpr UInt32 kPollInterval = 64;
    ServeWindowChecks(now);
    if (gProcessCheckNeeded) {
        gProcessCheckNeeded = false;
        REPORT(PruneVanishedProcesses());
    }
    if (gLastProcessPoll != 0 && UInt32(now - gLastProcessPoll) <= kPollInterval)
        return;
    gLastProcessPoll = now ? now : 1;
    REPORT(PollProcessStates());
}
