// Icon families (.icns data) read and written through libicns, which is
// loaded with its JPEG 2000 decoder on the first family read or written: a
// start whose items show no stored icon family needs neither.
#include "platform/images/Images.h"

#include "platform/core/ByteOrder.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/images/ImagesPrivate.h"
#include "platform/services/Services.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
// libicns declares its functions without C linkage for C++.
extern "C" {
#include <icns.h>
}

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct IcnsLibrary {
    decltype(&icns_set_print_errors) setPrintErrors = nullptr;
    decltype(&icns_import_family_data) importFamilyData = nullptr;
    decltype(&icns_export_family_data) exportFamilyData = nullptr;
    decltype(&icns_create_family) createFamily = nullptr;
    decltype(&icns_get_element_from_family) getElement = nullptr;
    decltype(&icns_set_element_in_family) setElement = nullptr;
    decltype(&icns_get_image32_with_mask_from_family) getImage32WithMask = nullptr;
    decltype(&icns_init_image_for_type) initImage = nullptr;
    decltype(&icns_free_image) freeImage = nullptr;
    decltype(&icns_new_element_from_image) elementFromImage = nullptr;
    decltype(&icns_new_element_from_mask) elementFromMask = nullptr;
};

// The library's entry points, or null when it cannot be loaded (then icon
// family data is refused like any data that cannot be decoded).
const IcnsLibrary* LoadIcns() {
    return PXLoadLibraryTable<IcnsLibrary>(
        "libicns.so.1", "Icon families cannot be read or written", [](void* lib, IcnsLibrary& i) {
            bool bound =
                PXBindSymbol(lib, "icns_set_print_errors", i.setPrintErrors) &&
                PXBindSymbol(lib, "icns_import_family_data", i.importFamilyData) &&
                PXBindSymbol(lib, "icns_export_family_data", i.exportFamilyData) &&
                PXBindSymbol(lib, "icns_create_family", i.createFamily) &&
                PXBindSymbol(lib, "icns_get_element_from_family", i.getElement) &&
                PXBindSymbol(lib, "icns_set_element_in_family", i.setElement) &&
                PXBindSymbol(lib, "icns_get_image32_with_mask_from_family", i.getImage32WithMask) &&
                PXBindSymbol(lib, "icns_init_image_for_type", i.initImage) &&
                PXBindSymbol(lib, "icns_free_image", i.freeImage) &&
                PXBindSymbol(lib, "icns_new_element_from_image", i.elementFromImage) &&
                PXBindSymbol(lib, "icns_new_element_from_mask", i.elementFromMask);
            if (bound) // damaged data is refused quietly, as by every other decoder
                i.setPrintErrors(0);
            return bound;
        });
}

