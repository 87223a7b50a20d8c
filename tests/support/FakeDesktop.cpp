/*
 * Plays a file manager, a global menu registrar and a screen saver on the session bus. Each fake
 * keeps a State whose FakeBusService owns the bus name on a thread of its own; calls arrive there
 * through a handler, which records them under the State's mutex, and the test's thread reads the
 * records under the same mutex. The service is the last member of each State, so it is destroyed
 * first and its thread is joined before the data its handler uses goes away. Two further helpers
 * look for a file manager on the bus and set the default application for folders.
 */
#include "FakeDesktop.h"

#include "ExportedMenus.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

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
constexpr char kRegistrarName[] = "com.canonical.AppMenu.Registrar";
constexpr char kRegistrarPath[] = "/com/canonical/AppMenu/Registrar";
constexpr char kRegistrarXML[] = R"(<node>
  <interface name="com.canonical.AppMenu.Registrar">
    <method name="RegisterWindow"><arg type="u" direction="in"/><arg type="o" direction="in"/></method>
    <method name="UnregisterWindow"><arg type="u" direction="in"/></method>
  </interface>
</node>)";
// With this flag a name that is already taken gets a refusal at once instead of a place in the
// queue, so an answer of 1 is the only one that means the name is ours.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;

} // namespace

// A service that owns a name on the session bus with one object, on a thread
// and a connection of its own, so that the test's calls on the shared
// connection are answered here while the test waits for the reply.
class FakeBusService {
public:
    using Handler =
        std::function<void(GDBusConnection* connection, const gchar* sender, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation)>;
    // Makes the context and the loop before the thread that uses them, then waits until Run has
    // said how its attempt went, or ten seconds at most; after that Owned tells the result. The
    // three strings are kept as bare pointers and must outlive the service.
    FakeBusService(const char* name, const char* path, const char* xml, Handler handler)
        : name_(name), path_(path), xml_(xml), handler_(std::move(handler)) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_; });
    }
    // While the loop runs, the quit is queued on its context and carried out by the service's
    // thread. When Run has already returned because the name was not obtained, nothing holds the
    // context and the quit simply runs here. The join comes before the references are dropped,
    // since the thread uses both objects until it ends.
    ~FakeBusService() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    bool Owned() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return owned_;
    }
    // Emits a signal of the service's object (takes the parameters).
    void Emit(const char* interface, const char* signal, GVariant* parameters) {
        // No destination is given, so the signal goes to whoever subscribed to it. The flush holds
        // the caller until the signal has been written out to the bus.
        g_dbus_connection_emit_signal(connection_, nullptr, path_, interface, signal, parameters,
                                      nullptr);
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

private:
    static void MethodCalled(GDBusConnection* connection, const gchar* sender, const gchar*,
                             const gchar*, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data) {
        static_cast<FakeBusService*>(data)->handler_(connection, sender, method, parameters,
                                                     invocation);
    }

    // Puts the object on the connection before asking for the name, so that a caller who finds the
    // name finds the object behind it too. False when the description cannot be parsed, the object
    // cannot be registered or the name belongs to someone else.
    bool Own(GDBusConnection* connection) {
        static const GDBusInterfaceVTable vtable = {MethodCalled, nullptr, nullptr, {}};
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml_, nullptr);
        guint id = node ? g_dbus_connection_register_object(connection, path_, node->interfaces[0],
                                                            &vtable, this, nullptr, nullptr)
                        : 0;
        // The registration holds its own reference to the interface description, so the node can
        // go now.
        if (node)
            g_dbus_node_info_unref(node);
        if (!id)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name_, kDoNotQueue), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        guint32 answer = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
        }
        return answer == kPrimaryOwner;
    }

    void Run() {
        // GDBus delivers an object's calls to the context that was the thread's default when the
        // object was registered, so this has to come before Own; otherwise the calls would wait on
        // a loop that this thread does not run.
        g_main_context_push_thread_default(context_);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* connection =
            address ? g_dbus_connection_new_for_address_sync(
                          address,
                          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
        g_free(address);
        connection_ = connection;
        bool ok = connection && Own(connection);
        {
            // started_ is set after a failure too, so that without a bus the constructor returns
            // at once instead of waiting out its ten seconds. connection_ is stored before this
            // lock, which makes it visible to the thread that waits in the constructor.
            std::lock_guard<std::mutex> lock(mutex_);
            started_ = true;
            owned_ = ok;
        }
        changed_.notify_all();
        if (ok)
            g_main_loop_run(loop_);
        // Closing the connection makes the bus give up the name, so a later fake can own it.
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context_);
    }

    const char* name_;
    const char* path_;
    const char* xml_;
    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false, owned_ = false;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr; // the service thread's, while it runs
    std::thread thread_;
};

