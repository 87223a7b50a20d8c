/*
 * Builds and reads the nested arrays in which clipboard, drag and clipping content is held, an
 * outer array of lists whose entries pair a four-character type with its data. Clipboard and drag
 * content both go through CopyPasteboardFlavorLists, which puts the files first and then the other
 * lists, with file references filtered out on request. The builders for text, URLs and images each
 * fill one list through AppendFlavor, which drops a flavour that could not be made, so a failed
 * conversion costs one entry and not the whole result. The readers look flavours up by type with
 * CopyFlavorData. Nothing is kept between calls, and the caller releases what a Copy function
 * returns.
 */
#include "items/PXFlavorLists.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/images/Images.h"
#include "platform/ui/Clipboard.h"
#include "settings/PXPropertyCodes.h"

#include <string>
#include <vector>

namespace {

// One list naming a file by its URL, as 'furl' holds it.
void AppendFileList(CFMutableArrayRef lists, const std::string& path) {
    // The false says the path is not a directory, so a folder's URL gets no trailing slash here.
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
    // The string belongs to the URL and is not released here. It is percent-escaped, so a space in
    // the path is written as %20. A path that gives no URL leaves bytes empty and adds no list.
    CFStringRef text = url ? CFURLGetString(url) : nullptr;
    const std::string bytes = text ? PXStringUTF8(text) : std::string();
    if (bytes.empty())
        return;
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* values[] = {CFSTR("furl"), data.get()};
    CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                     &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
    const void* entries[] = {flavor.get()};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, entries, 1, &kCFTypeArrayCallBacks));
    // The array retains the list, which retains the flavour and its data, so the local references
    // can all let go on return.
    CFArrayAppendValue(lists, list.get());
}

constexpr OSType kUnicodeTextFlavor = FourCC("utxt");
constexpr OSType kPlainTextFlavor = FourCC("TEXT");
constexpr OSType kStyleRunsFlavor = FourCC("ustl");
constexpr OSType kURLFlavor = FourCC("url ");
// CopyURLTitleFromFlavors looks this type up by its literal, so a change here has to be made there
// too.
constexpr OSType kURLTitleFlavor = FourCC("urln");

// The list's flavours, file references left out unless asked for.
CFArrayRef CopyListWithoutFileReferences(const void* stored, Boolean includeFileReferences) {
    // The entry is untyped, so its type is checked before use, and so are each flavour and its
    // type name below. An entry of the wrong kind is skipped without giving up the rest of the
    // list.
    auto list = static_cast<CFArrayRef>(stored);
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
        return nullptr;
    CFMutableArrayRef kept = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; kept && i < CFArrayGetCount(list); ++i) {
        auto flavor = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        auto type = flavor && CFGetTypeID(flavor) == CFDictionaryGetTypeID()
                        ? static_cast<CFStringRef>(CFDictionaryGetValue(flavor, kPXFlavorTypeKey))
                        : nullptr;
        if (!type || CFGetTypeID(type) != CFStringGetTypeID())
            continue;
        // Flavours are shared with the source list, not copied. If every one is filtered out the
        // result is an empty array, not null, which is why the caller tests the count.
        if (includeFileReferences || !IsFileReferenceFlavor(OSTypeFromCFString(type)))
            CFArrayAppendValue(kept, flavor);
    }
    return kept;
}

// Appends {"Type", "Data"} and releases the data; nothing for null data.
void AppendFlavor(CFMutableArrayRef list, OSType type, CFDataRef owned) {
    // Taking ownership first means the data is released on every path, so callers can pass the
    // result of a Create or Copy call straight in.
    CFRef<CFDataRef> data(owned);
    if (!data)
        return;
    CFRef<CFStringRef> name(CreateCFStringFromOSType(type));
    const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* values[] = {name.get(), data.get()};
    CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                     &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
    if (name && flavor)
        CFArrayAppendValue(list, flavor.get());
}

