// Image sources of the drawing primitives: which decoder a file's name
// chooses, the order flavour lists are tried in, stored pictures, the
// shared colour space, and icon families from images.
#include "../foundation/file_fixture.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXPixels.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "theme/primitives/PXImageSources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A file of the source tree (fuzz seeds and resources serve as samples).
std::string Source(const std::string& path) {
    std::ifstream in(std::string(PX_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CFDataRef Data(const std::string& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                        CFIndex(bytes.size()));
}

// One flavour list of (type, bytes) pairs, as stored clippings hold them.
CFRef<CFArrayRef> FlavorLists(std::initializer_list<std::pair<const char*, std::string>> flavours) {
    const CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& [type, bytes] : flavours) {
        CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, type, kCFStringEncodingMacRoman));
        CFRef<CFDataRef> d(Data(bytes));
        const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
        const void* values[] = {t.get(), d.get()};
        CFRef<CFDictionaryRef> flavour(CFDictionaryCreate(nullptr, keys, values, 2,
                                                          &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks));
        CFArrayAppendValue(list, flavour);
    }
    const void* lists[] = {list.get()};
    return CFRef<CFArrayRef>(CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks));
}

size_t WidthOf(CGImageRef image) {
    return image ? CGImageGetWidth(image) : 0;
}

} // namespace

class ImageFiles : public FileFixture {};

TEST_F(ImageFiles, TheNameChoosesTheDecoder) {
    const std::string jpeg = Source("fuzz/corpus/image/seed.jpg"),
                      png = Source("fuzz/corpus/image/seed.png"),
                      tiff = Source("fuzz/corpus/image/seed.tiff");
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"photo.JPG", jpeg, true},
        {"photo.jpeg", jpeg, true}, // by its contents
        {"photo.png", jpeg, false}, // a PNG name decodes PNG only
        {"photo.png", png.substr(0, 40), false},
        {"picture.tif", tiff, true},
        {"notes", png, true},
        {"icon.jpg", png, false},
    };
    for (const Case& c : cases) {
        Write(c.name, c.bytes);
        FSRef ref = Ref(c.name);
        CGRef<CGImageRef> image(CreateImageFromImageFile(&ref));
        EXPECT_EQ(bool(image), c.decodes) << c.name;
        unlink(Path(c.name).c_str());
    }
    MakeDir("folder.png");
    FSRef folder = Ref("folder.png");
    EXPECT_EQ(CreateImageFromImageFile(&folder), nullptr);
}

TEST_F(ImageFiles, IconFilesAndIconFamiliesFromImages) {
    CGRef<CGImageRef> source(
        CreateImageFromPNGData(CFRef<CFDataRef>(Data(Source("fuzz/corpus/image/seed.png")))));
    ASSERT_TRUE(source);
    CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(source));
    ASSERT_TRUE(family);
    Write("Item.icns", std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(family)),
                                   size_t(CFDataGetLength(family))));
    FSRef ref = Ref("Item.icns");
    CGRef<CGImageRef> icon(CreateImageFromIconFile(&ref));
    EXPECT_EQ(WidthOf(icon), 128u);
    CGRef<CGImageRef> fromData(CreateImageFromIconFamilyData(family));
    EXPECT_EQ(WidthOf(fromData), 128u);
    EXPECT_EQ(CreateImageFromIconFamily(nullptr), nullptr);
}