struct FakeFileManager::State {
    bool refuses = false;
    mutable std::mutex mutex;
    std::vector<Call> calls;
    std::unique_ptr<FakeBusService> service;

    // Runs on the service's thread for the three methods alike, since they take the same
    // arguments: a list of addresses and a startup id.
    void Called(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
        Call call;
        call.method = method;
        const gchar** uris = nullptr;
        const gchar* startup = nullptr;
        // Only the array is allocated here; its strings belong to parameters. They are therefore
        // copied into the call, and g_free releases the array alone.
        g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
        for (const gchar** u = uris; u && *u; ++u)
            call.uris.push_back(*u);
        call.startupId = startup ? startup : "";
        g_free(uris);
        {
            // The call is recorded before it is answered, so a test that has its reply already
            // finds the call in Calls.
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(call);
        }
        if (refuses)
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.Failed", "refused by the test");
        else
            g_dbus_method_invocation_return_value(invocation, nullptr);
    }
};

FakeFileManager::FakeFileManager(bool refuses) : state_(std::make_unique<State>()) {
    // Set before the service starts, because Called reads it without the lock.
    state_->refuses = refuses;
    state_->service = std::make_unique<FakeBusService>(
        kName, kPath, kInterfaceXML,
        [s = state_.get()](GDBusConnection*, const gchar*, const gchar* method, GVariant* p,
                           GDBusMethodInvocation* invocation) {
            s->Called(method, p, invocation);
        });
}

FakeFileManager::~FakeFileManager() = default;

bool FakeFileManager::Running() const {
    return state_->service->Owned();
}

// ---- The global menu's registrar ----

struct FakeMenuRegistrar::State {
    // One window's menu being read back from the program that registered
    // it. The program may register its window before its menu object is on
    // the bus, so an empty answer is asked again, as a panel would on the
    // menu's next update, until the deadline. Every read is asynchronous on
    // the service's own loop: a program that stops answering never holds the
    // registrar (or the test that owns it) up.
    struct LabelRead {
        State* state;
        // A position rather than a pointer, since the vector of registrations may move its
        // elements as it grows.
        size_t index;
        GDBusConnection* connection;
        // The caller's own bus name and the menu's path, copied because the answer to
        // RegisterWindow ends the life of the originals.
        std::string sender, path;
        gint64 deadline;
    };
    static constexpr int kReadTimeoutMs = 2000;
    static constexpr guint kRetryMs = 100;
    // In microseconds, as the monotonic clock counts. The deadline is checked only when a read
    // ends without labels: an answer just before 30 s still earns a retry 100 ms later, which may
    // take its full 2 s, so a silent program is given up after about 32.1 s.
    static constexpr gint64 kReadForUs = 30 * G_USEC_PER_SEC;

    mutable std::mutex mutex;
    std::vector<Registration> registrations;
    // Held by pointer, so the address handed to a pending call or timer stays valid when the
    // vector grows.
    std::vector<std::unique_ptr<LabelRead>> reads; // outlive the service's loop
    std::unique_ptr<FakeBusService> service;

