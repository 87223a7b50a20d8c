// The application object: the one TPelorixApp that main builds, runs and
// destroys. It owns the event loop (one pass: modifiers, idle task, dispatch,
// dock shadows, deferred disposal, a deferred quit), receives the
// application-wide events (applications launched, terminated and switched,
// hot keys, the mouse wheel, volumes, display changes, and the suspend,
// resume, activate and null events of PXDispatchApplicationEvent) and
// carries the quit road: a quit request only raises gQuitRequested, the loop
// runs the quit items and the quit sound, then quits once every dock was
// saved.
#pragma once

#include "app/EventLoopTimer.h"
#include "platform/core/Core.h"
#include "platform/events/DesktopNotifications.h"
#include "platform/events/Events.h"
#include "platform/ui/Views.h"

struct DockRecord;
typedef DockRecord** DockHandle;
class TDockUndoer;

// The run state of the application: processing events, or quitting (the
// loop ends after the current pass).
enum PXRunState { kPXProgramStarting = 0, kPXProgramProcessingEvents = 1, kPXProgramQuitting = 2 };

class TPelorixApp : public LCommander, public TEventLoopTimer {
public:
    TPelorixApp();
    ~TPelorixApp() override;

    // Builds the menu bar, initialises the program, then runs passes of the
    // event loop until the run state is quitting.
    virtual void Run();
    // Start-up and loading, the menus, display notifications, the start-up
    // items and the application timer; a failure is reported and thrown.
    virtual void Initialize();
    // One pass of the event loop.
    virtual void ProcessNextEvent();
    // The first call runs the quit items and starts the quit sound (when
    // there is one); otherwise, when every window and the application
    // consent, the run state becomes quitting.
    virtual void DoQuit(SInt32 saveOption);
    // Saves every dock; true only when all were saved.
    virtual Boolean AttemptQuitSelf(SInt32 saveOption);
    virtual void MakeMenuBar();
    virtual void AdjustCursor(const EventRecord& event);
    virtual void EventSuspend(const EventRecord& event);
    virtual void EventResume(const EventRecord& event);
    virtual void EventActivate(const EventRecord& event);
    // The 0.1 s application timer: the screen-corner hot spots. It runs only
    // while the hot-spot watch has something to do (UpdateHotSpotWatch).
    void TimerFired() override;
    // Starts or stops watching the pointer for the hot spots as their
    // settings and the off-screen drawers ask (each pass of the loop).
    void UpdateHotSpotWatch();

    PXRunState GetState() const { return mState; }
    void SetState(PXRunState state) { mState = state; }
    TDockUndoer* GetUndoer() const { return mUndoer; }

private:
    void InstallApplicationHandler();
    void RemoveApplicationHandler();
    static void PointerMoved(void* userData);

    static constexpr double kApplicationTimerSeconds = 0.1;

    PXRunState mState = kPXProgramStarting;
    ApplicationEventHandlerRef mApplicationHandler = nullptr;
    bool mDisplayNotificationInstalled = false;
    bool mPointerWatched = false;    // the hot spots want the pointer
    bool mPointerEventsOnly = false; // its motion arrives as events
    bool mPointerMoved = false;      // since the timer's last step
    TDockUndoer* mUndoer = nullptr;
};

// ---- Globals of the application ---------------------------------------------

// The application object; null before it is built and after its destructor.
extern TPelorixApp* TheApplication;
// The running system's version as a BCD version, as main reads it (Gestalt
// 'sysv'); until then what the platform layer always reports (10.6.8), so
// that code run without main sees the same. And the QuickTime version (0:
// none).
extern UInt32 gSystemVersion;
extern SInt32 gQuickTimeVersion;
// The main bundle's localised "LanguageCode" (retained; null when none).
extern CFStringRef gBundleLanguageCode;
// The modifier keys of the current pass of the event loop.
extern Boolean gOptionKeyDown;
extern Boolean gCommandKeyDown;
extern Boolean gControlKeyDown;
extern Boolean gShiftKeyDown;
// Some application tracks a menu (gMenuBarHidden, the menu bar is hidden,
// is the screens' own: foundation/PXScreens.h).
extern Boolean gMenuBeingTracked;
// The front application changed while one of the program's pop-up menus
// was shown; the idle task follows the switch after the menu's command.
extern Boolean gFrontSwitchWhileMenuShown;
// The quit items ran and the quit sound plays; the next DoQuit quits.
extern Boolean gQuitPending;
// The spring-loading hot key was pressed (read by drag tracking).
extern Boolean gSpringLoadKeyPressed;
// A label was chosen in the label picker, for the idle task to label the
// selection with. Not yet served: the idle task does not read it yet.
extern Boolean gLabelPickRequested;
extern UInt8 gPickedLabel;
extern DockHandle gLabelPickDock;
// Handles to dispose of after the current event.
extern Handle gDeferredDisposalList;
// The hot-key entry dialog is up (hot keys only beep meanwhile).
extern Boolean gHotKeyDialogOpen;

// ---- Entry points ------------------------------------------------------------

// The application's handler of application events (and of the label
// picker's value-changed event): 0 when handled, eventNotHandledErr
// otherwise; every event is declined until loading has finished.
OSStatus HandleApplicationEvent(ApplicationEventCallRef next, ApplicationEventRef event,
                                void* userData);
// What the desktop tells in passing: menus being tracked set and clear
// gMenuBeingTracked; another program's full-screen window in front sets and
// clears gMenuBarHidden; changed colour profiles flush the cached pictures
// and redraw every dock. Nothing without an observer.
void HandleDistributedNotification(PXDesktopNotification what, void* observer);
// Display configuration changes (message 2): the screen-change work with the
// Apple-Event flag set, so no alert interrupts it.
void HandleDisplayChange(void* userData, SInt16 message, void* notifyData);
// The location and modifier keys of now; nothing else of the record is set.
void GetMouseAndModifiers(EventRecord& event);
// The cursor as the place under the mouse and the keys held now ask for,
// after something under the mouse changed (nothing without the application
// object).
void AdjustCursorNow();
// Whether the application object exists (it does from its construction to
// its destruction), and the hand-over of suspend, resume, activate and null
// events to it (eventNotHandledErr for other kinds or without the object).
Boolean PXApplicationObjectExists();
OSStatus PXDispatchApplicationEvent(EventRecord* event);
// The new layer a wheel step gives on a dock of layerCount layers: negative
// delta forwards, positive back, both wrapping; 0 keeps the layer.
SInt16 LayerForWheelDelta(SInt16 currentLayer, SInt16 layerCount, SInt32 delta);
// Asks the application to quit at the end of the current pass of the loop,
// as the Quit command and the end-of-session signals do.
void RequestQuit();
