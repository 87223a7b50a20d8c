#include "autodocks/PXSlotCycling.h"

#include "app/PXInit.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessDock.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXSelectionOpening.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXSlotCycling", __LINE__)

namespace {

// What one dock's cycle has changed and must undo once the keys are up.
struct CyclingState {
    bool active = false;
    bool released = false;
    bool wasHidden = false;
    bool wasMinimised = false;
    bool raised = false;
    bool wasTranslucent = false;
};
CyclingState gProcessCycle;
CyclingState gWindowCycle;
bool gProgramWasHidden = false; // shared by both cycles

constexpr UInt32 kCycleModifiers = cmdKey | optionKey | controlKey | shiftKey;
// 'pDFM': a floating dock that floats only while something is dragged into it.
constexpr UInt8 kFloatWhenDraggingInto = 0;

SInt16 Wrap(SInt16 index, SInt16 count) {
    return SInt16((index % count + count) % count);
}

// A process slot whose process has an application window (the program
// itself also while it runs without one). A process that has gone is
// skipped like any other slot that shows nothing to bring forward.
bool ShowsForegroundProcess(DockHandle dock, SInt16 index) {
    const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
    if (!slot || !IsFilledSlot(dock, index) || !slot->processItem || slot->trashItem)
        return false;
    const ProcessSerialNumber psn = {slot->processSerialNumber[0], slot->processSerialNumber[1]};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetProcessInfo(&psn, &info) != noErr)
        return false;
    return !(info.processMode & modeOnlyBackground) ||
           SamePSN(info.processNumber, OwnProcessNumber());
}

// The slot index of the first or last selected slot; -1 when none is.
SInt16 SelectedIndex(DockHandle dock, bool last) {
    SlotPosition position = 0;
    SInt16 index = -1;
    OSStatus err =
        last ? GetLastSelectedSlot(dock, &position) : GetFirstSelectedSlot(dock, &position);
    if (err || !GetSlotIndex(dock, position, (*dock)->currentLayer, &index))
        return -1;
    return index;
}

// Where the cycle goes next: beside the selection during a cycle, else
// beside the starting slot (-1: none, so the first or last slot).
SInt16 NextIndex(DockHandle dock, const CyclingState& cycle, SInt16 start, bool forwards) {
    const SInt16 count = (*dock)->slotCount;
    const SInt16 from = cycle.active ? SelectedIndex(dock, forwards) : start;
    if (from < 0)
        return forwards ? 0 : SInt16(count - 1);
    return Wrap(SInt16(from + (forwards ? 1 : -1)), count);
}

OSStatus SelectOnly(DockHandle dock, SInt16 index, bool draw) {
    SlotPosition position = 0;
    SInt16 layer = 1;
    if (!GetSlotPosition(dock, index, &position, &layer))
        return paramErr;
    OSStatus err = DeselectAllSlots(dock, draw, nullptr, false, false, false);
    if (err)
        return err;
    if (!draw) {
        GetSlotRecordAtIndex(dock, index)->selected = 1;
        return noErr;
    }
    err = SelectSlot(dock, position, layer, false, false, false);
    if (!err)
        err = NotifyDockFocusChanged(dock);
    return err ? err : RecordSelection();
}

float TranslucentAlpha(DockHandle dock) {
    return float(255 - GetDockTranslucency(dock)) / 255.0f;
}

// A dock in the background comes above other programs' windows for the
// cycle, unless it floats always anyway or raising is not wanted now.
void RaiseForCycle(DockHandle dock, CyclingState* cycle) {
    const DockRecord* d = *dock;
    const bool floatsAlways = d->floatDockWindow && d->dockFloatingMode != kFloatWhenDraggingInto;
    if (floatsAlways || d->temporaryFloat || !gInBackground || !d->window ||
        IsScreenSaverRunning() || !IsDockRaiseAllowed())
        return;
    (*dock)->temporaryFloat = true;
    REPORT(UpdateDockWindowFloating(dock));
    cycle->raised = true;
}

// Shows the program and the dock for the cycle with the chosen slot's name
// beside it, noting what to undo.
void ShowForCycle(DockHandle dock, CyclingState* cycle, SInt16 chosen) {
    ProcessSerialNumber own = OwnProcessNumber();
    if (!IsProcessVisible(&own) && ShowHideProcess(&own, true) == noErr)
        gProgramWasHidden = true;
    if ((*dock)->minimised && !REPORT(MaximiseDock(dock, true, false)))
        cycle->wasMinimised = true;
    RaiseForCycle(dock, cycle);
    if ((*dock)->hidden) {
        cycle->wasHidden = true;
        (*dock)->hidden = false;
        REPORT(ShowDockWindow(dock, true));
    }
    if (GetDockTranslucency(dock) != 0 && (*dock)->window) {
        cycle->wasTranslucent = true;
        (*dock)->window->FadeTo(1.0f, false);
    }
    SlotPosition position = 0;
    SInt16 layer = 1;
    if (GetSlotPosition(dock, chosen, &position, &layer))
        REPORT(HoverSelectedSlot(dock, position, layer));
}

