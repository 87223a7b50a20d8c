// References, paths, names, dates, the fault hook, kept locks and the errno mapping.
#include "platform/files/FilesInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <stdio.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace pxfiles {

namespace {

// What an FSRef holds, zero-padded to 80 bytes.
struct RefData {
    // Marks the bytes as a reference made by MakeRef; ReadRef refuses anything without it, a
    // zeroed FSRef included.
    UInt32 magic;
    // Stands for the path, which could be too long for the 80 bytes. The number has a meaning only
    // in the process that interned it, so a reference cannot be saved or sent to another program.
    UInt32 pathID;
    // Device and inode together identify the item; RefLook compares them with what is found at the
    // path now.
    UInt64 device;
    UInt64 inode;
    UInt32 mode; // the file type bits of st_mode when the reference was made
    UInt32 birthNanoseconds;
    UInt64 birthSeconds; // 0 where the file system keeps no birth time
};
constexpr UInt32 kRefMagic = 0x50585246; // "PXRF"

// ---- Interned paths ----
struct PathTable {
    // The two members are inverse to each other: a path's ID is its index in the vector. Entries
    // are never removed, so IDs inside existing references stay good.
    std::vector<std::string> paths{std::string()}; // id 0 is no path
    std::unordered_map<std::string, UInt32> ids;
};
PathTable& Paths() {
    static PathTable* table = new PathTable; // lives for the run
    return *table;
}
} // namespace

// The same spelling always gets the same ID, and the first path interned gets 1. Spellings are not
// compared any further, so callers should bring a path into its canonical form first.
UInt32 InternPath(const std::string& path) {
    PathTable& t = Paths();
    auto it = t.ids.find(path);
    if (it != t.ids.end())
        return it->second;
    UInt32 id = UInt32(t.paths.size());
    t.paths.push_back(path);
    t.ids.emplace(path, id);
    return id;
}

// The pointer leads into the vector, and a later InternPath may move the strings. Use it or copy
// it before interning another path.
const std::string* PathForID(UInt32 id) {
    PathTable& t = Paths();
    if (id == 0 || id >= t.paths.size())
        return nullptr;
    return &t.paths[id];
}

namespace {

struct timespec TimeOf(const struct statx_timestamp& t) {
    struct timespec out {};
    out.tv_sec = time_t(t.tv_sec);
    out.tv_nsec = long(t.tv_nsec);
    return out;
}

// Fills an ordinary stat so that the rest of the code need not know which call was used. The
// device is put together with makedev so that it compares equal to the st_dev that stat and lstat
// report.
void FillStat(const struct statx& sx, struct stat* st) {
    std::memset(st, 0, sizeof *st);
    st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = ino_t(sx.stx_ino);
    st->st_mode = mode_t(sx.stx_mode);
    st->st_nlink = nlink_t(sx.stx_nlink);
    st->st_uid = uid_t(sx.stx_uid);
    st->st_gid = gid_t(sx.stx_gid);
    st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st->st_size = off_t(sx.stx_size);
    st->st_blksize = blksize_t(sx.stx_blksize);
    st->st_blocks = blkcnt_t(sx.stx_blocks);
    st->st_atim = TimeOf(sx.stx_atime);
    st->st_mtim = TimeOf(sx.stx_mtime);
    st->st_ctim = TimeOf(sx.stx_ctime);
}

// The status, the birth time and the attributes in one call: references are
// checked on nearly every file query, and the catalogue wants the birth time
// and the lock as well. -1 with errno set on failure.
int LookNow(const std::string& path, ItemLook* look) {
    *look = ItemLook{};
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) !=
        0) {
        // Only a kernel without statx leads to lstat. The look then keeps its cleared birth time
        // and lock, which callers read as unknown and unlocked.
        if (errno != ENOSYS)
            return -1;
        return lstat(path.c_str(), &look->st);
    }
    FillStat(sx, &look->st);
    // The mask tells whether the file system really supplied a birth time; otherwise both fields
    // stay 0.
    if (sx.stx_mask & STATX_BTIME) {
        look->birthSeconds = UInt64(sx.stx_btime.tv_sec);
        look->birthNanoseconds = sx.stx_btime.tv_nsec;
    }
    // The attribute counts only if the file system also reports it as supported, hence both masks.
    look->immutable = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
    // When locks are kept in the process, the recorded state replaces the real attribute,
    // including when it says unlocked.
    bool kept = false;
    if (KeptLock(path, &kept))
        look->immutable = kept;
    return 0;
}

