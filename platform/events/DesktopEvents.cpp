// The desktop's events produced into the application's handlers: other
// applications appearing, going away and coming to the front (libwnck),
// volumes mounted and unmounted (GVolumeMonitor), and changes of the
// screens' configuration (GDK) for the display notification procedures.
#define WNCK_I_KNOW_THIS_IS_UNSTABLE 1
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/files/VolumeMonitor.h"
#include "platform/processes/ProcessesInternal.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <libwnck/libwnck.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct DisplayProc {
    DMExtendedNotificationProcPtr proc;
    void* userData;
};
std::vector<DisplayProc> gDisplayProcs;

struct Sources {
    bool running = false;
    WnckScreen* screen = nullptr;
    std::vector<gulong> screenSignals;
    GdkScreen* gdkScreen = nullptr;
    gulong monitorsSignal = 0;
    GdkWindow* root = nullptr;                    // filtered for its reconfiguration
    std::map<int, ProcessSerialNumber> processes; // pid -> serial number
    int frontPid = 0;
};
Sources gSources;
std::map<std::string, FSVolumeRefNum> gMountVolumes;

void SendProcessEvent(UInt32 kind, const ProcessSerialNumber& psn) {
    PXSendApplicationEvent(kEventClassApplication, kind, kEventParamProcessID,
                           typeProcessSerialNumber, sizeof psn, &psn);
}

void SendVolumeEvent(UInt32 kind, FSVolumeRefNum volume) {
    PXSendApplicationEvent(kEventClassVolume, kind, kEventParamDirectObject, typeFSVolumeRefNum,
                           sizeof volume, &volume);
}

// ---- Applications -----------------------------------------------------------

bool RememberApplication(WnckApplication* app, ProcessSerialNumber* psn) {
    int pid = pxproc::ApplicationPid(app);
    if (pid <= 0 || PXGetProcessSerialNumberForPid(pid, psn) != noErr)
        return false;
    gSources.processes[pid] = *psn;
    return true;
}

void ForgetApplication(int pid) {
    auto it = gSources.processes.find(pid);
    if (it == gSources.processes.end())
        return;
    ProcessSerialNumber psn = it->second;
    gSources.processes.erase(it);
    if (gSources.frontPid == pid)
        gSources.frontPid = 0;
    SendProcessEvent(kEventAppTerminated, psn);
}

void OnApplicationOpened(WnckScreen*, WnckApplication* app, gpointer) {
    pxproc::ScreenSignalScope inSignal;
    ProcessSerialNumber psn;
    if (RememberApplication(app, &psn))
        SendProcessEvent(kEventAppLaunched, psn);
}

// The application's windows have gone by now: its process is found among
// those remembered as gone from the window list. A remembered process was
// found to be of this machine when it was remembered; while it still runs,
// any listed window that names it keeps it. Its windows are not read
// again: under heavy churn a window may already be destroyed when it is
// looked at, and read as made elsewhere it made a process that still had
// windows look gone.
void OnApplicationClosed(WnckScreen* screen, WnckApplication*, gpointer) {
    pxproc::ScreenSignalScope inSignal;
    std::vector<int> gone;
    for (const auto& [pid, psn] : gSources.processes) {
        pid_t running = 0;
        if (!pxproc::PidOf(&psn, &running))
            gone.push_back(pid);
    }
    std::vector<int> windowless;
    for (const auto& [pid, psn] : gSources.processes)
        windowless.push_back(pid);
    // Another window group of the same process may still be there.
    for (GList* l = wnck_screen_get_windows(screen); l; l = l->next) {
        int pid = wnck_window_get_pid(WNCK_WINDOW(l->data));
        windowless.erase(std::remove(windowless.begin(), windowless.end(), pid), windowless.end());
    }
    for (int pid : windowless)
        if (std::find(gone.begin(), gone.end(), pid) == gone.end())
            gone.push_back(pid);
    for (int pid : gone)
        ForgetApplication(pid);
}

void OnActiveWindowChanged(WnckScreen* screen, WnckWindow*, gpointer) {
    pxproc::ScreenSignalScope inSignal;
    WnckWindow* active = wnck_screen_get_active_window(screen);
    WnckApplication* app = active ? wnck_window_get_application(active) : nullptr;
    int pid = pxproc::WindowPid(active);
    if (pid <= 0 || pid == gSources.frontPid)
        return;
    ProcessSerialNumber psn;
    if (!RememberApplication(app, &psn))
        return;
    gSources.frontPid = pid;
    SendProcessEvent(kEventAppFrontSwitched, psn);
}

void StartApplicationSources() {
    // The process layer's own screen: when it reports a window, the lists
    // that the process calls read already hold it.
    WnckScreen* screen = pxproc::Screen();
    if (!screen)
        return;
    wnck_screen_force_update(screen);
    for (GList* l = wnck_screen_get_windows(screen); l; l = l->next) {
        ProcessSerialNumber psn;
        RememberApplication(wnck_window_get_application(WNCK_WINDOW(l->data)), &psn);
    }
    WnckWindow* active = wnck_screen_get_active_window(screen);
    gSources.frontPid = pxproc::WindowPid(active);
    gSources.screen = screen;
    auto& ids = gSources.screenSignals;
    ids.push_back(
        g_signal_connect(screen, "application-opened", G_CALLBACK(OnApplicationOpened), nullptr));
    ids.push_back(
        g_signal_connect(screen, "application-closed", G_CALLBACK(OnApplicationClosed), nullptr));
    ids.push_back(g_signal_connect(screen, "active-window-changed",
                                   G_CALLBACK(OnActiveWindowChanged), nullptr));
}