// Puts the dock back as the cycle found it.
void RestoreAfterCycle(DockHandle dock, const CyclingState& cycle) {
    if (cycle.wasHidden) {
        (*dock)->hidden = true;
        REPORT(HideDockWindow(dock));
    }
    if (cycle.wasMinimised)
        REPORT(MinimiseDock(dock, false));
    // The chosen program has just been brought forward: lowering the dock
    // must not bring the one in front before back.
    if (cycle.raised)
        REPORT(LowerTemporarilyFloatingDock(dock));
    if (cycle.wasTranslucent && (*dock)->window)
        (*dock)->window->FadeTo(TranslucentAlpha(dock), false);
}

// Items selected in other docks do not stay selected behind the program
// the cycle brought forward.
void DeselectOtherDocks(DockHandle dock) {
    if (gPrefs.UnselectItemsInBackground)
        REPORT(DeselectSlotsInOtherDocks(dock));
}

OSStatus Cycle(DockHandle dock, CyclingState* cycle, SInt16 start, bool forwards,
               bool skipBackground) {
    SInt16 index = NextIndex(dock, *cycle, start, forwards);
    // Each skipped slot is selected unseen, so that the next step starts
    // beside it; the caller made sure a showable slot exists.
    for (SInt16 tries = 0; skipBackground && !ShowsForegroundProcess(dock, index); ++tries) {
        if (tries >= (*dock)->slotCount)
            return noErr;
        cycle->active = true;
        cycle->released = false;
        OSStatus err = SelectOnly(dock, index, false);
        if (err)
            return err;
        index = NextIndex(dock, *cycle, start, forwards);
    }
    cycle->active = true;
    cycle->released = false;
    OSStatus err = SelectOnly(dock, index, true);
    if (err)
        return err;
    ShowForCycle(dock, cycle, index);
    return noErr;
}

OSStatus CycleProcesses(bool forwards) {
    DockHandle dock = gProcessDock;
    if (!gPrefs.ProcessDockVisible || !dock || (*dock)->slotCount < 1 ||
        !HasForegroundProcessSlot())
        return noErr;
    SInt16 start = -1;
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) != noErr || !FindProcessSlot(&front, &start))
        start = -1;
    return Cycle(dock, &gProcessCycle, start, forwards, true);
}

OSStatus CycleWindows(bool forwards) {
    DockHandle dock = gWindowDock;
    if (!gPrefs.WindowDockVisible || !dock || CountFilledSlots(dock) < 1)
        return noErr;
    SInt16 start = -1;
    for (SInt16 i = 0; i < (*dock)->slotCount && start < 0; ++i)
        if (IsFilledSlot(dock, i) && GetSlotRecordAtIndex(dock, i)->windowDockMark)
            start = i;
    return Cycle(dock, &gWindowCycle, start, forwards, false);
}

void EndCycle(DockHandle dock, CyclingState* cycle, bool open) {
    if (dock && open)
        REPORT(OpenSelection(dock, false));
    if (dock)
        RestoreAfterCycle(dock, *cycle);
    ProcessSerialNumber own = OwnProcessNumber();
    if (gProgramWasHidden && gInBackground)
        REPORT(ShowHideProcess(&own, false));
    gProgramWasHidden = false;
    if (dock) {
        DeselectOtherDocks(dock);
        REPORT(UpdateHoverAtMouse(dock));
    }
    *cycle = CyclingState{};
}

} // namespace

Boolean HasForegroundProcessSlot() {
    for (SInt16 i = 0; gProcessDock && i < (*gProcessDock)->slotCount; ++i)
        if (ShowsForegroundProcess(gProcessDock, i))
            return true;
    return false;
}

OSStatus SelectNextProcessSlot() {
    return CycleProcesses(true);
}

OSStatus SelectPreviousProcessSlot() {
    return CycleProcesses(false);
}

OSStatus SelectNextWindowSlot() {
    return CycleWindows(true);
}

OSStatus SelectPreviousWindowSlot() {
    return CycleWindows(false);
}

OSErr SwitchToNextApplication() {
    return OSErr(SelectNextProcessSlot());
}

OSErr SwitchToNextWindow() {
    return OSErr(SelectNextWindowSlot());
}

OSErr SwitchToPreviousWindow() {
    return OSErr(SelectPreviousWindowSlot());
}

Boolean DockCyclingActive() {
    return gProcessCycle.active || gWindowCycle.active;
}

void ServeDockCycling() {
    if (!DockCyclingActive() || (GetCurrentKeyModifiers() & kCycleModifiers))
        return;
    if (gProcessCycle.active) {
        gProcessCycle.released = true;
        EndCycle(gProcessDock, &gProcessCycle, gPrefs.ProcessDockVisible);
    }
    if (gWindowCycle.active) {
        gWindowCycle.released = true;
        EndCycle(gWindowDock, &gWindowCycle, gPrefs.WindowDockVisible);
    }
}
