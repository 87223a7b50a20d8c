#include "platform/files/FileBytes.h"

#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills out from the file; false when the file ends first or a read fails.
bool ReadAll(int fd, std::vector<UInt8>& out) {
    int fault;
    if (!out.empty() && pxfiles::FaultFires(kPXFaultRead, &fault))
        return false;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const UInt8* bytes, size_t count) {
    int fault;
    if (pxfiles::FaultFires(kPXFaultWrite, &fault)) {
        errno = fault;
        return false;
    }
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Gives the new file the old one's mode and owner (the owner where we may),
// or newFileMode where there is no old file.
int TakeOldModeAndOwner(int fd, const std::string& path, unsigned newFileMode) {
    struct stat old;
    if (stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return fchmod(fd, mode_t(newFileMode & 07777)) == 0 ? 0 : errno;
    if (fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return errno;
    return 0;
}

void SyncFolder(const std::string& folder) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Sixteen hexadecimal digits nobody can guess.
std::string RandomSuffix() {
    UInt64 v = 0;
    if (getrandom(&v, sizeof v, GRND_NONBLOCK) != sizeof v) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        v = (UInt64(now.tv_nsec) << 20) ^ UInt64(now.tv_sec) ^ (UInt64(getpid()) << 40);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 0; i < 16; i++)
        s[size_t(i)] = kDigits[(v >> (60 - 4 * i)) & 0xF];
    return s;
}

bool IsSaveTemporaryName(const char* name) {
    static const std::string prefix = kPXSaveTemporaryPrefix;
    return std::string(name).compare(0, prefix.size(), prefix) == 0;
}

// A file without a name yet, locked, then linked under the temporary's name:
// no cleanup can ever see it unlocked. -1 with errno set; errno EOPNOTSUPP
// (or EISDIR, EINVAL) where the file system cannot make such files.
int CreateLockedThenNamed(const std::string& folder, const std::string& path, unsigned mode) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode & 07777));
    if (fd < 0)
        return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        int err = errno;
        close(fd);
        // Without /proc the file cannot be named this way.
        errno = err == ENOENT ? EOPNOTSUPP : err;
        return -1;
    }
    return fd;
}

// Made by name, then locked at once.
int CreateNamedThenLocked(const std::string& path, unsigned mode) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  mode_t(mode & 07777));
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        errno = err; // a cleanup took it in the moment between: it removes it
        return -1;
    }
    return fd;
}

// The folders cleared of stale temporaries in this run.
std::set<std::string>& CleanedFolders() {
    static std::set<std::string>* cleaned = new std::set<std::string>;
    return *cleaned;
}

// The first save into a folder in a run clears what killed saves left there,
// unless the folder was cleared already (at start-up).
void RemoveStaleOnce(const std::string& folder) {
    if (!CleanedFolders().count(folder))
        PXRemoveStaleSaveTemporaries(folder);
}

} // namespace

PXSaveLocks::~PXSaveLocks() {
    for (int fd : fds_)
        close(fd);
}

void PXSaveLocks::Adopt(int fd) {
    if (fd >= 0)
        fds_.push_back(fd);
}

bool PXSaveLocks::Hold(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fds_.push_back(fd);
    return true;
}

bool PXSaveLocks::Hold(const FSRef* file) {
    std::string path;
    return pxfiles::RefPath(file, &path) == noErr && Hold(path);
}

OSStatus PXCreateSaveTemporaryFile(const FSRef* folder, PXSaveLocks& locks, FSRef* made) {
    std::string path, temp;
    struct stat st;
    OSStatus err = pxfiles::RefPath(folder, &path, &st);
    if (err)
        return err == fnfErr ? OSStatus(dirNFErr) : err;
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    int fd = PXCreateSaveTemporary(path, 0666, locks, &temp);
    if (fd < 0)
        return PXErrnoToOSStatus(errno);
    close(fd);
    return pxfiles::RefFromPath(temp, made);
}

