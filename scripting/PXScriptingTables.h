// Making the program scriptable: the event and class tables handed to the
// object-support layer, and the fallback that takes files sent for opening.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"

// Installs the scripting tables and starts listening on the program's event
// socket. Called once during start-up.
OSStatus InstallAppleEventHandlers();

// Files sent with the open-documents event wait in the pending-documents list
// for the idle task; any other event of a direct object that is no scripting
// object is not handled (-1708).
OSStatus HandleOpenFilesEvent(const AEDesc* directObject, const AppleEvent* event, SInt32 row,
                              AEDesc* result);
