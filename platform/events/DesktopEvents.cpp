// The desktop's events produced into the application's handlers: other
// applications appearing, going away and coming to the front (libwnck),
// volumes mounted and unmounted (GVolumeMonitor), and changes of the
// screens' configuration (GDK) for the display notification procedures.
#define WNCK_I_KNOW_THIS_IS_UNSTABLE 1
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Toolkit.h"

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
    GVolumeMonitor* volumes = nullptr;
    std::vector<gulong> volumeSignals;
    GdkScreen* gdkScreen = nullptr;
    gulong monitorsSignal = 0;
    std::map<int, ProcessSerialNumber> processes; // pid -> serial number
    int frontPid = 0;
};
Sources gSources;
WnckHandle* gHandle = nullptr; // kept for the whole run, as its screen is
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
    int pid = app ? wnck_application_get_pid(app) : 0;
    if (pid <= 0 || PXGetProcessSerialNumberForPid(pid, psn) != noErr)
        return false;
    gSources.processes[pid] = *psn;
    return true;
}

void OnApplicationOpened(WnckScreen*, WnckApplication* app, gpointer) {
    ProcessSerialNumber psn;
    if (RememberApplication(app, &psn))
        SendProcessEvent(kEventAppLaunched, psn);
}

void OnApplicationClosed(WnckScreen* screen, WnckApplication* app, gpointer) {
    int pid = wnck_application_get_pid(app);
    auto it = gSources.processes.find(pid);
    if (it == gSources.processes.end())
        return;
    // Another window group of the same process may still be there.
    for (GList* l = wnck_screen_get_windows(screen); l; l = l->next) {
        WnckApplication* other = wnck_window_get_application(WNCK_WINDOW(l->data));
        if (other && other != app && wnck_application_get_pid(other) == pid)
            return;
    }
    ProcessSerialNumber psn = it->second;
    gSources.processes.erase(it);
    if (gSources.frontPid == pid)
        gSources.frontPid = 0;
    SendProcessEvent(kEventAppTerminated, psn);
}

void OnActiveWindowChanged(WnckScreen* screen, WnckWindow*, gpointer) {
    WnckWindow* active = wnck_screen_get_active_window(screen);
    WnckApplication* app = active ? wnck_window_get_application(active) : nullptr;
    int pid = app ? wnck_application_get_pid(app) : 0;
    if (pid <= 0 || pid == gSources.frontPid)
        return;
    ProcessSerialNumber psn;
    if (!RememberApplication(app, &psn))
        return;
    gSources.frontPid = pid;
    SendProcessEvent(kEventAppFrontSwitched, psn);
}

void StartApplicationSources() {
    if (!gHandle)
        gHandle = wnck_handle_new(WNCK_CLIENT_TYPE_APPLICATION);
    WnckScreen* screen = wnck_handle_get_default_screen(gHandle);
    if (!screen)
        return;
    wnck_screen_force_update(screen);
    for (GList* l = wnck_screen_get_windows(screen); l; l = l->next) {
        ProcessSerialNumber psn;
        RememberApplication(wnck_window_get_application(WNCK_WINDOW(l->data)), &psn);
    }
    WnckWindow* active = wnck_screen_get_active_window(screen);
    WnckApplication* app = active ? wnck_window_get_application(active) : nullptr;
    gSources.frontPid = app ? wnck_application_get_pid(app) : 0;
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

std::string MountPath(GMount* mount) {
    GFile* root = g_mount_get_root(mount);
    char* path = root ? g_file_get_path(root) : nullptr;
    std::string result = path ? path : "";
    g_free(path);
    if (root)
        g_object_unref(root);
    return result;
}

FSVolumeRefNum RememberMount(GMount* mount) {
    std::string path = MountPath(mount);
    FSRef ref;
    FSCatalogInfo info;
    if (path.empty() ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    gMountVolumes[path] = info.volume;
    return info.volume;
}

void OnMountAdded(GVolumeMonitor*, GMount* mount, gpointer) {
    FSVolumeRefNum volume = RememberMount(mount);
    if (volume)
        SendVolumeEvent(kEventVolumeMounted, volume);
}

void OnMountRemoved(GVolumeMonitor*, GMount* mount, gpointer) {
    auto it = gMountVolumes.find(MountPath(mount));
    if (it == gMountVolumes.end())
        return;
    FSVolumeRefNum volume = it->second;
    gMountVolumes.erase(it);
    SendVolumeEvent(kEventVolumeUnmounted, volume);
}

void StartVolumeSources() {
    GVolumeMonitor* monitor = g_volume_monitor_get();
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    for (GList* l = mounts; l; l = l->next)
        RememberMount(G_MOUNT(l->data));
    g_list_free_full(mounts, g_object_unref);
    gSources.volumes = monitor;
    auto& ids = gSources.volumeSignals;
    ids.push_back(g_signal_connect(monitor, "mount-added", G_CALLBACK(OnMountAdded), nullptr));
    ids.push_back(g_signal_connect(monitor, "mount-removed", G_CALLBACK(OnMountRemoved), nullptr));
}

// ---- Screens ------------------------------------------------------------------

// The screen list is read again before anyone is told, so that the
// notification procedures see the new configuration.
void OnMonitorsChanged(GdkScreen*, gpointer) {
    PXRefreshScreens();
    PXSendDisplayNotification(kDMNotifyEvent);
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
    if (gSources.gdkScreen)
        gSources.monitorsSignal = g_signal_connect(gSources.gdkScreen, "monitors-changed",
                                                   G_CALLBACK(OnMonitorsChanged), nullptr);
    return gSources.screen != nullptr;
}

void PXStopApplicationEventSources() {
    if (!gSources.running)
        return;
    for (gulong id : gSources.screenSignals)
        g_signal_handler_disconnect(gSources.screen, id);
    for (gulong id : gSources.volumeSignals)
        g_signal_handler_disconnect(gSources.volumes, id);
    if (gSources.volumes)
        g_object_unref(gSources.volumes);
    if (gSources.monitorsSignal)
        g_signal_handler_disconnect(gSources.gdkScreen, gSources.monitorsSignal);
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