// What an open check batch has seen of a path: the outcome of its look.
struct CheckedPath {
    int error; // errno of a failed look, else 0
    ItemLook look;
    bool finderKnown = false; // the Finder information below was worked out
    UInt8 finder[16] = {}, extFinder[16] = {};
};

// Batches nest. Looks are kept while depth is above 0 and are thrown away when the outermost batch
// ends.
struct CheckBatch {
    int depth = 0;
    UInt64 number = 0; // of the last outermost batch opened
    std::unordered_map<std::string, CheckedPath> seen;
};

CheckBatch& Batch() {
    static CheckBatch* batch = new CheckBatch;
    return *batch;
}

} // namespace

// Outside a batch each call asks the system. Inside one, the first answer for a path is given
// again until it is forgotten, so whatever changes a file must call ForgetFileChecks.
int LookAt(const std::string& path, ItemLook* look) {
    CheckBatch& batch = Batch();
    if (batch.depth == 0)
        return LookNow(path, look);
    auto found = batch.seen.find(path);
    if (found == batch.seen.end()) {
        // Failures are kept too, so asking repeatedly for an absent file costs one system call per
        // batch.
        CheckedPath checked{};
        if (LookNow(path, &checked.look) != 0)
            checked.error = errno;
        found = batch.seen.emplace(path, checked).first;
    }
    const CheckedPath& checked = found->second;
    // errno is set again on every recall, because callers turn it into their own error code.
    if (checked.error) {
        errno = checked.error;
        return -1;
    }
    *look = checked.look;
    return 0;
}

// Succeeds only inside a batch and only if RememberFinderInfo has stored something for the path
// since the last clearing.
bool RecallFinderInfo(const std::string& path, UInt8 finder[16], UInt8 extFinder[16]) {
    CheckBatch& batch = Batch();
    auto found = batch.depth > 0 ? batch.seen.find(path) : batch.seen.end();
    if (found == batch.seen.end() || !found->second.finderKnown)
        return false;
    std::memcpy(finder, found->second.finder, 16);
    std::memcpy(extFinder, found->second.extFinder, 16);
    return true;
}

void RememberFinderInfo(const std::string& path, const UInt8 finder[16],
                        const UInt8 extFinder[16]) {
    CheckBatch& batch = Batch();
    auto found = batch.depth > 0 ? batch.seen.find(path) : batch.seen.end();
    // The information is attached to an existing look and creates no entry. If the path has not
    // been looked at in this batch, or was forgotten meanwhile, nothing is remembered.
    if (found == batch.seen.end() || found->second.error)
        return;
    found->second.finderKnown = true;
    std::memcpy(found->second.finder, finder, 16);
    std::memcpy(found->second.extFinder, extFinder, 16);
}

// The path is interned and the item's identity copied from the look; nothing is read from disk.
void MakeRef(const std::string& path, const ItemLook& look, FSRef* ref) {
    RefData d{};
    d.birthSeconds = look.birthSeconds;
    d.birthNanoseconds = look.birthNanoseconds;
    d.magic = kRefMagic;
    d.pathID = InternPath(path);
    d.device = UInt64(look.st.st_dev);
    d.inode = UInt64(look.st.st_ino);
    // Only the kind is kept, as permissions may change while the item remains the same.
    d.mode = UInt32(look.st.st_mode & S_IFMT);
    std::memset(ref, 0, sizeof(FSRef));
    std::memcpy(ref->hidden, &d, sizeof d);
}

static bool ReadRef(const FSRef* ref, RefData* d) {
    if (!ref)
        return false;
    // Copied out because the hidden bytes need not be aligned for the struct.
    std::memcpy(d, ref->hidden, sizeof *d);
    return d->magic == kRefMagic && PathForID(d->pathID) != nullptr;
}

