// The desktop's volumes through GVolumeMonitor.
#include "platform/files/VolumeMonitor.h"

#include <gio/gio.h>

#include <map>

namespace {

std::map<std::string, PXMountFacts> gMounts; // mount folder -> facts
PXMountChangeProc gProc = nullptr;
GVolumeMonitor* gMonitor = nullptr;
// Raised whenever gMounts is written. ParsedMounts in FilesVolumes.cpp compares it with the value
// it last saw, so a change made without raising it could leave old names and flags in use there.
UInt64 gChanges = 0;

// Empty when the mount has no local path; callers take that as nothing to record or tell.
std::string MountPath(GMount* mount) {
    GFile* root = g_mount_get_root(mount);
    char* path = root ? g_file_get_path(root) : nullptr;
    std::string result = path ? path : "";
    g_free(path);
    if (root)
        g_object_unref(root);
    return result;
}

// A volume's name comes from its medium: it is made valid UTF-8 here.
std::string ValidName(const char* name) {
    if (!name)
        return {};
    gchar* valid = g_utf8_make_valid(name, -1);
    std::string out = valid ? valid : "";
    g_free(valid);
    return out;
}

// Records or replaces the facts of a mount and returns its folder. A shadowed mount, which the
// desktop hides behind another, gives an empty path, so Tell stays silent about it.
std::string Remember(GMount* mount) {
    std::string path = MountPath(mount);
    if (path.empty() || g_mount_is_shadowed(mount))
        return {};
    gchar* name = g_mount_get_name(mount);
    ++gChanges;
    gMounts[path] = {ValidName(name), bool(g_mount_can_eject(mount)),
                     bool(g_mount_can_unmount(mount))};
    g_free(name);
    return path;
}

void Tell(const std::string& path, bool added) {
    if (gProc && !path.empty())
        gProc(path, added);
}

void OnMountAdded(GVolumeMonitor*, GMount* mount, gpointer) {
    Tell(Remember(mount), true);
}

void OnMountRemoved(GVolumeMonitor*, GMount* mount, gpointer) {
    std::string path = MountPath(mount);
    // Only a folder that was recorded is reported as gone, so a mount Remember passed over leaves
    // without a call.
    if (gMounts.erase(path)) {
        ++gChanges;
        Tell(path, false);
    }
}

} // namespace

void PXStartVolumeMonitor(PXMountChangeProc proc) {
    // Set before the early return so that a later call can replace the receiver; null silences it
    // while the facts are still followed.
    gProc = proc;
    if (gMonitor)
        return;
    // This reference is never released, which keeps the monitor and its signals alive for the rest
    // of the process.
    gMonitor = g_volume_monitor_get();
    GList* mounts = g_volume_monitor_get_mounts(gMonitor);
    for (GList* l = mounts; l; l = l->next)
        Remember(G_MOUNT(l->data));
    g_list_free_full(mounts, g_object_unref);
    g_signal_connect(gMonitor, "mount-added", G_CALLBACK(OnMountAdded), nullptr);
    g_signal_connect(gMonitor, "mount-removed", G_CALLBACK(OnMountRemoved), nullptr);
}

// facts may be null to ask only whether the folder is known, and is left untouched when it is not.
bool PXMonitoredMount(const std::string& mountPath, PXMountFacts* facts) {
    auto it = gMounts.find(mountPath);
    if (it == gMounts.end())
        return false;
    if (facts)
        *facts = it->second;
    return true;
}

void PXVolumeMonitorFeed(const char* mountPath, const char* name, Boolean ejectable,
                         Boolean added) {
    if (!mountPath || !*mountPath)
        return;
    std::string path = mountPath;
    ++gChanges;
    if (added)
        gMounts[path] = {ValidName(name), bool(ejectable), true};
    else if (!gMounts.erase(path))
        return;
    Tell(path, added);
}

UInt64 PXVolumeMonitorChangeCount() {
    return gChanges;
}
