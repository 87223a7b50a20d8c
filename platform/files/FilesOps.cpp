// Creating, renaming, moving, deleting and exchanging items, and iterating
// over a folder's items.
#include "platform/files/FilesInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <vector>

namespace {

// Applies the settable information given at creation.
OSStatus ApplyCreateInfo(const std::string& path, FSCatalogInfoBitmap which,
                         const FSCatalogInfo* info, FSRef* ref) {
    // The reference is made first, because FSSetCatalogInfo needs it and the callers hand it on
    // even when there is no information to set.
    OSStatus err = pxfiles::RefFromPath(path, ref);
    if (err || !info)
        return err;
    // Bits that cannot be set are dropped without an error; when none remain, nothing is called.
    which &= kFSCatInfoSettableInfo;
    return which ? FSSetCatalogInfo(ref, which, info) : noErr;
}

// Builds the path of a child from a folder reference and a name. It does not look whether the
// child exists; the creating call finds that out.
OSStatus ChildPath(const FSRef* parent, UniCharCount length, const UniChar* name,
                   std::string* path) {
    std::string folder, leaf;
    struct stat st;
    OSStatus err = pxfiles::RefPath(parent, &folder, &st);
    // The missing item is the parent here, so the caller hears that the folder was not found, not
    // the file.
    if (err)
        return err == fnfErr ? OSStatus(dirNFErr) : err;
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    if ((err = pxfiles::NameToDisk(length, name, &leaf)) != noErr)
        return err;
    *path = pxfiles::JoinPath(folder, leaf);
    return noErr;
}

// Renames without replacing an existing item.
int RenameNoReplace(const std::string& from, const std::string& to) {
    int rc = pxfiles::HookedRenameat2(from.c_str(), to.c_str(), RENAME_NOREPLACE);
    // EINVAL can mean that the file system does not know the flag, ENOSYS that the kernel lacks
    // the call. Plain rename would replace the target, so it is looked up first, and EEXIST gives
    // callers the same error as the flag does. lstat also counts a dangling link as present.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        rc = rename(from.c_str(), to.c_str());
    }
    return rc;
}

// The AppleDouble companion follows its file.
void MoveCompanion(const std::string& from, const std::string& to) {
    // Runs after the main rename has succeeded, so a failure here is not reported. An AppleDouble
    // file already at the target is not replaced.
    std::string a = pxfiles::AppleDoublePath(from), b = pxfiles::AppleDoublePath(to);
    struct stat st;
    if (lstat(a.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        RenameNoReplace(a, b);
}

} // namespace

OSStatus FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                             FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                             FSRef* newRef, FSSpec* newSpec) {
    std::string path;
    OSStatus err = ChildPath(parent, nameLength, name, &path);
    if (err)
        return err;
    // O_EXCL makes an existing name an error. It also means that the unlink further down removes a
    // file made by this call.
    int fd = pxfiles::HookedOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666,
                                 kPXFaultCreate);
    if (fd < 0)
        return PXErrnoToOSStatus(errno);
    close(fd);
    FSRef ref;
    if ((err = ApplyCreateInfo(path, whichInfo, info, &ref)) != noErr) {
        // unlink is called directly, not through the hook, so the batch's view of the path must be
        // dropped by hand.
        pxfiles::ForgetFileChecks();
        unlink(path.c_str());
        return err;
    }
    if (newRef)
        *newRef = ref;
    // A failure here is returned, but the file stays and newRef is already filled.
    if (newSpec)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
    return err;
}

