#include "foundation/PXFileNames.h"

#include "platform/cf/CFRef.h"

#include <initializer_list>

namespace {

enum LetterCase { kLowerCaseOnly, kAnyCase };

UniChar AsciiLower(UniChar c) {
    return (c >= 'A' && c <= 'Z') ? UniChar(c + ('a' - 'A')) : c;
}

// The name ends in the extension (its dot included) and at least one
// character precedes the dot. Extensions are given in lower case.
bool EndsWith(const HFSUniStr255* name, const char* extension, LetterCase letters) {
    if (!name)
        return false;
    size_t n = name->length > 255 ? 255 : name->length;
    size_t e = 0;
    while (extension[e])
        e++;
    if (n <= e)
        return false;
    const UniChar* tail = name->unicode + (n - e);
    for (size_t i = 0; i < e; i++) {
        UniChar c = letters == kAnyCase ? AsciiLower(tail[i]) : tail[i];
        if (c != UniChar(UInt8(extension[i])))
            return false;
    }
    return true;
}

bool EndsWithAny(const HFSUniStr255* name, std::initializer_list<const char*> extensions,
                 LetterCase letters) {
    for (const char* extension : extensions)
        if (EndsWith(name, extension, letters))
            return true;
    return false;
}

CFIndex Length(CFStringRef s) {
    return s ? CFStringGetLength(s) : 0;
}

} // namespace

Boolean NameHasAppExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".app", kLowerCaseOnly);
}

Boolean NameHasPackageExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".app", ".pkg", ".rtfd", ".kext", ".bundle"}, kLowerCaseOnly);
}

Boolean NameHasPDFExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".pdf", kAnyCase);
}

Boolean NameHasIcnsExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".icns", kAnyCase);
}

Boolean NameHasPNGExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".png", kAnyCase);
}

Boolean NameHasJPGExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".jpg", kAnyCase);
}

Boolean NameHasHTMLExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".html", ".htm"}, kAnyCase);
}

Boolean NameHasRTFExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".rtfd", ".rtf"}, kAnyCase);
}

Boolean NameHasOfficeExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".xlsx", ".docx", ".xls", ".doc"}, kAnyCase);
}

Boolean NameHasRawPhotoExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".nef", ".crw"}, kAnyCase);
}

Boolean NameHasScriptBundleExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".scptd", kAnyCase);
}

Boolean NameHasSavedSearchExtension(const HFSUniStr255* name) {
    return EndsWith(name, ".savedsearch", kAnyCase);
}

Boolean NameHasClippingExtension(const HFSUniStr255* name) {
    return EndsWithAny(name, {".pictclipping", ".textclipping", ".sndclipping", ".clipping"},
                       kAnyCase);
}

Boolean NameHasInternetLocationExtension(const HFSUniStr255* name) {
    return EndsWithAny(name,
                       {".mailloc", ".inetloc", ".fileloc", ".newsloc", ".webloc", ".ftploc",
                        ".afploc", ".nslloc", ".atloc"},
                       kAnyCase);
}

Boolean NameHasPlainTextExtension(const HFSUniStr255* name) {
    return EndsWithAny(name,
                       {".strings", ".plist", ".txt", ".log", ".xml", ".cpp", ".cp", ".sh", ".c",
                        ".p", ".h", ".m", ".r"},
                       kAnyCase);
}

Boolean NameContainsPeriod(const HFSUniStr255* name) {
    if (!name)
        return false;
    for (UInt16 i = 0; i < name->length && i < 255; i++)
        if (name->unicode[i] == '.')
            return true;
    return false;
}

Boolean PXFindNameExtension(const UniChar* name, UniCharCount length, UniCharCount* start) {
    if (!name || length < 3)
        return false;
    UniCharCount dot = length;
    while (dot > 0 && name[dot - 1] != '.') {
        if (name[dot - 1] == ' ')
            return false; // text after the last dot holds a space: no extension
        dot--;
    }
    // dot is now the index just after the last '.', or 0 when there is none.
    if (dot <= 1 || dot >= length)
        return false;
    if (start)
        *start = dot;
    return true;
}

CFStringRef CopyNameExtension(const HFSUniStr255* name) {
    if (!name)
        return nullptr;
    UniCharCount length = name->length > 255 ? 255 : name->length;
    UniCharCount start = 0;
    if (!PXFindNameExtension(name->unicode, length, &start) || start == 0 || start >= length)
        return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode + start,
                                        CFIndex(length - start));
}

CFStringRef CopyFileNameWithoutExtension(CFStringRef name) {
    if (!name)
        return nullptr;
    CFIndex length = CFStringGetLength(name);
    if (length >= 1 && length <= 255) {
        UniChar chars[255];
        CFStringGetCharacters(name, CFRangeMake(0, length), chars);
        UniCharCount p = 0;
        if (PXFindNameExtension(chars, UniCharCount(length), &p) && p > 0 && CFIndex(p) < length)
            return CFStringCreateWithSubstring(kCFAllocatorDefault, name,
                                               CFRangeMake(0, CFIndex(p) - 1));
    }
    return CFStringCreateCopy(kCFAllocatorDefault, name);
}

void RemoveDotApp(CFStringRef* name) {
    if (!name || !*name)
        return;
    CFIndex length = CFStringGetLength(*name);
    if (length < 6 || !CFStringHasSuffix(*name, CFSTR(".app")))
        return;
    CFStringRef shorter =
        CFStringCreateWithSubstring(kCFAllocatorDefault, *name, CFRangeMake(0, length - 4));
    if (!shorter)
        return;
    // The caller's reference is given over to the holder and replaced.
    const CFRef<CFStringRef> old(std::exchange(*name, shorter));
}

void AppendStringWithinLength(CFMutableStringRef base, CFStringRef suffix, CFIndex maximum) {
    if (!base || !suffix)
        return;
    CFIndex baseLength = Length(base), suffixLength = Length(suffix);
    if (baseLength + suffixLength <= maximum) {
        CFStringAppend(base, suffix);
    } else if (suffixLength < maximum) {
        CFIndex keep = maximum - suffixLength;
        // Never cut between the two halves of a character outside the BMP.
        const UniChar last = keep > 0 ? CFStringGetCharacterAtIndex(base, keep - 1) : 0;
        if (last >= 0xD800 && last <= 0xDBFF)
            keep--;
        CFStringDelete(base, CFRangeMake(keep, baseLength - keep));
        CFStringAppend(base, suffix);
    }
}
