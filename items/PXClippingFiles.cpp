/*
 * Recognises clipping and location files, reads them into flavour lists, and makes icon families
 * from pictures. Reading tries link text, then the resource fork, then a property list, and each
 * way gives the same shape: an array of lists of dictionaries with a type and its data.
 * Recognition goes by type and creator codes or by the path's ending, and a .desktop file must
 * also yield an address. Both icon makers draw into a cleared bitmap of 128 by 128 pixels and
 * finish in FamilyOfBitmap.
 */
#include "items/PXClippingFiles.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingResources.h"
#include "items/PXFlavorLists.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/launch/Launch.h"
#include "platform/resources/ResourceManager.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXImageSources.h"

#include <string>
#include <strings.h>

namespace {

// Ignores case. The path must be longer than the ending, which also keeps the offset from falling
// below zero: for "/a/Note.URL" and ".url" the comparison starts at 11 - 4 = 7.
bool EndsWithAny(const std::string& path, std::initializer_list<const char*> endings) {
    for (const char* ending : endings) {
        const size_t n = std::char_traits<char>::length(ending);
        if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, ending) == 0)
            return true;
    }
    return false;
}

// A file whose kind cannot be found out counts as a folder, so the callers turn it down.
bool IsFolder(const FSRef* file) {
    Boolean folder = false;
    return FSIsDirectory(file, &folder) != noErr || folder;
}

// {"Type": type, "Data": data} of a flavour list.
CFDictionaryRef NewFlavor(CFStringRef type, CFDataRef data) {
    // The dictionary retains both values through its callbacks, so neither may be null and the
    // caller keeps its own references.
    const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* values[] = {type, data};
    return CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// The usable flavours of one stored list: a four-character type and data.
CFMutableArrayRef CopyUsableFlavors(CFTypeRef stored, Boolean includeFileReferences) {
    // What a file holds can be any property list type, so each value's type is checked before it
    // is used as an array, dictionary, string or data.
    if (!stored || CFGetTypeID(stored) != CFArrayGetTypeID())
        return nullptr;
    auto list = static_cast<CFArrayRef>(stored);
    CFMutableArrayRef kept = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; kept && i < CFArrayGetCount(list); ++i) {
        CFTypeRef flavor = CFArrayGetValueAtIndex(list, i);
        if (!flavor || CFGetTypeID(flavor) != CFDictionaryGetTypeID())
            continue;
        auto type = static_cast<CFStringRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(flavor), kPXFlavorTypeKey));
        auto data = static_cast<CFDataRef>(
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(flavor), kPXFlavorDataKey));
        // The null tests come first, as CFGetTypeID must not be given null. The length of four is
        // needed because the string is turned into a four-character code below.
        if (!type || CFGetTypeID(type) != CFStringGetTypeID() || CFStringGetLength(type) != 4 ||
            !data || CFGetTypeID(data) != CFDataGetTypeID())
            continue;
        if (!includeFileReferences && IsFileReferenceFlavor(OSTypeFromCFString(type)))
            continue;
        // A new dictionary is made with just the two keys, so anything else stored with the
        // flavour is dropped.
        CFRef<CFDictionaryRef> copy(NewFlavor(type, data));
        if (copy)
            CFArrayAppendValue(kept, copy.get());
    }
    return kept;
}

CFArrayRef CopyClippingLists(CFArrayRef stored, Boolean includeFileReferences) {
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFIndex i = 0; lists && i < CFArrayGetCount(stored); ++i) {
        CFRef<CFMutableArrayRef> list(
            CopyUsableFlavors(CFArrayGetValueAtIndex(stored, i), includeFileReferences));
        // A list with nothing usable left is dropped. Of three stored lists, one empty and one
        // holding just the type "public.text", which is too long, at most the third remains.
        if (list && CFArrayGetCount(list) > 0)
            CFArrayAppendValue(lists, list.get());
    }
    // Null stands for no usable list at all, so callers need not test for an empty array;
    // otherwise the holder gives its reference up to the caller.
    return lists && CFArrayGetCount(lists) > 0 ? lists.release() : nullptr;
}

