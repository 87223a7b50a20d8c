/*
 * Finds the front process, brings a process forward, hides or shows it, and asks it to quit. The
 * calls that take a serial number check it through pxproc::PidOf, which accepts it only while the
 * process now holding that pid has the same high half. They then act on the process's windows
 * through libwnck, and quitting can also use an event socket or a signal. Nothing is kept between
 * calls, so each one looks at the windows afresh.
 */
#include "platform/desktop/Desktop.h"
#include "platform/processes/ProcessesInternal.h"

#include <libwnck/libwnck.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

// True when the process listens for Apple Events (one of our own programs).
bool HasEventSocket(const ProcessSerialNumber* psn) {
    char path[1024];
    struct stat st;
    // A socket file at the path is enough; no connection is tried here.
    return PXAEGetSocketPath(psn, path, sizeof path) == noErr && stat(path, &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

OSErr SendQuitEvent(const ProcessSerialNumber* psn) {
    char path[1024];
    OSErr err = PXAEGetSocketPath(psn, path, sizeof path);
    if (err != noErr)
        return err;
    // Both descriptors are initialised before the first step that can fail, so the two disposals
    // at the end are valid on every path.
    AEDesc target, event;
    AEInitializeDesc(&target);
    AEInitializeDesc(&event);
    err = AECreateDesc(typeProcessSerialNumber, psn, sizeof *psn, &target);
    if (err == noErr)
        err = AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target,
                                 kAutoGenerateReturnID, kAnyTransactionID, &event);
    // Sent with kAENoReply: noErr does not mean that the program has quit or agreed to.
    if (err == noErr)
        err = PXAESendToSocket(path, &event, nullptr, kAENoReply, kAEDefaultTimeout);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    return err;
}

} // namespace

OSErr GetFrontProcess(ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    WnckWindow* active = pxproc::ActiveWindow();
    pid_t pid = pxproc::WindowPid(active);
    if (pid <= 0)
        return procNotFound;
    return PXGetProcessSerialNumberForPid(SInt32(pid), psn);
}

OSStatus SetFrontProcessWithOptions(const ProcessSerialNumber* psn, UInt32 options) {
    pid_t pid;
    if (!psn)
        return paramErr;
    if (!pxproc::PidOf(psn, &pid))
        return procNotFound;
    // Our own process takes this path before its windows are listed, and the options are not
    // looked at.
    if (PXIsOwnProcess(psn))
        return PXBringOwnWindowsToFront();
    std::vector<WnckWindow*> windows = pxproc::WindowsOf(pid, true);
    if (windows.empty())
        return appIsDaemon;
    // A hidden process is shown whole; otherwise its windows come forward
    // back to front, so that its front window ends on top and active.
    WnckWindow* front = pxproc::FirstShownWindow(windows);
    // With every window hidden front is null, so even a front-window-only request goes on to
    // activate them all.
    if ((options & kSetFrontProcessFrontWindowOnly) && front) {
        pxproc::Activate(front);
        return noErr;
    }
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        pxproc::Activate(*it);
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
    return OSErr(SetFrontProcessWithOptions(psn, 0));
}

OSErr ShowHideProcess(const ProcessSerialNumber* psn, Boolean visible) {
    pid_t pid;
    if (!psn)
        return paramErr;
    if (!pxproc::PidOf(psn, &pid))
        return procNotFound;
    std::vector<WnckWindow*> windows = pxproc::WindowsOf(pid, true);
    if (windows.empty())
        return appIsDaemon;
    UInt32 time = pxproc::ServerTime();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (visible && wnck_window_is_minimized(*it))
            wnck_window_unminimize(*it, time);
        else if (!visible && !wnck_window_is_minimized(*it))
            wnck_window_minimize(*it);
    }
    return noErr;
}

Boolean IsProcessVisible(const ProcessSerialNumber* psn) {
    pid_t pid;
    if (!psn || !pxproc::PidOf(psn, &pid))
        return false;
    std::vector<WnckWindow*> windows = pxproc::WindowsOf(pid, true);
    // A process without windows counts as visible; false needs windows of which none is shown.
    return windows.empty() || pxproc::FirstShownWindow(windows);
}

OSErr PXQuitProcess(const ProcessSerialNumber* psn) {
    pid_t pid;
    if (!psn)
        return paramErr;
    ProcessSerialNumber target;
    // The resolved number replaces kCurrentProcess, so the socket path is built from a real serial
    // number.
    if (!pxproc::PidOf(psn, &pid, &target))
        return procNotFound;
    if (HasEventSocket(&target))
        return SendQuitEvent(&target);
    std::vector<WnckWindow*> windows = pxproc::WindowsOf(pid, true);
    if (!windows.empty()) {
        UInt32 time = pxproc::ServerTime();
        for (WnckWindow* window : windows)
            wnck_window_close(window, time);
        return noErr;
    }
    // Only a process with neither socket nor windows gets this far, and SIGTERM goes to our own
    // user's processes alone.
    if (!pxproc::IsOurUser(pid))
        return permErr;
    if (kill(pid, SIGTERM) != 0)
        return errno == ESRCH ? procNotFound : permErr;
    return noErr;
}
