// Volumes from the system's mounts (GIO's view of them, statvfs for sizes).
#include "platform/files/FilesInternal.h"
#include "platform/files/VolumeMonitor.h"

#include <gio/gio.h>
#include <gio/gunixmounts.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/statvfs.h>
#include <vector>

namespace {

struct Mount {
    std::string path;
    std::string fsType;
    std::string name;
    UInt64 device = 0;
    SInt64 changed = 0;  // the mount folder's status change, seconds since 1970
    SInt64 modified = 0; // and its modification
    bool readOnly = false;
    bool shown = false;
    bool ejectable = false;
    std::string desktopName; // the name the desktop's volume monitor gives
};

// The system's mount table as parsed, with what the desktop's monitor says
// of each mount; the folders' status is read apart (ReadMounts).
std::vector<Mount> ParseMountTable() {
    std::vector<Mount> out;
    GList* mounts = g_unix_mounts_get(nullptr);
    for (GList* l = mounts; l; l = l->next) {
        auto* entry = static_cast<GUnixMountEntry*>(l->data);
        Mount m;
        m.path = g_unix_mount_get_mount_path(entry);
        m.fsType = g_unix_mount_get_fs_type(entry);
        m.readOnly = g_unix_mount_is_readonly(entry);
        m.shown = m.path == "/" || g_unix_mount_guess_should_display(entry);
        gchar* name = g_unix_mount_guess_name(entry);
        m.name = name ? name : m.path;
        g_free(name);
        // The desktop's volume monitor has the last word on what the user sees.
        PXMountFacts facts;
        if (PXMonitoredMount(m.path, &facts)) {
            m.shown = true;
            m.ejectable = facts.ejectable;
            m.desktopName = facts.name;
        }
        out.push_back(m);
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    std::stable_partition(out.begin(), out.end(), [](const Mount& m) { return m.path == "/"; });
    return out;
}

// Whether the mount table may have changed since the last call: the kernel
// flags an open mountinfo file as soon as a mount is added, removed or
// changed, so parsing the table again is needed only then. True when the
// file cannot be watched.
bool MountTableChanged() {
    static int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    static bool first = true;
    if (fd < 0 || first) {
        first = false;
        return true;
    }
    pollfd p = {fd, POLLPRI, 0};
    int ready;
    while ((ready = poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return ready != 0;
}

// The parsed table, kept until a mount changes or the desktop's monitor
// tells of one: a launch that looks at a few volumes costs no parse.
const std::vector<Mount>& ParsedMounts() {
    static std::vector<Mount> parsed;
    static UInt64 monitorChanges = ~UInt64(0);
    const UInt64 changes = PXVolumeMonitorChangeCount();
    if (MountTableChanged() || changes != monitorChanges) {
        parsed = ParseMountTable();
        monitorChanges = changes;
    }
    return parsed;
}

// Every mount whose folder can be looked at, root first, with the folders'
// status as it is now.
std::vector<Mount> ReadMountTable() {
    std::vector<Mount> out;
    for (Mount m : ParsedMounts()) {
        struct stat st;
        if (stat(m.path.c_str(), &st) == 0) {
            m.device = UInt64(st.st_dev);
            m.changed = st.st_ctim.tv_sec;
            m.modified = st.st_mtim.tv_sec;
            out.push_back(std::move(m));
        }
    }
    return out;
}

// The mount table, read once per check batch: a dock of thousands of items
// that each record their volume reads it once, not once per item.
const std::vector<Mount>& ReadMounts() {
    static std::vector<Mount> table;
    static UInt64 readInBatch = 0;
    const UInt64 batch = pxfiles::OpenFileCheckBatch();
    if (batch == 0 || batch != readInBatch) {
        table = ReadMountTable();
        readInBatch = batch;
    }
    return table;
}

// The mount that holds a device: the last one mounted over it wins.
bool MountForVolume(FSVolumeRefNum volume, Mount* out) {
    UInt64 device;
    if (!pxfiles::DeviceForVolume(volume, &device))
        return false;
    bool found = false;
    for (const Mount& m : ReadMounts())
        if (m.device == device && (!found || m.path.size() < out->path.size())) {
            *out = m;
            found = true;
        }
    return found;
}

template <size_t N> bool IsOneOf(const std::string& t, const char* const (&names)[N]) {
    for (const char* name : names)
        if (t == name)
            return true;
    return false;
}

const char* const kNetworkTypes[] = {"nfs",   "nfs4",  "cifs",        "smb3", "smbfs", "fuse.sshfs",
                                     "afpfs", "davfs", "fuse.davfs2", "9p",   "ncpfs"};
// File systems that swap two names at once (renameat2 with RENAME_EXCHANGE).
const char* const kExchangingTypes[] = {"ext4", "ext3",  "ext2",    "xfs",      "btrfs", "tmpfs",
                                        "f2fs", "shmem", "overlay", "bcachefs", "ubifs"};

void FillVolumeInfo(const Mount& m, FSVolumeInfoBitmap which, FSVolumeInfo* info) {
    struct statvfs vfs;
    bool haveVfs = statvfs(m.path.c_str(), &vfs) == 0;
    if (which & kFSVolInfoCreateDate)
        info->createDate = pxfiles::UnixToUTC(m.changed, 0);
    if (which & kFSVolInfoModDate)
        info->modifyDate = pxfiles::UnixToUTC(m.modified, 0);
    if (which & kFSVolInfoBackupDate)
        info->backupDate = UTCDateTime{};
    if (which & kFSVolInfoCheckedDate)
        info->checkedDate = UTCDateTime{};
    if (which & kFSVolInfoFileCount)
        info->fileCount = haveVfs ? UInt32(vfs.f_files - vfs.f_ffree) : 0;
    if (which & kFSVolInfoDirCount)
        info->folderCount = 0;
    if (haveVfs && (which & kFSVolInfoSizes)) {
        info->totalBytes = UInt64(vfs.f_blocks) * vfs.f_frsize;
        info->freeBytes = UInt64(vfs.f_bavail) * vfs.f_frsize;
    }
    if (haveVfs && (which & kFSVolInfoBlocks)) {
        info->blockSize = UInt32(vfs.f_frsize);
        info->totalBlocks = UInt32(vfs.f_blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : vfs.f_blocks);
        info->freeBlocks = UInt32(vfs.f_bavail > 0xFFFFFFFFu ? 0xFFFFFFFFu : vfs.f_bavail);
    }
    if (which & kFSVolInfoFinderInfo)
        std::memset(info->finderInfo, 0, sizeof info->finderInfo);
    if (which & kFSVolInfoFlags) {
        info->flags = 0;
        if (m.path == "/")
            info->flags |= kFSVolFlagDefaultVolumeMask;
        if (m.readOnly || (haveVfs && (vfs.f_flag & ST_RDONLY)))
            info->flags |= kFSVolFlagHardwareLockedMask;
    }
    if (which & kFSVolInfoFSInfo) {
        info->filesystemID = 0;
        info->signature = 0x482B; // reported as an extended volume for every file system
    }
    if (which & kFSVolInfoDriveInfo) {
        info->driveNumber = 0;
        info->driverRefNum = 0;
    }
}

// The index-th (from 1) volume the user sees, each device once.
bool ShownMount(UInt32 volumeIndex, Mount* out) {
    std::set<UInt64> seen;
    UInt32 index = 0;
    for (const Mount& each : ReadMounts()) {
        if (!each.shown || !seen.insert(each.device).second)
            continue;
        if (++index == volumeIndex) {
            *out = each;
            return true;
        }
    }
    return false;
}

// The name the desktop shows for a volume: the root's own name, else the
// mount folder's.
void ShownName(const Mount& m, HFSUniStr255* name) {
    if (!m.desktopName.empty())
        pxfiles::DiskToName(m.desktopName, name);
    else
        pxfiles::DiskToName(m.path == "/" ? m.name : pxfiles::LeafName(m.path), name);
}

} // namespace

bool pxfiles::VolumeMount(FSVolumeRefNum volume, std::string* path, HFSUniStr255* name) {
    Mount m;
    if (!MountForVolume(volume, &m))
        return false;
    *path = m.path;
    ShownName(m, name);
    return true;
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, UInt32 volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
    Mount m;
    if (volumeIndex == 0 ? !MountForVolume(volume, &m) : !ShownMount(volumeIndex, &m))
        return nsvErr;
    FSVolumeRefNum number = pxfiles::VolumeForDevice(m.device);
    if (actualVolume)
        *actualVolume = number;
    if (info)
        FillVolumeInfo(m, whichInfo, info);
    if (volumeName)
        ShownName(m, volumeName);
    if (rootDirectory) {
        OSStatus err = pxfiles::RefFromPath(m.path, rootDirectory);
        if (err)
            return OSErr(err);
    }
    return noErr;
}

OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, UInt32 bufferSize,
                       UInt32* actualSize) {
    if (!buffer || bufferSize == 0)
        return paramErr;
    Mount m;
    if (!MountForVolume(volume, &m))
        return nsvErr;
    GetVolParmsInfoBuffer b{};
    b.vMVersion = 4;
    b.vMAttrib = 0;
    b.vMServerAdr = IsOneOf(m.fsType, kNetworkTypes) ? 1 : 0;
    b.vMVolumeGrade = 0;
    b.vMExtendedAttributes = IsOneOf(m.fsType, kExchangingTypes) ? bSupportsFSExchangeObjects : 0;
    if (m.ejectable)
        b.vMExtendedAttributes |= bIsEjectable;
    b.vMMaxNameLength = 255;
    UInt32 n = bufferSize < sizeof b ? bufferSize : UInt32(sizeof b);
    std::memcpy(buffer, &b, n);
    if (actualSize)
        *actualSize = n;
    return noErr;
}

OSErr PXVolumeGetMountPath(FSVolumeRefNum volume, char* path, UInt32 maxPathSize) {
    Mount m;
    if (!path || maxPathSize == 0)
        return paramErr;
    if (!MountForVolume(volume, &m))
        return nsvErr;
    if (m.path.size() + 1 > maxPathSize)
        return OSErr(pathBufferTooSmall);
    std::memcpy(path, m.path.c_str(), m.path.size() + 1);
    return noErr;
}
