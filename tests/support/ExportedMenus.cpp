/*
 * Reads and clicks menus over dbusmenu through one helper, PXTestBusCall, which starts an
 * asynchronous call and waits with PXTestWaitFor until its callback has stored the reply. A
 * GetLayout reply is checked for its type and then turned into a tree of entries by recursion. The
 * tree holds copies, so it stays usable after the reply is released.
 */
#include "support/ExportedMenus.h"

#include "support/TestEnvironment.h"

namespace {

constexpr int kCallTimeoutMs = 5000; // well inside PXTestWaitFor's own limit

// One entry of a GetLayout reply, a (ia{sv}av), with everything beneath it.
PXTestMenuEntry ReadEntry(GVariant* layout) {
    PXTestMenuEntry entry;
    g_variant_get_child(layout, 0, "i", &entry.id);
    GVariant* props = g_variant_get_child_value(layout, 1);
    const gchar* label = nullptr;
    // The label is borrowed from props, so it is copied before props is released below.
    if (g_variant_lookup(props, "label", "&s", &label) && label)
        entry.label = label;
    gboolean enabled = TRUE;
    if (g_variant_lookup(props, "enabled", "b", &enabled))
        entry.enabled = enabled;
    if (GVariant* icon = g_variant_lookup_value(props, "icon-data", G_VARIANT_TYPE_BYTESTRING)) {
        gsize size = 0;
        const auto* bytes = static_cast<const unsigned char*>(
            g_variant_get_fixed_array(icon, &size, sizeof(guchar)));
        entry.icon.assign(bytes, bytes + size);
        g_variant_unref(icon);
    }
    g_variant_unref(props);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); i++) {
        // Children come as an array of variants, so each is unboxed before it is read as an entry
        // of the same form.
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        entry.children.push_back(ReadEntry(child));
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    return entry;
}

} // namespace

const PXTestMenuEntry* PXTestMenuEntry::Child(const std::string& wanted) const {
    for (const PXTestMenuEntry& child : children)
        if (child.label == wanted)
            return &child;
    return nullptr;
}

GVariant* PXTestBusCall(GDBusConnection* bus, const std::string& name, const std::string& path,
                        const char* interface, const char* method, GVariant* parameters) {
    struct Reply {
        GVariant* value = nullptr;
        bool done = false;
    } reply;
    // No reply type is demanded here, so a reply of another shape still comes back;
    // PXTestMenuFromLayout checks the type itself. An error or a time-out leaves the value null
    // but still sets done, which ends the wait.
    g_dbus_connection_call(
        bus, name.c_str(), path.c_str(), interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* r = static_cast<Reply*>(data);
            r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            r->done = true;
        },
        &reply);
    // The bus ends the call by its own time-out well before this wait gives
    // up, so the answer never reaches a reply that has gone.
    PXTestWaitFor([&] { return reply.done; });
    return reply.value;
}

bool PXTestMenuFromLayout(GVariant* reply, PXTestMenuEntry* root) {
    // ReadEntry takes its fields by position and type, so a reply of another shape must be turned
    // away first; root is then left untouched.
    if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(u(ia{sv}av))")))
        return false;
    GVariant* layout = g_variant_get_child_value(reply, 1);
    *root = ReadEntry(layout);
    g_variant_unref(layout);
    return true;
}

bool PXTestReadExportedMenu(GDBusConnection* bus, const std::string& name, const std::string& path,
                            PXTestMenuEntry* root) {
    // An empty list of names asks for every property. In the call, 0 is the root entry and -1 sets
    // no limit on the depth.
    const gchar* everyProperty[] = {nullptr};
    GVariant* reply = PXTestBusCall(bus, name, path, "com.canonical.dbusmenu", "GetLayout",
                                    g_variant_new("(ii^as)", 0, -1, everyProperty));
    if (!reply)
        return false;
    const bool read = PXTestMenuFromLayout(reply, root);
    g_variant_unref(reply);
    return read;
}

bool PXTestClickExportedEntry(GDBusConnection* bus, const std::string& name,
                              const std::string& path, gint32 id) {
    // A click carries an unused integer as its data and 0 as its time. The reply holds no values,
    // so its mere presence says that the program took the event.
    GVariant* done =
        PXTestBusCall(bus, name, path, "com.canonical.dbusmenu", "Event",
                      g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (done)
        g_variant_unref(done);
    return done != nullptr;
}
