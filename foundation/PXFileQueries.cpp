// Questions about files, folders, applications, alias files and disks.
#include "foundation/PXFileQueries.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FilePaths.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"

#include <cerrno>
#include <cstring>

namespace {

// A null ref answers false before the File Manager is called. On false, info and name may hold
// nothing, so callers test the answer before reading either; info may be null when which asks for
// no facts.
bool ReadInfo(const FSRef* ref, FSCatalogInfoBitmap which, FSCatalogInfo* info,
              HFSUniStr255* name = nullptr) {
    return ref && FSGetCatalogInfo(ref, which, info, name, nullptr, nullptr) == noErr;
}

// Reads the catalog facts named by which and hands them to use, answering
// the read's status.
template <typename Use> OSStatus WithInfo(const FSRef* ref, FSCatalogInfoBitmap which, Use use) {
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(ref, which, &info, nullptr, nullptr, nullptr);
    // use runs only after a successful read, so a caller's output keeps its former value when an
    // error is returned.
    if (err == noErr)
        use(info);
    return err;
}

// A name ends in ext (lower case, with its dot) in any case, with at least
// one character before the dot.
bool NameEndsWith(const HFSUniStr255& name, const char* ext) {
    size_t n = std::strlen(ext);
    // Refuses a name that is nothing but the extension, and keeps the index below from starting
    // before the name: ".icns" has five characters, so a name needs at least six.
    if (name.length <= n)
        return false;
    for (size_t i = 0; i < n; i++) {
        // Compares the tail of the name: for "a.ICNS" and ".icns" the length is 6 and n is 5, so
        // the comparison starts at index 1, on the dot.
        UniChar c = name.unicode[name.length - n + i];
        // Only A to Z are folded, and only on the name's side, so an ext with a capital in it
        // would match nothing.
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c + 32);
        if (c != UniChar(ext[i]))
            return false;
    }
    return true;
}

// An exact, case-sensitive match. The lengths are compared first, so the loop stays inside both
// strings; s must not be null.
bool EqualsASCII(CFStringRef s, const char* text) {
    CFIndex n = CFStringGetLength(s);
    if (n != CFIndex(std::strlen(text)))
        return false;
    for (CFIndex i = 0; i < n; i++)
        if (CFStringGetCharacterAtIndex(s, i) != UniChar(UInt8(text[i])))
            return false;
    return true;
}

// The same Finder bytes have one layout for folders and another for files, and nodeFlags chooses
// between them. The caller must therefore have filled finderInfo and set nodeFlags to something
// definite.
UInt16 FinderFlagsOf(const FSCatalogInfo& info) {
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return reinterpret_cast<const FolderInfo*>(info.finderInfo)->finderFlags;
    return reinterpret_cast<const FileInfo*>(info.finderInfo)->finderFlags;
}

} // namespace

// ---- One-call catalogue queries ----
Boolean IsEqualFSRef(const FSRef* a, const FSRef* b) {
    // Two null pointers are not equal here, and a comparison that fails for any reason counts as
    // different.
    return a && b && FSCompareFSRefs(a, b) == noErr;
}

// An item whose name can't be read answers false, the same as a name without a leading period.
Boolean FSNameStartsWithPeriod(const FSRef* ref) {
    HFSUniStr255 name;
    if (!ReadInfo(ref, kFSCatInfoNone, nullptr, &name))
        return false;
    return name.length > 0 && name.unicode[0] == '.';
}

OSStatus FSIsDirectory(const FSRef* ref, Boolean* isDirectory) {
    // On an error *isDirectory is left as it was, so callers give it a starting value or check the
    // status. A null isDirectory is allowed, for a caller that wants only the status.
    return WithInfo(ref, kFSCatInfoNodeFlags, [&](const FSCatalogInfo& info) {
        if (isDirectory)
            *isDirectory = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    });
}

