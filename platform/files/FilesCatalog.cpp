// Catalogue information: kinds, sizes, dates, permissions, node IDs, volumes,
// and the Finder information derived from content types and extended
// attributes.
#include "platform/core/ByteOrder.h"
#include "platform/files/FilesInternal.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace pxfiles {

// ---- Volumes and directory IDs ----
namespace {
// Keeps the number of each device and its reverse in step, plus the last known path of folders by
// volume and ID. Linux cannot open a folder by its inode number, so the directories map is what
// lets a volume and directory ID be turned back into a path.
struct VolumeTable {
    std::map<UInt64, FSVolumeRefNum> byDevice;
    std::map<FSVolumeRefNum, UInt64> byNumber;
    std::map<std::pair<FSVolumeRefNum, UInt32>, std::string> directories;
    // Numbers are handed out downwards: the first device seen gets -100, the second -101. They
    // hold for the running process only and depend on the order in which devices are met.
    FSVolumeRefNum next = -100;
};
// The table is allocated once and never freed, so it can still be used while other static objects
// are being destroyed at exit.
VolumeTable& Volumes() {
    static VolumeTable* t = new VolumeTable;
    return *t;
}
// The "user." prefix puts the attribute in the namespace that CopyExtendedAttributes copies, so
// the stored Finder information travels along with a copied file.
constexpr char kFinderInfoAttr[] = "user.pelorix.FinderInfo";
} // namespace

// Assigns a number at the first request and gives the same one afterwards. Both maps must be
// filled together, because DeviceForVolume can only answer for numbers given out here.
FSVolumeRefNum VolumeForDevice(UInt64 device) {
    VolumeTable& t = Volumes();
    auto it = t.byDevice.find(device);
    if (it != t.byDevice.end())
        return it->second;
    FSVolumeRefNum n = t.next--;
    t.byDevice[device] = n;
    t.byNumber[n] = device;
    return n;
}

// Returns false, leaving *device as it was, for a number that VolumeForDevice has not given out.
bool DeviceForVolume(FSVolumeRefNum volume, UInt64* device) {
    VolumeTable& t = Volumes();
    auto it = t.byNumber.find(volume);
    if (it == t.byNumber.end())
        return false;
    *device = it->second;
    return true;
}

// A later path for the same volume and ID replaces the earlier one, so a folder that is looked up
// again after a move is found at its new place.
void RememberDirectory(FSVolumeRefNum volume, UInt32 dirID, const std::string& path) {
    Volumes().directories[{volume, dirID}] = path;
}

