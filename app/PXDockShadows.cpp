/*
 * Makes the window system work out a dock window's shadow again when drawing has raised the dock's
 * shadowNeedsRefresh flag and its outline can change.
 */
#include "app/PXDockShadows.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockColourSets.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/ui/Windows.h"

namespace {

// Whether the dock's outline can differ from its window's rectangle.
bool OutlineFollowsDrawing(DockHandle dock) {
    const DockRecord& d = **dock;
    return !d.titlebar || d.isDrawer || d.useTranslucency || DockHasTranslucentParts(dock) ||
           DockHasTheme(dock);
}

} // namespace

OSStatus UpdateDockShadow(DockHandle dock) {
    if (!dock || !*dock || !(*dock)->shadowNeedsRefresh)
        return noErr;
    // The flag is cleared below whether or not a refresh was made or succeeded, so a failure is
    // reported once and not on each pass.
    if (OutlineFollowsDrawing(dock) && (*dock)->window) {
        WindowRef window = (*dock)->window->GetMacWindow();
        if (window && IsWindowVisible(window))
            ReportError(InvalidateWindowShadow(window), "PXDockShadows", __LINE__);
    }
    (*dock)->shadowNeedsRefresh = false;
    return noErr;
}

OSStatus UpdateAllDockShadows() {
    // Places in the dock list count from 1. UpdateDockShadow accepts a null dock, so the result
    // needs no test.
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i)
        UpdateDockShadow(GetIndDock(i));
    return noErr;
}
