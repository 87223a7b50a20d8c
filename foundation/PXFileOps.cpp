// File operations that must not lose data.
#include "foundation/PXFileOps.h"

#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/core/HostSystem.h"
#include "platform/memory/Memory.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The fixed start of the exchange's own counter; the shared counter starts
// at an unpredictable value, so that temporary names cannot be guessed.
constexpr UInt32 kCounterStart = 0x50580000;

UInt32 RandomCounterStart() {
    UInt32 v = 0;
    if (!PXFillRandom(&v, sizeof v))
        v = UInt32(TickCount()) * 2654435761u;
    return v;
}

void HexName(UInt32 value, HFSUniStr255* name) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; i++)
        name->unicode[i] = UniChar(kDigits[(value >> (28 - 4 * i)) & 0xF]);
    name->length = 8;
}

// -43 when the folder has no item of that name, 0 when it has one.
OSStatus LookUp(const FSRef* folder, const HFSUniStr255& name) {
    FSRef ref;
    return FSMakeFSRefUnicode(folder, name.length, name.unicode, kTextEncodingUnknown, &ref);
}

OSStatus NameOf(CFStringRef s, HFSUniStr255* name) {
    return CFStringToHFSUniStr255(s, name, true);
}

bool Exists(const FSRef* folder, CFStringRef name) {
    FSRef ref;
    return FSMakeFSRefFromCFString(name, folder, &ref) == noErr;
}

// Tries the counter's names, made by makeName, until lookUp answers -43 (no
// such item) for one; any other failure ends the search. The counter moves
// past every name tried, the free one included.
template <typename MakeName, typename LookUpName>
OSStatus TakeFreeName(UInt32* counter, HFSUniStr255* name, MakeName makeName, LookUpName lookUp) {
    if (!counter || !name)
        return paramErr;
    for (;;) {
        OSStatus err = makeName(*counter, name);
        if (err == noErr)
            err = lookUp(*name);
        if (err != noErr && err != fnfErr)
            return err;
        (*counter)++;
        if (err == fnfErr)
            return noErr;
    }
}

OSStatus HexOnly(UInt32 value, HFSUniStr255* name) {
    HexName(value, name);
    return noErr;
}

} // namespace

UInt32 gUniqueNameCounter = RandomCounterStart();

// ---- Names ----
OSStatus MakeUniqueHexName(UInt32* counter, const FSRef* folder, HFSUniStr255* name) {
    return TakeFreeName(counter, name, HexOnly,
                        [folder](const HFSUniStr255& n) { return LookUp(folder, n); });
}

OSStatus MakeUniqueHexNameWithExtension(UInt32* counter, const FSRef* folder, CFStringRef extension,
                                        HFSUniStr255* name) {
    auto makeName = [extension](UInt32 value, HFSUniStr255* out) {
        HFSUniStr255 hex;
        HexName(value, &hex);
        CFRef<CFMutableStringRef> s(CFStringCreateMutable(kCFAllocatorDefault, 0));
        if (!s)
            return OSStatus(coreFoundationUnknownErr);
        CFStringAppendCharacters(s, hex.unicode, hex.length);
        CFStringAppend(s, CFSTR("."));
        if (extension)
            CFStringAppend(s, extension);
        return NameOf(s, out) != noErr ? OSStatus(coreFoundationUnknownErr) : OSStatus(noErr);
    };
    return TakeFreeName(counter, name, makeName,
                        [folder](const HFSUniStr255& n) { return LookUp(folder, n); });
}

OSStatus MakeUniqueHexNameInTwoFolders(UInt32* counter, const FSRef* folderA, const FSRef* folderB,
                                       HFSUniStr255* name) {
    return TakeFreeName(counter, name, HexOnly, [folderA, folderB](const HFSUniStr255& n) {
        OSStatus err = LookUp(folderA, n);
        return err == fnfErr ? LookUp(folderB, n) : err;
    });
}

// A free name with the save temporaries' prefix: a copy cut off leaves
// nothing that could be taken for a document, and the cleanup removes it.
static OSStatus MakeSaveTemporaryName(const FSRef* folder, HFSUniStr255* name) {
    auto makeName = [](UInt32 value, HFSUniStr255* out) {
        CFRef<CFStringRef> s(CFStringCreateWithFormat(
            kCFAllocatorDefault, nullptr, CFSTR(kPXSaveTemporaryPrefix "%08X"), unsigned(value)));
        return s && NameOf(s, out) == noErr ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
    };
    return TakeFreeName(&gUniqueNameCounter, name, makeName,
                        [folder](const HFSUniStr255& n) { return LookUp(folder, n); });
}

