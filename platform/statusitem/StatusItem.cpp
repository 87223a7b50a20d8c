/*
 * Shows a status item with a menu through the application indicator library and passes chosen
 * items to the callbacks given for them. ShowStatusItem must succeed first: it creates the single
 * controller that the menu functions share, and until then they do nothing and return noErr. Each
 * change to the menu ends by handing it to the indicator again. A separate query asks the session
 * bus whether a status notifier watcher is running.
 */
#include "platform/statusitem/StatusItem.h"

#include "platform/cf/CFRef.h"
#include "platform/services/Services.h"
#include "platform/ui/Toolkit.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstring>
#include <string>

namespace {

constexpr int kMaxCallbacks = 10;
constexpr int kBusTimeoutMs = 1000;

struct Controller {
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
    int count = 0;
    // Indexed by the position given to each item when it was appended; null for an item that
    // cannot be chosen.
    PXStatusItemCallback callbacks[kMaxCallbacks] = {};
};
Controller* gController = nullptr;

struct Indicator {
    decltype(&::app_indicator_new) create = nullptr;
    decltype(&::app_indicator_set_menu) setMenu = nullptr;
    decltype(&::app_indicator_set_status) setStatus = nullptr;
    decltype(&::app_indicator_set_title) setTitle = nullptr;
};

// The indicator library, loaded when the status item is first shown (only
// without a Dock icon) rather than at every start, or null when it cannot be
// loaded.
const Indicator* LoadIndicator() {
    return PXLoadLibraryTable<Indicator>(
        "libayatana-appindicator3.so.1", "The status item cannot be shown",
        [](void* lib, Indicator& i) {
            return PXBindSymbol(lib, "app_indicator_new", i.create) &&
                   PXBindSymbol(lib, "app_indicator_set_menu", i.setMenu) &&
                   PXBindSymbol(lib, "app_indicator_set_status", i.setStatus) &&
                   PXBindSymbol(lib, "app_indicator_set_title", i.setTitle);
        });
}

void MenuAction(GtkMenuItem*, gpointer position) {
    int n = GPOINTER_TO_INT(position);
    // The position was fixed when the item was made, so it is checked against the table as it is
    // now.
    if (gController && n >= 0 && n < kMaxCallbacks && gController->callbacks[n])
        gController->callbacks[n](0);
}

// The menu is exported again once its items changed.
void Republish() {
    // New menu items start hidden, so they are shown before the menu is set again. gController
    // must exist.
    gtk_widget_show_all(gController->menu);
    LoadIndicator()->setMenu(gController->indicator, GTK_MENU(gController->menu));
}

} // namespace

extern "C" OSStatus ShowStatusItem() {
    const Indicator* lib = LoadIndicator();
    // Both are checked before anything is created, so a failure leaves no controller behind.
    if (!PXToolkitInit() || !lib)
        return unimpErr;
    auto* controller = new Controller;
    controller->menu = gtk_menu_new();
    // The controller holds its own reference to the menu, apart from the indicator's.
    g_object_ref_sink(controller->menu);
    controller->indicator = lib->create("example.orrinworks.pelorix", "view-grid-symbolic",
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    lib->setTitle(controller->indicator, "Pelorix");
    lib->setStatus(controller->indicator, APP_INDICATOR_STATUS_ACTIVE);
    gController = controller;
    Republish();
    return noErr;
}

extern "C" OSStatus ClearStatusItemMenus() {
    if (!gController)
        return noErr;
    // The list is a copy, so destroying the items while walking it is fine; only the list itself
    // is freed afterwards.
    GList* children = gtk_container_get_children(GTK_CONTAINER(gController->menu));
    for (GList* l = children; l; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(children);
    // Positions start again at 0 for the items appended next.
    gController->count = 0;
    for (PXStatusItemCallback& callback : gController->callbacks)
        callback = nullptr;
    Republish();
    return noErr;
}

extern "C" OSStatus AppendMenuItemToStatusItem(CFStringRef title, PXStatusItemCallback callback) {
    // With ten items already there, an eleventh is dropped and noErr still returned. Separators do
    // not count.
    if (!gController || !title || gController->count >= kMaxCallbacks)
        return noErr;
    GtkWidget* item = gtk_menu_item_new_with_label(PXStringUTF8(title).c_str());
    int n = gController->count++;
    // An item without a callback uses up a position too, and is shown greyed out.
    gController->callbacks[n] = callback;
    if (callback)
        g_signal_connect(item, "activate", G_CALLBACK(MenuAction), GINT_TO_POINTER(n));
    else
        gtk_widget_set_sensitive(item, FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(gController->menu), item);
    Republish();
    return noErr;
}

extern "C" OSStatus AppendSeparatorToStatusItem() {
    if (!gController)
        return noErr;
    gtk_menu_shell_append(GTK_MENU_SHELL(gController->menu), gtk_separator_menu_item_new());
    Republish();
    return noErr;
}

// Blocks for the answer, the call itself for at most a second. No session bus, an error or a
// timeout all count as absent. Asking for the owner does not start the service.
bool PXStatusNotifierWatcherPresent() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}