// False means either a file or an item that could not be read; call FSIsDirectory where the two
// must be told apart.
Boolean FSIsFolder(const FSRef* ref) {
    Boolean folder = false;
    return FSIsDirectory(ref, &folder) == noErr && folder;
}

std::string FSRefPathString(const FSRef* ref) {
    // The buffer has to hold the path and its terminator; a path that can't be made or doesn't fit
    // gives an empty string.
    UInt8 path[4096];
    if (!ref || FSRefMakePath(ref, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<const char*>(path);
}

OSStatus FSGetCatFInfo(const FSRef* ref, FileInfo* out) {
    return WithInfo(ref, kFSCatInfoFinderInfo, [&](const FSCatalogInfo& info) {
        // For a folder these bytes are really a FolderInfo, copied unchanged; the caller has to
        // know which kind of item it asked about.
        if (out)
            std::memcpy(out, info.finderInfo, sizeof *out);
    });
}

OSStatus FSSetCatFInfo(const FSRef* ref, const FileInfo* in) {
    if (!in)
        return paramErr;
    // The other fields stay zero and do no harm, because the bitmap passed below names Finder
    // information as the one group to write.
    FSCatalogInfo info{};
    std::memcpy(info.finderInfo, in, sizeof *in);
    return FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info);
}

OSStatus FSGetNumFiles(const FSRef* ref, UInt16* count) {
    return WithInfo(ref, kFSCatInfoValence, [&](const FSCatalogInfo& info) {
        // Pinned rather than cut to 16 bits: a folder of 70000 items answers 65535, where plain
        // truncation would answer 4464.
        if (count)
            *count = info.valence > 0xFFFF ? UInt16(0xFFFF) : UInt16(info.valence);
    });
}

// Zero stands for a failed read, so callers must not take it for a real directory.
UInt32 FSGetParentDirID(const FSRef* ref) {
    FSCatalogInfo info;
    return ReadInfo(ref, kFSCatInfoParentDirID, &info) ? info.parentDirID : 0;
}

OSStatus FSGetParent(const FSRef* ref, FSRef* parent) {
    return FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, nullptr, parent);
}

FSVolumeRefNum FSGetVolumeRefNum(const FSRef* ref) {
    FSCatalogInfo info;
    return ReadInfo(ref, kFSCatInfoVolume, &info) ? info.volume : FSVolumeRefNum(0);
}

UInt64 FSGetTotalLogicalSize(const FSRef* ref) {
    FSCatalogInfo info;
    // Covers both forks, data and resource. Zero is returned for a failed read as well as for an
    // empty file.
    if (!ReadInfo(ref, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info))
        return 0;
    return info.dataLogicalSize + info.rsrcLogicalSize;
}

UTCDateTime FSGetContentModDate(const FSRef* ref) {
    FSCatalogInfo info;
    // A failed read gives the all-zero date, which a caller can't tell from a real date of zero.
    return ReadInfo(ref, kFSCatInfoContentMod, &info) ? info.contentModDate : UTCDateTime{};
}

OSStatus GetIconRefFromFSRef(const FSRef* ref, IconRef* icon, SInt16* label) {
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr,
                                    nullptr, nullptr);
    // Cleared before the status is tested, so the caller doesn't find an old icon in its variable
    // after an error.
    if (icon)
        *icon = nullptr;
    if (err)
        return err;
    // Written before the icon is looked up, so the label is valid even if the icon lookup then
    // fails.
    if (label)
        *label = SInt16(LabelOfCatalogInfo(info));
    return icon ? GetIconRefFromFileInfo(ref, icon) : OSStatus(noErr);
}

UInt16 LabelOfCatalogInfo(const FSCatalogInfo& info) {
    // kColor masks bits 1 to 3 of the Finder flags, and the shift brings them down to a label from
    // 0 to 7: flags of 0x000C give 6.
    return UInt16((FinderFlagsOf(info) & kColor) >> 1);
}

