#include "settings/PXPropertySetters.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"

namespace {

// Stores value (when made) under the code's key and releases it. -50 for a
// code without a key, leaving the dictionary unchanged; a value that could not
// be made stores nothing, which is a failure (-50) only when required.
OSStatus Store(CFMutableDictionaryRef dict, OSType code, CFTypeRef made, bool required = false) {
    const CFRef<CFTypeRef> value(made);
    CFStringRef key = KeyForPropertyCode(code);
    if (dict && key && value)
        CFDictionarySetValue(dict, key, value);
    return key && (value || !required) ? noErr : paramErr;
}

template <typename T>
OSStatus StoreNumber(CFMutableDictionaryRef dict, OSType code, CFNumberType type, T value) {
    return Store(dict, code, CFNumberCreate(kCFAllocatorDefault, type, &value));
}

// Stores a value the caller keeps (a constant or the caller's reference).
OSStatus StoreKept(CFMutableDictionaryRef dict, OSType code, CFTypeRef value) {
    return Store(dict, code, value ? CFRetain(value) : nullptr);
}

// The bytes of the handle, or of its compressed form while
// CompressIconResources is on; null when there is nothing to store.
CFDataRef CreateHandleData(Handle h) {
    if (!h)
        return nullptr;
    Handle source = h;
    if (gPrefs.CompressIconResources) {
        source = CompressHandle(h);
        if (!source)
            return nullptr;
    }
    SInt8 state = HGetState(source);
    HLock(source);
    Size size = GetHandleSize(source);
    CFDataRef data =
        CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(*source), size);
    HSetState(source, state);
    if (source != h)
        DisposeHandle(source);
    return data;
}

} // namespace

OSStatus SetPropertyBoolean(CFMutableDictionaryRef dict, OSType code, Boolean value) {
    return StoreKept(dict, code, value ? kCFBooleanTrue : kCFBooleanFalse);
}

OSStatus SetPropertySInt32(CFMutableDictionaryRef dict, OSType code, SInt32 value) {
    return StoreNumber(dict, code, kCFNumberSInt32Type, value);
}

OSStatus SetPropertySInt64(CFMutableDictionaryRef dict, OSType code, SInt64 value) {
    return StoreNumber(dict, code, kCFNumberSInt64Type, value);
}

OSStatus SetPropertyDouble(CFMutableDictionaryRef dict, OSType code, double value) {
    return StoreNumber(dict, code, kCFNumberFloat64Type, value);
}

OSStatus SetPropertyAbsoluteTime(CFMutableDictionaryRef dict, OSType code, CFAbsoluteTime value) {
    return SetPropertyDouble(dict, code, value);
}

OSStatus SetPropertyLongPair(CFMutableDictionaryRef dict, OSType code, SInt32 first,
                             SInt32 second) {
    return Store(dict, code, CreateLongPairArray(first, second));
}

OSStatus SetPropertyOSType(CFMutableDictionaryRef dict, OSType code, OSType value) {
    return Store(dict, code, CreateCFStringFromOSType(value), true);
}

OSStatus SetPropertyHandleData(CFMutableDictionaryRef dict, OSType code, Handle value) {
    return Store(dict, code, CreateHandleData(value), true);
}

OSStatus SetPropertyEnum(CFMutableDictionaryRef dict, OSType code, OSType enumerator) {
    CFStringRef name = EnumValueForCode(enumerator);
    return name ? StoreKept(dict, code, name) : OSStatus(paramErr);
}

OSStatus SetPropertyString(CFMutableDictionaryRef dict, OSType code, CFStringRef value) {
    return SetPropertyCFValue(dict, code, value);
}

OSStatus SetPropertyCFValue(CFMutableDictionaryRef dict, OSType code, CFTypeRef value) {
    return StoreKept(dict, code, value);
}

OSStatus SetPropertyPoint(CFMutableDictionaryRef dict, OSType code, Point value) {
    return Store(dict, code, CreatePointArray(value));
}

OSStatus SetPropertyHotKey(CFMutableDictionaryRef dict, OSType code, HotKeyChord value) {
    return Store(dict, code, HotKeySpecToDictionary(value), true);
}

// ---- Version keys ----

namespace {
void SetVersionText(CFMutableDictionaryRef dict, CFStringRef key, BCDVersion version) {
    Str255 text;
    BCDVersionToPString(version, text);
    CFRef<CFStringRef> s(CreateCFStringFromPString(text));
    if (s && dict)
        CFDictionarySetValue(dict, key, s);
}
} // namespace

void SetVersionKey(CFMutableDictionaryRef dict) {
    SetVersionText(dict, CFSTR("Version"), kPXProgramVersionBCD);
}

void SetOSVersionKey(CFMutableDictionaryRef dict) {
    SetVersionText(dict, CFSTR("OSVersion"), BCDVersion(kPXSystemVersionBCD));
}

void SetEndiannessKey(CFMutableDictionaryRef dict) {
    if (dict)
        CFDictionarySetValue(dict, CFSTR("Endianness"), CFSTR("BigEndian"));
}
