/*
 * Answers questions about applications and their bundles: identifier, name, version, type, whether
 * they run on x86, and the content types their services take. Most queries turn an FSRef into a
 * URL, read the info dictionary there and check the type of a value before using it; where that
 * gives nothing, some go on to file headers, the resource fork or the name's suffix. Strings from
 * the Copy functions belong to the caller, and null means nothing was found. The help folder and a
 * small table of application names are kept in file-level variables, which no lock guards.
 */
#include "foundation/PXBundles.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "model/PXRecordIcons.h"
#include "platform/cf/CFRef.h"
#include "platform/core/HostSystem.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

FSRef gApplicationFSRef = {};

namespace {

const OSType kApplicationTypes[] = {FourCC("APPL"), FourCC("appe"), FourCC("APPC"),
                                    FourCC("FNDR"), FourCC("cdev"), FourCC("INIT")};
constexpr OSType kUnknown = FourCC("????");

// The caller owns the URL. A null ref gives a null URL, which the callers test before they use it.
CFURLRef URLOf(const FSRef* ref) {
    return ref ? CFURLCreateFromFSRef(nullptr, ref) : nullptr;
}

CFStringRef CopyInfoString(const FSRef* ref, CFStringRef key) {
    CFRef<CFURLRef> url(URLOf(ref));
    CFRef<CFDictionaryRef> info(url ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr);
    CFTypeRef value = info ? CFDictionaryGetValue(info, key) : nullptr;
    // The value belongs to the dictionary, which is released on return, so the caller gets a copy.
    // A value that is not a string counts as missing.
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return nullptr;
    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
}

// Reads up to size bytes from the start of a file; the count read.
size_t ReadHead(const std::string& path, void* buffer, size_t size, long offset = 0) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    // A failed seek counts as nothing read. A short file gives a smaller count, so callers compare
    // the result with the exact size they need.
    size_t got = fseek(f, offset, SEEK_SET) == 0 ? fread(buffer, 1, size, f) : 0;
    fclose(f);
    return got;
}