// True when the alias leads to a folder that neither carries the bundle bit nor has a package
// extension. The result is resolved in place in *folder, which is therefore overwritten even when
// the answer is false.
Boolean FSResolveAliasToPlainFolder(const FSRef* alias, FSRef* folder) {
    *folder = *alias;
    Boolean isFolder = false, wasAliased = false;
    // Zeroed because the request below asks for Finder information alone, while FinderFlagsOf also
    // reads nodeFlags. Zero selects the FileInfo layout, whose finderFlags lies at the same offset
    // as in FolderInfo.
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    // wasAliased must be set as well as isFolder, so an ordinary folder passed in as alias is
    // refused.
    if (FSResolveAliasFileWithMountFlags(folder, true, &isFolder, &wasAliased,
                                         kResolveAliasFileNoUI) != noErr ||
        !isFolder || !wasAliased ||
        FSGetCatalogInfo(folder, kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr) != noErr)
        return false;
    return !(FinderFlagsOf(info) & kHasBundle) && !NameHasPackageExtension(&name);
}

OSStatus FSIsAliasOrFolder(const FSRef* ref, Boolean* isAlias, Boolean* isFolder) {
    if (!ref || !isAlias || !isFolder)
        return paramErr;
    FSCatalogInfo info;
    // Both groups are needed: the node flags tell folder from file, and the alias bit in the
    // Finder flags is believed for files only, so the two outputs are not true together.
    OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr,
                                    nullptr, nullptr);
    if (err)
        return err;
    *isFolder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    *isAlias = !*isFolder && (FinderFlagsOf(info) & kIsAlias) != 0;
    return noErr;
}

Boolean FSIsSavedSearch(const FSRef* ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    // A folder is refused whatever its extension, since only a file can be a saved search here.
    if (!ReadInfo(ref, kFSCatInfoNodeFlags, &info, &name) ||
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    return NameHasSavedSearchExtension(&name);
}

Boolean FSIsIcnsFile(const FSRef* ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (!ReadInfo(ref, kFSCatInfoNodeFlags, &info, &name) ||
        (info.nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    return NameEndsWith(name, ".icns");
}

Boolean IsAppleScriptFile(const FSRef* ref) {
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (!ReadInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &name))
        return false;
    // A script saved as a bundle is a folder and can be known by its extension alone; a flat
    // script file may be known by its Finder type or its extension, so a file without an extension
    // can still match.
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return NameHasScriptBundleExtension(&name);
    const FileInfo* f = reinterpret_cast<const FileInfo*>(info.finderInfo);
    return f->fileType == FourCC("osas") || NameEndsWith(name, ".scpt");
}

// Exact to the fraction of a second: dates that differ only in fraction are unequal. A null on
// either side answers false.
Boolean EqualUTCDateTimes(const UTCDateTime* a, const UTCDateTime* b) {
    return a && b && a->highSeconds == b->highSeconds && a->lowSeconds == b->lowSeconds &&
           a->fraction == b->fraction;
}

// ---- Names, paths and creation ----
CFStringRef CopyFSRefNameAsCFString(const FSRef* ref, Boolean displayName) {
    CFStringRef name = nullptr;
    // A failed display name is not an error; it falls through to the catalog name below, and null
    // is returned only when no string could be made. The caller releases the result.
    if (displayName && LSCopyDisplayNameForRef(ref, &name) != noErr)
        name = nullptr;
    if (!name) {
        HFSUniStr255 u;
        if (!ReadInfo(ref, kFSCatInfoNone, nullptr, &u))
            return nullptr;
        name = CFStringCreateWithCharacters(kCFAllocatorDefault, u.unicode, u.length);
    }
    // Applies to the catalog name too when it stands in for a display name. With displayName false
    // the name is returned exactly as the catalog has it.
    if (name && displayName)
        RemoveDotApp(&name);
    return name;
}

CFStringRef CopyFSRefPathAsCFString(const FSRef* ref, CFURLPathStyle style) {
    // The URL is a temporary released by CFRef on return; the path string belongs to the caller,
    // who releases it.
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, ref));
    return url ? CFURLCopyFileSystemPath(url, style) : nullptr;
}

