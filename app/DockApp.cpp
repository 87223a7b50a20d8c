#include "app/DockApp.h"

#include "dockwindow/PXDockMinimising.h"
#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"

#include "app/DockUndoer.h"
#include "app/PXDockShadows.h"
#include "app/PXHotKeys.h"
#include "app/PXHotSpots.h"
#include "app/PXIdleTask.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXMenuFolders.h"
#include "app/PXQuitCleanUp.h"
#include "app/PXSounds.h"
#include "app/PXStartupQuitItems.h"
#include "app/PXTrashState.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXVolumeDock.h"
#include "dockwindow/PXDeferredDisposal.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/launch/Launch.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "theme/PXImageCaches.h"
#include "theme/primitives/PXCountBadges.h"
#include "windows/EditTextControl.h"
#include "windows/HILabelView.h"
#include "windows/PXNameWindow.h"

#include <new>

#define REPORT(err) ReportError((err), "DockApp", __LINE__)

TPelorixApp* TheApplication = nullptr;
UInt32 gSystemVersion = UInt32(kPXSystemVersionBCD);
SInt32 gQuickTimeVersion = 0;
CFStringRef gBundleLanguageCode = nullptr;
Boolean gOptionKeyDown = false;
Boolean gCommandKeyDown = false;
Boolean gControlKeyDown = false;
Boolean gShiftKeyDown = false;
Boolean gMenuBeingTracked = false;
Boolean gFrontSwitchWhileMenuShown = false;
Boolean gQuitPending = false;
Boolean gSpringLoadKeyPressed = false;
Boolean gLabelPickRequested = false;
UInt8 gPickedLabel = 0;
DockHandle gLabelPickDock = nullptr;
Handle gDeferredDisposalList = nullptr;
Boolean gHotKeyDialogOpen = false;

namespace {

// Texts of string list 131 for quitting with docks that could not be saved.
constexpr SInt16 kStrCancel = 3;
constexpr SInt16 kStrQuitUnsaved = 232;
constexpr SInt16 kStrQuitUnsavedExplanation = 233;
constexpr SInt16 kStrQuitWithoutSaving = 234;

// The program's window the pointer is in, as the crossing events told.
LWindow* WindowObjectUnderPointer() {
    WindowRef macWindow = PXWindowUnderPointer();
    return macWindow ? LWindow::FetchWindowObject(macWindow) : nullptr;
}

// The events the application's handler takes.
const EventTypeSpec kApplicationEvents[] = {
    {kEventClassApplication, kEventAppLaunched},
    {kEventClassApplication, kEventAppTerminated},
    {kEventClassApplication, kEventAppFrontSwitched},
    {kEventClassKeyboard, kEventHotKeyPressed},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassVolume, kEventVolumeMounted},
    {kEventClassVolume, kEventVolumeUnmounted},
    {kEventClassControl, kEventControlValueFieldChanged},
};

// Quit consent is asked of the windows as sub-commanders; the class
// library's commanders give it unless they say otherwise.
bool SubCommandersAllowQuit(const LCommander& commander) {
    for (const LCommander* sub : commander.GetSubCommanders())
        if (!sub || !SubCommandersAllowQuit(*sub))
            return false;
    return true;
}

void PlayEventSound(OSType code) {
    if (gPrefs.UseSounds == 1)
        PlaySoundForEvent(code);
}

// Runs an application, hot-key or volume action with the focus reset and
// the current port kept.
template <typename Action> OSStatus WithPortKept(Action action) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    LPane::OutOfFocus(nullptr);
    OSStatus result = action();
    LPane::OutOfFocus(nullptr);
    SetPort(saved);
    return result;
}

bool ReadProcessParameter(ApplicationEventRef event, ProcessSerialNumber* psn) {
    UInt32 size = 0;
    return GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr,
                             sizeof *psn, &size, psn) == noErr &&
           size == sizeof *psn;
}

// The window manager hands the focus back to the program in front before
// while one of our pop-up menus takes the keyboard: a switch seen while the
// menu is up is followed only once its command has run (the idle task), so
// that going to the back does not take the selection the menu acts on.
void FollowFrontSwitch() {
    if (PXPopUpMenuShown()) {
        gFrontSwitchWhileMenuShown = true;
        return;
    }
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) == noErr)
        REPORT(FrontApplicationSwitched(&front));
}

