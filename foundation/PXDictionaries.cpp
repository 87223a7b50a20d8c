/*
 * Reads and writes typed values in Core Foundation dictionaries and arrays, treating an entry of
 * the wrong type like a missing one. Lookups by key or index mostly go through GetTyped and
 * GetTypedAtIndex, and the references they hand back still belong to the container, so a caller
 * that keeps one longer must retain it. The number reader does its own lookup because it accepts
 * text as well. Setters for numbers and pairs create an object and pass it to SetAndRelease, while
 * the Create functions leave the caller a reference to release.
 */
#include "foundation/PXDictionaries.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/ImageValue.h"
#include "platform/memory/Memory.h"

#include <cmath>

// The null test comes first because CFGetTypeID must not be given null.
Boolean IsCFType(CFTypeRef value, CFTypeID type) {
    return value && CFGetTypeID(value) == type;
}

namespace {

// The value of key when it has the given type, else null.
CFTypeRef GetTyped(CFDictionaryRef dict, CFStringRef key, CFTypeID type) {
    if (!dict || !key)
        return nullptr;
    CFTypeRef value = CFDictionaryGetValue(dict, key);
    return IsCFType(value, type) ? value : nullptr;
}

// An index outside the array gives null like a wrong type does, so callers may probe for optional
// elements without counting first.
CFTypeRef GetTypedAtIndex(CFArrayRef array, CFIndex index, CFTypeID type) {
    if (!array || index < 0 || index >= CFArrayGetCount(array))
        return nullptr;
    CFTypeRef value = CFArrayGetValueAtIndex(array, index);
    return IsCFType(value, type) ? value : nullptr;
}

// On false, out keeps what it held, so a caller can preset a default. An entry of another type
// also answers false, although the key is present.
template <typename T>
Boolean GetTypedIfPresent(CFDictionaryRef dict, CFStringRef key, CFTypeID type, T* out) {
    CFTypeRef value = GetTyped(dict, key, type);
    if (!value || !out)
        return false;
    *out = static_cast<T>(value);
    return true;
}

// Stores value (when made) under key and releases it.
void SetAndRelease(CFMutableDictionaryRef dict, CFStringRef key, CFTypeRef value) {
    // Held before the tests so that the new object is released on every path, even when dict or
    // key is null. If creating the value failed, an older entry under the key stays.
    const CFRef<CFTypeRef> held(value);
    if (held && dict && key)
        CFDictionarySetValue(dict, key, held);
}

// Two numbers of one type as an array.
CFArrayRef CreateNumberPair(CFNumberType type, const void* first, const void* second) {
    const CFRef<CFNumberRef> a(CFNumberCreate(kCFAllocatorDefault, type, first));
    const CFRef<CFNumberRef> b(CFNumberCreate(kCFAllocatorDefault, type, second));
    if (!a || !b)
        return nullptr;
    // The array's callbacks retain both numbers, so they outlive the local references released on
    // return.
    const void* values[2] = {a.get(), b.get()};
    return CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks);
}

// Exactly two numbers, converted to type.
Boolean GetNumberPair(CFArrayRef array, CFNumberType type, void* first, void* second) {
    if (!array || CFArrayGetCount(array) != 2)
        return false;
    CFTypeRef a = CFArrayGetValueAtIndex(array, 0);
    CFTypeRef b = CFArrayGetValueAtIndex(array, 1);
    if (!a || !b || CFGetTypeID(a) != CFNumberGetTypeID() || CFGetTypeID(b) != CFNumberGetTypeID())
        return false;
    // CFNumberGetValue fails when a number does not fit the type, such as 70000 read as SInt16.
    // The first output may be written by then, so callers pass locals and copy them only on
    // success.
    return CFNumberGetValue(CFNumberRef(a), type, first) &&
           CFNumberGetValue(CFNumberRef(b), type, second);
}

} // namespace

// ---- Getters by key ----

