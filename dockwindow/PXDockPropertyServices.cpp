/*
 * Asks a dock window object for its platform window, null-checked first.
 */
#include "dockwindow/PXDockPropertyServices.h"

#include "dockwindow/DockWindow.h"

WindowRef GetDockWindowRef(TDockWindow* window) {
    return window ? window->GetMacWindow() : nullptr;
}
