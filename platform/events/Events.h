// The program's event loop and the events that reach the application as a
// whole.
//
// The loop is the GLib main context that GTK, the windows' handlers, the
// event-loop timers (Windows.h) and the Apple Event socket already run on:
// WaitNextEvent is one iteration of it, waiting at most the sleep time. Input
// on the program's windows goes straight to those windows' handlers while
// the loop waits, so the event a pass gets back is the null event with the
// mouse and the modifier keys of that moment.
//
// Application events (applications launched, terminated and switched to the
// front, global hot keys, the mouse wheel, volumes mounted and unmounted)
// carry typed parameters and go to the handlers installed on the
// application; the desktop produces them through libwnck, GVolumeMonitor and
// GDK once PXStartApplicationEventSources has run. Display changes reach the
// procedures registered with DMRegisterExtendedNotifyProc.
//
// Also here: the system's answers to the program's start-up questions
// (Gestalt), the end-of-session signals, and the lock that keeps one running
// copy of the program per user.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Windows.h"

#include <functional>
#include <string>

// ---- System questions -----------------------------------------------------

enum : OSType {
    gestaltSystemVersion = FourCC("sysv"),      // BCD 0xMMmb
    gestaltSystemVersionMajor = FourCC("sys1"), // 10
    gestaltSystemVersionMinor = FourCC("sys2"), // 6
    gestaltSystemVersionBugFix = FourCC("sys3"),
    gestaltQuickTimeVersion = FourCC("qtim"),
};
constexpr OSErr gestaltUndefSelectorErr = -5551;
// The platform profile's answer to selector; gestaltUndefSelectorErr for a
// question this system has no answer to (QuickTime among them); paramErr
// without a response.
OSErr Gestalt(OSType selector, SInt32* response);

// ---- One pass of the loop ---------------------------------------------------

// Runs one iteration of the main context, waiting at most sleepTicks for
// something to do (redraws, window input, timers, Apple Events, the
// desktop's events all run inside it); kPXSleepUntilEvent waits for as long
// as nothing happens. The event record is then the null
// event: the time, the global mouse and the modifier keys now (activeFlag
// and btnState as Carbon sets them). Always false: no event is left for the
// caller to dispatch. mouseRgn is accepted and not used (cursor regions are
// the windows' own business on this desktop).
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks, RgnHandle mouseRgn);

// Whether a mouse-down asks for a contextual menu: a click with the
// program's control key (Super) held. False for any other event.
Boolean IsShowContextualMenuClick(const EventRecord* event);

// Iterations of the main context made by WaitNextEvent so far (benchmarks and
// tests read how often the idle loop wakes).
UInt64 PXCountEventLoopPasses();

// Waits up to maxMilliseconds for the main loop's next event or timer,
// dispatches it and whatever else is pending, and returns.
void PXRunEventsFor(UInt32 maxMilliseconds);

// The sleep time that waits for as long as nothing happens: the wait ends
// only at an event, a timer that is due, or PXWakeEventLoop.
constexpr UInt32 kPXSleepUntilEvent = 0xFFFFFFFF;

// Ends the current wait of the loop (or makes the next one return at once),
// so that a pass runs: whoever raises a request for the idle task calls it.
void PXWakeEventLoop();

// Runs call once the loop has settled: every window drawn, no timer due and
// nothing else waiting (a low-priority idle of the main context), so that
// work nobody waits for (starting companion programs) does not hold up the
// first showing of the docks. Calls run in the order queued; one queued
// from inside a call waits for the next settling. Nothing stays behind once
// the queue is empty: an idle program is not woken for it.
void PXCallWhenLoopSettles(std::function<void()> call);
// Calls queued and not yet run (tests).
size_t PXCountCallsWaitingForSettledLoop();

// ---- The pointer, as events ---------------------------------------------------

// Called from the loop after the pointer moved anywhere on the screen (at
// most once for each batch of motion the display sends).
typedef void (*PXPointerMotionProc)(void* userData);
// Watches the pointer's motion over the whole screen through X input events
// (raw motion on the root window), so that no one needs to ask the pointer
// where it is on a schedule. One watcher at a time: a second start replaces
// the first. unimpErr without a display or without XInput 2 on it.
OSStatus PXStartPointerMotionWatch(PXPointerMotionProc proc, void* userData);
// Stops the watch (nothing when none runs); the display stops sending.
void PXStopPointerMotionWatch();
bool PXPointerMotionWatchRunning();

