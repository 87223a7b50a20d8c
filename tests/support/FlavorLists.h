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
