#include "dockwindow/PXDockFrontServices.h"

#include <algorithm>
#include <vector>

// Least form until the floating groups are built: the dock windows do not
// float yet, so there is no floating state to bring up to date.
OSErr UpdateAllDockWindowsFloating() {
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