static OSStatus CheckNameFolder(const FSRef* folder) {
    if (!FSIsFSRefValid(folder))
        return fnfErr;
    Boolean isFolder = false;
    OSStatus err = FSIsDirectory(folder, &isFolder);
    if (err)
        return err;
    return isFolder ? OSStatus(noErr) : OSStatus(paramErr);
}

// base + tail, the base cut so that the whole has at most 255 characters.
static CFStringRef Candidate(CFStringRef base, CFStringRef tail) {
    CFMutableStringRef s = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, base);
    if (s)
        AppendStringWithinLength(s, tail, 255);
    return s;
}

CFStringRef CopyPathSafeFileName(CFStringRef name) {
    if (!name)
        return nullptr;
    CFMutableStringRef safe = CFStringCreateMutableCopy(nullptr, 0, name);
    if (!safe)
        return nullptr;
    // A literal cannot hold NUL, so the NUL string is made from its character.
    const UniChar nul = 0;
    CFRef<CFStringRef> nulString(CFStringCreateWithCharacters(nullptr, &nul, 1));
    for (CFStringRef unsafe : {CFSTR("/"), nulString.get()})
        if (unsafe)
            CFStringFindAndReplace(safe, unsafe, CFSTR("-"),
                                   CFRangeMake(0, CFStringGetLength(safe)), 0);
    if (CFStringGetLength(safe) == 0 || CFEqual(safe, CFSTR(".")) || CFEqual(safe, CFSTR("..")))
        CFStringReplaceAll(safe, CFSTR("-"));
    return safe;
}

OSStatus CopyUniqueFileNameWithExtension(const FSRef* folder, CFStringRef base,
                                         CFStringRef extension, CFStringRef* outName) {
    if (!folder || !base || !outName)
        return paramErr;
    if (OSStatus err = CheckNameFolder(folder))
        return err;
    CFRef<CFStringRef> tail(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR(".%@"),
                                                     extension ? extension : CFSTR("")));
    CFRef<CFStringRef> name(Candidate(base, tail));
    for (SInt32 n = 2; name && Exists(folder, name); n++) {
        tail.reset(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR(" %d.%@"), int(n),
                                            extension ? extension : CFSTR("")));
        name.reset(Candidate(base, tail));
    }
    if (!name)
        return paramErr;
    *outName = name.release();
    return noErr;
}

OSStatus CopyUniqueFileName(Boolean copy, const FSRef* folder, CFStringRef name,
                            CFStringRef* outName) {
    if (!folder || !name || !outName)
        return paramErr;
    if (OSStatus err = CheckNameFolder(folder))
        return err;
    if (!Exists(folder, name)) {
        *outName = CFStringCreateCopy(kCFAllocatorDefault, name);
        return noErr;
    }
    CFRef<CFStringRef> suffix(
        copy ? PXCopyStringOrDefault(kPXMainStringList, kPXStrCopySuffix, " copy")
             : CFStringCreateCopy(kCFAllocatorDefault, CFSTR("")));
    CFRef<CFStringRef> candidate;
    if (copy)
        candidate.reset(Candidate(name, suffix));
    for (SInt32 n = 2; !candidate || Exists(folder, candidate); n++) {
        CFRef<CFStringRef> tail(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr,
                                                         CFSTR("%@ %d"), suffix.get(), int(n)));
        candidate.reset(Candidate(name, tail));
        if (!candidate)
            return paramErr;
    }
    *outName = candidate.release();
    return noErr;
}

// ---- Exchange ----
namespace {

struct Side {
    FSRef ref;
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSRef parent;
};

constexpr FSCatalogInfoBitmap kExchangedInfo =
    kFSCatInfoPermissions | kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoAccessDate;

OSStatus ReadSide(const FSRef* ref, Side* s) {
    s->ref = *ref;
    return FSGetCatalogInfo(ref, kExchangedInfo | kFSCatInfoNodeFlags | kFSCatInfoVolume, &s->info,
                            &s->name, nullptr, &s->parent);
}

OSStatus GiveInfo(const FSRef* ref, const FSCatalogInfo& info) {
    OSStatus err = FSSetCatalogInfo(ref, kFSCatInfoPermissions | kFSCatInfoAccessDate, &info);
    if (err == noErr) {
        err = FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info);
        if (err == unimpErr)
            err = noErr; // the file system keeps no Finder information
    }
    return err;
}

OSStatus Rename(FSRef* ref, const HFSUniStr255& name) {
    return FSRenameUnicode(ref, name.length, name.unicode, kTextEncodingUnknown, ref);
}