CFStringRef CopyFSRefPOSIXPathAsCFString(const FSRef* ref) {
    UInt8 path[1024];
    if (FSRefMakePath(ref, path, sizeof path) != noErr)
        return nullptr;
    return CFStringCreateWithCString(kCFAllocatorDefault, reinterpret_cast<const char*>(path),
                                     kCFStringEncodingUTF8);
}

OSStatus FSMakeFSRefFromCFString(CFStringRef name, const FSRef* parent, FSRef* ref) {
    HFSUniStr255 u;
    OSStatus err = CFStringToHFSUniStr255(name, &u, true);
    if (err)
        return err;
    // Succeeds only for an item that exists, which is why MakeAliasFileInFolder can use this
    // function to test whether a name is taken.
    return FSMakeFSRefUnicode(parent, u.length, u.unicode, kTextEncodingUnknown, ref);
}

OSStatus FSCreateDirectoryFromCFString(const FSRef* parent, CFStringRef name,
                                       FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info,
                                       FSRef* newRef, FSSpec* newSpec, UInt32* newDirID) {
    HFSUniStr255 u;
    OSStatus err = CFStringToHFSUniStr255(name, &u, true);
    if (err)
        return err;
    return FSCreateDirectoryUnicode(parent, u.length, u.unicode, whichInfo, info, newRef, newSpec,
                                    newDirID);
}

OSStatus FindUserFolder(OSType folderType, FSRef* ref, Boolean create) {
    if (!ref)
        return paramErr;
    return FSFindFolder(kUserDomain, folderType, create, ref);
}

OSStatus FSGetIndFile(const FSRef* folder, UInt16 index, FSRef* ref) {
    if (!folder || !ref)
        return paramErr;
    // Indexes start at 1; zero is answered like an index past the end.
    if (index == 0)
        return fnfErr;
    FSIterator it;
    OSStatus err = FSOpenIterator(folder, kFSIterateFlat, &it);
    if (err)
        return err;
    FSRef found;
    // The iterator can't jump to an index, so items are fetched one at a time, each over the last:
    // index 3 takes three fetches. Going through a whole folder by index therefore costs time that
    // grows with the square of its size.
    for (UInt16 i = 1; i <= index; i++) {
        UInt32 count = 0;
        err = FSGetCatalogInfoBulk(it, 1, &count, nullptr, kFSCatInfoNone, nullptr, &found, nullptr,
                                   nullptr);
        if (err)
            break;
    }
    // Closed before the status is looked at, so both a failed and a finished walk release the
    // iterator.
    FSCloseIterator(it);
    if (err == errFSNoMoreItems)
        return fnfErr;
    // *ref is written only on success; after an error the caller's value is intact.
    if (err == noErr)
        *ref = found;
    return err;
}

// Unlinking is the last try of a removal (before the trash): its caller
// needs to know only whether the path itself was wrong (a part of it not a
// folder, or too long) and otherwise counts the item as in use, a folder
// included; a failing disk and refused rights keep their own statuses.
OSStatus UnlinkErrnoToOSStatus(int err) {
    switch (const OSStatus status = PXErrnoToOSStatus(err)) {
    case permErr:
    case fnfErr:
        return status;
    case dirNFErr:
    case errFSNameTooLong:
        return bdNamErr;
    default:
        // Tests the errno itself, so a disk failure is separated from the items counted as busy.
        return err == EIO ? OSStatus(ioErr) : OSStatus(fBsyErr);
    }
}

OSStatus UnlinkFSRef(const FSRef* ref) {
    UInt8 path[4096];
    OSStatus err = FSRefMakePath(ref, path, sizeof path);
    if (err)
        return err;
    // This inner err is an errno and hides the OSStatus outside; zero means the item was unlinked,
    // anything else must be translated before it is returned.
    if (int err = PXUnlinkPath(reinterpret_cast<const char*>(path)))
        return UnlinkErrnoToOSStatus(err);
    return noErr;
}

