/*
 * Opens and closes docks by switching their minimised flag, refitting the window to the new state
 * and then settling fade, hover and cursor. MaximiseDock and MinimiseDock carry out the change,
 * and the bulk, foreground, background and drag functions reach it by walking the dock list. For
 * drawers that follow the mouse, ServeDrawerPopUps visits the docks, reads the tracking bytes and
 * ticks in each record, and opens, closes or notes a wait. Noted waits share gWaiting and
 * gEarliestDue, from which a single timer is set to run the next pass.
 */
#include "dockwindow/PXDockMinimising.h"
#include "app/PXEveryDockActions.h"

#include "app/DockApp.h"
#include "app/EventLoopTimer.h"
#include "app/PXSounds.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "platform/services/EventQueue.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

// Yields a status as well as reporting it, so it can stand inside a test or a return.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Converts TickCount ticks into the seconds the watch timer takes.
constexpr double kTicksPerSecond = 60.0;

bool Starting() {
    return !gStartupFinished;
}

// Any UseSounds value other than the two tested here plays nothing.
void PlayTransitionSound(OSType eventCode, ThemeSoundKind themeSound) {
    if (Starting())
        return;
    if (gPrefs.UseSounds == kProgramSounds)
        PlaySoundForEvent(eventCode);
    else if (gPrefs.UseSounds == kThemeSounds)
        PlayThemeSound(themeSound);
}

// Reads the byte kept by the hover tracking, not the live mouse position, so the answer is as
// fresh as the last tracking update.
bool MouseInside(DockHandle dock) {
    return (*dock)->drawerTracking[kTrackMouseInside] != 0;
}

// A dock stays opaque while the mouse is in it, unless the preference says
// otherwise.
bool OpaqueOnHover(DockHandle dock) {
    return MouseInside(dock) && !gPrefs.DontMakeDocksOpaqueOnMouseOver;
}

// The stored value counts transparency: 0, or the option turned off, gives 1.0, while 51 gives
// (255 - 51) / 255 = 0.8.
float TranslucencyAlpha(DockHandle dock) {
    const UInt8 value = GetDockTranslucency(dock);
    return (*dock)->useTranslucency && value ? float(255 - value) / 255.0f : 1.0f;
}

// Unless dontFade, the window fades slowly to its state's translucency
// when the mouse is not keeping it opaque.
void ApplyFadeRule(DockHandle dock, Boolean dontFade) {
    TDockWindow* window = (*dock)->window;
    if (!dontFade && window && !OpaqueOnHover(dock))
        window->FadeTo(TranslucencyAlpha(dock), true);
}

// Runs after the window has its new size and place. What lies under the mouse may have changed
// with them, so the old hover state is dropped before it is worked out again.
void AfterTransition(DockHandle dock, Boolean dontFade) {
    ApplyFadeRule(dock, dontFade);
    ResetHoverTracking();
    REPORT(UpdateHoverAtMouse(dock));
    AdjustCursorNow();
}

bool FloatsAlways(const DockRecord* d) {
    return d->floatDockWindow && d->dockFloatingMode != 0;
}

// A drawer comes out where the user sees it: in front of the program's own
// windows, or above the other programs' windows while the program is in the
// background.
OSStatus BringDrawerToUser(DockHandle dock, Boolean dontSelect) {
    // The window is used unchecked here; MaximiseDock calls this only for a drawer that has one.
    TDockWindow* window = (*dock)->window;
    if (!gInBackground) {
        if (dontSelect)
            return noErr;
        WindowRef front = FrontNonFloatingWindow();
        DockHandle frontDock = nullptr;
        // If the front window belongs to no dock, the drawer goes directly behind it. With another
        // dock or no window in front, frontDock differs from dock and the drawer is selected; if
        // it is already in front, nothing changes.
        if (front && !GetDockFromWindow(front, &frontDock))
            SendBehind(window->GetMacWindow(), front);
        else if (frontDock != dock)
            window->Select();
        return noErr;
    }
    DockRecord* d = *dock;
    // A dock that already floats, by its settings, its utility class or an earlier temporary
    // float, is not changed again, nor is any dock while the screen saver runs.
    if (!FloatsAlways(d) && !IsScreenSaverRunning() && !d->utilityClass && !d->temporaryFloat) {
        d->temporaryFloat = true;
        if (OSStatus err = UpdateDockWindowFloating(dock))
            return err;
    }
    if (!dontSelect)
        window->Select();
    return noErr;
}

