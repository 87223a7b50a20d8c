// Inside the process layer (and the accessibility and services layers beside
// it): what /proc tells of a process, the window manager's windows of a
// process through libwnck, and the program inside an application bundle.
// Only platform .cpp files include this.
#pragma once

#include "platform/processes/Processes.h"

#include <string>
#include <vector>

typedef struct _WnckScreen WnckScreen;
typedef struct _WnckWindow WnckWindow;
typedef struct _WnckApplication WnckApplication;

namespace pxproc {

// ---- /proc ----
// The process ID of a serial number ({0, kCurrentProcess} is ours), after
// checking that the process with that ID still has that start time;
// resolved, when given, receives the serial number checked (ours for
// {0, kCurrentProcess}).
bool PidOf(const ProcessSerialNumber* psn, pid_t* pid, ProcessSerialNumber* resolved = nullptr);
bool IsOurUser(pid_t pid);
// The executable's path (empty when unreadable: another user's process).
std::string ExecutablePath(pid_t pid);
// The command name the kernel keeps (at most 15 bytes).
std::string CommandName(pid_t pid);
// The arguments after the program's name.
std::vector<std::string> Arguments(pid_t pid);
// The .desktop file the process was started from: GIO_LAUNCHED_DESKTOP_FILE
// of its environment when GIO_LAUNCHED_DESKTOP_FILE_PID names this very
// process (a child of it inherits the first but not the second). Only our
// own user's processes; empty otherwise.
std::string LaunchedDesktopFile(pid_t pid);
// Parent process ID, start (clock ticks after boot), processor time (clock
// ticks) and resident bytes; false when the process is gone.
struct Stat {
    pid_t parent = 0;
    unsigned long long start = 0;
    unsigned long long cpu = 0;
    unsigned long long residentBytes = 0;
};
bool ReadStat(pid_t pid, Stat* stat);
// The TickCount value at the moment the process started.
UInt32 LaunchTicks(const Stat& stat);

// ---- Windows (libwnck) ----
// The screen, its lists brought up to date; null without a display.
WnckScreen* Screen();
// Held while the screen's own signals run: its lists are current then, and
// asking it to update them again from inside its update would re-enter it.
struct ScreenSignalScope {
    ScreenSignalScope();
    ~ScreenSignalScope();
    ScreenSignalScope(const ScreenSignalScope&) = delete;
    ScreenSignalScope& operator=(const ScreenSignalScope&) = delete;
};
// An X timestamp for requests to the window manager.
UInt32 ServerTime();
// Windows the window manager lists for the process, front first. With
// appOnly only application windows: normal windows, dialogs, utility and
// tool windows (not the desktop, panels, menus or splash screens).
std::vector<WnckWindow*> WindowsOf(pid_t pid, bool appOnly);
// Normal windows, dialogs, utility and tool windows.
bool IsApplicationWindow(WnckWindow* window);
// Every process ID that has a listed window, in the window manager's
// order of the windows.
std::vector<pid_t> PidsWithWindows();
// The first window of the list that is not minimised (the front one of a
// list front first); null when every one is minimised.
WnckWindow* FirstShownWindow(const std::vector<WnckWindow*>& windows);
WnckWindow* ActiveWindow();
WnckWindow* WindowForXID(UInt32 xid);
// Activates the window (restoring it when minimised).
void Activate(WnckWindow* window);

// ---- Desktop entries ----
// The file of the installed desktop entry with that id (".desktop" may be
// given or not); empty for none or for an id that could name another folder.
std::string DesktopFileForId(std::string id);

// ---- Window owners ----
// The process of the window (its _NET_WM_PID), only for a window made on
// this machine (its WM_CLIENT_MACHINE is our host name); 0 otherwise.
pid_t WindowPid(WnckWindow* window);
// The process of the first of the application's windows that names one.
pid_t ApplicationPid(WnckApplication* application);
// The desktop entry the process's windows name (_GTK_APPLICATION_ID, then
// WM_CLASS against StartupWMClass, the entry's file name and its program);
// empty when none matches or the process has no window yet.
std::string MatchedDesktopFile(pid_t pid);

// ---- Application bundles ----
// The program of the bundle folder at path (X.app/Contents/MacOS/ with the
// name its CFBundleExecutable gives); empty when it has none.
std::string BundleExecutable(const std::string& bundlePath);

} // namespace pxproc