OSStatus FSMakeWritableByOwner(const FSRef* ref) {
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoPermissions, &info,
                                    nullptr, nullptr, nullptr);
    if (err)
        return err;
    // Collects just the groups that really change, so an item already unlocked and writable is not
    // written to at all.
    FSCatalogInfoBitmap changed = 0;
    if (info.nodeFlags & kFSNodeLockedMask) {
        info.nodeFlags &= UInt16(~kFSNodeLockedMask);
        changed |= kFSCatInfoNodeFlags;
    }
    // 0x180 is octal 0600, read and write for the owner. The bits are added and the others kept: a
    // mode of 0444 becomes 0644.
    if ((info.permissions.mode & 0x180) != 0x180) {
        info.permissions.mode |= 0x180;
        changed |= kFSCatInfoPermissions;
    }
    return changed ? FSSetCatalogInfo(ref, changed, &info) : OSStatus(noErr);
}

// ---- Classification ----
OSStatus FSIsBundle(const FSRef* ref, UInt32* nodeID, Boolean* isFolder, Boolean* hasBundleBit,
                    Boolean* isPackage, FileInfo* finderInfo) {
    FSCatalogInfo info;
    OSStatus err =
        FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoFinderInfo, &info,
                         nullptr, nullptr, nullptr);
    if (err)
        return err;
    bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // The bundle bit counts for folders only; a file with the same bit set answers false.
    bool bundleBit = folder && (FinderFlagsOf(info) & kHasBundle);
    bool package = false;
    // Launch Services is asked about folders only, and if it fails the folder is treated as no
    // package.
    if (folder) {
        LSItemInfoRecord li;
        package = LSCopyItemInfoForRef(ref, kLSRequestBasicFlagsOnly, &li) == noErr &&
                  (li.flags & kLSItemInfoIsPackage);
        // A package is reported as a package alone, so hasBundleBit true means a folder with the
        // bit set that Launch Services does not call a package.
        if (package)
            bundleBit = false;
    }
    // Each output may be null, and none is written unless the catalog read succeeded.
    if (nodeID)
        *nodeID = info.nodeID;
    if (isFolder)
        *isFolder = folder;
    if (hasBundleBit)
        *hasBundleBit = bundleBit;
    if (isPackage)
        *isPackage = package;
    if (finderInfo)
        std::memcpy(finderInfo, info.finderInfo, sizeof *finderInfo);
    return noErr;
}

// Looks at the type alone. The plain folder and disk types are not in the table;
// IsFinderContainerType adds them and also requires the Finder's creator.
Boolean IsContainerAliasType(OSType t) {
    static const OSType kTypes[] = {FourCC("fdrp"), FourCC("hdsk"), FourCC("flpy"), FourCC("srvr"),
                                    FourCC("trsh"), FourCC("drop"), FourCC("fasy"), FourCC("faam"),
                                    FourCC("fast"), FourCC("fapn"), FourCC("fapf"), FourCC("fact"),
                                    FourCC("faex"), FourCC("faet"), FourCC("fadr"), FourCC("fash"),
                                    FourCC("famn")};
    for (OSType k : kTypes)
        if (k == t)
            return true;
    return false;
}

Boolean IsFinderContainerType(OSType fileType, OSType creator) {
    return creator == FourCC("MACS") && (fileType == FourCC("fold") || fileType == FourCC("disk") ||
                                         IsContainerAliasType(fileType));
}

