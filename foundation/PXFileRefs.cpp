// File references and flavour lists.
#include "foundation/PXFileRefs.h"

#include "foundation/PXFileNames.h"
#include "foundation/PXFolders.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "items/PXFlavorLists.h"
#include "items/PXItemDescriptions.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"

#include <cstring>

namespace {

bool IsString(CFTypeRef v) {
    return v && CFGetTypeID(v) == CFStringGetTypeID();
}
bool IsData(CFTypeRef v) {
    return v && CFGetTypeID(v) == CFDataGetTypeID();
}
bool IsDictionary(CFTypeRef v) {
    return v && CFGetTypeID(v) == CFDictionaryGetTypeID();
}
bool IsArray(CFTypeRef v) {
    return v && CFGetTypeID(v) == CFArrayGetTypeID();
}

// A file URL string to a valid reference.
bool ResolveURLString(CFStringRef s, FSRef* ref) {
    CFRef<CFURLRef> url(CFURLCreateWithString(kCFAllocatorDefault, s, nullptr));
    FSRef found;
    if (!url || !CFURLGetFSRef(url, &found) || !FSIsFSRefValid(&found))
        return false;
    *ref = found;
    return true;
}

// Alias data (plain or compressed) to a reference, never asking the user.
bool ResolveAliasData(CFDataRef data, FSRef* ref) {
    Handle h = CopyHandleFromCFData(data);
    if (!h)
        return false;
    FSRef found;
    Boolean changed = false;
    OSErr err = FSResolveAliasWithMountFlags(nullptr, reinterpret_cast<AliasHandle>(h), &found,
                                             &changed, kResolveAliasFileNoUI);
    DisposeHandle(h);
    if (err)
        return false;
    *ref = found;
    return true;
}

void ReferenceParts(FileReference r, CFStringRef* url, CFDataRef* alias) {
    *url = nullptr;
    *alias = nullptr;
    if (IsString(r)) {
        *url = static_cast<CFStringRef>(r);
    } else if (IsDictionary(r)) {
        auto d = static_cast<CFDictionaryRef>(r);
        CFTypeRef u = CFDictionaryGetValue(d, kPXFileRefURLKey);
        CFTypeRef a = CFDictionaryGetValue(d, kPXFileRefAliasKey);
        *url = IsString(u) ? static_cast<CFStringRef>(u) : nullptr;
        *alias = IsData(a) ? static_cast<CFDataRef>(a) : nullptr;
    }
}

bool EqualData(CFDataRef a, CFDataRef b) {
    CFIndex n = CFDataGetLength(a);
    return n == CFDataGetLength(b) &&
           std::memcmp(CFDataGetBytePtr(a), CFDataGetBytePtr(b), size_t(n)) == 0;
}

// The first flavour list of an array of them, or null.
CFArrayRef FirstList(CFArrayRef lists) {
    if (!IsArray(lists) || CFArrayGetCount(lists) == 0)
        return nullptr;
    CFTypeRef first = CFArrayGetValueAtIndex(lists, 0);
    return IsArray(first) ? static_cast<CFArrayRef>(first) : nullptr;
}

CFDictionaryRef FlavorAt(CFArrayRef list, CFIndex i) {
    CFTypeRef f = CFArrayGetValueAtIndex(list, i);
    return IsDictionary(f) ? static_cast<CFDictionaryRef>(f) : nullptr;
}

CFStringRef TypeOf(CFDictionaryRef flavor) {
    CFTypeRef t = flavor ? CFDictionaryGetValue(flavor, kPXFlavorTypeKey) : nullptr;
    return IsString(t) ? static_cast<CFStringRef>(t) : nullptr;
}

CFDataRef DataOf(CFDictionaryRef flavor) {
    CFTypeRef d = flavor ? CFDictionaryGetValue(flavor, kPXFlavorDataKey) : nullptr;
    return IsData(d) ? static_cast<CFDataRef>(d) : nullptr;
}

bool IsTextType(OSType t) {
    return t == FourCC("utxt") || t == FourCC("TEXT");
}

CFStringRef TextFromData(CFDataRef data, bool unicode) {
    if (unicode)
        return CFStringCreateWithCharacters(
            kCFAllocatorDefault, reinterpret_cast<const UniChar*>(CFDataGetBytePtr(data)),
            CFDataGetLength(data) / 2);
    return CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(data),
                                   CFDataGetLength(data), GetAppTextEncoding(), false);
}

} // namespace

