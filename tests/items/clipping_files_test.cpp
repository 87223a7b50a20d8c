// Clipping and location files: known by their codes, names or entry type,
// read into flavour lists, and described as the clipping or URL item they
// hold, named after the file; a damaged one stays a document.
#include "items/ItemFixture.h"

#include "foundation/PXPixels.h"
#include "items/PXClippingFiles.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFiles.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics_pixels.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "support/FlavorLists.h"
#include "theme/primitives/PXImageSources.h"

#include <gtest/gtest.h>

namespace {

class ClippingFileTest : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        asDocuments_ = gPrefs.AddClippingsAsDocuments;
        gPrefs.AddClippingsAsDocuments = false;
    }
    void TearDown() override {
        gPrefs.AddClippingsAsDocuments = asDocuments_;
        ItemTest::TearDown();
    }

    static CFMutableDictionaryRef Describe(const FSRef& file, Boolean asFile = false) {
        return CopyItemDescriptionForFile(&file, false, false, false, false, asFile, false, false);
    }

    Boolean asDocuments_ = false;
};

TEST_F(ClippingFileTest, ClippingAndLocationFilesAreKnownByCodesNamesOrEntryType) {
    MakeFolder("Folder.webloc");
    struct Case {
        const char* name;
        const char* text;
        bool known;
    } cases[] = {
        {"Note.TEXTCLIPPING", "x", true},
        {"Picture.pictclipping", "x", true},
        {"Site.webloc", "x", true},
        {"Link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", true},
        {"App.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", false},
        {"Short.url", "[InternetShortcut]\nURL=https://example.org/\n", true},
        {"notes.txt", "x", false},
    };
    for (const Case& c : cases) {
        FSRef file = Ref(MakeFile(c.name, c.text));
        EXPECT_EQ(bool(IsClippingOrLocationFile(&file)), c.known) << c.name;
    }
    FSRef folder = Ref(folder_ + "/Folder.webloc");
    EXPECT_FALSE(IsClippingOrLocationFile(&folder)) << "a folder is never one";
    EXPECT_FALSE(IsClippingOrLocationFile(nullptr));
    EXPECT_TRUE(IsClippingFile(FourCC("clpt"), FourCC("MACS")));
    EXPECT_TRUE(IsClippingFile(FourCC("clpu"), FourCC("drag")));
    EXPECT_FALSE(IsClippingFile(FourCC("clpt"), FourCC("ttxt")));
}

// Each kind of file becomes the item it holds, named after the file.
TEST_F(ClippingFileTest, FilesAreDescribedByWhatTheyHold) {
    FSRef folder = Ref(folder_), written;
    ASSERT_EQ(WriteClippingFile(Lists({{"TEXT", "hello there"}}), &folder,
                                CFSTR("Greeting.textclipping"), &written),
              noErr);
    ASSERT_EQ(
        WriteLocationFile(CFSTR("https://example.org/a"), &folder, CFSTR("Site.webloc"), &written),
        noErr);
    MakeFile("Link.desktop", "[Desktop Entry]\nType=Link\nName=Other\nURL=mailto:a@example.org\n");
    MakeFile("Short.url", "[InternetShortcut]\r\nURL=https://example.com/b\r\n");
    struct Case {
        const char* name;
        const char* type;
        const char* url; // "" for a clipping
        const char* named;
    } cases[] = {
        {"Greeting.textclipping", "Clip", "", "Greeting"},
        {"Site.webloc", "Durl", "https://example.org/a", "Site"},
        {"Link.desktop", "Durl", "mailto:a@example.org", "Link"},
        {"Short.url", "Durl", "https://example.com/b", "Short"},
    };
    for (const Case& c : cases) {
        FSRef file = Ref(folder_ + "/" + c.name);
        CFRef<CFMutableDictionaryRef> d(Describe(file));
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(Text(d, "FileType"), c.type) << c.name;
        EXPECT_EQ(Text(d, "URL"), c.url) << c.name;
        EXPECT_EQ(Text(d, "Name"), c.named) << c.name;
        EXPECT_EQ(Has(d, "Clipping"), std::string(c.url).empty()) << c.name;
        EXPECT_FALSE(Has(d, "Alias")) << c.name << ": no file stands behind it";

        CFRef<CFMutableDictionaryRef> document(Describe(file, true));
        ASSERT_TRUE(document) << c.name;
        EXPECT_NE(Text(document, "FileType"), c.type) << c.name << " as a file";
        EXPECT_TRUE(Has(document, "Alias")) << c.name << " as a file";
    }
    gPrefs.AddClippingsAsDocuments = true;
    FSRef clipping = Ref(folder_ + "/Greeting.textclipping");
    CFRef<CFMutableDictionaryRef> document(Describe(clipping));
    EXPECT_NE(Text(document, "FileType"), "Clip") << "added as a document when the user says so";
}

