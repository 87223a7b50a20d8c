// Flavour lists for tests, as a drag or the clipboard hands them over.
#pragma once

#include "foundation/PXFileRefs.h"
#include "platform/cf/CFRef.h"

#include <initializer_list>
#include <string>
#include <utility>

// One flavour list built from (type, bytes) pairs; bytes "<none>" gives a
// flavour without data.
inline CFRef<CFArrayRef> Lists(std::initializer_list<std::pair<const char*, std::string>> flavors) {
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& [type, bytes] : flavors) {
        CFRef<CFMutableDictionaryRef> f(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, type, kCFStringEncodingMacRoman));
        CFDictionarySetValue(f, kPXFlavorTypeKey, t.get());
        if (bytes != "<none>") {
            CFRef<CFDataRef> d(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                            CFIndex(bytes.size())));
            CFDictionarySetValue(f, kPXFlavorDataKey, d.get());
        }
        CFArrayAppendValue(list, f.get());
    }
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(lists, list.get());
    return CFRef<CFArrayRef>(lists.release());
}

// The UTF-16 code units (host order) of ASCII text, as a 'utxt' flavour
// holds them.
inline std::string UTF16Units(const char* ascii) {
    std::string out;
    for (const char* c = ascii; *c; ++c) {
        const UniChar u = UniChar(*c);
        out.append(reinterpret_cast<const char*>(&u), sizeof u);
    }
    return out;
}
