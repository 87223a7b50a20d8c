// Icons the desktop's way: GIO's icon of a file, a desktop entry's Icon= key,
// a bundle's own icon file, all drawn from the current GTK icon theme.
#include "platform/icons/IconsPrivate.h"

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/images/Images.h"
#include "platform/images/ImagesPrivate.h"
#include "platform/ui/Toolkit.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void (*gThemeChangedHandler)() = nullptr;
bool gChangePending = false;

// Images by theme name (or file path) and the size they were loaded at;
// null entries remember names that do not load.
std::map<std::pair<std::string, int>, CGImageRef>& ImageCache() {
    static auto* cache = new std::map<std::pair<std::string, int>, CGImageRef>;
    return *cache;
}

// The size the rule picks for a name and a drawn side.
std::map<std::pair<std::string, int>, int>& SizeChoices() {
    static auto* choices = new std::map<std::pair<std::string, int>, int>;
    return *choices;
}

std::map<std::string, std::string>& ThemeChoices() {
    static auto* choices = new std::map<std::string, std::string>;
    return *choices;
}

gboolean AnnounceThemeChange(gpointer) {
    gChangePending = false;
    PXFlushIconImages();
    if (gThemeChangedHandler)
        gThemeChangedHandler();
    return G_SOURCE_REMOVE;
}

// Both the setting and the theme's own change signal arrive for one change:
// they are served together once the loop is idle.
void OnThemeChanged() {
    if (gChangePending)
        return;
    gChangePending = true;
    g_idle_add(AnnounceThemeChange, nullptr);
}

void OnSettingChanged(GObject*, GParamSpec*, gpointer) {
    OnThemeChanged();
}
void OnIconThemeChanged(GtkIconTheme*, gpointer) {
    OnThemeChanged();
}

// The desktop's icon theme (the screen's, following its settings); without a
// display, a theme of the standard search path and the default theme name.
GtkIconTheme* Theme() {
    static GtkIconTheme* theme = nullptr;
    if (theme)
        return theme;
    if (PXToolkitInit()) {
        theme = gtk_icon_theme_get_default();
        g_signal_connect(theme, "changed", G_CALLBACK(OnIconThemeChanged), nullptr);
        if (GtkSettings* settings = gtk_settings_get_default())
            g_signal_connect(settings, "notify::gtk-icon-theme-name", G_CALLBACK(OnSettingChanged),
                             nullptr);
    } else {
        theme = gtk_icon_theme_new();
    }
    return theme;
}

// The theme folder a picture belongs to ("/usr/share/icons/hicolor/").
std::string ThemeRootOf(const char* file) {
    std::string path(file ? file : "");
    size_t icons = path.find("/icons/");
    if (icons == std::string::npos)
        return path.substr(0, path.rfind('/') + 1);
    size_t end = path.find('/', icons + 7);
    return path.substr(0, end == std::string::npos ? path.size() : end + 1);
}

// The sizes the theme that shows the name has it at (-1: scalable).
std::vector<int> SizesInShowingTheme(GtkIconTheme* theme, const char* name, int side) {
    std::vector<int> sizes;
    GtkIconInfo* shown = gtk_icon_theme_lookup_icon(theme, name, side, GtkIconLookupFlags(0));
    if (!shown)
        return sizes;
    std::string root = ThemeRootOf(gtk_icon_info_get_filename(shown));
    g_object_unref(shown);
    gint* all = gtk_icon_theme_get_icon_sizes(theme, name);
    for (gint* s = all; s && *s; ++s) {
        if (*s == -1) {
            sizes.push_back(-1);
            continue;
        }
        GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, name, *s, GtkIconLookupFlags(0));
        if (info && gtk_icon_info_get_base_size(info) == *s &&
            ThemeRootOf(gtk_icon_info_get_filename(info)) == root)
            sizes.push_back(*s);
        if (info)
            g_object_unref(info);
    }
    g_free(all);
    return sizes;
}

// The size rule: the smallest of the theme's sizes at least side, else the
// drawn size for a scalable icon, else the largest it has.
int ChooseSize(GtkIconTheme* theme, const char* name, int side) {
    int atLeast = 0, largest = 0;
    bool scalable = false;
    for (int s : SizesInShowingTheme(theme, name, side)) {
        if (s == -1)
            scalable = true;
        else if (s >= side && (atLeast == 0 || s < atLeast))
            atLeast = s;
        else
            largest = std::max(largest, s);
    }
    if (atLeast)
        return atLeast;
    return scalable || largest == 0 ? side : largest;
}