// The exchange by renaming, for file systems that cannot swap two names at
// once. Every step done is undone when a later one fails.
OSStatus ExchangeByRenaming(const FSRef* source, const FSRef* destination, FSRef* newSource,
                            FSRef* newDestination) {
    Side s, d;
    OSStatus err = ReadSide(source, &s);
    if (err || (err = ReadSide(destination, &d)) != noErr)
        return err;
    if ((s.info.nodeFlags | d.info.nodeFlags) & kFSNodeIsDirectoryMask)
        return kPXExchangeFoldersErr;
    if (s.info.volume != d.info.volume)
        return kPXExchangeVolumesErr;
    UInt32 counter = kCounterStart;
    HFSUniStr255 t1, t2;
    if ((err = MakeUniqueHexNameInTwoFolders(&counter, &s.parent, &d.parent, &t1)) != noErr ||
        (err = MakeUniqueHexNameInTwoFolders(&counter, &s.parent, &d.parent, &t2)) != noErr)
        return err;
    FSRef a = s.ref, b = d.ref; // a holds the source's data, b the destination's
    if ((err = Rename(&a, t1)) != noErr)
        return err;
    if ((err = Rename(&b, t2)) != noErr) {
        Rename(&a, s.name);
        return err;
    }
    bool moved = FSCompareFSRefs(&s.parent, &d.parent) != noErr;
    if (moved) {
        if ((err = FSMoveObject(&a, &d.parent, &a)) != noErr) {
            Rename(&a, s.name), Rename(&b, d.name);
            return err;
        }
        if ((err = FSMoveObject(&b, &s.parent, &b)) != noErr) {
            FSMoveObject(&a, &s.parent, &a);
            Rename(&a, s.name), Rename(&b, d.name);
            return err;
        }
    }
    bool infoA = false, infoB = false, namedA = false;
    err = GiveInfo(&a, d.info);
    if (err == noErr && (infoA = true) && (err = GiveInfo(&b, s.info)) == noErr && (infoB = true) &&
        (err = Rename(&a, d.name)) == noErr && (namedA = true))
        err = Rename(&b, s.name);
    if (err) {
        if (namedA)
            Rename(&a, t1);
        if (infoB)
            GiveInfo(&b, d.info);
        if (infoA)
            GiveInfo(&a, s.info);
        if (moved) {
            FSMoveObject(&a, &s.parent, &a);
            FSMoveObject(&b, &d.parent, &b);
        }
        Rename(&a, s.name), Rename(&b, d.name);
        return err;
    }
    *newSource = b;
    *newDestination = a;
    return noErr;
}

} // namespace

OSStatus ExchangeFileContents(const FSRef* source, const FSRef* destination, FSRef* newSource,
                              FSRef* newDestination) {
    if (!newSource || !newDestination)
        return paramErr;
    if (!source || !destination)
        return paramErr;
    *newSource = *source;
    *newDestination = *destination;
    FSVolumeRefNum volume = 0;
    OSStatus err = GetVolumeOfRef(source, &volume);
    if (err)
        return err;
    GetVolParmsInfoBuffer parms{};
    UInt32 size = 0;
    if (FSGetVolumeParms(volume, &parms, sizeof parms, &size) == noErr && parms.vMVersion >= 3 &&
        (parms.vMExtendedAttributes & bSupportsFSExchangeObjects)) {
        // After the swap each place holds the other's data: the source's place
        // now holds the destination's former data.
        err = FSExchangeObjectsWithRefs(source, destination, newSource, newDestination);
        if (err != unimpErr)
            return err;
    }
    return ExchangeByRenaming(source, destination, newSource, newDestination);
}

// ---- Removal ----
OSStatus MoveObjectToTrash(const FSRef* ref) {
    return PXMoveToTrash(ref);
}

OSStatus DeleteObjectOrMoveToTrash(const FSRef* ref) {
    if (FSDeleteObject(ref) == noErr)
        return noErr;
    if (UnlinkFSRef(ref) == noErr)
        return noErr;
    return PXMoveToTrash(ref) == noErr ? OSStatus(noErr) : OSStatus(fBsyErr);
}

namespace {

constexpr int kMaxDepth = 256;

OSStatus Unlock(const FSRef* ref, const FSCatalogInfo& info) {
    if (!(info.nodeFlags & kFSNodeLockedMask))
        return noErr;
    FSCatalogInfo unlocked = info;
    unlocked.nodeFlags &= UInt16(~kFSNodeLockedMask);
    return FSSetCatalogInfo(ref, kFSCatInfoNodeFlags, &unlocked);
}

OSStatus DeleteContents(const FSRef* folder, bool cancellable, int depth) {
    if (depth > kMaxDepth)
        return paramErr;
    FSIterator it;
    OSStatus err = FSOpenIterator(folder, kFSIterateDelete, &it);
    if (err)
        return err;
    for (;;) {
        if (cancellable && CheckForUserCancel()) {
            err = userCanceledErr;
            break;
        }
        UInt32 count = 0;
        FSRef item;
        FSCatalogInfo info;
        err = FSGetCatalogInfoBulk(it, 1, &count, nullptr, kFSCatInfoNodeFlags, &info, &item,
                                   nullptr, nullptr);
        if (err)
            break;
        if ((info.nodeFlags & kFSNodeIsDirectoryMask) &&
            (err = DeleteContents(&item, cancellable, depth + 1)) != noErr)
            break;
        if ((err = Unlock(&item, info)) != noErr || (err = FSDeleteObject(&item)) != noErr)
            break;
    }
    FSCloseIterator(it);
    return err == errFSNoMoreItems ? OSStatus(noErr) : err;
}

} // namespace