OSStatus HandleProcessEvent(UInt32 kind, ApplicationEventRef event) {
    ProcessSerialNumber psn;
    if (!ReadProcessParameter(event, &psn))
        return eventNotHandledErr;
    return WithPortKept([&]() -> OSStatus {
        if (kind == kEventAppLaunched) {
            REPORT(ApplicationLaunched(&psn));
            PlayEventSound(FourCC("pSAO"));
        } else if (kind == kEventAppTerminated) {
            REPORT(ApplicationTerminated(&psn));
            PlayEventSound(FourCC("pSAQ"));
        } else {
            FollowFrontSwitch();
            PlayEventSound(FourCC("pSAC"));
        }
        return noErr;
    });
}

OSStatus HandleHotKeyEvent(ApplicationEventRef event) {
    EventHotKeyID key;
    UInt32 size = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof key,
                          &size, &key) != noErr ||
        size != sizeof key || key.signature != FourCC("Dock") || key.id == 0)
        return eventNotHandledErr;
    return WithPortKept([&]() -> OSStatus {
        if (key.id == FourCC("Spri")) {
            gSpringLoadKeyPressed = true;
            return noErr;
        }
        if (key.id == FourCC("SprE")) {
            REPORT(CloseAllSpringLoadedWindows());
            return noErr;
        }
        if (!gHotKeyDialogOpen && !gInModalWait && !gInNavigationDialog) {
            HandleHotKey(key.signature, key.id);
            return noErr;
        }
        PlayAlertSound();
        return eventNotHandledErr;
    });
}

OSStatus HandleWheelEvent(ApplicationEventRef event) {
    Point where;
    SInt32 delta = 0;
    UInt32 size = 0;
    if (!gPrefs.SwitchLayerWithMouseWheel ||
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where,
                          &size, &where) != noErr ||
        size != sizeof where)
        return eventNotHandledErr;
    WindowRef window = nullptr;
    DockHandle dock = nullptr;
    if (!FindDockWindowAtPoint(where, &window, &dock, false, false) ||
        GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta,
                          &size, &delta) != noErr ||
        size != sizeof delta)
        return eventNotHandledErr;
    SInt16 current = (*dock)->currentLayer;
    SInt16 layer = LayerForWheelDelta(current, (*dock)->layerCount, delta);
    if (layer != current)
        REPORT(SwitchToLayer(dock, layer, true, false));
    return noErr;
}

OSStatus HandleVolumeEvent(UInt32 kind, ApplicationEventRef event) {
    FSVolumeRefNum volume = 0;
    UInt32 size = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeFSVolumeRefNum, nullptr,
                          sizeof volume, &size, &volume) != noErr ||
        size != sizeof volume)
        return eventNotHandledErr;
    TrashVolumesChanged();
    return WithPortKept([&]() -> OSStatus {
        if (kind == kEventVolumeMounted) {
            REPORT(VolumeMounted(volume));
            PlayEventSound(FourCC("pSVM"));
        } else {
            REPORT(VolumeUnmounted(volume));
            PlayEventSound(FourCC("pSVU"));
        }
        return noErr;
    });
}

// The picker (the user data) names the chosen cell by one bit of its value.
OSStatus HandleLabelPicked(void* userData) {
    DockHandle dock = nullptr;
    if (!userData || !GetNormalDockFromWindow(FrontNonFloatingWindow(), &dock) || !dock)
        return eventNotHandledErr;
    gPickedLabel = LabelOfLabelPickerValue(static_cast<HILabelView*>(userData)->GetSelectedMask());
    gLabelPickDock = dock;
    gLabelPickRequested = true;
    PXWakeEventLoop();
    return noErr;
}

OSStatus DispatchApplicationEvent(ApplicationEventRef event, void* userData) {
    UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
    switch (cls) {
    case kEventClassApplication:
        return HandleProcessEvent(kind, event);
    case kEventClassKeyboard:
        return kind == kEventHotKeyPressed ? HandleHotKeyEvent(event) : eventNotHandledErr;
    case kEventClassMouse:
        return kind == kEventMouseWheelMoved ? HandleWheelEvent(event) : eventNotHandledErr;
    case kEventClassVolume:
        return HandleVolumeEvent(kind, event);
    case kEventClassControl:
        return kind == kEventControlValueFieldChanged ? HandleLabelPicked(userData)
                                                      : eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// The restarter waits for this process to end and starts the program again;
// its result is not looked at.
void LaunchRestarter() {
    FSRef restarter;
    if (!GetBundleResourceFSRef(CFSTR("Pelorix Restarter.app"), &restarter))
        return;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &restarter));
    if (!url)
        return;
    // The program is on its way out: nobody is left to hear of a failure.
    LSLaunchURLSpec specRec = {url, nullptr, nullptr, kLSLaunchDefaults, nullptr};
    (void)LSOpenFromURLSpec(&specRec, nullptr);
}

