#include "platform/events/Keyboard.h"
#include "platform/menus/MenuBar.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <string>

namespace {

PXMenuKeyProc gKeyProc = nullptr;
void* gKeyContext = nullptr;
gulong gRealizeHook = 0;
constexpr const char* kWatchedKey = "px-menu-keys";

EventRecord KeyDownRecord(const GdkEventKey* event) {
    EventRecord key{};
    key.what = keyDown;
    UInt16 virtualKey = 0;
    PXVirtualKeyForXKeyCode(event->hardware_keycode, &virtualKey);
    const std::u16string text = PXCharactersForKeySymbol(event->keyval);
    const UInt32 character = text.size() == 1 && text[0] < 0x80 ? text[0] : 0;
    key.message = (UInt32(virtualKey) << 8) | character;
    key.modifiers = PXModifiersFromToolkitState(event->state);
    key.when = TickCount();
    return key;
}

// Whether the window's focus is in a text field, which has editing keys of
// its own.
bool TypesText(GtkWidget* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
}

gboolean GiveKey(GdkEventKey* event) {
    // A modal window or a shown menu holds the input: the key is theirs.
    if (!gKeyProc || event->type != GDK_KEY_PRESS || gtk_grab_get_current())
        return FALSE;
    return gKeyProc(KeyDownRecord(event), gKeyContext) ? TRUE : FALSE;
}

// Before the toolkit's own handling of the window (its menus' and
// controls' keys), unless a text field has the focus...
gboolean KeyBeforeWindow(GtkWidget* window, GdkEventKey* event, gpointer) {
    return TypesText(window) ? FALSE : GiveKey(event);
}

// ...whose own keys go first: only a key it left over is a command.
gboolean KeyLeftByText(GtkWidget* window, GdkEventKey* event, gpointer) {
    return TypesText(window) ? GiveKey(event) : FALSE;
}

void Watch(GtkWidget* widget) {
    if (!GTK_IS_WINDOW(widget) ||
        gtk_window_get_window_type(GTK_WINDOW(widget)) != GTK_WINDOW_TOPLEVEL ||
        g_object_get_data(G_OBJECT(widget), kWatchedKey))
        return;
    g_object_set_data(G_OBJECT(widget), kWatchedKey, GINT_TO_POINTER(1));
    g_signal_connect(widget, "key-press-event", G_CALLBACK(KeyBeforeWindow), nullptr);
    g_signal_connect_after(widget, "key-press-event", G_CALLBACK(KeyLeftByText), nullptr);
}

gboolean WidgetRealized(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    Watch(GTK_WIDGET(g_value_get_object(&values[0])));
    return TRUE;
}

} // namespace

void PXSetMenuKeyProc(PXMenuKeyProc proc, void* context) {
    gKeyProc = proc;
    gKeyContext = context;
    if (!proc || gRealizeHook || !PXToolkitReady())
        return;
    gRealizeHook = g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0,
                                              WidgetRealized, nullptr, nullptr);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        Watch(GTK_WIDGET(w->data));
    g_list_free(windows);
}
