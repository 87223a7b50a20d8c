// The screen saver's state, followed by its own signals: each known screen
// saver service is watched on the session bus; when one appears it is asked
// once, without waiting for the answer, and from then on its ActiveChanged
// signal keeps the answer. Asking the state is a read of what was last heard,
// so the loop's frequent questions never reach the bus.
#include "platform/desktop/Desktop.h"

#include "platform/events/Events.h"

#include <gio/gio.h>

#include <array>

namespace {

constexpr int kAskTimeoutMs = 2000;

// One screen saver the desktop may run: its bus name and interface, and the
// object paths it answers on, in the order they are tried.
struct ScreenSaverService {
    const char* name;
    const char* interface;
    std::array<const char*, 2> paths;
};

const ScreenSaverService kServices[] = {
    {"org.freedesktop.ScreenSaver",
     "org.freedesktop.ScreenSaver",
     {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}},
    {"org.gnome.ScreenSaver", "org.gnome.ScreenSaver", {"/org/gnome/ScreenSaver", nullptr}},
    {"org.mate.ScreenSaver", "org.mate.ScreenSaver", {"/org/mate/ScreenSaver", nullptr}},
};
constexpr size_t kServiceCount = sizeof kServices / sizeof kServices[0];

// What is known of one service. `heard` counts the signals and appearances,
// so that an answer to a question asked before the latest of them is stale.
struct Followed {
    const ScreenSaverService* service = nullptr;
    bool present = false;
    bool active = false;
    unsigned heard = 0;
};

std::array<Followed, kServiceCount> gFollowed;
bool gFollowing = false;

bool AnyActive() {
    for (const Followed& f : gFollowed)
        if (f.present && f.active)
            return true;
    return false;
}

// Stores a service's state; a change of the whole answer wakes the loop, so
// the idle pass sees it at once.
void Store(Followed* f, bool active) {
    const bool before = AnyActive();
    f->active = active;
    if (AnyActive() != before)
        PXWakeEventLoop();
}

// A question in flight: the service, the path index asked and what had been
// heard when it was asked.
struct Question {
    Followed* followed;
    size_t path;
    unsigned heard;
};

void Ask(GDBusConnection* bus, Followed* f, size_t path);

void Answered(GObject* source, GAsyncResult* result, gpointer data) {
    Question* q = static_cast<Question*>(data);
    GDBusConnection* bus = G_DBUS_CONNECTION(source);
    GVariant* reply = g_dbus_connection_call_finish(bus, result, nullptr);
    Followed* f = q->followed;
    const bool current = q->heard == f->heard && f->present;
    if (reply) {
        gboolean value = FALSE;
        g_variant_get(reply, "(b)", &value);
        g_variant_unref(reply);
        if (current)
            Store(f, value);
    } else if (current && q->path + 1 < f->service->paths.size() &&
               f->service->paths[q->path + 1]) {
        Ask(bus, f, q->path + 1);
    }
    delete q;
}

void Ask(GDBusConnection* bus, Followed* f, size_t path) {
    g_dbus_connection_call(bus, f->service->name, f->service->paths[path], f->service->interface,
                           "GetActive", nullptr, G_VARIANT_TYPE("(b)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kAskTimeoutMs, nullptr, Answered,
                           new Question{f, path, f->heard});
}

void Appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    Followed* f = static_cast<Followed*>(data);
    f->present = true;
    ++f->heard;
    Ask(bus, f, 0);
}

void Vanished(GDBusConnection*, const gchar*, gpointer data) {
    Followed* f = static_cast<Followed*>(data);
    f->present = false;
    ++f->heard;
    Store(f, false);
}

void ActiveChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
        return;
    Followed* f = static_cast<Followed*>(data);
    gboolean value = FALSE;
    g_variant_get(parameters, "(b)", &value);
    ++f->heard;
    Store(f, value);
}

void Follow(GDBusConnection* bus, Followed* f) {
    g_dbus_connection_signal_subscribe(bus, f->service->name, f->service->interface,
                                       "ActiveChanged", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       ActiveChanged, f, nullptr);
    g_bus_watch_name_on_connection(bus, f->service->name, G_BUS_NAME_WATCHER_FLAGS_NONE, Appeared,
                                   Vanished, f, nullptr);
}

} // namespace

void PXDesktopFollowScreenSaver() {
    if (gFollowing)
        return;
    // Tried once: without a session bus there is no screen saver to hear,
    // and asking again on every question would cost each one a connection
    // attempt.
    gFollowing = true;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;
    for (size_t i = 0; i < kServiceCount; ++i) {
        gFollowed[i].service = &kServices[i];
        Follow(bus, &gFollowed[i]);
    }
    // The subscriptions hold the shared connection for the program's life.
    g_object_unref(bus);
}

Boolean PXDesktopScreenSaverActive() {
    PXDesktopFollowScreenSaver();
    return AnyActive();
}
