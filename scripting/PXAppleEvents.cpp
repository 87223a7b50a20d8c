// Descriptor conversion: descriptors to the program's values and back.
#include "scripting/PXAppleEvents.h"

#include "dockwindow/PXClipboardPasteboard.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "items/PXFlavorLists.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "scripting/PXObjectSupport.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPropertyCodes.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kModule = "PXAppleEvents";
constexpr SInt16 kNoKeyText = 204;

// The descriptor itself when it has the wanted type, else its coercion made in
// *coerced (the caller disposes it); null when it cannot be coerced.
const AEDesc* AsType(const AEDesc* desc, DescType wanted, AEDesc* coerced) {
    if (desc->descriptorType == wanted)
        return desc;
    return AECoerceDesc(desc, wanted, coerced) == noErr ? coerced : nullptr;
}

// Reads a fixed-size value of the wanted type, coercing when needed.
OSStatus ReadFixed(const AEDesc* desc, DescType wanted, void* out, Size size) {
    if (!desc || !out)
        return paramErr;
    AEDesc coerced = {typeNull, nullptr};
    const AEDesc* source = AsType(desc, wanted, &coerced);
    if (!source)
        return errAECoercionFail;
    OSStatus err = AEGetDescDataSize(source) == size ? noErr : OSStatus(errAECoercionFail);
    if (err == noErr) {
        err = AEGetDescData(source, out, size);
        ReportError(err, kModule, __LINE__);
    }
    AEDisposeDesc(&coerced);
    return err;
}

// The bytes of a descriptor of the wanted type (coerced when needed).
OSStatus ReadBytes(const AEDesc* desc, DescType wanted, std::vector<UInt8>* bytes) {
    AEDesc coerced = {typeNull, nullptr};
    const AEDesc* source = AsType(desc, wanted, &coerced);
    if (!source)
        return errAECoercionFail;
    bytes->resize(size_t(AEGetDescDataSize(source)));
    OSStatus err = AEGetDescData(source, bytes->data(), Size(bytes->size()));
    ReportError(err, kModule, __LINE__);
    AEDisposeDesc(&coerced);
    return err;
}

OSStatus ReadHandle(const AEDesc* desc, DescType wanted, Handle* out) {
    if (!desc || !out)
        return paramErr;
    std::vector<UInt8> bytes;
    OSStatus err = ReadBytes(desc, wanted, &bytes);
    if (err != noErr)
        return err;
    Handle h = NewHandle(Size(bytes.size()));
    if (!h)
        return memFullErr;
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    *out = h;
    return noErr;
}

OSStatus HandleToDesc(Handle h, DescType type, AEDesc* desc) {
    if (!h || !desc)
        return paramErr;
    SInt8 state = HGetState(h);
    HLockHi(h);
    OSStatus err = AECreateDesc(type, *h, GetHandleSize(h), desc);
    HSetState(h, state);
    return err;
}

CFStringRef CreateStringFromUnits(const std::vector<UInt8>& bytes) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault,
                                        reinterpret_cast<const UniChar*>(bytes.data()),
                                        CFIndex(bytes.size() / 2));
}

} // namespace

// ---- Typed readers ----

OSStatus DescToBoolean(const AEDesc* desc, Boolean* value) {
    return ReadFixed(desc, typeBoolean, value, 1);
}
OSStatus DescToLong(const AEDesc* desc, SInt32* value) {
    return ReadFixed(desc, typeSInt32, value, 4);
}
OSStatus DescToComp(const AEDesc* desc, SInt64* value) {
    return ReadFixed(desc, typeSInt64, value, 8);
}
OSStatus DescToDouble(const AEDesc* desc, double* value) {
    return ReadFixed(desc, typeIEEE64BitFloatingPoint, value, 8);
}
OSStatus DescToEnum(const AEDesc* desc, OSType* value) {
    return ReadFixed(desc, typeEnumerated, value, 4);
}
OSStatus DescToType(const AEDesc* desc, OSType* value) {
    return ReadFixed(desc, typeType, value, 4);
}
OSStatus DescToPoint(const AEDesc* desc, Point* value) {
    return ReadFixed(desc, typeQDPoint, value, sizeof *value);
}
OSStatus DescToRGBColor(const AEDesc* desc, RGBColor* value) {
    return ReadFixed(desc, typeRGBColor, value, sizeof *value);
}
OSStatus DescToHotKey(const AEDesc* desc, HotKeyChord* value) {
    return ReadFixed(desc, typeHotKey, value, sizeof *value);
}
OSStatus DescToFSSpec(const AEDesc* desc, FSSpec* value) {
    return ReadFixed(desc, typeFSS, value, sizeof *value);
}