CGImageRef ImageFromPixbuf(GdkPixbuf* pixbuf) {
    if (!pixbuf)
        return nullptr;
    cairo_surface_t* s = PXSurfaceFromPixbuf(pixbuf);
    g_object_unref(pixbuf);
    return s ? PXCGImageAdoptSurface(s) : nullptr;
}

CGImageRef LoadName(GtkIconTheme* theme, const std::string& name, int side) {
    if (name.empty())
        return nullptr;
    if (name[0] == '/')
        return PXLoadIconFile(name, side);
    auto chosen = SizeChoices().find({name, side});
    if (chosen == SizeChoices().end())
        chosen = SizeChoices()
                     .emplace(std::make_pair(name, side),
                              std::min(ChooseSize(theme, name.c_str(), side), kPXMaxIconSide))
                     .first;
    int size = chosen->second;
    auto key = std::make_pair(name, size);
    auto found = ImageCache().find(key);
    if (found != ImageCache().end())
        return CGImageRetain(found->second);
    CGImageRef image = nullptr;
    // The size is given before the file is read: SVG and PNG loaders scale
    // while decoding, so a huge or damaged theme file never allocates more.
    GtkIconInfo* info =
        gtk_icon_theme_lookup_icon(theme, name.c_str(), size, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (info) {
        image = ImageFromPixbuf(gtk_icon_info_load_icon(info, nullptr));
        g_object_unref(info);
    }
    ImageCache()[key] = image;
    return CGImageRetain(image);
}

std::vector<std::string> NamesOfIcon(GIcon* icon) {
    std::vector<std::string> names;
    if (G_IS_THEMED_ICON(icon)) {
        for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n && *n; ++n)
            if (!g_str_has_suffix(*n, "-symbolic"))
                names.emplace_back(*n);
    } else if (G_IS_FILE_ICON(icon)) {
        if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
            names.emplace_back(path);
            g_free(path);
        }
    }
    return names;
}

// A desktop entry's Icon= key, and whether it is an application.
void DescribeDesktopEntry(const char* path, IconRef icon) {
    GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path);
    icon->application = true;
    if (!app)
        return;
    if (GIcon* gicon = g_app_info_get_icon(G_APP_INFO(app)))
        icon->names = NamesOfIcon(gicon);
    g_object_unref(app);
}

// A bundle's icon: Contents/Info.plist's CFBundleIconFile in
// Contents/Resources, ".icns" added when the name has no extension.
bool DescribeBundle(const std::string& path, IconRef icon) {
    std::string contents = path + "/Contents";
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true));
    CFRef<CFDictionaryRef> info(url ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr);
    if (!info)
        return false;
    icon->application = true;
    auto name = CFStringRef(CFDictionaryGetValue(info, CFSTR("CFBundleIconFile")));
    char buffer[1024];
    if (!name || CFGetTypeID(name) != CFStringGetTypeID() ||
        !CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8) ||
        std::strchr(buffer, '/') || std::strcmp(buffer, "..") == 0)
        return true;
    std::string file = contents + "/Resources/" + buffer;
    if (!std::strchr(buffer, '.'))
        file += ".icns";
    icon->file = file;
    return true;
}

// Whether the folder is the root of a mounted volume: its parent lies on
// another device, or it is its own parent.
bool IsMountRoot(const std::string& path, const struct stat& st) {
    struct stat parent;
    return S_ISDIR(st.st_mode) && stat((path + "/..").c_str(), &parent) == 0 &&
           (parent.st_dev != st.st_dev || parent.st_ino == st.st_ino);
}

// The icon the desktop shows for the volume mounted at file (its drive's),
// else the one guessed for the mount's kind (the system's own volumes, which
// the desktop does not list); null when file is not a volume's root.
GIcon* CopyVolumeIcon(GFile* file, const char* path) {
    GIcon* icon = nullptr;
    if (GMount* mount = g_file_find_enclosing_mount(file, nullptr, nullptr)) {
        GFile* root = g_mount_get_root(mount);
        if (g_file_equal(root, file))
            icon = g_mount_get_icon(mount);
        g_object_unref(root);
        g_object_unref(mount);
    }
    if (GUnixMountEntry* entry = icon ? nullptr : g_unix_mount_at(path, nullptr)) {
        icon = g_unix_mount_guess_icon(entry);
        g_unix_mount_free(entry);
    }
    return icon;
}

std::vector<std::string> VolumeIconNames(GFile* file, const char* path) {
    GIcon* icon = CopyVolumeIcon(file, path);
    std::vector<std::string> names = icon ? NamesOfIcon(icon) : std::vector<std::string>{};
    if (icon)
        g_object_unref(icon);
    return names;
}

