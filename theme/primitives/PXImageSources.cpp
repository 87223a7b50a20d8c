/*
 * Turns picture data from many sources into images and hands out the shared RGB colour space. Most
 * functions only reduce their source to a path or a run of bytes and pass it to a PXImage decoder,
 * with a format name where the format is known. CreateImageFromFlavorData sits on top and picks
 * among these decoders by what the flavour lists contain. Temporary handles made on the way are
 * disposed of here, and failures come back as null. The colour space is the only state kept
 * between calls.
 */
#include "theme/primitives/PXImageSources.h"

#include "foundation/PXFileNames.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"

#include <climits>
#include <cstring>

namespace {

// Holds one reference of its own, apart from those handed to callers, until
// ReleaseSystemColorSpace drops it.
CGColorSpaceRef gSystemColorSpace = nullptr;

CGImageRef ImageFromData(CFDataRef data, const char* format) {
    if (!data)
        return nullptr;
    return PXImageCreateFromData(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)), format);
}

// Taking the array by reference keeps its size in the type, so sizeof path is PATH_MAX and not the
// size of a pointer. path may be used only after a true result.
bool FilePath(const FSRef* file, char (&path)[PATH_MAX]) {
    return file && FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof path) == noErr;
}

// Release callback of the provider made below; it runs when the provider no longer needs the
// block.
void DisposeBlock(void*, const void* data, size_t) {
    DisposePtr(static_cast<Ptr>(const_cast<void*>(data)));
}

} // namespace

CGColorSpaceRef CreateSystemColorSpace() {
    // A failed creation leaves the global null, so the next request tries again.
    if (!gSystemColorSpace)
        gSystemColorSpace = CGColorSpaceCreateDeviceRGB();
    return CGColorSpaceRetain(gSystemColorSpace);
}

void ReleaseSystemColorSpace() {
    CGColorSpaceRelease(gSystemColorSpace);
    // Must become null, or the next request would retain a colour space this file no longer owns.
    gSystemColorSpace = nullptr;
}

// The block must be one that GetPtrSize and DisposePtr accept, not a handle. Once the provider
// exists the caller must not dispose of it, as DisposeBlock does so.
CGDataProviderRef CGDataProviderCreateWithPtrNoCopy(Ptr block) {
    if (!block)
        return nullptr;
    return CGDataProviderCreateWithData(nullptr, block, size_t(GetPtrSize(block)), DisposeBlock);
}

CGImageRef CreateImageFromJPEGData(CFDataRef data) {
    return ImageFromData(data, "jpeg");
}

CGImageRef CreateImageFromPNGData(CFDataRef data) {
    return ImageFromData(data, "png");
}

CGImageRef CopyImageFromBundle(CFStringRef name) {
    return CopyImageFromParticularBundle(CFBundleGetMainBundle(), name);
}