// ---- Variable-size readers ----

OSStatus DescToPString(const AEDesc* desc, StringPtr buffer, SInt32 maxLength) {
    if (!desc || !buffer || maxLength < 0 || maxLength > 255)
        return paramErr;
    std::vector<UInt8> utf8;
    if (ReadBytes(desc, typeChar, &utf8) != noErr)
        return errAECoercionFail;
    const CFRef<CFStringRef> string(CFStringCreateWithBytes(
        kCFAllocatorDefault, utf8.data(), CFIndex(utf8.size()), kCFStringEncodingUTF8, false));
    if (!string)
        return errAECoercionFail;
    // Whole characters only, as many as fit in the application text encoding.
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, CFStringGetLength(string)), GetAppTextEncoding(), '?',
                     false, buffer + 1, maxLength, &used);
    buffer[0] = UInt8(used);
    return noErr;
}

OSStatus DescToCFString(const AEDesc* desc, CFStringRef* string) {
    if (!desc || !string)
        return paramErr;
    CFStringRef result = nullptr;
    if (desc->descriptorType == typeChar) {
        // Plain text is read as a Pascal string would hold it: its first 255
        // bytes, cut on a character boundary so that no character is lost.
        std::vector<UInt8> utf8;
        if (ReadBytes(desc, typeChar, &utf8) != noErr)
            return errAECoercionFail;
        const size_t n = PXUTF8FitLength(utf8.data(), utf8.size(), 255);
        result = CFStringCreateWithBytes(kCFAllocatorDefault, utf8.data(), CFIndex(n),
                                         kCFStringEncodingUTF8, false);
    } else {
        std::vector<UInt8> units;
        if (ReadBytes(desc, typeUnicodeText, &units) != noErr)
            return errAECoercionFail;
        result = CreateStringFromUnits(units);
    }
    if (!result)
        return errAECoercionFail;
    *string = result;
    return noErr;
}

OSStatus DescToPicture(const AEDesc* desc, Handle* picture) {
    return ReadHandle(desc, typePict, picture);
}
OSStatus DescToIconFamily(const AEDesc* desc, Handle* iconFamily) {
    return ReadHandle(desc, typeIconFamily, iconFamily);
}

static OSStatus FileURLToFSRef(const AEDesc* desc, FSRef* ref) {
    std::vector<UInt8> bytes;
    OSStatus err = ReadBytes(desc, typeFileURL, &bytes);
    if (err != noErr)
        return err;
    const CFRef<CFURLRef> url(CFURLCreateWithBytes(
        kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8, nullptr));
    if (!url)
        return errAECoercionFail;
    FSRef found;
    if (!CFURLGetFSRef(url, &found))
        return errAECoercionFail;
    *ref = found;
    return noErr;
}

OSStatus DescToFSRef(const AEDesc* desc, FSRef* ref) {
    if (!desc || !ref)
        return paramErr;
    FSSpec specRec;
    switch (desc->descriptorType) {
    case typeFileURL:
        return FileURLToFSRef(desc, ref);
    case typeFSRef:
        return ReadFixed(desc, typeFSRef, ref, sizeof *ref);
    case typeFSS:
        if (ReadFixed(desc, typeFSS, &specRec, sizeof specRec) != noErr)
            return errAECoercionFail;
        return FSpMakeFSRef(&specRec, ref);
    default:
        if (ReadFixed(desc, typeFSRef, ref, sizeof *ref) == noErr)
            return noErr;
        if (ReadFixed(desc, typeFSS, &specRec, sizeof specRec) != noErr)
            return errAECoercionFail;
        return FSpMakeFSRef(&specRec, ref);
    }
}

OSStatus DescToCFData(const AEDesc* desc, CFDataRef* data) {
    if (!desc || !data)
        return paramErr;
    *data = nullptr;
    if (desc->descriptorType != typeData)
        return paramErr;
    std::vector<UInt8> bytes;
    OSStatus err = ReadBytes(desc, typeData, &bytes);
    if (err != noErr)
        return err;
    *data = CFDataCreate(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size()));
    return *data ? noErr : OSStatus(coreFoundationUnknownErr);
}

