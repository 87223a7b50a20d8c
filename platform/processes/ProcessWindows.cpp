#include "platform/processes/ProcessesInternal.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libwnck/libwnck.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace pxproc {

bool IsApplicationWindow(WnckWindow* window) {
    switch (wnck_window_get_window_type(window)) {
    case WNCK_WINDOW_NORMAL:
    case WNCK_WINDOW_DIALOG:
    case WNCK_WINDOW_UTILITY:
    case WNCK_WINDOW_TOOLBAR:
        return true;
    default:
        return false;
    }
}

namespace {

// Windows front first.
std::vector<WnckWindow*> StackFrontFirst(WnckScreen* screen) {
    std::vector<WnckWindow*> out;
    for (GList* l = wnck_screen_get_windows_stacked(screen); l; l = l->next)
        out.push_back(WNCK_WINDOW(l->data));
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

WnckHandle* Handle() {
    // Requests come as from a task switcher: window managers honour them
    // whatever window has the focus.
    static WnckHandle* handle = nullptr;
    if (!handle && PXToolkitInit())
        handle = wnck_handle_new(WNCK_CLIENT_TYPE_PAGER);
    return handle;
}

namespace {
int gInScreenSignal = 0;
} // namespace

ScreenSignalScope::ScreenSignalScope() {
    ++gInScreenSignal;
}
ScreenSignalScope::~ScreenSignalScope() {
    --gInScreenSignal;
}

WnckScreen* Screen() {
    WnckHandle* handle = Handle();
    if (!handle)
        return nullptr;
    WnckScreen* screen = wnck_handle_get_default_screen(handle);
    if (screen && gInScreenSignal == 0)
        wnck_screen_force_update(screen);
    return screen;
}

UInt32 ServerTime() {
    // The time of a property change on a window of our own: the server's
    // clock, as window managers compare it with their last user action.
    static Window window = 0;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return 0;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    if (!window) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                               CopyFromParent, CWEventMask, &attributes);
    }
    Atom atom = XInternAtom(display, "_PELORIX_TIMESTAMP", False);
    unsigned char none = 0;
    XChangeProperty(display, window, atom, XA_STRING, 8, PropModeAppend, &none, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return UInt32(event.xproperty.time);
}

std::vector<WnckWindow*> WindowsOf(pid_t pid, bool appOnly) {
    std::vector<WnckWindow*> out;
    WnckScreen* screen = Screen();
    if (!screen || pid <= 0)
        return out;
    for (WnckWindow* window : StackFrontFirst(screen))
        if (WindowPid(window) == pid && (!appOnly || IsApplicationWindow(window)))
            out.push_back(window);
    return out;
}

std::vector<pid_t> PidsWithWindows() {
    std::vector<pid_t> out;
    WnckScreen* screen = Screen();
    if (!screen)
        return out;
    for (GList* l = wnck_screen_get_windows(screen); l; l = l->next) {
        pid_t pid = WindowPid(WNCK_WINDOW(l->data));
        if (pid > 0 && std::find(out.begin(), out.end(), pid) == out.end())
            out.push_back(pid);
    }
    return out;
}

WnckWindow* FirstShownWindow(const std::vector<WnckWindow*>& windows) {
    for (WnckWindow* window : windows)
        if (!wnck_window_is_minimized(window))
            return window;
    return nullptr;
}

WnckWindow* ActiveWindow() {
    WnckScreen* screen = Screen();
    return screen ? wnck_screen_get_active_window(screen) : nullptr;
}

WnckWindow* WindowForXID(UInt32 xid) {
    if (!xid || !Screen())
        return nullptr;
    return wnck_handle_get_window(Handle(), gulong(xid));
}

void Activate(WnckWindow* window) {
    UInt32 time = ServerTime();
    if (wnck_window_is_minimized(window))
        wnck_window_unminimize(window, time);
    wnck_window_activate(window, time);
}

} // namespace pxproc
