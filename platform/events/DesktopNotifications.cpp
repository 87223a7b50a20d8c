#include "platform/events/DesktopNotifications.h"

#include "platform/ui/Toolkit.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct NotificationObserver {
    PXDesktopNotificationProc proc;
    void* observer;
};
std::vector<NotificationObserver> gNotificationObservers;

struct NotificationSources {
    bool started = false;
    int openMenus = 0;                       // menus of this program mapped now, submenus included
    std::unordered_set<Window> foreignMenus; // other programs' menus mapped now
    bool tracking = false;
    Window active = None; // the active window, when another program's
    bool fullScreen = false;
    GdkWindow* root = nullptr;
} gNotificationSources;

void TellObservers(PXDesktopNotification what) {
    // An observer may remove itself while it is told.
    std::vector<NotificationObserver> observers = gNotificationObservers;
    for (const NotificationObserver& o : observers)
        o.proc(what, o.observer);
}

// Tracking begins with the first menu of any program and ends with the last.
void MenusChanged() {
    NotificationSources& n = gNotificationSources;
    const bool tracking = n.openMenus > 0 || !n.foreignMenus.empty();
    if (tracking == n.tracking)
        return;
    n.tracking = tracking;
    TellObservers(tracking ? kPXMenuTrackingBegan : kPXMenuTrackingEnded);
}

// Every menu of the toolkit in this program passes through map and unmap.
gboolean MenuMapped(GSignalInvocationHint* hint, guint, const GValue* values, gpointer) {
    GObject* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_MENU(widget))
        return TRUE;
    const bool mapped = hint->signal_id == g_signal_lookup("map", GTK_TYPE_WIDGET);
    int& open = gNotificationSources.openMenus;
    open = mapped ? open + 1 : std::max(0, open - 1);
    MenusChanged();
    return TRUE;
}

Display* RootDisplay() {
    return GDK_WINDOW_XDISPLAY(gNotificationSources.root);
}

// The program's own windows are known to the toolkit; it tells of them
// itself.
bool IsOwnWindow(Window w) {
    return gdk_x11_window_lookup_for_display(gdk_window_get_display(gNotificationSources.root),
                                             w) != nullptr;
}

