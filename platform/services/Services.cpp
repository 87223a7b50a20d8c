/*
 * Wraps dynamic symbol lookup, the group database, the autostart folder, GTK's chooser dialogs and
 * /proc in small functions that report failure as null, false or an OSStatus. Login items live in
 * the autostart folder alone, with no list kept in memory, so reading, adding and removing work on
 * what is on disk at that moment. Adding turns a path into a command and a name, builds the
 * entry's text and claims a free file name; reading parses the entries back, and the file name it
 * returns is what removal takes. Choosers start the toolkit before they build a dialog.
 */
#include "platform/services/Services.h"

#include "platform/launch/LaunchRules.h"
#include "platform/processes/ProcessesInternal.h"
#include "platform/ui/Toolkit.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Lookup by name -----------------------------------------------------------

void* PXLookUpSymbol(const char* name) {
    if (!name || !*name)
        return nullptr;
    // Drops an error text left by an earlier dl call; here a null pointer alone tells that the
    // name was not found.
    dlerror();
    return dlsym(RTLD_DEFAULT, name);
}

void* PXLoadLibrary(const char* soname, const char* use) {
    // RTLD_NOW makes a library with unresolved functions fail here, where the caller can handle
    // it, and not at a later call. RTLD_LOCAL keeps this load from adding the library's names to
    // what PXLookUpSymbol searches.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        g_warning("%s: %s", use, dlerror());
    return library;
}

void* PXLibrarySymbol(void* library, const char* name) {
    // A null library passes through without a second warning, since PXLoadLibrary has already
    // given one.
    void* symbol = library ? dlsym(library, name) : nullptr;
    if (library && !symbol)
        g_warning("%s", dlerror());
    return symbol;
}

// ---- Rights -------------------------------------------------------------------

bool PXProcessIsInGroup(const char* groupName) {
    if (!groupName)
        return false;
    struct group entry;
    struct group* found = nullptr;
    std::vector<char> buf(16384);
    if (getgrnam_r(groupName, &entry, buf.data(), buf.size(), &found) != 0 || !found)
        return false;
    gid_t wanted = found->gr_gid;
    // Checked on its own because the list from getgroups need not contain the effective group.
    if (getegid() == wanted)
        return true;
    int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(size_t(n) + 1);
    // n becomes the number of groups really written, or -1 if the list has outgrown the count just
    // asked for; hence the test for n > 0 before n is used as an offset.
    n = getgroups(n, groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, wanted) != groups.begin() + n;
}

// ---- Login items (XDG autostart) --------------------------------------------------