int PXCreateSaveTemporary(const std::string& folder, unsigned mode, PXSaveLocks& locks,
                          std::string* path) {
    RemoveStaleOnce(folder);
    int fault;
    if (pxfiles::FaultFires(kPXFaultCreate, &fault)) {
        errno = fault;
        return -1;
    }
    bool unnamedFiles = true;
    for (int tries = 0; tries < 16; tries++) {
        const std::string candidate = folder + "/" kPXSaveTemporaryPrefix + RandomSuffix();
        int fd = unnamedFiles ? CreateLockedThenNamed(folder, candidate, mode) : -1;
        if (fd < 0 && unnamedFiles && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            unnamedFiles = false;
            fd = CreateNamedThenLocked(candidate, mode);
        } else if (fd < 0 && !unnamedFiles) {
            fd = CreateNamedThenLocked(candidate, mode);
        }
        if (fd >= 0) {
            // The lock lives on in a second descriptor of the same open file,
            // so that the caller may close its own.
            locks.Adopt(fcntl(fd, F_DUPFD_CLOEXEC, 0));
            if (path)
                *path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int PXRemoveStaleSaveTemporaries(const std::string& folder) {
    CleanedFolders().insert(folder);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!IsSaveTemporaryName(entry->d_name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        PXSaveLocks mine;
        struct stat named, held;
        // Only a regular file that no save holds, and still the file locked.
        if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || !mine.Hold(path))
            continue;
        if (lstat(path.c_str(), &held) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev && unlink(path.c_str()) == 0)
            removed++;
    }
    closedir(dir);
    if (removed)
        pxfiles::ForgetFileChecks();
    return removed;
}

int PXRemoveStaleSaveTemporaries(const FSRef* folder) {
    std::string path;
    return pxfiles::RefPath(folder, &path) == noErr ? PXRemoveStaleSaveTemporaries(path) : 0;
}

int PXMakeFolderPath(const std::string& folder, unsigned mode) {
    pxfiles::ForgetFileChecks();
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), mode_t(mode & 07777)) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

OSErr PXReadFileBytes(const std::string& path, size_t limit, std::vector<UInt8>& out) {
    out.clear();
    // Non-blocking, so that a pipe put in a file's place cannot hold the
    // open; it is refused as no regular file.
    int fd = pxfiles::HookedOpen(path.c_str(), O_RDONLY | O_NONBLOCK, 0, kPXFaultOpen);
    if (fd < 0)
        return OSErr(PXErrnoToOSStatus(errno));
    struct stat st;
    OSErr err = noErr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        err = ioErr;
    else if (size_t(st.st_size) > limit)
        err = fsDataTooBigErr;
    if (err == noErr) {
        out.resize(size_t(st.st_size));
        if (!ReadAll(fd, out)) {
            out.clear();
            err = ioErr;
        }
    }
    close(fd);
    return err;
}

namespace {

CFPropertyListRef ParsePropertyList(const std::vector<UInt8>& bytes, CFOptionFlags options) {
    if (bytes.empty())
        return nullptr;
    CFRef<CFDataRef> data(CFDataCreateWithBytesNoCopy(nullptr, bytes.data(), CFIndex(bytes.size()),
                                                      kCFAllocatorNull));
    return data ? CFPropertyListCreateWithData(nullptr, data, options, nullptr, nullptr) : nullptr;
}

// The last parse of each path and the bytes it was made from.
struct ParsedFile {
    std::vector<UInt8> bytes;
    CFRef<CFPropertyListRef> list;
};

std::map<std::string, ParsedFile>& ParsedFiles() {
    static std::map<std::string, ParsedFile> files;
    return files;
}

UInt32 gCachedParses = 0;

} // namespace

CFPropertyListRef PXCreatePropertyListFromFile(const std::string& path, size_t limit, OSErr* status,
                                               CFOptionFlags options) {
    std::vector<UInt8> bytes;
    OSErr err = PXReadFileBytes(path, limit, bytes);
    CFPropertyListRef list = err == noErr ? ParsePropertyList(bytes, options) : nullptr;
    if (status)
        *status = err != noErr ? err : list ? OSErr(noErr) : OSErr(ioErr);
    return list;
}

CFPropertyListRef PXCopyCachedPropertyListFromFile(const std::string& path, size_t limit) {
    std::vector<UInt8> bytes;
    bool read = PXReadFileBytes(path, limit, bytes) == noErr && !bytes.empty();
    auto found = ParsedFiles().find(path);
    if (read && found != ParsedFiles().end() && found->second.bytes == bytes)
        return CFRetain(found->second.list.get());
    gCachedParses += read ? 1 : 0;
    CFRef<CFPropertyListRef> list(read ? ParsePropertyList(bytes, kCFPropertyListImmutable)
                                       : nullptr);
    if (!list) {
        ParsedFiles().erase(path);
        return nullptr;
    }
    ParsedFiles()[path] = ParsedFile{std::move(bytes), list};
    return list.release();
}

UInt32 PXCountCachedPropertyListParses() {
    return gCachedParses;
}

void PXForgetCachedPropertyLists() {
    ParsedFiles().clear();
}

int PXWriteFileSafely(const std::string& path, const void* bytes, size_t size,
                      unsigned newFileMode) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    PXSaveLocks locks;
    std::string temp;
    int fd = PXCreateSaveTemporary(folder, 0600, locks, &temp);
    if (fd < 0)
        return errno;
    int err = TakeOldModeAndOwner(fd, path, newFileMode);
    if (!err && !WriteAll(fd, static_cast<const UInt8*>(bytes), size))
        err = errno ? errno : EIO;
    if (!err && pxfiles::HookedFsync(fd, kPXFaultSync) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && pxfiles::HookedRenameat2(temp.c_str(), path.c_str(), 0) != 0)
        err = errno;
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    SyncFolder(folder);
    return 0;
}
