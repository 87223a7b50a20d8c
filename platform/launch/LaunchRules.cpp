#include "platform/launch/LaunchRules.h"

#include "platform/launch/Launch.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

GAppLaunchContext* PXNewAppLaunchContext(const char* desktopFile) {
    GdkDisplay* display = PXToolkitReady() ? gdk_display_get_default() : nullptr;
    GAppLaunchContext* context =
        display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                : g_app_launch_context_new();
    if (desktopFile)
        g_app_launch_context_setenv(context, "GIO_LAUNCHED_DESKTOP_FILE", desktopFile);
    return context;
}

namespace {

constexpr char kElfMagic[] = "\x7f"
                             "ELF";
constexpr char kScriptMagic[] = "#!";
// Desktop entries are a few kilobytes; anything larger is not one.
constexpr off_t kDesktopEntryLimit = 1024 * 1024;

// A file opened for reading, closed with its holder.
struct OpenFile {
    int fd = -1;
    struct stat st {};
    explicit OpenFile(const char* path)
        : fd(path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1) {
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(fd);
            fd = -1;
        }
    }
    ~OpenFile() {
        if (fd >= 0)
            close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool Read(void* into, size_t size) const { return pread(fd, into, size, 0) == ssize_t(size); }
};

// Where the open file really lies, every link resolved.
std::string RealPathOf(const OpenFile& file) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(file.fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    return n > 0 && path[0] == '/' ? std::string(path, size_t(n)) : std::string();
}

// The real paths of the desktop's application folders that exist.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    auto add = [&](const char* base) {
        gchar* folder = g_build_filename(base, "applications", nullptr);
        if (char* real = realpath(folder, nullptr)) {
            folders.emplace_back(real);
            free(real);
        }
        g_free(folder);
    };
    add(g_get_user_data_dir());
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        add(*dir);
    return folders;
}

bool SameRealPath(const std::string& path, const std::string& real) {
    char* resolved = realpath(path.c_str(), nullptr);
    const bool same = resolved && real == resolved;
    free(resolved);
    return same;
}

// Whether the file lies in an application folder, or a link there of its
// own name names it (as installers export the entries of the programs they
// keep elsewhere): only who may write the folder can put either there.
bool InApplicationFolder(const std::string& real) {
    const size_t slash = real.rfind('/');
    if (real.empty() || slash == std::string::npos)
        return false;
    for (const std::string& folder : ApplicationFolders())
        if ((real.size() > folder.size() + 1 && real.compare(0, folder.size(), folder) == 0 &&
             real[folder.size()] == '/') ||
            SameRealPath(folder + real.substr(slash), real))
            return true;
    return false;
}

bool TrustedLauncher(const OpenFile& file) {
    return (file.st.st_uid == geteuid() && (file.st.st_mode & S_IXUSR)) ||
           InApplicationFolder(RealPathOf(file));
}

} // namespace

bool PXReadFileHead(const char* path, char* head, unsigned size, struct stat* st) {
    OpenFile file(path);
    if (file.fd < 0 || !file.Read(head, size))
        return false;
    *st = file.st;
    return true;
}

bool PXMayRunAsProgram(const char* path) {
    OpenFile file(path);
    char head[4] = {};
    if (file.fd < 0 || !file.Read(head, sizeof head) || access(path, X_OK) != 0)
        return false;
    if (std::memcmp(head, kElfMagic, 4) == 0)
        return true;
    return std::memcmp(head, kScriptMagic, 2) == 0 && TrustedLauncher(file);
}

GDesktopAppInfo* PXLoadDesktopEntryToRun(const char* path, OSStatus* status) {
    OpenFile file(path);
    if (file.fd < 0) {
        *status = fnfErr;
        return nullptr;
    }
    if (!TrustedLauncher(file)) {
        *status = kPXUntrustedLauncherErr;
        return nullptr;
    }
    GDesktopAppInfo* info = nullptr;
    if (file.st.st_size <= kDesktopEntryLimit) {
        std::string text(size_t(file.st.st_size), '\0');
        GKeyFile* keys = g_key_file_new();
        if (file.Read(text.data(), text.size()) &&
            g_key_file_load_from_data(keys, text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
            info = g_desktop_app_info_new_from_keyfile(keys);
        g_key_file_free(keys);
    }
    *status = info ? noErr : kLSNotAnApplicationErr;
    return info;
}

namespace {

// The command line as GLib expands it before splitting it into words: "%%"
// is a "%", any other "%" and the character after it a field code (the
// items, which never stand first).
std::string WithoutFieldCodes(const char* line) {
    std::string out;
    for (const char* p = line; *p; ++p) {
        if (*p != '%') {
            out += *p;
        } else if (p[1]) {
            if (p[1] == '%')
                out += '%';
            ++p;
        }
    }
    return out;
}

} // namespace

OSStatus PXCheckCommandProgram(GAppInfo* app) {
    const char* line = app ? g_app_info_get_commandline(app) : nullptr;
    if (!line)
        return noErr; // started through the session bus, not a command line
    gint argc = 0;
    gchar** argv = nullptr;
    gchar* program = g_shell_parse_argv(WithoutFieldCodes(line).c_str(), &argc, &argv, nullptr)
                         ? g_find_program_in_path(argv[0])
                         : nullptr;
    g_strfreev(argv);
    const OSStatus status = program ? noErr : kLSNoExecutableErr;
    g_free(program);
    return status;
}

std::string PXQuoteExecArgument(const std::string& path) {
    std::string q = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            q += '\\';
        if (c == '%')
            q += '%';
        q += c;
    }
    return q + "\"";
}