// Resolves a reference by looking at its stored path again and comparing identities. An item that
// was moved is not searched for and gives fnfErr, as does any other failed look. A malformed
// reference gives paramErr.
OSStatus RefLook(const FSRef* ref, std::string* path, ItemLook* look) {
    RefData d;
    if (!ReadRef(ref, &d))
        return paramErr;
    const std::string* p = PathForID(d.pathID);
    ItemLook now;
    if (LookAt(*p, &now) != 0)
        return fnfErr;
    // Another file now has this path, for example after a save that wrote a new file and renamed
    // it over the old one.
    if (UInt64(now.st.st_dev) != d.device || UInt64(now.st.st_ino) != d.inode)
        return fnfErr;
    // Compared only when both times are known; a file system without birth times is judged by
    // device and inode alone.
    if (d.birthSeconds && now.birthSeconds &&
        (now.birthSeconds != d.birthSeconds || now.birthNanoseconds != d.birthNanoseconds))
        return fnfErr; // the same number given to a new file
    if (path)
        *path = *p;
    if (look)
        *look = now;
    return noErr;
}

OSStatus RefPath(const FSRef* ref, std::string* path, struct stat* st) {
    ItemLook look;
    OSStatus err = RefLook(ref, path, &look);
    if (err == noErr && st)
        *st = look.st;
    return err;
}

// Takes the path as it stands, without making it absolute or resolving links, and stores it like
// that in the reference.
OSStatus RefFromPath(const std::string& path, FSRef* ref) {
    ItemLook look;
    if (LookAt(path, &look) != 0)
        return PXErrnoToOSStatus(errno);
    MakeRef(path, look, ref);
    return noErr;
}