CFStringRef GetDictionaryString(CFDictionaryRef dict, CFStringRef key) {
    return CFStringRef(GetTyped(dict, key, CFStringGetTypeID()));
}
CFDataRef GetDictionaryData(CFDictionaryRef dict, CFStringRef key) {
    return CFDataRef(GetTyped(dict, key, CFDataGetTypeID()));
}
CFDictionaryRef GetDictionaryDictionary(CFDictionaryRef dict, CFStringRef key) {
    return CFDictionaryRef(GetTyped(dict, key, CFDictionaryGetTypeID()));
}
CFArrayRef GetDictionaryArray(CFDictionaryRef dict, CFStringRef key) {
    return CFArrayRef(GetTyped(dict, key, CFArrayGetTypeID()));
}
// Images are stored wrapped in an image value; a missing or mistyped entry reaches
// PXImageValueGetImage as null.
CGImageRef GetDictionaryImage(CFDictionaryRef dict, CFStringRef key) {
    return PXImageValueGetImage(GetTyped(dict, key, PXImageValueGetTypeID()));
}

// Absent and false look the same here; GetDictionaryBooleanIfPresent tells them apart. A number 1
// is not a CFBoolean and reads as false.
Boolean GetDictionaryBoolean(CFDictionaryRef dict, CFStringRef key) {
    CFTypeRef value = GetTyped(dict, key, CFBooleanGetTypeID());
    return value ? CFBooleanGetValue(CFBooleanRef(value)) : false;
}

// ---- Getters with presence ----

Boolean GetDictionaryStringIfPresent(CFDictionaryRef dict, CFStringRef key, CFStringRef* value) {
    return GetTypedIfPresent(dict, key, CFStringGetTypeID(), value);
}
Boolean GetDictionaryDataIfPresent(CFDictionaryRef dict, CFStringRef key, CFDataRef* value) {
    return GetTypedIfPresent(dict, key, CFDataGetTypeID(), value);
}
Boolean GetDictionaryArrayIfPresent(CFDictionaryRef dict, CFStringRef key, CFArrayRef* value) {
    return GetTypedIfPresent(dict, key, CFArrayGetTypeID(), value);
}
Boolean GetDictionaryDictionaryIfPresent(CFDictionaryRef dict, CFStringRef key,
                                         CFDictionaryRef* value) {
    return GetTypedIfPresent(dict, key, CFDictionaryGetTypeID(), value);
}
Boolean GetDictionaryBooleanIfPresent(CFDictionaryRef dict, CFStringRef key, Boolean* value) {
    CFTypeRef b = GetTyped(dict, key, CFBooleanGetTypeID());
    if (!b || !value)
        return false;
    *value = CFBooleanGetValue(CFBooleanRef(b)) ? 1 : 0;
    return true;
}

Boolean GetDictionaryNumberIfPresent(CFDictionaryRef dict, CFStringRef key, CFNumberType type,
                                     void* value) {
    if (!dict || !key || !value)
        return false;
    // Fetched without GetTyped because two types are acceptable: a number, or text that
    // ReadCFStringAsNumber can convert to the requested type.
    CFTypeRef v = CFDictionaryGetValue(dict, key);
    if (!v)
        return false;
    if (CFGetTypeID(v) == CFNumberGetTypeID())
        return CFNumberGetValue(CFNumberRef(v), type, value);
    // Hand-edited files store numbers as text.
    return CFGetTypeID(v) == CFStringGetTypeID() &&
           ReadCFStringAsNumber(CFStringRef(v), type, value);
}

