#include "platform/launch/Programs.h"

#include "platform/launch/LaunchRules.h"

#include <glib.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    bool ended = false;
    int waitStatus = 0;
};

void NoteEnd(GPid pid, gint waitStatus, gpointer data) {
    auto* run = static_cast<Run*>(data);
    run->ended = true;
    run->waitStatus = waitStatus;
    g_spawn_close_pid(pid);
}

} // namespace

OSStatus PXRunProgramAndWait(const char* path, PXProgramWaitPass pass, void* refcon,
                             PXProgramOutcome* outcome) {
    if (!path || !pass || !outcome)
        return paramErr;
    *outcome = {};
    struct stat st;
    if (stat(path, &st) != 0)
        return fnfErr;
    if (!PXMayRunAsProgram(path))
        return permErr;
    gchar* argv[] = {const_cast<gchar*>(path), nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                       &error)) {
        g_error_free(error);
        return kLSNoExecutableErr;
    }
    Run run;
    // The watch ends with the program (its source goes after the call).
    g_child_watch_add(pid, NoteEnd, &run);
    bool stopped = false;
    while (!run.ended) {
        if (pass(refcon) && !stopped && !run.ended) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    outcome->exited = WIFEXITED(run.waitStatus);
    outcome->status = outcome->exited ? WEXITSTATUS(run.waitStatus) : 0;
    outcome->signal = WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0;
    return noErr;
}

bool PXIsScriptText(const char* path) {
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0)
        return false;
    struct stat st;
    char head[2] = {};
    const bool script = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        read(fd, head, sizeof head) == ssize_t(sizeof head) &&
                        std::memcmp(head, "#!", sizeof head) == 0;
    close(fd);
    return script;
}