// The string's UTF-16 units in host order, no byte-order mark.
CFDataRef CopyUTF16Data(CFStringRef string) {
    // The length counts UTF-16 units, not characters. The letter a followed by one character
    // outside the basic plane has length 3 and gives 6 bytes. An empty string gives empty data,
    // not null.
    const CFIndex length = CFStringGetLength(string);
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    if (!data)
        return nullptr;
    CFDataSetLength(data, length * CFIndex(sizeof(UniChar)));
    CFStringGetCharacters(string, CFRangeMake(0, length),
                          reinterpret_cast<UniChar*>(CFDataGetMutableBytePtr(data)));
    return data;
}

// The whole string in the encoding; null for null or when it does not all
// convert.
CFDataRef CopyWholeData(CFStringRef string, CFStringEncoding encoding) {
    return string ? CFStringCreateExternalRepresentation(nullptr, string, encoding, 0) : nullptr;
}

// The longest beginning of the string that converts without loss; null when
// not one character does.
CFDataRef CopyConvertiblePrefix(CFStringRef string, CFStringEncoding encoding) {
    const CFIndex length = CFStringGetLength(string);
    CFIndex bytes = 0;
    // With no buffer this call only measures. The loss byte 0 makes it stop at the first character
    // the encoding lacks, so for "abc" followed by such a character and "d", a single-byte
    // encoding gives converted 3 and bytes 3.
    const CFIndex converted =
        CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &bytes);
    if (converted <= 0 || bytes <= 0)
        return nullptr;
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    if (!data)
        return nullptr;
    CFDataSetLength(data, bytes);
    // Only the measured range is converted, so the output fills the buffer exactly.
    CFStringGetBytes(string, CFRangeMake(0, converted), encoding, 0, false,
                     CFDataGetMutableBytePtr(data), bytes, nullptr);
    return data;
}

// The object's style runs flattened, unless every run has the plain style
// (no attributes); null then or when they cannot be read.
CFDataRef CopyStyleRunsUnlessPlain(TXNObject text) {
    ItemCount count = 0;
    if (TXNCountRunsInRange(text, kTXNStartOffset, kTXNEndOffset, &count) != noErr || count == 0)
        return nullptr;
    std::vector<ATSUStyleRunInfo> runs;
    std::vector<ATSUStyle> styles;
    ATSUStyle plain = nullptr;
    ATSUCreateStyle(&plain);
    bool styled = false;
    // Every run is read even after a styled one is found, since the flattened stream needs them
    // all. Runs covering offsets 0 to 5 and 5 to 9 are stored as {5, 0} and {4, 1}, a length and
    // an index into styles, with one style kept per run.
    for (ItemCount i = 0; i < count; ++i) {
        TXNOffset start = 0, end = 0;
        TXNTypeRunAttributes tag = kTXNATSUIStyle;
        TXNTypeAttributes attributes{kTXNATSUIStyle, sizeof(ATSUStyle), {nullptr}};
        if (TXNGetIndexedRunInfoFromRange(text, i, kTXNStartOffset, kTXNEndOffset, &start, &end,
                                          &tag, 1, &attributes) != noErr)
            break;
        // Starts as true so that a comparison which fails to set it counts the run as plain.
        Boolean same = true;
        ATSUStyleIsEqual(attributes.data.atsuStyle, plain, &same);
        styled = styled || !same;
        runs.push_back({end - start, UInt32(styles.size())});
        styles.push_back(attributes.data.atsuStyle);
    }
    CFDataRef data = nullptr;
    ByteCount size = 0;
    // An early break leaves fewer runs than count, and then nothing is flattened, because a
    // partial list would not cover the text. The first flatten call has no buffer and only yields
    // the size; the second fills one of that size.
    if (styled && runs.size() == count &&
        ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, runs.size(), runs.data(),
                                     styles.size(), styles.data(), 0, nullptr, &size) == noErr) {
        std::vector<UInt8> bytes(size);
        if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText, 0, runs.size(),
                                         runs.data(), styles.size(), styles.data(), size,
                                         bytes.data(), &size) == noErr)
            data = CFDataCreate(nullptr, bytes.data(), CFIndex(size));
    }
    // The styles read from the runs are owned here and are disposed of on success and failure
    // alike, but only after flattening, which still uses them.
    for (ATSUStyle style : styles)
        ATSUDisposeStyle(style);
    ATSUDisposeStyle(plain);
    return data;
}

