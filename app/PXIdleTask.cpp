#include "app/PXIdleTask.h"

#include "app/DockApp.h"
#include "app/PXAutoSave.h"
#include "app/PXHotKeys.h"
#include "app/PXHotSpots.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXOpenQueue.h"
#include "app/PXPendingDocuments.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "app/PXTrashState.h"
#include "app/PXVersionCheck.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXSlotCycling.h"
#include "autodocks/PXVolumeDock.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMenu.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockMoving.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingWindow.h"
#include "items/PXDeferredDrops.h"
#include "items/PXDraggedSlots.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Events.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/GroupViews.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "scripting/PXPropertyRecording.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <algorithm>

#define REPORT(err) ReportError((err), "PXIdleTask", __LINE__)

namespace {
// The loop's sleep while something needs regular passes.
constexpr UInt32 kEventSleepTicks = 16;

// Hover tracking over a dock: docks follow the mouse and it is over one of
// the program's windows (its crossing events say so).
bool HoverTrackingActive() {
    return gNeedMouseTracking && PXWindowUnderPointer() != nullptr;
}

// The hot keys' deferred work: presses kept for this pass, and a dock whose
// bring-forward key was pressed.
void ServeHotKeyRequests() {
    RunQueuedHotKeys();
    if (!gHotKeyBringDockForwardRequested)
        return;
    gHotKeyBringDockForwardRequested = false;
    DockHandle dock = gHotKeyDockToBringForward;
    gHotKeyDockToBringForward = nullptr;
    if (dock && GetDockIndex(dock) > 0)
        REPORT(BringDockForward(dock, true, false));
}

// Whether the screen saver ran at the last pass.
Boolean gScreenSaverWasRunning = false;

// When the screen saver starts, the label and the floating docks go away;
// when it stops they come back. The state is followed from the desktop's
// own signals, so this asks nothing of the bus.
OSStatus ServeScreenSaverChange(UInt32 now) {
    const Boolean running = IsScreenSaverRunning();
    if (running == gScreenSaverWasRunning)
        return noErr;
    OSStatus err = noErr;
    if (!running) {
        if (REPORT(err = ShowFloatingDocksAfterScreenSaver()) || REPORT(err = ResetHoverTracking()))
            return err;
    } else if (REPORT(err = HideHoverLabel(now)) ||
               REPORT(err = HideFloatingDocksForScreenSaver())) {
        return err;
    }
    gScreenSaverWasRunning = running;
    return noErr;
}

// A label chosen in the menu bar's picker goes to the selection of the dock
// that was in front. The request is taken before the work, so a failure (a
// locked dock's alert) is told once instead of on every pass; a dock closed
// meanwhile takes nothing.
OSStatus ServeLabelPick() {
    if (!gLabelPickRequested)
        return noErr;
    gLabelPickRequested = false;
    DockHandle dock = gLabelPickDock;
    gLabelPickDock = nullptr;
    if (!dock || GetDockIndex(dock) == 0)
        return noErr;
    OSStatus err = noErr;
    REPORT(err = SetLabelOfSelectedSlots(dock, gPickedLabel));
    return err;
}

// A request for the preferences (a script, the trash companion, the answer
// to the version-check question) is taken before the work, so a failure is
// told once.
void ServeShowPreferences() {
    if (!gShowPreferencesRequested)
        return;
    gShowPreferencesRequested = false;
    REPORT(ShowPreferencesWindow());
}

// What a press would do changes with the modifier keys, and the cursor over
// a dock tells it: a change since the last pass adjusts it while the program
// is in front.
void ServeModifierChange() {
    static Boolean previous[4] = {};
    const Boolean current[4] = {gOptionKeyDown, gCommandKeyDown, gControlKeyDown, gShiftKeyDown};
    if (std::equal(current, current + 4, previous))
        return;
    if (!gInBackground)
        AdjustCursorNow();
    std::copy(current, current + 4, previous);
}

OSStatus CameToFront(Point where) {
    OSStatus err = noErr;
    if (REPORT(err = MaximiseOtherDocksInForeground(nullptr)))
        return err;
    if (gNeedMouseTracking &&
        (REPORT(err = ClearHoverState()) || REPORT(err = TrackMouseOverDocks(where, false))))
        return err;
    AdjustCursorNow();
    return noErr;
}

// Docks that show the hovered item's name in their name bar and stay behind
// other programs' windows show no name while the program is in the back.
OSStatus ClearNameBarsInBackground() {
    for (DockHandle dock = GetNextDock(nullptr); dock; dock = GetNextDock(dock)) {
        OSStatus err = noErr;
        if ((*dock)->currentItemName && !(*dock)->floatDockWindow &&
            (*dock)->dockFloatingMode == 1 && REPORT(err = ClearDockNameBar(dock)))
            return err;
    }
    return noErr;
}

OSStatus WentToBack() {
    OSStatus err = noErr;
    if (REPORT(err = MinimiseOtherDocksInBackground(nullptr)))
        return err;
    if (gPrefs.UnselectItemsInBackground) {
        // Only a selection that goes away is the user's change to record.
        const Boolean hadSelection = AnySlotSelected();
        if (REPORT(err = DeselectSlotsInOtherDocks(nullptr)) ||
            (hadSelection && REPORT(err = RecordSelection())))
            return err;
    }
    if (gPrefs.DontUpdateNameBarInBackground && (err = ClearNameBarsInBackground()) != noErr)
        return err;
    SetThemeCursor(kThemeArrowCursor);
    return noErr;
}
} // namespace

