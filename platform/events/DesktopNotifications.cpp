#include "platform/events/DesktopNotifications.h"

#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct NotificationObserver {
    PXDesktopNotificationProc proc;
    void* observer;
};
std::vector<NotificationObserver> gNotificationObservers;

struct NotificationSources {
    bool started = false;
    int openMenus = 0; // menus mapped now, submenus included
    GdkWindow* root = nullptr;
} gNotificationSources;

void TellObservers(PXDesktopNotification what) {
    // An observer may remove itself while it is told.
    std::vector<NotificationObserver> observers = gNotificationObservers;
    for (const NotificationObserver& o : observers)
        o.proc(what, o.observer);
}

// Every menu of the toolkit in this program passes through map and unmap:
// the first one mapped begins tracking, the last one unmapped ends it.
gboolean MenuMapped(GSignalInvocationHint* hint, guint, const GValue* values, gpointer) {
    GObject* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_MENU(widget))
        return TRUE;
    const bool mapped = hint->signal_id == g_signal_lookup("map", GTK_TYPE_WIDGET);
    if (mapped && gNotificationSources.openMenus++ == 0)
        TellObservers(kPXMenuTrackingBegan);
    else if (!mapped && gNotificationSources.openMenus > 0 && --gNotificationSources.openMenus == 0)
        TellObservers(kPXMenuTrackingEnded);
    return TRUE;
}

// _ICC_PROFILE of the first screen, _ICC_PROFILE_1 and on of the others.
// Each atom's name is asked of the server once: the root window's
// properties change often (the active window among them).
bool IsColourProfile(Atom property) {
    static std::unordered_map<Atom, bool> known;
    auto found = known.find(property);
    if (found != known.end())
        return found->second;
    char* name = XGetAtomName(GDK_WINDOW_XDISPLAY(gNotificationSources.root), property);
    const bool profile =
        name && std::strncmp(name, "_ICC_PROFILE", 12) == 0 && (name[12] == 0 || name[12] == '_');
    if (name)
        XFree(name);
    known.emplace(property, profile);
    return profile;
}

GdkFilterReturn FilterRootProperties(GdkXEvent* xevent, GdkEvent*, gpointer) {
    const XEvent* event = static_cast<XEvent*>(xevent);
    if (event->type == PropertyNotify && IsColourProfile(event->xproperty.atom))
        TellObservers(kPXColourProfilesChanged);
    return GDK_FILTER_CONTINUE;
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
    XSelectInput(display, GDK_WINDOW_XID(root), attributes.your_event_mask | PropertyChangeMask);
    XFlush(display);
    gdk_window_add_filter(root, FilterRootProperties, nullptr);
}

} // namespace

OSStatus PXAddDesktopNotificationObserver(PXDesktopNotificationProc proc, void* observer) {
    if (!proc)
        return paramErr;
    StartSources();
    gNotificationObservers.push_back({proc, observer});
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
