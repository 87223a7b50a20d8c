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

bool PXMayRunAsProgram(const char* path) {
    // A link to a program is judged by the file it names.
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0)
        return false;
    struct stat st;
    char head[4] = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read(fd, head, sizeof head) > 0;
    close(fd);
    if (!ok || access(path, X_OK) != 0)
        return false;
    if (std::memcmp(head, kElfMagic, 4) == 0)
        return true;
    return std::memcmp(head, kScriptMagic, 2) == 0 && st.st_uid == geteuid();
}