// ---- File references ----
CFMutableDictionaryRef CreateFileReference(const FSRef* ref) {
    if (!ref)
        return nullptr;
    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!dict)
        return nullptr;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, ref));
    if (url && CFURLGetString(url))
        CFDictionarySetValue(dict, kPXFileRefURLKey, CFURLGetString(url));
    AliasHandle alias = nullptr;
    if (FSNewAlias(nullptr, ref, &alias) == noErr && alias) {
        CFRef<CFDataRef> data(CopyCFDataFromHandle(reinterpret_cast<Handle>(alias)));
        if (data)
            CFDictionarySetValue(dict, kPXFileRefAliasKey, data);
        DisposeHandle(reinterpret_cast<Handle>(alias));
    }
    if (CFDictionaryGetCount(dict) == 0)
        return nullptr;
    return dict.release();
}

Boolean ResolveFileReference(FileReference reference, FSRef* ref) {
    if (!reference || !ref)
        return false;
    if (IsString(reference))
        return ResolveURLString(static_cast<CFStringRef>(reference), ref);
    if (!IsDictionary(reference))
        return false;
    CFStringRef url;
    CFDataRef alias;
    ReferenceParts(reference, &url, &alias);
    if (url && ResolveURLString(url, ref))
        return true;
    return alias && ResolveAliasData(alias, ref);
}

Boolean EqualFileReferences(FileReference a, FileReference b) {
    if (!a || !b)
        return false;
    CFStringRef urlA, urlB;
    CFDataRef aliasA, aliasB;
    ReferenceParts(a, &urlA, &aliasA);
    ReferenceParts(b, &urlB, &aliasB);
    if (urlA && urlB && CFEqual(urlA, urlB))
        return true;
    if (!aliasA || !aliasB)
        return false;
    if (EqualData(aliasA, aliasB))
        return true;
    FSRef ra, rb;
    return ResolveAliasData(aliasA, &ra) && ResolveAliasData(aliasB, &rb) &&
           FSCompareFSRefs(&ra, &rb) == noErr;
}

Boolean IsSameItemDescription(CFDictionaryRef a, CFDictionaryRef b) {
    if (!a || !b)
        return false;
    CFRef<CFMutableDictionaryRef> ra(CopyFileRefDictFromDescription(a));
    CFRef<CFMutableDictionaryRef> rb(CopyFileRefDictFromDescription(b));
    return ra && rb && EqualFileReferences(ra.get(), rb.get());
}

CFStringRef CopyFileReferenceName(FileReference reference) {
    CFStringRef url;
    CFDataRef alias;
    ReferenceParts(reference, &url, &alias);
    if (!alias)
        return nullptr;
    Handle h = CopyHandleFromCFData(alias);
    if (!h)
        return nullptr;
    HFSUniStr255 name;
    OSStatus err = FSCopyAliasInfo(reinterpret_cast<AliasHandle>(h), &name, nullptr, nullptr,
                                   nullptr, nullptr);
    DisposeHandle(h);
    if (err || name.length == 0)
        return nullptr;
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
    if (s)
        RemoveDotApp(&s);
    return s;
}

// ---- Flavour lists ----
UInt32 GetFlavorListDataSize(CFArrayRef lists) {
    CFArrayRef list = FirstList(lists);
    UInt64 total = 0;
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); i++)
        if (CFDataRef d = DataOf(FlavorAt(list, i)))
            total += UInt64(CFDataGetLength(d));
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : UInt32(total);
}

CFDataRef CopyFlavorData(CFArrayRef lists, OSType type) {
    CFArrayRef list = FirstList(lists);
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); i++) {
        CFDictionaryRef f = FlavorAt(list, i);
        CFStringRef t = TypeOf(f);
        CFDataRef d = DataOf(f);
        if (t && d && OSTypeFromCFString(t) == type) {
            CFRetain(d);
            return d;
        }
    }
    return nullptr;
}

