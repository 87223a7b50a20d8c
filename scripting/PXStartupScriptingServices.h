// What start-up asks of scripting and the companion protocol: installing the
// Apple Event handlers, launching the helper and trash companions and the
// events start-up sends them, and the n-th slot position of a layer.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Least form until scripting is built: installs the handlers of the core
// events the program needs to run among others - open application (0), open
// documents (the documents wait in the pending list for the idle task),
// reopen application (shows every dock and brings the program forward: a
// second start sends it), and quit (a quit request, as the Quit command) -
// and starts listening on the program's event socket. The scripting object
// model and the companion events are not installed.
OSStatus InstallAppleEventHandlers();

// Least form until the trash companion is built: no trash companion ships
// yet, so there is nothing to send its settings to (-600, procNotFound).
OSStatus SendTrashInit();

// The position of the n-th (1-based) slot of the layer, row by row; -50 when
// n lies outside the layer or the dock or layer is bad.
OSStatus GetNthSlotPosition(DockHandle dock, SInt16 layer, SInt16 n, SlotPosition* position);
