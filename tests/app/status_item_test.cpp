// The status item on the session bus: with a StatusNotifierWatcher there (the
// test owns org.kde.StatusNotifierWatcher and records the items registered
// with it) the item registers, its exported menu (com.canonical.dbusmenu)
// holds About, New Dock, Open Dock, Save All, Preferences and Quit, and its
// items act; without a watcher the menu strip is asked for instead.
#include "../model/ModelFixture.h"
#include "app/DockApp.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXStatusItem.h"
#include "foundation/PXGlobals.h"
#include "model/PXDockFiles.h"
#include "platform/ui/ChooseDialog.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXPrefsWindow.h"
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

// The item's menu as the panel reads it, through its exported dbusmenu.
class StatusMenuTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(bus_, nullptr);
        node_ = g_dbus_node_info_new_for_xml(kStatusNotifierWatcherXml, nullptr);
        GDBusInterfaceVTable vtable = {WatcherCall, WatcherProperty, nullptr, {}};
        object_ =
            g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node_->interfaces[0],
                                              &vtable, nullptr, nullptr, nullptr);
        ASSERT_NE(object_, 0u);
        bool owned = false;
        name_ = g_bus_own_name_on_connection(
            bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; },
            nullptr, &owned, nullptr);
        ASSERT_TRUE(PXTestWaitFor([&] { return owned; }));
        gPrefs.DockIconHidden = 1;
    }
    void TearDown() override {
        gQuitRequested = false;
        gPrefs.DockIconHidden = 0;
        PXSetChooseObjectResponder(nullptr, nullptr);
        DisposeMenuBar();
        if (name_)
            g_bus_unown_name(name_);
        if (object_)
            g_dbus_connection_unregister_object(bus_, object_);
        if (node_)
            g_dbus_node_info_unref(node_);
        if (bus_)
            g_object_unref(bus_);
        ModelTest::TearDown();
    }

    // Finds the item's menu object from the item the watcher registered.
    void FindMenu() {
        ASSERT_TRUE(PXTestWaitFor([] { return !gRegistered.empty(); }));
        Registration item = gRegistered.front();
        service_ = item.service[0] == '/' ? item.sender : item.service;
        std::string itemPath = item.service[0] == '/' ? item.service : "/StatusNotifierItem";
        GVariant* menuPath =
            Call(bus_, service_, itemPath, "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
        ASSERT_NE(menuPath, nullptr);
        GVariant* boxed = g_variant_get_child_value(menuPath, 0);
        GVariant* pathValue = g_variant_get_variant(boxed);
        path_ = g_variant_get_string(pathValue, nullptr);
        g_variant_unref(pathValue);
        g_variant_unref(boxed);
        g_variant_unref(menuPath);
    }

    // Waits until the menu holds count labelled items and reads them.
    bool ReadMenu(size_t count) {
        const gchar* wanted[] = {"label", "enabled", nullptr};
        return PXTestWaitFor([&] {
            GVariant* layout = Call(bus_, service_, path_, "com.canonical.dbusmenu", "GetLayout",
                                    g_variant_new("(ii^as)", 0, -1, wanted));
            labels_.clear();
            ids_.clear();
            enabled_.clear();
            if (layout) {
                ReadLabels(layout, &labels_, &ids_, &enabled_);
                g_variant_unref(layout);
            }
            return labels_.size() == count;
        });
    }

    void Choose(const std::string& label) {
        auto at = std::find(labels_.begin(), labels_.end(), label);
        ASSERT_NE(at, labels_.end()) << label;
        GVariant* done = Call(bus_, service_, path_, "com.canonical.dbusmenu", "Event",
                              g_variant_new("(isvu)", ids_[at - labels_.begin()], "clicked",
                                            g_variant_new_int32(0), 0u));
        if (done)
            g_variant_unref(done);
    }

    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    guint object_ = 0, name_ = 0;
    std::string service_, path_;
    std::vector<std::string> labels_;
    std::vector<gint32> ids_;
    std::vector<bool> enabled_;
};

TEST_F(StatusMenuTest, TheItemRegistersAndItsMenuOffersTheMainCommandsThatAct) {
    TPelorixApp app;
    ASSERT_EQ(MakeMenuBar(), noErr);
    gMenuStripRequested = false;
    ASSERT_EQ(InstallStatusItem(), noErr);
    EXPECT_TRUE(gStatusItemShown);
    EXPECT_FALSE(gMenuStripRequested);
    ASSERT_NO_FATAL_FAILURE(FindMenu());
    ASSERT_TRUE(ReadMenu(6)) << labels_.size() << " items";
    const std::vector<std::string> fixed = {"About Pelorix", "Preferences…", "New Dock",
                                            "Open Dock…", "Save All"};
    EXPECT_EQ(std::vector<std::string>(labels_.begin(), labels_.begin() + 5), fixed);
    EXPECT_EQ(labels_[5].rfind("Quit ", 0), 0u) << labels_[5];
    EXPECT_EQ(enabled_, (std::vector<bool>{true, true, true, true, true, true}));

    // Preferences opens the preferences window.
    Choose("Preferences…");
    EXPECT_TRUE(PXTestWaitFor([] { return TPrefsWindow::Get() != nullptr; }))
        << "no preferences window";
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->AttemptClose();

    // New Dock makes a dock, which Save All then writes.
    const SInt16 docks = CountDocks();
    Choose("New Dock");
    ASSERT_TRUE(PXTestWaitFor([&] { return CountDocks() == docks + 1; })) << "no new dock";
    DockHandle made = GetIndDock(CountDocks());
    ASSERT_EQ(SetDockDirty(made, true), noErr);
    Choose("Save All");
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*made)->dirty; })) << "Save All left the dock unsaved";

    // Open Dock asks for a dock file (the test cancels).
    std::string prompt;
    PXSetChooseObjectResponder(
        [](const char* message, const FSRef*, Boolean, FSRef*, void* context) {
            *static_cast<std::string*>(context) = message;
            return false;
        },
        &prompt);
    Choose("Open Dock…");
    EXPECT_TRUE(PXTestWaitFor([&] { return !prompt.empty(); })) << "no open dialog";

    gQuitRequested = false;
    Choose(labels_[5]);
    EXPECT_TRUE(PXTestWaitFor([] { return gQuitRequested != 0; }));
}

} // namespace