// The values of a window's list property of the type (ATOM or WINDOW); none
// when the window has gone meanwhile.
std::vector<Atom> AtomsOf(Window w, const char* property, Atom listType = XA_ATOM) {
    Display* display = RootDisplay();
    GdkDisplay* gdkDisplay = gdk_window_get_display(gNotificationSources.root);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(gdkDisplay);
    const int got = XGetWindowProperty(display, w, XInternAtom(display, property, False), 0, 64,
                                       False, listType, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    std::vector<Atom> atoms;
    if (got == Success && data && format == 32)
        atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    if (data)
        XFree(data);
    return atoms;
}

bool HasAtom(const std::vector<Atom>& atoms, const char* name) {
    const Atom wanted = XInternAtom(RootDisplay(), name, False);
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

// Menus are override-redirect windows that name a menu type.
bool IsForeignMenu(const XMapEvent& map) {
    if (!map.override_redirect || IsOwnWindow(map.window))
        return false;
    const std::vector<Atom> types = AtomsOf(map.window, "_NET_WM_WINDOW_TYPE");
    return HasAtom(types, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") ||
           HasAtom(types, "_NET_WM_WINDOW_TYPE_POPUP_MENU") ||
           HasAtom(types, "_NET_WM_WINDOW_TYPE_MENU");
}

void ForeignWindowMapped(const XEvent& event) {
    NotificationSources& n = gNotificationSources;
    if (event.type == MapNotify && IsForeignMenu(event.xmap))
        n.foreignMenus.insert(event.xmap.window);
    else if (event.type == UnmapNotify)
        n.foreignMenus.erase(event.xunmap.window);
    else if (event.type == DestroyNotify)
        n.foreignMenus.erase(event.xdestroywindow.window);
    MenusChanged();
}

void FullScreenChanged() {
    NotificationSources& n = gNotificationSources;
    const bool fullScreen =
        n.active != None && HasAtom(AtomsOf(n.active, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN");
    if (fullScreen == n.fullScreen)
        return;
    n.fullScreen = fullScreen;
    TellObservers(fullScreen ? kPXFullScreenBegan : kPXFullScreenEnded);
}

// The active window's state is followed while it is another program's:
// its own property changes tell when it goes full screen or back.
void ActiveWindowChanged() {
    NotificationSources& n = gNotificationSources;
    Display* display = RootDisplay();
    GdkDisplay* gdkDisplay = gdk_window_get_display(n.root);
    std::vector<Atom> active = AtomsOf(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    Window now = active.empty() ? None : Window(active[0]);
    if (now != None && IsOwnWindow(now))
        now = None;
    if (now != n.active) {
        gdk_x11_display_error_trap_push(gdkDisplay);
        if (n.active != None)
            XSelectInput(display, n.active, NoEventMask);
        if (now != None)
            XSelectInput(display, now, PropertyChangeMask);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        n.active = now;
    }
    FullScreenChanged();
}

// _ICC_PROFILE of the first screen, _ICC_PROFILE_1 and on of the others.
// Each atom's name is asked of the server once: the root window's
// properties change often (the active window among them).
bool IsColourProfile(Atom property) {
    static std::unordered_map<Atom, bool> known;
    auto found = known.find(property);
    if (found != known.end())
        return found->second;
    char* name = XGetAtomName(RootDisplay(), property);
    const bool profile =
        name && std::strncmp(name, "_ICC_PROFILE", 12) == 0 && (name[12] == 0 || name[12] == '_');
    if (name)
        XFree(name);
    known.emplace(property, profile);
    return profile;
}

void PropertyChanged(const XPropertyEvent& event) {
    NotificationSources& n = gNotificationSources;
    const Window root = GDK_WINDOW_XID(n.root);
    if (event.window == root &&
        event.atom == XInternAtom(RootDisplay(), "_NET_ACTIVE_WINDOW", False))
        ActiveWindowChanged();
    else if (event.window == root && IsColourProfile(event.atom))
        TellObservers(kPXColourProfilesChanged);
    else if (event.window == n.active && event.window != None &&
             event.atom == XInternAtom(RootDisplay(), "_NET_WM_STATE", False))
        FullScreenChanged();
}

// What the root window's substructure tells of its children: the toolkit
// never asked for it and is not to read a child's change as the root's own
// (a child's configure as the screen's new size).
bool IsChildStructureEvent(const XEvent& event) {
    if (event.xany.window != GDK_WINDOW_XID(gNotificationSources.root))
        return false;
    switch (event.type) {
    case CreateNotify:
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
    case ConfigureNotify:
    case ReparentNotify:
    case GravityNotify:
    case CirculateNotify:
        // Each of these names the child right after the window it went to.
        return event.xmap.window != event.xany.window;
    default:
        return false;
    }
}

// Sees every event of the display: the followed active window is no window
// of the toolkit's.
GdkFilterReturn FilterDesktopEvents(GdkXEvent* xevent, GdkEvent*, gpointer) {
    const XEvent* event = static_cast<XEvent*>(xevent);
    if (event->type == PropertyNotify)
        PropertyChanged(event->xproperty);
    if (!IsChildStructureEvent(*event))
        return GDK_FILTER_CONTINUE;
    if (event->type == MapNotify || event->type == UnmapNotify || event->type == DestroyNotify)
        ForeignWindowMapped(*event);
    return GDK_FILTER_REMOVE;
}

void StartSources() {
    if (gNotificationSources.started || !PXToolkitInit())
        return;
    gNotificationSources.started = true;
    for (const char* signal : {"map", "unmap"})
        g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, MenuMapped, nullptr,
                                   nullptr);
    GdkWindow* root = gdk_get_default_root_window();
    if (!root || !GDK_IS_X11_WINDOW(root))
        return;
    gNotificationSources.root = root;
    // Added to what the toolkit selects on the root window for this client.
    Display* display = GDK_WINDOW_XDISPLAY(root);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, GDK_WINDOW_XID(root), &attributes))
        return;
    XSelectInput(display, GDK_WINDOW_XID(root),
                 attributes.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
    gdk_window_add_filter(nullptr, FilterDesktopEvents, nullptr);
    ActiveWindowChanged();
    XFlush(display);
}

} // namespace

OSStatus PXAddDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer) {
    if (!proc)
        return paramErr;
    StartSources();
    gNotificationObservers.push_back({proc, observer});
    if (gNotificationSources.fullScreen)
        proc(kPXFullScreenBegan, observer);
    return noErr;
}

void PXRemoveDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer) {
    gNotificationObservers.erase(std::remove_if(gNotificationObservers.begin(),
                                                gNotificationObservers.end(),
                                                [&](const NotificationObserver& o) {
                                                    return o.proc == proc && o.observer == observer;
                                                }),
                                 gNotificationObservers.end());
}