// The entry points once a family exists: making or reading one loaded them.
const IcnsLibrary& Icns() {
    return *LoadIcns();
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using FamilyPtr = std::unique_ptr<icns_family_t, FreeDeleter>;

// Image element types, largest first, with their sides.
struct ElementKind {
    OSType type;
    int side;
};
constexpr ElementKind kElementKinds[] = {
    {FourCC("ic09"), 512}, {FourCC("ic08"), 256}, {FourCC("ic07"), 128},
    {FourCC("it32"), 128}, {FourCC("ih32"), 48},  {FourCC("il32"), 32},
    {FourCC("ICN#"), 32},  {FourCC("is32"), 16},  {FourCC("ics#"), 16},
};

// What we write at each side: colour element and its mask (none for the
// compressed large elements, which carry their own alpha).
struct WrittenKind {
    OSType image, mask;
    int side;
};
constexpr WrittenKind kWrittenKinds[] = {
    {FourCC("ic09"), 0, 512},
    {FourCC("ic08"), 0, 256},
    {FourCC("it32"), FourCC("t8mk"), 128},
    {FourCC("ih32"), FourCC("h8mk"), 48},
    {FourCC("il32"), FourCC("l8mk"), 32},
    {FourCC("is32"), FourCC("s8mk"), 16},
};
// The sides of the family stored in dock files.
constexpr int kStoredSides[] = {128, 32, 16};

const WrittenKind* WrittenKindOfSide(int side) {
    for (const WrittenKind& k : kWrittenKinds)
        if (k.side == side)
            return &k;
    return nullptr;
}

constexpr size_t kHeaderSize = 8; // type and length, of the family and of each element

// The family's own length when its header and every element header lie
// within the bytes and the elements fill the family exactly; 0 otherwise.
// libicns is handed only families that pass, so that no damaged length
// reaches it.
size_t CheckedFamilyLength(const UInt8* bytes, size_t length) {
    if (!bytes || length < kHeaderSize || length > kPXMaxImageBytes ||
        PXGetBig32(bytes) != FourCC("icns"))
        return 0;
    size_t total = PXGetBig32(bytes + 4);
    if (total < kHeaderSize || total > length)
        return 0;
    size_t at = kHeaderSize;
    while (at < total) {
        if (total - at < kHeaderSize)
            return 0;
        size_t element = PXGetBig32(bytes + at + 4);
        if (element < kHeaderSize || element > total - at)
            return 0;
        at += element;
    }
    return total;
}

FamilyPtr ImportFamily(const void* bytes, size_t length) {
    length = CheckedFamilyLength(static_cast<const UInt8*>(bytes), length);
    if (length == 0 || !LoadIcns())
        return nullptr;
    icns_family_t* family = nullptr;
    // libicns takes a non-const pointer but only reads the bytes.
    auto* data = static_cast<icns_byte_t*>(const_cast<void*>(bytes));
    if (Icns().importFamilyData(icns_size_t(length), data, &family) != ICNS_STATUS_OK)
        return nullptr;
    return FamilyPtr(family);
}

bool HasElement(icns_family_t* family, OSType type) {
    icns_element_t* element = nullptr;
    if (Icns().getElement(family, icns_type_t(type), &element) != ICNS_STATUS_OK)
        return false;
    std::free(element);
    return true;
}

// The element's pixels (RGBA, not premultiplied) as a premultiplied surface.
cairo_surface_t* SurfaceFromIcnsImage(const icns_image_t& img) {
    int w = int(img.imageWidth), h = int(img.imageHeight);
    if (!PXImageSizeAllowed(w, h) || img.imageChannels != 4 || img.imagePixelDepth != 8 ||
        img.imageDataSize < size_t(w) * size_t(h) * 4 || !img.imageData)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<UInt32*>(dst + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const icns_byte_t* p = img.imageData + (size_t(y) * size_t(w) + size_t(x)) * 4;
            UInt32 a = p[3];
            auto mul = [a](UInt32 c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// An element that holds a PNG file, decoded whatever its pixel layout (16-bit
// and grey PNGs among them, which libicns gives in layouts of their own).
cairo_surface_t* PNGElementSurface(icns_family_t* family, OSType type) {
    static const UInt8 kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    icns_element_t* element = nullptr;
    if (Icns().getElement(family, icns_type_t(type), &element) != ICNS_STATUS_OK)
        return nullptr;
    cairo_surface_t* s = nullptr;
    const size_t size = element->elementSize;
    const UInt8* data = reinterpret_cast<const UInt8*>(element) + kHeaderSize;
    if (size > kHeaderSize + sizeof kPNGSignature &&
        std::memcmp(data, kPNGSignature, sizeof kPNGSignature) == 0)
        if (GdkPixbuf* pixbuf = PXPixbufCreateFromData(data, size - kHeaderSize, "png"))
            s = PXSurfaceAdoptingPixbuf(pixbuf);
    std::free(element);
    return s;
}

// A PNG element is decoded as such first: the library would look for JPEG
// 2000 in a large element before it.
cairo_surface_t* ElementSurface(icns_family_t* family, OSType type) {
    if (cairo_surface_t* png = PNGElementSurface(family, type))
        return png;
    icns_image_t img;
    std::memset(&img, 0, sizeof img);
    cairo_surface_t* s = nullptr;
    if (Icns().getImage32WithMask(family, icns_type_t(type), &img) == ICNS_STATUS_OK) {
        s = SurfaceFromIcnsImage(img);
        Icns().freeImage(&img);
    }
    return s;
}

// The best image for a side: the smallest at least that large, else the
// largest there is. Only the element chosen is decoded: decoding every
// larger one on the way cost megabytes (a 512-pixel element) for images
// thrown away at once.
cairo_surface_t* BestElementSurface(icns_family_t* family, int side) {
    const auto large = std::begin(kElementKinds);
    auto small = large;
    while (small != std::end(kElementKinds) && small->side >= side)
        ++small;
    for (auto k = small; k != large;)
        if (cairo_surface_t* s = ElementSurface(family, (--k)->type))
            return s;
    for (auto k = small; k != std::end(kElementKinds); ++k)
        if (cairo_surface_t* s = ElementSurface(family, k->type))
            return s;
    return nullptr;
}

// source drawn scaled into a new side x side surface.
cairo_surface_t* ScaledSurface(cairo_surface_t* source, int side) {
    return PXCairoSurfaceCreateScaled(source, side, side);
}

int DisplaySide(icns_family_t* family) {
    constexpr int kHuge = 256, kLarge = 128, kMedium = 32, kSmall = 16;
    if (HasElement(family, FourCC("ic08")))
        return kHuge;
    if (HasElement(family, FourCC("t8mk")) || HasElement(family, FourCC("ic07")))
        return kLarge;
    if (HasElement(family, FourCC("l8mk")) || HasElement(family, FourCC("ICN#")))
        return kMedium;
    return kSmall;
}

// The surface's pixels un-premultiplied into an icns image of the type
// (RGBA) or, for a mask type, its alpha.
bool FillIcnsImage(cairo_surface_t* s, icns_image_t* img, bool mask) {
    int side = cairo_image_surface_get_width(s);
    if (int(img->imageWidth) != side || int(img->imageHeight) != side)
        return false;
    const unsigned char* src = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    size_t channels = img->imageChannels;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<const UInt32*>(src + size_t(y) * size_t(stride));
        for (int x = 0; x < side; ++x) {
            UInt32 p = row[x], a = p >> 24;
            icns_byte_t* d = img->imageData + (size_t(y) * size_t(side) + size_t(x)) * channels;
            if (mask) {
                d[0] = icns_byte_t(a);
                continue;
            }
            auto un = [a](UInt32 c) {
                return icns_byte_t(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
            };
            d[0] = un((p >> 16) & 255);
            d[1] = un((p >> 8) & 255);
            d[2] = un(p & 255);
            d[3] = icns_byte_t(a);
        }
    }
    return true;
}

// A large element holds a PNG file: the library would write JPEG 2000, whose
// decoder takes megabytes at every start that draws the icon.
icns_element_t* NewPNGElement(cairo_surface_t* s, OSType type) {
    std::vector<unsigned char> png;
    const auto append = +[](void* into, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(into);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(s, append, &png) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    auto* element = static_cast<icns_element_t*>(std::malloc(kHeaderSize + png.size()));
    if (!element)
        return nullptr;
    element->elementType = icns_type_t(type);
    element->elementSize = icns_size_t(kHeaderSize + png.size());
    std::memcpy(element->elementData, png.data(), png.size());
    return element;
}

icns_element_t* NewElement(cairo_surface_t* s, OSType type, bool mask) {
    if (type == FourCC("ic08") || type == FourCC("ic09"))
        return NewPNGElement(s, type);
    icns_image_t img;
    std::memset(&img, 0, sizeof img);
    if (Icns().initImage(icns_type_t(type), &img) != ICNS_STATUS_OK)
        return nullptr;
    icns_element_t* element = nullptr;
    if (FillIcnsImage(s, &img, mask) &&
        (mask ? Icns().elementFromMask(&img, icns_type_t(type), &element)
              : Icns().elementFromImage(&img, icns_type_t(type), &element)) != ICNS_STATUS_OK)
        element = nullptr;
    Icns().freeImage(&img);
    return element;
}

bool AddElement(icns_family_t** family, cairo_surface_t* s, OSType type, bool mask) {
    icns_element_t* element = NewElement(s, type, mask);
    const bool ok = element && Icns().setElement(family, element) == ICNS_STATUS_OK;
    std::free(element);
    return ok;
}

} // namespace

int PXIconFamilyDisplaySide(const void* bytes, size_t length) {
    FamilyPtr family = ImportFamily(bytes, length);
    return family ? DisplaySide(family.get()) : 0;
}

CGImageRef PXImageCreateFromIconFamilyData(const void* bytes, size_t length) {
    FamilyPtr family = ImportFamily(bytes, length);
    if (!family)
        return nullptr;
    int side = DisplaySide(family.get());
    cairo_surface_t* best = BestElementSurface(family.get(), side);
    if (!best)
        return nullptr;
    if (cairo_image_surface_get_width(best) == side && cairo_image_surface_get_height(best) == side)
        return PXCGImageAdoptSurface(best);
    cairo_surface_t* scaled = ScaledSurface(best, side);
    cairo_surface_destroy(best);
    return PXCGImageAdoptSurface(scaled);
}

CGImageRef PXIconFamilyCopyElementImage(const void* bytes, size_t length, OSType elementType) {
    FamilyPtr family = ImportFamily(bytes, length);
    if (!family)
        return nullptr;
    cairo_surface_t* s = ElementSurface(family.get(), elementType);
    return s ? PXCGImageAdoptSurface(s) : nullptr;
}

CFDataRef PXIconFamilyDataCreateFromImages(const CGImageRef* images, const int* sides,
                                           size_t count) {
    if (!images || !sides || count == 0 || !LoadIcns())
        return nullptr;
    icns_family_t* raw = nullptr;
    if (Icns().createFamily(&raw) != ICNS_STATUS_OK)
        return nullptr;
    FamilyPtr family(raw);
    for (size_t i = 0; i < count; ++i) {
        cairo_surface_t* source = PXCGImageGetSurface(images[i]);
        const WrittenKind* kind = WrittenKindOfSide(sides[i]);
        if (!source || !kind || CGImageGetWidth(images[i]) == 0 || CGImageGetHeight(images[i]) == 0)
            return nullptr;
        cairo_surface_t* s = ScaledSurface(source, kind->side);
        // Adding an element may move the family: the holder follows it.
        bool ok = AddElement(&raw, s, kind->image, false) &&
                  (!kind->mask || AddElement(&raw, s, kind->mask, true));
        family.release();
        family.reset(raw);
        cairo_surface_destroy(s);
        if (!ok)
            return nullptr;
    }
    icns_size_t size = 0;
    icns_byte_t* data = nullptr;
    if (Icns().exportFamilyData(family.get(), &size, &data) != ICNS_STATUS_OK || !data)
        return nullptr;
    CFDataRef result = CFDataCreate(nullptr, data, CFIndex(size));
    std::free(data);
    return result;
}

CFDataRef PXIconFamilyDataCreateFromImage(CGImageRef image) {
    const CGImageRef images[] = {image, image, image};
    return PXIconFamilyDataCreateFromImages(images, kStoredSides, std::size(kStoredSides));
}