TEST(ImageSources, FlavoursAreTriedInOrder) {
    const std::string jpeg = Source("fuzz/corpus/image/seed.jpg"),
                      tiff = Source("fuzz/corpus/image/seed.tiff"),
                      gif = Source("fuzz/corpus/image/seed.gif"),
                      icns = Source("fuzz/corpus/icns/icn.icns");
    const std::string widePNG = Source("resources/bundle/GenericPicture.png");
    const std::string brokenPDF = "%PDF-1.4 broken";
    struct Case {
        const char* what;
        CFRef<CFArrayRef> lists;
        size_t width; // 0: no image
    };
    const Case cases[] = {
        {"JPEG before PNG", FlavorLists({{"PNGf", widePNG}, {"JPEG", jpeg}}), 4},
        {"PNG", FlavorLists({{"PNGf", widePNG}}), 128},
        {"TIFF", FlavorLists({{"TIFF", tiff}}), 4},
        {"GIF", FlavorLists({{"GIFf", gif}}), 4},
        {"only the first of PDF and TIFF is tried",
         FlavorLists({{"TIFF", tiff}, {"PDF ", brokenPDF}}), 0},
        {"after a failed PDF, the icon family",
         FlavorLists({{"TIFF", tiff}, {"PDF ", brokenPDF}, {"icns", icns}}), 32},
        {"EPS is refused", FlavorLists({{"EPS ", "%!PS-Adobe-3.0 EPSF-3.0\n"}}), 0},
        {"no image flavour", FlavorLists({{"utxt", "hello"}}), 0},
    };
    for (const Case& c : cases) {
        CGRef<CGImageRef> image(CreateImageFromFlavorData(c.lists));
        EXPECT_EQ(WidthOf(image), c.width) << c.what;
    }
}

TEST(ImageSources, PicturesWithoutBitmapsShowThePictureIcon) {
    // A version 2 picture 10 x 10 holding one line.
    const UInt8 line[] = {0,    0,    0,    0, 0, 0, 0, 10, 0, 10, 0x00, 0x11, 0x02,
                          0xFF, 0x0C, 0x00, 0, 0, 0, 0, 0,  0, 0,  0,    0,    0,
                          0,    0,    0,    0, 0, 0, 0, 0,  0, 0,  0,    0,    0,
                          0,    0x00, 0x20, 0, 0, 0, 0, 0,  9, 0,  9,    0x00, 0xFF};
    CFRef<CFDataRef> data(CFDataCreate(nullptr, line, sizeof line));
    CGRef<CGImageRef> icon(CreateImageFromPICTData(data));
    CGRef<CGImageRef> generic(CopyImageFromBundle(CFSTR("GenericPicture")));
    ASSERT_TRUE(generic);
    EXPECT_EQ(WidthOf(icon), WidthOf(generic));
    EXPECT_EQ(CreateImageFromPICTData(nullptr), nullptr);
}

TEST(ImageSources, SharedColourSpaceLivesUntilReleased) {
    CGColorSpaceRef a = CreateSystemColorSpace(), b = CreateSystemColorSpace();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ReleaseSystemColorSpace();
    CGColorSpaceRef c = CreateSystemColorSpace();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(a), 3u) << "earlier holders keep theirs";
    CGColorSpaceRelease(a);
    CGColorSpaceRelease(b);
    CGColorSpaceRelease(c);
}

// A slot's preview image is kept in dock files as PNG data: written and read
// back it keeps its size; what is not PNG reads as nothing.
TEST(ImageSources, PreviewImagesGoToPNGDataAndBack) {
    CFRef<CFDataRef> source(Data(Source("resources/bundle/GenericPicture.png")));
    CGRef<CGImageRef> image(CreateImageFromPNGData(source));
    ASSERT_TRUE(image);
    CFRef<CFDataRef> png(CreatePNGDataFromCGImage(image));
    ASSERT_TRUE(png);
    CGRef<CGImageRef> again(CreateImageFromPNGData(png));
    ASSERT_TRUE(again);
    EXPECT_EQ(CGImageGetWidth(again), CGImageGetWidth(image));
    EXPECT_EQ(CGImageGetHeight(again), CGImageGetHeight(image));
    CFRef<CFDataRef> notPNG(Data("GIF89a"));
    EXPECT_FALSE(CGRef<CGImageRef>(CreateImageFromPNGData(notPNG)));
    EXPECT_FALSE(CFRef<CFDataRef>(CreatePNGDataFromCGImage(nullptr)));
}