bool IsDeclinedUntilReady(UInt32 cls) {
    return cls == kEventClassApplication || cls == kEventClassKeyboard || cls == kEventClassMouse ||
           cls == kEventClassVolume;
}

} // namespace

// ---- Events of the application --------------------------------------------------

OSStatus HandleApplicationEvent(ApplicationEventCallRef, ApplicationEventRef event,
                                void* userData) {
    if (!TheApplication || (!gStartupFinished && IsDeclinedUntilReady(GetEventClass(event))))
        return eventNotHandledErr;
    gInEventHandler = true;
    OSStatus result = eventNotHandledErr;
    try {
        result = DispatchApplicationEvent(event, userData);
    } catch (...) {
        result = eventNotHandledErr;
    }
    UpdateAllDockShadows();
    gInEventHandler = false;
    return result == noErr ? noErr : eventNotHandledErr;
}

void HandleDisplayChange(void*, SInt16 message, void*) {
    if (message != kDMNotifyEvent)
        return;
    gHandlingAppleEvent = true;
    // Pictures rendered for the old screens are made again for the new ones.
    ReleaseBadgeImageCache();
    ReleaseCalendarImageCache();
    RespondToScreenChange();
    gHandlingAppleEvent = false;
}

void GetMouseAndModifiers(EventRecord& event) {
    GetGlobalMouse(&event.where);
    event.modifiers = EventModifiers(GetCurrentKeyModifiers());
}

void AdjustCursorNow() {
    // Only a window of the program under the pointer sets the cursor: with
    // none there, the pointer's place and the keys (two round trips to the X
    // server, in every pass of the loop) are not asked for.
    if (!TheApplication || !WindowObjectUnderPointer())
        return;
    EventRecord event = {};
    GetMouseAndModifiers(event);
    TheApplication->AdjustCursor(event);
}

void HandleDistributedNotification(PXDesktopNotification what, void* observer) {
    if (!observer)
        return;
    switch (what) {
    case kPXMenuTrackingBegan:
    case kPXMenuTrackingEnded:
        gMenuBeingTracked = what == kPXMenuTrackingBegan;
        break;
    case kPXFullScreenBegan:
    case kPXFullScreenEnded:
        // A program in front on the whole screen is left alone as the screen
        // saver is: docks stay down, hot spots and hot keys rest.
        gMenuBarHidden = what == kPXFullScreenBegan;
        break;
    case kPXColourProfilesChanged:
        // Cached pictures were drawn for the old profiles.
        if (REPORT(FlushImageCaches()) == noErr)
            REPORT(RedrawAllDocks());
        break;
    }
}

Boolean PXApplicationObjectExists() {
    return TheApplication != nullptr;
}