OSStatus DescToCFNumber(const AEDesc* desc, CFNumberRef* number) {
    if (!desc || !number)
        return paramErr;
    *number = nullptr;
    OSStatus err = paramErr;
    if (desc->descriptorType == typeSInt64) {
        SInt64 v;
        if ((err = DescToComp(desc, &v)) == noErr)
            *number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &v);
    } else if (desc->descriptorType == typeSInt32) {
        SInt32 v;
        if ((err = DescToLong(desc, &v)) == noErr)
            *number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &v);
    } else if (desc->descriptorType == typeIEEE64BitFloatingPoint) {
        double v;
        if ((err = DescToDouble(desc, &v)) == noErr)
            *number = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &v);
    }
    if (err == noErr && !*number)
        err = coreFoundationUnknownErr;
    return err;
}

// ---- Parameters ----

template <class T, class F>
static OSStatus GetParamWith(const AppleEvent* event, AEKeyword keyword, T* value, F reader) {
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = AEGetParamDesc(event, keyword, typeWildCard, &desc);
    if (err == noErr)
        err = reader(&desc, value);
    AEDisposeDesc(&desc);
    return err;
}

OSStatus AEGetParamLong(const AppleEvent* event, AEKeyword keyword, SInt32* value) {
    return GetParamWith(event, keyword, value, DescToLong);
}
OSStatus AEGetParamBoolean(const AppleEvent* event, AEKeyword keyword, Boolean* value) {
    return GetParamWith(event, keyword, value, DescToBoolean);
}
OSStatus AEGetParamFSRef(const AppleEvent* event, AEKeyword keyword, FSRef* value) {
    return GetParamWith(event, keyword, value, DescToFSRef);
}
OSStatus AEGetParamPoint(const AppleEvent* event, AEKeyword keyword, Point* value) {
    return GetParamWith(event, keyword, value, DescToPoint);
}