// One list holding the address as 'TEXT' and 'url '.
CFArrayRef CopyLocationLists(CFStringRef url) {
    std::string bytes = PXStringUTF8(url);
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (bytes.empty() || !data || !list)
        return nullptr;
    // Both flavours share the one data object, which holds the address in UTF-8.
    for (CFStringRef type : {CFSTR("TEXT"), CFSTR("url ")}) {
        CFRef<CFDictionaryRef> flavor(NewFlavor(type, data));
        if (!flavor)
            return nullptr;
        CFArrayAppendValue(list, flavor.get());
    }
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

// The address of the program's own location file ({"URL": address}).
CFStringRef CopyStoredURL(CFPropertyListRef stored) {
    // stored must not be null; the caller has tested it.
    if (CFGetTypeID(stored) != CFDictionaryGetTypeID())
        return nullptr;
    CFTypeRef url = CFDictionaryGetValue(static_cast<CFDictionaryRef>(stored), CFSTR("URL"));
    if (!url || CFGetTypeID(url) != CFStringGetTypeID())
        return nullptr;
    // The string belongs to the dictionary, which the caller releases, so it needs a reference of
    // its own to outlast it.
    return static_cast<CFStringRef>(CFRetain(url));
}

} // namespace

Boolean IsClippingFile(OSType type, OSType creator) {
    if (creator != FourCC("drag") && creator != FourCC("MACS"))
        return false;
    // These are the same four types that GetClippingTypeForFlavors hands out.
    return type == FourCC("clpp") || type == FourCC("clpt") || type == FourCC("clps") ||
           type == FourCC("clpu");
}

Boolean IsInternetLocationFile(const FSRef* file) {
    const std::string path = FSRefPathString(file);
    if (path.empty())
        return false;
    if (EndsWithAny(path, {".webloc", ".inetloc", ".url", ".fileloc", ".mailloc", ".newsloc",
                           ".ftploc", ".afploc"}))
        return true;
    // Desktop entries also describe programs, so the ending alone does not make one a location; it
    // must hold an address.
    if (!EndsWithAny(path, {".desktop"}))
        return false;
    CFRef<CFStringRef> url(PXCopyLinkFileURL(path.c_str()));
    return url != nullptr;
}

Boolean IsClippingOrLocationFile(const FSRef* file) {
    if (!file || IsFolder(file))
        return false;
    FileInfo info{};
    // The codes are tried first, as a clipping recognised by them needs no particular ending.
    if (FSGetCatFInfo(file, &info) == noErr && IsClippingFile(info.fileType, info.fileCreator))
        return true;
    return IsInternetLocationFile(file) ||
           EndsWithAny(FSRefPathString(file),
                       {".pictclipping", ".textclipping", ".sndclipping", ".clipping"});
}

CFArrayRef CopyFlavorListsFromClippingFile(const FSRef* file, Boolean includeFileReferences) {
    if (!file || IsFolder(file))
        return nullptr;
    const std::string path = FSRefPathString(file);
    // For these two endings the link text decides alone: without an address the result is null and
    // neither the fork nor a property list is tried.
    if (EndsWithAny(path, {".desktop", ".url"})) {
        CFRef<CFStringRef> url(PXCopyLinkFileURL(path.c_str()));
        return url ? CopyLocationLists(url) : nullptr;
    }
    std::vector<UInt8> fork;
    // The size is tested before the header is examined, so a fork shorter than a header falls
    // through to the property list. Once the header fits, the fork's answer is final, even when it
    // is null.
    if (PXReadResourceForkBytes(path.c_str(), fork) == noErr &&
        fork.size() >= kPXResourceForkHeaderSize &&
        PXResourceForkHeaderFits(fork.data(), fork.size()))
        return CopyFlavorListsFromResourceFork(fork, includeFileReferences);
    CFPropertyListRef raw = nullptr;
    if (ReadPropertyListFile(file, &raw, kCFPropertyListImmutable) != noErr || !raw)
        return nullptr;
    CFRef<CFPropertyListRef> stored(raw);
    // An array at the top is a stored clipping; a dictionary is a location and gives its lists by
    // way of its address.
    if (CFGetTypeID(stored) == CFArrayGetTypeID())
        return CopyClippingLists(static_cast<CFArrayRef>(stored.get()), includeFileReferences);
    CFRef<CFStringRef> url(CopyStoredURL(stored));
    return url ? CopyLocationLists(url) : nullptr;
}