// Reads four bytes high byte first, or low byte first when swapped: 07 00 00 01 is 0x07000001
// unswapped and 0x01000007 swapped.
UInt32 Word(const UInt8* p, bool swapped) {
    UInt32 be = (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    UInt32 le = (UInt32(p[3]) << 24) | (UInt32(p[2]) << 16) | (UInt32(p[1]) << 8) | p[0];
    return swapped ? le : be;
}

// The mask drops the top byte, which holds the 64-bit flag, so 0x00000007 and 0x01000007 both
// match.
bool IsX86(UInt32 cpu) {
    return (cpu & 0xFFFFFF) == 7;
}

// Old universal and thin executables, by their header.
bool MachOHeader(const std::string& path, const UInt8* head, bool* is64, bool* known) {
    // The magic is read high byte first whatever the file's own order. A little-endian file
    // therefore shows it reversed, as 0xCEFAEDFE for 0xFEEDFACE, and its later words need
    // swapping.
    UInt32 magic = Word(head, false);
    *known = true;
    // From here a header that is cut short still leaves known true, so the caller does not go on
    // to try the file as ELF.
    if (magic == 0xFEEDFACE || magic == 0xCEFAEDFE || magic == 0xFEEDFACF || magic == 0xCFFAEDFE) {
        UInt8 h[8];
        if (ReadHead(path, h, 8) != 8)
            return false;
        UInt32 cpu = Word(h + 4, magic == 0xCEFAEDFE || magic == 0xCFFAEDFE);
        *is64 = (cpu & 0x01000000) != 0;
        return IsX86(cpu);
    }
    if (magic == 0xCAFEBABE || magic == 0xBEBAFECA) {
        bool swapped = magic == 0xBEBAFECA;
        UInt8 h[8];
        if (ReadHead(path, h, 8) != 8)
            return false;
        UInt32 count = Word(h + 4, swapped);
        if (count == 0 || count > 64) // a sane bound on architectures
            return false;
        // Each architecture record takes 20 bytes and the first follows the 8-byte header: two
        // architectures need 40 bytes from offset 8. A file too short for its stated count is
        // refused as a whole.
        std::vector<UInt8> records(size_t(count) * 20);
        if (ReadHead(path, records.data(), records.size(), 8) != records.size())
            return false;
        bool x86 = false;
        for (UInt32 i = 0; i < count; ++i) {
            UInt32 cpu = Word(&records[size_t(i) * 20], swapped);
            // One x86 record is enough for the file to run, wherever it stands in the list.
            x86 |= IsX86(cpu);
            *is64 |= (cpu & 0x01000000) != 0;
        }
        return x86;
    }
    *known = false;
    return false;
}

// This system's own executables: ELF for x86 (32 or 64 bit).
bool ElfHeader(const std::string& path, const UInt8* head, bool* is64, bool* known) {
    *known = head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    if (!*known)
        return false;
    // Twenty bytes reach just past the machine field, which lies at offsets 18 and 19.
    UInt8 h[20];
    if (ReadHead(path, h, sizeof h) != sizeof h)
        return false;
    // Byte 5 gives the file's byte order and byte 4 its width. In a little-endian file the machine
    // bytes 3E 00 make 0x003E, which is 62.
    bool little = h[5] == 1;
    UInt16 machine = little ? UInt16(h[18] | (h[19] << 8)) : UInt16((h[18] << 8) | h[19]);
    *is64 = h[4] == 2;
    return machine == 3 /* i386 */ || machine == 62 /* x86-64 */;
}

// A bundle counts as Java when its info has a "Java" dictionary with a string "MainClass"; null
// info gives false.
bool IsJavaBundle(CFDictionaryRef info) {
    CFTypeRef java = info ? CFDictionaryGetValue(info, CFSTR("Java")) : nullptr;
    if (!java || CFGetTypeID(java) != CFDictionaryGetTypeID())
        return false;
    CFTypeRef main = CFDictionaryGetValue(static_cast<CFDictionaryRef>(java), CFSTR("MainClass"));
    return main && CFGetTypeID(main) == CFStringGetTypeID();
}

// The file that runs: a bundle's executable, a desktop entry's program, or the item.
std::string ExecutableOf(const FSRef* ref, bool* javaBundle) {
    std::string path = FSRefPathString(ref);
    CFRef<CFURLRef> url(URLOf(ref));
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(nullptr, url) : nullptr);
    *javaBundle = bundle && IsJavaBundle(CFBundleGetInfoDictionary(bundle));
    // A folder or a desktop entry is not itself the program, so its bundle must name one; without
    // that the path is empty. The Java answer is already set by then and holds even when the path
    // is empty.
    if (FSIsFolder(ref) || (path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0)) {
        CFRef<CFURLRef> exec(bundle ? CFBundleCopyExecutableURL(bundle) : nullptr);
        UInt8 buf[4096];
        if (!exec || !CFURLGetFileSystemRepresentation(exec, true, buf, sizeof buf))
            return {};
        return reinterpret_cast<char*>(buf);
    }
    return path;
}

} // namespace

Boolean IsApplicationFileType(OSType fileType) {
    for (OSType t : kApplicationTypes)
        if (t == fileType)
            return true;
    return false;
}

// No item is reported as classic: the flag is false on every path that has one. The result tells
// only whether the arguments were given and the item's catalog information could be read.
OSStatus IsClassicApplication(const FSRef* ref, bool* isClassic) {
    if (isClassic)
        *isClassic = false;
    if (!ref || !isClassic)
        return paramErr;
    FSCatalogInfo info;
    return FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
}

CFStringRef CopyFSRefBundleIdentifier(const FSRef* ref) {
    return CopyInfoString(ref, CFSTR("CFBundleIdentifier"));
}

CFStringRef CopyFSRefBundleName(const FSRef* ref) {
    return CopyInfoString(ref, CFSTR("CFBundleName"));
}

OSStatus GetPackageTypeAndCreator(const FSRef* ref, OSType* type, OSType* creator) {
    *type = *creator = kUnknown;
    std::string path = FSRefPathString(ref);
    UInt8 info[8];
    // PkgInfo holds the type in its first four bytes and the creator in the next four; a shorter
    // file is passed over.
    if (!path.empty() && ReadHead(path + "/Contents/PkgInfo", info, 8) == 8) {
        *type = Word(info, false);
        *creator = Word(info + 4, false);
        return noErr;
    }
    CFRef<CFURLRef> url(URLOf(ref));
    if (url && CFBundleGetPackageInfoInDirectory(url, type, creator))
        return noErr;
    CFRef<CFStringRef> name(ref ? CopyFSRefNameAsCFString(ref, false) : nullptr);
    // At least five characters are asked for, so that a name of just ".app" does not make an
    // application.
    if (name && CFStringGetLength(name) >= 5 && CFStringHasSuffix(name, CFSTR(".app")))
        *type = FourCC("APPL");
    return noErr;
}