OSStatus DeleteObjectRecursive(const FSRef* ref) {
    if (!ref)
        return paramErr;
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    if (err)
        return err;
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) && (err = DeleteContents(ref, false, 0)) != noErr)
        return err;
    if ((err = Unlock(ref, info)) != noErr)
        return err;
    return FSDeleteObject(ref);
}

OSStatus DeleteFolderContents(const FSRef* folder) {
    if (!folder)
        return paramErr;
    return DeleteContents(folder, true, 0);
}

// ---- Safe save ----
OSStatus WriteSaveTemporary(const FSRef* folder, const void* bytes, Size length, PXSaveLocks* locks,
                            FSRef* made) {
    if (!folder || !locks || !made || (length > 0 && !bytes) || length < 0)
        return paramErr;
    OSStatus err = PXCreateSaveTemporaryFile(folder, *locks, made);
    if (err)
        return err;
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum refNum;
    err = FSOpenFork(made, fork.length, fork.unicode, fsWrPerm, &refNum);
    if (err == noErr) {
        const char* p = static_cast<const char*>(bytes);
        for (Size done = 0; err == noErr && done < length;) {
            UInt32 chunk = UInt32(length - done > 0x40000000 ? 0x40000000 : length - done);
            UInt32 wrote = 0;
            err = FSWriteFork(refNum, fsFromStart, done, chunk, p + done, &wrote);
            done += wrote;
        }
        if (err == noErr)
            err = FSFlushFork(refNum);
        OSStatus closeErr = FSCloseFork(refNum);
        if (err == noErr)
            err = closeErr;
    }
    if (err)
        FSDeleteObject(made);
    return err;
}

OSStatus SafeSaveFileData(const FSRef* file, const void* bytes, Size length, FSRef* newRef) {
    if (!file || (length > 0 && !bytes) || length < 0)
        return paramErr;
    FSCatalogInfo info;
    FSRef folder;
    OSStatus err = FSGetCatalogInfo(file, kFSCatInfoNodeFlags, &info, nullptr, nullptr, &folder);
    if (err)
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return notAFileErr;
    FSRef temp, newTemp, newFile;
    PXSaveLocks locks;
    if ((err = WriteSaveTemporary(&folder, bytes, length, &locks, &temp)) != noErr)
        return err;
    locks.Hold(file); // its data moves to the temporary's name
    if ((err = ExchangeFileContents(&temp, file, &newTemp, &newFile)) != noErr) {
        FSDeleteObject(&temp);
        return err;
    }
    if (newRef)
        *newRef = newFile;
    // The temporary name now holds the old data.
    return DeleteObjectOrMoveToTrash(&newTemp);
}

OSStatus SafeSaveFileDataNamed(const FSRef* folder, CFStringRef name, const void* bytes,
                               Size length, FSRef* newRef) {
    if (!folder || !name || (length > 0 && !bytes) || length < 0)
        return paramErr;
    FSRef existing;
    OSStatus err = FSMakeFSRefFromCFString(name, folder, &existing);
    if (err == noErr)
        return SafeSaveFileData(&existing, bytes, length, newRef);
    if (err != fnfErr)
        return err;
    HFSUniStr255 u;
    if ((err = CFStringToHFSUniStr255(name, &u, true)) != noErr)
        return err;
    FSRef temp;
    PXSaveLocks locks;
    if ((err = WriteSaveTemporary(folder, bytes, length, &locks, &temp)) != noErr)
        return err;
    // A rename never replaces: an item that appeared meanwhile stays.
    FSRef renamed;
    if ((err = FSRenameUnicode(&temp, u.length, u.unicode, kTextEncodingUnknown, &renamed)) !=
        noErr) {
        FSDeleteObject(&temp);
        return err;
    }
    if (newRef)
        *newRef = renamed;
    return noErr;
}