OSStatus FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                                  FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                                  FSRef* newRef, FSSpec* newSpec, UInt32* newDirID) {
    std::string path;
    OSStatus err = ChildPath(parent, nameLength, name, &path);
    if (err)
        return err;
    int fault;
    // mkdir has no hooked form, so the hook is asked by hand before the disk is changed.
    if (pxfiles::FaultFires(kPXFaultCreate, &fault))
        return PXErrnoToOSStatus(fault);
    if (mkdir(path.c_str(), 0777) != 0)
        return PXErrnoToOSStatus(errno);
    FSRef ref;
    if ((err = ApplyCreateInfo(path, whichInfo, info, &ref)) != noErr) {
        pxfiles::ForgetFileChecks();
        // The folder was just made and is expected to be empty, which rmdir requires.
        rmdir(path.c_str());
        return err;
    }
    if (newRef)
        *newRef = ref;
    if (newDirID) {
        // Zeroed so that newDirID gets a defined value even if the lookup fills in nothing.
        FSCatalogInfo ci{};
        FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &ci, nullptr, nullptr, nullptr);
        *newDirID = ci.nodeID;
    }
    if (newSpec)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, newSpec, nullptr);
    return err;
}

OSStatus PXCreateSymbolicLinkUnicode(const FSRef* parent, UniCharCount nameLength,
                                     const UniChar* name, const FSRef* target, FSRef* newRef) {
    std::string path, targetPath;
    OSStatus err = ChildPath(parent, nameLength, name, &path);
    // The target must resolve now, so a link to a missing item is refused. The link stores that
    // path as text and does not follow the target if it moves later.
    if (err || (err = pxfiles::RefPath(target, &targetPath)) != noErr)
        return err;
    int fault;
    if (pxfiles::FaultFires(kPXFaultCreate, &fault))
        return PXErrnoToOSStatus(fault);
    if (symlink(targetPath.c_str(), path.c_str()) != 0)
        return PXErrnoToOSStatus(errno);
    // The new reference names the link, not its target.
    return newRef ? pxfiles::RefFromPath(path, newRef) : OSStatus(noErr);
}

OSStatus FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                         TextEncoding, FSRef* newRef) {
    std::string path, leaf;
    OSStatus err = pxfiles::RefPath(ref, &path);
    if (err)
        return err;
    // The root has no parent folder in which its name could change.
    if (path == "/")
        return bdNamErr;
    if ((err = pxfiles::NameToDisk(nameLength, name, &leaf)) != noErr)
        return err;
    std::string target = pxfiles::JoinPath(pxfiles::ParentPath(path), leaf);
    // Giving an item its present name succeeds without a rename, which would otherwise fail with
    // EEXIST against the item itself.
    if (target != path) {
        if (RenameNoReplace(path, target) != 0)
            return PXErrnoToOSStatus(errno);
        MoveCompanion(path, target);
    }
    return newRef ? pxfiles::RefFromPath(target, newRef) : OSStatus(noErr);
}

OSStatus FSDeleteObject(const FSRef* ref) {
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return err;
    if (pxfiles::HookedUnlink(path.c_str(), S_ISDIR(st.st_mode)) != 0)
        return PXErrnoToOSStatus(errno);
    // The file goes first, so a refused deletion keeps its resource fork. Many files have no
    // companion, and the ENOENT from this unlink is ignored.
    if (!S_ISDIR(st.st_mode))
        unlink(pxfiles::AppleDoublePath(path).c_str());
    return noErr;
}

OSStatus FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef) {
    std::string path, folder;
    struct stat st, dst;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return err;
    if ((err = pxfiles::RefPath(destDirectory, &folder, &dst)) != noErr)
        return err == fnfErr ? OSStatus(dirNFErr) : err;
    if (!S_ISDIR(dst.st_mode))
        return dirNFErr;
    // rename cannot cross file systems, and nothing is copied here instead.
    if (st.st_dev != dst.st_dev)
        return diffVolErr;
    std::string target = pxfiles::JoinPath(folder, pxfiles::LeafName(path));
    // The added slash limits the prefix test to whole path parts: for "/a/b" it catches "/a/b/c"
    // but not the neighbour "/a/bc".
    if (S_ISDIR(st.st_mode) && (folder == path || folder.rfind(path + "/", 0) == 0))
        return badMovErr; // a folder cannot move into itself
    if (target != path) {
        if (RenameNoReplace(path, target) != 0)
            return PXErrnoToOSStatus(errno);
        MoveCompanion(path, target);
    }
    return newRef ? pxfiles::RefFromPath(target, newRef) : OSStatus(noErr);
}

