// Switching between applications, as the automatic docks offer it.
#pragma once

#include "platform/core/Core.h"

// Brings the previously active application to the front (with the reopen
// request): 0, the error of bringing it forward, or procNotFound (-600) when
// there is none.
// Least form until automatic docks are built: there is no recent-use list
// yet, so the previous application is the first process that is neither
// background-only nor the front one, and no other applications are hidden
// after the switch.
OSErr SwitchToPreviousApplication();
