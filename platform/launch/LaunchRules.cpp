#include "platform/launch/LaunchRules.h"

#include "platform/ui/Toolkit.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GAppLaunchContext* PXNewAppLaunchContext() {
    GdkDisplay* display = PXToolkitReady() ? gdk_display_get_default() : nullptr;
    if (!display)
        return g_app_launch_context_new();
    return G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
}

namespace {

constexpr char kElfMagic[] = "\x7f"
                             "ELF";
constexpr char kScriptMagic[] = "#!";

} // namespace

bool PXReadFileHead(const char* path, char* head, unsigned size, struct stat* st) {
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0)
        return false;
    const bool ok =
        fstat(fd, st) == 0 && S_ISREG(st->st_mode) && read(fd, head, size) == ssize_t(size);
    close(fd);
    return ok;
}

bool PXMayRunAsProgram(const char* path) {
    struct stat st;
    char head[4] = {};
    if (!PXReadFileHead(path, head, sizeof head, &st) || access(path, X_OK) != 0)
        return false;
    if (std::memcmp(head, kElfMagic, 4) == 0)
        return true;
    return std::memcmp(head, kScriptMagic, 2) == 0 && st.st_uid == geteuid();
}