// ---- Exchange ----
namespace {

// What stays with a place when the data is exchanged: mode, owner and the
// Finder information.
struct PlaceInfo {
    // Supplies the file type and device for the checks before an exchange; what GivePlace applies
    // comes from info.
    struct stat st;
    FSCatalogInfo info;
};

OSStatus ReadPlace(const FSRef* ref, PlaceInfo* p) {
    std::string path;
    OSStatus err = pxfiles::RefPath(ref, &path, &p->st);
    if (err)
        return err;
    p->info = FSCatalogInfo{};
    return FSGetCatalogInfo(ref, kFSCatInfoPermissions | kFSCatInfoFinderInfo, &p->info, nullptr,
                            nullptr, nullptr);
}

// Permissions and Finder information are set in separate calls, so that unimpErr can be forgiven
// for the second alone. A failure may come after the permissions have changed, which is why the
// caller restores the item it failed on too.
OSStatus GivePlace(const FSRef* ref, const PlaceInfo& p) {
    OSStatus err = FSSetCatalogInfo(ref, kFSCatInfoPermissions, &p.info);
    if (err)
        return err;
    err = FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &p.info);
    return err == unimpErr ? OSStatus(noErr) : err; // no attributes on this file system
}

} // namespace

// Swaps the files at two paths while each path keeps its mode, owner and Finder information. Both
// places are read and checked before anything changes; then the information is crossed over, the
// names are exchanged in one step and the folders are synced. Each failure after the first change
// puts back what was changed so far, ignoring errors from the restoring itself, and returns the
// original error.
OSStatus FSExchangeObjectsWithRefs(const FSRef* a, const FSRef* b, FSRef* newRefA, FSRef* newRefB) {
    std::string pa, pb;
    PlaceInfo ia, ib;
    OSStatus err = pxfiles::RefPath(a, &pa);
    if (err || (err = pxfiles::RefPath(b, &pb)) != noErr)
        return err;
    if ((err = ReadPlace(a, &ia)) != noErr || (err = ReadPlace(b, &ib)) != noErr)
        return err;
    if (S_ISDIR(ia.st.st_mode) || S_ISDIR(ib.st.st_mode))
        return notAFileErr;
    if (ia.st.st_dev != ib.st.st_dev)
        return diffVolErr;
    // Each file takes the other place's mode, owner and Finder information
    // before the swap, so that each place keeps its own afterwards.
    if ((err = GivePlace(a, ib)) != noErr) {
        GivePlace(a, ia);
        return err;
    }
    if ((err = GivePlace(b, ia)) != noErr) {
        GivePlace(a, ia);
        GivePlace(b, ib);
        return err;
    }
    if (pxfiles::HookedRenameat2(pa.c_str(), pb.c_str(), RENAME_EXCHANGE) != 0) {
        // The restoring calls below can change errno, so it is kept first.
        int e = errno;
        GivePlace(a, ia);
        GivePlace(b, ib);
        return (e == EINVAL || e == ENOSYS || e == ENOTSUP) ? OSStatus(unimpErr)
                                                            : PXErrnoToOSStatus(e);
    }
    err = pxfiles::SyncFolderOf(pa);
    // Two files in one folder need only one sync.
    if (!err && pxfiles::ParentPath(pa) != pxfiles::ParentPath(pb))
        err = pxfiles::SyncFolderOf(pb);
    if (err) {
        // Not known to be on the disk: put everything back as it was.
        pxfiles::HookedRenameat2(pa.c_str(), pb.c_str(), RENAME_EXCHANGE);
        // The exchange back has to come first: a and b were made for the files as they lay before
        // the swap, and a reference resolves only while it still names its item.
        GivePlace(a, ia);
        GivePlace(b, ib);
        return err;
    }
    // The references passed in describe the old arrangement. newRefA stands for the place pa,
    // which now holds the file that was at pb.
    FSRef ra, rb;
    pxfiles::RefFromPath(pa, &ra);
    pxfiles::RefFromPath(pb, &rb);
    if (newRefA)
        *newRefA = ra;
    if (newRefB)
        *newRefB = rb;
    return noErr;
}