namespace {

constexpr const char* kGroup = "Desktop Entry";
// These three keys are written by PXAddAutostartEntry and read back by PXReadAutostartEntries.
// Renaming one cuts off entries already on disk: without the item key, an entry reads as one made
// by another program.
constexpr const char* kItemKey = "X-Pelorix-Item";
constexpr const char* kIdentifierKey = "X-Pelorix-Identifier";
constexpr const char* kHiddenKey = "X-Pelorix-Hidden";
constexpr size_t kMaxEntries = 4096;

// Something must stand before the suffix: "a.desktop" passes for ".desktop", a bare ".desktop"
// does not.
bool HasSuffixAfterName(const std::string& s, const char* suffix) {
    size_t n = strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// A file name that the folder may hold: no path, not hidden, not empty.
bool IsEntryFileName(const std::string& name) {
    // Used both for listing and for removal, so a name that reading returns is one that removal
    // accepts. Refusing a slash keeps the joined path directly inside the folder.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.size() <= 255 && HasSuffixAfterName(name, ".desktop");
}

// A missing key and an empty value both come back as an empty string, so callers test only for
// empty.
std::string KeyString(GKeyFile* kf, const char* key) {
    gchar* v = g_key_file_get_string(kf, kGroup, key, nullptr);
    std::string s = v ? v : "";
    g_free(v);
    return s;
}

// A missing key or a value that is not a boolean counts as false.
bool KeyBool(GKeyFile* kf, const char* key) {
    GError* error = nullptr;
    gboolean v = g_key_file_get_boolean(kf, kGroup, key, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    return v;
}

std::string Basename(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program an item starts, and the name to show; false when the item
// cannot be started.
bool DescribeItem(const std::string& path, std::string* exec, std::string* name) {
    // Works through three kinds of item in order: a directory is taken as a bundle, then a
    // .desktop file, then a plain executable. Relative paths are refused because the entry is used
    // later, from another working directory.
    struct stat st;
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0)
        return false;
    std::string base = Basename(path);
    if (S_ISDIR(st.st_mode)) {
        std::string program = pxproc::BundleExecutable(path);
        if (program.empty() || access(program.c_str(), X_OK) != 0)
            return false;
        *exec = PXQuoteExecArgument(program);
        *name = HasSuffixAfterName(base, ".app") ? base.substr(0, base.size() - 4) : base;
        return true;
    }
    // Tested before the executable case, so a .desktop file needs no execute permission. Its Exec
    // value is already a command line and is taken over as it stands, while the other two cases
    // quote a bare path.
    if (HasSuffixAfterName(base, ".desktop")) {
        GKeyFile* kf = g_key_file_new();
        bool ok = g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, nullptr);
        if (ok) {
            *exec = KeyString(kf, "Exec");
            // Picks the name for the current locale; without one, the file name less the 8
            // characters of ".desktop" is shown.
            gchar* n = g_key_file_get_locale_string(kf, kGroup, "Name", nullptr, nullptr);
            *name = n ? n : base.substr(0, base.size() - 8);
            g_free(n);
        }
        g_key_file_free(kf);
        return ok && !exec->empty();
    }
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    *exec = PXQuoteExecArgument(path);
    *name = base;
    return true;
}

// The entry's file name stem: the desktop-file id for .desktop files, the
// name without extension otherwise, in the characters a file id may hold.
std::string EntryStem(const std::string& path) {
    // "My App.app" gives "My_App", and "org.demo.Tool.desktop" gives "org.demo.Tool", since only
    // the last extension goes. A character outside ASCII becomes one underscore per byte.
    std::string base = Basename(path);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base = base.substr(0, dot);
    for (char& c : base)
        if (!g_ascii_isalnum(c) && c != '-' && c != '_' && c != '.')
            c = '_';
    // A leading dot would make IsEntryFileName reject the finished entry, so ".tool" becomes
    // "item.tool".
    if (base.empty() || base[0] == '.')
        base = "item" + base;
    // Leaves room under the 255-byte limit for the longest ending, "-999.desktop".
    return base.substr(0, 200);
}

// Creates the file, never replacing one; false when it exists or cannot be
// written (nothing is left behind).
bool CreateExclusive(const std::string& path, const std::string& text) {
    // O_EXCL makes the test for an existing file and the creation one step, so two programs adding
    // at once cannot both get the same name. EEXIST from here is what sends PXAddAutostartEntry on
    // to its next name.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    // A write may take only part of the text, so the loop goes on from where the last one ended.
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w <= 0)
            break;
        done += size_t(w);
    }
    bool ok = done == text.size() && fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when writing has
    // already failed.
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

} // namespace

// A relative XDG_CONFIG_HOME is ignored in favour of HOME. With neither usable the result is
// empty, which reading treats as no entries and adding and removing answer with fnfErr. The folder
// is not created here.
std::string PXAutostartFolder() {
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/')
        base = config;
    else if (const char* home = getenv("HOME"))
        base = std::string(home) + "/.config";
    return base.empty() ? std::string() : base + "/autostart";
}

OSStatus PXReadAutostartEntries(std::vector<PXAutostartEntry>* entries) {
    if (!entries)
        return paramErr;
    entries->clear();
    std::string folder = PXAutostartFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    // Relies on errno from opendir, so no other call may come between the two. With an empty
    // folder name opendir was not called, and either value of errno leads to noErr.
    if (!dir)
        return errno == ENOENT || folder.empty() ? OSStatus(noErr) : OSStatus(ioErr);
    std::vector<std::string> names;
    while (dirent* d = readdir(dir))
        if (IsEntryFileName(d->d_name) && names.size() < kMaxEntries)
            names.push_back(d->d_name);
    closedir(dir);
    // readdir gives names in no set order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        GKeyFile* kf = g_key_file_new();
        // A file that does not parse or lacks the group is skipped without failing the whole read.
        if (g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, nullptr) &&
            g_key_file_has_group(kf, kGroup) && !KeyBool(kf, "Hidden")) {
            PXAutostartEntry e;
            e.file = name;
            e.path = KeyString(kf, kItemKey);
            if (e.path.empty() || e.path[0] != '/')
                e.path = path; // another program's entry: the entry itself starts it
            e.identifier = KeyString(kf, kIdentifierKey);
            // Not the "Hidden" key tested above: that one marks the entry as deleted, this one
            // asks for the item to start hidden.
            e.hidden = KeyBool(kf, kHiddenKey);
            entries->push_back(e);
        }
        g_key_file_free(kf);
    }
    return noErr;
}

