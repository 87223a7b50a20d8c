// Property lists: reading and writing XML and binary forms, deep copies with
// the mutability options, and the validity check. Failures come back as a
// CFError (or an error string for the older calls), never as a partial value.
#include "platform/cf/CFPropertyListInternal.h"

#include <algorithm>
#include <cstring>

namespace {

bool LooksBinary(const UInt8* b, size_t n) {
    return n >= 8 && !std::memcmp(b, "bplist", 6);
}

bool LooksXML(const UInt8* b, size_t n) {
    size_t i = 0;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        i = 3;
    while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n'))
        ++i;
    return i < n && b[i] == '<';
}

CFPropertyListRef Read(CFDataRef data, CFOptionFlags options, CFPropertyListFormat* format,
                       std::string& error) {
    if (CFGetTypeID(data) != CFDataGetTypeID()) {
        error = "no data";
        return nullptr;
    }
    const UInt8* b = CFDataGetBytePtr(data);
    size_t n = size_t(CFDataGetLength(data));
    if (LooksBinary(b, n)) {
        if (format)
            *format = kCFPropertyListBinaryFormat_v1_0;
        return PXReadBinaryPList(b, n, options, error);
    }
    if (LooksXML(b, n)) {
        if (format)
            *format = kCFPropertyListXMLFormat_v1_0;
        return PXReadXMLPList(b, n, options, error);
    }
    error = n ? "not a property list in a known format" : "empty data";
    return nullptr;
}

bool ValidAt(CFTypeRef v, CFPropertyListFormat format, int depth) {
    CFTypeID t = CFGetTypeID(v);
    if (t == CFStringGetTypeID() || t == CFDataGetTypeID())
        return true;
    if (t == CFNumberGetTypeID() || t == CFBooleanGetTypeID() || t == CFDateGetTypeID())
        return format != kCFPropertyListOpenStepFormat;
    if (depth >= kPXPropertyListMaxDepth)
        return false;
    if (t == CFArrayGetTypeID()) {
        auto a = static_cast<CFArrayRef>(v);
        for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i)
            if (!ValidAt(CFArrayGetValueAtIndex(a, i), format, depth + 1))
                return false;
        return true;
    }
    if (t == CFDictionaryGetTypeID()) {
        bool ok = true;
        PXAs<__CFDictionary>(v, kPXTypeIDDictionary)->ForEach([&](const void* k, const void* val) {
            ok = ok && CFGetTypeID(k) == CFStringGetTypeID() && ValidAt(val, format, depth + 1);
        });
        return ok;
    }
    return false;
}

// An immutable string or data is its own copy wherever the copy's leaves stay
// immutable too: a tree copied to be edited (a theme's, the preferences')
// then holds its texts once, not once per copy.
bool SharesLeaf(CFTypeRef v, CFOptionFlags options) {
    if (options == kCFPropertyListMutableContainersAndLeaves)
        return false;
    if (auto* s = PXAs<__CFString>(v, kPXTypeIDString))
        return !s->mutableString;
    // Bytes lent by their owner (no-copy data) may go before the copy does.
    auto* d = PXAs<__CFData>(v, kPXTypeIDData);
    return d && !d->mutableData && !d->external;
}

CFTypeRef Copy(CFTypeRef v, CFOptionFlags options, int depth) {
    CFTypeID t = CFGetTypeID(v);
    if (SharesLeaf(v, options))
        return CFRetain(v);
    if (t == CFStringGetTypeID())
        return PXPListMakeString(PXStringChars(static_cast<CFStringRef>(v)), options);
    if (t == CFDataGetTypeID()) {
        auto d = static_cast<CFDataRef>(v);
        return PXPListMakeData(CFDataGetBytePtr(d), size_t(CFDataGetLength(d)), options);
    }
    if (t == CFNumberGetTypeID() || t == CFBooleanGetTypeID() || t == CFDateGetTypeID())
        return CFRetain(v);
    if (depth >= kPXPropertyListMaxDepth)
        return nullptr;
    if (t == CFArrayGetTypeID()) {
        CFMutableArrayRef a = PXPListMakeArray();
        auto src = static_cast<CFArrayRef>(v);
        for (CFIndex i = 0, n = CFArrayGetCount(src); i < n; ++i) {
            CFTypeRef item = Copy(CFArrayGetValueAtIndex(src, i), options, depth + 1);
            if (!item) {
                CFRelease(a);
                return nullptr;
            }
            CFArrayAppendValue(a, item);
            CFRelease(item);
        }
        PXPListFinishContainer(a, options);
        return a;
    }
    if (t == CFDictionaryGetTypeID()) {
        CFMutableDictionaryRef d = PXPListMakeDictionary();
        bool ok = true;
        PXAs<__CFDictionary>(v, kPXTypeIDDictionary)->ForEach([&](const void* k, const void* val) {
            CFTypeRef key = ok ? Copy(k, kCFPropertyListImmutable, depth + 1) : nullptr;
            CFTypeRef item = key ? Copy(val, options, depth + 1) : nullptr;
            ok = item != nullptr;
            if (ok)
                CFDictionarySetValue(d, key, item);
            CFRelease(key);
            CFRelease(item);
        });
        if (!ok) {
            CFRelease(d);
            return nullptr;
        }
        PXPListFinishContainer(d, options);
        return d;
    }
    return nullptr;
}

