/*
 * Acts on running processes and their windows for the docks' commands: hiding, showing,
 * minimising, closing, zooming and quitting. Each command builds its targets either from a walk of
 * the process list or from the selected, filled slots on the dock's shown layer. Process commands
 * copy the process numbers first and act on the copies, while window commands walk the slots as
 * they act. When hiding takes away the front process, that is remembered during the loop and
 * another application is brought forward only after it. Force quitting runs in stages: a polite
 * request, a limited wait, a question, then the kill.
 */
#include "autodocks/PXProcessActions.h"
#include "foundation/PXStrings.h"

#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXAppSwitching.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXWindowDock.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXProcesses.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <vector>

// The force-quit question.
constexpr SInt16 kForceQuitMessage = 235;
constexpr SInt16 kForceQuitExplanation = 236;
constexpr SInt16 kForceQuitButton = 237;
// How long a program asked to quit is given before the user is asked.
constexpr UInt32 kQuitGraceTicks = 120;
// With about 60 ticks to the second, the 120 ticks of grace are some two seconds, so the process
// is looked for about 40 times at most.
constexpr EventTimeout kQuitCheckSeconds = 0.05;

#define REPORT(err) ReportError((err), "PXProcessActions", __LINE__)

namespace {

// Takes a snapshot, so that hiding or quitting a process in the caller's loop cannot disturb the
// walk. The walk has to start from kNoProcess, which makes GetNextProcess give the first entry.
std::vector<ProcessSerialNumber> Processes() {
    std::vector<ProcessSerialNumber> all;
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr)
        all.push_back(walk);
    return all;
}

// The processes of the selected process items of the dock's shown layer.
std::vector<ProcessSerialNumber> SelectedProcesses(DockHandle dock) {
    std::vector<ProcessSerialNumber> out;
    // A null dock ends the loop at once and gives an empty list, which IsProcessSelectedInDock
    // relies on.
    for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i) {
        SlotPosition position = 0;
        SInt16 layer = 1;
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        // The order of the tests matters: the slot is read only once IsFilledSlot has passed, and
        // layer is compared only after GetSlotPosition has set it.
        if (!IsFilledSlot(dock, i) || !slot->selected || !slot->processItem ||
            !GetSlotPosition(dock, i, &position, &layer) || layer != (*dock)->currentLayer)
            continue;
        // The number is copied out, so callers hold no pointer into the dock's slots while they
        // act.
        out.push_back({slot->processSerialNumber[0], slot->processSerialNumber[1]});
    }
    return out;
}

// Hides the process and notes when it was the front one.
bool HideAndNoteFront(const ProcessSerialNumber& psn, ProcessSerialNumber* front) {
    // The front process is asked for after the hide request, and front is overwritten even when
    // the result is false. A failed hide is reported only.
    REPORT(ShowHideProcess(&psn, false));
    return GetFrontProcess(front) == noErr && SamePSN(*front, psn);
}

} // namespace

OSStatus ShowHideSelectedApplications(DockHandle dock, Boolean show) {
    if (!dock)
        return paramErr;
    bool hidFront = false;
    ProcessSerialNumber front = {0, kNoProcess};
    for (const ProcessSerialNumber& psn : SelectedProcesses(dock)) {
        // A process already in the wanted state is passed over: with show true, a visible one
        // gives true == true and is skipped.
        if (!IsForegroundProcess(psn) || !PXIsOwnUsersProcess(&psn) ||
            IsProcessVisible(&psn) == show)
            continue;
        // HideAndNoteFront stands left of the || so that it runs for each process; the other way
        // round, hiding would stop once hidFront was true.
        if (show)
            REPORT(ShowHideProcess(&psn, true));
        else
            hidFront = HideAndNoteFront(psn, &front) || hidFront;
    }
    // Done after the loop, as an application brought forward earlier might be one still waiting to
    // be hidden.
    if (hidFront)
        ActivateNextVisibleApplication(&front);
    return noErr;
}

namespace {

// Calls act for the window of each selected window item of the dock's shown
// layer; the first failure act returns ends it.
template <typename Act> OSStatus ForEachSelectedWindow(DockHandle dock, Act act) {
    // The dock is not tested here, so callers must do it. slotCount is read again on each pass
    // because act may change the dock.
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
        SlotPosition position = 0;
        SInt16 layer = 1;
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        AXUIElementRef window = nullptr;
        if (!IsFilledSlot(dock, i) || !slot->selected || !slot->windowItem ||
            !GetSlotPosition(dock, i, &position, &layer) || layer != (*dock)->currentLayer ||
            GetSlotUIElement(dock, position, layer, &window) != noErr || !window)
            continue;
        if (OSStatus err = act(window, position, layer))
            return err;
    }
    return noErr;
}

