#include "platform/desktop/Desktop.h"

#include "platform/launch/Launch.h"
#include "platform/services/Services.h"
#include "platform/ui/Toolkit.h"

#include <canberra.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Canberra {
    decltype(&::ca_context_create) create = nullptr;
    decltype(&::ca_context_play) play = nullptr;
};

// The theme-sound library, loaded with the first theme sound rather than at
// every start, or null when it cannot be loaded.
const Canberra* LoadCanberra() {
    return PXLoadLibraryTable<Canberra>(
        "libcanberra.so.0", "Theme sounds cannot play", [](void* lib, Canberra& c) {
            return PXBindSymbol(lib, "ca_context_create", c.create) &&
                   PXBindSymbol(lib, "ca_context_play", c.play);
        });
}

} // namespace

OSErr PXBringOwnWindowsToFront() {
    if (!PXToolkitInit())
        return unimpErr;
    GList* windows = gtk_window_list_toplevels();
    bool presented = false;
    for (GList* l = windows; l; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        if (gtk_widget_get_visible(GTK_WIDGET(w)) &&
            gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL) {
            gtk_window_present(w);
            presented = true;
        }
    }
    g_list_free(windows);
    return presented ? OSErr(noErr) : OSErr(procNotFound);
}

Boolean PXOwnWindowIsActive() {
    if (!PXToolkitReady())
        return false;
    GList* windows = gtk_window_list_toplevels();
    bool active = false;
    for (GList* l = windows; l && !active; l = l->next)
        active = gtk_window_is_active(GTK_WINDOW(l->data));
    g_list_free(windows);
    return active;
}

bool PXEventSoundsEnabled() {
    if (!PXToolkitInit())
        return true;
    GtkSettings* settings = gtk_settings_get_default();
    gboolean enabled = TRUE;
    if (settings)
        g_object_get(settings, "gtk-enable-event-sounds", &enabled, nullptr);
    return enabled;
}

namespace {
PXThemeSoundListener gThemeSoundListener = nullptr;
} // namespace

void PXSetThemeSoundListener(PXThemeSoundListener listener) {
    gThemeSoundListener = listener;
}

OSStatus PlayThemeSound(ThemeSoundKind kind) {
    if (gThemeSoundListener)
        gThemeSoundListener(kind);
    // The desktop sound theme's names for them.
    static const std::pair<ThemeSoundKind, const char*> kEvents[] = {
        {FourCC("aopn"), "dialog-information"},
        {FourCC("altc"), "window-close"},
        {FourCC("wopn"), "window-new"},
        {FourCC("wcls"), "window-close"}};
    const char* event = nullptr;
    for (const auto& [known, name] : kEvents)
        if (known == kind)
            event = name;
    if (!event)
        return paramErr;
    if (!PXEventSoundsEnabled())
        return noErr;
    const Canberra* canberra = LoadCanberra();
    static ca_context* context = nullptr;
    if (!canberra || (!context && canberra->create(&context) != CA_SUCCESS)) {
        context = nullptr;
        return unimpErr;
    }
    return canberra->play(context, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS
               ? OSStatus(noErr)
               : OSStatus(unimpErr);
}

OSErr NMInstall(NMRecPtr) {
    return unimpErr;
}
OSErr NMRemove(NMRecPtr) {
    return unimpErr;
}

namespace {

const char* const kFileManagerMethods[] = {"ShowItems", "ShowFolders", "ShowItemProperties"};
constexpr int kFileManagerTimeoutMs = 5000;

// True when a file manager on the session bus took the request.
bool FileManagerTook(PXFileManagerRequest request, const char* uri) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", kFileManagerMethods[request],
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs,
        nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

} // namespace

OSStatus PXAskFileManager(PXFileManagerRequest request, const char* path) {
    if (!path || path[0] != '/' || request < kPXShowItems || request > kPXShowItemProperties)
        return paramErr;
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    if (!uri)
        return paramErr;
    OSStatus err = noErr;
    if (!FileManagerTook(request, uri)) {
        gchar* folder = request == kPXShowFolders ? g_strdup(path) : g_path_get_dirname(path);
        gchar* folderURI = g_filename_to_uri(folder, nullptr, nullptr);
        err = folderURI ? PXOpenURIWithDefaultApplication(folderURI) : OSStatus(paramErr);
        g_free(folderURI);
        g_free(folder);
    }
    g_free(uri);
    return err;
}

// ---- The desktop's settings ------------------------------------------------------

namespace {

bool HasCategory(GDesktopAppInfo* entry, const char* wanted) {
    const char* categories = g_desktop_app_info_get_categories(entry);
    if (!categories)
        return false;
    gchar** list = g_strsplit(categories, ";", -1);
    bool found = false;
    for (gchar** c = list; *c && !found; ++c)
        found = g_strcmp0(*c, wanted) == 0;
    g_strfreev(list);
    return found;
}

// The first settings entry of the topic in one data folder's applications,
// by file name; null when none (the caller releases it).
GDesktopAppInfo* SettingsEntryIn(const char* dataFolder, const char* topic) {
    gchar* folder = g_build_filename(dataFolder, "applications", nullptr);
    GDir* dir = g_dir_open(folder, 0, nullptr);
    std::vector<std::string> names;
    for (const char* name = dir ? g_dir_read_name(dir) : nullptr; name; name = g_dir_read_name(dir))
        if (g_str_has_suffix(name, ".desktop"))
            names.push_back(name);
    if (dir)
        g_dir_close(dir);
    std::sort(names.begin(), names.end());
    GDesktopAppInfo* found = nullptr;
    for (const std::string& name : names) {
        gchar* path = g_build_filename(folder, name.c_str(), nullptr);
        GDesktopAppInfo* entry = g_desktop_app_info_new_from_filename(path);
        g_free(path);
        if (entry && !g_desktop_app_info_get_is_hidden(entry) && HasCategory(entry, "Settings") &&
            HasCategory(entry, topic)) {
            found = entry;
            break;
        }
        if (entry)
            g_object_unref(entry);
    }
    g_free(folder);
    return found;
}

} // namespace

OSStatus PXOpenDesktopSettings(const char* topic) {
    if (!topic || !*topic)
        return paramErr;
    GDesktopAppInfo* entry = SettingsEntryIn(g_get_user_data_dir(), topic);
    for (const gchar* const* dirs = g_get_system_data_dirs(); !entry && *dirs; ++dirs)
        entry = SettingsEntryIn(*dirs, topic);
    if (!entry)
        return kLSApplicationNotFoundErr;
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(entry), nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(entry);
    return launched ? OSStatus(noErr) : OSStatus(kLSNoExecutableErr);
}
