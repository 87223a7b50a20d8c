// What start-up, the event loop and the application's events ask of the
// dock windows: bringing a dock forward, the show-for-application rules, the
// docks of the program in the background, and the handles whose disposal
// waits for the end of an event.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Least form until the full dock windows are built: nothing is brought
// forward or maximised yet (0).
OSStatus BringDockForward(DockHandle dock, Boolean maximise, Boolean selectItem);
OSStatus MinimiseOtherDocksInBackground();

// Queues a handle for disposal after the current event; paramErr for null.
OSStatus DisposeHandleAfterEvent(Handle handle);
// Disposes every queued handle.
void DisposeDeferredHandles();
// The number of handles waiting (tests).
SInt32 CountDeferredHandles();