static bool HasFlavorData(CFArrayRef lists, OSType type) {
    return CFRef<CFDataRef>(CopyFlavorData(lists, type)) != nullptr;
}

Boolean FlavorListHasImage(CFArrayRef lists) {
    static const OSType kTypes[] = {FourCC("JPEG"), FourCC("PNGf"), FourCC("PDF "), FourCC("TIFF"),
                                    FourCC("GIFf"), FourCC("EPS "), FourCC("icns"), FourCC("PICT")};
    for (OSType t : kTypes)
        if (HasFlavorData(lists, t))
            return true;
    return false;
}

Boolean FlavorListHasSound(CFArrayRef lists) {
    return HasFlavorData(lists, FourCC("snd "));
}
Boolean FlavorListHasMovie(CFArrayRef lists) {
    return HasFlavorData(lists, FourCC("moov"));
}

Boolean FlavorListHasTextAndOtherFlavors(CFArrayRef lists) {
    CFArrayRef list = FirstList(lists);
    bool text = false, other = false;
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); i++) {
        CFStringRef t = TypeOf(FlavorAt(list, i));
        if (!t)
            continue;
        (IsTextType(OSTypeFromCFString(t)) ? text : other) = true;
    }
    return text && other;
}

CFMutableArrayRef CopyTextOnlyFlavorLists(CFArrayRef lists) {
    CFMutableArrayRef out = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (!out || !IsArray(lists))
        return out;
    for (CFIndex i = 0; i < CFArrayGetCount(lists); i++) {
        CFTypeRef element = CFArrayGetValueAtIndex(lists, i);
        if (!IsArray(element))
            continue;
        auto list = static_cast<CFArrayRef>(element);
        CFRef<CFMutableArrayRef> reduced(
            CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
        for (CFIndex k = 0; k < CFArrayGetCount(list); k++) {
            CFDictionaryRef f = FlavorAt(list, k);
            CFStringRef t = TypeOf(f);
            if (t && IsTextType(OSTypeFromCFString(t)))
                CFArrayAppendValue(reduced, f);
        }
        CFArrayAppendValue(out, reduced.get());
    }
    return out;
}

CFStringRef CopyTextFromFlavorLists(CFArrayRef lists, Boolean* isUnicode) {
    if (isUnicode)
        *isUnicode = false;
    CFRef<CFDataRef> utxt(CopyFlavorData(lists, FourCC("utxt")));
    if (utxt) {
        CFRef<CFStringRef> s(TextFromData(utxt, true));
        if (s && CFStringGetLength(s) > 0) {
            if (isUnicode)
                *isUnicode = true;
            return s.release();
        }
    }
    CFRef<CFDataRef> text(CopyFlavorData(lists, FourCC("TEXT")));
    return text ? TextFromData(text, false) : nullptr;
}

CFStringRef CopyClipboardText() {
    CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
    return lists ? CopyTextFromFlavorLists(lists, nullptr) : nullptr;
}

Boolean FlavorListContainsURL(CFArrayRef lists) {
    CFArrayRef list = FirstList(lists);
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); i++) {
        CFDictionaryRef f = FlavorAt(list, i);
        CFStringRef t = TypeOf(f);
        CFDataRef d = DataOf(f);
        if (!t || !d)
            continue;
        OSType type = OSTypeFromCFString(t);
        bool unicode = type == FourCC("utxt");
        if (!unicode && type != FourCC("url ") && type != FourCC("TEXT"))
            continue;
        CFRef<CFStringRef> s(TextFromData(d, unicode));
        if (s && LooksLikeURL(s))
            return true;
    }
    return false;
}

