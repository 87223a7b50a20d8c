// Typed access to property-list dictionaries and arrays. Values read from
// stored structures may be of any type, so nothing is cast: each getter tests
// the value's type and treats a wrong type as absent. Setters write numbers,
// pairs, points and colours in their fixed forms.
//
// Getters return values owned by the container; Create functions return new
// objects owned by the caller.
#pragma once

#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// True when value is present and of the given type.
Boolean IsCFType(CFTypeRef value, CFTypeID type);

// ---- Getters by key: null (or false) when absent or of another type ----
CFStringRef GetDictionaryString(CFDictionaryRef dict, CFStringRef key);
CFDataRef GetDictionaryData(CFDictionaryRef dict, CFStringRef key);
CFDictionaryRef GetDictionaryDictionary(CFDictionaryRef dict, CFStringRef key);
CFArrayRef GetDictionaryArray(CFDictionaryRef dict, CFStringRef key);
Boolean GetDictionaryBoolean(CFDictionaryRef dict, CFStringRef key);
// A loaded image (theme trees hold their decoded images as values).
CGImageRef GetDictionaryImage(CFDictionaryRef dict, CFStringRef key);

// ---- Getters with presence: true and *value set only for the right type ----
Boolean GetDictionaryStringIfPresent(CFDictionaryRef dict, CFStringRef key, CFStringRef* value);
Boolean GetDictionaryDataIfPresent(CFDictionaryRef dict, CFStringRef key, CFDataRef* value);
Boolean GetDictionaryArrayIfPresent(CFDictionaryRef dict, CFStringRef key, CFArrayRef* value);
Boolean GetDictionaryDictionaryIfPresent(CFDictionaryRef dict, CFStringRef key,
                                         CFDictionaryRef* value);
Boolean GetDictionaryBooleanIfPresent(CFDictionaryRef dict, CFStringRef key, Boolean* value);
// A number converted to type (true only when exact; a lossy conversion still
// writes the value), or a string read as a number for the double, float and
// SInt32 types.
Boolean GetDictionaryNumberIfPresent(CFDictionaryRef dict, CFStringRef key, CFNumberType type,
                                     void* value);
// A {"Red", "Green", "Blue"} dictionary of numbers 0..1.
Boolean GetDictionaryColourIfPresent(CFDictionaryRef dict, CFStringRef key, RGBColor* colour);
// A number written as text, read into the double, float or SInt32 type; false
// (and *value untouched) for any other type.
Boolean ReadCFStringAsNumber(CFStringRef text, CFNumberType type, void* value);

// ---- Array elements (null or false for another type or an index outside) ----
CFDictionaryRef GetArrayDictionaryAtIndex(CFArrayRef array, CFIndex index);
CFStringRef GetArrayStringAtIndex(CFArrayRef array, CFIndex index);
CFArrayRef GetArrayArrayAtIndex(CFArrayRef array, CFIndex index);
CFDataRef GetArrayDataAtIndex(CFArrayRef array, CFIndex index);
CFBundleRef GetArrayBundleAtIndex(CFArrayRef array, CFIndex index);
Boolean GetArrayBooleanAtIndex(CFArrayRef array, CFIndex index);

// ---- Composite readers: exactly two numbers ----
Boolean GetPointFromArray(CFArrayRef array, Point* point);
Boolean GetLongPairFromArray(CFArrayRef array, SInt32* first, SInt32* second);

// ---- Setters (the key is left as it was when a value cannot be made) ----
void SetDictionaryBoolean(CFMutableDictionaryRef dict, CFStringRef key, Boolean value);
void SetDictionarySInt32(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value);
void SetDictionarySInt64(CFMutableDictionaryRef dict, CFStringRef key, SInt64 value);
void SetDictionaryDouble(CFMutableDictionaryRef dict, CFStringRef key, double value);
void SetDictionaryLongPair(CFMutableDictionaryRef dict, CFStringRef key, SInt32 first,
                           SInt32 second);
void SetDictionaryPoint(CFMutableDictionaryRef dict, CFStringRef key, Point point);
// Sets every [key, value] pair of the array; other elements are skipped.
void SetDictionaryValuesFromPairs(CFMutableDictionaryRef dict, CFArrayRef pairs);

// ---- Creation ----
// Each component c as c / 65535 in single precision.
CFMutableDictionaryRef CreateColourDictionary(RGBColor colour);
// [h, v] as two 16-bit numbers; [first, second] as two 32-bit numbers.
CFArrayRef CreatePointArray(Point point);
CFArrayRef CreateLongPairArray(SInt32 first, SInt32 second);
// Copies of all the bytes of a pointer block; null for a null pointer.
CFDataRef CreateCFDataFromPtr(Ptr p);
CFMutableDataRef CreateMutableCFDataFromPtr(Ptr p);