// The names match exactly, case included, so "dev" is hidden at a volume's root but "Dev" is
// shown. A null name is shown.
Boolean ShouldShowItemName(CFStringRef name, Boolean atVolumeRoot) {
    if (!name)
        return true;
    static const char* const kRootNames[] = {"cores", "dev", "etc",       "mach",       "mach.sym",
                                             "tmp",   "var", "automount", "mach_kernel"};
    if (atVolumeRoot)
        for (const char* n : kRootNames)
            if (EqualsASCII(name, n))
                return false;
    // Outside the root test on purpose of scope: this name is hidden in every folder, while those
    // above are hidden at the root only.
    return !EqualsASCII(name, "VM Storage");
}

Boolean HasDocumentPreview(const FSRef*, const FSCatalogInfo* info, CFStringRef name) {
    HFSUniStr255 u;
    // The name is tried first and is enough by itself, so info may be null and a folder with a
    // matching extension also answers true.
    if (name && CFStringToHFSUniStr255(name, &u, false) == noErr &&
        (NameHasHTMLExtension(&u) || NameHasPDFExtension(&u) || NameHasRawPhotoExtension(&u) ||
         NameHasRTFExtension(&u) || NameHasOfficeExtension(&u)))
        return true;
    if (!info || (info->nodeFlags & kFSNodeIsDirectoryMask))
        return false;
    // fileType has a meaning only in a file's Finder information, hence the folder test before it;
    // info must have been read with both node flags and Finder information.
    OSType type = reinterpret_cast<const FileInfo*>(info->finderInfo)->fileType;
    return type == FourCC("W8BN") || type == FourCC("XLS8");
}

// ---- Previews and contents ----
namespace {

// The 'PICT' id named by the first 'pnot' entry, from the open file.
bool PreviewID(SInt16* id) {
    // Get1IndResource searches the current resource file only, so the caller must have just opened
    // the file and must not have switched to another.
    Handle pnot = Get1IndResource(FourCC("pnot"), 1);
    // Bytes 6 to 11 are read below, so a shorter resource is refused.
    if (!pnot || GetHandleSize(pnot) < 12)
        return false;
    const UInt8* p = reinterpret_cast<const UInt8*>(*pnot);
    // Built byte by byte from big-endian data, so the host's byte order doesn't matter. The id
    // follows in the same way: bytes 0x00 and 0x80 give 128. It is stored even when the type is
    // not PICT, so callers rely on the answer first.
    OSType type = (OSType(p[6]) << 24) | (OSType(p[7]) << 16) | (OSType(p[8]) << 8) | p[9];
    *id = SInt16((p[10] << 8) | p[11]);
    return type == FourCC("PICT");
}

} // namespace

Boolean FSHasPICTPreview(const FSRef* ref) {
    if (!ref)
        return false;
    // Opening a resource file makes it the current one, so the former one is remembered and put
    // back after the close.
    ResFileRefNum saved = CurResFile();
    ResFileRefNum file = FSOpenResFile(ref, fsRdPerm);
    if (file == -1)
        return false;
    SInt16 id;
    // Only the entry's type is checked and the picture is not loaded; CopyPICTPreviewHandle can
    // still fail for a file that answers true here if the picture is absent.
    bool has = PreviewID(&id);
    CloseResFile(file);
    UseResFile(saved);
    return has;
}

Boolean CopyPICTPreviewHandle(const FSRef* ref, Handle* picture) {
    if (!ref || !picture)
        return false;
    *picture = nullptr;
    ResFileRefNum saved = CurResFile();
    ResFileRefNum file = FSOpenResFile(ref, fsRdPerm);
    if (file == -1)
        return false;
    SInt16 id;
    if (PreviewID(&id)) {
        Handle pict = Get1Resource(FourCC("PICT"), id);
        if (pict) {
            // Closing the file disposes of the resources that belong to it. Detaching first makes
            // the handle an ordinary one that outlives the close; the caller disposes of it.
            DetachResource(pict);
            *picture = pict;
        }
    }
    CloseResFile(file);
    UseResFile(saved);
    return *picture != nullptr;
}