// A plain file or folder: its custom icon when it has one, else a volume's
// icon for a volume's root, else the icon of its content type.
void DescribeFile(const char* path, bool mountRoot, IconRef icon) {
    GFile* file = g_file_new_for_path(path);
    GFileInfo* info = g_file_query_info(file,
                                        G_FILE_ATTRIBUTE_STANDARD_ICON
                                        "," G_FILE_ATTRIBUTE_STANDARD_TYPE
                                        ",metadata::custom-icon,metadata::custom-icon-name",
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    std::vector<std::string> volumeNames;
    if (mountRoot && info)
        volumeNames = VolumeIconNames(file, path);
    g_object_unref(file);
    if (!info)
        return;
    icon->directory = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
    const char* customURI = g_file_info_get_attribute_string(info, "metadata::custom-icon");
    const char* customName = g_file_info_get_attribute_string(info, "metadata::custom-icon-name");
    if (customURI)
        if (gchar* customPath = g_filename_from_uri(customURI, nullptr, nullptr)) {
            icon->file = customPath;
            g_free(customPath);
        }
    if (customName)
        icon->names.emplace_back(customName);
    for (std::string& n : volumeNames)
        icon->names.push_back(std::move(n));
    if (GIcon* gicon = g_file_info_get_icon(info))
        for (std::string& n : NamesOfIcon(gicon))
            icon->names.push_back(std::move(n));
    g_object_unref(info);
}

// File icons by path, kept while the item keeps its change time.
struct FileIcon {
    IconRef icon;
    struct timespec changed;
};
std::map<std::string, FileIcon>& FileIcons() {
    static auto* icons = new std::map<std::string, FileIcon>;
    return *icons;
}

// Whether the item is locked: made immutable, or made read-only by its own
// user (the user's own lock; items of other users, like the system's
// applications, are not marked).
bool IsLocked(const char* path, const struct stat& st) {
    if (st.st_uid == getuid() && !(st.st_mode & S_IWUSR))
        return true;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    close(fd);
    return immutable;
}

IconRef NewFileIcon(const std::string& path, const struct stat& st) {
    IconRef icon = PXNewIconRef(PXIconKind::File);
    icon->registered = true;
    struct stat link;
    icon->alias = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    icon->locked = IsLocked(path.c_str(), st);
    bool isDirectory = S_ISDIR(st.st_mode);
    if (isDirectory && g_str_has_suffix(path.c_str(), ".app") && DescribeBundle(path, icon))
        return icon;
    if (!isDirectory && g_str_has_suffix(path.c_str(), ".desktop")) {
        DescribeDesktopEntry(path.c_str(), icon);
        return icon;
    }
    DescribeFile(path.c_str(), IsMountRoot(path, st), icon);
    icon->directory = isDirectory;
    if (!isDirectory && (st.st_mode & S_IXUSR) && icon->names.empty())
        icon->application = true;
    return icon;
}

} // namespace

OSStatus GetIconRefFromFileInfo(const FSRef* ref, IconRef* icon) {
    if (!ref || !icon)
        return paramErr;
    *icon = nullptr;
    UInt8 path[4096];
    OSStatus err = FSRefMakePath(ref, path, sizeof path);
    if (err)
        return err;
    struct stat st;
    if (stat(reinterpret_cast<const char*>(path), &st) != 0)
        return fnfErr;
    std::string key(reinterpret_cast<const char*>(path));
    auto found = FileIcons().find(key);
    if (found != FileIcons().end() && (found->second.changed.tv_sec != st.st_ctim.tv_sec ||
                                       found->second.changed.tv_nsec != st.st_ctim.tv_nsec)) {
        // The item changed (renamed over, retyped): an icon is made anew; the
        // old one stays valid for its holders and goes with the last of them.
        IconRef old = found->second.icon;
        old->registered = false;
        FileIcons().erase(found);
        if (AcquireIconRef(old) == noErr)
            ReleaseIconRef(old);
        found = FileIcons().end();
    }
    if (found == FileIcons().end())
        found = FileIcons().emplace(key, FileIcon{NewFileIcon(key, st), st.st_ctim}).first;
    *icon = found->second.icon;
    return AcquireIconRef(*icon);
}

bool PXDesktopEntryIsCalendar(const char* path) {
    GDesktopAppInfo* app = path ? g_desktop_app_info_new_from_filename(path) : nullptr;
    if (!app)
        return false;
    bool calendar = false;
    const char* categories = g_desktop_app_info_get_categories(app);
    gchar** list = categories ? g_strsplit(categories, ";", -1) : nullptr;
    for (gchar** c = list; c && *c; ++c)
        calendar = calendar || std::strcmp(*c, "Calendar") == 0;
    g_strfreev(list);
    g_object_unref(app);
    return calendar;
}

