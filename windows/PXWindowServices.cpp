/*
 * Tells whether another window already sits near a proposed cascade position, and holds the flag
 * that asks for one more hover pass.
 */
#include "windows/PXWindowServices.h"

#include "foundation/PXScreens.h"
#include "model/PXDockInfo.h"
#include "platform/graphics/QuickDraw.h"

#include <cstdlib>

Boolean gHoverRecheckRequested = false;

Boolean IsCascadePositionTaken(SInt16 h, SInt16 v, WindowRef window) {
    GrafPtr saved;
    GetPort(&saved);
    Boolean taken = false;
    // Stops at the first match. For h = 100, origins from 95 to 105 count as taken.
    for (WindowRef w = FrontWindow(); w && !taken; w = GetNextWindow(w)) {
        DockHandle dock = nullptr;
        if (w == window || !IsWindowVisible(w) || GetDockFromWindow(w, &dock))
            continue;
        Point origin;
        GetWindowGlobalOrigin(&origin, w);
        taken = std::abs(origin.h - h) <= 5 && std::abs(origin.v - v) <= 5;
    }
    SetPort(saved);
    return taken;
}