// ---- Copying ----
namespace {

constexpr UInt32 kDefaultBuffer = 262144;

struct CopyParams {
    std::vector<char> buffer;
    bool update = false;
    // New files that replace nothing: their data is only started on its way
    // to the disk as each is written, and all are flushed together once the
    // tree is copied (one journal commit instead of one for each file). A
    // file that takes an existing item's place is flushed before it does.
    std::vector<FSRef> unflushed;
    bool deferFlush = false;
};

UInt32 BufferSizeFor(FSVolumeRefNum volume) {
    GetVolParmsInfoBuffer p{};
    UInt32 size = 0;
    if (FSGetVolumeParms(volume, &p, sizeof p, &size) == noErr && p.vMVolumeGrade < 0)
        return UInt32(-p.vMVolumeGrade) / 4;
    return kDefaultBuffer;
}

UInt32 CopyBufferSize(const FSRef* source, const FSRef* dest) {
    FSVolumeRefNum a = FSGetVolumeRefNum(source), b = FSGetVolumeRefNum(dest);
    auto clamp = [](UInt32 s) {
        s &= ~UInt32(511);
        return s < 1024 ? 1024u : s > 2097152 ? 2097152u : s;
    };
    UInt32 sa = clamp(BufferSizeFor(a));
    return a == b ? sa : std::min(sa, clamp(BufferSizeFor(b)));
}

OSStatus CopyForkData(const FSRef* source, const FSRef* dest, const HFSUniStr255& fork,
                      CopyParams& p) {
    FSIORefNum in = 0, out = 0;
    OSStatus err = FSOpenFork(source, fork.length, fork.unicode, fsRdPerm, &in);
    if (err)
        return err;
    if (fork.length != 0) {
        err = FSCreateFork(dest, fork.length, fork.unicode);
        if (err == errFSForkExists)
            err = noErr;
    }
    if (err == noErr)
        err = FSOpenFork(dest, fork.length, fork.unicode, fsWrPerm, &out);
    SInt64 size = 0;
    if (err == noErr && (err = FSGetForkSize(in, &size)) == noErr) {
        UInt64 reserved = 0;
        FSAllocateFork(out, kFSAllocNoRoundUpMask, fsFromStart, 0, UInt64(size), &reserved);
    }
    for (SInt64 done = 0; err == noErr && done < size;) {
        UInt32 want = UInt32(std::min<SInt64>(size - done, SInt64(p.buffer.size())));
        UInt32 got = 0, wrote = 0;
        err = FSReadFork(in, fsFromStart | noCacheMask, done, want, p.buffer.data(), &got);
        if (err == eofErr && got > 0)
            err = noErr;
        if (err == noErr && got == 0)
            err = eofErr;
        if (err == noErr)
            err = FSWriteFork(out, fsFromStart | noCacheMask, done, got, p.buffer.data(), &wrote);
        done += wrote;
    }
    if (err == noErr && out)
        err = p.deferFlush && fork.length == 0 ? PXStartForkWriteback(out) : FSFlushFork(out);
    OSStatus e1 = in ? FSCloseFork(in) : OSStatus(noErr);
    OSStatus e2 = out ? FSCloseFork(out) : OSStatus(noErr);
    return err ? err : e1 ? e1 : e2;
}

OSStatus CopyAllForks(const FSRef* source, const FSRef* dest, CopyParams& p) {
    CatPositionRec iterator{};
    HFSUniStr255 fork;
    SInt64 size;
    OSStatus err;
    while ((err = FSIterateForks(source, &iterator, &fork, &size, nullptr)) == noErr) {
        if ((err = CopyForkData(source, dest, fork, p)) != noErr)
            return err;
    }
    return err == errFSNoMoreItems ? OSStatus(noErr) : err;
}

constexpr FSCatalogInfoBitmap kCopiedInfo =
    kFSCatInfoPermissions | kFSCatInfoContentMod | kFSCatInfoAccessDate | kFSCatInfoFinderInfo;

OSStatus CopyLink(const FSRef* source, const FSRef* folder, const HFSUniStr255& name, FSRef* out) {
    FSRef target = *source;
    Boolean isFolder, wasAliased;
    OSStatus err = FSResolveAliasFileWithMountFlags(&target, false, &isFolder, &wasAliased,
                                                    kResolveAliasFileNoUI);
    if (err)
        return err;
    return PXCreateSymbolicLinkUnicode(folder, name.length, name.unicode, &target, out);
}

// The source's dates, permissions and Finder information given to a copy;
// without the Finder information where the file system keeps none, and with
// the copy's own owner where the source's cannot be given (as a copy made
// without the right to give files away belongs to whoever made it).
OSStatus GiveCopiedInfo(const FSRef* made, const FSCatalogInfo& source) {
    FSCatalogInfo given = source;
    FSCatalogInfoBitmap which = kCopiedInfo;
    OSStatus err = FSSetCatalogInfo(made, which, &given);
    if (err == unimpErr) {
        which &= ~kFSCatInfoFinderInfo;
        err = FSSetCatalogInfo(made, which, &given);
    }
    FSCatalogInfo own;
    if (err == permErr && (err = FSGetCatalogInfo(made, kFSCatInfoPermissions, &own, nullptr,
                                                  nullptr, nullptr)) == noErr) {
        given.permissions.userID = own.permissions.userID;
        given.permissions.groupID = own.permissions.groupID;
        err = FSSetCatalogInfo(made, which, &given);
    }
    return err;
}

// One file: created exclusively, every fork and extended attribute copied,
// then the source's dates, Finder information and permissions given to it.
OSStatus CopyFileObject(const FSRef* source, const FSCatalogInfo& info, const FSRef* folder,
                        const HFSUniStr255& name, CopyParams& p, FSRef* out) {
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    if (finder.fileType == FourCC("slnk") && finder.fileCreator == FourCC("rhap"))
        return CopyLink(source, folder, name, out);
    FSRef made;
    OSStatus err = FSCreateFileUnicode(folder, name.length, name.unicode, kFSCatInfoNone, nullptr,
                                       &made, nullptr);
    if (err)
        return err;
    FSCatalogInfo given = info;
    reinterpret_cast<FileInfo*>(given.finderInfo)->finderFlags &= UInt16(~kIsOnDesk);
    err = CopyAllForks(source, &made, p);
    if (err == noErr)
        err = PXCopyExtendedAttributes(source, &made);
    if (err == noErr)
        err = GiveCopiedInfo(&made, given);
    if (err == noErr && (info.nodeFlags & kFSNodeLockedMask))
        err = FSSetCatalogInfo(&made, kFSCatInfoNodeFlags, &info);
    if (err) {
        DeleteObjectRecursive(&made);
        return err;
    }
    if (p.deferFlush)
        p.unflushed.push_back(made);
    *out = made;
    return noErr;
}

OSStatus FlushFile(const FSRef* file) {
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum refNum;
    OSStatus err = FSOpenFork(file, fork.length, fork.unicode, fsRdPerm, &refNum);
    if (err)
        return err;
    err = FSFlushFork(refNum);
    OSStatus closeErr = FSCloseFork(refNum);
    return err ? err : closeErr;
}

// A copied tree whose new files wait for their flush.
struct UnflushedCopy {
    FSRef made;
    bool fresh; // all of it is the copy's own
    std::vector<FSRef> files;
};

// Flushes the data of the files whose flush was deferred. A file that cannot
// be flushed is removed: it replaced nothing, and a copy left unsure on the
// disk would be taken for a good one; so is a fresh copy as a whole. The
// first failure.
OSStatus FlushCopy(const UnflushedCopy& copy) {
    OSStatus first = noErr;
    for (const FSRef& file : copy.files) {
        OSStatus err = FlushFile(&file);
        if (err)
            DeleteObjectRecursive(&file);
        if (first == noErr)
            first = err;
    }
    if (first != noErr && copy.fresh)
        DeleteObjectRecursive(&copy.made);
    return first;
}

// The copies made inside CopyTreesFlushedTogether, flushed when it ends.
std::vector<UnflushedCopy>* gFlushBatch = nullptr;

bool IsNewer(const FSCatalogInfo& a, const FSCatalogInfo& b) {
    CFAbsoluteTime ta = 0, tb = 0;
    UCConvertUTCDateTimeToCFAbsoluteTime(&a.contentModDate, &ta);
    UCConvertUTCDateTimeToCFAbsoluteTime(&b.contentModDate, &tb);
    return ta > tb;
}

constexpr FSCatalogInfoBitmap kReadInfo = kCopiedInfo | kFSCatInfoNodeFlags | kFSCatInfoVolume;

// A file into a folder. In update mode an existing item is kept when it is as
// new as the source; otherwise the copy is made under a free name first and
// only then put in the old item's place, so the user's item is never gone
// before its replacement is complete.
OSStatus CopyFileInto(const FSRef* source, const FSCatalogInfo& info, const HFSUniStr255& name,
                      const FSRef* folder, CopyParams& p, FSRef* out) {
    FSRef existing;
    if (!p.update || FSMakeFSRefUnicode(folder, name.length, name.unicode, kTextEncodingUnknown,
                                        &existing) != noErr)
        return CopyFileObject(source, info, folder, name, p, out);
    FSCatalogInfo old;
    OSStatus err = FSGetCatalogInfo(&existing, kReadInfo, &old, nullptr, nullptr, nullptr);
    if (err)
        return err;
    if (!IsNewer(info, old)) {
        *out = existing;
        return noErr;
    }
    HFSUniStr255 temp;
    FSRef made;
    PXSaveLocks locks;
    // The replacement is on the disk before it takes the old item's place.
    const bool deferFlush = p.deferFlush;
    p.deferFlush = false;
    if ((err = MakeSaveTemporaryName(folder, &temp)) == noErr)
        err = CopyFileObject(source, info, folder, temp, p, &made);
    p.deferFlush = deferFlush;
    if (err)
        return err;
    locks.Hold(&made);
    locks.Hold(&existing); // its old data may move to the temporary's name
    FSRef newMade, newExisting;
    if (!(old.nodeFlags & kFSNodeIsDirectoryMask) &&
        (err = ExchangeFileContents(&made, &existing, &newMade, &newExisting)) == noErr) {
        // A place keeps its permissions and Finder information through an
        // exchange; the replaced item takes the source's, as a fresh copy
        // would. The data is in place either way; a failure to give it the
        // source's information is still the answer.
        err = GiveCopiedInfo(&newExisting, info);
        DeleteObjectRecursive(&newMade);
        *out = newExisting;
        return err;
    }
    // A folder in the way (or no exchange possible): it goes only now.
    if ((err = DeleteObjectRecursive(&existing)) != noErr ||
        (err = FSRenameUnicode(&made, name.length, name.unicode, kTextEncodingUnknown, out)) !=
            noErr) {
        DeleteObjectRecursive(&made);
        return err;
    }
    return noErr;
}

OSStatus CopyFolderLevel(const FSRef* source, const FSRef* destParent, CopyParams& p, int depth,
                         FSRef* out);

OSStatus CopyItems(const FSRef* source, const FSRef* folder, CopyParams& p, int depth) {
    FSIterator it;
    OSStatus err = FSOpenIterator(source, kFSIterateFlat, &it);
    if (err)
        return err == afpAccessDenied ? OSStatus(noErr) : err;
    for (;;) {
        UInt32 count = 0;
        FSRef item, made;
        FSCatalogInfo info;
        HFSUniStr255 name;
        err = FSGetCatalogInfoBulk(it, 1, &count, nullptr, kReadInfo, &info, &item, nullptr, &name);
        if (err)
            break;
        err = (info.nodeFlags & kFSNodeIsDirectoryMask)
                  ? CopyFolderLevel(&item, folder, p, depth + 1, &made)
                  : CopyFileInto(&item, info, name, folder, p, &made);
        if (err)
            break;
    }
    FSCloseIterator(it);
    return err == errFSNoMoreItems ? OSStatus(noErr) : err;
}

OSStatus CopyFolderLevel(const FSRef* source, const FSRef* destParent, CopyParams& p, int depth,
                         FSRef* out) {
    if (depth > kMaxDepth)
        return paramErr;
    FSCatalogInfo info;
    HFSUniStr255 name;
    OSStatus err = FSGetCatalogInfo(source, kReadInfo, &info, &name, nullptr, nullptr);
    if (err)
        return err;
    FSRef folder;
    bool created = false;
    if (!p.update || FSMakeFSRefUnicode(destParent, name.length, name.unicode, kTextEncodingUnknown,
                                        &folder) != noErr) {
        if ((err = FSCreateDirectoryUnicode(destParent, name.length, name.unicode, kFSCatInfoNone,
                                            nullptr, &folder, nullptr, nullptr)) != noErr)
            return err;
        created = true;
    } else {
        Boolean isFolder = false;
        if (FSIsDirectory(&folder, &isFolder) != noErr || !isFolder)
            return dupFNErr; // a file of that name is in the way; it stays
    }
    err = CopyItems(source, &folder, p, depth);
    if (err == noErr && created) {
        FSCatalogInfo given = info;
        reinterpret_cast<FolderInfo*>(given.finderInfo)->finderFlags &= UInt16(~kIsOnDesk);
        PXCopyExtendedAttributes(source, &folder);
        err = GiveCopiedInfo(&folder, given);
    }
    // Only what this copy made is removed; a folder the user had stays.
    if (err && err != dupFNErr && created)
        DeleteObjectRecursive(&folder);
    if (err == noErr)
        *out = folder;
    return err;
}

// True when folder is source itself or lies inside it.
bool IsInside(const FSRef* folder, const FSRef* source) {
    FSRef at = *folder;
    for (int i = 0; i < 4096; i++) {
        OSStatus same = FSCompareFSRefs(&at, source);
        if (same == noErr)
            return true;
        FSCatalogInfo info;
        FSRef parent;
        if (FSGetCatalogInfo(&at, kFSCatInfoNodeID, &info, nullptr, nullptr, &parent) != noErr ||
            info.nodeID == fsRtDirID || !FSIsFSRefValid(&parent))
            return false;
        at = parent;
    }
    return false;
}

} // namespace