// A dock without a title bar name or a window counts as success. A name that cannot be copied
// gives paramErr, which stops MaximiseDock before it has changed the dock's state.
OSStatus ShowTitle(DockHandle dock) {
    if (!(*dock)->titlebarName || !(*dock)->window)
        return noErr;
    CFStringRef name = nullptr;
    if (CopyDockName(dock, &name) != noErr || !name)
        return paramErr;
    CFRef<CFStringRef> held(name);
    SetDockWindowTitle((*dock)->window, name, false);
    return noErr;
}

// The window takes the size of the state the dock is now in and goes to
// that state's place; a drawer slides there unless the program is starting.
OSStatus FitAndPlace(DockHandle dock, bool drawFirst) {
    // The caller must already have set the minimised flag, since size and place follow from it.
    // With drawFirst true no DrawDockWindow call is made here; MinimiseDock asks for that,
    // MaximiseDock does not.
    const bool animate = (*dock)->isDrawer && !Starting();
    // Placed as it is resized: the place the window had in the other state
    // must not be kept as the dock's bounds.
    OSStatus err = ResizeDockWindow(dock, true);
    if (!err)
        err = PlaceDockWindow(dock, false, animate);
    if (!err && !drawFirst)
        err = DrawDockWindow(dock);
    return err;
}

} // namespace

OSStatus MaximiseDock(DockHandle dock, Boolean dontSelect, Boolean dontFade) {
    if (!dock || !*dock)
        return paramErr;
    // Tested before the hidden flag, so a hidden dock that is already open stays hidden.
    // BringDockForward therefore unhides the dock itself.
    if (!(*dock)->minimised)
        return noErr;
    // Unhiding, showing the program and ordering the window come before the state change, so a
    // failure in one of them leaves the dock minimised.
    if ((*dock)->hidden) {
        if (OSStatus err = REPORT(SetDockBooleanProperty(dock, FourCC("pHID"), false, true)))
            return err;
    }
    if (OSStatus err = REPORT(ShowOwnProcessIfHidden()))
        return err;
    if ((*dock)->isDrawer && (*dock)->window) {
        if (OSStatus err = REPORT(BringDrawerToUser(dock, dontSelect)))
            return err;
    }
    PlayTransitionSound(FourCC("pSMA"), FourCC("wexp"));
    OSStatus err;
    {
        // The inner block limits the hold to the title, the state change and the redraw; it ends
        // before the fade and hover work, and on the early returns too.
        ScreenUpdatesHeld held;
        if ((err = REPORT(ShowTitle(dock))) != noErr)
            return err;
        // The flag changes before FitAndPlace, which works from the new state. Clearing the
        // entered and popped-up marks keeps a drawer opened by command from closing when the mouse
        // leaves; PopUpDrawerUnderMouse sets both again for its own openings.
        DockRecord* d = *dock;
        d->minimised = false;
        d->drawerTracking[kTrackEntered] = false;
        d->poppedUpByMouse = false;
        if ((err = REPORT(FitAndPlace(dock, false))) != noErr)
            return err;
    }
    AfterTransition(dock, dontFade);
    return noErr;
}

