// Forks: the data fork is the file itself; the resource fork lives in the
// AppleDouble "._name" file beside it, as the last entry there so that it can
// grow in place.
#include "platform/files/FilesInternal.h"
#include "platform/resources/ResourceFork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// Opens, reads, writes, resizes and lists the two forks of a file through numbered references.
// FSOpenFork turns a fork name into a record in the table behind Forks(); later calls find it with
// Lookup, turn mode and offset into a place with Position, and work at base plus that place. A
// data fork has base 0 and takes its length from the file; a resource fork keeps its length in the
// record and writes changes back to its AppleDouble entry. The mark lives in the record, since
// pread and pwrite leave the descriptor's own offset alone.
struct OpenFork {
    int fd = -1;
    bool resource = false;
    // Tells what access was obtained, not what was asked for; the calls that write, resize or
    // allocate test it before they touch the file.
    bool writable = false;
    UInt64 base = 0;     // where the fork starts in the file
    // Stays 0 for a data fork, whose length ForkLength asks the file for.
    UInt64 length = 0;   // the fork's length (resource fork)
    UInt32 lengthAt = 0; // where the AppleDouble entry keeps the length
    // Counted from the start of the fork, not of the file. It is not negative, because Position
    // refuses such results before they are stored.
    SInt64 position = 0;
};

// The map is allocated once and not destroyed, so fork calls made while the process exits still
// find it.
std::map<FSIORefNum, OpenFork>& Forks() {
    static auto* forks = new std::map<FSIORefNum, OpenFork>;
    return *forks;
}
// Starts at 1, so that the 0 which FSOpenFork stores on entry does not look like the first open
// fork.
FSIORefNum gNextFork = 1;

const UniChar kResourceForkName[] = {'R', 'E', 'S', 'O', 'U', 'R', 'C',
                                     'E', '_', 'F', 'O', 'R', 'K'};
constexpr UniCharCount kResourceForkNameLength = 13;

enum class ForkKind { data, resource, unknown };

// A length of 0 means the data fork even when name is null. Otherwise the 13 characters must match
// as 26 bytes, so case counts: "resource_fork" is unknown.
ForkKind KindOf(UniCharCount length, const UniChar* name) {
    if (length == 0)
        return ForkKind::data;
    if (length == kResourceForkNameLength && name &&
        std::memcmp(name, kResourceForkName, sizeof kResourceForkName) == 0)
        return ForkKind::resource;
    return ForkKind::unknown;
}

// An AppleDouble file with empty Finder information and an empty resource
// fork last, where it can grow.
OSStatus CreateAppleDouble(const std::string& path) {
    std::vector<UInt8> bytes;
    PXBuildAppleDouble(
        {{kPXAppleDoubleFinderInfo, std::vector<UInt8>(32, 0)}, {kPXAppleDoubleResourceFork, {}}},
        bytes);
    // O_EXCL makes this fail with EEXIST when a "._name" file is already there, even one without a
    // resource fork, so its other entries are not overwritten.
    int fd = pxfiles::HookedOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666,
                                 kPXFaultCreate);
    if (fd < 0)
        return PXErrnoToOSStatus(errno);
    ssize_t n = write(fd, bytes.data(), bytes.size());
    // close can change errno, so the value left by write is taken first.
    int err = errno;
    close(fd);
    if (n != ssize_t(bytes.size())) {
        // A partly written AppleDouble file must not stay beside the item.
        unlink(path.c_str());
        // A short write sets no errno; it is reported as a full disk.
        return PXErrnoToOSStatus(n < 0 ? err : ENOSPC);
    }
    return noErr;
}

// The pointer stays good while other forks are opened or closed, since std::map does not move its
// entries. It ends with the fork's own record in FSCloseFork.
OpenFork* Lookup(FSIORefNum ref) {
    auto it = Forks().find(ref);
    return it == Forks().end() ? nullptr : &it->second;
}

OSErr ForkLength(const OpenFork& f, SInt64* size) {
    // The size of the AppleDouble file would count the header and other entries too, so the
    // recorded length is used.
    if (f.resource) {
        *size = SInt64(f.length);
        return noErr;
    }
    struct stat st;
    if (fstat(f.fd, &st) != 0)
        return OSErr(PXErrnoToOSStatus(errno));
    *size = st.st_size;
    return noErr;
}

