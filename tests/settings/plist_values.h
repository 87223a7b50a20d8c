// Reading back converted dictionaries in the settings tests: a value by key
// or index, null (or a marker) for anything missing or of another type.
#pragma once

#include "platform/cf/CFRef.h"

#include <string>

namespace plisttest {

// Picks single values out of property lists for the tests, with the type checked ahead of every
// cast, so that a wrong shape fails a comparison instead of crashing the run. Get and At hand back
// borrowed references, good only while the container holds them, and their null can go straight
// into the other readers, as in Number(Get(dict, "a")).
inline CFTypeRef Get(CFTypeRef dict, const char* key) {
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID())
        return nullptr;
    CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return CFDictionaryGetValue(CFDictionaryRef(dict), k.get());
}
inline CFTypeRef At(CFTypeRef array, CFIndex i) {
    if (!array || CFGetTypeID(array) != CFArrayGetTypeID() || i < 0 ||
        i >= CFArrayGetCount(CFArrayRef(array)))
        return nullptr;
    return CFArrayGetValueAtIndex(CFArrayRef(array), i);
}
// The marker is -1 because an empty array rightly counts 0.
inline CFIndex Count(CFTypeRef array) {
    return array && CFGetTypeID(array) == CFArrayGetTypeID() ? CFArrayGetCount(CFArrayRef(array))
                                                             : -1;
}
// The marker stays in n unless a number is read into it.
inline long Number(CFTypeRef value) {
    long n = -99999;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(value), kCFNumberLongType, &n);
    return n;
}
inline double Real(CFTypeRef value) {
    double n = -99999;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(value), kCFNumberDoubleType, &n);
    return n;
}
inline std::string Str(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? PXStringUTF8(CFStringRef(value))
                                                              : "<none>";
}

} // namespace plisttest
