#include "FakeDesktop.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr char kName[] = "org.freedesktop.FileManager1";
constexpr char kPath[] = "/org/freedesktop/FileManager1";
constexpr char kInterfaceXML[] = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;

} // namespace

struct FakeFileManager::State {
    bool refuses = false;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool started = false, owned = false;
    std::vector<Call> calls;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;

    static void MethodCalled(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<State*>(data);
        Call call;
        call.method = method;
        const gchar** uris = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
        for (const gchar** u = uris; u && *u; ++u)
            call.uris.push_back(*u);
        call.startupId = startup ? startup : "";
        g_free(uris);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->calls.push_back(call);
        }
        if (self->refuses)
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.Failed", "refused by the test");
        else
            g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    bool Own(GDBusConnection* connection) {
        static const GDBusInterfaceVTable vtable = {MethodCalled, nullptr, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXML, nullptr);
        guint id = node ? g_dbus_connection_register_object(connection, kPath, node->interfaces[0],
                                                            &vtable, this, nullptr, nullptr)
                        : 0;
        if (node)
            g_dbus_node_info_unref(node);
        if (!id)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", kName, kDoNotQueue), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        guint32 answer = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
        }
        return answer == kPrimaryOwner;
    }

    void Run() {
        g_main_context_push_thread_default(context);
        // A connection of its own, so that the test's calls on the shared one
        // are answered here while the test waits for the reply.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* connection =
            address ? g_dbus_connection_new_for_address_sync(
                          address,
                          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
        g_free(address);
        bool ok = connection && Own(connection);
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
            owned = ok;
        }
        changed.notify_all();
        if (ok)
            g_main_loop_run(loop);
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
    }
};

FakeFileManager::FakeFileManager(bool refuses) : state_(std::make_unique<State>()) {
    state_->refuses = refuses;
    state_->context = g_main_context_new();
    state_->loop = g_main_loop_new(state_->context, FALSE);
    state_->thread = std::thread([s = state_.get()] { s->Run(); });
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(10), [this] { return state_->started; });
}

FakeFileManager::~FakeFileManager() {
    g_main_context_invoke(
        state_->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop);
    state_->thread.join();
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

bool FakeFileManager::Running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->owned;
}

std::vector<FakeFileManager::Call> FakeFileManager::Calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

bool FileManagerServiceAvailable() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    bool found = false;
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply)
            continue;
        const gchar** names = nullptr;
        g_variant_get(reply, "(^a&s)", &names);
        for (const gchar** n = names; n && *n; ++n)
            found = found || g_strcmp0(*n, kName) == 0;
        g_free(names);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return found;
}

void SetDefaultFolderApplication(const std::string& exec) {
    namespace fs = std::filesystem;
    const char* data = getenv("XDG_DATA_HOME");
    const char* config = getenv("XDG_CONFIG_HOME");
    fs::path applications = fs::path(data ? data : "") / "applications";
    fs::create_directories(applications);
    fs::create_directories(config ? config : "");
    std::ofstream(applications / "pelorix-test-folders.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test folders\nExec=" << exec
        << "\nMimeType=inode/directory;\nNoDisplay=true\n";
    std::ofstream(fs::path(config ? config : "") / "mimeapps.list")
        << "[Default Applications]\ninode/directory=pelorix-test-folders.desktop\n";
}