// Looks in the remembered folders first. An ID that was never remembered gives false unless it is
// the root ID, for which the mount point is asked. On failure *path is left alone.
bool DirectoryPath(FSVolumeRefNum volume, UInt32 dirID, std::string* path) {
    VolumeTable& t = Volumes();
    auto it = t.directories.find({volume, dirID});
    if (it == t.directories.end()) {
        // The volume's root is always known from its mount point.
        if (dirID == fsRtDirID) {
            char mount[4096];
            if (PXVolumeGetMountPath(volume, mount, sizeof mount) == noErr) {
                *path = mount;
                return true;
            }
        }
        return false;
    }
    // The remembered path may be out of date, so it is checked again. With lstat, a symbolic link
    // that now stands where the folder was is refused, as is a plain file.
    struct stat st;
    if (lstat(it->second.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *path = it->second;
    return true;
}

// A folder is a volume's root when it lies on another device than its parent. "/" has to be
// answered first: ParentPath gives "/" for it, so the two devices would compare equal.
bool IsVolumeRoot(const std::string& path, const struct stat& st) {
    if (path == "/")
        return true;
    if (!S_ISDIR(st.st_mode))
        return false;
    // If the parent cannot be examined there is nothing to compare with, and the item counts as an
    // ordinary one.
    struct stat parent;
    if (stat(ParentPath(path).c_str(), &parent) != 0)
        return false;
    return parent.st_dev != st.st_dev;
}

// The node ID of an item that is not a volume's root.
static UInt32 NodeNumber(const struct stat& st) {
    // IDs are 32 bits wide, so only the low half of the inode number is kept. The low values up to
    // fsRtDirID (2) are moved out of the way by adding 0x80000000: inode 2 becomes 0x80000002 and
    // cannot be taken for a volume's root.
    UInt32 id = UInt32(st.st_ino);
    // Keep clear of the ids with a fixed meaning.
    if (id <= fsRtDirID)
        id += 0x80000000u;
    return id;
}

// Gives the fixed root ID for any volume's root, whatever its inode, so that a root's ID is the
// one DirectoryPath can answer from the mount point.
UInt32 NodeIDFor(const std::string& path, const struct stat& st) {
    return IsVolumeRoot(path, st) ? UInt32(fsRtDirID) : NodeNumber(st);
}

// ---- AppleDouble ----
std::string AppleDoublePath(const std::string& path) {
    // The companion file lies beside the item: "/a/b.txt" gives "/a/._b.txt".
    return JoinPath(ParentPath(path), "._" + LeafName(path));
}

// Finds the resource fork's place in an AppleDouble file. The fixed part takes 26 bytes and each
// entry 12, so the buffer has room for 16 entries. *fork is written only when a fitting entry is
// found.
static bool ReadAppleDoubleFork(int fd, AppleDoubleFork* fork) {
    struct stat st;
    UInt8 header[26 + 12 * 16];
    // Reads from offset 0 without moving the descriptor's position. Anything but a regular file is
    // turned into -1, which the length test below rejects together with read errors and short
    // files.
    ssize_t n =
        (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? pread(fd, header, sizeof header, 0) : -1;
    if (n < 26 || PXGetBig32(header) != 0x00051607)
        return false;
    bool found = false;
    // The entry count is the big-endian 16-bit value in the last two bytes of the fixed part.
    UInt32 count = (UInt32(header[24]) << 8) | header[25];
    // The count comes from the file, so the loop also stops at the bytes really read. With n = 50,
    // the entries ending at 38 and 50 are taken and the one ending at 62 is not, whatever the
    // count says.
    for (UInt32 i = 0; i < count && 26 + 12 * (i + 1) <= UInt32(n); i++) {
        const UInt8* e = header + 26 + 12 * i;
        UInt32 id = PXGetBig32(e), off = PXGetBig32(e + 4), len = PXGetBig32(e + 8);
        // Entry ID 2 is the resource fork. The sum is made in 64 bits because it could wrap in 32:
        // offset 0xFFFFFFF0 plus length 0x20 would become 0x10 and pass the test. The loop goes on
        // after a match, so the last fitting entry wins.
        if (id == 2 && UInt64(off) + len <= UInt64(st.st_size)) {
            fork->offset = off;
            fork->length = len;
            // Position in the file of the entry's length field, for code that changes the length
            // in place: 34 for the first entry, 46 for the second.
            fork->lengthAt = 26 + 12 * i + 8;
            // True when the fork's data ends exactly at the end of the file, so that no other data
            // follows it.
            fork->last = UInt64(off) + len == UInt64(st.st_size);
            found = true;
        }
    }
    return found;
}

bool AppleDoubleResourceFork(const std::string& path, AppleDoubleFork* fork) {
    // O_NOFOLLOW makes the open fail when the companion name is a symbolic link, which then counts
    // as having no resource fork.
    int fd = open(AppleDoublePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool found = ReadAppleDoubleFork(fd, fork);
    close(fd);
    return found;
}

// ---- Type and creator ----
bool IsApplicationFile(const std::string& path, const struct stat& st) {
    // Folders usually carry execute bits too, so the kind has to be tested before the mode.
    if (!S_ISREG(st.st_mode))
        return false;
    std::string leaf = LeafName(path);
    // The name must be longer than the suffix: "Editor.desktop" counts, a file called just
    // ".desktop" does not. Case is ignored.
    if (leaf.size() > 8 && strcasecmp(leaf.c_str() + leaf.size() - 8, ".desktop") == 0)
        return true;
    // One execute bit is enough, whether it is the owner's, the group's or everyone's; it need not
    // be the current user's.
    return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

namespace {
// A key that begins with a dot is matched against the name's extension without regard to case;
// other keys are matched exactly against a MIME type. TypeFromContent uses the first character to
// tell the two apart.
struct TypeRow {
    const char* key; // a content type, or ".ext" for an extension
    OSType type;
    OSType creator;
};
// The program's own documents first (by extension), then content types.
const TypeRow kTypeTable[] = {
    {".px5d", FourCC("PX5D"), FourCC("Dock")},
    {".px5c", FourCC("PX5C"), FourCC("Dock")},
    {".px5t", FourCC("PX5T"), FourCC("Dock")},
    {".px5w", FourCC("PX5W"), FourCC("Dock")},
    {".scpt", FourCC("osas"), FourCC("ToyS")},
    {".icns", FourCC("icns"), FourCC("????")},
    {"text/plain", FourCC("TEXT"), FourCC("????")},
    {"text/html", FourCC("HTML"), FourCC("????")},
    {"text/rtf", FourCC("RTF "), FourCC("????")},
    {"application/rtf", FourCC("RTF "), FourCC("????")},
    {"application/pdf", FourCC("PDF "), FourCC("????")},
    {"application/postscript", FourCC("EPSF"), FourCC("????")},
    {"image/png", FourCC("PNGf"), FourCC("????")},
    {"image/jpeg", FourCC("JPEG"), FourCC("????")},
    {"image/gif", FourCC("GIFf"), FourCC("????")},
    {"image/tiff", FourCC("TIFF"), FourCC("????")},
    {"image/bmp", FourCC("BMPf"), FourCC("????")},
    {"image/x-icns", FourCC("icns"), FourCC("????")},
    {"image/x-pict", FourCC("PICT"), FourCC("????")},
    {"audio/x-aiff", FourCC("AIFF"), FourCC("????")},
    {"audio/x-wav", FourCC("WAVE"), FourCC("????")},
    {"audio/vnd.wave", FourCC("WAVE"), FourCC("????")},
    {"audio/mpeg", FourCC("MPG3"), FourCC("????")},
    {"video/quicktime", FourCC("MooV"), FourCC("????")},
    {"video/mp4", FourCC("mpg4"), FourCC("????")},
    {"application/zip", FourCC("ZIP "), FourCC("????")},
    {"application/msword", FourCC("W8BN"), FourCC("????")},
    {"application/vnd.ms-excel", FourCC("XLS8"), FourCC("????")},
    {"application/x-apple-binary-plist", FourCC("plst"), FourCC("????")},
    {"application/x-plist", FourCC("plst"), FourCC("????")},
    {"application/xml", FourCC("TEXT"), FourCC("????")},
};

void TypeFromContent(const std::string& leaf, OSType* type, OSType* creator) {
    *type = FourCC("????");
    *creator = FourCC("????");
    size_t dot = leaf.find_last_of('.');
    // A dot in first place marks a hidden file, not an extension, so ".px5d" has none while
    // "Set.PX5D" yields ".PX5D" and matches the first row.
    if (dot != std::string::npos && dot > 0) {
        std::string ext = leaf.substr(dot);
        for (const TypeRow& row : kTypeTable)
            if (row.key[0] == '.' && strcasecmp(row.key, ext.c_str()) == 0) {
                *type = row.type;
                *creator = row.creator;
                return;
            }
    }
    gboolean uncertain = FALSE;
    gchar* content = PXGuessContentType(leaf.c_str(), &uncertain);
    if (!content)
        return;
    // The MIME string is a separate allocation and may be null, in which case the content type
    // itself serves as the key. Both strings are released at the end.
    gchar* mime = g_content_type_get_mime_type(content);
    const char* key = mime ? mime : content;
    for (const TypeRow& row : kTypeTable)
        if (row.key[0] != '.' && std::strcmp(row.key, key) == 0) {
            *type = row.type;
            *creator = row.creator;
            break;
        }
    if (*type == FourCC("????") && g_content_type_is_a(content, "text/plain"))
        *type = FourCC("TEXT");
    g_free(mime);
    g_free(content);
}

// The stored form is big-endian, as Finder information has always been kept
// on disk; in memory it is the FileInfo/FolderInfo struct.
void StoredToMemory(const UInt8 stored[16], bool folder, UInt8 out[16]) {
    // Bytes 8 to 15 mean the same for both kinds, but the first eight are four 16-bit window edges
    // for a folder and two 32-bit codes for a file. The caller must therefore pass the right kind,
    // or the bytes are swapped in the wrong units.
    if (folder) {
        FolderInfo f{};
        f.windowBounds.top = SInt16(PXGetBig16(stored));
        f.windowBounds.left = SInt16(PXGetBig16(stored + 2));
        f.windowBounds.bottom = SInt16(PXGetBig16(stored + 4));
        f.windowBounds.right = SInt16(PXGetBig16(stored + 6));
        f.finderFlags = PXGetBig16(stored + 8);
        f.location.v = SInt16(PXGetBig16(stored + 10));
        f.location.h = SInt16(PXGetBig16(stored + 12));
        f.reservedField = PXGetBig16(stored + 14);
        // Built in a local struct and copied out as bytes, since the output is a plain byte array
        // with no promise of alignment.
        std::memcpy(out, &f, 16);
    } else {
        FileInfo f{};
        f.fileType = PXGetBig32(stored);
        f.fileCreator = PXGetBig32(stored + 4);
        f.finderFlags = PXGetBig16(stored + 8);
        f.location.v = SInt16(PXGetBig16(stored + 10));
        f.location.h = SInt16(PXGetBig16(stored + 12));
        f.reservedField = PXGetBig16(stored + 14);
        std::memcpy(out, &f, 16);
    }
}

// The exact reverse of StoredToMemory, with the same offsets. A change to one has to be made in
// the other, or attributes already on disk will be read wrongly.
void MemoryToStored(const UInt8 in[16], bool folder, UInt8 stored[16]) {
    if (folder) {
        FolderInfo f;
        std::memcpy(&f, in, 16);
        PXPutBig16(stored, UInt16(f.windowBounds.top));
        PXPutBig16(stored + 2, UInt16(f.windowBounds.left));
        PXPutBig16(stored + 4, UInt16(f.windowBounds.bottom));
        PXPutBig16(stored + 6, UInt16(f.windowBounds.right));
        PXPutBig16(stored + 8, f.finderFlags);
        PXPutBig16(stored + 10, UInt16(f.location.v));
        PXPutBig16(stored + 12, UInt16(f.location.h));
        PXPutBig16(stored + 14, f.reservedField);
    } else {
        FileInfo f;
        std::memcpy(&f, in, 16);
        PXPutBig32(stored, f.fileType);
        PXPutBig32(stored + 4, f.fileCreator);
        PXPutBig16(stored + 8, f.finderFlags);
        PXPutBig16(stored + 10, UInt16(f.location.v));
        PXPutBig16(stored + 12, UInt16(f.location.h));
        PXPutBig16(stored + 14, f.reservedField);
    }
}

// The Finder information as derived, without any stored attribute.
void DerivedFinderInfo(const std::string& path, const struct stat& st, UInt8 out[16]) {
    std::string leaf = LeafName(path);
    // A leading dot hides an item, as in ".config". The length test keeps a bare "." out.
    UInt16 flags = (leaf.size() > 1 && leaf[0] == '.') ? UInt16(kIsInvisible) : UInt16(0);
    if (S_ISDIR(st.st_mode)) {
        // A folder has no type or creator; apart from the flags its derived information is all
        // zeros, including the window bounds.
        FolderInfo f{};
        f.finderFlags = flags;
        std::memcpy(out, &f, 16);
        return;
    }
    FileInfo f{};
    f.finderFlags = flags;
    if (S_ISLNK(st.st_mode)) {
        f.fileType = FourCC("slnk");
        f.fileCreator = FourCC("rhap");
        f.finderFlags |= kIsAlias;
    } else if (IsApplicationFile(path, st)) {
        // Tested before the type table, so a file with an execute bit is 'APPL' even if its
        // extension has a row there.
        f.fileType = FourCC("APPL");
        f.fileCreator = FourCC("????");
    } else {
        TypeFromContent(leaf, &f.fileType, &f.fileCreator);
    }
    std::memcpy(out, &f, 16);
}
} // namespace

namespace {
// Starts from the derived information and lays the stored attribute over it. The extended part is
// never stored, so it is always zeros.
void FinderInfoNow(const std::string& path, const struct stat& st, UInt8 finder[16],
                   UInt8 extFinder[16]) {
    std::memset(extFinder, 0, 16);
    DerivedFinderInfo(path, st, finder);
    if (S_ISLNK(st.st_mode))
        return; // links hold no user attributes
    UInt8 stored[16];
    ssize_t n = getxattr(path.c_str(), kFinderInfoAttr, stored, sizeof stored);
    // The attribute counts only if it is exactly 16 bytes long. A missing one, a shorter one and a
    // longer one (the call then fails with ERANGE) all leave the derived information standing.
    if (n != 16)
        return;
    bool folder = S_ISDIR(st.st_mode);
    // Must be saved before the stored form overwrites the buffer. The two flags are taken from
    // here again afterwards: a file whose name no longer starts with a dot is visible even if its
    // attribute has the invisible bit set.
    UInt16 derivedFlags = folder ? reinterpret_cast<FolderInfo*>(finder)->finderFlags
                                 : reinterpret_cast<FileInfo*>(finder)->finderFlags;
    StoredToMemory(stored, folder, finder);
    // Invisibility follows the name; the alias flag follows the kind.
    UInt16* flags = folder ? &reinterpret_cast<FolderInfo*>(finder)->finderFlags
                           : &reinterpret_cast<FileInfo*>(finder)->finderFlags;
    *flags =
        UInt16((*flags & ~(kIsInvisible | kIsAlias)) | (derivedFlags & (kIsInvisible | kIsAlias)));
}
} // namespace

// Within a check batch the result is worked out once per path and then recalled. Outside a batch
// the recall fails and the remembering does nothing, so each call reads the attribute afresh.
void FinderInfoFor(const std::string& path, const struct stat& st, UInt8 finder[16],
                   UInt8 extFinder[16]) {
    if (RecallFinderInfo(path, finder, extFinder))
        return;
    FinderInfoNow(path, st, finder, extFinder);
    RememberFinderInfo(path, finder, extFinder);
}

// Stores only what differs from the derived information. If the caller hands back what would be
// derived anyway, the attribute is removed, and the type goes on following the file's name and
// mode.
OSStatus StoreFinderInfo(const std::string& path, const struct stat& st, const UInt8 finder[16]) {
    bool folder = S_ISDIR(st.st_mode);
    UInt8 derived[16];
    DerivedFinderInfo(path, st, derived);
    // Compare without the flags that follow the name and the kind.
    UInt8 a[16], b[16];
    // The comparison is made on copies, since the flags that follow the name and the kind are
    // cleared in both. Setting only the invisible bit therefore changes nothing and stores
    // nothing.
    std::memcpy(a, finder, 16);
    std::memcpy(b, derived, 16);
    UInt16* fa = folder ? &reinterpret_cast<FolderInfo*>(a)->finderFlags
                        : &reinterpret_cast<FileInfo*>(a)->finderFlags;
    UInt16* fb = folder ? &reinterpret_cast<FolderInfo*>(b)->finderFlags
                        : &reinterpret_cast<FileInfo*>(b)->finderFlags;
    *fa &= UInt16(~(kIsInvisible | kIsAlias));
    *fb &= UInt16(~(kIsInvisible | kIsAlias));
    int err;
    // Asked before either branch touches the disk. FaultFires also drops what an open batch has
    // seen, so the old Finder information is not recalled after the change.
    if (FaultFires(kPXFaultSetInfo, &err))
        return PXErrnoToOSStatus(err);
    if (std::memcmp(a, b, 16) == 0) {
        // No attribute to remove (ENODATA) and a file system without attributes (ENOTSUP) both
        // already are the wanted state, so neither is an error.
        if (!S_ISLNK(st.st_mode) && removexattr(path.c_str(), kFinderInfoAttr) != 0 &&
            errno != ENODATA && errno != ENOTSUP)
            return PXErrnoToOSStatus(errno);
        return noErr;
    }
    // A link cannot hold the attribute, so information that differs from the derived form cannot
    // be kept for it.
    if (S_ISLNK(st.st_mode))
        return unimpErr;
    UInt8 stored[16];
    // The masked copy is what gets written, so the invisible and alias bits are never set on disk.
    MemoryToStored(a, folder, stored);
    if (setxattr(path.c_str(), kFinderInfoAttr, stored, 16, 0) != 0)
        return errno == ENOTSUP ? OSStatus(unimpErr) : PXErrnoToOSStatus(errno);
    return noErr;
}

// Adds or replaces the source's user attributes on the target; others already there stay. It stops
// at the first failure to write, and attributes copied before that remain.
OSStatus CopyExtendedAttributes(int fromFd, int toFd) {
    ssize_t size = flistxattr(fromFd, nullptr, 0);
    if (size < 0)
        return (errno == ENOTSUP) ? OSStatus(noErr) : PXErrnoToOSStatus(errno);
    // The extra byte keeps the buffer from being empty: a size of 0 would make the second call ask
    // for the size again instead of reading. If the list has outgrown the buffer by then, the call
    // fails and the error is returned.
    std::vector<char> names(size_t(size) + 1);
    size = flistxattr(fromFd, names.data(), names.size());
    if (size < 0)
        return PXErrnoToOSStatus(errno);
    // The list is a run of zero-terminated names, and each step passes one name and its
    // terminator. For "user.a" and "user.bc" the index goes 0, 7, 15, and 15 is the list's size.
    for (ssize_t i = 0; i < size; i += ssize_t(std::strlen(&names[size_t(i)])) + 1) {
        const char* name = &names[size_t(i)];
        if (std::strncmp(name, "user.", 5) != 0)
            continue; // security and system attributes belong to the system
        // An attribute that cannot be read, for instance because it was removed since the list was
        // taken, is passed over and does not end the copy.
        ssize_t len = fgetxattr(fromFd, name, nullptr, 0);
        if (len < 0)
            continue;
        std::vector<char> value(size_t(len) + 1);
        len = fgetxattr(fromFd, name, value.data(), value.size());
        if (len < 0)
            continue;
        int err;
        // Asked once for each attribute about to be written, so a fault with a skip count can be
        // made to strike partway through the copy.
        if (FaultFires(kPXFaultSetInfo, &err))
            return PXErrnoToOSStatus(err);
        // A target that does not support the attribute is no failure; the copy goes on without it.
        if (fsetxattr(toFd, name, value.data(), size_t(len), 0) != 0 && errno != ENOTSUP)
            return PXErrnoToOSStatus(errno);
    }
    return noErr;
}

} // namespace pxfiles

// ---- Catalogue information ----
static UInt32 CountItems(const std::string& path) {
    // Counts the direct entries, hidden ones and "._" companions included. A folder that cannot be
    // opened gives 0, the same as an empty one.
    DIR* d = opendir(path.c_str());
    if (!d)
        return 0;
    UInt32 n = 0;
    while (struct dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            n++;
    closedir(d);
    return n;
}

// A folder that belongs to someone else and can be listed but not changed gives 0x04 | 0x80 =
// 0x84.
static UInt8 UserPrivileges(const std::string& path, const struct stat& st) {
    // Bits: 0x01 cannot see folders, 0x02 cannot see files, 0x04 cannot make
    // changes, 0x80 not the owner.
    UInt8 p = 0;
    if (S_ISDIR(st.st_mode)) {
        // Listing a folder takes the read right and reaching its items the execute right, so
        // lacking either sets both "cannot see" bits.
        if (access(path.c_str(), R_OK | X_OK) != 0)
            p |= 0x03;
        // Adding or removing entries needs the execute right as well as the write right.
        if (access(path.c_str(), W_OK | X_OK) != 0)
            p |= 0x04;
    } else if (access(path.c_str(), W_OK) != 0) {
        p |= 0x04;
    }
    if (st.st_uid != geteuid())
        p |= 0x80;
    return p;
}

static void FillDates(const pxfiles::ItemLook& look, FSCatalogInfo* info) {
    const struct stat& st = look.st;
    // A birth time of 0 means the file system told none; the modification date then stands in for
    // the creation date.
    info->createDate = look.birthSeconds
                           ? pxfiles::UnixToUTC(SInt64(look.birthSeconds), look.birthNanoseconds)
                           : pxfiles::UnixToUTC(st.st_mtim.tv_sec, UInt32(st.st_mtim.tv_nsec));
    info->contentModDate = pxfiles::UnixToUTC(st.st_mtim.tv_sec, UInt32(st.st_mtim.tv_nsec));
    info->attributeModDate = pxfiles::UnixToUTC(st.st_ctim.tv_sec, UInt32(st.st_ctim.tv_nsec));
    info->accessDate = pxfiles::UnixToUTC(st.st_atim.tv_sec, UInt32(st.st_atim.tv_nsec));
    // Linux keeps no backup date, so it is reported as zero.
    info->backupDate = UTCDateTime{};
}

static UInt16 NodeFlags(const pxfiles::ItemLook& look) {
    UInt16 flags = S_ISDIR(look.st.st_mode) ? UInt16(kFSNodeIsDirectoryMask) : UInt16(0);
    // The look already holds the in-process lock if those are in use, so the flag agrees with what
    // SetLocked recorded.
    if (look.immutable)
        flags |= kFSNodeLockedMask;
    // Folders are left out because their link count commonly includes "." and the ".." of
    // subfolders, and so says nothing about hard links.
    if (!S_ISDIR(look.st.st_mode) && look.st.st_nlink > 1)
        flags |= kFSNodeHardLinkMask;
    return flags;
}

// The item's node ID and its folder's, from one look at the folder (which
// also tells whether the item is a volume's root).
static void FillNodeIDs(const std::string& path, const struct stat& st, FSVolumeRefNum vol,
                        FSCatalogInfo* info) {
    std::string parent = pxfiles::ParentPath(path);
    pxfiles::ItemLook folder;
    bool haveFolder = path != "/" && LookAt(parent, &folder) == 0;
    // The same rule as in IsVolumeRoot, using the folder already looked at. If that look failed,
    // the item is treated as no root and its parent ID stays 0.
    bool root = path == "/" || (S_ISDIR(st.st_mode) && haveFolder && folder.st.st_dev != st.st_dev);
    info->nodeID = root ? UInt32(fsRtDirID) : pxfiles::NodeNumber(st);
    // Remembering the folder under the ID just reported is what allows DirectoryPath to resolve it
    // later.
    if (S_ISDIR(st.st_mode))
        pxfiles::RememberDirectory(vol, info->nodeID, path);
    info->parentDirID = root ? UInt32(fsRtParID) : 0;
    if (!root && haveFolder) {
        // The parent may itself be a volume's root, so its ID goes through NodeIDFor. For a file
        // directly inside a mounted volume's top folder this gives fsRtDirID.
        info->parentDirID = pxfiles::NodeIDFor(parent, folder.st);
        pxfiles::RememberDirectory(vol, info->parentDirID, parent);
    }
}

static void FillSizes(const std::string& path, const struct stat& st, FSCatalogInfoBitmap which,
                      FSCatalogInfo* info) {
    bool folder = S_ISDIR(st.st_mode);
    if (which & kFSCatInfoDataSizes) {
        info->dataLogicalSize = folder ? 0 : UInt64(st.st_size);
        // st_blocks counts units of 512 bytes whatever block size the file system uses, so a
        // sparse file may show a physical size below its logical one.
        info->dataPhysicalSize = folder ? 0 : UInt64(st.st_blocks) * 512;
    }
    if (which & kFSCatInfoRsrcSizes) {
        pxfiles::AppleDoubleFork fork;
        // The fork's fields are set only on success, so they must not be read unless this is true.
        bool has = !folder && AppleDoubleResourceFork(path, &fork);
        info->rsrcLogicalSize = has ? fork.length : 0;
        // Rounded up to whole 512-byte blocks: 0 stays 0, 1 gives 512 and 513 gives 1024.
        info->rsrcPhysicalSize = has ? ((fork.length + 511) / 512) * 512 : 0;
    }
}

// Owner, mode and what the user may do (found once for both places).
static void FillAccess(const std::string& path, const struct stat& st, FSCatalogInfoBitmap which,
                       FSCatalogInfo* info) {
    UInt8 privileges = UserPrivileges(path, st);
    if (which & (kFSCatInfoPermissions | kFSCatInfoUserAccess)) {
        info->permissions = FSPermissionInfo{};
        info->permissions.userID = st.st_uid;
        info->permissions.groupID = st.st_gid;
        // The file type bits are kept along with the permissions: a regular file with mode 0644
        // reads as 0100644. SetPermissions masks them off, so the value can be handed back
        // unchanged.
        info->permissions.mode = UInt16(st.st_mode & 0xFFFF);
        info->permissions.userAccess = privileges;
    }
    if (which & kFSCatInfoUserPrivs)
        info->userPrivileges = privileges;
}

// Writes only the groups of fields asked for and leaves the rest of *info alone. Counting a
// folder's items or reading attributes costs extra system calls, so these happen only on request.
static void FillInfo(const std::string& path, const pxfiles::ItemLook& look,
                     FSCatalogInfoBitmap which, FSCatalogInfo* info) {
    const struct stat& st = look.st;
    // Needed even if the volume is not asked for, since the folders remembered by FillNodeIDs are
    // filed under it.
    FSVolumeRefNum vol = pxfiles::VolumeForDevice(UInt64(st.st_dev));
    if (which & kFSCatInfoTextEncoding)
        info->textEncodingHint = kTextEncodingUnknown;
    if (which & kFSCatInfoNodeFlags)
        info->nodeFlags = NodeFlags(look);
    if (which & kFSCatInfoVolume)
        info->volume = vol;
    // Both IDs come from the same look at the parent, so asking for either fills in both.
    if (which & (kFSCatInfoParentDirID | kFSCatInfoNodeID))
        FillNodeIDs(path, st, vol, info);
    if (which & kFSCatInfoAllDates)
        FillDates(look, info);
    if (which & (kFSCatInfoPermissions | kFSCatInfoUserAccess | kFSCatInfoUserPrivs))
        FillAccess(path, st, which, info);
    if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        UInt8 f[16], x[16];
        pxfiles::FinderInfoFor(path, st, f, x);
        if (which & kFSCatInfoFinderInfo)
            std::memcpy(info->finderInfo, f, 16);
        if (which & kFSCatInfoFinderXInfo)
            std::memcpy(info->extFinderInfo, x, 16);
    }
    if (which & kFSCatInfoValence)
        info->valence = S_ISDIR(st.st_mode) ? CountItems(path) : 0;
    FillSizes(path, st, which, info);
    if (which & kFSCatInfoSharingFlags)
        info->sharingFlags = 0;
}

// Each output may be null and is then skipped. The caller supplies the look, so the item itself is
// not examined again for its status.
OSStatus pxfiles::CatalogInfoAt(const std::string& path, const ItemLook& look,
                                FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                                HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    if (info)
        FillInfo(path, look, whichInfo, info);
    std::string leaf = LeafName(path);
    if (outName)
        DiskToName(leaf, outName);
    if (fsSpec) {
        std::memset(fsSpec, 0, sizeof *fsSpec);
        // A separate record, so that the caller's info gets no fields it did not ask for. Asking
        // for the parent ID also remembers the parent folder, which FSpMakeFSRef needs to resolve
        // the spec.
        FSCatalogInfo tmp{};
        FillInfo(path, look, kFSCatInfoVolume | kFSCatInfoParentDirID, &tmp);
        fsSpec->vRefNum = tmp.volume;
        fsSpec->parID = SInt32(tmp.parentDirID);
        // The name is a Pascal string: a length byte, then at most 63 bytes. A longer name is cut
        // there.
        size_t n = leaf.size() > 63 ? 63 : leaf.size();
        fsSpec->name[0] = UInt8(n);
        std::memcpy(fsSpec->name + 1, leaf.data(), n);
    }
    if (parentRef) {
        // "/" has no parent. The zeroed reference lacks the marker that ReadRef checks, so using
        // it gives paramErr.
        if (path == "/")
            std::memset(parentRef, 0, sizeof *parentRef);
        else if (OSStatus err = RefFromPath(ParentPath(path), parentRef))
            return err;
    }
    return noErr;
}

OSStatus FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                          HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    std::string path;
    pxfiles::ItemLook look;
    // Checks that the reference still means the same item, and the look it makes supplies the
    // status for everything below.
    OSStatus err = RefLook(ref, &path, &look);
    if (err)
        return err;
    return CatalogInfoAt(path, look, whichInfo, info, outName, fsSpec, parentRef);
}

// Only the modification and access dates can be set. Other date bits in the request are ignored,
// and without either of the two nothing is done.
static OSStatus SetDates(const std::string& path, const struct stat& st, FSCatalogInfoBitmap which,
                         const FSCatalogInfo* info) {
    if (!(which & (kFSCatInfoContentMod | kFSCatInfoAccessDate)))
        return noErr;
    struct timespec times[2];
    // utimensat sets both times at once, so both start from the present ones and a date that was
    // not asked for is written back unchanged.
    times[0] = st.st_atim;
    times[1] = st.st_mtim;
    SInt64 s;
    UInt32 ns;
    if (which & kFSCatInfoAccessDate) {
        pxfiles::UTCToUnix(info->accessDate, &s, &ns);
        times[0].tv_sec = time_t(s), times[0].tv_nsec = long(ns);
    }
    if (which & kFSCatInfoContentMod) {
        pxfiles::UTCToUnix(info->contentModDate, &s, &ns);
        times[1].tv_sec = time_t(s), times[1].tv_nsec = long(ns);
    }
    int err;
    if (pxfiles::FaultFires(kPXFaultSetInfo, &err))
        return PXErrnoToOSStatus(err);
    // Without following links, so that the dates of a link itself are set and not those of its
    // target.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return PXErrnoToOSStatus(errno);
    return noErr;
}

static OSStatus SetPermissions(const std::string& path, const struct stat& st,
                               const FSPermissionInfo& p) {
    if (S_ISLNK(st.st_mode))
        return noErr; // a link has no mode of its own
    int err;
    // Skipped when the permission bits already agree, so handing back information just read does
    // not need the right to change the mode.
    if ((st.st_mode & 07777) != (p.mode & 07777)) {
        if (pxfiles::FaultFires(kPXFaultSetInfo, &err))
            return PXErrnoToOSStatus(err);
        if (chmod(path.c_str(), mode_t(p.mode & 07777)) != 0)
            return PXErrnoToOSStatus(errno);
    }
    // Reached after the mode was handled; if this step fails, a mode already changed stays
    // changed.
    if (st.st_uid != p.userID || st.st_gid != p.groupID) {
        // Without the right to, only the group can change, and only to one of
        // the user's own groups; a refused change is the answer.
        pxfiles::ForgetFileChecks();
        if (pxfiles::FaultFires(kPXFaultSetOwner, &err))
            return PXErrnoToOSStatus(err);
        if (lchown(path.c_str(), uid_t(p.userID), gid_t(p.groupID)) != 0)
            return PXErrnoToOSStatus(errno);
    }
    return noErr;
}

// The current state is passed in, so an unchanged lock costs no system call. KeepLock returns true
// when locks are kept in the process; the file's attribute is then left alone.
static OSStatus SetLocked(const std::string& path, bool now, bool locked) {
    if (now == locked || pxfiles::KeepLock(path, locked))
        return noErr;
    // The immutable attribute is the only lock Linux has; changing it needs
    // the system's right to do so.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return PXErrnoToOSStatus(errno);
    int attr = 0;
    OSStatus result = noErr;
    // The flags are read first because the set call replaces them all; changing one bit of the
    // present value preserves the others. ENOTTY means that the file system has no such flags.
    if (ioctl(fd, FS_IOC_GETFLAGS, &attr) != 0) {
        result = errno == ENOTTY ? OSStatus(unimpErr) : PXErrnoToOSStatus(errno);
    } else {
        attr = locked ? (attr | FS_IMMUTABLE_FL) : (attr & ~FS_IMMUTABLE_FL);
        // Looks held by an open batch still show the old lock, so they are dropped before the
        // change.
        pxfiles::ForgetFileChecks();
        if (ioctl(fd, FS_IOC_SETFLAGS, &attr) != 0)
            result = PXErrnoToOSStatus(errno);
    }
    close(fd);
    return result;
}

// Applies the changes in a fixed order: unlock, Finder information, permissions, dates, lock. The
// first error ends it, and steps already done are not undone.
OSStatus FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                          const FSCatalogInfo* info) {
    if (!info)
        return paramErr;
    std::string path;
    pxfiles::ItemLook look;
    OSStatus err = RefLook(ref, &path, &look);
    if (err)
        return err;
    const struct stat& st = look.st;
    // Of the node flags only the lock can be set. Without the node flags bit in the request the
    // lock is neither set nor cleared.
    bool lock = (whichInfo & kFSCatInfoNodeFlags) && (info->nodeFlags & kFSNodeLockedMask);
    // Unlock first, so that the other changes can be made.
    if ((whichInfo & kFSCatInfoNodeFlags) && !lock &&
        (err = SetLocked(path, look.immutable, false)) != noErr)
        return err;
    if ((whichInfo & kFSCatInfoFinderInfo) &&
        (err = pxfiles::StoreFinderInfo(path, st, info->finderInfo)) != noErr)
        return err;
    if ((whichInfo & kFSCatInfoPermissions) &&
        (err = SetPermissions(path, st, info->permissions)) != noErr)
        return err;
    if ((err = SetDates(path, st, whichInfo, info)) != noErr)
        return err;
    // Nothing above touched the lock: look.immutable is still its state.
    return lock ? SetLocked(path, look.immutable, true) : OSStatus(noErr);
}

OSStatus PXCopyExtendedAttributes(const FSRef* from, const FSRef* to) {
    std::string a, b;
    struct stat sa, sb;
    OSStatus err = pxfiles::RefPath(from, &a, &sa);
    if (err || (err = pxfiles::RefPath(to, &b, &sb)) != noErr)
        return err;
    if (S_ISLNK(sa.st_mode) || S_ISLNK(sb.st_mode))
        return noErr; // links hold no user attributes on Linux
    // O_NONBLOCK keeps the open from waiting for a writer if the item is a named pipe. Reading
    // access is enough for the target below too, as the right to set attributes is checked on the
    // file and not on the descriptor.
    int in = open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return PXErrnoToOSStatus(errno);
    int out = open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0) {
        // Saved first, because close may change errno.
        int e = errno;
        close(in);
        return PXErrnoToOSStatus(e);
    }
    err = pxfiles::CopyExtendedAttributes(in, out);
    close(in);
    close(out);
    return err;
}

// GIO's MIME database reader first finds its folders by itself; once GIO sets
// them from its own list (which some of its calls ask for) the reader loads
// the database again and keeps the first copy mapped as well. Asking for the
// list first gives the reader its folders at once.
void PXSetMimeDatabaseFolders() {
    // A static local is initialised once, so GIO is asked on the first call only.
    static const bool foldersSet = g_content_type_get_mime_dirs() != nullptr;
    (void)foldersSet;
}

// Must be used in place of a direct call to GIO's guess, so that the folders are set before the
// database is first read. The guess rests on the name alone, and the caller frees the result with
// g_free.
char* PXGuessContentType(const char* name, int* uncertain) {
    PXSetMimeDatabaseFolders();
    return g_content_type_guess(name, nullptr, 0, uncertain);
}
