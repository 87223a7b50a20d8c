/*
 * Keeps a list of dock handles without nulls or duplicates; entries stay until the whole list is
 * cleared, as none is removed singly.
 */
#include "dockwindow/PXDockFrontServices.h"

#include <algorithm>
#include <vector>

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
