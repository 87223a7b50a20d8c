#include "platform/files/FileBytes.h"

#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills out from the file; false when the file ends first or a read fails.
bool ReadAll(int fd, std::vector<UInt8>& out) {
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

} // namespace

OSErr PXReadFileBytes(const std::string& path, size_t limit, std::vector<UInt8>& out) {
    out.clear();
    // Non-blocking, so that a pipe put in a file's place cannot hold the
    // open; it is refused as no regular file.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

CFPropertyListRef PXCreatePropertyListFromFile(const std::string& path, size_t limit) {
    std::vector<UInt8> bytes;
    if (PXReadFileBytes(path, limit, bytes) != noErr || bytes.empty())
        return nullptr;
    CFRef<CFDataRef> data(CFDataCreateWithBytesNoCopy(nullptr, bytes.data(), CFIndex(bytes.size()),
                                                      kCFAllocatorNull));
    return data ? CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr,
                                               nullptr)
                : nullptr;
}

int PXWriteFileSafely(const std::string& path, const void* bytes, size_t size,
                      unsigned newFileMode) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temp = folder + "/." + path.substr(slash + 1) + ".XXXXXX";
    pxfiles::ForgetFileChecks();               // an open check batch must look again
    int fd = mkostemp(temp.data(), O_CLOEXEC); // exclusive create
    if (fd < 0)
        return errno;
    int err = TakeOldModeAndOwner(fd, path, newFileMode);
    if (!err && !WriteAll(fd, static_cast<const UInt8*>(bytes), size))
        err = errno ? errno : EIO;
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    SyncFolder(folder);
    return 0;
}