// Works out a place in the fork without moving the mark. With the mark at 100, an offset of -30
// from the mark gives 70; in a fork of 10 bytes, -20 from the end gives -10 and so posErr. A place
// past the end passes, and callers decide: reading reports eofErr, writing may grow the fork,
// FSSetForkPosition refuses.
OSErr Position(const OpenFork& f, UInt16 mode, SInt64 offset, SInt64* out) {
    SInt64 size = 0;
    switch (mode & 0x03) {
    // The offset is ignored in this mode.
    case fsAtMark:
        *out = f.position;
        return noErr;
    case fsFromStart:
        *out = offset;
        break;
    case fsFromLEOF:
        if (OSErr err = ForkLength(f, &size))
            return err;
        *out = size + offset;
        break;
    default:
        *out = f.position + offset;
        break;
    }
    return *out < 0 ? OSErr(posErr) : OSErr(noErr);
}

// The entry on disk is written first, so a failed write leaves the recorded length as it was.
OSErr SetResourceLength(OpenFork& f, UInt64 length) {
    UInt8 b[4];
    PXPutBig32(b, UInt32(length));
    // The pwrite below does not go through the fault hook, so the batch's view has to be forgotten
    // here.
    pxfiles::ForgetFileChecks();
    if (pwrite(f.fd, b, 4, f.lengthAt) != 4)
        return OSErr(PXErrnoToOSStatus(errno));
    f.length = length;
    return noErr;
}

} // namespace

OSErr FSGetDataForkName(HFSUniStr255* name) {
    if (!name)
        return paramErr;
    name->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* name) {
    if (!name)
        return paramErr;
    name->length = kResourceForkNameLength;
    std::memcpy(name->unicode, kResourceForkName, sizeof kResourceForkName);
    return noErr;
}

// Fills f only on success, so FSOpenFork can call it a second time with the same record after a
// refused attempt to write.
static OSErr OpenResourceFork(const std::string& path, bool write, OpenFork* f) {
    pxfiles::AppleDoubleFork fork;
    if (!AppleDoubleResourceFork(path, &fork))
        return errFSForkNotFound;
    std::string ad = pxfiles::AppleDoublePath(path);
    int fd =
        pxfiles::HookedOpen(ad.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW, 0, kPXFaultOpen);
    if (fd < 0)
        return OSErr(PXErrnoToOSStatus(errno));
    if (write && !fork.last) {
        close(fd);
        return wrPermErr; // a fork in the middle of the file cannot grow
    }
    f->fd = fd;
    f->resource = true;
    f->base = fork.offset;
    f->length = fork.length;
    f->lengthAt = fork.lengthAt;
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum) {
    if (!forkRefNum)
        return paramErr;
    *forkRefNum = 0;
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return OSErr(err);
    if (S_ISDIR(st.st_mode))
        return notAFileErr;
    // fsRdWrPerm contains the fsWrPerm bit, but fsCurPerm and fsRdWrShPerm do not and need their
    // own tests. fsCurPerm means whatever access can be had: writing is tried first, then reading
    // alone.
    bool write =
        (permissions & fsWrPerm) != 0 || permissions == fsCurPerm || permissions == fsRdWrShPerm;
    OpenFork f;
    f.writable = write;
    ForkKind kind = KindOf(forkNameLength, forkName);
    if (kind == ForkKind::unknown)
        return errFSForkNotFound;
    if (kind == ForkKind::resource) {
        OSErr e = OpenResourceFork(path, write, &f);
        // A missing fork is not retried, since reading would not find it either. Other failures
        // are, including the wrPermErr for a fork that is not last in its file.
        if (e && e != errFSForkNotFound && permissions == fsCurPerm) {
            f.writable = false;
            e = OpenResourceFork(path, false, &f);
        }
        if (e)
            return e;
    } else {
        int fd = pxfiles::HookedOpen(path.c_str(), (write ? O_RDWR : O_RDONLY), 0, kPXFaultOpen);
        // Only a refusal of write access leads to the second try; other errors would say nothing
        // about whether reading is allowed.
        if (fd < 0 && permissions == fsCurPerm && (errno == EACCES || errno == EROFS)) {
            fd = pxfiles::HookedOpen(path.c_str(), O_RDONLY, 0, kPXFaultOpen);
            f.writable = false;
        }
        if (fd < 0)
            return OSErr(PXErrnoToOSStatus(errno) == permErr ? OSStatus(afpAccessDenied)
                                                             : PXErrnoToOSStatus(errno));
        f.fd = fd;
    }
    // The number is taken after the open has succeeded, so failed opens use none up. From here the
    // record in the map owns the descriptor, and FSCloseFork must release it.
    FSIORefNum n = gNextFork++;
    Forks()[n] = f;
    *forkRefNum = n;
    return noErr;
}

OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName) {
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return OSErr(err);
    switch (KindOf(forkNameLength, forkName)) {
    // The file is its own data fork, so there is nothing to create.
    case ForkKind::data:
        return errFSForkExists;
    case ForkKind::resource: {
        pxfiles::AppleDoubleFork fork;
        if (AppleDoubleResourceFork(path, &fork))
            return errFSForkExists;
        return OSErr(CreateAppleDouble(pxfiles::AppleDoublePath(path)));
    }
    default:
        return unimpErr; // named forks beyond these two: Linux has none
    }
}

// Reads up to the end of the fork and moves the mark past what was read. With 100 bytes, a request
// for 20 at 90 gives 10 bytes, the mark at 100 and eofErr. A request for 0 bytes gives noErr, even
// past the end. After a read error the mark is unmoved and actualCount is 0.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 UInt32 requestCount, void* buffer, UInt32* actualCount) {
    OpenFork* f = Lookup(forkRefNum);
    if (actualCount)
        *actualCount = 0;
    if (!f)
        return errFSBadForkRef;
    if (!buffer && requestCount)
        return paramErr;
    SInt64 pos;
    if (OSErr err = Position(*f, positionMode, positionOffset, &pos))
        return err;
    SInt64 size;
    if (OSErr err = ForkLength(*f, &size))
        return err;
    UInt32 want = requestCount;
    // This test comes first so that size - pos is positive in the next one.
    if (pos >= size)
        want = 0;
    else if (SInt64(want) > size - pos)
        want = UInt32(size - pos);
    UInt32 done = 0;
    int fault;
    if (want && pxfiles::FaultFires(kPXFaultRead, &fault))
        return OSErr(PXErrnoToOSStatus(fault));
    while (done < want) {
        ssize_t n = pread(f->fd, static_cast<char*>(buffer) + done, want - done,
                          off_t(f->base + UInt64(pos) + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return OSErr(PXErrnoToOSStatus(errno));
        // The file can end before the expected length, for instance when it was cut meanwhile; the
        // shortfall then comes out as eofErr.
        if (n == 0)
            break;
        done += UInt32(n);
    }
    f->position = pos + done;
    if (actualCount)
        *actualCount = done;
    return done < requestCount ? OSErr(eofErr) : OSErr(noErr);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  UInt32 requestCount, const void* buffer, UInt32* actualCount) {
    OpenFork* f = Lookup(forkRefNum);
    if (actualCount)
        *actualCount = 0;
    if (!f)
        return errFSBadForkRef;
    if (!f->writable)
        return wrPermErr;
    if (!buffer && requestCount)
        return paramErr;
    SInt64 pos;
    if (OSErr err = Position(*f, positionMode, positionOffset, &pos))
        return err;
    // Keeps the fork's end in the file within 32 bits, as the entry's length field has only four
    // bytes. With base 100 the last permitted end is 4294967195.
    if (f->resource && UInt64(pos) + requestCount > 0xFFFFFFFFull - f->base)
        return dskFulErr;
    UInt32 done = 0;
    while (done < requestCount) {
        int fault;
        // Asked before each pwrite, so a fault can also strike after part of the data is written.
        // Putting it in errno sends it down the same path as a real failure.
        if (pxfiles::FaultFires(kPXFaultWrite, &fault)) {
            errno = fault;
            break;
        }
        ssize_t n = pwrite(f->fd, static_cast<const char*>(buffer) + done, requestCount - done,
                           off_t(f->base + UInt64(pos) + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += UInt32(n);
    }
    // Taken before SetResourceLength, whose own calls can change errno.
    int err = errno;
    f->position = pos + done;
    if (actualCount)
        *actualCount = done;
    // Done for a partial write too, so that the bytes which did arrive belong to the fork.
    // Overwriting inside the fork leaves the length alone.
    if (f->resource && UInt64(f->position) > f->length)
        if (OSErr e = SetResourceLength(*f, UInt64(f->position)))
            return e;
    if (done < requestCount)
        return OSErr(PXErrnoToOSStatus(err ? err : ENOSPC));
    return noErr;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    if (!position)
        return paramErr;
    *position = f->position;
    return noErr;
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    SInt64 pos;
    if (OSErr err = Position(*f, positionMode, positionOffset, &pos))
        return err;
    SInt64 size;
    if (OSErr err = ForkLength(*f, &size))
        return err;
    // The end itself is a valid mark: in a fork of 100 bytes, 100 is accepted and 101 refused,
    // with the old mark kept.
    if (pos > size)
        return posErr;
    f->position = pos;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    if (!forkSize)
        return paramErr;
    return ForkLength(*f, forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    if (!f->writable)
        return wrPermErr;
    SInt64 size;
    if (OSErr err = Position(*f, positionMode, positionOffset, &size))
        return err;
    pxfiles::ForgetFileChecks();
    // Cutting the whole file is right for a resource fork because OpenResourceFork grants writing
    // only when the fork is last. With base 100, a size of 50 leaves a file of 150 bytes.
    if (ftruncate(f->fd, off_t(f->base + UInt64(size))) != 0)
        return OSErr(PXErrnoToOSStatus(errno));
    if (f->resource)
        if (OSErr e = SetResourceLength(*f, UInt64(size)))
            return e;
    // The mark is pulled back to a new, nearer end; growing the fork does not move it.
    if (f->position > size)
        f->position = size;
    return noErr;
}

OSErr FSAllocateFork(FSIORefNum forkRefNum, UInt16, UInt16 positionMode, SInt64 positionOffset,
                     UInt64 requestCount, UInt64* actualCount) {
    OpenFork* f = Lookup(forkRefNum);
    if (actualCount)
        *actualCount = 0;
    if (!f)
        return errFSBadForkRef;
    if (!f->writable)
        return wrPermErr;
    SInt64 pos;
    if (OSErr err = Position(*f, positionMode, positionOffset, &pos))
        return err;
    // fallocate refuses a length of 0 with EINVAL, so an empty request is answered here.
    if (requestCount == 0)
        return noErr;
    // Space is reserved without changing the fork's length; a file system that
    // cannot reserve reports nothing allocated.
    pxfiles::ForgetFileChecks();
    if (fallocate(f->fd, FALLOC_FL_KEEP_SIZE, off_t(f->base + UInt64(pos)), off_t(requestCount)) ==
        0) {
        if (actualCount)
            *actualCount = requestCount;
        return noErr;
    }
    if (errno == ENOSPC || errno == EDQUOT)
        return dskFulErr;
    return noErr;
}

OSErr FSFlushFork(FSIORefNum forkRefNum) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    // The resource fork's bytes and its length entry share one file, so a single fsync covers
    // both.
    if (pxfiles::HookedFsync(f->fd, kPXFaultSync) != 0)
        return OSErr(PXErrnoToOSStatus(errno));
    return noErr;
}

OSErr PXStartForkWriteback(FSIORefNum forkRefNum) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    // Offset and count 0 mean the whole file. This starts writing dirty pages and neither waits
    // for them nor writes metadata, so it does not replace FSFlushFork.
    if (sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
        return OSErr(PXErrnoToOSStatus(errno));
    return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum) {
    OpenFork* f = Lookup(forkRefNum);
    if (!f)
        return errFSBadForkRef;
    // Linux releases the descriptor even when close reports an error, so the record is dropped
    // either way and the caller must not close again.
    int rc = close(f->fd);
    int err = errno;
    Forks().erase(forkRefNum);
    // A failed close of a written file may mean lost data (network volumes).
    return rc == 0 ? OSErr(noErr) : OSErr(PXErrnoToOSStatus(err));
}

OSErr FSIterateForks(const FSRef* ref, CatPositionRec* forkIterator, HFSUniStr255* forkName,
                     SInt64* forkSize, UInt64* forkPhysicalSize) {
    if (!forkIterator)
        return paramErr;
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return OSErr(err);
    if (S_ISDIR(st.st_mode))
        return errFSNoMoreItems;
    // The field serves as the index of the next fork: 0 for data, 1 for resource. The caller
    // starts with 0 and passes the same record back until errFSNoMoreItems.
    SInt32 index = forkIterator->initialize;
    pxfiles::AppleDoubleFork fork;
    if (index == 0) {
        if (forkName)
            FSGetDataForkName(forkName);
        if (forkSize)
            *forkSize = S_ISREG(st.st_mode) ? st.st_size : 0;
        // st_blocks counts units of 512 bytes whatever the file system's block size.
        if (forkPhysicalSize)
            *forkPhysicalSize = UInt64(st.st_blocks) * 512;
    } else if (index == 1 && AppleDoubleResourceFork(path, &fork)) {
        if (forkName)
            FSGetResourceForkName(forkName);
        if (forkSize)
            *forkSize = SInt64(fork.length);
        // Rounds up to whole units of 512: 513 gives 1024, 512 stays 512 and 0 stays 0.
        if (forkPhysicalSize)
            *forkPhysicalSize = ((fork.length + 511) / 512) * 512;
    } else {
        return errFSNoMoreItems;
    }
    forkIterator->initialize = index + 1;
    return noErr;
}
