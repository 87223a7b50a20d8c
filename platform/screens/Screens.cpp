#include "platform/screens/Screens.h"

#include "platform/ui/Toolkit.h"

#include <gdk/gdk.h>

#include <deque>

namespace {

// Devices are changed in place and never freed, so that a GDHandle kept
// across a screen change still names a device; the first gListed are the
// screens, the rest are screens that have gone (no longer active).
std::deque<GDevice> gDevices;
std::deque<GDPtr> gMasters;
size_t gListed = 0;
bool gLoaded = false;
bool gTesting = false;
SInt32 gUpdatesDisabled = 0;
GDHandle gCurrentDevice = nullptr;

SInt16 Clamp16(int v) {
    return SInt16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

Rect RectFrom(const GdkRectangle& r, int originX, int originY) {
    Rect out;
    SetRect(&out, Clamp16(r.x - originX), Clamp16(r.y - originY), Clamp16(r.x - originX + r.width),
            Clamp16(r.y - originY + r.height));
    return out;
}

void Build(const std::vector<PXScreenLayout>& screens) {
    while (gDevices.size() < screens.size()) {
        gDevices.push_back(GDevice{});
        gMasters.push_back(&gDevices.back());
    }
    gListed = screens.size();
    gCurrentDevice = nullptr;
    for (size_t i = 0; i < gDevices.size(); ++i) {
        GDevice& device = gDevices[i];
        device.flags = 0;
        device.next = i + 1 < gListed ? &gMasters[i + 1] : nullptr;
        if (i >= gListed)
            continue;
        device.gdRect = screens[i].bounds;
        device.workArea = screens[i].workArea;
        device.flags =
            (1u << screenDevice) | (1u << screenActive) | (i == 0 ? 1u << mainScreen : 0);
    }
}

// The monitors of the display, the primary one first; coordinates moved so
// that the primary monitor's top left is the origin.
std::vector<PXScreenLayout> ReadMonitors() {
    std::vector<PXScreenLayout> out;
    if (!PXToolkitInit())
        return out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return out;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    int count = gdk_display_get_n_monitors(display);
    if (!primary && count > 0)
        primary = gdk_display_get_monitor(display, 0);
    if (!primary)
        return out;
    GdkRectangle origin;
    gdk_monitor_get_geometry(primary, &origin);
    auto add = [&](GdkMonitor* m) {
        GdkRectangle geometry, work;
        gdk_monitor_get_geometry(m, &geometry);
        gdk_monitor_get_workarea(m, &work);
        out.push_back({RectFrom(geometry, origin.x, origin.y), RectFrom(work, origin.x, origin.y)});
    };
    add(primary);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        if (m != primary)
            add(m);
    }
    return out;
}

void EnsureLoaded() {
    if (!gLoaded && !gTesting) {
        Build(ReadMonitors());
        gLoaded = true;
    }
}

} // namespace

GDHandle GetDeviceList() {
    EnsureLoaded();
    return gListed == 0 ? nullptr : &gMasters.front();
}

GDHandle GetNextDevice(GDHandle device) {
    return device && *device ? (*device)->next : nullptr;
}

GDHandle GetMainDevice() {
    return GetDeviceList();
}

Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute) {
    if (!device || !*device || attribute < 0 || attribute > 31)
        return false;
    return ((*device)->flags >> attribute) & 1;
}

Rect* GetQDGlobalsScreenBitsBounds(Rect* bounds) {
    GDHandle main = GetMainDevice();
    if (main)
        *bounds = (*main)->gdRect;
    else
        SetRect(bounds, 0, 0, 800, 600);
    return bounds;
}

SInt16 GetMBarHeight() {
    GDHandle main = GetMainDevice();
    if (!main)
        return 0;
    const GDevice& d = **main;
    int strip = d.workArea.top - d.gdRect.top;
    return SInt16(strip > 0 && strip < (d.gdRect.bottom - d.gdRect.top) / 2 ? strip : 0);
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* bounds) {
    if (!device || !*device || !bounds)
        return paramErr;
    *bounds = (*device)->workArea;
    return noErr;
}

void DisableScreenUpdates() {
    ++gUpdatesDisabled;
}
void EnableScreenUpdates() {
    if (gUpdatesDisabled > 0)
        --gUpdatesDisabled;
}
SInt32 PXScreenUpdatesDisabledCount() {
    return gUpdatesDisabled;
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port) {
        GrafPtr current = nullptr;
        GetPort(&current);
        *port = current;
    }
    if (device)
        *device = gCurrentDevice ? gCurrentDevice : GetMainDevice();
}

void SetGWorld(CGrafPtr port, GDHandle device) {
    if (port)
        SetPort(port);
    gCurrentDevice = device;
}

void PXRefreshScreens() {
    if (!gTesting)
        gLoaded = false;
}

void PXSetScreensForTesting(const std::vector<PXScreenLayout>& screens) {
    gTesting = !screens.empty();
    gLoaded = false;
    if (gTesting)
        Build(screens);
    else
        EnsureLoaded();
}
