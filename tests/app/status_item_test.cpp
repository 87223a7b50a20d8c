// The status item on the session bus: with a StatusNotifierWatcher there (the
// test owns org.kde.StatusNotifierWatcher and records the items registered
// with it) the item registers, its exported menu (com.canonical.dbusmenu)
// holds Preferences (off while its window cannot be shown) and Quit, and
// choosing Quit asks the program to quit;
// without a watcher the menu strip is asked for instead.
#include "app/DockApp.h"
#include "app/PXInit.h"
#include "app/PXStatusItem.h"
#include "foundation/PXGlobals.h"
#include "settings/PXPrefs.h"
#include "support/StatusNotifierWatcherXml.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <string>
#include <vector>

namespace {

struct Registration {
    std::string sender, service;
};
std::vector<Registration> gRegistered;

void WatcherCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                 const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                 gpointer) {
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        gRegistered.push_back({sender, service});
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* WatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer) {
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
}

// A call made without blocking the loop the item answers on.
GVariant* Call(GDBusConnection* bus, const std::string& name, const std::string& path,
               const char* interface, const char* method, GVariant* parameters) {
    struct Reply {
        GVariant* value = nullptr;
        bool done = false;
    } reply;
    g_dbus_connection_call(
        bus, name.c_str(), path.c_str(), interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* r = static_cast<Reply*>(data);
            r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            r->done = true;
        },
        &reply);
    PXTestWaitFor([&] { return reply.done; });
    return reply.value;
}

// The labels and ids of the menu's top-level items (separators have none),
// and whether each can be chosen.
void ReadLabels(GVariant* layout, std::vector<std::string>* labels, std::vector<gint32>* ids,
                std::vector<bool>* enabled) {
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        gint32 id = 0;
        GVariant* props = nullptr;
        g_variant_get_child(child, 0, "i", &id);
        props = g_variant_get_child_value(child, 1);
        const gchar* label = nullptr;
        gboolean sensitive = TRUE; // the protocol leaves the default out
        g_variant_lookup(props, "enabled", "b", &sensitive);
        if (g_variant_lookup(props, "label", "&s", &label) && label && *label) {
            labels->push_back(label);
            ids->push_back(id);
            enabled->push_back(sensitive);
        }
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
}

TEST(StatusItemTest, WithoutAWatcherTheMenuStripIsAskedFor) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    gPrefs.DockIconHidden = 1;
    gMenuStripRequested = false;
    ASSERT_EQ(InstallStatusItem(), noErr);
    EXPECT_TRUE(gMenuStripRequested);
    EXPECT_FALSE(gStatusItemShown);
    gPrefs.DockIconHidden = 0;
}

TEST(StatusItemTest, TheItemRegistersWithTheWatcherAndItsMenuRunsQuit) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kStatusNotifierWatcherXml, nullptr);
    GDBusInterfaceVTable vtable = {WatcherCall, WatcherProperty, nullptr, {}};
    guint object = g_dbus_connection_register_object(
        bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    ASSERT_NE(object, 0u);
    bool owned = false;
    guint name = g_bus_own_name_on_connection(
        bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; },
        nullptr, &owned, nullptr);
    ASSERT_TRUE(PXTestWaitFor([&] { return owned; }));

    gPrefs.DockIconHidden = 1;
    gMenuStripRequested = false;
    ASSERT_EQ(InstallStatusItem(), noErr);
    EXPECT_TRUE(gStatusItemShown);
    EXPECT_FALSE(gMenuStripRequested);
    ASSERT_TRUE(PXTestWaitFor([] { return !gRegistered.empty(); }));

    // The item's object: the registered service is a bus name or a path.
    Registration item = gRegistered.front();
    std::string service = item.service[0] == '/' ? item.sender : item.service;
    std::string itemPath = item.service[0] == '/' ? item.service : "/StatusNotifierItem";
    GVariant* menuPath = Call(bus, service, itemPath, "org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
    ASSERT_NE(menuPath, nullptr);
    GVariant* boxed = g_variant_get_child_value(menuPath, 0);
    GVariant* pathValue = g_variant_get_variant(boxed);
    std::string path = g_variant_get_string(pathValue, nullptr);
    g_variant_unref(pathValue);
    g_variant_unref(boxed);
    g_variant_unref(menuPath);

    std::vector<std::string> labels;
    std::vector<gint32> ids;
    std::vector<bool> enabled;
    const gchar* wanted[] = {"label", "enabled", nullptr};
    ASSERT_TRUE(PXTestWaitFor([&] {
        GVariant* layout = Call(bus, service, path, "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii^as)", 0, -1, wanted));
        labels.clear();
        ids.clear();
        enabled.clear();
        if (layout) {
            ReadLabels(layout, &labels, &ids, &enabled);
            g_variant_unref(layout);
        }
        return labels.size() == 2;
    }));
    EXPECT_EQ(labels[0], "Preferences…");
    EXPECT_EQ(labels[1].rfind("Quit ", 0), 0u) << labels[1];
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}))
        << "Preferences is off while its window cannot be shown";

    gQuitRequested = false;
    GVariant* done = Call(bus, service, path, "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", ids[1], "clicked", g_variant_new_int32(0), 0u));
    if (done)
        g_variant_unref(done);
    EXPECT_TRUE(PXTestWaitFor([] { return gQuitRequested != 0; }));
    gQuitRequested = false;
    gPrefs.DockIconHidden = 0;

    g_bus_unown_name(name);
    g_dbus_connection_unregister_object(bus, object);
    g_dbus_node_info_unref(node);
    g_object_unref(bus);
}

} // namespace