OSStatus MinimiseDock(DockHandle dock, Boolean dontFade) {
    if (!dock || !*dock)
        return paramErr;
    if ((*dock)->minimised)
        return noErr;
    // Hover tracking is dropped while the dock still has its open layout, before the window
    // shrinks.
    ResetHoverTracking();
    PlayTransitionSound(FourCC("pSMI"), FourCC("wcol"));
    {
        ScreenUpdatesHeld held;
        if ((*dock)->window)
            SetDockWindowTitle((*dock)->window, CFSTR(""), false);
        (*dock)->minimised = true;
        // A drawer closed under the mouse opens again only after the mouse
        // has left it; one closed with the mouse elsewhere has been left.
        (*dock)->drawerTracking[kTrackMouseHasLeft] = !MouseInside(dock);
        if (OSStatus err = REPORT(FitAndPlace(dock, true)))
            return err;
    }
    AfterTransition(dock, dontFade);
    return noErr;
}

// The dock must exist, as it is not checked here. On an empty layer the old selection is still
// cleared and the focus change announced, but nothing is recorded or hovered.
OSStatus SelectFirstItemOfDock(DockHandle dock) {
    const SInt16 layer = (*dock)->currentLayer;
    SlotPosition first = 0;
    const bool found = FindFirstFilledSlot(dock, layer, &first) == noErr;
    OSStatus err = REPORT(DeselectAllSlots(dock, true, nullptr, false, false, false));
    if (!err && found)
        err = REPORT(SelectSlot(dock, first, layer, false, false, false));
    if (!err)
        err = REPORT(NotifyDockFocusChanged(dock));
    if (!err && found)
        err = REPORT(RecordSelection());
    if (!err && found)
        err = REPORT(HoverSelectedSlot(dock, first, layer));
    return err;
}

OSStatus BringDockForward(DockHandle dock, Boolean maximise, Boolean selectFirstItem) {
    if (!dock || !*dock)
        return paramErr;
    // Both ways of being hidden are undone before the window is selected: first the preference
    // that covers all docks, then the dock's own flag.
    OSStatus err = noErr;
    if (gPrefs.DocksHidden && (err = REPORT(SetBoolPref(FourCC("pDSH"), false, true))) != noErr)
        return err;
    if ((*dock)->hidden &&
        (err = REPORT(SetDockBooleanProperty(dock, FourCC("pHID"), false, true))) != noErr)
        return err;
    if ((*dock)->window)
        (*dock)->window->Select();
    if (maximise && (*dock)->minimised && (err = MaximiseDock(dock, false, false)) != noErr)
        return err;
    // Button and single-click docks are left without a selection.
    if (selectFirstItem && !(*dock)->slotsAreButtons && !(*dock)->singleClick)
        err = SelectFirstItemOfDock(dock);
    return err;
}

namespace {

// Docks are numbered from 1. The count is read once before the loop, so a step must not add or
// remove docks.
template <typename Step> OSErr ForEveryDock(Step step) {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        if (OSErr err = OSErr(step(GetIndDock(i))))
            return err;
    }
    return noErr;
}

} // namespace

OSErr MaximiseAllDocks() {
    // Passing dontSelect leaves the window order as it was, instead of raising one dock after
    // another.
    return ForEveryDock([](DockHandle dock) { return MaximiseDock(dock, true, false); });
}

OSErr MinimiseAllDocks() {
    return ForEveryDock([](DockHandle dock) { return MinimiseDock(dock, false); });
}

namespace {
// The handles are only compared, never followed, so an entry does no more than identify its dock.
std::vector<DockHandle> gDocksBroughtUp;
} // namespace

void NoteDockBroughtUp(DockHandle dock) {
    // Null and docks already in the list are ignored, so each dock appears at most once.
    if (dock && !DockWasJustBroughtUp(dock))
        gDocksBroughtUp.push_back(dock);
}

Boolean DockWasJustBroughtUp(DockHandle dock) {
    return std::find(gDocksBroughtUp.begin(), gDocksBroughtUp.end(), dock) != gDocksBroughtUp.end();
}