    // The labels of the exported menu's top level, from a GetLayout reply.
    static std::vector<std::string> TopLabels(GVariant* reply) {
        // Stays empty both for a reply that is no layout and for a menu without labels; Answered
        // treats the two alike and asks again. Separators have no label and are left out.
        std::vector<std::string> labels;
        PXTestMenuEntry root;
        if (PXTestMenuFromLayout(reply, &root))
            for (const PXTestMenuEntry& entry : root.children)
                if (!entry.label.empty())
                    labels.push_back(entry.label);
        return labels;
    }

    static void Ask(LabelRead* read) {
        // Depth 1 brings the root and its direct children only, and of their properties just the
        // label.
        const gchar* properties[] = {"label", nullptr};
        g_dbus_connection_call(read->connection, read->sender.c_str(), read->path.c_str(),
                               "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii^as)", 0, 1, properties), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, nullptr, Answered, read);
    }

    static gboolean AskAgain(gpointer data) {
        Ask(static_cast<LabelRead*>(data));
        return G_SOURCE_REMOVE;
    }

    // Ends each read in one of three ways: labels are stored with the registration, a passed
    // deadline gives up, and otherwise a timer asks once more. An error or a time-out gives a null
    // reply and so counts as no labels yet.
    static void Answered(GObject* source, GAsyncResult* result, gpointer data) {
        auto* read = static_cast<LabelRead*>(data);
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        std::vector<std::string> labels;
        if (reply) {
            labels = TopLabels(reply);
            g_variant_unref(reply);
        }
        if (!labels.empty()) {
            std::lock_guard<std::mutex> lock(read->state->mutex);
            read->state->registrations[read->index].topLabels = labels;
            return;
        }
        if (g_get_monotonic_time() >= read->deadline)
            return;
        // g_timeout_add would put the timer on the global default context, which this thread does
        // not run, so the source is attached to the service's context by hand. That context then
        // keeps its own reference.
        GSource* retry = g_timeout_source_new(kRetryMs);
        g_source_set_callback(retry, AskAgain, read, nullptr);
        g_source_attach(retry, g_main_context_get_thread_default());
        g_source_unref(retry);
    }

    void Called(GDBusConnection* connection, const gchar* sender, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation) {
        // UnregisterWindow gets an empty answer and changes nothing, so the list still holds
        // windows that have gone.
        if (g_strcmp0(method, "RegisterWindow") != 0) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        guint32 window = 0;
        const gchar* path = nullptr;
        g_variant_get(parameters, "(u&o)", &window, &path);
        // Answering the call releases the invocation, and with it the strings path and sender
        // point to, so both are copied first.
        std::string where = path ? path : "";
        std::string from = sender ? sender : "";
        // Answered before the menu is asked for: a program that waits for this reply could not
        // serve its menu until it came.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        size_t index;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The third window registered gets index 2, which stays right because registrations
            // are only ever appended. Its labels remain empty until a read brings them.
            index = registrations.size();
            registrations.push_back(Registration{window, where, {}});
        }
        // Needs no lock, since only the service's thread touches reads while the service lives.
        reads.push_back(std::make_unique<LabelRead>(
            LabelRead{this, index, connection, from, where, g_get_monotonic_time() + kReadForUs}));
        Ask(reads.back().get());
    }
};

FakeMenuRegistrar::FakeMenuRegistrar() : state_(std::make_unique<State>()) {
    state_->service = std::make_unique<FakeBusService>(
        kRegistrarName, kRegistrarPath, kRegistrarXML,
        [s = state_.get()](GDBusConnection* c, const gchar* sender, const gchar* method,
                           GVariant* p, GDBusMethodInvocation* invocation) {
            s->Called(c, sender, method, p, invocation);
        });
}

FakeMenuRegistrar::~FakeMenuRegistrar() = default;

bool FakeMenuRegistrar::Running() const {
    return state_->service->Owned();
}

std::vector<FakeMenuRegistrar::Registration> FakeMenuRegistrar::Registrations() const {
    // The caller gets a copy, as the service's thread may add a window or fill in labels at the
    // next moment.
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->registrations;
}

// ---- A screen saver ----