namespace {

// "Mail 3.0" with the name "Mail" is "3.0"; an empty result counts as none.
CFStringRef ShortVersionWithoutName(CFStringRef shortVersion, CFTypeRef name) {
    CFRef<CFMutableStringRef> v(CFStringCreateMutableCopy(nullptr, 0, shortVersion));
    if (!v)
        return nullptr;
    if (name && CFGetTypeID(name) == CFStringGetTypeID()) {
        CFRange found = CFStringFind(v, static_cast<CFStringRef>(name), 0);
        if (found.location != kCFNotFound &&
            CFStringGetLength(static_cast<CFStringRef>(name)) > 0) {
            // With "Mail 3.0" the range is 0 to 4, which leaves " 3.0"; the space now at position
            // 0 goes too. The length test keeps the character from being read past the end when
            // the name came last.
            CFStringDelete(v, found);
            if (found.location < CFStringGetLength(v) &&
                CFStringGetCharacterAtIndex(v, found.location) == ' ')
                CFStringDelete(v, CFRangeMake(found.location, 1));
        }
    }
    if (CFStringGetLength(v) == 0)
        return nullptr;
    return v.release();
}

// The short version is preferred. When it is missing, or nothing is left of it without the name,
// CFBundleVersion is used, as a string or as a number turned into text.
CFStringRef VersionFromInfo(CFDictionaryRef info) {
    CFTypeRef shortVersion = CFDictionaryGetValue(info, CFSTR("CFBundleShortVersionString"));
    if (shortVersion && CFGetTypeID(shortVersion) == CFStringGetTypeID()) {
        CFStringRef v = ShortVersionWithoutName(static_cast<CFStringRef>(shortVersion),
                                                CFDictionaryGetValue(info, CFSTR("CFBundleName")));
        if (v)
            return v;
    }
    CFTypeRef version = CFDictionaryGetValue(info, CFSTR("CFBundleVersion"));
    if (version && CFGetTypeID(version) == CFStringGetTypeID())
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(version));
    double number = 0;
    if (version && CFGetTypeID(version) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberDoubleType, &number))
        return CopyDoubleAsCFString(number);
    return nullptr;
}

// The version resource in the item's resource fork, where the file has one.
CFStringRef VersionFromResource(const FSRef* ref) {
    // Opening a resource file changes the current one, so the caller's is remembered and set again
    // once this file is closed.
    ResFileRefNum saved = CurResFile();
    ResFileRefNum file = FSOpenResFile(ref, 1 /* read only */);
    if (file <= 0)
        return nullptr;
    UseResFile(file);
    Handle vers = Get1Resource(FourCC("vers"), 1);
    // Resource 1 is preferred, and 2 is read only when it is missing. Get1Resource searches only
    // the current file, so a "vers" of another open file cannot be taken by mistake.
    if (!vers)
        vers = Get1Resource(FourCC("vers"), 2);
    // Closing the file would dispose of its resources. Detaching makes the handle this function's
    // own, to be read after the close and disposed of below.
    if (vers)
        DetachResource(vers);
    CloseResFile(file);
    UseResFile(saved);
    if (!vers)
        return nullptr;
    CFStringRef text = nullptr;
    // Only the first two bytes are used, joined high byte first: 0x03 and 0x20 are passed on as
    // 0x0320. A shorter resource gives no version.
    if (GetHandleSize(vers) >= 2) {
        Str255 p;
        BCDVersionToPString((UInt32(UInt8((*vers)[0])) << 8) | UInt8((*vers)[1]), p);
        text = CFStringCreateWithPascalString(nullptr, p, kCFStringEncodingMacRoman);
    }
    DisposeHandle(vers);
    return text;
}

} // namespace

// Either result pointer may be null when that answer is not wanted. Those given are cleared first,
// so they hold null or a string the caller must release.
void CopyBundleIdentifierAndVersion(const FSRef* ref, CFStringRef* identifier,
                                    CFStringRef* version) {
    if (identifier)
        *identifier = nullptr;
    if (version)
        *version = nullptr;
    CFRef<CFURLRef> url(URLOf(ref));
    CFRef<CFDictionaryRef> info(url ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr);
    if (info && identifier) {
        CFTypeRef id = CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier"));
        if (id && CFGetTypeID(id) == CFStringGetTypeID())
            *identifier = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(id));
    }
    if (!version)
        return;
    if (info)
        *version = VersionFromInfo(info);
    // The resource fork is a last resort, tried only for a plain file whose info gave no version.
    if (!*version && ref && !FSIsFolder(ref))
        *version = VersionFromResource(ref);
}