// ---- Paths ----
std::string ParentPath(const std::string& path) {
    if (path == "/")
        return "/";
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// "/a/b" gives "b". A path that ends in a slash gives an empty name, which is why
// CanonicalFolderPath strips slashes first.
std::string LeafName(const std::string& path) {
    if (path == "/")
        return "/";
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // Avoids a double slash below the root: "/" and "a" give "/a".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The path must exist. On failure errno still holds the reason from realpath, and callers rely on
// it.
bool RealPath(const std::string& path, std::string* out) {
    char* full = realpath(path.c_str(), nullptr);
    if (!full)
        return false;
    *out = full;
    std::free(full);
    return true;
}

// Resolves the folder but not the last part, so a symbolic link at the end is kept as the link
// itself. The last part need not exist.
OSStatus CanonicalFolderPath(const std::string& path, std::string* out) {
    std::string p = path;
    // The size test keeps "/" itself from becoming empty.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::string leaf = LeafName(p), real;
    // These two name a folder relative to the rest of the path, so they cannot be kept as a last
    // part and the whole path is resolved.
    if (leaf == "." || leaf == "..") {
        if (!RealPath(p, &real))
            return PXErrnoToOSStatus(errno);
        *out = real;
        return noErr;
    }
    if (!RealPath(ParentPath(p), &real))
        return PXErrnoToOSStatus(errno);
    *out = leaf == "/" ? real : JoinPath(real, leaf);
    return noErr;
}

// ---- Names ----
std::string Utf16ToUtf8(const UniChar* chars, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; i++) {
        UInt32 c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80. The index moves one further to pass the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own has no UTF-8 form, so the replacement character takes its
            // place.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Decodes one UTF-8 character at s[i]; returns its length (0 when invalid).
static size_t DecodeUtf8(const std::string& s, size_t i, UInt32* c) {
    UInt8 b = UInt8(s[i]);
    // The leading bits of the first byte give the length. A continuation byte in first place gives
    // 0, as does a sequence that would run past the end of the string.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    UInt32 v = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; k++) {
        UInt8 t = UInt8(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        v = (v << 6) | (t & 0x3F);
    }
    // The smallest value that needs each length. It rules out overlong forms: C0 AF decodes to
    // 0x2F, which is below 0x80 and so is refused instead of passing for a slash.
    static const UInt32 kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *c = v;
    return n;
}

// Linux names are plain bytes and need not be valid UTF-8. Each byte that does not start a valid
// character becomes one U+FFFD, so the conversion cannot fail but may not be reversible.
void DiskToName(const std::string& name, HFSUniStr255* out) {
    UInt16 len = 0;
    for (size_t i = 0; i < name.size();) {
        UInt32 c = 0xFFFD;
        size_t n = DecodeUtf8(name, i, &c);
        i += n ? n : 1;
        if (c >= 0x10000) {
            // A pair is written whole or not at all: at 254 units it would need 256, so the name
            // ends there.
            if (len + 2 > 255)
                break;
            c -= 0x10000;
            out->unicode[len++] = UniChar(0xD800 + (c >> 10));
            out->unicode[len++] = UniChar(0xDC00 + (c & 0x3FF));
        } else {
            if (len + 1 > 255)
                break;
            out->unicode[len++] = UniChar(c);
        }
    }
    out->length = len;
}

// Refuses what cannot be a Linux file name. *out is written only on success.
OSStatus NameToDisk(UniCharCount length, const UniChar* name, std::string* out) {
    if (!name || length == 0 || length > 255)
        return length > 255 ? OSStatus(errFSNameTooLong) : OSStatus(bdNamErr);
    for (UniCharCount i = 0; i < length; i++)
        if (name[i] == 0 || name[i] == '/')
            return bdNamErr;
    std::string s = Utf16ToUtf8(name, length);
    // 255 UTF-16 units can take up to 765 bytes in UTF-8, while Linux file systems commonly allow
    // 255 bytes, so a long name is shortened and not refused.
    s.resize(PXUTF8FitLength(s.data(), s.size(), 255));
    if (s.empty() || s == "." || s == "..")
        return bdNamErr;
    *out = s;
    return noErr;
}

// ---- Fault hook ----
namespace {
// One planned failure: the step it waits for, the errno it reports and how many matching calls it
// lets through first.
struct Fault {
    PXFileFaultStep step = kPXFaultNone;
    int err = 0;
    int skip = 0;
};
std::vector<Fault>& Faults() {
    static std::vector<Fault>* faults = new std::vector<Fault>;
    return *faults;
}
// Stands in for the immutable attribute, whose change needs a system right. While on is false the
// set is not consulted.
struct KeptLocks {
    bool on = false;
    std::set<std::string> locked;
};
KeptLocks& Locks() {
    static KeptLocks* locks = new KeptLocks;
    return *locks;
}
// What the attribute refuses a locked item: -1 with EPERM.
bool RefusedByKeptLock(const char* path) {
    bool locked = false;
    if (!KeptLock(path, &locked) || !locked)
        return false;
    errno = EPERM;
    return true;
}
} // namespace

// The result tells whether locks are kept in the process, not whether the item is locked; that
// goes to *locked, which is untouched on false.
bool KeptLock(const std::string& path, bool* locked) {
    if (!Locks().on)
        return false;
    *locked = Locks().locked.count(path) != 0;
    return true;
}

bool KeepLock(const std::string& path, bool locked) {
    if (!Locks().on)
        return false;
    // The looks held by a batch carry the lock state, so they must go when it changes.
    ForgetFileChecks();
    if (locked)
        Locks().locked.insert(path);
    else
        Locks().locked.erase(path);
    return true;
}

// Empties the looks but leaves the batch open; the next look at any path goes to the system again.
void ForgetFileChecks() {
    Batch().seen.clear();
}

// Returns 0 when no batch is open. Real numbers start at 1, and nested batches share the number of
// the outermost.
UInt64 OpenFileCheckBatch() {
    const CheckBatch& batch = Batch();
    return batch.depth > 0 ? batch.number : 0;
}

// Does two things: tells whether a planned fault strikes, and drops the looks for every step
// except reading, opening and watching. Code about to change a file relies on the second, so the
// call matters even when no faults are planned.
bool FaultFires(PXFileFaultStep step, int* err) {
    if (step != kPXFaultRead && step != kPXFaultOpen && step != kPXFaultWatch)
        ForgetFileChecks();
    auto& faults = Faults();
    for (size_t i = 0; i < faults.size(); i++) {
        if (faults[i].step != step)
            continue;
        // Only the first fault for a step counts at each call; later ones wait until it has fired.
        // With a skip of 2, two calls pass and the third fails.
        if (faults[i].skip > 0) {
            faults[i].skip--;
            return false;
        }
        *err = faults[i].err;
        // A fault strikes once and is then gone.
        faults.erase(faults.begin() + long(i));
        return true;
    }
    return false;
}

int HookedOpen(const char* path, int flags, int mode, PXFileFaultStep step) {
    // Opening for writing may change the file even when the step given is one that FaultFires
    // treats as harmless to the looks.
    if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC))
        ForgetFileChecks();
    int err;
    if (FaultFires(step, &err)) {
        errno = err;
        return -1;
    }
    return open(path, flags | O_CLOEXEC, mode);
}

int HookedRenameat2(const char* from, const char* to, unsigned flags) {
    int err;
    if (FaultFires(kPXFaultRename, &err)) {
        errno = err;
        return -1;
    }
    if (RefusedByKeptLock(from))
        return -1;
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int HookedFsync(int fd, PXFileFaultStep step) {
    int err;
    if (FaultFires(step, &err)) {
        errno = err;
        return -1;
    }
    return fsync(fd);
}

int HookedUnlink(const char* path, bool folder) {
    int err;
    if (FaultFires(kPXFaultDelete, &err)) {
        errno = err;
        return -1;
    }
    if (RefusedByKeptLock(path))
        return -1;
    return folder ? rmdir(path) : unlink(path);
}

// A new or renamed entry is sure to survive a crash only once its folder has been synced, in
// addition to the file itself.
OSStatus SyncFolderOf(const std::string& path) {
    std::string folder = ParentPath(path);
    int fd = HookedOpen(folder.c_str(), O_RDONLY | O_DIRECTORY, 0, kPXFaultOpen);
    if (fd < 0)
        return PXErrnoToOSStatus(errno);
    int rc = HookedFsync(fd, kPXFaultSyncFolder);
    // Kept before close, which may overwrite errno. It has a meaning only when rc is not 0.
    int err = errno;
    close(fd);
    // Some file systems cannot sync a folder; that is no failure of ours.
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        return PXErrnoToOSStatus(err);
    return noErr;
}

// ---- Dates ----
constexpr SInt64 kSeconds1904To1970 = 2082844800LL;

// Moves the epoch from 1970 to 1904 and splits the seconds into 16 high and 32 low bits: Unix time
// 0 gives high 0 and low 2082844800. Times before 1904 cannot be expressed and give a zero date.
UTCDateTime UnixToUTC(SInt64 seconds, UInt32 nanoseconds) {
    UTCDateTime d{};
    SInt64 s = seconds + kSeconds1904To1970;
    if (s < 0)
        return d;
    d.highSeconds = UInt16((s >> 32) & 0xFFFF);
    d.lowSeconds = UInt32(s & 0xFFFFFFFF);
    // Nanoseconds become 65536ths of a second, rounded down: 500000000 gives 32768. The shift is
    // done in 64 bits because it would overflow 32.
    d.fraction = UInt16((UInt64(nanoseconds) << 16) / 1000000000ULL);
    return d;
}

// The reverse of UnixToUTC. A fraction step is about 15 microseconds, so nanoseconds that go both
// ways may come back slightly smaller.
void UTCToUnix(const UTCDateTime& d, SInt64* seconds, UInt32* nanoseconds) {
    SInt64 s = (SInt64(d.highSeconds) << 32) | SInt64(d.lowSeconds);
    *seconds = s - kSeconds1904To1970;
    *nanoseconds = UInt32((UInt64(d.fraction) * 1000000000ULL) >> 16);
}

} // namespace pxfiles

// ---- Public: errors, faults ----
OSStatus PXErrnoToOSStatus(int err) {
    switch (err) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return wPrErr;
    case ENOSPC:
    // A used-up quota is reported like a full disk.
    case EDQUOT:
        return dskFulErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case EXDEV:
        return diffVolErr;
    case ENOMEM:
        return memFullErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case EINVAL:
        return paramErr;
    case ENOSYS:
    case ENOTSUP:
        return unimpErr;
    case EISDIR:
        return notAFileErr;
    // Also the error that open gives when O_NOFOLLOW meets a symbolic link.
    case ELOOP:
        return bdNamErr;
    // Whatever has no closer match becomes a general input/output error, so a nonzero errno is
    // never reported as success.
    default:
        return ioErr;
    }
}

