// Our alias record and its resolver, and alias files (symbolic links).
//
// The flattened record, big-endian: userType (4), aliasSize (2), "PXAL" (4),
// version (2), kind (1: 0 file, 1 folder), reserved (1), device (8), inode (8),
// birth time in nanoseconds (8, 0 when unknown), file-system id (8), then four
// strings each as a 16-bit length and UTF-8 bytes: path, volume mount path,
// target name, volume name.
#include "platform/files/FilesInternal.h"
#include "platform/memory/Memory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UInt32 kAliasMagic = 0x5058414C; // "PXAL"
constexpr UInt16 kAliasVersion = 1;
// The sum is 46, which is both where the first string's length starts and the smallest size
// Unflatten accepts. With four empty strings a record takes 46 + 4 * 2 = 54 bytes. The literal
// offsets in Unflatten depend on the same layout.
constexpr size_t kFixedSize = 4 + 2 + 4 + 2 + 1 + 1 + 8 + 8 + 8 + 8;
// The home-folder search looks at no more than this many entries.
constexpr size_t kSearchLimit = 200000;
// The home folder has depth 0, so the deepest folders opened have depth 23.
constexpr int kSearchDepth = 24;

struct Alias {
    bool folder = false;
    UInt64 device = 0, inode = 0, birth = 0, fsid = 0;
    std::string path, volumePath, name, volumeName;
};

// Appends the low bytes of x, highest first: Put(v, 0x0102, 2) adds 01 02. Higher bits are dropped
// silently, which is why Flatten checks its sizes before storing them.
void Put(std::vector<UInt8>& v, UInt64 x, int bytes) {
    for (int i = bytes - 1; i >= 0; i--)
        v.push_back(UInt8(x >> (8 * i)));
}

// Reverses Put: 01 02 gives 1, then 1 * 256 + 2 = 258. There is no bounds check here, so the
// caller must know the bytes exist.
UInt64 Get(const UInt8* p, int bytes) {
    UInt64 x = 0;
    for (int i = 0; i < bytes; i++)
        x = (x << 8) | p[i];
    return x;
}

// Builds the record in a local vector, so *out is untouched on failure. The order of the Put calls
// is the format: any change must be mirrored in Unflatten.
bool Flatten(const Alias& a, std::vector<UInt8>* out) {
    std::vector<UInt8> v;
    Put(v, 0, 4);
    Put(v, 0, 2); // size, set below
    Put(v, kAliasMagic, 4);
    Put(v, kAliasVersion, 2);
    Put(v, a.folder ? 1 : 0, 1);
    Put(v, 0, 1);
    Put(v, a.device, 8);
    Put(v, a.inode, 8);
    Put(v, a.birth, 8);
    Put(v, a.fsid, 8);
    for (const std::string* s : {&a.path, &a.volumePath, &a.name, &a.volumeName}) {
        if (s->size() > 0xFFFF)
            return false;
        Put(v, s->size(), 2);
        v.insert(v.end(), s->begin(), s->end());
    }
    // Strings that each fit 16 bits can still add up to more than the 16-bit size field can hold.
    if (v.size() > 0xFFFF)
        return false;
    // Fills in the size left as zero above, now that the total is known: 300 bytes become 01 2C.
    v[4] = UInt8(v.size() >> 8);
    v[5] = UInt8(v.size());
    *out = std::move(v);
    return true;
}

// Fills *a while it parses, so after a false return the fields may be half set and must not be
// used. The length test comes first because the Get calls after it read fixed offsets.
bool Unflatten(const UInt8* p, size_t n, Alias* a) {
    if (!p || n < kFixedSize || Get(p + 6, 4) != kAliasMagic || Get(p + 10, 2) != kAliasVersion)
        return false;
    // The size stored in the record, not the length of the buffer, bounds the parse. Extra bytes
    // after the record are ignored; a record claiming more than the buffer holds is refused.
    size_t declared = size_t(Get(p + 4, 2));
    if (declared > n || declared < kFixedSize)
        return false;
    n = declared;
    a->folder = p[12] == 1;
    a->device = Get(p + 14, 8);
    a->inode = Get(p + 22, 8);
    a->birth = Get(p + 30, 8);
    a->fsid = Get(p + 38, 8);
    size_t at = kFixedSize;
    for (std::string* s : {&a->path, &a->volumePath, &a->name, &a->volumeName}) {
        if (at + 2 > n)
            return false;
        size_t len = size_t(Get(p + at, 2));
        at += 2;
        if (at + len > n)
            return false;
        s->assign(reinterpret_cast<const char*>(p + at), len);
        // The paths go to system calls as C strings, which would stop at an embedded NUL and look
        // at another path than the one recorded.
        if (s->find('\0') != std::string::npos)
            return false;
        at += len;
    }
    // A relative path would depend on the current directory. The other three strings may be empty.
    return !a->path.empty() && a->path[0] == '/';
}

