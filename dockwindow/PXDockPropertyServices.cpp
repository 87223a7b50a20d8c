#include "dockwindow/PXDockPropertyServices.h"

#include "dockwindow/DockWindow.h"
#include "model/PXDocks.h"

OSStatus MaximiseDock(DockHandle dock, Boolean, Boolean) {
    if (!dock || !*dock)
        return paramErr;
    (*dock)->minimised = 0;
    (*dock)->hidden = 0;
    return noErr;
}

WindowRef GetDockWindowRef(TDockWindow* window) {
    return window ? window->GetMacWindow() : nullptr;
}
