// The window dock: the open windows of other applications as window items.
//
// Least form until the window dock is built: no window dock is made and no
// application's windows are followed.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

// Least form: no window dock is made (the dock global stays null); 0 so
// that loading goes on as with a dock that has nothing to show yet.
OSStatus CreateWindowDock();
// Least form: nothing is followed (0).
OSStatus ObserveAllApplications();
OSStatus InstallWindowTitleTimer();
// Least form: there is no window dock, so the held dictionary is left as it
// is (-50).
OSStatus SaveWindowDockSettings();
// The 1-based position of a window in the order its windows last became
// main; 0 when absent. Least form: no order is kept (0).
UInt32 GetWindowRecencyRank(AXUIElementRef element);