// The strings are copied out of the block, so the Alias stays valid if the handle later moves or
// is resized.
bool ReadHandle(AliasHandle h, Alias* a) {
    if (!h || !*h)
        return false;
    Size n = GetHandleSize(reinterpret_cast<Handle>(h));
    return n > 0 && Unflatten(reinterpret_cast<const UInt8*>(*h), size_t(n), a);
}

// Birth time in nanoseconds (0 when unknown).
UInt64 BirthNanoseconds(const pxfiles::ItemLook& look) {
    return look.birthSeconds * 1000000000ULL + look.birthNanoseconds;
}

// Returns 0 on failure, which CurrentDevice takes as unknown. The id is copied as raw bytes
// because it is only ever compared for equality.
UInt64 FileSystemID(const std::string& path) {
    struct statfs fs;
    if (statfs(path.c_str(), &fs) != 0)
        return 0;
    UInt64 id;
    std::memcpy(&id, &fs.f_fsid, sizeof id);
    return id;
}

OSErr Describe(const FSRef* target, Alias* a) {
    std::string path;
    pxfiles::ItemLook look;
    OSStatus err = RefLook(target, &path, &look);
    if (err)
        return OSErr(err);
    a->folder = S_ISDIR(look.st.st_mode);
    a->device = UInt64(look.st.st_dev);
    a->inode = UInt64(look.st.st_ino);
    a->birth = BirthNanoseconds(look);
    a->fsid = FileSystemID(path);
    a->path = path;
    a->name = pxfiles::LeafName(path);
    HFSUniStr255 vname;
    // Volume details are optional. If the mount path stays empty, CurrentDevice falls back on the
    // recorded device number.
    if (pxfiles::VolumeMount(pxfiles::VolumeForDevice(a->device), &a->volumePath, &vname))
        a->volumeName = pxfiles::Utf16ToUtf8(vname.unicode, vname.length);
    return noErr;
}

// Sets *out only on success, and the new handle then belongs to the caller. A record too large to
// flatten gives paramErr.
OSErr StoreAlias(const Alias& a, AliasHandle* out) {
    std::vector<UInt8> bytes;
    if (!Flatten(a, &bytes))
        return paramErr;
    Handle h = NewHandle(Size(bytes.size()));
    if (!h)
        return memFullErr;
    std::memcpy(*h, bytes.data(), bytes.size());
    *out = reinterpret_cast<AliasHandle>(h);
    return noErr;
}

// The item at path when it is the record's: device, inode, kind and (when
// both are known) birth time.
bool Matches(const Alias& a, const std::string& path, UInt64 device) {
    pxfiles::ItemLook look;
    if (LookAt(path, &look) != 0)
        return false;
    const struct stat& st = look.st;
    // The device is passed in rather than taken from the record, since the volume may have a new
    // number now.
    if (UInt64(st.st_dev) != device || UInt64(st.st_ino) != a.inode)
        return false;
    if (S_ISDIR(st.st_mode) != a.folder)
        return false;
    UInt64 birth = BirthNanoseconds(look);
    // An inode number can be reused after a deletion; a differing birth time exposes the newcomer.
    return a.birth == 0 || birth == 0 || birth == a.birth;
}

// The device the record's volume has now (removable disks change numbers).
UInt64 CurrentDevice(const Alias& a) {
    // Another disk may be mounted at the same path, so its number is taken only if the file-system
    // id agrees too.
    if (!a.volumePath.empty() && a.fsid) {
        struct stat st;
        if (stat(a.volumePath.c_str(), &st) == 0 && FileSystemID(a.volumePath) == a.fsid)
            return UInt64(st.st_dev);
    }
    return a.device;
}