// Faults queue up in the order given; several for one step strike one after the other.
void PXFilesInjectFault(PXFileFaultStep step, int errnoValue, int skip) {
    pxfiles::Fault f;
    f.step = step;
    f.err = errnoValue;
    f.skip = skip;
    pxfiles::Faults().push_back(f);
}

void PXFilesClearFaults() {
    pxfiles::Faults().clear();
}

void PXFilesKeepLocksInProcess(bool on) {
    // Replaces the whole record, so switching either way forgets locks kept so far. Looks made
    // under the old setting are dropped too.
    pxfiles::Locks() = {on, {}};
    pxfiles::ForgetFileChecks();
}

// ---- Public: references ----
static OSStatus AbsolutePath(const char* path, std::string* out) {
    if (!path || !*path)
        return paramErr;
    std::string p = path;
    // A relative path is taken from the current folder. Parts such as ".." are left for the caller
    // to resolve.
    if (p[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return ioErr;
        p = pxfiles::JoinPath(cwd, p);
    }
    *out = p;
    return noErr;
}

OSStatus FSPathMakeRefWithOptions(const UInt8* path, FSPathMakeRefOptions options, FSRef* ref,
                                  Boolean* isDirectory) {
    if (!ref)
        return paramErr;
    std::string abs;
    OSStatus err = AbsolutePath(reinterpret_cast<const char*>(path), &abs);
    if (err)
        return err;
    std::string canonical;
    // With the option, a link at the end of the path is referred to itself; otherwise it is
    // followed to its target. Either way the stored path is canonical, so different spellings of a
    // path share one interned ID.
    if (options & kFSPathMakeRefDoNotFollowLeafSymlink)
        err = pxfiles::CanonicalFolderPath(abs, &canonical);
    else if (!pxfiles::RealPath(abs, &canonical))
        err = PXErrnoToOSStatus(errno);
    if (err)
        return err;
    pxfiles::ItemLook look;
    if (LookAt(canonical, &look) != 0)
        return PXErrnoToOSStatus(errno);
    MakeRef(canonical, look, ref);
    if (isDirectory)
        *isDirectory = S_ISDIR(look.st.st_mode);
    return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    return FSPathMakeRefWithOptions(path, kFSPathMakeRefDefaultOptions, ref, isDirectory);
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (!path || maxPathSize == 0)
        return paramErr;
    std::string p;
    OSStatus err = pxfiles::RefPath(ref, &p);
    if (err)
        return err;
    // Room for the closing zero is needed: a path of 4 bytes takes a buffer of 5. When it does not
    // fit, nothing is written.
    if (p.size() + 1 > maxPathSize)
        return pathBufferTooSmall;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

Boolean FSIsFSRefValid(const FSRef* ref) {
    return pxfiles::RefPath(ref, nullptr) == noErr;
}

// Compares what the references recorded, without looking at the disk, so stale references can be
// compared too. Two hard links to one file count as the same, since the path plays no part.
OSStatus FSCompareFSRefs(const FSRef* a, const FSRef* b) {
    pxfiles::RefData da, db;
    if (!pxfiles::ReadRef(a, &da) || !pxfiles::ReadRef(b, &db))
        return paramErr;
    if (da.device != db.device)
        return diffVolErr;
    // If either side lacks a birth time, device and inode decide alone.
    bool sameBirth =
        !da.birthSeconds || !db.birthSeconds ||
        (da.birthSeconds == db.birthSeconds && da.birthNanoseconds == db.birthNanoseconds);
    return da.inode == db.inode && sameBirth ? OSStatus(noErr) : OSStatus(errFSRefsDifferent);
}

OSStatus FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                            TextEncoding, FSRef* newRef) {
    if (!newRef)
        return paramErr;
    std::string folder;
    struct stat pst;
    OSStatus err = pxfiles::RefPath(parent, &folder, &pst);
    // A malformed parent reference stays paramErr, while a parent that has gone or been replaced
    // becomes "folder not found".
    if (err)
        return err == paramErr ? err : OSStatus(dirNFErr);
    if (!S_ISDIR(pst.st_mode))
        return dirNFErr;
    std::string leaf;
    err = pxfiles::NameToDisk(nameLength, name, &leaf);
    if (err)
        return err;
    // An item that does not exist gives fnfErr here. A link is not followed, so the reference
    // means the link.
    return pxfiles::RefFromPath(pxfiles::JoinPath(folder, leaf), newRef);
}

OSStatus FSpMakeFSRef(const FSSpec* specRec, FSRef* ref) {
    if (!specRec || !ref)
        return paramErr;
    std::string folder;
    // Works for folders remembered during earlier catalogue queries and for volume roots; another
    // ID gives dirNFErr.
    if (!pxfiles::DirectoryPath(specRec->vRefNum, UInt32(specRec->parID), &folder))
        return dirNFErr;
    // An empty name means the folder itself.
    if (specRec->name[0] == 0)
        return pxfiles::RefFromPath(folder, ref);
    std::string leaf(reinterpret_cast<const char*>(specRec->name + 1), specRec->name[0]);
    // The name must be one item directly inside the folder, so parts that would lead elsewhere are
    // refused.
    if (leaf.find('/') != std::string::npos || leaf == "." || leaf == "..")
        return bdNamErr;
    return pxfiles::RefFromPath(pxfiles::JoinPath(folder, leaf), ref);
}

// The spec is filled in before the item is looked for. When the result is fnfErr it can still be
// used to name a file about to be created.
OSStatus FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param name,
                      FSSpec* specRec) {
    if (!specRec)
        return paramErr;
    std::memset(specRec, 0, sizeof *specRec);
    specRec->vRefNum = vRefNum;
    specRec->parID = dirID;
    if (name) {
        UInt8 n = name[0] > 63 ? 63 : name[0];
        specRec->name[0] = n;
        std::memcpy(specRec->name + 1, name + 1, n);
    }
    FSRef ref;
    return FSpMakeFSRef(specRec, &ref);
}