// The application-wide events go to the application object: the program
// coming to the front or going to the back, activation, and the null event
// that lets it set the cursor.
OSStatus PXDispatchApplicationEvent(EventRecord* event) {
    if (!event)
        return paramErr;
    if (!TheApplication)
        return eventNotHandledErr;
    switch (event->what) {
    case osEvt:
        if (((event->message & osEvtMessageMask) >> 24) != suspendResumeMessage)
            return eventNotHandledErr;
        if (event->message & resumeFlag)
            TheApplication->EventResume(*event);
        else
            TheApplication->EventSuspend(*event);
        return noErr;
    case activateEvt:
        TheApplication->EventActivate(*event);
        return noErr;
    case nullEvent:
        TheApplication->AdjustCursor(*event);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

SInt16 LayerForWheelDelta(SInt16 currentLayer, SInt16 layerCount, SInt32 delta) {
    SInt32 layer = currentLayer;
    if (delta < 0)
        ++layer;
    else if (delta > 0)
        --layer;
    if (layer <= 0)
        layer = layerCount;
    else if (layer > layerCount)
        layer = 1;
    return SInt16(layer);
}

void RequestQuit() {
    gQuitRequested = true;
    PXWakeEventLoop();
}

// ---- The application object --------------------------------------------------------

TPelorixApp::TPelorixApp() {
    TheApplication = this;
    LCommander::SetTopCommander(this);
    InstallApplicationHandler();
    REPORT(PXAddDesktopNotificationObserver(HandleDistributedNotification, this));
    mUndoer = new TDockUndoer;
    gDockUndoer = mUndoer;
    // Typing in the text fields of dialogs is undone through the undoer too.
    InstallEditTextControls();
}

TPelorixApp::~TPelorixApp() {
    PXStopPointerMotionWatch();
    Stop();
    RemoveApplicationHandler();
    PXRemoveDesktopNotificationObserver(HandleDistributedNotification, this);
    gMenuBeingTracked = false;
    gMenuBarHidden = false;
    DeleteNameWindows();
    if (mDisplayNotificationInstalled)
        DMRemoveExtendedNotifyProc(HandleDisplayChange, this, nullptr, 0);
    mDisplayNotificationInstalled = false;
    if (gRestartRequested)
        LaunchRestarter();
    CleanUpAtQuit();
    gDockUndoer = nullptr;
    delete mUndoer;
    mUndoer = nullptr;
    if (LCommander::GetTopCommander() == this)
        LCommander::SetTopCommander(nullptr);
    TheApplication = nullptr;
}

void TPelorixApp::InstallApplicationHandler() {
    OSStatus err = InstallApplicationEventHandler(
        HandleApplicationEvent, UInt32(sizeof kApplicationEvents / sizeof kApplicationEvents[0]),
        kApplicationEvents, this, &mApplicationHandler);
    if (REPORT(err))
        throw ExceptionCode(err);
}

void TPelorixApp::RemoveApplicationHandler() {
    if (mApplicationHandler)
        RemoveEventHandler(mApplicationHandler);
    mApplicationHandler = nullptr;
}

void TPelorixApp::Run() {
    MakeMenuBar();
    LCommander::SetDefaultCommander(this);
    Initialize();
    SetArrowCursor();
    mState = kPXProgramProcessingEvents;
    while (mState == kPXProgramProcessingEvents) {
        try {
            ProcessNextEvent();
        } catch (const std::bad_alloc&) {
            REPORT(memFullErr);
        } catch (ExceptionCode code) {
            REPORT(code);
        }
    }
}

void TPelorixApp::Initialize() {
    OSStatus err = InitializeProgram();
    gProgramInitialising = false;
    if (ReportStartupError(err))
        throw ExceptionCode(err);
    REPORT(RebuildDocksMenu());
    REPORT(BuildScriptsMenu());
    REPORT(BuildStationeryMenu());
    REPORT(BuildHelpMenu());
    ProcessSerialNumber own = {0, kCurrentProcess};
    err = DMRegisterExtendedNotifyProc(HandleDisplayChange, this, 0, &own);
    if (REPORT(err))
        throw ExceptionCode(err);
    mDisplayNotificationInstalled = true;
    // Every failure of an item was told to the user where it happened; one
    // stops the items after it, but never the program's start.
    LaunchStartupOrQuitItems(true);
    UpdateHotSpotWatch();
}

// The hot-spot watch runs only while there is something to watch, and then
// only while the pointer moves or rests where the watch times it: the
// pointer's motion, as X input events, starts the 0.1 s timer, and the timer
// stops itself once the pointer is at rest and nothing is timed. Without
// those events the timer steps the watch for as long as it is needed.
void TPelorixApp::UpdateHotSpotWatch() {
    if (!HotSpotWatchNeeded()) {
        if (mPointerWatched)
            PXStopPointerMotionWatch();
        mPointerWatched = mPointerEventsOnly = false;
        Stop();
        return;
    }
    if (mPointerWatched)
        return;
    mPointerWatched = true;
    mPointerEventsOnly = PXStartPointerMotionWatch(PointerMoved, this) == noErr;
    // A first step sees a pointer that already rests in a hot spot.
    mPointerMoved = true;
    Start(kApplicationTimerSeconds);
}

void TPelorixApp::PointerMoved(void* userData) {
    auto* app = static_cast<TPelorixApp*>(userData);
    app->mPointerMoved = true;
    if (app->IsRunning())
        return;
    try {
        app->Start(kApplicationTimerSeconds);
    } catch (ExceptionCode) {
        // Reported by Start; the next motion tries again.
    }
}

void TPelorixApp::ProcessNextEvent() {
    EventRecord event = {};
    // The cursor is set by the window under the mouse on this desktop, so
    // there is nothing to adjust before the wait.
    UInt32 sleep = GetEventSleepTicks();
    ForgetDocksBroughtUp();
    // Input reaches the windows' handlers while the loop waits, so the pass
    // gets back the null event and lets the idle work run.
    WaitNextEvent(everyEvent, &event, sleep, nullptr);
    // The record's modifiers are those of the moment the wait ended.
    gOptionKeyDown = (event.modifiers & optionKey) != 0;
    gCommandKeyDown = (event.modifiers & cmdKey) != 0;
    gControlKeyDown = (event.modifiers & controlKey) != 0;
    gShiftKeyDown = (event.modifiers & shiftKey) != 0;
    IdleTask(event);
    UpdateHotSpotWatch();
    UpdateAllDockShadows();
    if (event.what != updateEvt && event.what != activateEvt &&
        !(event.what == osEvt && (event.message >> 24) == suspendResumeMessage))
        DisposeDeferredHandles();
    if (gQuitRequested) {
        DoQuit(FourCC("ask "));
        gQuitRequested = false;
    }
}

void TPelorixApp::DoQuit(SInt32 saveOption) {
    if (!gQuitPending && !gInModalWait && !gInNavigationDialog) {
        // A failing quit item was told to the user; it must not keep the
        // program from quitting, or nothing could end it.
        LaunchStartupOrQuitItems(false);
        CFStringRef quitSound = GetSoundName(GetSoundIndexForCode(FourCC("pSSH")));
        if (gPrefs.UseSounds == 1 && quitSound && CFStringGetLength(quitSound) > 0) {
            gQuitPending = true;
            PlaySoundForEvent(FourCC("pSSH"));
            return;
        }
    }
    if (SubCommandersAllowQuit(*this) && AttemptQuitSelf(saveOption))
        mState = kPXProgramQuitting;
    gQuitPending = false;
}

// A dock that cannot be saved (a full disk, a folder made read-only) would
// otherwise keep the program from ever quitting: after its save alert the
// user may quit without it. Staying is the default answer. At the end of
// the session nobody is left to ask: the program quits, and such a dock's
// file keeps what it last held.
Boolean TPelorixApp::AttemptQuitSelf(SInt32) {
    Boolean allSaved = true;
    OSStatus err = SaveAllDocks(&allSaved);
    if (REPORT(err))
        throw ExceptionCode(err);
    if (allSaved || PXModalDialogsCancelled())
        return true;
    return ShowStandardAlert(kAlertCautionAlert, kStrQuitUnsaved, kStrQuitUnsavedExplanation,
                             kStrCancel, 0, kStrQuitWithoutSaving, true, nullptr,
                             false) == kAlertStdAlertOtherButton;
}

void TPelorixApp::MakeMenuBar() {
    ::MakeMenuBar();
}

// The window under the mouse sets the cursor for the event's place and keys;
// outside the program's windows the desktop's own cursor shows.
void TPelorixApp::AdjustCursor(const EventRecord& event) {
    if (LWindow* window = WindowObjectUnderPointer())
        window->AdjustMouseSelf(window->GlobalToPortPoint(event.where), event, nullptr);
}

// The docks have followed the change already (ApplyForegroundChange); the
// menus follow it here.
void TPelorixApp::EventSuspend(const EventRecord&) {
    gInBackground = true;
    REPORT(UpdateMenuStrip());
}

void TPelorixApp::EventResume(const EventRecord&) {
    gInBackground = false;
    REPORT(UpdateMenuStrip());
    if (gStartupFinished) {
        REPORT(BuildScriptsMenu());
        REPORT(BuildStationeryMenu());
    }
}

void TPelorixApp::EventActivate(const EventRecord&) {
    // The bar's menus ask for their items' states each time they open, so
    // activation has nothing to change in them.
}

void TPelorixApp::TimerFired() {
    OSStatus err = TrackHotSpots();
    if (mPointerEventsOnly && !mPointerMoved && !HotSpotWatchIsTiming())
        Stop();
    mPointerMoved = false;
    if (err == -29298)
        err = noErr;
    if (REPORT(err))
        throw ExceptionCode(err);
}