OSStatus FSExchangeObjects(const FSRef* a, const FSRef* b) {
    return FSExchangeObjectsWithRefs(a, b, nullptr, nullptr);
}

// ---- Iterators ----
struct OpaqueFSIterator {
    // The folder is read once, at opening; names is that snapshot and next the index of the first
    // name not yet handed out.
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
    UInt32 flags = 0;
};

// Hides "._x" only while "x" is there beside it. An AppleDouble file left without its partner is
// listed like other items, and so is a file called just "._".
static bool IsCompanion(const std::string& folder, const std::string& name) {
    if (name.size() <= 2 || name.compare(0, 2, "._") != 0)
        return false;
    struct stat st;
    return lstat(pxfiles::JoinPath(folder, name.substr(2)).c_str(), &st) == 0;
}

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator) {
    if (!iterator)
        return paramErr;
    *iterator = nullptr;
    // Only the direct children of a folder are listed, so a request for the whole subtree is
    // refused.
    if (iteratorFlags & kFSIterateSubtree)
        return errFSBadIteratorFlags;
    std::string folder;
    struct stat st;
    OSStatus err = pxfiles::RefPath(container, &folder, &st);
    if (err)
        return OSErr(err);
    if (!S_ISDIR(st.st_mode))
        return errFSNotAFolder;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return OSErr(PXErrnoToOSStatus(errno));
    auto* it = new OpaqueFSIterator;
    it->folder = folder;
    it->flags = iteratorFlags;
    while (struct dirent* e = readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry.
        std::string n = e->d_name;
        if (n != "." && n != ".." && !IsCompanion(folder, n))
            it->names.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order. Sorting by bytes makes it repeatable, with "Z" before "a".
    std::sort(it->names.begin(), it->names.end());
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    if (!iterator)
        return errFSIteratorNotFound;
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, UInt32 maximumObjects, UInt32* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specRecs,
                           HFSUniStr255* names) {
    if (!iterator)
        return errFSIteratorNotFound;
    // With room for 0 items the loop would not run, and the answer would wrongly be that no items
    // are left.
    if (!actualObjects || maximumObjects == 0)
        return errFSBadItemCount;
    *actualObjects = 0;
    if (containerChanged)
        *containerChanged = false;
    // Hands out the next items of the snapshot. With five names, room for three and the second one
    // gone, the first call gives items 1, 3 and 4 with containerChanged set, the next gives item
    // 5, and the one after errFSNoMoreItems. Items added since the opening do not appear and do
    // not set containerChanged.
    while (*actualObjects < maximumObjects && iterator->next < iterator->names.size()) {
        std::string path = pxfiles::JoinPath(iterator->folder, iterator->names[iterator->next++]);
        pxfiles::ItemLook look;
        // LookAt, CatalogInfoAt and MakeRef are found without a prefix because look has a type
        // from pxfiles.
        if (LookAt(path, &look) != 0) {
            if (containerChanged)
                *containerChanged = true;
            continue; // gone since the folder was read
        }
        // Counts the items delivered, not the names tried, so vanished items leave no gaps in the
        // output arrays.
        UInt32 i = *actualObjects;
        CatalogInfoAt(path, look, whichInfo, catalogInfos ? &catalogInfos[i] : nullptr,
                      names ? &names[i] : nullptr, specRecs ? &specRecs[i] : nullptr, nullptr);
        if (refs)
            MakeRef(path, look, &refs[i]);
        (*actualObjects)++;
    }
    // A batch that is only partly filled is still a success; the end is reported when a call
    // delivers nothing.
    return *actualObjects == 0 ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}