Boolean GetDictionaryColourIfPresent(CFDictionaryRef dict, CFStringRef key, RGBColor* colour) {
    CFDictionaryRef c = GetDictionaryDictionary(dict, key);
    if (!c || !colour)
        return false;
    // Collected in locals so that colour stays untouched unless all three components can be read.
    double red, green, blue;
    // Only numbers count here: the text branch does not serve the Float64 type.
    if (!GetDictionaryNumberIfPresent(c, CFSTR("Red"), kCFNumberFloat64Type, &red) ||
        !GetDictionaryNumberIfPresent(c, CFSTR("Green"), kCFNumberFloat64Type, &green) ||
        !GetDictionaryNumberIfPresent(c, CFSTR("Blue"), kCFNumberFloat64Type, &blue))
        return false;
    // Rounded to the nearest step: a component is written as a single-precision
    // fraction that may fall just below its value, and cutting that off would
    // darken the colour by a step at every save and read. Values outside 0..1
    // (hand-edited files) are held to the ends of the range rather than
    // wrapped to an unrelated colour.
    auto component = [](double x) {
        double c = x * 65535.0;
        // Written as a negated comparison so that NaN also ends up as 0 and never reaches lround.
        if (!(c > 0.0))
            return UInt16(0);
        // For example, 0.5 gives 32767.5 and rounds to 32768, while 1.2 gives 78642 and is held to
        // 65535.
        return c >= 65535.0 ? UInt16(65535) : UInt16(std::lround(c));
    };
    colour->red = component(red);
    colour->green = component(green);
    colour->blue = component(blue);
    return true;
}

// Serves just the three types in the switch; for others it returns false and leaves value alone.
// True does not prove that the text held a number: "12 pt" reads as 12 and "abc" as 0.
Boolean ReadCFStringAsNumber(CFStringRef text, CFNumberType type, void* value) {
    if (!text || !value)
        return false;
    switch (type) {
    case kCFNumberDoubleType:
        *static_cast<double*>(value) = CFStringGetDoubleValue(text);
        return true;
    case kCFNumberFloatType:
        *static_cast<float*>(value) = float(CFStringGetDoubleValue(text));
        return true;
    case kCFNumberSInt32Type:
        *static_cast<SInt32*>(value) = CFStringGetIntValue(text);
        return true;
    default:
        return false;
    }
}

// ---- Array elements ----

CFDictionaryRef GetArrayDictionaryAtIndex(CFArrayRef array, CFIndex index) {
    return CFDictionaryRef(GetTypedAtIndex(array, index, CFDictionaryGetTypeID()));
}
CFStringRef GetArrayStringAtIndex(CFArrayRef array, CFIndex index) {
    return CFStringRef(GetTypedAtIndex(array, index, CFStringGetTypeID()));
}
CFArrayRef GetArrayArrayAtIndex(CFArrayRef array, CFIndex index) {
    return CFArrayRef(GetTypedAtIndex(array, index, CFArrayGetTypeID()));
}
CFDataRef GetArrayDataAtIndex(CFArrayRef array, CFIndex index) {
    return CFDataRef(GetTypedAtIndex(array, index, CFDataGetTypeID()));
}
// CFBundleRef points to a non-const type, unlike the other references here, hence the const_cast.
CFBundleRef GetArrayBundleAtIndex(CFArrayRef array, CFIndex index) {
    return CFBundleRef(const_cast<void*>(GetTypedAtIndex(array, index, CFBundleGetTypeID())));
}
Boolean GetArrayBooleanAtIndex(CFArrayRef array, CFIndex index) {
    CFTypeRef b = GetTypedAtIndex(array, index, CFBooleanGetTypeID());
    return b ? CFBooleanGetValue(CFBooleanRef(b)) : false;
}

// ---- Composite readers ----

Boolean GetPointFromArray(CFArrayRef array, Point* point) {
    SInt16 h, v;
    if (!point || !GetNumberPair(array, kCFNumberSInt16Type, &h, &v))
        return false;
    // The array order is horizontal, then vertical, matching CreatePointArray: [10, 20] means h 10
    // and v 20.
    point->h = h;
    point->v = v;
    return true;
}

