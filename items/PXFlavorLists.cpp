#include "items/PXFlavorLists.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Clipboard.h"
#include "settings/PXPropertyCodes.h"

namespace {

// One list naming a file by its URL, as 'furl' holds it.
void AppendFileList(CFMutableArrayRef lists, const std::string& path) {
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
    CFStringRef text = url ? CFURLGetString(url) : nullptr;
    const std::string bytes = text ? PXStringUTF8(text) : std::string();
    if (bytes.empty())
        return;
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* values[] = {CFSTR("furl"), data.get()};
    CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                     &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
    const void* entries[] = {flavor.get()};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(lists, list.get());
}

} // namespace

CFArrayRef CopyClipboardFlavorLists(Boolean) {
    PXDropData data;
    if (PXCopyClipboardData(&data) != noErr)
        return nullptr;
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const std::string& file : data.files)
        AppendFileList(lists, file);
    for (CFIndex i = 0; data.flavorLists && i < CFArrayGetCount(data.flavorLists.get()); ++i)
        CFArrayAppendValue(lists, CFArrayGetValueAtIndex(data.flavorLists.get(), i));
    return CFArrayGetCount(lists) > 0 ? lists.release() : nullptr;
}

CFStringRef CopyURLTitleFromFlavors(CFArrayRef flavorLists) {
    CFRef<CFDataRef> name(CopyFlavorData(flavorLists, FourCC("urln")));
    if (name && CFDataGetLength(name) > 0) {
        CFStringRef s =
            CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(name),
                                    CFDataGetLength(name), kCFStringEncodingUTF8, false);
        if (s)
            return s;
    }
    CFRef<CFDataRef> urld(CopyFlavorData(flavorLists, FourCC("URLD")));
    if (!urld)
        return nullptr;
    const UInt8* p = CFDataGetBytePtr(urld);
    CFIndex n = CFDataGetLength(urld);
    for (CFIndex i = 0; i < n; i++) {
        if (p[i] != '\r')
            continue;
        CFIndex len = n - i - 1;
        if (len <= 0)
            return nullptr;
        if (len > 255)
            len = 255;
        return CFStringCreateWithBytes(kCFAllocatorDefault, p + i + 1, len, GetAppTextEncoding(),
                                       false);
    }
    return nullptr;
}
