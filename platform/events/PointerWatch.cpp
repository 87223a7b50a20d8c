// The pointer's motion and buttons over the whole screen as X input events,
// selected on the root window (XInput 2) and read by a filter on GDK's event
// stream. Raw events come from every device wherever the pointer is and
// whatever window holds it; a pointer put somewhere by a program (a warp, as
// input tools and remote desktops do) sends none, only the root window's own
// motion while it is over the desktop. The motion watch hears both kinds of
// motion; mouse tracking hears them and raw buttons and keys as well. Both
// ask for the position when they need one, so a pointer at rest costs
// nothing. The key watch hears raw key presses, which come even while
// another program holds the keyboard.
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

namespace {

// Who wants root input: the two users select different event types.
enum RootUser : unsigned { kWatchUser = 1, kTrackUser = 2, kKeyUser = 4 };
constexpr int kWatchTypes[] = {XI_RawMotion, XI_Motion};
constexpr int kTrackTypes[] = {XI_RawMotion,        XI_Motion,      XI_RawButtonPress,
                               XI_RawButtonRelease, XI_RawKeyPress, XI_RawKeyRelease};
constexpr int kKeyTypes[] = {XI_RawKeyPress};

struct RootInput {
    Display* display = nullptr;
    int opcode = 0;
    unsigned users = 0;
};
RootInput gRoot;

struct PointerWatch {
    PXPointerMotionProc proc = nullptr;
    void* userData = nullptr;
    guint pendingCall = 0; // the idle source that reports one batch of motion
};
PointerWatch gWatch;

struct InputTracking {
    int depth = 0;         // trackers running now, one inside another's timer
    guint pendingStop = 0; // the idle source that lets the selection go
    UInt64 count = 0;      // input events heard while tracking
};
InputTracking gTracking;

struct KeyWatch {
    PXRawKeyProc proc = nullptr;
    void* userData = nullptr;
    std::vector<UInt16> pressed; // virtual keys not yet reported
    guint pendingCall = 0;       // the idle source that reports them
};
KeyWatch gKeys;

template <size_t N> bool Holds(const int (&types)[N], int type) {
    return std::find(types, types + N, type) != types + N;
}

// Each key is reported once the display's queue has been read, outside the
// filter, so that the watcher may stop the watch from its call.
gboolean ReportKeys(gpointer) {
    gKeys.pendingCall = 0;
    const std::vector<UInt16> pressed = std::move(gKeys.pressed);
    gKeys.pressed.clear();
    for (UInt16 key : pressed)
        if (gKeys.proc)
            gKeys.proc(key, gKeys.userData);
    return G_SOURCE_REMOVE;
}

// Every device's press comes as its own raw event and again as the master
// keyboard's; the slave devices' are taken.
void HearKey(const XIRawEvent* raw) {
    UInt16 key = 0;
    if (raw->deviceid != raw->sourceid || !PXVirtualKeyForXKeyCode(UInt32(raw->detail), &key))
        return;
    gKeys.pressed.push_back(key);
    if (!gKeys.pendingCall)
        gKeys.pendingCall = g_idle_add(ReportKeys, nullptr);
}

gboolean ReportMotion(gpointer) {
    gWatch.pendingCall = 0;
    if (gWatch.proc)
        gWatch.proc(gWatch.userData);
    return G_SOURCE_REMOVE;
}

// Motion comes in bursts of many events; the watcher hears of each burst
// once, after the display's queue has been read. A tracker only counts what
// it hears: its wait ends with the dispatch that read the events.
GdkFilterReturn FilterRootInput(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type != GenericEvent || event->xcookie.extension != gRoot.opcode)
        return GDK_FILTER_CONTINUE;
    const int type = event->xcookie.evtype;
    bool ours = false;
    if ((gRoot.users & kWatchUser) && Holds(kWatchTypes, type)) {
        ours = true;
        if (!gWatch.pendingCall)
            gWatch.pendingCall = g_idle_add(ReportMotion, nullptr);
    }
    if ((gRoot.users & kTrackUser) && Holds(kTrackTypes, type)) {
        ours = true;
        gTracking.count++;
    }
    if ((gRoot.users & kKeyUser) && Holds(kKeyTypes, type) && event->xcookie.data) {
        ours = true;
        HearKey(static_cast<const XIRawEvent*>(event->xcookie.data));
    }
    return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

// Toolkits select other events on the root window for the same device set,
// so the bits of our users are added to (or taken from) what is selected
// already.
void SelectRootInput(unsigned users) {
    Window root = DefaultRootWindow(gRoot.display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    int count = 0;
    XIEventMask* selected = XIGetSelectedEvents(gRoot.display, root, &count);
    for (int i = 0; selected && i < count; ++i)
        if (selected[i].deviceid == XIAllDevices)
            for (int b = 0; b < selected[i].mask_len && b < int(sizeof bits); ++b)
                bits[b] = selected[i].mask[b];
    if (selected)
        XFree(selected);
    for (int type : kWatchTypes)
        XIClearMask(bits, type);
    for (int type : kTrackTypes)
        XIClearMask(bits, type);
    for (int type : kKeyTypes)
        XIClearMask(bits, type);
    if (users & kWatchUser)
        for (int type : kWatchTypes)
            XISetMask(bits, type);
    if (users & kTrackUser)
        for (int type : kTrackTypes)
            XISetMask(bits, type);
    if (users & kKeyUser)
        for (int type : kKeyTypes)
            XISetMask(bits, type);
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(gRoot.display, root, &mask, 1);
    XFlush(gRoot.display);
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

// Adds or removes a user of root input; false when there is no display with
// XInput 2 to add one on.
bool UseRootInput(RootUser user, bool on) {
    if (on == bool(gRoot.users & user))
        return true;
    if (!gRoot.display) {
        if (!on)
            return true;
        gRoot.display = InputDisplay(&gRoot.opcode);
        if (!gRoot.display)
            return false;
    }
    const unsigned users = on ? gRoot.users | user : gRoot.users & ~unsigned(user);
    if (!gRoot.users)
        gdk_window_add_filter(nullptr, FilterRootInput, nullptr);
    else if (!users)
        gdk_window_remove_filter(nullptr, FilterRootInput, nullptr);
    gRoot.users = users;
    SelectRootInput(users);
    return true;
}

// The motion and key watches: one watcher each, its procedure, and the
// idle source that reports to it.
template <typename Watch> void StopWatch(Watch& watch, RootUser user) {
    if (!watch.proc)
        return;
    UseRootInput(user, false);
    if (watch.pendingCall)
        g_source_remove(watch.pendingCall);
    watch = Watch{};
}

template <typename Watch>
OSStatus StartWatch(Watch& watch, RootUser user, decltype(Watch::proc) proc, void* userData) {
    if (!proc)
        return paramErr;
    StopWatch(watch, user);
    if (!UseRootInput(user, true))
        return unimpErr;
    watch.proc = proc;
    watch.userData = userData;
    return noErr;
}

gboolean StopTrackingInput(gpointer) {
    gTracking.pendingStop = 0;
    UseRootInput(kTrackUser, false);
    return G_SOURCE_REMOVE;
}

} // namespace

OSStatus PXStartPointerMotionWatch(PXPointerMotionProc proc, void* userData) {
    return StartWatch(gWatch, kWatchUser, proc, userData);
}

void PXStopPointerMotionWatch() {
    StopWatch(gWatch, kWatchUser);
}

bool PXPointerMotionWatchRunning() {
    return gWatch.proc != nullptr;
}

bool PXBeginInputTracking() {
    if (gTracking.pendingStop) {
        g_source_remove(gTracking.pendingStop);
        gTracking.pendingStop = 0;
    }
    if (!UseRootInput(kTrackUser, true))
        return false;
    gTracking.depth++;
    return true;
}

UInt64 PXTrackedInputCount() {
    return gTracking.count;
}

void PXEndInputTracking() {
    if (gTracking.depth == 0 || --gTracking.depth > 0 || gTracking.pendingStop)
        return;
    gTracking.pendingStop = g_idle_add(StopTrackingInput, nullptr);
}

bool PXInputTrackingSelected() {
    return gRoot.users & kTrackUser;
}

OSStatus PXStartRawKeyWatch(PXRawKeyProc proc, void* userData) {
    return StartWatch(gKeys, kKeyUser, proc, userData);
}

void PXStopRawKeyWatch() {
    StopWatch(gKeys, kKeyUser);
}

bool PXRawKeyWatchRunning() {
    return gKeys.proc != nullptr;
}