OSStatus CopyTreeToFolder(const FSRef* source, const FSRef* destFolder, Boolean update,
                          FSRef* newRef) {
    if (!source || !destFolder)
        return paramErr;
    CopyParams p;
    p.update = update;
    p.deferFlush = true;
    p.buffer.resize(CopyBufferSize(source, destFolder));
    FSCatalogInfo info;
    HFSUniStr255 name;
    OSStatus err = FSGetCatalogInfo(source, kReadInfo, &info, &name, nullptr, nullptr);
    if (err)
        return err;
    Boolean destIsFolder = false;
    if ((err = FSIsDirectory(destFolder, &destIsFolder)) != noErr)
        return err;
    if (!destIsFolder)
        return errFSNotAFolder;
    FSRef made;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        if (IsInside(destFolder, source))
            return kPXCopyIntoItselfErr;
        err = CopyFolderLevel(source, destFolder, p, 0, &made);
    } else {
        err = CopyFileInto(source, info, name, destFolder, p, &made);
    }
    if (err == noErr) {
        UnflushedCopy copy{made, !update, std::move(p.unflushed)};
        if (gFlushBatch)
            gFlushBatch->push_back(std::move(copy));
        else
            err = FlushCopy(copy);
    }
    if (err == noErr && newRef)
        *newRef = made;
    return err;
}

