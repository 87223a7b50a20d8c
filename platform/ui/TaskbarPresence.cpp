/*
 * Hides the program's windows from the task bar and pager, and later gives them back their own
 * hints. One flag, gShown, holds the wanted state: a change is applied at once to the open
 * top-level windows, while an emission hook on "realize" catches windows made during hiding. Each
 * window carries its saved hints as object data, so no separate table has to follow windows as
 * they come and go.
 */
#include "platform/ui/TaskbarPresence.h"

#include "platform/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool gShown = true;
bool gHookInstalled = false;

// Each window's own hints, kept while the program hides them.
const char kOwnHintsKey[] = "px-own-skip-hints";
// kOwnSaved tells a window whose own hints were both off from one with nothing saved, since
// missing object data also reads as 0.
constexpr guint kOwnSkipTaskbar = 1, kOwnSkipPager = 2, kOwnSaved = 4;

void Apply(GtkWindow* window) {
    guint own = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(window), kOwnHintsKey));
    if (!gShown) {
        // Hiding twice must not save the forced hints as the window's own, so they are read only
        // while nothing is saved.
        if (!(own & kOwnSaved)) {
            own = kOwnSaved | (gtk_window_get_skip_taskbar_hint(window) ? kOwnSkipTaskbar : 0u) |
                  (gtk_window_get_skip_pager_hint(window) ? kOwnSkipPager : 0u);
            g_object_set_data(G_OBJECT(window), kOwnHintsKey, GUINT_TO_POINTER(own));
        }
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    } else if (own & kOwnSaved) {
        gtk_window_set_skip_taskbar_hint(window, (own & kOwnSkipTaskbar) != 0);
        gtk_window_set_skip_pager_hint(window, (own & kOwnSkipPager) != 0);
        g_object_set_data(G_OBJECT(window), kOwnHintsKey, nullptr);
    }
}

// Windows made while the program is hidden get the hints as they appear.
gboolean OnRealize(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
    auto* object = count > 0 ? static_cast<GObject*>(g_value_get_object(&params[0])) : nullptr;
    if (!gShown && object && GTK_IS_WINDOW(object))
        Apply(GTK_WINDOW(object));
    // TRUE keeps the hook installed; FALSE would remove it after the first widget.
    return TRUE;
}

void InstallHook() {
    if (gHookInstalled)
        return;
    gHookInstalled = true;
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnRealize, nullptr,
                               nullptr);
}

bool HasAtom(Display* display, Window window, Atom property, Atom wanted) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return false;
    bool found = false;
    // Xlib hands back format 32 items as C longs, the size of an Atom, even where a long has 64
    // bits.
    for (unsigned long i = 0; i < count && format == 32; ++i)
        found = found || reinterpret_cast<Atom*>(data)[i] == wanted;
    XFree(data);
    return found;
}

} // namespace

void PXSetApplicationInTaskbar(Boolean shown) {
    gShown = shown;
    // Hiding needs the toolkit's hook for windows still to come.
    if (!(shown ? PXToolkitReady() : PXToolkitInit()))
        return;
    InstallHook();
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        Apply(GTK_WINDOW(item->data));
    g_list_free(windows);
}

Boolean PXApplicationInTaskbar() {
    return gShown;
}

bool PXQueryXWindowSkipHints(unsigned long xid, bool* skipsTaskbar, bool* skipsPager) {
    if (!PXToolkitReady() || !xid)
        return false;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XWindowAttributes attributes;
    // An id whose window is gone makes the server report an error, which would end the program
    // outside an error trap.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    bool exists = XGetWindowAttributes(display, Window(xid), &attributes) != 0;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    *skipsTaskbar = exists && HasAtom(display, Window(xid), state,
                                      XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False));
    *skipsPager = exists && HasAtom(display, Window(xid), state,
                                    XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False));
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    return exists;
}