// Presses a button of each selected window, then does after with its item;
// a window that has gone, or whose button cannot be pressed, has the
// window items checked so that those of windows gone leave the dock.
template <typename After>
OSStatus PressSelectedWindowsButton(DockHandle dock, AXError (*press)(AXUIElementRef),
                                    After after) {
    // Kept apart from err: a window that could not be pressed counts as noErr for the walk, so the
    // windows after it still get their turn. Only an error from after ends the walk early.
    bool failed = false;
    OSStatus err = ForEachSelectedWindow(
        dock, [&](AXUIElementRef window, SlotPosition position, SInt16 layer) {
            if (!IsUIElementValid(window) || press(window) != kAXErrorSuccess) {
                failed = true;
                return OSStatus(noErr);
            }
            return after(position, layer);
        });
    // One check after the walk serves however many windows failed.
    if (failed)
        RequestProcessCheck(true);
    REPORT(err);
    return err;
}

} // namespace

OSStatus MinimiseSelectedWindows(DockHandle dock, Boolean minimise) {
    if (!dock)
        return paramErr;
    return ForEachSelectedWindow(
        dock, [&](AXUIElementRef window, SlotPosition, SInt16) -> OSStatus {
            AXError err = minimise ? MinimizeUIElement(window) : UnminimizeUIElement(window);
            // An invalid element means the window has gone, which is no failure. Another error
            // ends the walk and leaves the later windows as they are.
            if (err == kAXErrorSuccess || err == kAXErrorInvalidUIElement)
                return noErr;
            REPORT(OSStatus(err));
            return OSStatus(err);
        });
}

OSStatus CloseSelectedWindows(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    return PressSelectedWindowsButton(
        dock, PressUIElementCloseButton, [dock](SlotPosition position, SInt16 layer) {
            // Runs only after a successful press. The process is looked up through the item's
            // position and layer, and a failed lookup ends the walk.
            ProcessSerialNumber psn;
            OSStatus err = GetSlotProcessSerialNumber(dock, position, layer, &psn.highLongOfPSN,
                                                      &psn.lowLongOfPSN);
            if (err)
                return err;
            // The application's next window comes forward in its place.
            if (gPrefs.BringAllWindowsToTheFrontWhenSwitching)
                SetFrontProcess(&psn);
            else
                SetFrontProcessWithOptions(&psn, kSetFrontProcessFrontWindowOnly);
            return OSStatus(noErr);
        });
}

OSStatus ZoomSelectedWindows(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    return PressSelectedWindowsButton(dock, PressUIElementZoomButton,
                                      [](SlotPosition, SInt16) { return OSStatus(noErr); });
}

OSStatus HideUnselectedApplications(DockHandle dock) {
    if (!dock)
        return paramErr;
    bool hidFront = false;
    ProcessSerialNumber front = {0, kNoProcess};
    for (const ProcessSerialNumber& psn : Processes()) {
        ProcessInfoRec info{};
        // IsForegroundProcess must come before IsInDontHideList, because it fills the info that
        // the list is matched against.
        if (IsProcessSelectedInDock(dock, &psn) || !IsForegroundProcess(psn, &info) ||
            IsInDontHideList(&psn, &info) || !IsProcessVisible(&psn) || !PXIsOwnUsersProcess(&psn))
            continue;
        hidFront = HideAndNoteFront(psn, &front) || hidFront;
    }
    if (hidFront)
        ActivateNextVisibleApplication(&front);
    return noErr;
}

OSErr HideOtherApplications() {
    // Read once before anything is hidden, so the same process is spared throughout. As it stays
    // visible, no other application has to be brought forward afterwards.
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) != noErr)
        return procNotFound;
    for (const ProcessSerialNumber& psn : Processes()) {
        ProcessInfoRec info{};
        if (SamePSN(psn, front) || !IsForegroundProcess(psn, &info) ||
            IsInDontHideList(&psn, &info) || !IsProcessVisible(&psn) || !PXIsOwnUsersProcess(&psn))
            continue;
        REPORT(ShowHideProcess(&psn, false));
    }
    return noErr;
}