void ForgetDocksBroughtUp() {
    gDocksBroughtUp.clear();
}

OSErr MaximiseOtherDocksInForeground(DockHandle exceptDock) {
    return ForEveryDock([exceptDock](DockHandle dock) -> OSStatus {
        if (dock == exceptDock || !(*dock)->minimised || !(*dock)->maximiseInForeground)
            return noErr;
        // A dock is noted only once it has really opened. If a later dock fails, those opened
        // before it stay noted.
        OSStatus err = MaximiseDock(dock, true, false);
        if (!err)
            NoteDockBroughtUp(dock);
        return err;
    });
}

OSStatus MinimiseOtherDocksInBackground(DockHandle exceptDock) {
    return ForEveryDock([exceptDock](DockHandle dock) -> OSStatus {
        if (dock == exceptDock || (*dock)->minimised || !(*dock)->minimiseInBackground)
            return noErr;
        return MinimiseDock(dock, false);
    });
}

// Lets MinimiseDocksMaximisedByDrag return without walking the docks when no drag has opened one.
Boolean gSomeDockOpenedByDrag = false;

OSStatus MinimiseDocksMaximisedByDrag(DockHandle exceptDock) {
    if (!gSomeDockOpenedByDrag)
        return noErr;
    // Each mark is removed before its dock is minimised, so a dock that fails is not tried again.
    // The walk stops there, and the flag stays set so that the next call reaches the remaining
    // docks.
    OSStatus err = ForEveryDock([exceptDock](DockHandle dock) -> OSStatus {
        if (dock == exceptDock || !(*dock)->maximisedByDrag)
            return noErr;
        (*dock)->maximisedByDrag = false;
        return MinimiseDock(dock, false);
    });
    if (!err && !(exceptDock && *exceptDock && (*exceptDock)->maximisedByDrag))
        gSomeDockOpenedByDrag = false;
    return err;
}

// ---- The drawer that follows the mouse --------------------------------------------