OSStatus CopyTreesFlushedTogether(const std::function<OSStatus()>& copies) {
    if (gFlushBatch)
        return copies(); // the outer batch flushes them
    std::vector<UnflushedCopy> batch;
    gFlushBatch = &batch;
    OSStatus err = copies();
    gFlushBatch = nullptr;
    for (const UnflushedCopy& copy : batch) {
        OSStatus flushErr = FlushCopy(copy);
        if (err == noErr)
            err = flushErr;
    }
    return err;
}

OSStatus CopyObjectToFolder(const FSRef* source, const FSRef* destFolder, const HFSUniStr255* name,
                            FSRef* newRef) {
    if (!source || !destFolder || !name)
        return paramErr;
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(source, kReadInfo, &info, nullptr, nullptr, nullptr);
    if (err)
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
        return paramErr;
    CopyParams p;
    p.buffer.resize(CopyBufferSize(source, destFolder));
    FSRef made;
    err = CopyFileObject(source, info, destFolder, *name, p, &made);
    if (err == noErr && newRef)
        *newRef = made;
    return err;
}

// ---- Volumes ----
OSStatus GetVolumeOfRef(const FSRef* ref, FSVolumeRefNum* volume) {
    if (!volume)
        return paramErr;
    FSCatalogInfo info;
    OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
    if (err == noErr)
        *volume = info.volume;
    return err;
}

