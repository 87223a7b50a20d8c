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
#include "support/ExportedMenus.h"
#include "support/StatusNotifierWatcherXml.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <string>
#include <vector>

namespace {

// Plays the watcher's part on the session bus, then reads and clicks the item's menu as a panel
// would. WatcherCall stores registrations in gRegistered, from which FindMenu works out the bus
// name and menu path. ReadMenu fetches the entries there, and Choose clicks one of them by label,
// so the three must be called in that order. Clicks take effect through the main loop, which is
// why the test waits for each result instead of checking at once.
struct Registration {
    std::string sender, service;
};
std::vector<Registration> gRegistered;

void WatcherCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                 const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                 gpointer) {
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        // "&s" only borrows the string from parameters; the Registration makes its own copies,
        // which outlive the call.
        g_variant_get(parameters, "(&s)", &service);
        gRegistered.push_back({sender, service});
    }
    // Other methods are answered too, with an empty reply, so that a caller does not wait for its
    // timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* WatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError**, gpointer) {
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0)
        return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0)
        return g_variant_new_int32(0);
    // Any other property reads as an empty string array; with length 0 the null pointer is not
    // followed.
    return g_variant_new_strv(nullptr, 0);
}

TEST(StatusItemTest, WithoutAWatcherTheMenuStripIsAskedFor) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    gPrefs.DockIconHidden = 1;
    gMenuStripRequested = false;
    ASSERT_EQ(InstallStatusItem(), noErr);
    EXPECT_TRUE(gMenuStripRequested);
    EXPECT_FALSE(gStatusItemShown);
    // gPrefs is shared by the whole process and this test has no fixture to put the value back.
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
        // The third entry is null because no property can be set from outside. GIO copies the
        // table, so a local one is enough.
        GDBusInterfaceVTable vtable = {WatcherCall, WatcherProperty, nullptr, {}};
        // The object is exported before the name is requested, so whoever sees the name appear can
        // already call it.
        object_ =
            g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node_->interfaces[0],
                                              &vtable, nullptr, nullptr, nullptr);
        ASSERT_NE(object_, 0u);
        bool owned = false;
        name_ = g_bus_own_name_on_connection(
            bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; },
            nullptr, &owned, nullptr);
        // The name is granted through a callback from the main loop, which writes to the local
        // owned; SetUp must not return before that has happened.
        ASSERT_TRUE(PXTestWaitFor([&] { return owned; }));
        gPrefs.DockIconHidden = 1;
    }
    // Each handle is tested before it is released, because an assertion in SetUp may have ended it
    // halfway. The connection goes last, as the name and the object are released through it.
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
        // An item may register with a bus name or with an object path. A leading slash means a
        // path, and the sender is then the bus name: sender ":1.42" with "/a/Item" gives those two
        // as they are, while service "org.x.Item" is used as the name with the default path
        // "/StatusNotifierItem".
        service_ = item.service[0] == '/' ? item.sender : item.service;
        std::string itemPath = item.service[0] == '/' ? item.service : "/StatusNotifierItem";
        GVariant* menuPath =
            PXTestBusCall(bus_, service_, itemPath, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
        ASSERT_NE(menuPath, nullptr);
        // Get answers with a tuple holding a variant that holds the path, so it is unpacked in two
        // steps. Each step returns a reference of its own to release, and path_ copies the text
        // before pathValue goes.
        GVariant* boxed = g_variant_get_child_value(menuPath, 0);
        GVariant* pathValue = g_variant_get_variant(boxed);
        path_ = g_variant_get_string(pathValue, nullptr);
        g_variant_unref(pathValue);
        g_variant_unref(boxed);
        g_variant_unref(menuPath);
    }

    // Waits until the menu holds count labelled items and reads them.
    bool ReadMenu(size_t count) {
        // Each try starts with an empty list, so entries of a half-built menu are not counted
        // twice. Entries without a label, such as separators, are skipped, and submenus are not
        // searched. After a timeout items_ keeps the last reading, whose size the test prints.
        return PXTestWaitFor([&] {
            PXTestMenuEntry root;
            items_.clear();
            if (PXTestReadExportedMenu(bus_, service_, path_, &root))
                for (const PXTestMenuEntry& item : root.children)
                    if (!item.label.empty())
                        items_.push_back(item);
            return items_.size() == count;
        });
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const PXTestMenuEntry& item : items_)
            labels.push_back(item.label);
        return labels;
    }

    void Choose(const std::string& label) {
        // Looks in the entries of the last ReadMenu, whose ids are the ones sent back in the
        // click.
        auto at = std::find_if(items_.begin(), items_.end(),
                               [&](const PXTestMenuEntry& item) { return item.label == label; });
        // A failed assertion leaves only Choose; the calling test goes on.
        ASSERT_NE(at, items_.end()) << label;
        EXPECT_TRUE(PXTestClickExportedEntry(bus_, service_, path_, at->id)) << label;
    }

    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    guint object_ = 0, name_ = 0;
    std::string service_, path_;
    std::vector<PXTestMenuEntry> items_; // the labelled ones of the top level
};

TEST_F(StatusMenuTest, TheItemRegistersAndItsMenuOffersTheMainCommandsThatAct) {
    TPelorixApp app;
    ASSERT_EQ(MakeMenuBar(), noErr);
    gMenuStripRequested = false;
    ASSERT_EQ(InstallStatusItem(), noErr);
    EXPECT_TRUE(gStatusItemShown);
    EXPECT_FALSE(gMenuStripRequested);
    // A fatal failure inside FindMenu would only end that function, so it is checked here before
    // its paths are used.
    ASSERT_NO_FATAL_FAILURE(FindMenu());
    ASSERT_TRUE(ReadMenu(6)) << items_.size() << " items";
    const std::vector<std::string> labels = Labels();
    const std::vector<std::string> fixed = {"About Pelorix", "Preferences…", "New Dock",
                                            "Open Dock…", "Save All"};
    // ReadMenu(6) has succeeded, so taking five labels and then labels[5] stays within the vector.
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 5), fixed);
    EXPECT_EQ(labels[5].rfind("Quit ", 0), 0u) << labels[5];
    for (const PXTestMenuEntry& item : items_)
        EXPECT_TRUE(item.enabled) << item.label;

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
    // Marked as changed by hand, so that the flag going back to false shows that Save All reached
    // this dock.
    ASSERT_EQ(SetDockDirty(made, true), noErr);
    Choose("Save All");
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*made)->dirty; })) << "Save All left the dock unsaved";

    // Open Dock asks for a dock file (the test cancels).
    std::string prompt;
    // The lambda captures nothing, as a plain function pointer is needed; prompt travels through
    // context instead. Returning false stands for a cancelled dialog, so no file has to be
    // supplied.
    PXSetChooseObjectResponder(
        [](const char* message, const FSRef*, Boolean, FSRef*, void* context) {
            *static_cast<std::string*>(context) = message;
            return false;
        },
        &prompt);
    Choose("Open Dock…");
    EXPECT_TRUE(PXTestWaitFor([&] { return !prompt.empty(); })) << "no open dialog";

    // Cleared first, so that only the Quit click can satisfy the wait.
    gQuitRequested = false;
    Choose(labels[5]);
    EXPECT_TRUE(PXTestWaitFor([] { return gQuitRequested != 0; }));
}

} // namespace
