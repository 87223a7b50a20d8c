#include "app/PXHotSpots.h"

#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/graphics/QuickDraw.h"
#include "settings/PXPrefs.h"

OSStatus BuildDesktopRegion() {
    if (!gDesktopRgn)
        gDesktopRgn = NewRgn();
    RgnHandle screen = NewRgn();
    if (!gDesktopRgn || !screen) {
        if (screen)
            DisposeRgn(screen);
        return memFullErr;
    }
    SetEmptyRgn(gDesktopRgn);
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        if (!TestDeviceAttribute(device, screenDevice) ||
            !TestDeviceAttribute(device, screenActive))
            continue;
        RectRgn(screen, &(*device)->gdRect);
        UnionRgn(gDesktopRgn, screen, gDesktopRgn);
    }
    DisposeRgn(screen);
    return noErr;
}

OSStatus TrackHotSpots() {
    return noErr;
}

Boolean HotSpotWatchNeeded() {
    const UInt8 actions[] = {gPrefs.TopLeftHotspotAction,     gPrefs.TopRightHotspotAction,
                             gPrefs.BottomRightHotspotAction, gPrefs.BottomLeftHotspotAction,
                             gPrefs.TopHotspotAction,         gPrefs.RightHotspotAction,
                             gPrefs.BottomHotspotAction,      gPrefs.LeftHotspotAction};
    for (UInt8 action : actions)
        if (action != 0)
            return true;
    return gAnyOffscreenDrawer;
}

Boolean HotSpotWatchIsTiming() {
    return false;
}
