#include "platform/launch/Companions.h"

#include "platform/core/HostSystem.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr size_t kTokenBytes = 16;

std::string TakeFromEnvironment(const char* name) {
    const char* value = getenv(name);
    std::string text = value ? value : "";
    unsetenv(name);
    return text;
}

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// This program's environment with the extra entries in place of variables
// of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || NameOf(x) == NameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct EndWatch {
    SInt32 pid;
    PXProcessEndProc proc;
    void* refcon;
    int fd;
};

gboolean OnProcessEnd(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<EndWatch*>(data);
    close(watch->fd);
    watch->proc(watch->pid, watch->refcon);
    delete watch;
    return G_SOURCE_REMOVE;
}

long long NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Reads what the child prints until it closes its output, the time is up or
// the bound is passed; true when it closed its output in time.
bool ReadOutput(int fd, long long deadline, size_t maxOutput, PXCountRun* run) {
    char buf[4096];
    for (;;) {
        long long left = deadline - NowMs();
        if (left <= 0) {
            run->timedOut = true;
            return false;
        }
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        if (run->output.size() + size_t(n) > maxOutput) {
            run->output.append(buf, maxOutput - run->output.size());
            run->truncated = true;
            return false;
        }
        run->output.append(buf, size_t(n));
    }
}

// Waits until the child has ended, without reaping it (its pid, and so its
// process group's number, stays taken until then); false when it still runs
// at the deadline.
bool WaitEnd(pid_t pid, long long deadline) {
    for (;;) {
        siginfo_t info = {};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno != EINTR;
        if (info.si_pid == pid)
            return true;
        long long left = deadline - NowMs();
        if (left <= 0)
            return false;
        int fd = int(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, int(left));
        close(fd);
    }
}

void Reap(GPid pid, gint, gpointer) {
    g_spawn_close_pid(pid);
}

// Starts the program with posix_spawn, which neither copies this process's
// memory nor its page tables (a fork of a large program costs milliseconds
// at start-up); the program starts with its input from /dev/null, only the
// standard descriptors open, no signal blocked and the signals this program
// handles or ignores back at their defaults. 0 or the error number.
int SpawnWithoutCopy(const char* path, char* const argv[], char* const envp[], pid_t* child) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int err = posix_spawn(child, path, &actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return err;
}

// The counting program leads a process group of its own, so that what it
// starts ends with it.
void OwnProcessGroup(gpointer) {
    setpgid(0, 0);
}

// Owned by the user or the administrator, and writable by nobody else.
bool TrustedOwnerAndMode(const struct stat& st) {
    return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string PXMakeLaunchToken() {
    unsigned char bytes[kTokenBytes];
    if (!PXFillRandom(bytes, sizeof bytes))
        return {};
    std::string token;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    return token;
}

const std::string& PXOwnLaunchToken() {
    static const std::string token = TakeFromEnvironment(kPXLaunchTokenVariable);
    return token;
}

SInt32 PXOwnLauncherPid() {
    static const SInt32 pid = [] {
        std::string text = TakeFromEnvironment(kPXLauncherPidVariable);
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        return text.empty() || *end || value <= 0 || value > 0x7FFFFFFF ? 0 : SInt32(value);
    }();
    return pid;
}

OSStatus PXStartDetachedProgram(const char* path, const std::vector<std::string>& extraEnv,
                                SInt32* pid) {
    if (!path || !pid)
        return paramErr;
    struct stat st;
    if (stat(path, &st) != 0)
        return fnfErr;
    std::vector<std::string> env = EnvironmentWith(extraEnv);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t child = 0;
    if (SpawnWithoutCopy(path, argv, envp.data(), &child) != 0)
        return kLSNoExecutableErr;
    // Reaped when it ends, so that no zombie is left behind.
    g_child_watch_add(child, Reap, nullptr);
    *pid = SInt32(child);
    return noErr;
}

OSStatus PXWatchProcessEnd(SInt32 pid, PXProcessEndProc proc, void* refcon) {
    if (pid <= 0 || !proc)
        return paramErr;
    int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return procNotFound;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto* watch = new EndWatch{pid, proc, refcon, fd};
    // Just below the event sockets: what the process sent before it ended is
    // taken before its end is told.
    g_unix_fd_add_full(G_PRIORITY_DEFAULT + 1, fd, G_IO_IN, OnProcessEnd, watch, nullptr);
    return noErr;
}

std::string PXProcessExecutable(SInt32 pid) {
    if (pid <= 0)
        return {};
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return {};
    return std::string(target, size_t(n));
}

OSStatus PXRunCountingProgram(const char* path, int timeoutMs, size_t maxOutput, PXCountRun* run) {
    if (!path || !run || timeoutMs <= 0)
        return paramErr;
    *run = {};
    gchar* argv[] = {const_cast<gchar*>(path), nullptr};
    GPid pid = 0;
    gint out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(
            nullptr, argv, nullptr,
            GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL), OwnProcessGroup,
            nullptr, &pid, nullptr, &out, nullptr, &error)) {
        g_error_free(error);
        return kLSNoExecutableErr;
    }
    const long long deadline = NowMs() + timeoutMs;
    bool closed = ReadOutput(out, deadline, maxOutput, run);
    close(out);
    const bool ended = closed && WaitEnd(pid, deadline);
    // Whatever it left running ends with it; the group's number is still
    // the unreaped child's, so no other process can have it.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        run->timedOut = !run->truncated;
        return noErr;
    }
    run->exited = WIFEXITED(status);
    run->status = run->exited ? WEXITSTATUS(status) : 0;
    return noErr;
}

std::vector<std::string> PXTrustedProgramsInFolder(const char* folder) {
    std::vector<std::string> programs;
    struct stat st;
    if (!folder || lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || !TrustedOwnerAndMode(st))
        return programs;
    DIR* dir = opendir(folder);
    if (!dir)
        return programs;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = std::string(folder) + "/" + entry->d_name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && TrustedOwnerAndMode(st) &&
            (st.st_mode & S_IXUSR) && access(path.c_str(), X_OK) == 0)
            programs.push_back(path);
    }
    closedir(dir);
    std::sort(programs.begin(), programs.end());
    return programs;
}