OSStatus GetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, UInt32 bufferSize,
                        UInt32* actualSize) {
    if (!buffer || !actualSize)
        return paramErr;
    return FSGetVolumeParms(volume, buffer, bufferSize, actualSize);
}

namespace {
// Extended attribute bits of the volume parameters.
constexpr SInt32 kVolumeAutomounted = 1 << 14;
constexpr SInt32 kVolumeDoNotDisplay = 1 << 24;
} // namespace

OSStatus GetVolumeKindFlags(FSVolumeRefNum volume, VolumeKindFlags* flags) {
    if (!flags)
        return paramErr;
    *flags = {};
    GetVolParmsInfoBuffer parms{};
    UInt32 size = 0;
    OSStatus err = FSGetVolumeParms(volume, &parms, sizeof parms, &size);
    if (err)
        return err;
    const SInt32 extended = parms.vMExtendedAttributes;
    flags->network = parms.vMServerAdr != 0;
    flags->ejectable = !flags->network && (extended & bIsEjectable);
    flags->fixedLocal = !flags->network && !flags->ejectable;
    flags->automounted = (extended & kVolumeAutomounted) != 0;
    flags->hidden = (extended & kVolumeDoNotDisplay) != 0;
    return noErr;
}

OSStatus FSMakeFSRefFromDirID(FSVolumeRefNum volume, UInt32 dirID, ConstStr255Param name,
                              FSRef* ref) {
    if (!ref)
        return paramErr;
    FSSpec specRec;
    FSRef folder;
    OSStatus err = FSMakeFSSpec(volume, SInt32(dirID), nullptr, &specRec);
    if (err || (err = FSpMakeFSRef(&specRec, &folder)) != noErr)
        return err;
    if (!name || name[0] == 0) {
        *ref = folder;
        return noErr;
    }
    CFRef<CFStringRef> leaf(CreateCFStringFromPString(name));
    if (!leaf)
        return bdNamErr;
    return FSMakeFSRefFromCFString(leaf, &folder, ref);
}