// The text of a name flavour: UTF-16 or the application encoding; null for
// empty data.
CFStringRef CopyNameFlavorText(CFDataRef data, bool utf16) {
    const CFIndex length = CFDataGetLength(data);
    if (length == 0)
        return nullptr;
    if (utf16)
        return CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(CFDataGetBytePtr(data)), length / 2);
    return CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), length, GetAppTextEncoding(),
                                   false);
}

// The clipping name of one item: its first name flavour decides.
CFStringRef CopyItemClippingName(CFArrayRef item) {
    static const struct {
        OSType type;
        bool utf16;
    } kNames[] = {{FourCC("ucln"), true},
                  {FourCC("uclf"), true},
                  {FourCC("clnm"), false},
                  {FourCC("clfn"), false}};
    // The order is the priority, with the UTF-16 names before those in the application encoding.
    // The first flavour present settles the result even when its data is empty: an empty 'ucln'
    // gives null although a 'clnm' follows.
    for (const auto& name : kNames)
        if (CFRef<CFDataRef> data{CopyFlavorData(item, name.type)})
            return CopyNameFlavorText(data, name.utf16);
    return nullptr;
}

} // namespace

// The 'furl' type is not among these, so lists made by AppendFileList keep their file whatever
// includeFileReferences says.
Boolean IsFileReferenceFlavor(OSType type) {
    return type == FourCC("phfs") || type == FourCC("fssP") || type == FourCC("hfs ");
}

CFArrayRef CopyPasteboardFlavorLists(const PXDropData& offered, Boolean includeFileReferences) {
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!lists)
        return nullptr;
    for (const std::string& file : offered.files)
        AppendFileList(lists, file);
    const CFArrayRef other = offered.flavorLists.get();
    for (CFIndex i = 0; other && i < CFArrayGetCount(other); ++i) {
        CFRef<CFArrayRef> list(
            CopyListWithoutFileReferences(CFArrayGetValueAtIndex(other, i), includeFileReferences));
        // A list left empty by the filter is dropped, so positions in the result can differ from
        // those in the offered lists.
        if (list && CFArrayGetCount(list) > 0)
            CFArrayAppendValue(lists, list.get());
    }
    return CFArrayGetCount(lists) > 0 ? lists.release() : nullptr;
}

CFArrayRef CopyClipboardFlavorLists(Boolean includeFileReferences) {
    PXDropData data;
    if (PXCopyClipboardData(&data) != noErr)
        return nullptr;
    return CopyPasteboardFlavorLists(data, includeFileReferences);
}

CFArrayRef CopyDragFlavorLists(const PXDropData* drag, Boolean includeFileReferences) {
    return drag ? CopyPasteboardFlavorLists(*drag, includeFileReferences) : nullptr;
}

CFArrayRef CopyFlavorListsFromTextObject(TXNObject text) {
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!list)
        return nullptr;
    CFRef<CFStringRef> string(text ? TXNCopyText(text) : nullptr);
    if (string) {
        // Richest plain form first: 'utxt' holds the whole text, while 'TEXT' may hold only its
        // beginning and is absent if not even the first character converts.
        AppendFlavor(list, kUnicodeTextFlavor, CopyUTF16Data(string));
        AppendFlavor(list, kPlainTextFlavor, CopyConvertiblePrefix(string, GetAppTextEncoding()));
        AppendFlavor(list, kStyleRunsFlavor, CopyStyleRunsUnlessPlain(text));
    }
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

CFArrayRef CopyFlavorListsForURL(CFStringRef url, CFStringRef title) {
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!list)
        return nullptr;
    AppendFlavor(list, kURLTitleFlavor, CopyWholeData(title, kCFStringEncodingUTF8));
    AppendFlavor(list, kURLFlavor, CopyWholeData(url, kCFStringEncodingUTF8));
    // CopyWholeData accepts a null string but CopyUTF16Data does not, hence the test here.
    AppendFlavor(list, kUnicodeTextFlavor, url ? CopyUTF16Data(url) : nullptr);
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

