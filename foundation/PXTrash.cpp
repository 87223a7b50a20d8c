#include "foundation/PXTrash.h"

#include "app/DockApp.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/cursors/Cursors.h"

UInt32 gTrashItemCount = 0;
Boolean gTrashHasFiles = false;

namespace {

// Messages of string list 131.
constexpr SInt16 kStrTrashNotEmptied = 29;
constexpr SInt16 kStrTrashItemsLocked = 30;

// A folder's climb to its volume's root never needs more steps than this; a
// longer one means the catalogue answers in a loop.
constexpr int kMaxFolderDepth = 4096;

bool VolumeTrash(FSVolumeRefNum volume, FSRef* trash) {
    return FSFindFolder(volume, kTrashFolderType, kDontCreateFolder, trash) == noErr;
}

bool HasDSStore(const FSRef* folder) {
    static const UniChar kName[] = {'.', 'D', 'S', '_', 'S', 't', 'o', 'r', 'e'};
    FSRef file;
    return FSMakeFSRefUnicode(folder, std::size(kName), kName, kTextEncodingUnknown, &file) ==
           noErr;
}

FSVolumeRefNum HomeVolume() {
    FSRef home;
    if (FSFindFolder(kUserDomain, kCurrentUserFolderType, kDontCreateFolder, &home) != noErr)
        return 0;
    return FSGetVolumeRefNum(&home);
}

// Calls fn(volume) for each volume whose trash counts: read-only volumes and
// network volumes other than the home folder's are left out. fn returns
// false to stop.
template <typename Fn> void EachTrashVolume(Fn fn) {
    const FSVolumeRefNum home = HomeVolume();
    FSVolumeRefNum volume = 0;
    for (UInt32 index = 1;
         FSGetVolumeInfo(0, index, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr) == noErr;
         index++) {
        if (volume != home && !IsVolumeLocalDisk(volume))
            continue;
        if (IsVolumeReadOnly(volume))
            continue;
        if (!fn(volume))
            return;
    }
}

} // namespace

UInt32 CountFilesInVolumeTrashFolder(FSVolumeRefNum volume, Boolean ignoreDSStore) {
    FSRef trash;
    FSCatalogInfo info;
    if (!VolumeTrash(volume, &trash) ||
        FSGetCatalogInfo(&trash, kFSCatInfoValence, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    UInt32 count = info.valence;
    if (ignoreDSStore ? count > 0 : count == 1)
        if (HasDSStore(&trash))
            --count;
    return count;
}

Boolean TrashHasFiles() {
    bool found = false;
    EachTrashVolume([&](FSVolumeRefNum volume) {
        found = CountFilesInVolumeTrashFolder(volume, false) > 0;
        return !found;
    });
    return found;
}

UInt32 CountFilesInTrash() {
    UInt32 total = 0;
    EachTrashVolume([&](FSVolumeRefNum volume) {
        total += CountFilesInVolumeTrashFolder(volume, true);
        return true;
    });
    return total;
}

std::vector<FSVolumeRefNum> TrashVolumes() {
    std::vector<FSVolumeRefNum> volumes;
    EachTrashVolume([&](FSVolumeRefNum volume) {
        volumes.push_back(volume);
        return true;
    });
    return volumes;
}

Boolean FSHasAncestorDirID(const FSRef* item, UInt32 dirID) {
    if (!item)
        return false;
    FSRef current = *item;
    for (int depth = 0; depth < kMaxFolderDepth; depth++) {
        FSCatalogInfo info;
        FSRef parent;
        if (FSGetCatalogInfo(&current, kFSCatInfoParentDirID, &info, nullptr, nullptr, &parent) !=
            noErr)
            return false;
        if (info.parentDirID == dirID)
            return true;
        if (info.parentDirID == fsRtParID)
            return false; // the volume's root has no further folder
        current = parent;
    }
    return false;
}

Boolean FSIsInsideFolder(const FSRef* item, const FSRef* folder) {
    if (!item || !folder)
        return false;
    FSCatalogInfo info;
    if (FSGetVolumeRefNum(item) != FSGetVolumeRefNum(folder) ||
        FSGetCatalogInfo(folder, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    return FSHasAncestorDirID(item, info.nodeID);
}

// The trash is not made when missing: nothing can lie in a trash that does
// not exist, and making one on a volume only to ask would leave a folder
// behind on every disk the user plugs in.
Boolean FSIsInTrash(const FSRef* item) {
    FSRef trash;
    return item && VolumeTrash(FSGetVolumeRefNum(item), &trash) && FSIsInsideFolder(item, &trash);
}

OSStatus EmptyVolumeTrashFolder(FSVolumeRefNum volume) {
    FSRef trash;
    OSStatus err = FSFindFolder(volume, kTrashFolderType, kDontCreateFolder, &trash);
    if (err != noErr)
        return err;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&trash, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr ||
        !(info.nodeFlags & kFSNodeIsDirectoryMask))
        return noErr;
    SetThemeCursor(kThemeWatchCursor);
    err = DeleteFolderContents(&trash);
    // Records of the items that went, also after a cancel, so that file
    // managers list no item the trash no longer holds.
    OSStatus records = PXRemoveStaleTrashRecords(&trash);
    AdjustCursorNow();
    return err != noErr ? err : records;
}

OSStatus EmptyAllTrashFolders() {
    OSStatus first = noErr;
    EachTrashVolume([&](FSVolumeRefNum volume) {
        if (CountFilesInVolumeTrashFolder(volume, false) == 0)
            return true;
        OSStatus err = EmptyVolumeTrashFolder(volume);
        if (err == userCanceledErr)
            return false; // the user stopped it: the other trashes stay as they are
        if (err != noErr) {
            ReportVolumeTrashError(volume, err);
            if (first == noErr)
                first = err;
        }
        return true;
    });
    return first;
}

OSStatus ReportVolumeTrashError(FSVolumeRefNum volume, OSStatus error) {
    FSRef root;
    if (error == userCanceledErr || FSGetVolumeFSRef(volume, &root) != noErr)
        return noErr;
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&root, true));
    ReportVolumeFailure(name, error, kStrTrashItemsLocked, kStrTrashNotEmptied);
    return noErr;
}