// Both outputs are written or neither is, because the pair is read into locals first.
Boolean GetLongPairFromArray(CFArrayRef array, SInt32* first, SInt32* second) {
    SInt32 a, b;
    if (!first || !second || !GetNumberPair(array, kCFNumberSInt32Type, &a, &b))
        return false;
    *first = a;
    *second = b;
    return true;
}

// ---- Setters ----

void SetDictionaryBoolean(CFMutableDictionaryRef dict, CFStringRef key, Boolean value) {
    // The two boolean constants are shared objects that nobody here owns, so this setter does not
    // go through SetAndRelease.
    if (dict && key)
        CFDictionarySetValue(dict, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}
void SetDictionarySInt32(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
    SetAndRelease(dict, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
}
void SetDictionarySInt64(CFMutableDictionaryRef dict, CFStringRef key, SInt64 value) {
    SetAndRelease(dict, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value));
}
void SetDictionaryDouble(CFMutableDictionaryRef dict, CFStringRef key, double value) {
    SetAndRelease(dict, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &value));
}
void SetDictionaryLongPair(CFMutableDictionaryRef dict, CFStringRef key, SInt32 first,
                           SInt32 second) {
    SetAndRelease(dict, key, CreateLongPairArray(first, second));
}
void SetDictionaryPoint(CFMutableDictionaryRef dict, CFStringRef key, Point point) {
    SetAndRelease(dict, key, CreatePointArray(point));
}

// Merges [key, value] pairs into dict in array order, so a later pair replaces an earlier one or
// an existing entry. Elements that are not arrays of exactly two are skipped: [[a, 1], [b], [a,
// 2]] leaves a as 2 and adds no b.
void SetDictionaryValuesFromPairs(CFMutableDictionaryRef dict, CFArrayRef pairs) {
    if (!dict || !pairs)
        return;
    for (CFIndex i = 0, n = CFArrayGetCount(pairs); i < n; ++i) {
        CFArrayRef pair = GetArrayArrayAtIndex(pairs, i);
        if (!pair || CFArrayGetCount(pair) != 2)
            continue;
        const void* key = CFArrayGetValueAtIndex(pair, 0);
        const void* value = CFArrayGetValueAtIndex(pair, 1);
        if (key && value)
            CFDictionarySetValue(dict, key, value);
    }
}

// ---- Creation ----

CFMutableDictionaryRef CreateColourDictionary(RGBColor colour) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    auto set = [dict](CFStringRef key, UInt16 c) {
        // Single precision is off by at most about 0.002 of a step after scaling back by 65535, so
        // the rounding in GetDictionaryColourIfPresent restores each component exactly.
        Float32 f = Float32(c) / 65535.0f;
        SetAndRelease(dict, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat32Type, &f));
    };
    set(CFSTR("Red"), colour.red);
    set(CFSTR("Green"), colour.green);
    set(CFSTR("Blue"), colour.blue);
    return dict;
}

CFArrayRef CreatePointArray(Point point) {
    // Horizontal goes first, the order GetPointFromArray expects.
    SInt16 h = point.h, v = point.v;
    return CreateNumberPair(kCFNumberSInt16Type, &h, &v);
}

CFArrayRef CreateLongPairArray(SInt32 first, SInt32 second) {
    return CreateNumberPair(kCFNumberSInt32Type, &first, &second);
}

// p must be the start of a Memory Manager block, since its length comes from GetPtrSize. The bytes
// are copied, so the caller still disposes of p.
CFDataRef CreateCFDataFromPtr(Ptr p) {
    if (!p)
        return nullptr;
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(p), GetPtrSize(p));
}

CFMutableDataRef CreateMutableCFDataFromPtr(Ptr p) {
    if (!p)
        return nullptr;
    Size size = GetPtrSize(p);
    // Capacity 0 means no limit, so the caller can go on appending to the copy.
    CFMutableDataRef data = CFDataCreateMutable(kCFAllocatorDefault, 0);
    if (data)
        CFDataAppendBytes(data, reinterpret_cast<const UInt8*>(p), size);
    return data;
}