CFArrayRef CopyFlavorListsForImage(CGImageRef image) {
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!list)
        return nullptr;
    // AppendFlavor takes over the image data and skips a null result, so one format can fail
    // without losing the other.
    AppendFlavor(list, FourCC("TIFF"), PXImageDataCreate(image, "tiff"));
    AppendFlavor(list, FourCC("PNGf"), PXImageDataCreate(image, "png"));
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

Boolean GetFSRefFromFlavors(CFArrayRef flavorLists, FSRef* file) {
    CFRef<CFDataRef> data(CopyFlavorData(flavorLists, FourCC("furl")));
    if (!data || CFDataGetLength(data) == 0 || !file)
        return false;
    CFRef<CFStringRef> text(CFStringCreateWithBytes(
        nullptr, CFDataGetBytePtr(data), CFDataGetLength(data), GetAppTextEncoding(), false));
    CFRef<CFURLRef> url(text ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr);
    // An FSRef can only stand for an existing item, so a well-formed URL to a deleted file also
    // gives false.
    return url && CFURLGetFSRef(url, file);
}

Boolean FlavorListHasMediaFlavor(CFArrayRef flavorLists) {
    static const OSType kMedia[] = {FourCC("PDF "), FourCC("GIFf"), FourCC("8BPS"), FourCC("EPS "),
                                    FourCC("JPEG"), FourCC("MooV"), FourCC("TIFF"), FourCC("PICT"),
                                    FourCC("PNGf"), FourCC("icns"), FourCC("snd ")};
    // Only presence counts: a media flavour with empty data still gives true.
    for (OSType type : kMedia)
        if (CFRef<CFDataRef> data{CopyFlavorData(flavorLists, type)})
            return true;
    return false;
}

CFDataRef CopyDragFlavorData(const PXDropData* drag, CFIndex item, OSType type) {
    // The item index counts the built lists, files first. With two files and one text item
    // offered, and a list made for each, the text is item 2.
    CFRef<CFArrayRef> lists(CopyDragFlavorLists(drag, false));
    if (!lists || item < 0 || item >= CFArrayGetCount(lists))
        return nullptr;
    const void* one[] = {CFArrayGetValueAtIndex(lists, item)};
    // CopyFlavorData takes an array of lists and reads the first, so the chosen list is wrapped in
    // an array of its own.
    CFRef<CFArrayRef> itemLists(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    return itemLists ? CopyFlavorData(itemLists, type) : nullptr;
}

CFStringRef CopyDragClippingName(const PXDropData* drag) {
    CFRef<CFArrayRef> lists(CopyDragFlavorLists(drag, false));
    for (CFIndex i = 0; lists && i < CFArrayGetCount(lists); ++i) {
        const void* one[] = {CFArrayGetValueAtIndex(lists, i)};
        CFRef<CFArrayRef> item(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
        // An item whose name flavour is empty or cannot be decoded gives null, and the search goes
        // on to the next item.
        if (CFStringRef name = CopyItemClippingName(item))
            return name;
    }
    return nullptr;
}

CFStringRef CopyURLTitleFromFlavors(CFArrayRef flavorLists) {
    CFRef<CFDataRef> name(CopyFlavorData(flavorLists, FourCC("urln")));
    // An empty 'urln', or one that is not valid UTF-8, falls through to 'URLD' instead of ending
    // the search.
    if (name && CFDataGetLength(name) > 0) {
        CFStringRef s =
            CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(name),
                                    CFDataGetLength(name), kCFStringEncodingUTF8, false);
        if (s)
            return s;
    }
    CFRef<CFDataRef> urld(CopyFlavorData(flavorLists, FourCC("URLD")));
    if (!urld)
        return nullptr;
    const UInt8* p = CFDataGetBytePtr(urld);
    CFIndex n = CFDataGetLength(urld);
    for (CFIndex i = 0; i < n; i++) {
        if (p[i] != '\r')
            continue;
        CFIndex len = n - i - 1;
        if (len <= 0)
            return nullptr;
        if (len > 255)
            len = 255;
        return CFStringCreateWithBytes(kCFAllocatorDefault, p + i + 1, len, GetAppTextEncoding(),
                                       false);
    }
    return nullptr;
}
