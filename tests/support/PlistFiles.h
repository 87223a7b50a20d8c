// Property-list files the program writes (its preferences, its docks), read
// back by the tests that check what it saved.
#pragma once

#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "support/FileText.h"

#include <string>

// The dictionary the file holds, XML or binary; null when it holds none.
// The caller releases it.
inline CFDictionaryRef PXTestReadDictionary(const std::string& path) {
    const std::string text = PXTestReadFile(path);
    const CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
    if (!data)
        return nullptr;
    return AdoptIfType<CFDictionaryRef>(
               CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr),
               CFDictionaryGetTypeID())
        .release();
}

// Whether the dictionary holds the boolean true under the key.
inline bool PXTestBoolValue(CFDictionaryRef dict, CFStringRef key) {
    CFTypeRef value = dict ? CFDictionaryGetValue(dict, key) : nullptr;
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(CFBooleanRef(value));
}
