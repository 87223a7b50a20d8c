// What the X server shows of a dock's window.
#pragma once

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "model/PXDocks.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

// The dock window's pixel at (x, y) as 0xRRGGBB once the server has drawn
// what was asked of it; 0xFFFFFFFF when it cannot be read.
inline UInt32 PXTestDockPixel(DockHandle dock, int x, int y) {
    UInt32 rgb = 0xFFFFFFFF;
    PXSyncDisplay();
    PXReadXWindowPixel(PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window)), x, y,
                       &rgb);
    return rgb;
}
