/*
 * Finds the picture by asking GNOME's settings first and Xfce's settings file second, and takes
 * the first answer with a non-empty path. Each reader fills a PXDesktopPicture, which is reset
 * before each attempt so that half an answer from one desktop cannot mix with the other's.
 * Watching is separate: a heap-allocated Watch ties the caller's callback to a GSettings object, a
 * file monitor or both, and is handed out as an opaque token. The callback carries only the
 * caller's context, so a listener has to call PXGetDesktopPicture again to learn what changed.
 */
#include "platform/desktop/DesktopPicture.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kGnomeSchema[] = "org.gnome.desktop.background";
constexpr char kPictureKey[] = "picture-uri";
constexpr char kOptionsKey[] = "picture-options";
constexpr char kColourKey[] = "primary-color";
constexpr char kXfceLastImage[] = "last-image";
constexpr char kXfceImageStyle[] = "image-style";

// GNOME's settings, when their schema is installed.
GSettings* NewGnomeSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // GLib ends the program when g_settings_new is given a schema that is not installed, so the
    // schema and its picture key are looked up before any settings object is made.
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, kGnomeSchema, TRUE) : nullptr;
    if (!schema)
        return nullptr;
    const bool usable = g_settings_schema_has_key(schema, kPictureKey);
    g_settings_schema_unref(schema);
    return usable ? g_settings_new(kGnomeSchema) : nullptr;
}

UInt8 GnomePlacement(const char* option) {
    if (!option)
        return 0;
    if (std::strcmp(option, "stretched") == 0)
        return 1;
    if (std::strcmp(option, "centered") == 0)
        return 2;
    if (std::strcmp(option, "wallpaper") == 0)
        return 3;
    // Every other option, "zoom" for one, counts as cropped to fill.
    return 0;
}

bool ReadGnome(PXDesktopPicture* picture) {
    GSettings* settings = NewGnomeSettings();
    if (!settings)
        return false;
    // Only a picture someone chose: the schema's own default names a file
    // of a desktop that may not be running.
    GVariant* chosen = g_settings_get_user_value(settings, kPictureKey);
    if (chosen) {
        gchar* uri = g_settings_get_string(settings, kPictureKey);
        // A URI that is not a local file gives null here, which leaves the path empty. The
        // function then answers false even though placement and colour may be filled in.
        if (gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr) {
            picture->path = path;
            g_free(path);
        }
        g_free(uri);
        gchar* option = g_settings_get_string(settings, kOptionsKey);
        picture->placement = GnomePlacement(option);
        g_free(option);
        gchar* colour = g_settings_get_string(settings, kColourKey);
        unsigned r = 0, g = 0, b = 0;
        // Two hex digits are read for each channel: "#336699" gives 51, 102 and 153, stored as
        // 0.2, 0.4 and 0.6. Unless all three are read, hasColour stays false.
        if (colour && std::sscanf(colour, "#%2x%2x%2x", &r, &g, &b) == 3) {
            picture->hasColour = true;
            picture->red = float(r) / 255, picture->green = float(g) / 255,
            picture->blue = float(b) / 255;
        }
        g_free(colour);
        g_variant_unref(chosen);
    }
    g_object_unref(settings);
    return !picture->path.empty();
}

std::string XfceChannelPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset and falls back to .config in the home folder.
    std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
    return base + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml";
}

// The value attribute of the first property of that name in xfconf's file
// (the first screen's first workspace comes first).
std::string XfceValue(const std::string& xml, const char* name) {
    // The closing quote is part of the search, so a longer name that merely starts the same way
    // does not match.
    const size_t at = xml.find(std::string("<property name=\"") + name + "\"");
    if (at == std::string::npos)
        return "";
    const size_t end = xml.find('>', at);
    const size_t value = xml.find("value=\"", at);
    // A value found beyond the tag's end belongs to a later property and must not be taken for
    // this one.
    if (value == std::string::npos || value > end)
        return "";
    const size_t close = xml.find('"', value + 7);
    // The 7 is the length of value=" so from value="/a.png" the answer is /a.png.
    return close == std::string::npos ? "" : xml.substr(value + 7, close - value - 7);
}

bool ReadXfce(PXDesktopPicture* picture) {
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(XfceChannelPath().c_str(), &text, &length, nullptr))
        return false;
    const std::string xml(text, length);
    g_free(text);
    picture->path = XfceValue(xml, kXfceLastImage);
    // Styles: 1 centred, 2 tiled, 3 stretched, 4 scaled, 5 zoomed.
    const int style = std::atoi(XfceValue(xml, kXfceImageStyle).c_str());
    // A missing style reads as 0 and, like scaled and zoomed, becomes placement 0.
    picture->placement = style == 1 ? 2 : style == 2 ? 3 : style == 3 ? 1 : 0;
    return !picture->path.empty();
}

// Owns its settings and monitor references. Either may be null, but a watch handed to a caller has
// at least one.
struct Watch {
    void (*changed)(void*);
    void* context;
    GSettings* settings;
    GFileMonitor* monitor;
};

void OnSettingsChanged(GSettings*, gchar*, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    watch->changed(watch->context);
}

void OnFileChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
    // Plain change events are passed over because they can arrive while the file is still being
    // written.
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED ||
        event == G_FILE_MONITOR_EVENT_DELETED)
        OnSettingsChanged(nullptr, nullptr, data);
}

} // namespace

Boolean PXGetDesktopPicture(PXDesktopPicture* picture) {
    *picture = PXDesktopPicture();
    if (ReadGnome(picture))
        return true;
    *picture = PXDesktopPicture();
    if (ReadXfce(picture))
        return true;
    *picture = PXDesktopPicture();
    return false;
}

void* PXWatchDesktopPicture(void (*changed)(void*), void* context) {
    auto* watch = new Watch{changed, context, NewGnomeSettings(), nullptr};
    if (watch->settings)
        g_signal_connect(watch->settings, "changed", G_CALLBACK(OnSettingsChanged), watch);
    // Xfce's file is watched only where its folder is: a missing folder
    // would be looked for again every few seconds.
    const std::string path = XfceChannelPath();
    gchar* folder = g_path_get_dirname(path.c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        GFile* file = g_file_new_for_path(path.c_str());
        watch->monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
        g_object_unref(file);
    }
    g_free(folder);
    if (watch->monitor)
        g_signal_connect(watch->monitor, "changed", G_CALLBACK(OnFileChanged), watch);
    if (!watch->settings && !watch->monitor) {
        delete watch;
        return nullptr;
    }
    return watch;
}

void PXStopWatchingDesktopPicture(void* token) {
    auto* watch = static_cast<Watch*>(token);
    if (!watch)
        return;
    if (watch->settings) {
        // The handlers go before the watch is deleted, since they hold a bare pointer to it.
        g_signal_handlers_disconnect_by_data(watch->settings, watch);
        g_object_unref(watch->settings);
    }
    if (watch->monitor) {
        g_signal_handlers_disconnect_by_data(watch->monitor, watch);
        g_file_monitor_cancel(watch->monitor);
        g_object_unref(watch->monitor);
    }
    delete watch;
}
