// The pointer's motion over the whole screen as X input events: raw motion
// selected on the root window (XInput 2), read by a filter on GDK's event
// stream. Raw events carry no position; the watcher asks for it when it
// needs one, so a pointer at rest costs nothing.
#include "platform/events/Events.h"
#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace {

struct PointerWatch {
    PXPointerMotionProc proc = nullptr;
    void* userData = nullptr;
    Display* display = nullptr;
    int opcode = 0;
    guint pendingCall = 0; // the idle source that reports one batch of motion
};
PointerWatch gWatch;

gboolean ReportMotion(gpointer) {
    gWatch.pendingCall = 0;
    if (gWatch.proc)
        gWatch.proc(gWatch.userData);
    return G_SOURCE_REMOVE;
}

// Motion comes in bursts of many events; the watcher hears of each burst
// once, after the display's queue has been read.
GdkFilterReturn FilterRawMotion(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type != GenericEvent || event->xcookie.extension != gWatch.opcode ||
        event->xcookie.evtype != XI_RawMotion)
        return GDK_FILTER_CONTINUE;
    if (gWatch.proc && !gWatch.pendingCall)
        gWatch.pendingCall = g_idle_add(ReportMotion, nullptr);
    return GDK_FILTER_REMOVE;
}

void SelectRawMotion(Display* display, bool on) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
}

// The X display and XInput's opcode on it; null without a display or when
// the server has no XInput 2.
Display* InputDisplay(int* opcode) {
    if (!PXToolkitReady())
        return nullptr;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return nullptr;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error))
        return nullptr;
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
        return nullptr;
    return display;
}

} // namespace

OSStatus PXStartPointerMotionWatch(PXPointerMotionProc proc, void* userData) {
    if (!proc)
        return paramErr;
    PXStopPointerMotionWatch();
    int opcode = 0;
    Display* display = InputDisplay(&opcode);
    if (!display)
        return unimpErr;
    gWatch = PointerWatch{proc, userData, display, opcode, 0};
    gdk_window_add_filter(nullptr, FilterRawMotion, nullptr);
    SelectRawMotion(display, true);
    return noErr;
}

void PXStopPointerMotionWatch() {
    if (!gWatch.proc)
        return;
    SelectRawMotion(gWatch.display, false);
    gdk_window_remove_filter(nullptr, FilterRawMotion, nullptr);
    if (gWatch.pendingCall)
        g_source_remove(gWatch.pendingCall);
    gWatch = PointerWatch{};
}

bool PXPointerMotionWatchRunning() {
    return gWatch.proc != nullptr;
}
