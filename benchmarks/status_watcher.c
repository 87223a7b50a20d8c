/* A StatusNotifierWatcher for the start-up benchmark: owns the watcher's
 * name on the session bus, takes every item's registration and prints each
 * on its own line ("registered SERVICE"), so that a status item can be shown
 * where no panel runs. Prints "ready" once the name is owned; ends on
 * SIGTERM or when the name is lost.
 * Build: cc -I tests/support benchmarks/status_watcher.c \
 *          $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0) */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>

#include "StatusNotifierWatcherXml.h"

static void Call(GDBusConnection* bus, const gchar* sender, const gchar* path,
                 const gchar* interface, const gchar* method, GVariant* parameters,
                 GDBusMethodInvocation* invocation, gpointer data) {
    (void)bus, (void)sender, (void)path, (void)interface, (void)data;
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = NULL;
        g_variant_get(parameters, "(&s)", &service);
        printf("registered %s\n", service);
        fflush(stdout);
    }
    g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* Property(GDBusConnection* bus, const gchar* sender, const gchar* path,
                          const gchar* interface, const gchar* name, GError** error,
                          gpointer data) {
    (void)bus, (void)sender, (void)path, (void)interface, (void)error, (void)data;
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    return g_variant_new_strv(NULL, 0);
}

static void Acquired(GDBusConnection* bus, const gchar* name, gpointer data) {
    (void)bus, (void)name, (void)data;
    printf("ready\n");
    fflush(stdout);
}

static void Lost(GDBusConnection* bus, const gchar* name, gpointer loop) {
    (void)bus, (void)name;
    fprintf(stderr, "status_watcher: the watcher's name is not ours\n");
    g_main_loop_quit(loop);
}

static gboolean Stop(gpointer loop) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

int main(void) {
    GError* error = NULL;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!bus) {
        fprintf(stderr, "status_watcher: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kStatusNotifierWatcherXml, NULL);
    GDBusInterfaceVTable vtable = {Call, Property, NULL, {0}};
    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    if (!g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0],
                                           &vtable, NULL, NULL, &error)) {
        fprintf(stderr, "status_watcher: %s\n", error->message);
        return 1;
    }
    g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher",
                                 G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, Acquired, Lost, loop, NULL);
    g_unix_signal_add(SIGTERM, Stop, loop);
    g_main_loop_run(loop);
    return 0;
}