CFStringRef CopyFlavorTypeDisplayName(OSType type) {
    struct Row {
        OSType type;
        SInt16 item;
        const char* text;
    };
    static const Row kRows[] = {
        {FourCC("TEXT"), 2, "Text"},
        {FourCC("utxt"), 3, "Unicode text"},
        {FourCC("RTF "), 4, "Rich text"},
        {FourCC("PICT"), 5, "PICT picture"},
        {FourCC("TIFF"), 6, "TIFF picture"},
        {FourCC("JPEG"), 7, "JPEG picture"},
        {FourCC("PNG "), 8, "PNG picture"},
        {FourCC("GIFf"), 9, "GIF picture"},
        {FourCC("EPS "), 10, "EPS picture"},
        {FourCC("icns"), 11, "Icon"},
        {FourCC("moov"), 12, "Movie"},
        {FourCC("snd "), 13, "Sound"},
        {FourCC("styl"), 14, "Text styles"},
        {FourCC("ustl"), 15, "Unicode text styles"},
        {FourCC("PDF "), 16, "PDF document"},
        {FourCC("url "), 18, "Web address"},
        {FourCC("urln"), 19, "Web address name"},
    };
    for (const Row& r : kRows)
        if (r.type == type)
            return PXCopyStringOrDefault(kPXFlavorNamesStringList, r.item, r.text);
    CFRef<CFStringRef> code(CreateCFStringFromOSType(type));
    CFRef<CFStringRef> templ(
        PXCopyStringOrDefault(kPXFlavorNamesStringList, kPXStrFlavorOther, "\u201C^0\u201D data"));
    return code && templ ? CreateStringWithParam(code, templ) : nullptr;
}

CFMutableStringRef CopyFlavorTypesDescription(CFArrayRef lists) {
    CFMutableStringRef out = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (!out)
        return nullptr;
    if (IsArray(lists) && CFArrayGetCount(lists) > 0 && !IsArray(CFArrayGetValueAtIndex(lists, 0)))
        return out; // no first list: nothing to describe
    CFArrayRef list = FirstList(lists);
    if (!list || CFArrayGetCount(list) == 0) {
        CFRef<CFStringRef> empty(
            PXCopyStringOrDefault(kPXFlavorNamesStringList, kPXStrFlavorListEmpty, "No data"));
        CFStringAppend(out, empty);
        return out;
    }
    for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
        CFStringRef t = TypeOf(FlavorAt(list, i));
        if (!t)
            continue;
        if (i > 0)
            CFStringAppend(out, CFSTR(", "));
        CFRef<CFStringRef> name(CopyFlavorTypeDisplayName(OSTypeFromCFString(t)));
        CFStringAppend(out, name ? name.get() : t);
    }
    return out;
}

Handle CopyAliasFromFlavors(CFArrayRef lists) {
    CFRef<CFDataRef> data(CopyFlavorData(lists, FourCC("alis")));
    return data ? CopyHandleFromCFData(data) : nullptr;
}

CFStringRef CopyClippingNameFromFlavors(CFArrayRef lists) {
    if (CFStringRef title = CopyURLTitleFromFlavors(lists))
        return title;
    CFRef<CFStringRef> text(CopyTextFromFlavorLists(lists, nullptr));
    if (text) {
        UniChar name[31];
        CFIndex n = 0;
        bool space = false;
        for (CFIndex i = 0; i < CFStringGetLength(text) && n < 31; i++) {
            UniChar c = CFStringGetCharacterAtIndex(text, i);
            if (c <= ' ' || c == 127) {
                space = n > 0;
                continue;
            }
            if (space && n < 31)
                name[n++] = ' ';
            space = false;
            if (n < 31)
                name[n++] = c;
        }
        if (space && n < 31)
            name[n++] = ' ';
        if (n > 0)
            return CFStringCreateWithCharacters(kCFAllocatorDefault, name, n);
    }
    if (FlavorListHasMovie(lists))
        return PXCopyStringOrDefault(kPXMainStringList, kPXStrMovieClipping, "Movie clipping");
    if (FlavorListHasImage(lists))
        return PXCopyStringOrDefault(kPXMainStringList, kPXStrPictureClipping, "Picture clipping");
    if (FlavorListHasSound(lists))
        return PXCopyStringOrDefault(kPXMainStringList, kPXStrSoundClipping, "Sound clipping");
    return PXCopyStringOrDefault(kPXMainStringList, kPXStrOtherClipping, "Clipping");
}

// ---- Other ----
Boolean IsClipboardEmpty() {
    CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(true));
    return !lists || CFArrayGetCount(lists) == 0;
}