namespace {

// The process behind a bus name; 0 when the bus does not say.
pid_t SenderPid(GDBusConnection* connection, const gchar* sender) {
    // Blocking inside a handler works here because GDBus receives the reply on its worker thread
    // and not through this loop.
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply)
        return 0;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid_t(pid);
}

} // namespace

struct FakeScreenSaver::State {
    // The service keeps bare pointers into name, path and xml, so they live here, beside it, and
    // are not changed once it is made.
    std::string name, path, interface, xml;
    mutable std::mutex mutex;
    bool active = false;
    int calls = 0;
    std::unique_ptr<FakeBusService> service;

    // Only this test's own questions are counted: programs of the tests
    // running beside it watch the screen saver on the same bus and ask too.
    void Called(GDBusConnection* connection, const gchar* sender, const gchar* method,
                GDBusMethodInvocation* invocation) {
        // The fake runs in the test's own process, so the test's questions carry this process's
        // id. The bus is asked before the lock is taken, so that SetActive and Calls need not wait
        // for its answer.
        const bool ours = SenderPid(connection, sender) == getpid();
        std::lock_guard<std::mutex> lock(mutex);
        calls += ours;
        if (g_strcmp0(method, "GetActive") == 0)
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", active));
        else
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.UnknownMethod", "not offered");
    }
};

FakeScreenSaver::FakeScreenSaver(const std::string& name, const std::string& path,
                                 const std::string& interface, bool active)
    : state_(std::make_unique<State>()) {
    state_->name = name;
    state_->path = path;
    state_->interface = interface;
    // The state is complete before the service is made, as a question may arrive while the
    // constructor is still waiting for the thread.
    state_->active = active;
    state_->xml = "<node><interface name=\"" + interface +
                  "\"><method name=\"GetActive\"><arg type=\"b\" direction=\"out\"/></method>"
                  "<signal name=\"ActiveChanged\"><arg type=\"b\"/></signal></interface></node>";
    state_->service = std::make_unique<FakeBusService>(
        state_->name.c_str(), state_->path.c_str(), state_->xml.c_str(),
        [s = state_.get()](GDBusConnection* c, const gchar* sender, const gchar* method, GVariant*,
                           GDBusMethodInvocation* invocation) {
            s->Called(c, sender, method, invocation);
        });
}

FakeScreenSaver::~FakeScreenSaver() = default;

bool FakeScreenSaver::Running() const {
    return state_->service->Owned();
}

// Stores the new state before telling of it, so a listener that reacts to the signal by calling
// GetActive gets the same value. The lock covers the store alone and is free again when the signal
// goes out.
void FakeScreenSaver::SetActive(bool active) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->active = active;
    }
    state_->service->Emit(state_->interface.c_str(), "ActiveChanged", g_variant_new("(b)", active));
}

int FakeScreenSaver::Calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

std::vector<FakeFileManager::Call> FakeFileManager::Calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

// Takes the name of a bus method that needs no arguments and returns a list of strings, such as
// ListNames. The result is empty when the bus cannot be reached or the call fails.
std::vector<std::string> PXTestSessionBusNames(const char* method) {
    std::vector<std::string> found;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return found;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) {
        const gchar** names = nullptr;
        g_variant_get(reply, "(^a&s)", &names);
        for (const gchar** n = names; n && *n; ++n)
            found.push_back(*n);
        g_free(names);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return found;
}

// Counts a file manager that is running as well as one that the bus could start on demand. A
// running FakeFileManager counts too, since it owns the same name.
bool FileManagerServiceAvailable() {
    for (const char* method : {"ListNames", "ListActivatableNames"})
        for (const std::string& name : PXTestSessionBusNames(method))
            if (name == kName)
                return true;
    return false;
}

// Writes a desktop entry for the command and names it the default for folders, replacing what both
// files held. The two XDG variables must therefore point to the test's own directories. The
// command is written unchanged: "show %u" becomes "Exec=show %u". Both streams are temporaries, so
// each file is closed at the end of its statement and can be read as soon as this returns.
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