CFDataRef Write(CFPropertyListRef plist, CFPropertyListFormat format, std::string& error) {
    std::string out;
    bool ok = false;
    if (!plist)
        error = "no property list";
    else if (format == kCFPropertyListBinaryFormat_v1_0)
        ok = PXWriteBinaryPList(plist, out, error);
    else if (format == kCFPropertyListXMLFormat_v1_0)
        ok = PXWriteXMLPList(plist, out, error);
    else
        error = "property lists are written as XML or binary only";
    if (!ok)
        return nullptr;
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out.data()), CFIndex(out.size()));
}

} // namespace

CFTypeRef PXPListMakeString(std::u16string chars, CFOptionFlags options) {
    if (options == kCFPropertyListMutableContainersAndLeaves)
        return new __CFString(std::move(chars), true);
    return PXStringCreate(std::move(chars));
}

CFTypeRef PXPListMakeData(const UInt8* bytes, size_t length, CFOptionFlags options) {
    auto* d = new __CFData();
    if (length)
        d->bytes.assign(bytes, bytes + length);
    d->mutableData = options == kCFPropertyListMutableContainersAndLeaves;
    return d;
}

// Capacities come from the data being read: room made ahead is bounded, and
// larger collections grow as their values arrive.
static size_t RoomAhead(CFIndex capacity) {
    return size_t(std::clamp<CFIndex>(capacity, 0, 1024));
}

CFMutableArrayRef PXPListMakeArray(CFIndex capacity) {
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    PXAs<__CFArray>(a, kPXTypeIDArray)->values.reserve(RoomAhead(capacity));
    return a;
}

CFMutableDictionaryRef PXPListMakeDictionary(CFIndex capacity) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    PXAs<__CFDictionary>(d, kPXTypeIDDictionary)->entries.reserve(RoomAhead(capacity));
    return d;
}

void PXPListFinishContainer(CFTypeRef container, CFOptionFlags options) {
    bool keepMutable = options != kCFPropertyListImmutable;
    if (auto* a = PXAs<__CFArray>(container, kPXTypeIDArray))
        a->mutableArray = keepMutable;
    else if (auto* d = PXAs<__CFDictionary>(container, kPXTypeIDDictionary))
        d->mutableDict = keepMutable;
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error) {
    std::string why;
    CFPropertyListRef result = Read(data, options, format, why);
    if (error)
        *error = result ? nullptr : PXErrorCreate(kCFPropertyListReadCorruptError, why);
    return result;
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef data,
                                                  CFOptionFlags options, CFStringRef* errorString) {
    std::string why;
    CFPropertyListRef result = Read(data, options, nullptr, why);
    if (errorString)
        *errorString = result ? nullptr : PXStringCreateUTF8(why);
    return result;
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef plist,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
    std::string why;
    CFDataRef result = Write(plist, format, why);
    if (error)
        *error = result ? nullptr : PXErrorCreate(kCFPropertyListWriteStreamError, why);
    return result;
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef plist) {
    std::string why;
    return Write(plist, kCFPropertyListXMLFormat_v1_0, why);
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef plist,
                                               CFOptionFlags options) {
    return plist ? Copy(plist, options, 0) : nullptr;
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    if (!plist ||
        (format != kCFPropertyListOpenStepFormat && format != kCFPropertyListXMLFormat_v1_0 &&
         format != kCFPropertyListBinaryFormat_v1_0))
        return false;
    return ValidAt(plist, format, 0);
}