// Mouse tracking's wake-ups: while a tracker runs, every pointer motion,
// button and key change of any device (raw XInput 2 events on the root
// window, which arrive whatever window holds the pointer, and the root
// window's own motion) is counted, and the loop's wait ends at it. False
// without a display or without XInput 2.
bool PXBeginInputTracking();
// Input events heard while tracking, ever: a tracker compares it with the
// count it last saw.
UInt64 PXTrackedInputCount();
// Ends one tracker. The display stops sending once the loop next runs
// without one, so that a caller tracking again at once keeps the selection.
void PXEndInputTracking();
// True while the display sends the tracking's events.
bool PXInputTrackingSelected();

// Called from the loop with the virtual key code of each key pressed on any
// keyboard, whatever program holds the keyboard then.
typedef void (*PXRawKeyProc)(UInt16 virtualKey, void* userData);
// Watches key presses through raw XInput 2 events on the root window, for
// the time another program's grab keeps the keys from the program's
// windows (a drag from another program). One watcher at a time: a second
// start replaces the first. unimpErr without a display or without XInput 2.
OSStatus PXStartRawKeyWatch(PXRawKeyProc proc, void* userData);
// Stops the watch (nothing when none runs); the display stops sending, and
// presses not yet reported are dropped.
void PXStopRawKeyWatch();
bool PXRawKeyWatchRunning();

// ---- Application events -----------------------------------------------------

enum : UInt32 {
    kEventClassApplication = FourCC("appl"),
    kEventAppLaunched = 5,
    kEventAppTerminated = 6,
    kEventAppFrontSwitched = 7,
    kEventClassKeyboard = FourCC("keyb"),
    kEventHotKeyPressed = 5,
    kEventClassMouse = FourCC("mous"),
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseWheelMoved = 10,
    kEventClassVolume = FourCC("vol "),
    kEventVolumeMounted = 1,
    kEventVolumeUnmounted = 2,
    kEventClassControl = FourCC("cntl"),
    kEventControlValueFieldChanged = 151,
};

typedef OSType EventParamName;
typedef OSType EventParamType;
enum : EventParamName {
    kEventParamDirectObject = FourCC("----"),
    kEventParamProcessID = FourCC("psn "),
    kEventParamMouseLocation = FourCC("mloc"),
    kEventParamMouseWheelDelta = FourCC("mwdl"),
};
enum : EventParamType {
    typeEventHotKeyID = FourCC("hkid"),
    typeFSVolumeRefNum = FourCC("voln"),
    // CF values: the event holds a reference while it keeps the parameter;
    // GetEventParameter gives the value without one.
    typeCFTypeRef = FourCC("cfty"),
    typeCFStringRef = FourCC("cfst"),
    typeCFMutableArrayRef = FourCC("cfma"),
    // typeProcessSerialNumber 'psn ', typeQDPoint 'QDpt' and typeSInt32
    // 'long' are the Apple Event layer's.
};
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus eventInternalErr = -9868;

// A global hot key's identity, the direct object of a hot-key event.
struct EventHotKeyID {
    OSType signature;
    UInt32 id;
};

// ---- Global hot keys --------------------------------------------------------

typedef struct OpaqueEventHotKeyRef* EventHotKeyRef;
constexpr OSStatus eventHotKeyExistsErr = -9878;
constexpr OSStatus eventHotKeyInvalidErr = -9879;

// Registers a system-wide key: the key at the virtual key code's position
// (Keyboard.h) with exactly the modifiers given (cmdKey, optionKey,
// controlKey, shiftKey), whatever lock keys (Caps, Num, Scroll Lock) are on.
// Each press sends kEventClassKeyboard / kEventHotKeyPressed, with the id as
// its direct object (typeEventHotKeyID), to the application's handlers from
// the main loop. The keys are grabbed again whenever the keyboard mapping
// changes. target and options are not used. eventHotKeyExistsErr when
// another program (or an earlier registration) holds the combination;
// eventHotKeyInvalidErr for a key without an X counterpart; unimpErr without
// a display.
OSStatus RegisterEventHotKey(UInt32 virtualKey, UInt32 modifiers, EventHotKeyID id, void* target,
                             OptionBits options, EventHotKeyRef* outRef);
