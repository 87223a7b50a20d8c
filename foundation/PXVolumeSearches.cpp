/*
 * Answers questions about mounted volumes through the File Manager and Launch Services, and finds
 * an item by name across them. Both public searches check their pointers and hand over to
 * SearchVolumes, one without a test, the other with MatchesKind and a KindTest that travels
 * through the untyped context pointer. SearchVolumes returns on the first hit, and a cancel by the
 * user ends it with the same fnfErr as a search that found nothing.
 */
#include "foundation/PXVolumeSearches.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/services/EventQueue.h"

#include <cstring>

namespace {

struct KindTest {
    OSType type, creator;
    Boolean isFolder;
};

bool MatchesKind(const FSRef* item, void* context) {
    const auto* kind = static_cast<const KindTest*>(context);
    FSCatalogInfo info;
    if (FSGetCatalogInfo(item, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return false;
    const bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    // Folders are settled here without a look at type or creator; a folder met by a file request,
    // or a file met by a folder request, fails.
    if (folder || kind->isFolder)
        return folder && kind->isFolder;
    FileInfo finder;
    // The catalog hands out the Finder information as plain bytes, so equal sizes are what lets
    // the copy fill finder exactly.
    static_assert(sizeof finder == sizeof info.finderInfo);
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return finder.fileType == kind->type && finder.fileCreator == kind->creator &&
           !(finder.finderFlags & kIsAlias);
}

// The home folder first (it counts as local, wherever it lives), then the
// other local volumes, then, unless localOnly, the others.
OSStatus SearchVolumes(CFStringRef name, PXItemSearchTest test, void* context, FSRef* ref,
                       Boolean localOnly) {
    HFSUniStr255 hfsName;
    OSStatus err = CFStringToHFSUniStr255(name, &hfsName, true);
    if (err != noErr) {
        ReportError(err, "PXUtilities", __LINE__);
        return err;
    }
    FSRef home;
    // A missing home folder is no error: the search goes on with the volumes.
    const bool haveHome =
        FSFindFolder(kUserDomain, kCurrentUserFolderType, kDontCreateFolder, &home) == noErr;
    if (haveHome && PXSearchFolderByName(&home, &hfsName, test, context, nullptr, ref) == noErr)
        return noErr;
    if (CheckEventQueueForUserCancel())
        return fnfErr;
    // Pass 0 takes the volumes IsVolumeLocalDisk accepts and pass 1 the rest, so one pass is
    // enough for localOnly.
    for (int pass = 0; pass < (localOnly ? 1 : 2); pass++) {
        FSVolumeRefNum volume = 0;
        FSRef root;
        // Volume 0 with a rising index lists the mounted volumes, and the first error ends the
        // listing. Each pass starts again from 1.
        for (UInt32 index = 1;
             FSGetVolumeInfo(0, index, &volume, kFSVolInfoNone, nullptr, nullptr, &root) == noErr;
             index++) {
            if (IsVolumeLocalDisk(volume) != (pass == 0))
                continue;
            // home goes along only when it was found, since it is unset otherwise.
            if (PXSearchFolderByName(&root, &hfsName, test, context, haveHome ? &home : nullptr,
                                     ref) == noErr)
                return noErr;
            if (CheckEventQueueForUserCancel())
                return fnfErr;
        }
    }
    return fnfErr;
}

} // namespace

Boolean IsVolumeMounted(FSVolumeRefNum volume) {
    return FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr) == noErr;
}

Boolean IsVolumeReadOnly(FSVolumeRefNum volume) {
    FSVolumeInfo info{};
    return FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr) == noErr &&
           (info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask));
}

Boolean IsVolumeLocalDisk(FSVolumeRefNum volume) {
    GetVolParmsInfoBuffer parms{};
    // A volume whose parameters cannot be read is therefore searched in pass 0, and under
    // localOnly too.
    return FSGetVolumeParms(volume, &parms, sizeof parms, nullptr) != noErr ||
           parms.vMServerAdr == 0;
}

OSStatus FSGetVolumeFSRef(FSVolumeRefNum volume, FSRef* root) {
    return FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, root);
}

OSStatus GetIndexedVolume(UInt32 index, FSVolumeRefNum* volume, FSRef* root) {
    return FSGetVolumeInfo(0, index, volume, kFSVolInfoNone, nullptr, nullptr, root);
}

Boolean FSIsVolume(const FSRef* item) {
    LSItemInfoRecord info{};
    if (!item || LSCopyItemInfoForRef(item, kLSRequestAllInfo, &info) != noErr)
        return false;
    // The copied record's extension string belongs to the caller; this holder releases it.
    CFRef<CFStringRef> extension(info.extension);
    return (info.flags & kLSItemInfoIsVolume) != 0;
}

Boolean FSIsTrashFolder(const FSRef* item) {
    FSRef trash;
    // The order matters: a null item stops before its volume is asked for, and trash is compared
    // only once FSFindFolder has filled it.
    return item &&
           FSFindFolder(FSGetVolumeRefNum(item), kTrashFolderType, kDontCreateFolder, &trash) ==
               noErr &&
           FSCompareFSRefs(item, &trash) == noErr;
}

OSStatus FindItemByNameOnVolumes(CFStringRef name, FSRef* ref, Boolean localOnly) {
    if (!name || !ref)
        return paramErr;
    return SearchVolumes(name, nullptr, nullptr, ref, localOnly);
}

OSStatus FindItemByNameAndTypeOnVolumes(CFStringRef name, OSType type, OSType creator,
                                        Boolean isFolder, FSRef* ref, Boolean localOnly) {
    if (!name || !ref)
        return paramErr;
    KindTest kind{type, creator, isFolder};
    return SearchVolumes(name, MatchesKind, &kind, ref, localOnly);
}
