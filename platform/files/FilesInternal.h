// Shared parts of the file layer's implementation: the layout behind an FSRef,
// the interned paths, name conversion between UTF-16 and the disk's UTF-8,
// the fault hook and the errno mapping. Only platform/files uses it.
#pragma once

#include "platform/files/Files.h"

#include <string>
#include <sys/stat.h>

namespace pxfiles {

// What an FSRef holds, zero-padded to 80 bytes.
struct RefData {
    UInt32 magic;
    UInt32 pathID;
    UInt64 device;
    UInt64 inode;
    UInt32 mode; // the file type bits of st_mode when the reference was made
    UInt32 birthNanoseconds;
    UInt64 birthSeconds; // 0 where the file system keeps no birth time
};
constexpr UInt32 kRefMagic = 0x50585246; // "PXRF"

// Interned absolute paths; an id stays valid for the run.
UInt32 InternPath(const std::string& path);
const std::string* PathForID(UInt32 id);

// The item's birth time; false where the file system keeps none. An inode
// number freed by a deletion is soon given to a new file: the birth time tells
// the two apart.
bool BirthTime(const std::string& path, UInt64* seconds, UInt32* nanoseconds);

// Fills ref for the item at path as described by st (lstat of the path).
void MakeRef(const std::string& path, const struct stat& st, FSRef* ref);
// The path of a reference that still names its item, with its lstat; fnfErr
// when the item is gone, paramErr for a null or foreign reference.
OSStatus RefPath(const FSRef* ref, std::string* path, struct stat* st = nullptr);
// A reference for an absolute path (lstat: a link names itself).
OSStatus RefFromPath(const std::string& path, FSRef* ref);

std::string ParentPath(const std::string& path);
std::string LeafName(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

// A name from this interface made safe for the disk: bdNamErr for "/", NUL,
// "." or ".." or an empty name; cut to 255 bytes on a character boundary.
OSStatus NameToDisk(UniCharCount length, const UniChar* name, std::string* out);
// UTF-8 from the disk as UTF-16 (invalid bytes become U+FFFD).
void DiskToName(const std::string& name, HFSUniStr255* out);
std::string Utf16ToUtf8(const UniChar* chars, size_t count);
std::string CFStringToUtf8(CFStringRef s);

// The fault hook: true when the step is to fail now; *err holds the errno.
// Every step that changes the disk passes it, and it forgets the open check
// batch's view (ForgetFileChecks) for them.
bool FaultFires(PXFileFaultStep step, int* err);
// Forgets what the open check batch has seen; for changes made outside the hook.
void ForgetFileChecks();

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
// Directory IDs handed out: remember the folder behind (volume, id).
void RememberDirectory(FSVolumeRefNum volume, UInt32 dirID, const std::string& path);
bool DirectoryPath(FSVolumeRefNum volume, UInt32 dirID, std::string* path);
// The catalogue node ID of an item (fsRtDirID for a volume root).
UInt32 NodeIDFor(const std::string& path, const struct stat& st);
bool IsVolumeRoot(const std::string& path, const struct stat& st);

// Dates: seconds since 1970 (with nanoseconds) <-> UTCDateTime.
UTCDateTime UnixToUTC(SInt64 seconds, UInt32 nanoseconds);
void UTCToUnix(const UTCDateTime& d, SInt64* seconds, UInt32* nanoseconds);

// The AppleDouble file beside path, and where its resource fork lies.
std::string AppleDoublePath(const std::string& path);
bool AppleDoubleResourceFork(const std::string& path, UInt64* offset, UInt64* length);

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