// Gives the key back to the display; paramErr for no key.
OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey);
// Tests: how often the registered keys were grabbed anew after a change of
// the keyboard mapping.
UInt64 PXCountHotKeyRegrabs();

// An application event: class, kind, time and typed parameters. The windows'
// events (Windows.h) name their window and carry no parameters; these name
// nothing and carry parameters, so they are a record of their own with the
// same handler rules: handlers run newest first, one that answers
// eventNotHandledErr passes the event on.
typedef struct OpaqueApplicationEventRef* ApplicationEventRef;
typedef struct OpaqueApplicationEventHandlerRef* ApplicationEventHandlerRef;
typedef struct OpaqueApplicationEventCallRef* ApplicationEventCallRef;
typedef OSStatus (*ApplicationEventHandlerProcPtr)(ApplicationEventCallRef next,
                                                   ApplicationEventRef event, void* userData);

// A new event (one reference, released with ReleaseEvent); paramErr without
// an out.
OSStatus CreateEvent(UInt32 eventClass, UInt32 kind, EventTime when, ApplicationEventRef* outEvent);
ApplicationEventRef RetainEvent(ApplicationEventRef event);
void ReleaseEvent(ApplicationEventRef event);
UInt32 GetEventClass(ApplicationEventRef event);
UInt32 GetEventKind(ApplicationEventRef event);
EventTime GetEventTime(ApplicationEventRef event);
// Stores size bytes of data under name with type (replacing an earlier one).
OSStatus SetEventParameter(ApplicationEventRef event, EventParamName name, EventParamType type,
                           UInt32 size, const void* data);
// Copies the parameter out: eventParameterNotFoundErr when it is missing,
// errAECoercionFail (-1700) when its type is not desiredType ('****' takes
// any). At most bufferSize bytes are copied; outActualSize gets the size the
// parameter holds. outActualType, outActualSize and outData may be null.
OSStatus GetEventParameter(ApplicationEventRef event, EventParamName name,
                           EventParamType desiredType, EventParamType* outActualType,
                           UInt32 bufferSize, UInt32* outActualSize, void* outData);

// Handlers on the application: types lists the (class, kind) pairs wanted.
OSStatus InstallApplicationEventHandler(ApplicationEventHandlerProcPtr handler, UInt32 numTypes,
                                        const EventTypeSpec* list, void* userData,
                                        ApplicationEventHandlerRef* outRef);
// A handler may remove itself (or any other) while an event runs.
OSStatus RemoveEventHandler(ApplicationEventHandlerRef handler);
// Passes the event to the handlers installed before the calling one.
OSStatus CallNextEventHandler(ApplicationEventCallRef next, ApplicationEventRef event);

// Targets of these events besides the application: each object of the
// object layer (HIObject.h) has one, with the same handler rules.
typedef struct OpaqueApplicationEventTargetRef* ApplicationEventTargetRef;
ApplicationEventTargetRef GetApplicationEventTarget();
// A new target without handlers, for its owner to dispose of.
ApplicationEventTargetRef PXNewEventTarget();
// Removes the target's handlers; the target goes once no event runs on it
// (an owner may go while one of its own events runs). The application's
// target stays.
void PXDisposeEventTarget(ApplicationEventTargetRef target);
// paramErr for a disposed target, no handler, or a missing list.
OSStatus InstallEventHandler(ApplicationEventTargetRef target,
                             ApplicationEventHandlerProcPtr handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData,
                             ApplicationEventHandlerRef* outRef);
// The handler also receives these (class, kind) pairs from now on.
OSStatus AddEventTypesToHandler(ApplicationEventHandlerRef handler, UInt32 numTypes,
                                const EventTypeSpec* list);
