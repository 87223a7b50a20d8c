// The pointer's motion over the whole screen as X input events, selected on
// the root window (XInput 2) and read by a filter on GDK's event stream: raw
// motion, which every physical device sends wherever the pointer is, and
// the root window's own motion, which is all that pointers moved through
// XTest (remote desktops, input tools) send, while they are over the
// desktop. The watcher asks for the position when it needs one, so a
// pointer at rest costs nothing.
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
        (event->xcookie.evtype != XI_RawMotion && event->xcookie.evtype != XI_Motion))
        return GDK_FILTER_CONTINUE;
    if (gWatch.proc && !gWatch.pendingCall)
        gWatch.pendingCall = g_idle_add(ReportMotion, nullptr);
    return GDK_FILTER_REMOVE;
}

// Motion of every device. Toolkits select other events on the root window
// for the same device set, so the bits are added to (or taken from) what is
// selected already.
void SelectRawMotion(Display* display, bool on) {
    Window root = DefaultRootWindow(display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    int count = 0;
    XIEventMask* selected = XIGetSelectedEvents(display, root, &count);
    for (int i = 0; selected && i < count; ++i)
        if (selected[i].deviceid == XIAllDevices)
            for (int b = 0; b < selected[i].mask_len && b < int(sizeof bits); ++b)
                bits[b] = selected[i].mask[b];
    if (selected)
        XFree(selected);
    for (int type : {XI_RawMotion, XI_Motion}) {
        if (on)
            XISetMask(bits, type);
        else
            XIClearMask(bits, type);
    }
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, root, &mask, 1);
    XFlush(display);
}

// The X display and XInput's opcode on it; null without a display or when
// the server has no XInput 2.
Display* InputDisplay(int* opcode) {
    if (!PXToolkitInit())
        return nullptr;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return nullptr;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error))
        return nullptr;
    // GDK has usually settled the version already, and the server refuses a
    // second, different request with an error: that error means XInput 2
    // is in use all the same.
    int major = 2, minor = 0;
    gdk_x11_display_error_trap_push(gdkDisplay);
    Status status = XIQueryVersion(display, &major, &minor);
    bool settledBefore = gdk_x11_display_error_trap_pop(gdkDisplay) == BadValue;
    if (!settledBefore && (status != Success || major < 2))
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
