// The switch that hides the program from the desktop's task bar and pager
// (the preferences' 'pHDI'). It is the user's own setting, kept in the
// user's preferences domain under "LSUIElement" and applied to the program's
// windows as their task-bar and pager hints; the installed program is never
// changed.
#pragma once

#include "platform/core/Core.h"

// The stored switch: true when the program hides itself.
Boolean GetLSUIElement();
// Stores the switch (nothing is written when it already holds the value)
// and applies it to the windows; 0, or the status of a failed write.
OSStatus SetLSUIElement(Boolean hidden);
// At start-up: the record's 'pHDI' takes the stored switch, which is applied.
void ApplyDockIconSwitch();