CFStringRef CopyBundleVersionString(const FSRef* ref) {
    CFStringRef version = nullptr;
    CopyBundleIdentifierAndVersion(ref, nullptr, &version);
    return version;
}

// Decides by what the executable starts with, after Java bundles: a script, then a Mach-O header,
// then ELF. The 64-bit answer means something only when the result is true: a thin Mach-O with cpu
// word 0x0100000C sets it and still returns false.
bool ApplicationRunsOnIntel(const FSRef* ref, Boolean* is64) {
    *is64 = false;
    FSCatalogInfo info;
    // The catalog information itself is not used; the call only makes sure that the item can be
    // reached.
    if (!ref ||
        FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    bool java = false;
    std::string exec = ExecutableOf(ref, &java);
    // A Java bundle is accepted without a look at its executable, which may be missing.
    if (java) {
        *is64 = true;
        return true;
    }
    UInt8 head[4];
    if (exec.empty() || ReadHead(exec, head, 4) != 4)
        return false;
    // A script has no processor type of its own, so it counts as running here and as 64-bit.
    if (head[0] == '#' && head[1] == '!') {
        *is64 = true;
        return true;
    }
    bool known = false, wide = false;
    bool runs = MachOHeader(exec, head, &wide, &known);
    // ELF is tried only when the magic was not a Mach-O one. A Mach-O file for another processor
    // keeps its refusal.
    if (!known)
        runs = ElfHeader(exec, head, &wide, &known);
    *is64 = known && wide;
    return runs;
}

namespace {

struct PasteboardType {
    const char* name;
    const char* contentType;
};

// The old pasteboard names a service may list, as this desktop's content types.
const PasteboardType kPasteboardTypes[] = {
    {"NSStringPboardType", "text/plain"},   {"NSFilenamesPboardType", "text/uri-list"},
    {"NSURLPboardType", "text/uri-list"},   {"NSTIFFPboardType", "image/tiff"},
    {"NSRTFPboardType", "text/rtf"},        {"NSRTFDPboardType", "text/rtf"},
    {"NSPDFPboardType", "application/pdf"}, {"NSHTMLPboardType", "text/html"},
    {"NSPICTPboardType", "image/x-pict"},   {"NSColorPboardType", "application/x-color"},
};

// "NSStringPboardType" becomes "text/plain", while a name not in the table is copied unchanged.
// Either way the caller owns the result. The comparison heeds case.
CFStringRef ContentTypeForPasteboardName(CFStringRef name) {
    for (const PasteboardType& t : kPasteboardTypes) {
        CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, t.name, kCFStringEncodingASCII));
        if (CFStringCompare(n, name, 0) == kCFCompareEqualTo)
            return CFStringCreateWithCString(nullptr, t.contentType, kCFStringEncodingASCII);
    }
    return CFStringCreateCopy(nullptr, name);
}

// Keeps the order of first appearance. The search is linear and compares by content, so equal
// strings held in different objects count as one.
void AppendUnique(CFMutableArrayRef array, CFStringRef value) {
    if (!CFArrayContainsValue(array, CFRangeMake(0, CFArrayGetCount(array)), value))
        CFArrayAppendValue(array, value);
}

// Send types of the services that only receive data.
void CollectServiceSendTypes(CFDictionaryRef info, CFMutableArrayRef names) {
    CFTypeRef services = CFDictionaryGetValue(info, CFSTR("NSServices"));
    if (!services || CFGetTypeID(services) != CFArrayGetTypeID())
        return;
    auto list = static_cast<CFArrayRef>(services);
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        CFTypeRef service = CFArrayGetValueAtIndex(list, i);
        if (!service || CFGetTypeID(service) != CFDictionaryGetTypeID())
            continue;
        auto s = static_cast<CFDictionaryRef>(service);
        CFTypeRef returns = CFDictionaryGetValue(s, CFSTR("NSReturnTypes"));
        // A service that returns something is left out. An empty list of return types counts as
        // returning nothing.
        if (returns && CFGetTypeID(returns) == CFArrayGetTypeID() &&
            CFArrayGetCount(static_cast<CFArrayRef>(returns)) > 0)
            continue;
        CFTypeRef sends = CFDictionaryGetValue(s, CFSTR("NSSendTypes"));
        if (!sends || CFGetTypeID(sends) != CFArrayGetTypeID())
            continue;
        auto sendList = static_cast<CFArrayRef>(sends);
        for (CFIndex j = 0; j < CFArrayGetCount(sendList); ++j) {
            CFTypeRef t = CFArrayGetValueAtIndex(sendList, j);
            if (t && CFGetTypeID(t) == CFStringGetTypeID())
                AppendUnique(names, static_cast<CFStringRef>(t));
        }
    }
}

} // namespace

