// Shared parts of the file layer's implementation: looks at items and the
// references made from them, the interned paths, name conversion between
// UTF-16 and the disk's UTF-8, AppleDouble files, the fault hook and the
// errno mapping. Only platform/files and the Resource Manager beside it
// (which keeps forks in the same AppleDouble files) use it.
#pragma once

#include "platform/core/ByteOrder.h"
#include "platform/files/Files.h"

#include <string>
#include <sys/stat.h>

namespace pxfiles {

// Interned absolute paths; an id stays valid for the run.
UInt32 InternPath(const std::string& path);
const std::string* PathForID(UInt32 id);

// One look at an item: the statx of its path (a link not followed).
struct ItemLook {
    struct stat st;
    // The birth time, 0 where the file system keeps none. An inode number
    // freed by a deletion is soon given to a new file: the birth time tells
    // the two apart.
    UInt64 birthSeconds;
    UInt32 birthNanoseconds;
    bool immutable; // the immutable attribute, the only lock Linux has
};
// Looks at the item at path (once per path while a check batch is open);
// -1 with errno set when it cannot.
int LookAt(const std::string& path, ItemLook* look);

// Fills ref for the item at path as look saw it.
void MakeRef(const std::string& path, const ItemLook& look, FSRef* ref);
// The path of a reference that still names its item, with the look that
// showed it; fnfErr when the item is gone, paramErr for a null or foreign
// reference.
OSStatus RefLook(const FSRef* ref, std::string* path, ItemLook* look);
// The same with the item's lstat only.
OSStatus RefPath(const FSRef* ref, std::string* path, struct stat* st = nullptr);
// A reference for an absolute path (a link names itself).
OSStatus RefFromPath(const std::string& path, FSRef* ref);

std::string ParentPath(const std::string& path);
std::string LeafName(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);
// realpath as a string; false with errno set when it fails.
bool RealPath(const std::string& path, std::string* out);
// The path with its folder part made canonical and its leaf kept as it is, so
// that a leaf that is a link names the link ("." and ".." are resolved;
// trailing slashes are dropped).
OSStatus CanonicalFolderPath(const std::string& path, std::string* out);

// A name from this interface made safe for the disk: bdNamErr for "/", NUL,
// "." or ".." or an empty name; cut to 255 bytes on a character boundary.
OSStatus NameToDisk(UniCharCount length, const UniChar* name, std::string* out);
// UTF-8 from the disk as UTF-16 (invalid bytes become U+FFFD).
void DiskToName(const std::string& name, HFSUniStr255* out);
std::string Utf16ToUtf8(const UniChar* chars, size_t count);

// The fault hook: true when the step is to fail now; *err holds the errno.
// Every step that changes the disk passes it, and it forgets the open check
// batch's view (ForgetFileChecks) for them.
bool FaultFires(PXFileFaultStep step, int* err);
// The locks kept in the process while PXFilesKeepLocksInProcess is on: true
// when they are kept, with *locked telling the path's lock.
bool KeptLock(const std::string& path, bool* locked);
// Sets a path's kept lock; false when locks are not kept in the process.
bool KeepLock(const std::string& path, bool locked);
// Forgets what the open check batch has seen; for changes made outside the hook.
void ForgetFileChecks();
// The Finder information (Finder and extended, 16 bytes each) that the open
// check batch worked out for a path it has looked at: deriving it reads the
// item's attributes and guesses its content type, once per batch is enough.
bool RecallFinderInfo(const std::string& path, UInt8 finder[16], UInt8 extFinder[16]);
void RememberFinderInfo(const std::string& path, const UInt8 finder[16], const UInt8 extFinder[16]);
// The number of the check batch open now (each outermost batch has its own);
// 0 while none is open.
UInt64 OpenFileCheckBatch();

// System calls with the fault hook in front: they return -1 with errno set.
int HookedOpen(const char* path, int flags, int mode, PXFileFaultStep step);
int HookedRenameat2(const char* from, const char* to, unsigned flags);
int HookedFsync(int fd, PXFileFaultStep step);
int HookedUnlink(const char* path, bool folder);

// Fsyncs the folder that holds path.
OSStatus SyncFolderOf(const std::string& path);

// Volumes: the number of a device (stable for the run).
FSVolumeRefNum VolumeForDevice(UInt64 device);
bool DeviceForVolume(FSVolumeRefNum volume, UInt64* device);
// The mount folder of a volume and the name the desktop shows for it, from
// one reading of the mounts; false for no mounted volume.
bool VolumeMount(FSVolumeRefNum volume, std::string* path, HFSUniStr255* name);
// Directory IDs handed out: remember the folder behind (volume, id).
void RememberDirectory(FSVolumeRefNum volume, UInt32 dirID, const std::string& path);
bool DirectoryPath(FSVolumeRefNum volume, UInt32 dirID, std::string* path);
// The catalogue node ID of an item (fsRtDirID for a volume root).
UInt32 NodeIDFor(const std::string& path, const struct stat& st);
bool IsVolumeRoot(const std::string& path, const struct stat& st);

// Dates: seconds since 1970 (with nanoseconds) <-> UTCDateTime.
UTCDateTime UnixToUTC(SInt64 seconds, UInt32 nanoseconds);
void UTCToUnix(const UTCDateTime& d, SInt64* seconds, UInt32* nanoseconds);

// The AppleDouble file beside path ("._name"), and where its resource fork
// lies: the last resource-fork entry that fits in the file. lengthAt is where
// the entry keeps the fork's length; last tells that nothing follows the fork,
// so that it can grow in place.
std::string AppleDoublePath(const std::string& path);
struct AppleDoubleFork {
    UInt64 offset = 0;
    UInt64 length = 0;
    UInt32 lengthAt = 0;
    bool last = false;
};
bool AppleDoubleResourceFork(const std::string& path, AppleDoubleFork* fork);

// Big-endian numbers, as the AppleDouble file and Finder information hold them.

// FSGetCatalogInfo for the item at path as look saw it.
OSStatus CatalogInfoAt(const std::string& path, const ItemLook& look, FSCatalogInfoBitmap whichInfo,
                       FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* fsSpec,
                       FSRef* parentRef);

// Finder information derived from the item and any stored attribute.
void FinderInfoFor(const std::string& path, const struct stat& st, UInt8 finder[16],
                   UInt8 extFinder[16]);
// Stores explicit Finder information; unimpErr where the file system has no
// extended attributes.
OSStatus StoreFinderInfo(const std::string& path, const struct stat& st, const UInt8 finder[16]);

// Copies every user extended attribute from one open file to another.
OSStatus CopyExtendedAttributes(int fromFd, int toFd);

// Is the item an application (a .desktop file or an executable)?
bool IsApplicationFile(const std::string& path, const struct stat& st);

} // namespace pxfiles