template <class T, class F>
static OSStatus PutParamWith(AppleEvent* event, AEKeyword keyword, T value, F maker) {
    AEDesc desc = {typeNull, nullptr};
    OSStatus err = maker(value, &desc);
    if (err == noErr)
        err = AEPutParamDesc(event, keyword, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSStatus AEPutParamBoolean(AppleEvent* event, AEKeyword keyword, Boolean value) {
    return PutParamWith(event, keyword, value, BooleanToDesc);
}
OSStatus AEPutParamLong(AppleEvent* event, AEKeyword keyword, SInt32 value) {
    return PutParamWith(event, keyword, value, LongToDesc);
}
OSStatus AEPutParamPoint(AppleEvent* event, AEKeyword keyword, Point value) {
    return PutParamWith(event, keyword, value, PointToDesc);
}
OSStatus AEPutParamType(AppleEvent* event, AEKeyword keyword, OSType value) {
    return PutParamWith(event, keyword, value, TypeToDesc);
}
OSStatus AEPutParamTextHandle(AppleEvent* event, AEKeyword keyword, Handle text) {
    return PutParamWith(event, keyword, text, TextHandleToDesc);
}
OSStatus AEPutParamCFString(AppleEvent* event, AEKeyword keyword, CFStringRef string) {
    return PutParamWith(event, keyword, string, CFStringToDesc);
}

// ---- Makers ----

OSStatus BooleanToDesc(Boolean value, AEDesc* desc) {
    UInt8 b = value ? 1 : 0;
    return AECreateDesc(typeBoolean, &b, 1, desc);
}
OSStatus LongToDesc(SInt32 value, AEDesc* desc) {
    return AECreateDesc(typeSInt32, &value, sizeof value, desc);
}
OSStatus TypeToDesc(OSType value, AEDesc* desc) {
    return AECreateDesc(typeType, &value, sizeof value, desc);
}
OSStatus PointToDesc(Point value, AEDesc* desc) {
    return AECreateDesc(typeQDPoint, &value, sizeof value, desc);
}

OSStatus CFStringToDesc(CFStringRef string, AEDesc* desc) {
    CFIndex length = string ? CFStringGetLength(string) : 0;
    std::vector<UniChar> units(static_cast<size_t>(length));
    if (length > 0)
        CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
    return AECreateDesc(typeUnicodeText, units.data(), Size(length * 2), desc);
}

OSStatus CFDataToDesc(CFDataRef data, AEDesc* desc) {
    if (!data)
        return paramErr;
    const UInt8* bytes = CFDataGetBytePtr(data);
    CFIndex length = CFDataGetLength(data);
    if (length > 0 && !bytes)
        return coreFoundationUnknownErr;
    return AECreateDesc(typeData, bytes, Size(length), desc);
}

OSStatus CFBooleanToDesc(CFBooleanRef value, AEDesc* desc) {
    if (!value)
        return paramErr;
    return BooleanToDesc(CFBooleanGetValue(value), desc);
}

OSStatus CFNumberToDesc(CFNumberRef number, AEDesc* desc) {
    if (!number)
        return paramErr;
    if (CFNumberIsFloatType(number)) {
        double v = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &v);
        return AECreateDesc(typeIEEE64BitFloatingPoint, &v, sizeof v, desc);
    }
    if (CFNumberGetByteSize(number) == 8) {
        SInt64 v = 0;
        CFNumberGetValue(number, kCFNumberSInt64Type, &v);
        return AECreateDesc(typeSInt64, &v, sizeof v, desc);
    }
    SInt32 v = 0;
    CFNumberGetValue(number, kCFNumberSInt32Type, &v);
    return LongToDesc(v, desc);
}

OSStatus IconFamilyToDesc(Handle iconFamily, AEDesc* desc) {
    return HandleToDesc(iconFamily, typeIconFamily, desc);
}
OSStatus AliasToDesc(Handle alias, AEDesc* desc) {
    return HandleToDesc(alias, typeAlias, desc);
}
OSStatus PictureToDesc(Handle picture, AEDesc* desc) {
    return HandleToDesc(picture, typePict, desc);
}

// Text handles hold the application text encoding; 'TEXT' holds UTF-8.
OSStatus TextHandleToDesc(Handle text, AEDesc* desc) {
    if (!text || !desc)
        return paramErr;
    SInt8 state = HGetState(text);
    HLockHi(text);
    const CFRef<CFStringRef> string(
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(*text),
                                GetHandleSize(text), GetAppTextEncoding(), false));
    HSetState(text, state);
    if (!string)
        return errAECoercionFail;
    CFIndex length = CFStringGetLength(string);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
    std::vector<UInt8> utf8(size_t(size) + 1);
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, utf8.data(),
                     size, &used);
    return AECreateDesc(typeChar, utf8.data(), Size(used), desc);
}

OSStatus FSRefToDesc(const FSRef* ref, Boolean asFSSpec, AEDesc* desc) {
    if (!ref || !desc)
        return paramErr;
    if (asFSSpec) {
        FSSpec specRec;
        OSStatus err = FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, &specRec, nullptr);
        if (err != noErr)
            return err;
        return AECreateDesc(typeFSS, &specRec, sizeof specRec, desc);
    }
    const CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, ref));
    CFStringRef text = url ? CFURLGetString(url) : nullptr;
    const CFRef<CFDataRef> bytes(text ? CFStringCreateExternalRepresentation(
                                            kCFAllocatorDefault, text, kCFStringEncodingUTF8, 0)
                                      : nullptr);
    if (!bytes)
        return coreFoundationUnknownErr;
    return AECreateDesc(typeFileURL, CFDataGetBytePtr(bytes), CFDataGetLength(bytes), desc);
}

OSStatus FSRefToAliasDesc(const FSRef* ref, AEDesc* desc) {
    if (!ref || !desc)
        return paramErr;
    AliasHandle alias = nullptr;
    OSStatus err = FSNewAlias(nullptr, ref, &alias);
    if (ReportError(err, kModule, __LINE__))
        return err;
    err = AliasToDesc(reinterpret_cast<Handle>(alias), desc);
    DisposeHandle(reinterpret_cast<Handle>(alias));
    return err;
}

// ---- Property-list values ----

