// Actions on all docks and on the program itself that hot keys and hot spots
// share: hiding and showing all docks, floating and minimising every dock,
// bringing the program forward. None of them posts an undo action.
#pragma once

#include "platform/core/Core.h"

// 'pDSH' DocksHidden set (or inverted with toggle); when the docks become
// shown, the program's own process is shown too if it was hidden.
OSStatus SetDocksHidden(Boolean hidden);
OSStatus ToggleDocksHidden();
// A Boolean dock property ('pFDW', 'pMIN') set on every dock, or inverted on
// each dock by its own state; 0 or the first failure.
OSStatus SetEveryDockBoolean(OSType code, Boolean value);
OSStatus ToggleEveryDockBoolean(OSType code);
// Shows the program's own process when it is hidden.
OSStatus ShowOwnProcessIfHidden();
// The program comes to the front; without a Dock icon its windows are brought
// forward as well (the process itself only when it is in the background).
OSStatus BringProgramForward();
