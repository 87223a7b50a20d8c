/*
 * Builds a GDK key press by hand and passes it to gtk_main_do_event, so the window's handlers have
 * run by the time the function returns.
 */
#include "support/WindowKeys.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>

bool PXTestPressKeyInWindow(unsigned long xid, const char* key) {
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* window = display ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    if (!window)
        return false;
    std::string name = key;
    guint state = 0;
    // Prefixes come off in this order: "ctrl+shift+n" leaves "n" with both masks set, while
    // "shift+ctrl+n" would leave "ctrl+n", which names no key.
    for (auto [prefix, mask] : {std::pair{"ctrl+", GDK_CONTROL_MASK}, {"shift+", GDK_SHIFT_MASK}})
        if (name.rfind(prefix, 0) == 0) {
            state |= mask;
            name.erase(0, strlen(prefix));
        }
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops the event's window reference, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = gdk_keyval_from_name(name.c_str());
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), event->key.keyval,
                                          &keys, &count) &&
        count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
    return true;
}