namespace {

Boolean HasFlavor(CFArrayRef lists, std::initializer_list<OSType> types) {
    // The data is copied just to learn whether the flavour is there, and the holder releases it at
    // once. One of the types is enough.
    for (OSType type : types)
        if (CFRef<CFDataRef> data{CopyFlavorData(lists, type)})
            return true;
    return false;
}

// The page outline in ClipToPage and the picture's square in the thumbnail are written for this
// size and would have to change with it.
constexpr int kFamilySide = 128;

// Where the image goes when fitted into the square (left, top, side, in
// top-left coordinates), enlarged when smaller: a bottom-left rectangle.
CGRect FittedRect(CGImageRef image, double left, double top, double side) {
    const CGRect source =
        CGRectMake(0, 0, double(CGImageGetWidth(image)), double(CGImageGetHeight(image)));
    const CGRect square = CGRectMake(left, top, side, side);
    CGRect fitted;
    FitRectInRect(&source, &square, &fitted, true);
    // Turns the distance from the top into one from the bottom, as the bitmap's origin is at the
    // bottom left: a top of 14 and a height of 50 give 128 - 14 - 50 = 64.
    fitted.origin.y = kFamilySide - fitted.origin.y - fitted.size.height;
    return fitted;
}

// The bitmap's picture as an icon family of its one 128-pixel element and
// mask; null when it cannot be made.
Handle FamilyOfBitmap(CGContextRef bitmap) {
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    if (!image)
        return nullptr;
    // The two arrays run in parallel, one side length for each image, and the last argument is
    // their common length.
    const CGImageRef images[] = {image.get()};
    const int sides[] = {kFamilySide};
    CFRef<CFDataRef> data(PXIconFamilyDataCreateFromImages(images, sides, 1));
    return data ? CopyHandleFromCFData(data) : nullptr;
}

void DrawBundleImage(CGContextRef bitmap, CFStringRef name) {
    // An image that is not found is left out without failing, so the icon is still made from the
    // other parts.
    if (CGRef<CGImageRef> image{CopyImageFromBundle(name)})
        CGContextDrawImage(bitmap, CGRectMake(0, 0, kFamilySide, kFamilySide), image);
}

// The page the picture is drawn on: a sheet with its lower right corner
// folded over (bottom-left coordinates).
void ClipToPage(CGContextRef bitmap) {
    // The fold runs from (81, 10) to (118, 47), which cuts a corner of 37 by 37 pixels off the
    // sheet. The clip stays in force until the graphics state is restored, so the caller has to
    // save the state first.
    CGContextBeginPath(bitmap);
    CGContextMoveToPoint(bitmap, 10, 10);
    CGContextAddLineToPoint(bitmap, 81, 10);
    CGContextAddLineToPoint(bitmap, 118, 47);
    CGContextAddLineToPoint(bitmap, 118, 118);
    CGContextAddLineToPoint(bitmap, 10, 118);
    CGContextClosePath(bitmap);
    CGContextClip(bitmap);
}

} // namespace

OSType GetClippingTypeForFlavors(CFArrayRef flavorLists) {
    if (!flavorLists)
        return FourCC("clpu");
    // The order sets which flavour wins: sound, then picture, then text. Lists with both 'PICT'
    // and 'TEXT' give 'clpp', and lists with none of the types tested give 'clpu', as null does.
    if (HasFlavor(flavorLists, {FourCC("snd "), FourCC("sond")}))
        return FourCC("clps");
    if (HasFlavor(flavorLists, {FourCC("PICT"), FourCC("TIFF"), FourCC("PNGf"), FourCC("JPEG")}))
        return FourCC("clpp");
    if (HasFlavor(flavorLists, {FourCC("utxt"), FourCC("TEXT"), FourCC("ut16")}))
        return FourCC("clpt");
    return FourCC("clpu");
}

Handle CreateIconFamilyFromCGImage(CGImageRef image) {
    if (!image)
        return nullptr;
    CGRef<CGContextRef> bitmap(CreateClearedBitmap(kFamilySide, kFamilySide));
    if (!bitmap)
        return nullptr;
    // The picture gets the whole square here, without the page or the margin of the clipping
    // thumbnail.
    CGContextDrawImage(bitmap, FittedRect(image, 0, 0, kFamilySide), image);
    return FamilyOfBitmap(bitmap);
}

Handle CreateClippingThumbnailIconFamily(CFArrayRef flavorLists) {
    CGRef<CGImageRef> picture(CreateImageFromFlavorData(flavorLists));
    if (!picture)
        return nullptr;
    CGRef<CGContextRef> bitmap(CreateClearedBitmap(kFamilySide, kFamilySide));
    if (!bitmap)
        return nullptr;
    DrawBundleImage(bitmap, CFSTR("Clipping Back"));
    // The layers go on from back to front. The state is saved so that the page's clip bounds the
    // picture alone and is gone before the front image is drawn.
    CGContextSaveGState(bitmap);
    ClipToPage(bitmap);
    // The square runs from 14 to 114, 4 pixels inside the page's straight edges. Its lower right
    // corner at (114, 14) lies beyond the fold, so a picture reaching that far is cut there by the
    // clip.
    CGContextDrawImage(bitmap, FittedRect(picture, 14, 14, 100), picture);
    CGContextRestoreGState(bitmap);
    DrawBundleImage(bitmap, CFSTR("Clipping Front"));
    return FamilyOfBitmap(bitmap);
}