// Returns an array the caller releases. It is empty when the item has no info, and null only when
// it could not be created.
CFMutableArrayRef CopyApplicationServiceSendTypes(const FSRef* application) {
    CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!result)
        return nullptr;
    CFRef<CFURLRef> url(URLOf(application));
    CFRef<CFDictionaryRef> info(url ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr);
    if (!info)
        return result;
    // Names are gathered first and translated after, with duplicates removed at both steps.
    // "NSFilenamesPboardType" and "NSURLPboardType" are different names, yet both become
    // "text/uri-list", which must appear once.
    CFRef<CFMutableArrayRef> names(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CollectServiceSendTypes(info, names);
    for (CFIndex i = 0; i < CFArrayGetCount(names); ++i) {
        CFRef<CFStringRef> type(ContentTypeForPasteboardName(
            static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i))));
        if (type)
            AppendUnique(result, type);
    }
    // A desktop entry says directly which content types it opens.
    CFTypeRef mime = CFDictionaryGetValue(info, CFSTR("PXMimeTypes"));
    if (mime && CFGetTypeID(mime) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(mime)); ++i)
            AppendUnique(result, static_cast<CFStringRef>(
                                     CFArrayGetValueAtIndex(static_cast<CFArrayRef>(mime), i)));
    return result;
}

// False when an argument is null, the bundle has no such resource, or its URL cannot be made a
// file reference.
Boolean GetParticularBundleResourceFSRef(CFBundleRef bundle, CFStringRef name, FSRef* ref) {
    if (!bundle || !name || !ref)
        return false;
    CFRef<CFURLRef> url(CFBundleCopyResourceURL(bundle, name, nullptr, nullptr));
    return url && CFURLGetFSRef(url, ref);
}

Boolean GetBundleResourceFSRef(CFStringRef name, FSRef* ref) {
    return GetParticularBundleResourceFSRef(CFBundleGetMainBundle(), name, ref);
}

IconRef GetBundleResourceIconRef(CFStringRef name) {
    IconRef icon = nullptr;
    FSRef ref;
    if (GetBundleResourceFSRef(name, &ref)) {
        CFRef<CFDataRef> family(CopyFileContentsAsCFData(&ref));
        // An icon family begins with an 8-byte header, so data no longer than that holds no image.
        if (family && CFDataGetLength(family) > 8 &&
            GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon) ==
                noErr)
            return icon;
    }
    // Any failure above leads to the system's generic document icon. The variable is cleared
    // first, in case the failed call left something in it.
    icon = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, FourCC("docu"), &icon) != noErr)
        return nullptr;
    return icon;
}

namespace {

// Together the two flags tell three states: not yet looked up, looked up without success, and
// found. The folder is valid only in the last.
bool gHelpLookedUp = false;
bool gHelpFound = false;
FSRef gHelpFolder;

bool LookUpHelpFolder(FSRef* out) {
    CFRef<CFMutableStringRef> name(CopyIndStringAsDecomposedCFString(130, 9));
    FSRef ref;
    if (!name || !GetBundleResourceFSRef(name, &ref))
        return false;
    Boolean isFolder = false, wasAliased = false;
    // The resource may be an alias to the folder, so it is resolved in place before the test. The
    // caller's reference is written only once a folder is certain.
    if (FSResolveAliasFile(&ref, true, &isFolder, &wasAliased) != noErr || !isFolder)
        return false;
    *out = ref;
    return true;
}

} // namespace