OSStatus ApplyForegroundChange(Point where) {
    if (gPrefs.ProcessDockVisible)
        gLastProcessPoll = 0; // the next pass looks at the processes again
    OSStatus err = noErr;
    if (AnyDockFloating() && REPORT(err = UpdateAllDockWindowsFloating()))
        return err;
    // The menu strip is the program's only while the program is in front.
    if (REPORT(err = UpdateMenuStrip()))
        return err;
    return gInBackground ? WentToBack() : CameToFront(where);
}

void IdleTask(const EventRecord& event) {
    if (!gStartupFinished)
        return;
    // Changes from here on are the user's own again, not an event's.
    gHandlingAppleEvent = false;
    ReportError(UpdateFileWatch(), "PXIdle", __LINE__);
    ReportError(TakeDeferredOpenURLError(), "PXIdle", __LINE__);
    ServeHotKeyRequests();
    ServeScreenSaverChange(TickCount()); // reports its own failure
    // Each reports its own failure; documents wait while queued openings fail.
    if (OpenQueuedSlots() == noErr)
        OpenPendingDocuments();
    ReportError(ArrangeLayersNeedingIt(), "PXIdle", __LINE__);
    EndTemporaryTrashFloatIfReleased();
    ServeDockWindowAnimationsEnded();
    // A window that ended an animated move under the pointer asks for one
    // more hover pass, as nothing else would tell the hover state it moved.
    const bool recheck = gHoverRecheckRequested;
    gHoverRecheckRequested = false;
    if (recheck || HoverTrackingActive())
        ServeHoverTracking(event.where, UInt32(event.when));
    ServeDrawerPopUps(); // reports its own failures
    ServeDrawerRequests();
    if (DeferredDropsPending())
        ApplyDeferredDrops(); // reports its own failure
    if (gSlotsDraggedToTrash)
        ServeSlotsDraggedToTrash();
    ServeSpringLoadedWindows();
    ServeProcessChecks(UInt32(event.when));
    ServeTrashState(UInt32(event.when)); // reports its own failure
    ServeDockCycling();
    if (gVolumeCheckNeeded) {
        gVolumeCheckNeeded = false;
        ReportError(CheckVolumes(), "PXIdle", __LINE__);
    }
    if (gContextualMenusAvailable) {
        ReportError(PerformPendingContextCommand(), "PXIdle", __LINE__);
        PerformPendingDockMenuChoice(); // reports its own failure
    }
    if (gFrontSwitchWhileMenuShown && !PXPopUpMenuShown()) {
        gFrontSwitchWhileMenuShown = false;
        ReportError(CheckFrontProcess(nullptr), "PXIdle", __LINE__);
    }
    ServeDockMenuRequests();
    ServeClickToAddRequest(); // reports its own failure
    ServeClippingWindows();   // reports its own failure
    ServeTrashRequests();
    ServeLabelPick(); // reports its own failure
    ServeShowPreferences();
    ServeVersionCheck(UInt32(event.when));
    ServeAutoSave(SInt32(event.when));
    // The docks a drag opened or raised go back once its button is up. The
    // button is asked of the X server only while there are such docks: each
    // question is a round trip, and a pass runs for every event.
    if ((gSomeDockOpenedByDrag || gSomeDockRaised) && !Button()) {
        ReportError(MinimiseDocksMaximisedByDrag(nullptr), "PXIdle", __LINE__);
        ReportError(LowerTemporarilyRaisedDocks(nullptr), "PXIdle", __LINE__);
    }
    ServeModifierChange();
    // Settings panes that follow a command's enabling.
    CCommandGroupView::UpdateAll();
    if (gQuitPending && !IsEventSoundPlaying() && TheApplication)
        TheApplication->DoQuit(FourCC("ask "));
}

UInt32 GetEventSleepTicks() {
    // A cycle ends when the modifier keys are released, which no event tells.
    // So is the end of a drag that opened or raised a dock.
    if (gQuitPending || gDragInProgress || TemporaryTrashFloatActive() || DockCyclingActive() ||
        gSomeDockOpenedByDrag || gSomeDockRaised)
        return kEventSleepTicks;
    // The pointer's motion over a dock comes as events; while it rests, a
    // pass is due only when one of the label's delays runs out.
    UInt32 ticks = 0;
    if (HoverTrackingActive() && HoverLabelDelayRunning(TickCount(), &ticks))
        return std::max<UInt32>(ticks, 1);
    return kPXSleepUntilEvent;
}
