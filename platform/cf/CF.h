// Our CoreFoundation-style value types: strings, numbers, Booleans, data,
// dates, arrays, dictionaries, URLs and property lists.
//
// Ownership follows the create/copy/get rule: a function with Create or Copy
// in its name returns a reference the caller must CFRelease; a Get function
// returns a reference the caller does not own. Collections made with the
// kCFType call-backs retain what they hold; with null call-backs they hold
// plain pointers unretained. Dictionaries keep their keys in insertion order,
// so property lists are written in the order the program builds them.
#pragma once

#include "platform/core/Core.h"

#include <cstdarg>

typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime; // seconds since 2001-01-01 00:00 UTC
typedef UInt32 CFStringEncoding;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;
typedef const struct __CFDate* CFDateRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFURL* CFURLRef;
typedef const struct __CFNull* CFNullRef;
typedef struct __CFError* CFErrorRef;
typedef CFTypeRef CFPropertyListRef;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len) {
    return CFRange{loc, len};
}

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};
typedef CFComparisonResult (*CFComparatorFunction)(const void* a, const void* b, void* context);

constexpr CFIndex kCFNotFound = -1;

// Allocators are accepted for the familiar signatures; only kCFAllocatorNull
// has a meaning (a no-copy data or string does not free its bytes).
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorNull;

// ---- Every object ----
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef cf);
// A readable description (for debugging and the debug console).
CFStringRef CFCopyDescription(CFTypeRef cf);
// Writes the description to standard error.
void CFShow(CFTypeRef cf);

CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFDateGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFURLGetTypeID();
CFTypeID CFNullGetTypeID();
CFTypeID CFErrorGetTypeID();

extern const CFNullRef kCFNull;

// ---- Strings (UTF-16 code units, as CF counts them) ----
enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingInvalidId = 0xffffffffU
};
// The old system's script encodings, by script.
enum : CFStringEncoding {
    kCFStringEncodingMacJapanese = 1,
    kCFStringEncodingMacChineseTrad = 2,
    kCFStringEncodingMacKorean = 3,
    kCFStringEncodingMacArabic = 4,
    kCFStringEncodingMacHebrew = 5,
    kCFStringEncodingMacGreek = 6,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingMacThai = 21,
    kCFStringEncodingMacChineseSimp = 25,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingMacTurkish = 35,
    kCFStringEncodingMacCroatian = 36,
    kCFStringEncodingMacIcelandic = 37,
    kCFStringEncodingMacRomanian = 38,
    kCFStringEncodingMacUkrainian = 0x98,
};
// Whether strings convert to and from the encoding here.
Boolean CFStringIsEncodingAvailable(CFStringEncoding enc);
// The script encoding of a language ("ja", "zh_TW", "ru_RU"; a locale name's
// code set and modifier are ignored): Mac Roman for the languages written in
// it and for those the table does not know.
CFStringEncoding PXScriptEncodingOfLanguage(const char* language);
// The script encoding of the user's language (LC_ALL, LC_MESSAGES, LANG).
CFStringEncoding CFStringGetSystemEncoding();

enum : CFOptionFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
    kCFCompareDiacriticInsensitive = 128,
    kCFCompareWidthInsensitive = 256,
    kCFCompareForcedOrdering = 512
};

// A constant string that lives for the whole run (CFRelease is harmless).
// Each place that names one looks it up once: drawing code names dozens of
// keys for every part it draws.
CFStringRef __CFStringMakeConstantString(const char* utf8);
#define CFSTR(s)                                                                                   \
    ([]() -> CFStringRef {                                                                         \
        static const CFStringRef constant = __CFStringMakeConstantString("" s "");                 \
        return constant;                                                                           \
    }())

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding enc);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding enc, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding enc);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range);
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str);
// printf-style formats plus %@ for any CF object (its description; a string
// stands for itself).
CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef formatOptions,
                                                 CFStringRef format, va_list args);
CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef, CFDataRef data,
                                                     CFStringEncoding enc);
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef, CFStringRef str,
                                               CFStringEncoding enc, UInt8 lossByte);
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef str,
                                                  CFStringRef separator);
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef strings,
                                             CFStringRef separator);

CFIndex CFStringGetLength(CFStringRef str);
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx);
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);
// The string's UTF-16 units without a copy (valid while the string lives and
// is not changed); null for a null string.
const UniChar* CFStringGetCharactersPtr(CFStringRef str);
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding enc);
// The string's UTF-8 bytes when enc is UTF-8 (valid while the string lives);
// null for other encodings.
const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding enc);
Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding enc);
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding enc, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding enc);
// The string as a Mac Roman Pascal string for the older text calls:
// characters Mac Roman lacks become '?' and the text is cut at 255 bytes;
// empty for null.
void PXStringGetMacRomanPString(CFStringRef str, Str255 out);
SInt32 CFStringGetIntValue(CFStringRef str);
double CFStringGetDoubleValue(CFStringRef str);

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);
CFRange CFStringFind(CFStringRef str, CFStringRef toFind, CFOptionFlags options);
Boolean CFStringFindWithOptions(CFStringRef str, CFStringRef toFind, CFRange rangeToSearch,
                                CFOptionFlags options, CFRange* result);