namespace {

// Whole files larger than this are not read into memory.
constexpr UInt64 kMaxWholeFileSize = UInt64(256) << 20;

// Returns a block the caller frees with DisposePtr, or null. An empty fork gives null just as a
// failure does, so callers can't tell them apart.
Ptr ReadWholeDataFork(const FSRef* ref) {
    FSCatalogInfo info;
    if (!ReadInfo(ref, kFSCatInfoDataSizes | kFSCatInfoNodeFlags, &info) ||
        (info.nodeFlags & kFSNodeIsDirectoryMask) || info.dataLogicalSize == 0 ||
        info.dataLogicalSize > kMaxWholeFileSize)
        return nullptr;
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum refNum;
    if (FSOpenFork(ref, fork.length, fork.unicode, fsRdPerm, &refNum) != noErr)
        return nullptr;
    // The limit of 268435456 bytes checked above also keeps the length within the UInt32 that the
    // read below takes.
    Ptr buffer = NewPtr(Size(info.dataLogicalSize));
    UInt32 got = 0;
    // If the file has become shorter since its size was read, the read ends in an error and the
    // block is dropped, so a partly filled block is not returned.
    if (buffer &&
        FSReadFork(refNum, fsFromStart, 0, UInt32(info.dataLogicalSize), buffer, &got) != noErr) {
        DisposePtr(buffer);
        buffer = nullptr;
    }
    FSCloseFork(refNum);
    return buffer;
}

// The whole data fork as data made by create from the read block.
template <typename DataRef> DataRef CopyFileContents(const FSRef* ref, DataRef (*create)(Ptr)) {
    Ptr p = ReadWholeDataFork(ref);
    if (!p)
        return nullptr;
    // The block is freed on the next line, so create must copy the bytes. It gets no length and
    // has to learn it from the block itself.
    DataRef data = create(p);
    DisposePtr(p);
    return data;
}

} // namespace

// Null for a folder, an empty file, one over the size limit or a failed read; otherwise the caller
// releases the data.
CFDataRef CopyFileContentsAsCFData(const FSRef* ref) {
    return CopyFileContents(ref, CreateCFDataFromPtr);
}

CFMutableDataRef CopyFileContentsAsMutableCFData(const FSRef* ref) {
    return CopyFileContents(ref, CreateMutableCFDataFromPtr);
}

// ---- Alias files ----
OSStatus ResolveFirstAliasInFolder(const FSRef* folder, FSRef* target) {
    if (!folder || !target)
        return paramErr;
    UInt16 count = 0;
    // Any failure to count, whatever its status, is answered as if no alias had been found.
    if (FSGetNumFiles(folder, &count) != noErr)
        return fnfErr;
    for (UInt16 i = 1; i <= count; i++) {
        FSRef item;
        Boolean isAlias = false, isFolder = false, wasAliased = false;
        // An item that can't be read is passed over like one that is no alias, so one bad item
        // doesn't end the search.
        if (FSGetIndFile(folder, i, &item) != noErr ||
            FSIsAliasOrFolder(&item, &isAlias, &isFolder) != noErr || !isAlias)
            continue;
        // Resolves the local copy in place. A broken alias lets the loop go on to the next, and
        // *target is written only once an alias has truly led somewhere.
        if (FSResolveAliasFileWithMountFlags(&item, true, &isFolder, &wasAliased,
                                             kResolveAliasFileNoUI) == noErr &&
            wasAliased) {
            *target = item;
            return noErr;
        }
    }
    return fnfErr;
}

// An alias file on Linux is a symbolic link holding the item's absolute path;
// the desktop shows a link with the item's own icon, kind and label.
OSStatus MakeAliasFile(const FSRef* item, const FSRef* folder, CFStringRef name) {
    HFSUniStr255 u;
    OSStatus err = CFStringToHFSUniStr255(name, &u, true);
    if (err == noErr)
        err = PXCreateSymbolicLinkUnicode(folder, u.length, u.unicode, item, nullptr);
    ReportError(err, __FILE__, __LINE__);
    return err;
}