namespace {

OSStatus ToValue(const AEDesc* desc, CFPropertyListRef* value, int depth);

OSStatus ListToArray(const AEDesc* desc, CFPropertyListRef* value, int depth) {
    CFRef<CFMutableArrayRef> array(
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    if (!array)
        return coreFoundationUnknownErr;
    OSStatus err = ForEachDescItem(desc, [&](AEKeyword, const AEDesc* item) {
        CFRef<CFPropertyListRef> element;
        OSStatus e = ToValue(item, element.adopt(), depth + 1);
        if (element)
            CFArrayAppendValue(array, element);
        return e;
    });
    if (err != noErr)
        return err;
    *value = array.release();
    return noErr;
}

OSStatus RecordToDictionary(const AEDesc* desc, CFPropertyListRef* value, int depth) {
    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!dict)
        return coreFoundationUnknownErr;
    OSStatus err = ForEachDescItem(desc, [&](AEKeyword keyword, const AEDesc* item) {
        CFStringRef key = KeyForPropertyCode(keyword);
        if (!key)
            return OSStatus(paramErr); // user-defined labels and unknown keywords have no key
        CFRef<CFPropertyListRef> element;
        OSStatus e = ToValue(item, element.adopt(), depth + 1);
        if (element)
            CFDictionarySetValue(dict, key, element);
        return e;
    });
    if (err != noErr)
        return err;
    *value = dict.release();
    return noErr;
}

OSStatus ToValue(const AEDesc* desc, CFPropertyListRef* value, int depth) {
    *value = nullptr;
    if (depth > kPXDescValueMaxDepth)
        return errAECorruptData;
    switch (desc->descriptorType) {
    case typeUnicodeText:
    case typeChar: {
        CFStringRef s = nullptr;
        OSStatus err = DescToCFString(desc, &s);
        *value = s;
        return err;
    }
    case typeData: {
        CFDataRef d = nullptr;
        OSStatus err = DescToCFData(desc, &d);
        *value = d;
        return err;
    }
    case typeAEList:
        return ListToArray(desc, value, depth);
    case typeAERecord:
        return RecordToDictionary(desc, value, depth);
    case typeSInt64:
    case typeSInt32:
    case typeIEEE64BitFloatingPoint: {
        CFNumberRef n = nullptr;
        OSStatus err = DescToCFNumber(desc, &n);
        *value = n;
        return err;
    }
    case typeBoolean: {
        Boolean b = false;
        OSStatus err = DescToBoolean(desc, &b);
        if (err == noErr)
            *value = CFRetain(b ? kCFBooleanTrue : kCFBooleanFalse);
        return err;
    }
    default:
        return paramErr;
    }
}

OSStatus FromValue(CFPropertyListRef value, AEDesc* desc, int depth);

OSStatus ArrayToList(CFArrayRef array, AEDesc* desc, int depth) {
    OSStatus err = AECreateList(nullptr, 0, false, desc);
    CFIndex count = CFArrayGetCount(array);
    for (CFIndex i = 0; err == noErr && i < count; ++i) {
        AEDesc item = {typeNull, nullptr};
        err = FromValue(CFArrayGetValueAtIndex(array, i), &item, depth + 1);
        if (err == noErr)
            err = AEPutDesc(desc, long(i + 1), &item);
        AEDisposeDesc(&item);
    }
    if (err != noErr)
        AEDisposeDesc(desc);
    return err;
}

OSStatus DictionaryToRecord(CFDictionaryRef dict, AEDesc* desc, int depth) {
    CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(keys.size());
    if (count > 0)
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    OSStatus err = AECreateList(nullptr, 0, true, desc);
    for (CFIndex i = 0; err == noErr && i < count; ++i) {
        OSType code = 0;
        if (CFGetTypeID(keys[size_t(i)]) != CFStringGetTypeID() ||
            !PropertyCodeForKey(static_cast<CFStringRef>(keys[size_t(i)]), &code))
            continue; // keys that are no property keys are left out
        AEDesc item = {typeNull, nullptr};
        err = FromValue(values[size_t(i)], &item, depth + 1);
        if (err == noErr)
            err = AEPutKeyDesc(desc, code, &item);
        AEDisposeDesc(&item);
    }
    if (err != noErr)
        AEDisposeDesc(desc);
    return err;
}

OSStatus FromValue(CFPropertyListRef value, AEDesc* desc, int depth) {
    AEInitializeDesc(desc);
    if (!value)
        return paramErr;
    if (depth > kPXDescValueMaxDepth)
        return errAECorruptData;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID())
        return CFStringToDesc(static_cast<CFStringRef>(value), desc);
    if (type == CFDataGetTypeID())
        return CFDataToDesc(static_cast<CFDataRef>(value), desc);
    if (type == CFArrayGetTypeID())
        return ArrayToList(static_cast<CFArrayRef>(value), desc, depth);
    if (type == CFDictionaryGetTypeID())
        return DictionaryToRecord(static_cast<CFDictionaryRef>(value), desc, depth);
    if (type == CFNumberGetTypeID())
        return CFNumberToDesc(static_cast<CFNumberRef>(value), desc);
    if (type == CFBooleanGetTypeID())
        return CFBooleanToDesc(static_cast<CFBooleanRef>(value), desc);
    return paramErr;
}

} // namespace

