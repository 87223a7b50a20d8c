// The event queue as the program's modal loops see it: event records, the
// modal event pass (windows keep drawing, clicks are swallowed, the program
// coming to the front or going to the back is reported), the flush of redraw
// and activation work, the user-cancel check, the mouse button and position,
// and mouse tracking that tells movement, button changes and a time-out
// apart.
//
// The toolkit (GTK) owns the real queue: redraws, activation and other
// windows' work go to it as usual; only what the program's modal loops must
// see or must not let through passes here.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/QuickDraw.h"

typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23
};

enum : EventMask {
    mDownMask = 1u << mouseDown,
    mUpMask = 1u << mouseUp,
    keyDownMask = 1u << keyDown,
    keyUpMask = 1u << keyUp,
    autoKeyMask = 1u << autoKey,
    updateMask = 1u << updateEvt,
    activMask = 1u << activateEvt,
    osMask = 1u << osEvt,
    highLevelEventMask = 0x0400,
    everyEvent = 0xFFFF
};

// An OS event's message: bits 24-31 say what happened.
enum : UInt32 {
    suspendResumeMessage = 0x01,
    mouseMovedMessage = 0xFA,
    resumeFlag = 1, // bit 0 of a suspend/resume message: now in front
    osEvtMessageMask = 0xFF000000u
};

// Modifier bits of an event record (the keyboard's bits plus the button).
enum : EventModifiers { activeFlag = 0x0001, btnState = 0x0080 };

// Key events: the character in the low byte, the virtual key code above it.
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };

// The message holds a window (update and activate events, as a pointer of
// our width), a key (key events) or an OS event's message.
typedef uintptr_t EventMessage;
struct EventRecord {
    EventKind what;
    EventMessage message;
    UInt32 when; // ticks
    Point where; // global
    EventModifiers modifiers;
};

// ---- The modal event pass ---------------------------------------------------

// What one modal pass saw.
struct PXModalPassResult {
    Boolean frontChanged; // the program came to the front or went to the back
    Boolean inFront;      // the program is the front program now
    UInt32 clicksSwallowed;
    Point mouse; // global mouse position at the end of the pass
    EventModifiers modifiers;
};

// Waits up to sleepTicks for the main loop's next event or timer and runs
// what is pending: redraws, activation, timers and Apple events go on as
// usual; mouse-button presses (and the releases that end them) on the
// program's windows are taken off the queue and dropped. Whether the program
// is in front is compared with wasInFront. False when there is no display
// (the main loop still ran for the time given).
bool PXRunModalPass(UInt32 sleepTicks, bool wasInFront, PXModalPassResult* result);

// True when one of the program's windows has the keyboard focus (the program
// is the front program).
bool PXProgramIsInFront();

// Runs pending redraw and activation work of the program's windows now
// (input events stay queued, in order). Returns the number of events run.
int PXFlushUpdateAndActivateEvents();

// Clicks dropped by modal passes so far in this run.
UInt32 PXCountSwallowedClicks();

// ---- Keyboard and mouse -----------------------------------------------------

// True when Command-period or Escape is waiting in the queue (it is taken off
// the queue); false when there is nothing of the sort or no display.
Boolean CheckEventQueueForUserCancel();

// The first mouse-button press waiting in the queue, looked at and left
// there: its global point and its modifier keys (a press of the secondary
// button is a contextual click, as Control-click is). False when none waits
// or there is no display.
Boolean PXPeekMouseDown(EventRecord* event);

// The mouse position in global coordinates, and the modifier keys and the
// button of the same moment (btnState while the button is up), from one query
// of the pointer; false without a display (nothing is written then). Either
// argument may be null.
bool PXGetMouseAndModifiers(Point* where, EventModifiers* modifiers);
// The same, where an answer given at most maxAge microseconds ago, with no
// input from the display since, is recent enough.
bool PXGetRecentMouseAndModifiers(Point* where, EventModifiers* modifiers, SInt64 maxAge);
// The modifier keys of the pointer's last answer (never btnState) while it
// still holds, that is within the same instant and with no input since; false
// when the display is to be asked.
bool PXRecentKeyModifiers(EventModifiers* modifiers);
// The mouse position in global coordinates; false without a display.
bool PXGetGlobalMouse(Point* where);
void GetGlobalMouse(Point* where);
// True while the (first) mouse button is down.
Boolean Button();
Boolean StillDown();
// Waits numTicks ticks (the main loop does not run); finalTicks, when given,
// receives TickCount afterwards.
void Delay(UInt32 numTicks, UInt32* finalTicks);

// ---- Mouse tracking ---------------------------------------------------------

typedef UInt16 MouseTrackingResult;
enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
    kMouseTrackingMouseMoved = 9
};
typedef UInt32 OptionBits;
enum : OptionBits { kTrackMouseLocationOptionDontConsumeMouseUp = 1u << 0 };

// Waits until the mouse moves, its button goes down or up, the modifiers
// change, or timeout seconds pass (kEventDurationForever, -1, waits without
// end). The point is in port's local coordinates (global when port is null).
// Tracking follows a held button: when the button is already up, the answer
// is kMouseTrackingMouseUp at once. The queue is never emptied: the mouse-up
// that ends a tracking stays for the caller. unimpErr without a display.
OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits options, double timeout,
                                       Point* outPt, UInt32* outModifiers,
                                       MouseTrackingResult* outResult);

// The longest time between two clicks that makes them a double click, in
// ticks: the desktop's setting (GTK's gtk-double-click-time), 24 without a
// display.
UInt32 GetDblTime();