Boolean AnyForegroundProcessHidden() {
    for (const ProcessSerialNumber& psn : Processes())
        if (IsForegroundProcess(psn) && !IsProcessVisible(&psn))
            return true;
    return false;
}

// With a null process nothing is left out, and a single visible foreground process is enough for
// true.
Boolean AnyOtherForegroundProcessVisible(const ProcessSerialNumber* given) {
    for (const ProcessSerialNumber& psn : Processes())
        if ((!given || !SamePSN(psn, *given)) && IsForegroundProcess(psn) && IsProcessVisible(&psn))
            return true;
    return false;
}

Boolean IsProcessSelectedInDock(DockHandle dock, const ProcessSerialNumber* psn) {
    if (!psn)
        return false;
    for (const ProcessSerialNumber& selected : SelectedProcesses(dock))
        if (SamePSN(selected, *psn))
            return true;
    return false;
}

OSErr QuitAllApplications() {
    ProcessSerialNumber own = {0, kCurrentProcess};
    // Replaces the kCurrentProcess constant with the real serial number, since SamePSN has to
    // match it against numbers from the process list.
    GetCurrentProcess(&own);
    for (const ProcessSerialNumber& psn : Processes()) {
        ProcessInfoRec info{};
        if (SamePSN(psn, own) || !IsForegroundProcess(psn, &info) ||
            info.processType != FourCC("APPL") || info.processSignature == FourCC("Dock") ||
            (gPrefs.EnablePathFinderSupport && info.processSignature == FourCC("PFdR")) ||
            !PXIsOwnUsersProcess(&psn))
            continue;
        // A refusal is reported and the loop goes on; the caller gets only the result of the
        // rebuild.
        REPORT(QuitProcess(&psn, false));
    }
    return RebuildProcessDock();
}

namespace {

// Waits (events go on being served) until the process has ended or the
// grace time is over; true when it has ended.
bool WaitForProcessEnd(const ProcessSerialNumber& psn) {
    PXModalWaitHolder wait;
    // The unsigned difference stays right when the tick count wraps: from 4294967290 to 10 it
    // gives 16.
    const UInt32 start = TickCount();
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    bool ended = false;
    // A failing GetProcessInfo is the sign that the process has ended. It is asked before the
    // clock, so a process already gone returns true without running the event loop.
    while (!(ended = GetProcessInfo(&psn, &info) != noErr) &&
           UInt32(TickCount() - start) < kQuitGraceTicks)
        PXRunEventLoopFor(kQuitCheckSeconds);
    return ended;
}

} // namespace

OSStatus QuitSelectedApplications(DockHandle dock, Boolean force) {
    if (!dock || !*dock)
        return paramErr;
    OSStatus first = noErr;
    for (const ProcessSerialNumber& psn : SelectedProcesses(dock)) {
        OSStatus err = force ? ForceQuitApplication(&psn) : QuitProcess(&psn, false);
        if (err == userCanceledErr || err == procNotFound)
            continue; // kept by the user, or gone already
        // Only the first failure is kept, and the remaining processes are still asked.
        if (first == noErr)
            first = err;
    }
    return first;
}

OSStatus ForceQuitApplication(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (!psn)
        return paramErr;
    if (GetProcessInfo(psn, &info) != noErr)
        return procNotFound;
    if (!PXIsOwnUsersProcess(psn))
        return permErr;
    // Fetched before the quit request, because the name is needed for the question later. heldName
    // owns the string, so name stays valid until the return.
    CFStringRef name = nullptr;
    CopyProcessDisplayName(psn, &name);
    CFRef<CFStringRef> heldName(name);
    // An error other than procNotFound does not end the attempt: the wait and the question still
    // follow.
    OSStatus err = PXQuitProcess(psn);
    if (err == procNotFound || WaitForProcessEnd(*psn))
        return noErr; // it quit when asked
    const SInt16 answer =
        ShowStandardAlert(kAlertCautionAlert, kForceQuitMessage, kForceQuitExplanation,
                          kForceQuitButton, kCancelButton, 0, true, name, true);
    if (answer != 1)
        return userCanceledErr;
    // It may have ended while the question was shown; the start time in
    // the serial number keeps a reused process ID safe.
    err = KillProcess(psn);
    return err == procNotFound ? OSStatus(noErr) : err;
}