namespace {

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
// ticks. The comparison is strict, so a delay of 30 has passed at the 31st tick.
bool TicksPassed(UInt32 since, UInt32 ticks) {
    return UInt32(TickCount() - since) > ticks;
}

// Exactly one of Command and Option, without Shift or Control, keeps the
// drawer closed.
bool ModifiersSuppress() {
    const UInt32 keys = GetCurrentKeyModifiers();
    const bool command = keys & cmdKey, option = keys & optionKey;
    return command != option && !(keys & (shiftKey | controlKey));
}

// The mouse is on the screen's edge line for the drawer's edge, within two
// pixels.
bool MouseAtScreenEdge(UInt8 edge, Point mouse) {
    Rect screen;
    return GetScreenRectForPoint(mouse, &screen) == noErr &&
           IsPointAtScreenEdge(mouse, screen, edge);
}

// Answers kLater only when the delay alone is missing, which is the one case worth a timer; kNo
// needs some other change first.
enum class PopUp { kNo, kLater, kNow };

PopUp MayPopUp(DockHandle dock, Point mouse) {
    const DockRecord* d = *dock;
    // Requiring that the mouse has left since the last closing keeps a drawer closed under a
    // resting pointer from springing open again at once.
    if (!d->isDrawer || !d->maximiseOnMouse || !d->minimised || !MouseInside(dock) ||
        d->drawerTracking[kTrackDragging] || !d->drawerTracking[kTrackMouseHasLeft] ||
        gMenuBeingTracked || Button() || ModifiersSuppress())
        return PopUp::kNo;
    if (d->onlyMaximiseDrawerAtScreenEdge && !MouseAtScreenEdge(d->drawerMode, mouse))
        return PopUp::kNo;
    // A drawer whose window is still moving opens without the delay, so one caught while sliding
    // shut comes straight back. Otherwise, with a delay of 30 and the mouse in at tick 1000, tick
    // 1030 gives kLater and 1031 gives kNow.
    const bool sliding = d->window && d->window->IsMoving();
    return sliding || TicksPassed(d->mouseEnterTick, gPrefs.DragDockMaximiseDelay) ? PopUp::kNow
                                                                                   : PopUp::kLater;
}

void KeepOpaqueUnderMouse(DockHandle dock) {
    TDockWindow* window = (*dock)->window;
    if (!window || !OpaqueOnHover(dock) || window->GetAlpha() == 1.0f)
        return;
    // This runs on every pass with the mouse inside, so a fade already under way to full opacity
    // must not be started afresh each time.
    if (!window->IsFading() || window->GetFadeCurrentAlpha() != 1.0f)
        window->FadeTo(1.0f, true);
}

// While the program is in front, a drawer stays open as long as no window of
// the program is in front (the user works elsewhere on the desktop).
bool FrontWindowKeepsOpen() {
    return !gInBackground && FrontNonFloatingWindow() == nullptr;
}

// Only a drawer the mouse itself opened qualifies; one opened by command has poppedUpByMouse clear
// and stays open.
bool WaitsToCloseAfterMouse(const DockRecord* d) {
    return d->isDrawer && d->maximiseOnMouse && !d->drawerTracking[kTrackMouseInside] &&
           d->drawerTracking[kTrackEntered] && !d->minimised && d->poppedUpByMouse;
}

// The mouse must have been inside once, or a dock shown away from the pointer would close before
// the user could reach it.
bool ShownTemporarilyWaits(const DockRecord* d) {
    return d->drawerTracking[kTrackShownTemporarily] &&
           d->drawerTracking[kTrackMouseHasBeenInside] && !d->minimised &&
           !d->drawerTracking[kTrackMouseInside];
}

// A one-shot wake-up for the drawer that waits to open or to close.
class TDrawerWatchTimer : public TEventLoopTimer {
public:
    void TimerFired() override {
        // Stopped before the pass, because the pass may start the timer again for another wait;
        // stopping afterwards would cancel that.
        Stop();
        REPORT(ServeDrawerPopUps());
    }
};

// Made once and kept for the program's life, so that no timer is taken
// down after the event loop at exit.
TDrawerWatchTimer& WatchTimer() {
    static TDrawerWatchTimer* timer = new TDrawerWatchTimer;
    return *timer;
}

// Meaningful only while gWaiting is true.
UInt32 gEarliestDue = 0;
bool gWaiting = false;

// Something is due once the delay after tick has passed.
void NoteWaiting(UInt32 since) {
    // The extra tick matches the strict test in TicksPassed: from tick 1000 with a delay of 30 the
    // wait is due at 1031, and waking at 1030 would be too early. The signed difference below
    // keeps the earlier of two due times even across a counter wrap.
    const UInt32 due = since + gPrefs.DragDockMaximiseDelay + 1;
    if (!gWaiting || SInt32(due - gEarliestDue) < 0)
        gEarliestDue = due;
    gWaiting = true;
}

void ArmWatchTimer() {
    if (!gWaiting) {
        WatchTimer().Stop();
        return;
    }
    // The due time may already have passed while the docks were served, giving zero or less; at
    // least one tick is then waited. A wait of 30 ticks becomes 0.5 seconds.
    const SInt32 ticks = SInt32(gEarliestDue - TickCount());
    try {
        WatchTimer().Start(std::max<SInt32>(ticks, 1) / kTicksPerSecond);
    } catch (ExceptionCode) {
        // Reported by Start; the next pass of the loop tries again.
    }
}

} // namespace