OSStatus DescToCFValue(const AEDesc* desc, CFPropertyListRef* value) {
    if (!desc || !value)
        return paramErr;
    return ToValue(desc, value, 0);
}

OSStatus CFValueToDesc(CFPropertyListRef value, AEDesc* desc) {
    if (!desc)
        return paramErr;
    return FromValue(value, desc, 0);
}

OSStatus CFValueToDescWrapper(CFPropertyListRef value, AEDesc* desc) {
    return CFValueToDesc(value, desc);
}

CFPropertyListRef CopyDescAsCFValue(const AEDesc* desc) {
    CFPropertyListRef value = nullptr;
    return DescToCFValue(desc, &value) == noErr ? value : nullptr;
}

// ---- Hot keys ----

static OSStatus PStringToTextDesc(ConstStr255Param text, AEDesc* desc) {
    const CFRef<CFStringRef> string(
        CFStringCreateWithPascalString(kCFAllocatorDefault, text, GetAppTextEncoding()));
    if (!string)
        return errAECoercionFail;
    char utf8[1024];
    if (!CFStringGetCString(string, utf8, sizeof utf8, kCFStringEncodingUTF8))
        return errAECoercionFail;
    return AECreateDesc(typeChar, utf8, Size(std::strlen(utf8)), desc);
}

OSStatus HotKeyPropertyToDesc(OSType property, HotKeyChord specRec, AEDesc* desc) {
    if (!desc)
        return paramErr;
    AEInitializeDesc(desc);
    Str255 text;
    switch (property) {
    case FourCC("pHKO"):
        return BooleanToDesc(specRec.option, desc);
    case FourCC("pHKR"):
        return BooleanToDesc(specRec.control, desc);
    case FourCC("pHKC"):
        return BooleanToDesc(specRec.command, desc);
    case FourCC("pHKS"):
        return BooleanToDesc(specRec.shift, desc);
    case FourCC("pHKD"):
        return LongToDesc(SInt32(SInt8(specRec.keyCode)), desc);
    case FourCC("pHKK"): {
        if (specRec.none) {
            const CFRef<CFStringRef> none(CopyIndStringAsCFString(kMainStrings, kNoKeyText));
            if (!none || !CFStringGetPascalString(none, text, 256, GetAppTextEncoding()))
                text[0] = 0;
        } else {
            GetKeyNameText(SInt16(SInt8(specRec.keyCode)), text);
        }
        return PStringToTextDesc(text, desc);
    }
    case FourCC("pHKV"):
        return BooleanToDesc(!specRec.none, desc);
    case FourCC("pHKZ"):
        GetHotKeyText(specRec, text);
        return PStringToTextDesc(text, desc);
    default:
        return errAEEventNotHandled;
    }
}

// ---- The clipboard ----

OSStatus CopyClipboardAsDesc(AEDesc* desc) {
    if (!desc)
        return paramErr;
    const CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
    if (!lists)
        return AECreateList(nullptr, 0, false, desc);
    return CFValueToDesc(lists, desc);
}

// A failure to write the clipboard is returned, not hidden.
OSStatus SetClipboardFromDesc(const AEDesc* desc) {
    CFRef<CFPropertyListRef> value;
    OSStatus err = DescToCFValue(desc, value.adopt());
    if (err != noErr)
        return err;
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        PasteboardRef pasteboard = GetClipboardPasteboard();
        err = pasteboard
                  ? PutFlavorListsOnPasteboard(pasteboard, static_cast<CFArrayRef>(value.get()))
                  : OSStatus(unimpErr);
    }
    return err;
}
