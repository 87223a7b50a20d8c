/*
 * Starts a file as a child process and keeps the caller waiting until that child ends, running a
 * callback in the meantime. The end is noted by a GLib child watch that fills a record on the
 * waiting function's stack, so the callback must let the default main context dispatch, or the
 * wait goes on forever. A separate check recognises scripts by their first two bytes.
 */
#include "platform/launch/Programs.h"

#include "platform/launch/LaunchRules.h"

#include <glib.h>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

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

OSStatus PXRunProgramAndWait(const char* path, const PXProgramEnvironment& environment,
                             PXProgramWaitPass pass, void* refcon, PXProgramOutcome* outcome) {
    if (!path || !pass || !outcome)
        return paramErr;
    *outcome = {};
    struct stat st;
    if (stat(path, &st) != 0)
        return fnfErr;
    if (!PXMayRunAsProgram(path))
        return permErr;
    gchar* argv[] = {const_cast<gchar*>(path), nullptr};
    // The program's own environment is copied, never changed: other threads
    // may read it at any time.
    gchar** envp = g_get_environ();
    for (const auto& [name, value] : environment)
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), true);
    GPid pid = 0;
    GError* error = nullptr;
    // Without this flag GLib would reap the child itself and the watch could not report its
    // status.
    const bool started = g_spawn_async(nullptr, argv, envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &pid, &error);
    g_strfreev(envp);
    if (!started) {
        g_error_free(error);
        return kLSNoExecutableErr;
    }
    Run run;
    // The watch ends with the program (its source goes after the call).
    g_child_watch_add(pid, NoteEnd, &run);
    bool stopped = false;
    while (!run.ended) {
        // The end is tested again because pass may have dispatched NoteEnd, after which the pid is
        // reaped and may name another process. SIGTERM is a request, so the wait still goes on
        // until the child ends.
        if (pass(refcon) && !stopped && !run.ended) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    outcome->exited = WIFEXITED(run.waitStatus);
    // Exit code 3 gives exited true, status 3, signal 0; death by SIGTERM gives false, 0, 15.
    outcome->status = outcome->exited ? WEXITSTATUS(run.waitStatus) : 0;
    outcome->signal = WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0;
    return noErr;
}

bool PXIsScriptText(const char* path) {
    struct stat st;
    char head[2] = {};
    return PXReadFileHead(path, head, sizeof head, &st) &&
           std::memcmp(head, "#!", sizeof head) == 0;
}