// ---- Volumes ----------------------------------------------------------------

FSVolumeRefNum RememberMount(const std::string& path) {
    FSRef ref;
    FSCatalogInfo info;
    if (path.empty() ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    gMountVolumes[path] = info.volume;
    return info.volume;
}

void OnMountChanged(const std::string& path, bool added) {
    if (added) {
        if (FSVolumeRefNum volume = RememberMount(path))
            SendVolumeEvent(kEventVolumeMounted, volume);
        return;
    }
    auto it = gMountVolumes.find(path);
    if (it == gMountVolumes.end())
        return;
    FSVolumeRefNum volume = it->second;
    gMountVolumes.erase(it);
    SendVolumeEvent(kEventVolumeUnmounted, volume);
}

void StartVolumeSources() {
    PXStartVolumeMonitor(OnMountChanged);
    FSVolumeRefNum volume = 0;
    FSRef root;
    for (UInt32 index = 1;
         FSGetVolumeInfo(0, index, &volume, kFSVolInfoNone, nullptr, nullptr, &root) == noErr;
         ++index) {
        char path[4096];
        if (PXVolumeGetMountPath(volume, path, sizeof path) == noErr)
            gMountVolumes[path] = volume;
    }
}

// ---- Screens ------------------------------------------------------------------

// The screen list is read again before anyone is told, so that the
// notification procedures see the new configuration; a change that leaves
// the screens as they were tells no one.
void OnMonitorsChanged(GdkScreen*, gpointer) {
    if (PXRefreshScreens())
        PXSendDisplayNotification(kDMNotifyEvent);
}

// The server reconfigures the root window when monitors are defined or
// removed on an output (a wide output split in two) without the output
// changing, which the toolkit does not count as a change of monitors.
GdkFilterReturn FilterRootReconfigured(GdkXEvent* xevent, GdkEvent*, gpointer) {
    if (static_cast<XEvent*>(xevent)->type == ConfigureNotify)
        OnMonitorsChanged(nullptr, nullptr);
    return GDK_FILTER_CONTINUE;
}

} // namespace

bool PXStartApplicationEventSources() {
    if (gSources.running)
        return gSources.screen != nullptr;
    gSources.running = true;
    StartVolumeSources();
    if (!PXToolkitInit())
        return false;
    StartApplicationSources();
    gSources.gdkScreen = gdk_screen_get_default();
    if (gSources.gdkScreen) {
        gSources.monitorsSignal = g_signal_connect(gSources.gdkScreen, "monitors-changed",
                                                   G_CALLBACK(OnMonitorsChanged), nullptr);
        gSources.root = gdk_screen_get_root_window(gSources.gdkScreen);
        gdk_window_add_filter(gSources.root, FilterRootReconfigured, nullptr);
    }
    return gSources.screen != nullptr;
}

void PXStopApplicationEventSources() {
    if (!gSources.running)
        return;
    for (gulong id : gSources.screenSignals)
        g_signal_handler_disconnect(gSources.screen, id);
    PXStartVolumeMonitor(nullptr);
    if (gSources.monitorsSignal)
        g_signal_handler_disconnect(gSources.gdkScreen, gSources.monitorsSignal);
    if (gSources.root)
        gdk_window_remove_filter(gSources.root, FilterRootReconfigured, nullptr);
    gSources = Sources{};
}

FSVolumeRefNum PXVolumeRefNumForMountPath(const char* mountPath) {
    auto it = mountPath ? gMountVolumes.find(mountPath) : gMountVolumes.end();
    return it == gMountVolumes.end() ? 0 : it->second;
}

// ---- Display notifications ---------------------------------------------------------

OSErr DMRegisterExtendedNotifyProc(DMExtendedNotificationProcPtr proc, void* userData, UInt16,
                                   const ProcessSerialNumber*) {
    if (!proc)
        return paramErr;
    gDisplayProcs.push_back({proc, userData});
    return noErr;
}

OSErr DMRemoveExtendedNotifyProc(DMExtendedNotificationProcPtr proc, void* userData,
                                 const ProcessSerialNumber*, UInt16) {
    auto it = std::find_if(gDisplayProcs.begin(), gDisplayProcs.end(), [&](const DisplayProc& d) {
        return d.proc == proc && d.userData == userData;
    });
    if (it == gDisplayProcs.end())
        return paramErr;
    gDisplayProcs.erase(it);
    return noErr;
}

void PXSendDisplayNotification(SInt16 message) {
    // A procedure may remove itself: call a copy of the list.
    std::vector<DisplayProc> procs = gDisplayProcs;
    for (const DisplayProc& d : procs)
        d.proc(d.userData, message, nullptr);
}