// ---- Public: dates ----
OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* in, CFAbsoluteTime* out) {
    if (!in || !out)
        return paramErr;
    // The seconds are joined in 64 bits and the fraction is counted in 65536ths, so 16384 adds
    // 0.25.
    double s = double((UInt64(in->highSeconds) << 32) | in->lowSeconds) + in->fraction / 65536.0;
    *out = s - kCFAbsoluteTimeIntervalSince1904;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime in, UTCDateTime* out) {
    if (!out)
        return paramErr;
    double s = in + kCFAbsoluteTimeIntervalSince1904;
    // The limit is 2 to the power of 48, the first value that the 16 high and 32 low bits cannot
    // hold.
    if (s < 0 || s >= 281474976710656.0)
        return paramErr;
    UInt64 whole = UInt64(s);
    out->highSeconds = UInt16(whole >> 32);
    out->lowSeconds = UInt32(whole & 0xFFFFFFFF);
    out->fraction = UInt16((s - double(whole)) * 65536.0);
    return noErr;
}

static long LocalOffsetAt(time_t t) {
    struct tm tmv;
    localtime_r(&t, &tmv);
    return tmv.tm_gmtoff;
}

OSStatus ConvertLocalTimeToUTC(UInt32 localSeconds, UInt32* utcSeconds) {
    if (!utcSeconds)
        return paramErr;
    time_t approx = time_t(SInt64(localSeconds) - pxfiles::kSeconds1904To1970);
    // The zone's offset depends on the true instant, which is not known yet. The local time is
    // first read as if it were UTC, that offset corrects it, and the offset at the corrected time
    // is used. This matters near a daylight saving change.
    long off = LocalOffsetAt(approx - LocalOffsetAt(approx));
    *utcSeconds = UInt32(SInt64(localSeconds) - off);
    return noErr;
}

OSStatus ConvertUTCToLocalTime(UInt32 utcSeconds, UInt32* localSeconds) {
    if (!localSeconds)
        return paramErr;
    // Here the instant is known, so one lookup of the offset is enough.
    time_t t = time_t(SInt64(utcSeconds) - pxfiles::kSeconds1904To1970);
    *localSeconds = UInt32(SInt64(utcSeconds) + LocalOffsetAt(t));
    return noErr;
}

// ---- Check batches ----
void PXBeginFileCheckBatch() {
    pxfiles::CheckBatch& batch = pxfiles::Batch();
    // Only the outermost begin starts a new number. Each begin needs its own end, or the looks
    // would go on being reused.
    if (batch.depth++ == 0)
        batch.number++;
}

void PXEndFileCheckBatch() {
    pxfiles::CheckBatch& batch = pxfiles::Batch();
    // An end without a begin is ignored, so the depth cannot fall below 0.
    if (batch.depth > 0 && --batch.depth == 0)
        batch.seen.clear();
}
