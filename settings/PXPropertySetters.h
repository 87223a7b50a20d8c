// Setters that store one value in a keyed property list by its property
// code: the code's key from the vocabulary, the value in the one stored form
// of its type. Each returns 0, or -50 (paramErr) when the code has no key; the
// dictionary is then unchanged. When the stored form cannot be made nothing is
// stored: the OSType, handle, enumerator and hot-key setters then return -50,
// the others 0.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// true for any non-zero byte.
OSStatus SetPropertyBoolean(CFMutableDictionaryRef dict, OSType code, Boolean value);
OSStatus SetPropertySInt32(CFMutableDictionaryRef dict, OSType code, SInt32 value);
OSStatus SetPropertySInt64(CFMutableDictionaryRef dict, OSType code, SInt64 value);
OSStatus SetPropertyDouble(CFMutableDictionaryRef dict, OSType code, double value);
// Absolute times (seconds since 2001) are stored as doubles.
OSStatus SetPropertyAbsoluteTime(CFMutableDictionaryRef dict, OSType code, CFAbsoluteTime value);
// [first, second] as 32-bit numbers.
OSStatus SetPropertyLongPair(CFMutableDictionaryRef dict, OSType code, SInt32 first, SInt32 second);
// The code's four characters as a string.
OSStatus SetPropertyOSType(CFMutableDictionaryRef dict, OSType code, OSType value);
// The block's bytes, compressed first while CompressIconResources is on. The
// handle stays the caller's.
OSStatus SetPropertyHandleData(CFMutableDictionaryRef dict, OSType code, Handle value);
// The enumerator's value name.
OSStatus SetPropertyEnum(CFMutableDictionaryRef dict, OSType code, OSType enumerator);
// A null string or value stores nothing and returns 0.
OSStatus SetPropertyString(CFMutableDictionaryRef dict, OSType code, CFStringRef value);
OSStatus SetPropertyCFValue(CFMutableDictionaryRef dict, OSType code, CFTypeRef value);
// [h, v] as 16-bit numbers.
OSStatus SetPropertyPoint(CFMutableDictionaryRef dict, OSType code, Point value);
// The hot key's dictionary form (empty for none).
OSStatus SetPropertyHotKey(CFMutableDictionaryRef dict, OSType code, HotKeyChord value);

// The keys every settings dictionary written carries: "Version" (the
// program's version text), "OSVersion" (the running system's) and
// "Endianness" = "BigEndian". A key whose text cannot be made is not set.
void SetVersionKey(CFMutableDictionaryRef dict);
void SetOSVersionKey(CFMutableDictionaryRef dict);
void SetEndiannessKey(CFMutableDictionaryRef dict);
