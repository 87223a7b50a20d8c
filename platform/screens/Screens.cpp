#include "platform/screens/Screens.h"

#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>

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

// A monitor as the display has it: its rectangle and work area in root
// coordinates.
struct Monitor {
    GdkRectangle geometry, work;
};

// The work area of the toolkit's monitor that holds the rectangle's centre,
// cut to the rectangle.
GdkRectangle WorkAreaWithin(GdkDisplay* display, const GdkRectangle& r) {
    GdkMonitor* m =
        gdk_display_get_monitor_at_point(display, r.x + r.width / 2, r.y + r.height / 2);
    GdkRectangle work = r, area;
    if (m) {
        gdk_monitor_get_workarea(m, &area);
        if (!gdk_rectangle_intersect(&area, &r, &work))
            work = r;
    }
    return work;
}

// The RandR monitors of the screen, the primary first. They include the
// monitors a user defines to split a wide output (xrandr --setmonitor),
// which the toolkit leaves out because no output of their own drives them.
// Empty where the server has no such monitors to tell.
std::vector<Monitor> ReadRandRMonitors(GdkDisplay* display) {
    std::vector<Monitor> out;
    if (!GDK_IS_X11_DISPLAY(display))
        return out;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(x, &eventBase, &errorBase) || !XRRQueryVersion(x, &major, &minor) ||
        (major == 1 && minor < 5))
        return out;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
    if (!monitors)
        return out;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        GdkRectangle r{m.x, m.y, m.width, m.height};
        if (m.width <= 0 || m.height <= 0)
            continue;
        Monitor monitor{r, WorkAreaWithin(display, r)};
        if (m.primary)
            out.insert(out.begin(), monitor);
        else
            out.push_back(monitor);
    }
    XRRFreeMonitors(monitors);
    return out;
}

// The toolkit's monitors, the primary one first.
std::vector<Monitor> ReadToolkitMonitors(GdkDisplay* display) {
    std::vector<Monitor> out;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    if (!primary && count > 0)
        primary = gdk_display_get_monitor(display, 0);
    auto add = [&](GdkMonitor* m) {
        Monitor monitor;
        gdk_monitor_get_geometry(m, &monitor.geometry);
        gdk_monitor_get_workarea(m, &monitor.work);
        out.push_back(monitor);
    };
    if (primary)
        add(primary);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        if (m != primary)
            add(m);
    }
    return out;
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
    std::vector<Monitor> monitors = ReadRandRMonitors(display);
    if (monitors.empty())
        monitors = ReadToolkitMonitors(display);
    if (monitors.empty())
        return out;
    const GdkRectangle origin = monitors.front().geometry;
    for (const Monitor& m : monitors)
        out.push_back(
            {RectFrom(m.geometry, origin.x, origin.y), RectFrom(m.work, origin.x, origin.y)});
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

bool PXRefreshScreens() {
    if (gTesting)
        return false;
    std::vector<PXScreenLayout> before;
    for (size_t i = 0; gLoaded && i < gListed; ++i)
        before.push_back({gDevices[i].gdRect, gDevices[i].workArea});
    gLoaded = false;
    EnsureLoaded();
    if (before.size() != gListed)
        return true;
    for (size_t i = 0; i < gListed; ++i)
        if (!(before[i].bounds == gDevices[i].gdRect) ||
            !(before[i].workArea == gDevices[i].workArea))
            return true;
    return false;
}

void PXSetScreensForTesting(const std::vector<PXScreenLayout>& screens) {
    gTesting = !screens.empty();
    gLoaded = false;
    if (gTesting)
        Build(screens);
    else
        EnsureLoaded();
}
