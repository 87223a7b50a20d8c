// The handles whose disposal waits for the end of the current event, kept in
// the application's list gDeferredDisposalList (app/DockApp.h) in the order
// they were queued.
#pragma once

#include "platform/core/Core.h"

// Queues a handle for disposal after the current event; paramErr for null.
OSStatus DisposeHandleAfterEvent(Handle handle);
// Disposes every queued handle.
void DisposeDeferredHandles();
// The number of handles waiting.
SInt32 CountDeferredHandles();
