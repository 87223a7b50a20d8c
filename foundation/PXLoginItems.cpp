#include "foundation/PXLoginItems.h"

#include "foundation/PXBundles.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/services/Services.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kOwnIdentifier = "example.orrinworks.pelorix";
// The earlier product of the same maker, whose login items its import removes.
constexpr const char* kStowlineIdentifier = "example.orrinworks.stowline";

// The URL of the item: from its FSRef when it exists, else from the path
// bytes (not a folder).
CFURLRef CreateItemURL(const std::string& path) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
        return CFURLCreateFromFSRef(nullptr, &ref);
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false);
}

CFDictionaryRef CreateItemDictionary(const PXAutostartEntry& entry) {
    CFRef<CFURLRef> url(CreateItemURL(entry.path));
    if (!url)
        return nullptr;
    CFMutableDictionaryRef item = CFDictionaryCreateMutable(
        nullptr, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!item)
        return nullptr;
    CFDictionarySetValue(item, CFSTR("URL"), url.get());
    CFDictionarySetValue(item, CFSTR("Hidden"), entry.hidden ? kCFBooleanTrue : kCFBooleanFalse);
    if (!entry.identifier.empty()) {
        CFRef<CFStringRef> id(
            CFStringCreateWithCString(nullptr, entry.identifier.c_str(), kCFStringEncodingUTF8));
        if (id)
            CFDictionarySetValue(item, CFSTR("Identifier"), id.get());
    }
    return item;
}

// Whether a login item whose file exists is the application of that bundle
// identifier, exactly.
bool HasIdentifier(CFURLRef url, const char* identifier) {
    CFRef<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
    return bundle && PXStringUTF8(CFBundleGetIdentifier(bundle)) == identifier;
}

// Whether a login item whose file is gone was that application: the
// identifier recorded with the item is exactly it (never a part of a name).
bool HadIdentifier(CFDictionaryRef item, const char* identifier) {
    auto id = static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("Identifier")));
    return id && CFGetTypeID(id) == CFStringGetTypeID() && PXStringUTF8(id) == identifier;
}

// Whether the entry's item is (or was) the application of that identifier;
// ref is set when its file exists.
bool EntryIsApplication(const PXAutostartEntry& entry, const char* identifier, FSRef* ref,
                        bool* exists) {
    CFRef<CFDictionaryRef> item(CreateItemDictionary(entry));
    auto url = item ? static_cast<CFURLRef>(CFDictionaryGetValue(item, CFSTR("URL"))) : nullptr;
    *exists = false;
    if (!url)
        return false;
    if (!CFURLGetFSRef(url, ref))
        return HadIdentifier(item, identifier);
    *exists = true;
    return HasIdentifier(url, identifier);
}

} // namespace

OSStatus AddLoginItem(const FSRef* item, bool hidden) {
    UInt8 path[4096];
    if (!item)
        return paramErr;
    OSStatus err = FSRefMakePath(item, path, sizeof path);
    if (err != noErr)
        return err;
    CFRef<CFStringRef> identifier(CopyFSRefBundleIdentifier(item));
    return PXAddAutostartEntry(reinterpret_cast<const char*>(path),
                               PXStringUTF8(identifier).c_str(), hidden);
}

OSStatus CopyLoginItems(CFArrayRef* outItems) {
    if (!outItems)
        return paramErr;
    *outItems = nullptr;
    std::vector<PXAutostartEntry> entries;
    OSStatus err = PXReadAutostartEntries(&entries);
    if (err != noErr)
        return err;
    CFRef<CFMutableArrayRef> items(
        CFArrayCreateMutable(nullptr, CFIndex(entries.size()), &kCFTypeArrayCallBacks));
    if (!items)
        return coreFoundationUnknownErr;
    for (const PXAutostartEntry& entry : entries) {
        CFRef<CFDictionaryRef> item(CreateItemDictionary(entry));
        if (!item)
            return coreFoundationUnknownErr;
        CFArrayAppendValue(items, item.get());
    }
    *outItems = items.release();
    return noErr;
}

OSStatus RemoveLoginItem(CFIndex index) {
    std::vector<PXAutostartEntry> entries;
    OSStatus err = PXReadAutostartEntries(&entries);
    if (err != noErr)
        return err;
    if (index < 0 || size_t(index) >= entries.size())
        return errAENoSuchObject;
    return PXRemoveAutostartEntry(entries[size_t(index)].file);
}

// Whether the entry is a copy of the program to remove; listed tells that it
// is this copy.
static bool IsOwnEntry(const PXAutostartEntry& entry, bool keepCurrent, Boolean* listed) {
    FSRef ref;
    bool exists = false;
    bool copy = EntryIsApplication(entry, kOwnIdentifier, &ref, &exists);
    bool self = exists && FSCompareFSRefs(&ref, &gApplicationFSRef) == noErr;
    *listed = *listed || self;
    return self ? !keepCurrent : copy;
}

OSStatus RemoveSelfLoginItems(bool keepCurrent, Boolean* found) {
    Boolean listed = false;
    // One listing decides, and each entry goes by its own file: an entry that
    // reads differently between two listings never shifts a removal onto
    // another program's entry.
    std::vector<PXAutostartEntry> entries;
    OSStatus result = PXReadAutostartEntries(&entries);
    for (const PXAutostartEntry& entry : entries)
        if (IsOwnEntry(entry, keepCurrent, &listed)) {
            OSStatus err = PXRemoveAutostartEntry(entry.file);
            if (result == noErr)
                result = err;
        }
    if (found)
        *found = listed;
    return result;
}

OSStatus AddSelfToLoginItems() {
    Boolean found = false;
    OSStatus err = RemoveSelfLoginItems(true, &found);
    if (err == noErr && !found)
        err = AddLoginItem(&gApplicationFSRef, false);
    return err;
}

OSStatus RemoveStowlineLoginItems() {
    std::vector<PXAutostartEntry> entries;
    if (PXReadAutostartEntries(&entries) != noErr)
        return noErr;
    OSStatus result = noErr;
    for (const PXAutostartEntry& entry : entries) {
        FSRef ref;
        bool exists = false;
        if (EntryIsApplication(entry, kStowlineIdentifier, &ref, &exists))
            result = PXRemoveAutostartEntry(entry.file);
    }
    return result;
}