// A damaged file, a foreign one and one holding only file references read
// as nothing, so the file is added as a document, never as an empty item.
TEST_F(ClippingFileTest, UnreadableContentsLeaveADocument) {
    FSRef folder = Ref(folder_), written;
    ASSERT_EQ(WriteClippingFile(Lists({{"hfs ", "ref"}}), &folder, CFSTR("Ref.clipping"), &written),
              noErr);
    MakeFile("Damaged.textclipping", "<?xml version=\"1.0\"?><plist><array><arr");
    MakeFile("Number.webloc", "<?xml version=\"1.0\"?><plist><integer>4</integer></plist>");
    MakeFile("Empty.desktop", "[Desktop Entry]\nType=Link\nURL=\n");
    for (const char* name :
         {"Ref.clipping", "Damaged.textclipping", "Number.webloc", "Empty.desktop"}) {
        FSRef file = Ref(folder_ + "/" + name);
        EXPECT_EQ(CopyFlavorListsFromClippingFile(&file, false), nullptr) << name;
        EXPECT_EQ(CopyItemDescriptionFromClippingFile(&file, false, false), nullptr) << name;
        CFRef<CFMutableDictionaryRef> d(Describe(file));
        ASSERT_TRUE(d) << name;
        EXPECT_FALSE(Text(d, "FileType").empty()) << name;
        EXPECT_NE(Text(d, "FileType"), "Clip") << name;
        EXPECT_TRUE(Has(d, "Alias")) << name;
    }
    FSRef ref = Ref(folder_ + "/Ref.clipping");
    CFRef<CFArrayRef> withReferences(CopyFlavorListsFromClippingFile(&ref, true));
    ASSERT_TRUE(withReferences) << "file references are read when asked for";
    EXPECT_EQ(CFArrayGetCount(withReferences), 1);
}

// The kind follows the first of sound, picture and text the flavours hold.
TEST_F(ClippingFileTest, AClippingsKindFollowsItsFlavours) {
    struct Case {
        CFRef<CFArrayRef> lists;
        OSType kind;
    } cases[] = {
        {Lists({{"TEXT", "a"}, {"snd ", "b"}}), FourCC("clps")},
        {Lists({{"TEXT", "a"}, {"PICT", "b"}}), FourCC("clpp")},
        {Lists({{"utxt", "a"}}), FourCC("clpt")},
        {Lists({{"MooV", "a"}}), FourCC("clpu")},
        {CFRef<CFArrayRef>(), FourCC("clpu")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetClippingTypeForFlavors(c.lists), c.kind) << std::hex << c.kind;
}

// An image of one colour, width x height pixels.
CGRef<CGImageRef> ColourImage(int width, int height, double red, double green, double blue) {
    CGRef<CGContextRef> bitmap(CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                     nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(bitmap, red, green, blue, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, width, height));
    return CGRef<CGImageRef>(CGBitmapContextCreateImage(bitmap));
}

// The icon family drawn on a 128 x 128 canvas; false when it is no icon
// family of that size.
bool DrawFamily(Handle family, PXTestCanvas* canvas) {
    CGRef<CGImageRef> image(CreateImageFromIconFamily(family));
    if (!image || CGImageGetWidth(image) != 128 || CGImageGetHeight(image) != 128)
        return false;
    CGContextDrawImage(canvas->ctx, CGRectMake(0, 0, 128, 128), image);
    return true;
}

// A tiny picture clipping shows its picture enlarged on the page, which
// leaves the margin and the folded corner without it; text and sound
// clippings, and nothing, give no thumbnail.
TEST_F(ClippingFileTest, APictureClippingsThumbnailIsItsPictureOnAPage) {
    CFRef<CFDataRef> png(CreatePNGDataFromCGImage(ColourImage(2, 2, 1, 0, 0)));
    ASSERT_TRUE(png);
    const std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(png)),
                            size_t(CFDataGetLength(png)));
    Handle family = CreateClippingThumbnailIconFamily(Lists({{"TEXT", "x"}, {"PNGf", bytes}}));
    ASSERT_TRUE(family);
    PXTestCanvas canvas(128, 128);
    ASSERT_TRUE(DrawFamily(family, &canvas));
    DisposeHandle(family);
    // Bottom-left coordinates: the picture fills 14..114 but for the corner.
    for (auto [x, y] : {std::pair{16, 16}, {64, 64}, {20, 110}, {110, 60}})
        EXPECT_EQ(canvas.At(x, y), 0xFFFF0000u) << x << "," << y << "\n" << canvas.Picture();
    EXPECT_EQ(canvas.Alpha(3, 3), 0) << "outside the page";
    EXPECT_NE(canvas.At(112, 14), 0xFFFF0000u) << "the folded corner hides it";
    EXPECT_EQ(canvas.At(12, 64), 0xFFFFFFFFu) << "the page's white margin";

    EXPECT_EQ(CreateClippingThumbnailIconFamily(Lists({{"TEXT", "words"}})), nullptr);
    EXPECT_EQ(CreateClippingThumbnailIconFamily(Lists({{"snd ", "noise"}})), nullptr);
    EXPECT_EQ(CreateClippingThumbnailIconFamily(nullptr), nullptr);
}

// An image becomes a 128-pixel icon, fitted and centred.
TEST_F(ClippingFileTest, AnImageBecomesAnIconFittedAndCentred) {
    Handle family = CreateIconFamilyFromCGImage(ColourImage(4, 2, 0, 0, 1));
    ASSERT_TRUE(family);
    PXTestCanvas canvas(128, 128);
    ASSERT_TRUE(DrawFamily(family, &canvas));
    DisposeHandle(family);
    EXPECT_EQ(canvas.At(1, 64), 0xFF0000FFu) << canvas.Picture();
    EXPECT_EQ(canvas.At(126, 33), 0xFF0000FFu);
    EXPECT_EQ(canvas.Alpha(64, 2), 0) << "the wide image leaves the top and bottom empty";
    EXPECT_EQ(canvas.Alpha(64, 125), 0);
    EXPECT_EQ(CreateIconFamilyFromCGImage(nullptr), nullptr);
}

} // namespace