// Which of the names the theme shows: its own names before those of the
// themes it inherits from, in the order given. Kept until the theme changes.
static std::string ThemeChoice(GtkIconTheme* theme, const std::vector<std::string>& names,
                               int side) {
    std::string key = std::to_string(side);
    std::vector<const char*> list;
    for (const std::string& name : names)
        if (!name.empty() && name[0] != '/') {
            list.push_back(name.c_str());
            key += "\n" + name;
        }
    if (list.empty())
        return {};
    auto found = ThemeChoices().find(key);
    if (found != ThemeChoices().end())
        return found->second;
    list.push_back(nullptr);
    std::string chosen;
    if (GtkIconInfo* info =
            gtk_icon_theme_choose_icon(theme, list.data(), side, GtkIconLookupFlags(0))) {
        if (const char* file = gtk_icon_info_get_filename(info)) {
            gchar* base = g_path_get_basename(file);
            if (char* dot = std::strrchr(base, '.'))
                *dot = 0;
            chosen = base;
            g_free(base);
        }
        g_object_unref(info);
    }
    ThemeChoices()[key] = chosen;
    return chosen;
}

CGImageRef PXLoadThemedIcon(const std::vector<std::string>& names, int side, std::string* source) {
    GtkIconTheme* theme = Theme();
    for (const std::string& name : names)
        if (!name.empty() && name[0] == '/')
            if (CGImageRef image = LoadName(theme, name, side)) {
                if (source)
                    *source = name;
                return image;
            }
    std::string chosen = ThemeChoice(theme, names, side);
    CGImageRef image = chosen.empty() ? nullptr : LoadName(theme, chosen, side);
    if (image && source)
        *source = chosen;
    return image;
}

CGImageRef PXLoadIconFile(const std::string& path, int side) {
    auto key = std::make_pair(path, side);
    auto found = ImageCache().find(key);
    if (found != ImageCache().end())
        return CGImageRetain(found->second);
    CGImageRef image = nullptr;
    if (g_str_has_suffix(path.c_str(), ".icns")) {
        std::vector<UInt8> bytes;
        if (PXReadRegularFile(path.c_str(), kPXMaxImageBytes, &bytes))
            image = PXImageCreateFromIconFamilyData(bytes.data(), bytes.size());
    } else {
        image = PXImageCreateFromFile(path.c_str(), nullptr);
    }
    image = PXScaledDownIconImage(image, side);
    ImageCache()[key] = image;
    return CGImageRetain(image);
}

CGImageRef PXScaledDownIconImage(CGImageRef image, int side) {
    if (!image)
        return nullptr;
    double w = double(CGImageGetWidth(image)), h = double(CGImageGetHeight(image));
    double scale = std::min(side / w, side / h);
    if (scale >= 1.0)
        return image;
    int sw = std::max(1, int(w * scale + 0.5)), sh = std::max(1, int(h * scale + 0.5));
    cairo_surface_t* out = PXCairoSurfaceCreateScaled(PXCGImageGetSurface(image), sw, sh);
    CGImageRelease(image);
    return PXCGImageAdoptSurface(out);
}

void PXFlushIconImages() {
    // File icons are looked up again too; those still held stay valid.
    for (auto& [path, entry] : FileIcons()) {
        entry.icon->registered = false;
        if (AcquireIconRef(entry.icon) == noErr)
            ReleaseIconRef(entry.icon);
    }
    FileIcons().clear();
    PXIconRefForgetImages();
    for (auto& [key, image] : ImageCache())
        CGImageRelease(image);
    ImageCache().clear();
    ThemeChoices().clear();
    SizeChoices().clear();
}

size_t PXIconImageCacheBytes() {
    size_t bytes = 0;
    for (auto& [key, image] : ImageCache())
        if (image)
            bytes += CGImageGetBytesPerRow(image) * CGImageGetHeight(image);
    for (IconRef icon : PXAllIconRefs())
        for (auto& [side, kept] : icon->images)
            if (kept.image && (icon->kind == PXIconKind::Family || icon->alias || icon->locked))
                bytes += CGImageGetBytesPerRow(kept.image) * CGImageGetHeight(kept.image);
    return bytes;
}

void PXSetIconThemeChangedHandler(void (*handler)()) {
    gThemeChangedHandler = handler;
    if (handler)
        Theme(); // listening starts with the theme
}