Boolean GetHelpFilesFolder(FSRef* ref) {
    if (!ref)
        return false;
    // A remembered folder is checked again on each call. If it has gone, the test below lets the
    // call through, because gHelpFound is still true, and the search is repeated.
    if (gHelpFound && FSIsFolder(&gHelpFolder)) {
        *ref = gHelpFolder;
        return true;
    }
    // A failed search is not repeated: from then on the answer stays false while the program runs.
    if (gHelpLookedUp && !gHelpFound)
        return false;
    gHelpLookedUp = true;
    gHelpFound = LookUpHelpFolder(&gHelpFolder);
    if (gHelpFound)
        *ref = gHelpFolder;
    return gHelpFound;
}

CFStringRef CopySystemVersionString() {
    return CFStringCreateWithCString(nullptr, kPXSystemVersionString, kCFStringEncodingASCII);
}

// The kernel release stands for the build of the running system.
CFStringRef CopySystemBuildString() {
    const PXKernelNames kernel = PXRunningKernel();
    // An unknown release gives null, not an empty string.
    if (kernel.release.empty())
        return nullptr;
    return CFStringCreateWithCString(nullptr, kernel.release.c_str(), kCFStringEncodingUTF8);
}

namespace {

// Marks the type and creator of a free slot. Searches stop at gCacheCount, so they do not depend
// on this value.
constexpr OSType kEmpty = 0xADADADAD;
ApplicationNameCacheEntry gCache[kApplicationNameCacheSize];
// The count grows until the table is full and stays there until the cache is reset. The index is
// the slot to be replaced next, and moves only once the table is full.
UInt16 gCacheCount = 0;
UInt16 gCacheIndex = 0;

// The new name is copied before the old one is released at the end of the function, so an entry
// can be given its own name again. A null name leaves the entry without one.
void StoreName(ApplicationNameCacheEntry& e, OSType type, OSType creator, CFStringRef name) {
    e.fileType = type;
    e.creator = creator;
    // The cache owns its names as raw references; the holder takes the old one.
    const CFRef<CFStringRef> old(
        std::exchange(e.name, name ? CFStringCreateCopy(nullptr, name) : nullptr));
}

} // namespace

// Forgets the names without releasing them, so this is for the start, before anything is stored;
// ClearApplicationNameCache empties a table in use.
void InitApplicationNameCache() {
    for (ApplicationNameCacheEntry& e : gCache)
        e = {kEmpty, kEmpty, nullptr};
    gCacheCount = gCacheIndex = 0;
}

// A known pair of type and creator is updated in its own slot, so a pair is not stored twice. A
// new pair takes the next free slot, or replaces one when the table is full.
void CacheApplicationName(OSType fileType, OSType creator, CFStringRef name) {
    for (UInt16 i = 0; i < gCacheCount; ++i)
        if (gCache[i].fileType == fileType && gCache[i].creator == creator) {
            StoreName(gCache[i], fileType, creator, name);
            return;
        }
    if (gCacheCount < kApplicationNameCacheSize) {
        StoreName(gCache[gCacheCount++], fileType, creator, name);
        return;
    }
    // Slots are replaced in turn from 0, and after the last the index returns to 0. The entry
    // stored longest ago goes first, however often it was looked up or updated.
    StoreName(gCache[gCacheIndex], fileType, creator, name);
    if (++gCacheIndex > kApplicationNameCacheSize - 1)
        gCacheIndex = 0;
}

void ClearApplicationNameCache() {
    for (ApplicationNameCacheEntry& e : gCache) {
        // The name is taken out before the slot is overwritten, since the slot holds a raw
        // reference and the string would otherwise leak.
        const CFRef<CFStringRef> old(std::exchange(e.name, nullptr));
        e = {kEmpty, kEmpty, nullptr};
    }
    gCacheCount = gCacheIndex = 0;
}

void ReleaseApplicationNameCache() {
    ClearApplicationNameCache();
}

// The caller gets its own reference, which stays valid when the entry is replaced. An entry stored
// with a null name counts as not found.
CFStringRef CopyCachedApplicationName(OSType fileType, OSType creator) {
    for (UInt16 i = 0; i < gCacheCount; ++i)
        if (gCache[i].fileType == fileType && gCache[i].creator == creator && gCache[i].name)
            return static_cast<CFStringRef>(CFRetain(gCache[i].name));
    return nullptr;
}

// The index is not checked and must lie from 0 to kApplicationNameCacheSize less 1. The reference
// is to the slot itself, so its contents change with later stores, and its name is not retained
// for the caller.
const ApplicationNameCacheEntry& PXApplicationNameCacheEntry(int index) {
    return gCache[index];
}
UInt16 PXApplicationNameCacheCount() {
    return gCacheCount;
}
