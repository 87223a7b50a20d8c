#include "platform/security/Authority.h"
#include "platform/processes/ProcessesInternal.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"

#include <gio/gio.h>
#include <unistd.h>

namespace {

PXTestAuthority* gTestAuthority = nullptr;

struct Wait {
    bool done = false;
    int status = -1; // exit status; -1: did not exit
};

void Finished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* wait = static_cast<Wait*>(data);
    GSubprocess* child = G_SUBPROCESS(source);
    if (g_subprocess_wait_finish(child, result, nullptr) && g_subprocess_get_if_exited(child))
        wait->status = g_subprocess_get_exit_status(child);
    wait->done = true;
}

constexpr int kNotExited = -1, kNotStarted = -2, kStoppedAtSessionEnd = -3;

// Runs ARGV without a shell and waits for it, the loop running; its exit
// status, kNotExited, kNotStarted, or kStoppedAtSessionEnd when the session
// ended while it waited (for the user's answer, most often): it was stopped.
int RunAndWait(const std::vector<std::string>& argv, PXWaitPass waitPass,
               GSubprocessFlags flags = G_SUBPROCESS_FLAGS_NONE) {
    std::vector<const char*> args;
    for (const std::string& a : argv)
        args.push_back(a.c_str());
    args.push_back(nullptr);
    GSubprocess* child = g_subprocess_newv(args.data(), flags, nullptr);
    if (!child)
        return kNotStarted;
    Wait wait;
    g_subprocess_wait_async(child, nullptr, Finished, &wait);
    bool stopped = false;
    while (!wait.done) {
        if (!stopped && PXModalDialogsCancelled()) {
            g_subprocess_force_exit(child);
            stopped = true;
        }
        if (waitPass)
            waitPass();
        else
            g_main_context_iteration(nullptr, TRUE);
    }
    g_object_unref(child);
    return stopped ? kStoppedAtSessionEnd : wait.status;
}

} // namespace

void PXSetTestAuthority(PXTestAuthority* authority) {
    gTestAuthority = authority;
}

PXTestAuthority* PXGetTestAuthority() {
    return gTestAuthority;
}

OSStatus PXCheckPolkitAuthorization(const char* actionID, PXWaitPass waitPass) {
    if (!actionID || !*actionID)
        return paramErr;
    if (gTestAuthority) {
        ++gTestAuthority->asked;
        return gTestAuthority->grants ? OSStatus(noErr) : OSStatus(userCanceledErr);
    }
    // pkcheck takes the start time with the pid, so that a reused pid is not
    // mistaken for this process.
    pxproc::Stat own;
    if (!pxproc::ReadStat(getpid(), &own))
        return unimpErr;
    std::string process =
        std::to_string(getpid()) + "," + std::to_string(own.start) + "," + std::to_string(getuid());
    int status = RunAndWait(
        {"pkcheck", "--action-id", actionID, "--process", process, "--allow-user-interaction"},
        waitPass,
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    switch (status) {
    case 0:
        return noErr;
    case 1: // not authorized
    case 2: // no agent could ask
    case 3: // the user dismissed the request
    case kStoppedAtSessionEnd:
        return userCanceledErr;
    default: // kNotStarted: polkit's checker is not installed
        return unimpErr;
    }
}

OSStatus PXRunPrivilegedHelper(const char* helper, const std::vector<std::string>& arguments,
                               PXWaitPass waitPass) {
    // A name in the bundle, never a path of the caller's choosing.
    if (!helper || !*helper || std::string(helper).find('/') != std::string::npos)
        return paramErr;
    std::string program = PXGetBundlePath() + "/Contents/MacOS/" + helper;
    if (program[0] != '/')
        return fnfErr;
    std::vector<std::string> argv;
    if (gTestAuthority) {
        ++gTestAuthority->asked;
        if (!gTestAuthority->grants)
            return userCanceledErr;
    } else {
        argv.push_back("pkexec"); // it wants the helper's absolute path
    }
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int status = RunAndWait(argv, waitPass);
    if (status == 0)
        return noErr;
    if (status == kStoppedAtSessionEnd)
        return userCanceledErr;
    if (status == kNotStarted)
        return gTestAuthority ? fnfErr : unimpErr;
    // pkexec: 126 when the request was dismissed, 127 when it was refused.
    if (!gTestAuthority && (status == 126 || status == 127))
        return userCanceledErr;
    return ioErr;
}