Boolean CFStringHasPrefix(CFStringRef str, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef str, CFStringRef suffix);

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef str);
void CFStringAppend(CFMutableStringRef str, CFStringRef appended);
void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding enc);
void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex numChars);
void CFStringAppendFormat(CFMutableStringRef str, CFDictionaryRef formatOptions, CFStringRef format,
                          ...);
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef inserted);
void CFStringDelete(CFMutableStringRef str, CFRange range);
void CFStringReplace(CFMutableStringRef str, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef str, CFStringRef replacement);
CFIndex CFStringFindAndReplace(CFMutableStringRef str, CFStringRef find, CFStringRef replace,
                               CFRange rangeToSearch, CFOptionFlags options);
void CFStringTrimWhitespace(CFMutableStringRef str);
void CFStringTrim(CFMutableStringRef str, CFStringRef trimString);
// Case mapping with the root locale (locale is accepted and ignored).
void CFStringUppercase(CFMutableStringRef str, const void* locale);
void CFStringLowercase(CFMutableStringRef str, const void* locale);
void CFStringCapitalize(CFMutableStringRef str, const void* locale);

// ---- Numbers ----
enum CFNumberType : CFIndex {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16
};

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the asked type; returns false when the conversion was lossy or
// out of range (the value is then the nearest one CF would give).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void* context);

// ---- Booleans ----
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// ---- Data ----
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length);
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator);
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef data);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef data);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data);
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);
void CFDataSetLength(CFMutableDataRef data, CFIndex length);
void CFDataIncreaseLength(CFMutableDataRef data, CFIndex extraLength);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes,
                        CFIndex newLength);
void CFDataDeleteBytes(CFMutableDataRef data, CFRange range);

// ---- Dates ----
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;
CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
CFComparisonResult CFDateCompare(CFDateRef a, CFDateRef b, void* context);

// ---- Arrays ----
typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* a, const void* b);
struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;
typedef void (*CFArrayApplierFunction)(const void* value, void* context);

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef array);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef array);
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex idx);
Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value);
void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier,
                          void* context);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex idx, const void* value);
void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex idx, const void* value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex idx);
void CFArrayRemoveAllValues(CFMutableArrayRef array);
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex idx1, CFIndex idx2);
void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef other, CFRange otherRange);
void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator,
                       void* context);

// ---- Dictionaries (insertion-ordered) ----
typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* a, const void* b);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
typedef void (*CFDictionaryApplierFunction)(const void* key, const void* value, void* context);

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef dict);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity,
                                                     CFDictionaryRef dict);
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dict, const void* key, const void** value);
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key);
Boolean CFDictionaryContainsValue(CFDictionaryRef dict, const void* value);
// Keys and values in insertion order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values);
void CFDictionaryApplyFunction(CFDictionaryRef dict, CFDictionaryApplierFunction applier,
                               void* context);
// Add only when absent; Replace only when present; Set always (a new key goes last).
void CFDictionaryAddValue(CFMutableDictionaryRef dict, const void* key, const void* value);
void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef dict, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dict);

// ---- URLs ----
enum CFURLPathStyle : CFIndex { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };
CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef urlString, CFURLRef baseURL);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex length, Boolean isDirectory);
CFURLRef CFURLCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                              CFStringEncoding enc, CFURLRef baseURL);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension);
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url);
CFStringRef CFURLGetString(CFURLRef url);
CFURLRef CFURLGetBaseURL(CFURLRef url);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
CFStringRef CFURLCopyScheme(CFURLRef url);
CFStringRef CFURLCopyHostName(CFURLRef url);
CFStringRef CFURLCopyPath(CFURLRef url);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFStringRef CFURLCopyPathExtension(CFURLRef url);
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
Boolean CFURLHasDirectoryPath(CFURLRef url);
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef str,
                                                    CFStringRef leaveUnescaped,
                                                    CFStringRef legalToEscape,
                                                    CFStringEncoding enc);
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef, CFStringRef str,
                                                       CFStringRef charsToLeaveEscaped);

// ---- Errors ----
typedef CFStringRef CFErrorDomain;
extern const CFErrorDomain kCFErrorDomainPOSIX;
extern const CFErrorDomain kCFErrorDomainOSStatus;
extern const CFErrorDomain kCFErrorDomainCocoa;
// userInfo key whose string value is the error's description.
extern const CFStringRef kCFErrorLocalizedDescriptionKey;
enum : CFIndex {
    kCFPropertyListReadCorruptError = 3840, // malformed property list data
    kCFPropertyListReadUnknownVersionError = 3841,
    kCFPropertyListWriteStreamError = 3851 // a value that cannot be written in the format
};
CFErrorRef CFErrorCreate(CFAllocatorRef, CFErrorDomain domain, CFIndex code,
                         CFDictionaryRef userInfo);
CFErrorDomain CFErrorGetDomain(CFErrorRef err);
CFIndex CFErrorGetCode(CFErrorRef err);
// The userInfo dictionary (never null); the caller releases it.
CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef err);
CFStringRef CFErrorCopyDescription(CFErrorRef err);

// ---- Property lists ----
enum CFPropertyListFormat : CFIndex {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
};
enum : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2
};
// Nesting deeper than this is refused when reading.
constexpr int kPXPropertyListMaxDepth = 512;

// Reads XML or binary; on failure returns null and, when error is given, a
// CFError the caller releases.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error);
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef plist,
                                   CFPropertyListFormat format, CFOptionFlags options,
                                   CFErrorRef* error);
// The older forms: errorString (when given) gets a description the caller releases.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef data,
                                                  CFOptionFlags options, CFStringRef* errorString);
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef plist);
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef plist,
                                               CFOptionFlags options);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);