// The user data the handler is called with from now on.
void PXSetEventHandlerUserData(ApplicationEventHandlerRef handler, void* userData);
// Gives the event to this one handler, whatever types it asked for; its
// CallNextEventHandler reaches the handlers installed before it. paramErr
// for a removed handler.
OSStatus PXCallEventHandler(ApplicationEventHandlerRef handler, ApplicationEventRef event);
// The target's handlers' answer (eventNotHandledErr when none handles it);
// paramErr for a disposed target.
OSStatus SendEventToEventTarget(ApplicationEventRef event, ApplicationEventTargetRef target);
// Sends the event to the application's handlers now; their answer
// (eventNotHandledErr when none handles it).
OSStatus SendEventToApplication(ApplicationEventRef event);
// Events sent so far (tests).
UInt64 PXCountApplicationEventsSent();
// Makes an event with one parameter, sends it to the application and
// releases it: the handlers' answer, or the failure to make it.
OSStatus PXSendApplicationEvent(UInt32 eventClass, UInt32 kind, EventParamName name,
                                EventParamType type, UInt32 size, const void* data);

// Starts producing the desktop's events into the application's handlers:
// applications launched and terminated and the front application switched
// (libwnck; the parameter 'psn ' names the process), volumes mounted and
// unmounted (GVolumeMonitor; '----' is the volume's reference number), and
// display changes (GDK monitors; to the display notification procedures).
// Without a display only the volume events are produced (false then).
bool PXStartApplicationEventSources();
void PXStopApplicationEventSources();

// The volume reference number a mount folder had when it was last seen
// mounted (0 when never seen): unmount events name volumes that are gone.
FSVolumeRefNum PXVolumeRefNumForMountPath(const char* mountPath);

// ---- Display notifications --------------------------------------------------

// message 2 (kDMNotifyEvent): the screens' configuration changed (a monitor
// added, removed, moved or resized).
enum : SInt16 { kDMNotifyEvent = 2 };
typedef void (*DMExtendedNotificationProcPtr)(void* userData, SInt16 message, void* notifyData);
OSErr DMRegisterExtendedNotifyProc(DMExtendedNotificationProcPtr proc, void* userData,
                                   UInt16 notifyFlags, const ProcessSerialNumber* whichPSN);
OSErr DMRemoveExtendedNotifyProc(DMExtendedNotificationProcPtr proc, void* userData,
                                 const ProcessSerialNumber* whichPSN, UInt16 removeFlags);
// Calls every registered procedure with the message, as a configuration
// change does (tests, and the GDK sources).
void PXSendDisplayNotification(SInt16 message);

// ---- End of session ---------------------------------------------------------

// Calls handler from the main loop (never inside the signal handler) each
// time the process gets SIGTERM or SIGINT, with the signal's number. A
// second installation replaces the first; null removes it.
typedef void (*PXQuitSignalHandler)(int signalNumber, void* userData);
OSStatus PXInstallQuitSignalHandler(PXQuitSignalHandler handler, void* userData);

// ---- One running copy per user ------------------------------------------------

// The lock of the program's running copy: a file in the user's runtime
// folder ($XDG_RUNTIME_DIR/pelorix, the system's temporary folder for this
// user without one) held with an exclusive lock for the whole run. The file
// holds the holder's process ID, its Apple Event socket (so that a second
// copy can reach it) and "starting" or "ready", one a line.
enum PXInstanceLockResult {
    kPXInstanceLockAcquired, // this copy is the one running copy
    kPXInstanceLockHeld,     // another copy runs; otherSocket names its socket
    kPXInstanceLockFailed,   // the lock could not be made (folder, permissions)
};
// lockName is the file's name in that folder ("program.lock" for the
// program); ownSocket is written into it when acquired.
PXInstanceLockResult PXAcquireInstanceLock(const char* lockName, const char* ownSocket,
                                           std::string* otherSocket);
// Records the socket (null keeps the one recorded) and whether loading has
// finished in the held lock; paramErr when no lock is held.
OSStatus PXUpdateInstanceLock(const char* ownSocket, Boolean ready);
void PXReleaseInstanceLock();
// The folder the locks live in ("" when it cannot be made safely: it must be
// ours and closed to others).
std::string PXInstanceLockFolder();