OSStatus PXAddAutostartEntry(const char* path, const char* identifier, bool hidden) {
    std::string item = path ? path : "";
    std::string exec, name;
    // Done before the folder is touched, so an item that cannot be started leaves nothing on disk.
    if (!DescribeItem(item, &exec, &name))
        return paramErr;
    std::string folder = PXAutostartFolder();
    if (folder.empty())
        return fnfErr;
    // Mode 0700 applies only to folders made here; existing ones keep theirs.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return ioErr;
    GKeyFile* kf = g_key_file_new();
    g_key_file_set_string(kf, kGroup, "Type", "Application");
    g_key_file_set_string(kf, kGroup, "Name", name.c_str());
    g_key_file_set_string(kf, kGroup, "Exec", exec.c_str());
    g_key_file_set_boolean(kf, kGroup, "X-GNOME-Autostart-enabled", TRUE);
    g_key_file_set_string(kf, kGroup, kItemKey, item.c_str());
    if (identifier && *identifier)
        g_key_file_set_string(kf, kGroup, kIdentifierKey, identifier);
    g_key_file_set_boolean(kf, kGroup, kHiddenKey, hidden);
    gchar* data = g_key_file_to_data(kf, nullptr, nullptr);
    std::string text = data ? data : "";
    g_free(data);
    g_key_file_free(kf);
    std::string stem = EntryStem(item);
    // Tries "Foo.desktop", then "Foo-2.desktop" and so on up to "Foo-999.desktop"; dupFNErr means
    // that all of these are taken.
    for (int n = 1; n < 1000; n++) {
        std::string file = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".desktop";
        std::string target = folder + "/" + file;
        if (CreateExclusive(target, text))
            return noErr;
        // Only a taken name is worth another try; a full disk or a missing permission would fail
        // for the next name too.
        if (errno != EEXIST)
            return ioErr;
    }
    return dupFNErr;
}

OSStatus PXRemoveAutostartEntry(const std::string& file) {
    // Checked before the path is joined, so a name such as "../x.desktop" cannot reach outside the
    // folder.
    if (!IsEntryFileName(file))
        return paramErr;
    std::string folder = PXAutostartFolder();
    if (folder.empty())
        return fnfErr;
    if (unlink((folder + "/" + file).c_str()) == 0)
        return noErr;
    return errno == ENOENT ? fnfErr : ioErr;
}

// ---- Application chooser ------------------------------------------------------

namespace {

bool RunAnyFileChooser(const char* message, std::string* outPath) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(message, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        // Null when the choice has no local path; the result is then false although Open was
        // pressed. The string belongs to this function and is freed after copying.
        gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (file) {
            *outPath = file;
            chosen = true;
        }
        g_free(file);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

bool RunAppChooser(const char* message, std::string* outPath) {
    GtkWidget* dialog = gtk_app_chooser_dialog_new_for_content_type(nullptr, GTK_DIALOG_MODAL,
                                                                    "application/octet-stream");
    if (message && *message)
        gtk_app_chooser_dialog_set_heading(GTK_APP_CHOOSER_DIALOG(dialog), message);
    GtkWidget* list = gtk_app_chooser_dialog_get_widget(GTK_APP_CHOOSER_DIALOG(dialog));
    // Shows applications whether or not they claim the generic content type given above.
    gtk_app_chooser_widget_set_show_all(GTK_APP_CHOOSER_WIDGET(list), TRUE);
    bool chosen = false;
    // This dialog answers with GTK_RESPONSE_OK, unlike the file chooser, whose Open button was
    // given GTK_RESPONSE_ACCEPT.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog));
        if (app && G_IS_DESKTOP_APP_INFO(app)) {
            // The file name belongs to app, so it must be copied before the reference is released
            // below.
            const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app));
            if (file) {
                *outPath = file;
                chosen = true;
            }
        }
        if (app)
            g_object_unref(app);
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

} // namespace

bool PXRunApplicationChooser(const char* message, bool anyFile, std::string* outPath) {
    // No GTK widget may be created before the toolkit is up. outPath is written only when
    // something was chosen.
    if (!outPath || !PXToolkitInit())
        return false;
    return anyFile ? RunAnyFileChooser(message, outPath) : RunAppChooser(message, outPath);
}

// ---- Processes --------------------------------------------------------------------

bool PXCopyProcessExecutablePath(SInt32 pid, std::string* path) {
    if (pid <= 0 || !path)
        return false;
    char buf[PATH_MAX];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink does not end the text with a zero; the byte held back here is where it is put
    // below.
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    buf[n] = 0;
    *path = buf;
    // Linux adds this to the link once the running file has been unlinked, for instance by an
    // update: "/usr/bin/foo (deleted)" becomes "/usr/bin/foo". The path returned may therefore
    // name a newer file or none.
    const char* deleted = " (deleted)";
    if (HasSuffixAfterName(*path, deleted))
        path->resize(path->size() - strlen(deleted));
    return true;
}