OSStatus PopUpDrawerUnderMouse(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    (*dock)->drawerTracking[kTrackEntered] = true;
    (*dock)->drawerTracking[kTrackMouseHasBeenInside] = true;
    Point mouse;
    GetGlobalMouse(&mouse);
    OSStatus err = noErr;
    const PopUp popUp = MayPopUp(dock, mouse);
    // The wait counts from when the mouse entered, so repeated passes do not push the opening
    // back.
    if (popUp == PopUp::kLater)
        NoteWaiting((*dock)->mouseEnterTick);
    if (popUp == PopUp::kNow) {
        SInt16 tab = 0;
        // The layer is switched while the drawer is still closed, so it comes out already showing
        // the tab under the mouse.
        if ((*dock)->switchDrawerLayerOnMaximise && (*dock)->layerTabs &&
            FindLayerTabAtPoint(dock, mouse, &tab, true) && tab != (*dock)->currentLayer)
            err = REPORT(SwitchToLayer(dock, tab, true, false));
        if (!err)
            err = MaximiseDock(dock, false, OpaqueOnHover(dock));
        // MaximiseDock has just cleared both marks. They are set again here, as without them
        // WaitsToCloseAfterMouse would never let this drawer close.
        if (!err) {
            (*dock)->drawerTracking[kTrackEntered] = true;
            (*dock)->poppedUpByMouse = true;
        }
    }
    KeepOpaqueUnderMouse(dock);
    return err;
}

OSStatus ReminimiseDrawerAfterMouse(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    DockRecord* d = *dock;
    // Set on every pass with the mouse outside, which allows the next pop-up even when nothing is
    // closed now.
    d->drawerTracking[kTrackMouseHasLeft] = true;
    // When FrontWindowKeepsOpen holds the drawer open, no wait is noted either, so the timer is
    // not kept running for it.
    if (WaitsToCloseAfterMouse(d) && !FrontWindowKeepsOpen()) {
        if (!TicksPassed(d->mouseLeaveTick, gPrefs.DragDockMaximiseDelay)) {
            NoteWaiting(d->mouseLeaveTick);
            return noErr;
        }
        OSStatus err = MinimiseDock(dock, false);
        (*dock)->drawerTracking[kTrackMouseHasLeft] = true;
        return err;
    }
    // Covers docks shown temporarily, whether or not the mouse opened them. One that is not a
    // drawer stays open and merely loses its temporary marks; the marks go even if closing fails.
    if (ShownTemporarilyWaits(d) && !FrontWindowKeepsOpen()) {
        if (!TicksPassed(d->mouseLeaveTick, gPrefs.DragDockMaximiseDelay)) {
            NoteWaiting(d->mouseLeaveTick);
            return noErr;
        }
        OSStatus err =
            d->isDrawer ? SetDockBooleanProperty(dock, FourCC("pMIN"), true, true) : noErr;
        (*dock)->drawerTracking[kTrackShownTemporarily] = false;
        (*dock)->drawerTracking[kTrackMouseHasBeenInside] = false;
        return err;
    }
    return noErr;
}

OSStatus ServeDrawerPopUps() {
    // Waits are gathered anew on each pass, so a drawer that no longer waits drops out by itself.
    gWaiting = false;
    OSStatus first = noErr;
    if (gStartupFinished && gNeedMouseTracking && !gPrefs.DocksHidden) {
        for (SInt16 i = 1; i <= CountDocks(); ++i) {
            DockHandle dock = GetIndDock(i);
            // A hidden dock takes the closing branch even with the mouse recorded inside it, so it
            // never pops up.
            const bool under = MouseInside(dock) && !(*dock)->hidden;
            OSStatus err = under ? PopUpDrawerUnderMouse(dock) : ReminimiseDrawerAfterMouse(dock);
            // The first failure is kept for the caller, but the remaining docks are still served,
            // unlike in ForEveryDock.
            if (!first)
                first = err;
        }
    }
    // Also reached when the loop was skipped; gWaiting is then false and a timer left from an
    // earlier pass is stopped.
    ArmWatchTimer();
    return first;
}

Boolean DrawerWatchWaits() {
    return gWaiting;
}
