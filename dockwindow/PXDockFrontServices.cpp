#include "dockwindow/PXDockFrontServices.h"

#include "model/PXDockSetters.h"
#include "model/PXDocks.h"

#include <algorithm>
#include <vector>

// Least form until the full dock windows are built: the least dock windows
// do not minimise, so there is nothing to act on.
OSErr MaximiseOtherDocksInForeground(DockHandle) {
    return noErr;
}

namespace {
std::vector<DockHandle> gDocksBroughtUp;
} // namespace

void NoteDockBroughtUp(DockHandle dock) {
    if (dock && !DockWasJustBroughtUp(dock))
        gDocksBroughtUp.push_back(dock);
}

Boolean DockWasJustBroughtUp(DockHandle dock) {
    return std::find(gDocksBroughtUp.begin(), gDocksBroughtUp.end(), dock) != gDocksBroughtUp.end();
}

void ForgetDocksBroughtUp() {
    gDocksBroughtUp.clear();
}

namespace {
OSErr SetEveryDockMinimised(Boolean minimised) {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        OSErr err = OSErr(SetDockBooleanProperty(GetIndDock(i), FourCC("pMIN"), minimised, true));
        if (err != noErr)
            return err;
    }
    return noErr;
}
} // namespace

OSErr MinimiseAllDocks() {
    return SetEveryDockMinimised(true);
}

OSErr MaximiseAllDocks() {
    return SetEveryDockMinimised(false);
}
