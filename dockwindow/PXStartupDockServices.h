// The handles whose disposal waits for the end of an event.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Queues a handle for disposal after the current event; paramErr for null.
OSStatus DisposeHandleAfterEvent(Handle handle);
// Disposes every queued handle.
void DisposeDeferredHandles();
// The number of handles waiting (tests).
SInt32 CountDeferredHandles();
