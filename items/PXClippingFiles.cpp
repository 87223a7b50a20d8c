#include "items/PXClippingFiles.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"

#include <string>
#include <strings.h>

namespace {

bool EndsWithAny(const std::string& path, std::initializer_list<const char*> endings) {
    for (const char* ending : endings) {
        const size_t n = std::char_traits<char>::length(ending);
        if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, ending) == 0)
            return true;
    }
    return false;
}

bool IsFolder(const FSRef* file) {
    Boolean folder = false;
    return FSIsDirectory(file, &folder) != noErr || folder;
}

bool IsFileReferenceFlavor(OSType type) {
    return type == FourCC("phfs") || type == FourCC("fssP") || type == FourCC("hfs ");
}

// {"Type": type, "Data": data} of a flavour list.
CFDictionaryRef NewFlavor(CFStringRef type, CFDataRef data) {
    const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* values[] = {type, data};
    return CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// The usable flavours of one stored list: a four-character type and data.
CFMutableArrayRef CopyUsableFlavors(CFTypeRef stored, Boolean includeFileReferences) {
    if (!stored || CFGetTypeID(stored) != CFArrayGetTypeID())
        return nullptr;
    auto list = static_cast<CFArrayRef>(stored);
    CFMutableArrayRef kept = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; kept && i < CFArrayGetCount(list); ++i) {
        CFTypeRef flavor = CFArrayGetValueAtIndex(list, i);
        if (!flavor || CFGetTypeID(flavor) != CFDictionaryGetTypeID())
            continue;
        auto type = static_cast<CFStringRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(flavor), kPXFlavorTypeKey));
        auto data = static_cast<CFDataRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(flavor), kPXFlavorDataKey));
        if (!type || CFGetTypeID(type) != CFStringGetTypeID() || CFStringGetLength(type) != 4 ||
            !data || CFGetTypeID(data) != CFDataGetTypeID())
            continue;
        if (!includeFileReferences && IsFileReferenceFlavor(OSTypeFromCFString(type)))
            continue;
        CFRef<CFDictionaryRef> copy(NewFlavor(type, data));
        if (copy)
            CFArrayAppendValue(kept, copy.get());
    }
    return kept;
}

CFArrayRef CopyClippingLists(CFArrayRef stored, Boolean includeFileReferences) {
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFIndex i = 0; lists && i < CFArrayGetCount(stored); ++i) {
        CFRef<CFMutableArrayRef> list(
            CopyUsableFlavors(CFArrayGetValueAtIndex(stored, i), includeFileReferences));
        if (list && CFArrayGetCount(list) > 0)
            CFArrayAppendValue(lists, list.get());
    }
    return lists && CFArrayGetCount(lists) > 0 ? lists.release() : nullptr;
}

// One list holding the address as 'TEXT' and 'url '.
CFArrayRef CopyLocationLists(CFStringRef url) {
    std::string bytes = PXStringUTF8(url);
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (bytes.empty() || !data || !list)
        return nullptr;
    for (CFStringRef type : {CFSTR("TEXT"), CFSTR("url ")}) {
        CFRef<CFDictionaryRef> flavor(NewFlavor(type, data));
        if (!flavor)
            return nullptr;
        CFArrayAppendValue(list, flavor.get());
    }
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

// The address of the program's own location file ({"URL": address}).
CFStringRef CopyStoredURL(CFPropertyListRef stored) {
    if (CFGetTypeID(stored) != CFDictionaryGetTypeID())
        return nullptr;
    CFTypeRef url = CFDictionaryGetValue(static_cast<CFDictionaryRef>(stored), CFSTR("URL"));
    if (!url || CFGetTypeID(url) != CFStringGetTypeID())
        return nullptr;
    return static_cast<CFStringRef>(CFRetain(url));
}

} // namespace

Boolean IsClippingFile(OSType type, OSType creator) {
    if (creator != FourCC("drag") && creator != FourCC("MACS"))
        return false;
    return type == FourCC("clpp") || type == FourCC("clpt") || type == FourCC("clps") ||
           type == FourCC("clpu");
}

Boolean IsInternetLocationFile(const FSRef* file) {
    const std::string path = FSRefPathString(file);
    if (path.empty())
        return false;
    if (EndsWithAny(path, {".webloc", ".inetloc", ".url", ".fileloc", ".mailloc", ".newsloc",
                           ".ftploc", ".afploc"}))
        return true;
    if (!EndsWithAny(path, {".desktop"}))
        return false;
    CFRef<CFStringRef> url(PXCopyLinkFileURL(path.c_str()));
    return url != nullptr;
}

Boolean IsClippingOrLocationFile(const FSRef* file) {
    if (!file || IsFolder(file))
        return false;
    FileInfo info{};
    if (FSGetCatFInfo(file, &info) == noErr && IsClippingFile(info.fileType, info.fileCreator))
        return true;
    return IsInternetLocationFile(file) ||
           EndsWithAny(FSRefPathString(file),
                       {".pictclipping", ".textclipping", ".sndclipping", ".clipping"});
}

CFArrayRef CopyFlavorListsFromClippingFile(const FSRef* file, Boolean includeFileReferences) {
    if (!file || IsFolder(file))
        return nullptr;
    const std::string path = FSRefPathString(file);
    if (EndsWithAny(path, {".desktop", ".url"})) {
        CFRef<CFStringRef> url(PXCopyLinkFileURL(path.c_str()));
        return url ? CopyLocationLists(url) : nullptr;
    }
    CFPropertyListRef raw = nullptr;
    if (ReadPropertyListFile(file, &raw, kCFPropertyListImmutable) != noErr || !raw)
        return nullptr;
    CFRef<CFPropertyListRef> stored(raw);
    if (CFGetTypeID(stored) == CFArrayGetTypeID())
        return CopyClippingLists(static_cast<CFArrayRef>(stored.get()), includeFileReferences);
    CFRef<CFStringRef> url(CopyStoredURL(stored));
    return url ? CopyLocationLists(url) : nullptr;
}