CGImageRef CopyImageFromParticularBundle(CFBundleRef bundle, CFStringRef name) {
    // A null bundle leaves url null and ends in the same null result as a missing resource.
    CFRef<CFURLRef> url(bundle ? CFBundleCopyResourceURL(bundle, name, CFSTR("png"), nullptr)
                               : nullptr);
    char path[PATH_MAX];
    if (!url ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return nullptr;
    return PXImageCreateFromFile(path, "png");
}

CGImageRef CreateImageFromImageFile(const FSRef* file) {
    HFSUniStr255 name;
    char path[PATH_MAX];
    // FilePath comes first because it also rejects a null file before the catalogue call uses it.
    // The name is fetched separately because the extension tests take it in its HFS form.
    if (!FilePath(file, path) ||
        FSGetCatalogInfo(file, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) != noErr)
        return nullptr;
    // A damaged PNG or JPEG is not tried again as another format.
    if (NameHasPNGExtension(&name))
        return PXImageCreateFromFile(path, "png");
    if (NameHasJPGExtension(&name))
        return PXImageCreateFromFile(path, "jpeg");
    return PXImageCreateFromFile(path, nullptr);
}

CGImageRef CreateImageFromIconFamily(IconFamilyHandle family) {
    // Both the handle and the block it points to are checked, as an emptied handle is non-null but
    // holds no data.
    if (!family || !*family)
        return nullptr;
    return PXImageCreateFromIconFamilyData(*family, size_t(GetHandleSize(family)));
}

CGImageRef CreateImageFromIconFamilyData(CFDataRef data) {
    Handle h = CopyHandleFromCFData(data);
    // A failed copy needs no test before this call, since CreateImageFromIconFamily returns null
    // for a null handle; only the disposal is guarded.
    CGImageRef image = CreateImageFromIconFamily(h);
    if (h)
        DisposeHandle(h);
    return image;
}

CGImageRef CreateImageFromIconFile(const FSRef* file) {
    char path[PATH_MAX];
    std::vector<UInt8> bytes;
    // kPXMaxImageBytes is passed as the size limit of the read, and a failed read ends here
    // without decoding.
    if (!FilePath(file, path) || !PXReadRegularFile(path, kPXMaxImageBytes, &bytes))
        return nullptr;
    return PXImageCreateFromIconFamilyData(bytes.data(), bytes.size());
}

CFDataRef CreateIconFamilyDataFromImage(CGImageRef image) {
    return PXIconFamilyDataCreateFromImage(image);
}

CGImageRef CreateImageFromPICTData(CFDataRef data) {
    Handle h = CopyHandleFromCFData(data);
    // Data that cannot be copied gives null, not the generic picture, which stands in only for a
    // picture that was read but gave no image.
    if (!h)
        return nullptr;
    CGImageRef image = PXImageCreateFromPICTData(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    // A picture of lines, shapes or text only shows as a picture icon.
    return image ? image : CopyImageFromBundle(CFSTR("GenericPicture"));
}

CGImageRef CreateImageFromFlavorData(CFArrayRef lists) {
    // Null means either that the flavour is absent or that its data did not decode. The callers
    // treat both alike and go on to the next type.
    auto tryFlavor = [lists](OSType type, CGImageRef (*decode)(CFDataRef)) -> CGImageRef {
        CFRef<CFDataRef> data(CopyFlavorData(lists, type));
        return data ? decode(data) : nullptr;
    };
    if (CGImageRef image = tryFlavor(FourCC("JPEG"), CreateImageFromJPEGData))
        return image;
    if (CGImageRef image = tryFlavor(FourCC("PNGf"), CreateImageFromPNGData))
        return image;
    // Only the first of these that is present is tried. Encapsulated
    // PostScript is refused: interpreting it would run the document's code.
    struct Imported {
        OSType type;
        CGImageRef (*decode)(CFDataRef);
    };
    // The order of the rows is the order of preference. The 'EPS ' row has to stay although it
    // yields nothing: its presence ends the loop like any other failed decode.
    static const Imported kImported[] = {
        {FourCC("PDF "),
         [](CFDataRef d) {
             return PXImageCreateFromPDFData(CFDataGetBytePtr(d), size_t(CFDataGetLength(d)));
         }},
        {FourCC("TIFF"), [](CFDataRef d) { return ImageFromData(d, "tiff"); }},
        {FourCC("GIFf"), [](CFDataRef d) { return ImageFromData(d, "gif"); }},
        {FourCC("EPS "), [](CFDataRef) -> CGImageRef { return nullptr; }},
    };
    for (const Imported& k : kImported) {
        CFRef<CFDataRef> data(CopyFlavorData(lists, k.type));
        if (!data)
            continue;
        if (CGImageRef image = k.decode(data))
            return image;
        // Leaves the loop but not the function. With a damaged 'TIFF' and a good 'GIFf', the GIF
        // is not tried, and the search goes on with 'icns' and then 'PICT'.
        break;
    }
    if (CGImageRef image = tryFlavor(FourCC("icns"), CreateImageFromIconFamilyData))
        return image;
    return tryFlavor(FourCC("PICT"), CreateImageFromPICTData);
}

CGImageRef CreateQuickLookThumbnail(CFAllocatorRef allocator, const FSRef* file, CGSize maxSize,
                                    Boolean) {
    return CreateQuickLookThumbnailWithOptions(allocator, file, maxSize, nullptr);
}

// The allocator and the options are ignored; only the file's path and maxSize reach the
// thumbnailer.
CGImageRef CreateQuickLookThumbnailWithOptions(CFAllocatorRef, const FSRef* file, CGSize maxSize,
                                               CFDictionaryRef) {
    char path[PATH_MAX];
    if (!FilePath(file, path))
        return nullptr;
    return PXThumbnailCreateForFile(path, maxSize.width, maxSize.height);
}

CGImageRef CreateImageFromIconRef(IconRef icon) {
    constexpr int kThemedIconSide = 128;
    if (!icon)
        return nullptr;
    // Stays at 128 when the icon cannot be turned into an icon family.
    int side = kThemedIconSide;
    Handle family = nullptr;
    if (IconRefToIconFamily(icon, 0xFFFFFFFF, &family) == noErr) {
        // The size is read from the family's bytes, so the handle may be disposed of only
        // afterwards.
        side = PXIconFamilyDisplaySide(*family, size_t(GetHandleSize(family)));
        DisposeHandle(family);
    }
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    // One null test below covers three cases: a side of 0 or less, no colour space, and a bitmap
    // that cannot be created. Bytes per row of 0 lets the library choose the row length.
    CGRef<CGContextRef> c(
        side > 0 && space
            ? CGBitmapContextCreate(nullptr, size_t(side), size_t(side), 8, 0, space,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host)
            : nullptr);
    if (!c)
        return nullptr;
    CGRect square = {{0, 0}, {CGFloat(side), CGFloat(side)}};
    // Clears to transparent, so the parts the icon does not cover stay see-through in the image.
    CGContextClearRect(c, square);
    PlotIconRefInContext(c, &square, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                         icon);
    return CGBitmapContextCreateImage(c);
}