// The item with the record's identity inside one folder.
bool FindInFolder(const Alias& a, UInt64 device, const std::string& folder, std::string* found) {
    // Finds an item renamed within its folder. The inode in the directory entry is a cheap filter
    // that spares a LookAt for each name; Matches then confirms the rest.
    DIR* d = opendir(folder.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (struct dirent* e = readdir(d)) {
        if (UInt64(e->d_ino) != a.inode || !std::strcmp(e->d_name, ".") ||
            !std::strcmp(e->d_name, ".."))
            continue;
        std::string p = pxfiles::JoinPath(folder, e->d_name);
        if (Matches(a, p, device)) {
            *found = p;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

// Breadth-first through the home folder, not following links, bounded.
bool SearchHome(const Alias& a, UInt64 device, std::string* found) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    std::deque<std::pair<std::string, int>> queue{{home, 0}};
    size_t visited = 0;
    while (!queue.empty() && visited < kSearchLimit) {
        // The pair is copied, not referenced, because pop_front destroys the front element.
        auto [folder, depth] = queue.front();
        queue.pop_front();
        DIR* d = opendir(folder.c_str());
        if (!d)
            continue;
        while (struct dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            // This leaves only the current folder; the outer condition then ends the search on the
            // same count.
            if (++visited >= kSearchLimit)
                break;
            std::string p = pxfiles::JoinPath(folder, e->d_name);
            if (UInt64(e->d_ino) == a.inode && Matches(a, p, device)) {
                *found = p;
                closedir(d);
                return true;
            }
            // A symbolic link is reported as DT_LNK, so it is never queued and cannot lead the
            // search in circles.
            if (e->d_type == DT_DIR && depth + 1 < kSearchDepth)
                queue.emplace_back(p, depth + 1);
        }
        closedir(d);
    }
    return false;
}

OSErr Resolve(const Alias& a, FSRef* target, Boolean* wasChanged) {
    // The path first: whatever item of the right kind is there now.
    pxfiles::ItemLook look;
    if (LookAt(a.path, &look) == 0 && S_ISDIR(look.st.st_mode) == a.folder) {
        MakeRef(a.path, look, target);
        // Compares with the recorded device, not the current one, so a disk that came back under
        // another number also counts as a change.
        if (wasChanged)
            *wasChanged = UInt64(look.st.st_ino) != a.inode || UInt64(look.st.st_dev) != a.device;
        return noErr;
    }
    // Reached when the path is gone or holds an item of the other kind. The old parent folder is
    // tried first because it is far cheaper than the home search.
    UInt64 device = CurrentDevice(a);
    std::string found;
    if (FindInFolder(a, device, pxfiles::ParentPath(a.path), &found) ||
        SearchHome(a, device, &found)) {
        if (pxfiles::RefFromPath(found, target) != noErr)
            return fnfErr;
        if (wasChanged)
            *wasChanged = true;
        return noErr;
    }
    return fnfErr;
}

} // namespace

Boolean PXAliasDataIsValid(const void* bytes, Size length) {
    Alias a;
    // A negative length must be stopped before the cast, which would turn it into a huge size_t.
    // The parse is the whole test; the disk is not consulted.
    return length > 0 && Unflatten(static_cast<const UInt8*>(bytes), size_t(length), &a);
}

// The first reference is ignored, as records hold absolute paths. Once the arguments pass,
// *inAlias is null on any failure.
OSErr FSNewAlias(const FSRef*, const FSRef* target, AliasHandle* inAlias) {
    if (!inAlias || !target)
        return paramErr;
    *inAlias = nullptr;
    Alias a;
    if (OSErr err = Describe(target, &a))
        return err;
    return StoreAlias(a, inAlias);
}

OSErr FSNewAliasMinimal(const FSRef* target, AliasHandle* inAlias) {
    return FSNewAlias(nullptr, target, inAlias);
}

OSErr FSResolveAliasWithMountFlags(const FSRef*, AliasHandle inAlias, FSRef* target,
                                   Boolean* wasChanged, UInt32) {
    if (!target)
        return paramErr;
    // Set before the record is read, so the caller gets a defined value even when the record is
    // refused.
    if (wasChanged)
        *wasChanged = false;
    Alias a;
    if (!ReadHandle(inAlias, &a))
        return paramErr;
    return Resolve(a, target, wasChanged);
}

OSErr FSResolveAlias(const FSRef* fromFile, AliasHandle alias, FSRef* target, Boolean* wasChanged) {
    return FSResolveAliasWithMountFlags(fromFile, alias, target, wasChanged, kResolveAliasFileNoUI);
}

// Describes the target afresh and rewrites the record inside the caller's handle, which stays the
// same handle. An unreadable old record counts as changed.
OSErr FSUpdateAlias(const FSRef*, const FSRef* target, AliasHandle alias, Boolean* wasChanged) {
    if (!alias || !target)
        return paramErr;
    Alias old, now;
    bool hadOld = ReadHandle(alias, &old);
    if (OSErr err = Describe(target, &now))
        return err;
    std::vector<UInt8> bytes;
    if (!Flatten(now, &bytes))
        return paramErr;
    Handle h = reinterpret_cast<Handle>(alias);
    // The sizes are compared first so that memcmp stays inside both blocks.
    bool same = hadOld && GetHandleSize(h) == Size(bytes.size()) &&
                std::memcmp(*h, bytes.data(), bytes.size()) == 0;
    if (wasChanged)
        *wasChanged = !same;
    if (same)
        return noErr;
    SetHandleSize(h, Size(bytes.size()));
    if (MemError())
        return MemError();
    // Resizing may move the block, so *h has to be read again here, after SetHandleSize.
    std::memcpy(*h, bytes.data(), bytes.size());
    return noErr;
}

OSStatus FSCopyAliasInfo(AliasHandle inAlias, HFSUniStr255* targetName, HFSUniStr255* volumeName,
                         CFStringRef* pathString, FSAliasInfoBitmap* whichInfo, FSAliasInfo* info) {
    Alias a;
    // Answers come from the record alone, so they describe the target as it was when recorded.
    // Each output is optional.
    if (!ReadHandle(inAlias, &a))
        return paramErr;
    if (targetName)
        pxfiles::DiskToName(a.name, targetName);
    if (volumeName)
        pxfiles::DiskToName(a.volumeName, volumeName);
    // The caller owns the created string and must release it.
    if (pathString)
        *pathString = CFStringCreateWithBytes(kCFAllocatorDefault,
                                              reinterpret_cast<const UInt8*>(a.path.data()),
                                              CFIndex(a.path.size()), kCFStringEncodingUTF8, false);
    if (whichInfo)
        *whichInfo = kFSAliasInfoIsDirectory | kFSAliasInfoTargetCreateDate;
    if (info) {
        *info = FSAliasInfo{};
        info->isDirectory = a.folder;
        // Splits the nanoseconds again: 2000000005 becomes 2 seconds and 5 nanoseconds. An unknown
        // birth time gives a zero date.
        info->targetCreateDate = a.birth ? pxfiles::UnixToUTC(SInt64(a.birth / 1000000000ULL),
                                                              UInt32(a.birth % 1000000000ULL))
                                         : UTCDateTime{};
        // Keeps only the low 32 bits of the inode; resolving uses the full 64.
        info->nodeID = UInt32(a.inode);
    }
    return noErr;
}

// ---- Alias files: symbolic links ----
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains,
                                       Boolean* targetIsFolder, Boolean* wasAliased, UInt32) {
    if (!theRef || !targetIsFolder || !wasAliased)
        return paramErr;
    std::string path;
    pxfiles::ItemLook look;
    OSStatus err = RefLook(theRef, &path, &look);
    if (err)
        return OSErr(err);
    *wasAliased = false;
    *targetIsFolder = S_ISDIR(look.st.st_mode);
    // An ordinary item succeeds with theRef unchanged and *wasAliased false.
    if (!S_ISLNK(look.st.st_mode))
        return noErr;
    std::string current = path;
    for (int hops = 0; S_ISLNK(look.st.st_mode); hops++) {
        // Up to 32 links are followed; if the item reached after the 32nd is still a link, the
        // result is fnfErr.
        if (hops >= 32)
            return fnfErr; // a loop of links
        char buf[PATH_MAX];
        // readlink adds no terminator, so one byte is kept free for the zero stored below.
        ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return OSErr(PXErrnoToOSStatus(errno));
        buf[n] = 0;
        // Relative link text counts from the folder holding the link, not from the current
        // directory: a link /a/b/l containing c leads to /a/b/c.
        std::string next =
            buf[0] == '/' ? std::string(buf) : pxfiles::JoinPath(pxfiles::ParentPath(current), buf);
        // The leaf may itself be a link.
        if (pxfiles::CanonicalFolderPath(next, &current) != noErr || LookAt(current, &look) != 0)
            return fnfErr;
        // After a single step the result may itself be a link, and *targetIsFolder is then false
        // even if that link leads to a folder.
        if (!resolveAliasChains)
            break;
    }
    // theRef is replaced only here, so after an error it still refers to the original link. The
    // loop updates current and look together, so both describe the last item reached.
    MakeRef(current, look, theRef);
    *wasAliased = true;
    *targetIsFolder = S_ISDIR(look.st.st_mode);
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased) {
    return FSResolveAliasFileWithMountFlags(theRef, resolveAliasChains, targetIsFolder, wasAliased,
                                            kResolveAliasFileNoUI);
}