OSStatus MakeAliasFileInFolder(const FSRef* item, const FSRef* folder) {
    if (!item || !folder)
        return paramErr;
    // Checked before anything is created, so a vanished item gives fnfErr instead of a link that
    // leads nowhere.
    if (!FSIsFSRefValid(item) || !FSIsFSRefValid(folder))
        return fnfErr;
    Boolean isFolder = false;
    OSStatus err = FSIsDirectory(folder, &isFolder);
    if (err) {
        ReportError(err, __FILE__, __LINE__);
        return err;
    }
    CFRef<CFStringRef> base(CopyFSRefNameAsCFString(item, true));
    if (!isFolder || !base || CFStringGetLength(base) == 0)
        return paramErr;
    FSRef existing;
    CFRef<CFStringRef> name(CFStringCreateCopy(kCFAllocatorDefault, base));
    // The item's own name is used unchanged if it is free in the folder; the suffix comes in only
    // when it is taken.
    if (FSMakeFSRefFromCFString(name, folder, &existing) == noErr) {
        CFRef<CFStringRef> suffix(PXCopyStringOrDefault(kPXMainStringList, 31, " alias"));
        // With the default suffix and a base of "Notes", the names tried are "Notes alias", "Notes
        // alias 2", "Notes alias 3" and so on.
        for (SInt32 n = 1;; n++) {
            CFRef<CFMutableStringRef> candidate(
                CFStringCreateMutableCopy(kCFAllocatorDefault, 0, base));
            // Base and suffix are copied afresh each round because both are changed below;
            // otherwise the numbers would pile up as "alias 2 3".
            CFRef<CFMutableStringRef> tail(
                CFStringCreateMutableCopy(kCFAllocatorDefault, 0, suffix));
            if (!candidate || !tail)
                return paramErr;
            if (n > 1) {
                CFRef<CFStringRef> number(NumToCFString(n));
                CFStringAppend(tail, CFSTR(" "));
                CFStringAppend(tail, number);
            }
            // 255 characters is the most an HFSUniStr255 can hold.
            AppendStringWithinLength(candidate, tail, 255);
            // Any failed lookup, not just a missing item, counts as a free name; if the folder
            // itself is the trouble, MakeAliasFile returns the error.
            if (FSMakeFSRefFromCFString(candidate, folder, &existing) != noErr) {
                name.reset(CFStringCreateCopy(kCFAllocatorDefault, candidate));
                break;
            }
            // Keeps the search finite: the loop gives up once the candidate numbered 100001 is
            // also taken.
            if (n > 100000)
                return dupFNErr;
        }
    }
    return MakeAliasFile(item, folder, name);
}

OSStatus MakeAliasFilesInFolder(const FSRef* items, SInt32 count, const FSRef* folder) {
    // A null items is accepted together with a count of zero, which succeeds without doing
    // anything.
    if (count < 0 || (count > 0 && !items)) {
        ReportError(paramErr, __FILE__, __LINE__);
        return paramErr;
    }
    for (SInt32 i = 0; i < count; i++) {
        OSStatus err = MakeAliasFileInFolder(&items[i], folder);
        // Stops at the first failure; the links made for earlier items stay in the folder.
        if (err) {
            ReportError(err, __FILE__, __LINE__);
            return err;
        }
    }
    // The desktop's file monitors see the new links themselves.
    return noErr;
}

Boolean FindApplicationScriptsFolder(OSType creator, CFStringRef applicationName, FSRef* ref) {
    FSRef scripts;
    if (!ref || !GetApplicationScriptsFolder(&scripts))
        return false;
    CFRef<CFStringRef> code(CreateCFStringFromOSType(creator));
    // The folder named after the creator code wins; the application's name is tried only when that
    // fails, and may be null to leave the second attempt out.
    if (code && FindOrCreateFolderNamed(&scripts, code, false, ref))
        return true;
    return applicationName && FindOrCreateFolderNamed(&scripts, applicationName, false, ref);
}
