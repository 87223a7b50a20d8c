// Clipping and location files: known by their codes, names or entry type,
// read into flavour lists, and described as the clipping or URL item they
// hold, named after the file; a damaged one stays a document.
#include "items/ItemFixture.h"

#include "foundation/PXPixels.h"
#include "items/PXClippingFiles.h"
#include "items/PXClippingResources.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFiles.h"
#include "platform/files/FileBytes.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics_pixels.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"
#include "settings/PXPrefs.h"
#include "support/FlavorLists.h"
#include "theme/primitives/PXImageSources.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

// Puts clipping and location files into the fixture's folder, by MakeFile or by the writers, and
// checks what the recogniser, the flavour reader and the item describer make of them. The later
// tests work at the level of resource bytes: Resource and DragIndex build forks for the reader to
// take apart, and DragIndex also gives the exact bytes expected from the writers. In between,
// thumbnails and icons are drawn on a canvas and sampled pixel by pixel. The tests share the
// global preference AddClippingsAsDocuments, which decides whether a clipping file becomes an
// item, so the fixture holds it at false around each test.
class ClippingFileTest : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        // The old value is kept before the line below overwrites it, since gPrefs is global and
        // outlives the test.
        asDocuments_ = gPrefs.AddClippingsAsDocuments;
        gPrefs.AddClippingsAsDocuments = false;
    }
    void TearDown() override {
        // Runs even when an ASSERT ended the test early, so a test may change the preference and
        // leave it so.
        gPrefs.AddClippingsAsDocuments = asDocuments_;
        ItemTest::TearDown();
    }

    // The one choice left to the tests is asFile, which asks for the file itself and not for what
    // it holds. The caller owns the dictionary and puts it in a CFRef.
    static CFMutableDictionaryRef Describe(const FSRef& file, Boolean asFile = false) {
        return CopyItemDescriptionForFile(&file, false, false, false, false, asFile, false, false);
    }

    Boolean asDocuments_ = false;
};

// The table pairs names that differ in one respect: the upper-case extension shows that case does
// not matter, and the two .desktop files differ in their Type entry, so the extension alone does
// not settle it.
TEST_F(ClippingFileTest, ClippingAndLocationFilesAreKnownByCodesNamesOrEntryType) {
    // The folder bears a location file's extension, so its name cannot be the reason it is refused
    // below.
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
    // Both codes count: 'clpt' is accepted with 'MACS' but refused with 'ttxt'.
    EXPECT_TRUE(IsClippingFile(FourCC("clpt"), FourCC("MACS")));
    EXPECT_TRUE(IsClippingFile(FourCC("clpu"), FourCC("drag")));
    EXPECT_FALSE(IsClippingFile(FourCC("clpt"), FourCC("ttxt")));
}

// Each kind of file becomes the item it holds, named after the file.
TEST_F(ClippingFileTest, FilesAreDescribedByWhatTheyHold) {
    // The writers need somewhere to put the new file's reference; the loop below finds the files
    // again by path.
    FSRef folder = Ref(folder_), written;
    ASSERT_EQ(WriteClippingFile(Lists({{"TEXT", "hello there"}}), &folder,
                                CFSTR("Greeting.textclipping"), &written),
              noErr);
    ASSERT_EQ(
        WriteLocationFile(CFSTR("https://example.org/a"), &folder, CFSTR("Site.webloc"), &written),
        noErr);
    // The Name entry differs from the file's name on purpose: the item must be called "Link", not
    // "Other".
    MakeFile("Link.desktop", "[Desktop Entry]\nType=Link\nName=Other\nURL=mailto:a@example.org\n");
    // The lines end in CR LF, so the expected URL also shows that no carriage return is left at
    // its end.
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
    // Each file is described twice, first as the item it holds and then as a plain file, so the
    // difference comes from asFile and not from the contents.
    for (const Case& c : cases) {
        FSRef file = Ref(folder_ + "/" + c.name);
        CFRef<CFMutableDictionaryRef> d(Describe(file));
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(Text(d, "FileType"), c.type) << c.name;
        EXPECT_EQ(Text(d, "URL"), c.url) << c.name;
        EXPECT_EQ(Text(d, "Name"), c.named) << c.name;
        // The two kinds exclude each other: a row without a URL must have the Clipping entry, and
        // a row with one must not.
        EXPECT_EQ(Has(d, "Clipping"), std::string(c.url).empty()) << c.name;
        EXPECT_FALSE(Has(d, "Alias")) << c.name << ": no file stands behind it";

        // Asked for as a file, the same path must give an item with an Alias, which the first
        // description lacks.
        CFRef<CFMutableDictionaryRef> document(Describe(file, true));
        ASSERT_TRUE(document) << c.name;
        EXPECT_NE(Text(document, "FileType"), c.type) << c.name << " as a file";
        EXPECT_TRUE(Has(document, "Alias")) << c.name << " as a file";
    }
    // From here the preference alone makes the difference, as Describe is called with asFile left
    // at false. TearDown puts the old value back.
    gPrefs.AddClippingsAsDocuments = true;
    FSRef clipping = Ref(folder_ + "/Greeting.textclipping");
    CFRef<CFMutableDictionaryRef> document(Describe(clipping));
    EXPECT_NE(Text(document, "FileType"), "Clip") << "added as a document when the user says so";
}

// A damaged file, a foreign one and one holding only file references read
// as nothing, so the file is added as a document, never as an empty item.
TEST_F(ClippingFileTest, UnreadableContentsLeaveADocument) {
    FSRef folder = Ref(folder_), written;
    // This file is well formed and its writing succeeds; it reads as nothing just because its one
    // flavour is a file reference.
    ASSERT_EQ(WriteClippingFile(Lists({{"hfs ", "ref"}}), &folder, CFSTR("Ref.clipping"), &written),
              noErr);
    MakeFile("Damaged.textclipping", "<?xml version=\"1.0\"?><plist><array><arr");
    // A complete property list whose root is a number, so it parses but holds no URL.
    MakeFile("Number.webloc", "<?xml version=\"1.0\"?><plist><integer>4</integer></plist>");
    MakeFile("Empty.desktop", "[Desktop Entry]\nType=Link\nURL=\n");
    for (const char* name :
         {"Ref.clipping", "Damaged.textclipping", "Number.webloc", "Empty.desktop"}) {
        FSRef file = Ref(folder_ + "/" + name);
        // The false leaves file references out, which is what makes Ref.clipping come back null
        // here.
        EXPECT_EQ(CopyFlavorListsFromClippingFile(&file, false), nullptr) << name;
        EXPECT_EQ(CopyItemDescriptionFromClippingFile(&file, false, false), nullptr) << name;
        CFRef<CFMutableDictionaryRef> d(Describe(file));
        ASSERT_TRUE(d) << name;
        // Checked apart from the next line, because an empty type would also differ from "Clip".
        EXPECT_FALSE(Text(d, "FileType").empty()) << name;
        EXPECT_NE(Text(d, "FileType"), "Clip") << name;
        EXPECT_TRUE(Has(d, "Alias")) << name;
    }
    FSRef ref = Ref(folder_ + "/Ref.clipping");
    // The same file read with references gives one list, which proves that the null above came
    // from leaving them out and not from a bad file.
    CFRef<CFArrayRef> withReferences(CopyFlavorListsFromClippingFile(&ref, true));
    ASSERT_TRUE(withReferences) << "file references are read when asked for";
    EXPECT_EQ(CFArrayGetCount(withReferences), 1);
}

// The kind follows the first of sound, picture and text the flavours hold.
TEST_F(ClippingFileTest, AClippingsKindFollowsItsFlavours) {
    // The first two rows put TEXT ahead of the sound and the picture, so the kind follows the rank
    // of the flavours and not their order in the list. 'utxt' counts as text, while 'MooV' and a
    // null list both fall through to 'clpu'.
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
    // With null data and a row length of 0 the context allocates its own pixels and chooses the
    // row length.
    CGRef<CGContextRef> bitmap(CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                     nullptr, kCGImageAlphaPremultipliedFirst));
    // The alpha is 1, so premultiplying leaves the colour as given and the tests can compare exact
    // pixel values.
    CGContextSetRGBFillColor(bitmap, red, green, blue, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, width, height));
    return CGRef<CGImageRef>(CGBitmapContextCreateImage(bitmap));
}

// The icon family drawn on a 128 x 128 canvas; false when it is no icon
// family of that size.
bool DrawFamily(Handle family, PXTestCanvas* canvas) {
    // The family stays the caller's, who disposes of it after drawing.
    CGRef<CGImageRef> image(CreateImageFromIconFamily(family));
    if (!image || CGImageGetWidth(image) != 128 || CGImageGetHeight(image) != 128)
        return false;
    // The image has exactly the size of the rectangle, so it is drawn without scaling and the
    // sampled pixels are the icon's own.
    CGContextDrawImage(canvas->ctx, CGRectMake(0, 0, 128, 128), image);
    return true;
}

// A tiny picture clipping shows its picture enlarged on the page, which
// leaves the margin and the folded corner without it; text and sound
// clippings, and nothing, give no thumbnail.
TEST_F(ClippingFileTest, APictureClippingsThumbnailIsItsPictureOnAPage) {
    CFRef<CFDataRef> png(CreatePNGDataFromCGImage(ColourImage(2, 2, 1, 0, 0)));
    ASSERT_TRUE(png);
    // The length is passed along because PNG data contains zero bytes, at which a string made from
    // the pointer alone would end.
    const std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(png)),
                            size_t(CFDataGetLength(png)));
    // The text stands before the picture, so the thumbnail must look past the first flavour to
    // find the picture.
    Handle family = CreateClippingThumbnailIconFamily(Lists({{"TEXT", "x"}, {"PNGf", bytes}}));
    ASSERT_TRUE(family);
    PXTestCanvas canvas(128, 128);
    ASSERT_TRUE(DrawFamily(family, &canvas));
    // The canvas has its own pixels by now, so the handle can go before they are sampled.
    DisposeHandle(family);
    // Bottom-left coordinates: the picture fills 14..114 but for the corner.
    for (auto [x, y] : {std::pair{16, 16}, {64, 64}, {20, 110}, {110, 60}})
        EXPECT_EQ(canvas.At(x, y), 0xFFFF0000u) << x << "," << y << "\n" << canvas.Picture();
    EXPECT_EQ(canvas.Alpha(3, 3), 0) << "outside the page";
    // The point lies within the picture's 14..114 square, near its lower right, so a missing fold
    // would show red here.
    EXPECT_NE(canvas.At(112, 14), 0xFFFF0000u) << "the folded corner hides it";
    // At x = 12 the point is two pixels left of the picture, which starts at 14, but already on
    // the page.
    EXPECT_EQ(canvas.At(12, 64), 0xFFFFFFFFu) << "the page's white margin";

    EXPECT_EQ(CreateClippingThumbnailIconFamily(Lists({{"TEXT", "words"}})), nullptr);
    EXPECT_EQ(CreateClippingThumbnailIconFamily(Lists({{"snd ", "noise"}})), nullptr);
    EXPECT_EQ(CreateClippingThumbnailIconFamily(nullptr), nullptr);
}

// An image becomes a 128-pixel icon, fitted and centred.
TEST_F(ClippingFileTest, AnImageBecomesAnIconFittedAndCentred) {
    // The 4 x 2 image grows by 32 to 128 x 64, which leaves (128 - 64) / 2 = 32 empty rows above
    // and below. Blue therefore covers rows 32 to 95: the sample at y = 33 is just inside, those
    // at 2 and 125 are outside.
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

// ---- The resource layout ------------------------------------------------

OSType Code(const char* type) {
    // Puts the first character in the highest byte, so "TEXT" gives 0x54455854. The casts to UInt8
    // come before the shifts because a plain char may be signed and would spread its sign bit over
    // the other bytes. The text must have at least four characters.
    return OSType(UInt8(type[0])) << 24 | OSType(UInt8(type[1])) << 16 |
           OSType(UInt8(type[2])) << 8 | OSType(UInt8(type[3]));
}

// Copies by the string's length, so zero bytes inside it are kept.
std::vector<UInt8> Bytes(const std::string& s) {
    return std::vector<UInt8>(s.begin(), s.end());
}

// A 'drag' index: header {1, 0, 0, declared}, then (type, id) entries.
std::vector<UInt8> DragIndex(UInt32 declared,
                             std::initializer_list<std::pair<const char*, int>> entries) {
    // The header takes 16 bytes and each entry another 16, with numbers stored high byte first;
    // setting b[3] makes the first word 1.
    std::vector<UInt8> b(16, 0);
    b[3] = 1;
    // The declared count is independent of the entries given, so a test can build an index that
    // claims more than it holds.
    b[12] = UInt8(declared >> 24), b[13] = UInt8(declared >> 16), b[14] = UInt8(declared >> 8),
    b[15] = UInt8(declared);
    for (const auto& [type, id] : entries) {
        // An entry has its type in bytes 0 to 3 and its id in bytes 6 and 7, the rest zero. Id 257
        // becomes 1, 1 and id 256 becomes 1, 0.
        std::vector<UInt8> e(16, 0);
        std::copy(type, type + 4, e.begin());
        e[6] = UInt8(id >> 8), e[7] = UInt8(id);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// Fields other than type, id and data keep their defaults, so the resource gets no name.
PXResourceEntry Resource(const char* type, SInt16 id, std::vector<UInt8> data) {
    PXResourceEntry e;
    e.type = Code(type);
    e.id = id;
    e.data = std::move(data);
    return e;
}

std::string FlavorText(CFArrayRef lists, CFIndex list, const char* type) {
    const void* one[] = {CFArrayGetValueAtIndex(lists, list)};
    CFRef<CFArrayRef> item(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    CFRef<CFDataRef> data(CopyFlavorData(item, Code(type)));
    return data ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                              size_t(CFDataGetLength(data)))
                : "<none>";
}

// A clipping file of the old system's layout (its fork as the file itself):
// each 'drag' resource is one list; entries past what the resource holds,
// entries whose data is missing and file references are passed over.
TEST_F(ClippingFileTest, AClippingFileInTheResourceLayoutIsRead) {
    // Resources are tied together by type and id: the four-character types may share id 256, and
    // an index entry names the pair. Strings with zero bytes are given their length, since a bare
    // literal would end at the first zero.
    std::vector<PXResourceEntry> fork = {
        Resource("TEXT", 256, Bytes("plain words")),
        Resource("utxt", 256, Bytes(std::string("u\0t\0", 4))),
        Resource("hfs ", 256, Bytes("ref")),
        Resource("url ", 257, Bytes("https://example.org/")),
        // Claims five entries, holds four; 'PICT' 256 does not exist.
        Resource("drag", 128,
                 DragIndex(5, {{"TEXT", 256}, {"hfs ", 256}, {"PICT", 256}, {"utxt", 256}})),
        Resource("drag", 129, DragIndex(1, {{"url ", 257}})),
        // An index holding nothing usable is no list.
        Resource("drag", 130, DragIndex(1, {{"hfs ", 256}})),
    };
    std::vector<UInt8> bytes;
    ASSERT_EQ(PXBuildResourceFork(fork, 0, bytes), noErr);
    MakeFile("Old.textclipping", std::string(bytes.begin(), bytes.end()));
    FSRef file = Ref(folder_ + "/Old.textclipping");
    CFRef<CFArrayRef> lists(CopyFlavorListsFromClippingFile(&file, false));
    ASSERT_TRUE(lists);
    // Three indexes give two lists, because 130 names just a file reference and drops out whole.
    ASSERT_EQ(CFArrayGetCount(lists), 2);
    const CFArrayRef first = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(lists, 0));
    // Of the five entries claimed by index 128, 'hfs ' is a reference, 'PICT' has no resource and
    // the fifth lies past the end, which leaves two.
    ASSERT_EQ(CFArrayGetCount(first), 2) << "TEXT and utxt, in the index's order";
    EXPECT_EQ(FlavorText(lists, 0, "TEXT"), "plain words");
    EXPECT_EQ(FlavorText(lists, 0, "utxt"), std::string("u\0t\0", 4));
    EXPECT_EQ(FlavorText(lists, 1, "url "), "https://example.org/");
    CFRef<CFArrayRef> withReferences(CopyFlavorListsFromClippingFile(&file, true));
    ASSERT_TRUE(withReferences);
    // With references allowed, index 130 has something to hold and becomes the third list.
    EXPECT_EQ(CFArrayGetCount(withReferences), 3);
    EXPECT_EQ(FlavorText(withReferences, 0, "hfs "), "ref");
    CFRef<CFMutableDictionaryRef> item(Describe(file));
    ASSERT_TRUE(item);
    EXPECT_EQ(Text(item, "FileType"), "Clip");
    EXPECT_EQ(Text(item, "Name"), "Old");
}

// A damaged fork (its map past the end, sizes past the bounds, a cut file)
// gives no flavour lists, no item, and the file is left as it was.
TEST_F(ClippingFileTest, ADamagedResourceLayoutGivesNothing) {
    // A sound fork is the base of all three variants, each damaged in one place, so a null result
    // can be put down to that damage.
    std::vector<UInt8> good;
    ASSERT_EQ(PXBuildResourceFork({Resource("TEXT", 256, Bytes("x")),
                                   Resource("drag", 128, DragIndex(1, {{"TEXT", 256}}))},
                                  0, good),
              noErr);
    std::vector<UInt8> mapPastEnd = good, cut(good.begin(), good.end() - 8), huge = good;
    mapPastEnd[7] = 0xF0; // map offset far beyond the file
    // This is the highest byte of a four-byte length, so the length becomes at least 0x7F000000.
    huge[8] = 0x7F;       // data length beyond any fork
    int n = 0;
    for (const std::vector<UInt8>& bytes : {mapPastEnd, cut, huge}) {
        // The number tells the variants apart in a failure message: Bad0 has the map past the end,
        // Bad1 is cut and Bad2 has the huge length.
        const std::string name = "Bad" + std::to_string(n++) + ".textclipping";
        const std::string path = MakeFile(name, std::string(bytes.begin(), bytes.end()));
        FSRef file = Ref(path);
        // References are asked for as well, so leaving them out cannot be the cause of the null.
        EXPECT_EQ(CopyFlavorListsFromClippingFile(&file, true), nullptr) << name;
        EXPECT_EQ(CopyItemDescriptionFromClippingFile(&file, false, false), nullptr) << name;
        // The file is read back after both calls, as either of them could have written to it.
        std::vector<UInt8> after;
        ASSERT_EQ(PXReadFileBytes(path, 1 << 20, after), noErr);
        EXPECT_EQ(after, bytes) << name << " is not changed";
    }
}

// What the writers put into the current resource file, field by field.
TEST_F(ClippingFileTest, TheWritersWriteTheResourceLayout) {
    // Lists returns its flavours wrapped in an outer array, so index 0 takes out the inner list.
    // Appending retains it, which matters because the temporary outer array is gone at the end of
    // the statement.
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(
                                  Lists({{"TEXT", "one"}, {"utxt", std::string("o\0", 2)}}), 0));
    // This list stands in the middle so that the ids of the one after it show whether it used any
    // up.
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(Lists({{"nodata", "<none>"}}), 0));
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(Lists({{"PNGf", "png"}}), 0));
    // Opening the file makes it the current resource file, which is where the writers put their
    // resources. It must be closed before the bytes are read back, since closing writes the
    // changes out. The result is parsed from those bytes, not asked of the Resource Manager.
    auto written = [&](const std::string& name, const std::function<OSStatus()>& write) {
        const std::string path = folder_ + "/" + name;
        EXPECT_EQ(PXCreateResFileAtPath(path.c_str(), kPXForkRaw), noErr);
        const ResFileRefNum ref = PXOpenResFileAtPath(path.c_str(), fsRdWrPerm);
        EXPECT_NE(ref, -1);
        EXPECT_EQ(write(), noErr);
        CloseResFile(ref);
        std::vector<UInt8> fork;
        std::vector<PXResourceEntry> entries;
        EXPECT_EQ(PXReadResourceForkBytes(path.c_str(), fork), noErr);
        EXPECT_EQ(PXParseResourceFork(fork.data(), fork.size(), entries), noErr);
        return entries;
    };
    // Returns a copy, or an entry with empty data when there is no match, so a missing resource
    // fails a comparison with expected contents.
    auto find = [](const std::vector<PXResourceEntry>& all, const char* type, SInt16 id) {
        for (const PXResourceEntry& e : all)
            if (e.type == Code(type) && e.id == id)
                return e;
        return PXResourceEntry{};
    };
    // Data ids start at 256 and index ids at 128, and both go up by one for each list that holds
    // something. Flavours of one list share an id: TEXT and utxt both get 256 under index 128,
    // then PNGf gets 257 under index 129.
    std::vector<PXResourceEntry> clip =
        written("Clip", [&] { return WriteClippingResources(lists); });
    EXPECT_EQ(clip.size(), 5u) << "three data resources and two indexes";
    for (const PXResourceEntry& e : clip)
        EXPECT_FALSE(e.hasName && !e.name.empty()) << "every resource is unnamed";
    EXPECT_EQ(find(clip, "TEXT", 256).data, Bytes("one"));
    EXPECT_EQ(find(clip, "utxt", 256).data, Bytes(std::string("o\0", 2)));
    EXPECT_EQ(find(clip, "drag", 128).data, DragIndex(2, {{"TEXT", 256}, {"utxt", 256}}));
    EXPECT_EQ(find(clip, "PNGf", 257).data, Bytes("png")) << "the empty list takes no id";
    EXPECT_EQ(find(clip, "drag", 129).data, DragIndex(1, {{"PNGf", 257}}));
    // No lists is not an error: the writer still returns noErr, which the helper checks, and the
    // file holds no resources.
    EXPECT_EQ(written("None", [] { return WriteClippingResources(nullptr); }).size(), 0u);

    // The URL is stored twice under id 256, as 'TEXT' and as 'url ', and one index names both,
    // hence three resources.
    std::vector<PXResourceEntry> url =
        written("URL", [] { return WriteURLResources(CFSTR("https://example.org/a")); });
    ASSERT_EQ(url.size(), 3u);
    EXPECT_EQ(find(url, "TEXT", 256).data, Bytes("https://example.org/a"));
    EXPECT_EQ(find(url, "url ", 256).data, Bytes("https://example.org/a"));
    const std::vector<UInt8> index = find(url, "drag", 128).data;
    // A header of 16 bytes and two entries of 16 make 48.
    EXPECT_EQ(index.size(), 48u);
    EXPECT_EQ(index, DragIndex(2, {{"TEXT", 256}, {"url ", 256}}));
    // The prefix has 20 characters, so the URL comes to 260 bytes, five over the limit.
    const std::string longURL = "https://example.org/" + std::string(240, 'a');
    CFRef<CFStringRef> tooLong(
        CFStringCreateWithCString(nullptr, longURL.c_str(), kCFStringEncodingUTF8));
    // The overlong URL does not make the writer fail; the helper still expects noErr.
    std::vector<PXResourceEntry> cut = written("Long", [&] { return WriteURLResources(tooLong); });
    EXPECT_TRUE(find(cut, "TEXT", 256).data.empty()) << "a URL over 255 bytes is written empty";
    EXPECT_TRUE(find(cut, "url ", 256).data.empty());
}

// A clipping written as a file is read back byte for byte through its
// layout; a write that fails leaves no file under the name.
TEST_F(ClippingFileTest, AWrittenClippingFileReadsBackWhole) {
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // The zero bytes in 'utxt' and 'ustl' would be lost by code that treated flavour data as C
    // strings.
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(Lists({{"utxt", std::string("h\0i\0", 4)},
                                                            {"TEXT", "hi"},
                                                            {"ustl", std::string("\0\1\2", 3)}}),
                                                     0));
    // 70000 bytes do not fit a 16-bit length, so a size cut to two bytes anywhere on the way would
    // show.
    CFArrayAppendValue(lists,
                       CFArrayGetValueAtIndex(Lists({{"JPEG", std::string(70000, '\xff')}}), 0));
    FSRef folder = Ref(folder_), file;
    ASSERT_EQ(WriteClippingFile(lists, &folder, CFSTR("Both.clipping"), &file), noErr);
    CFRef<CFArrayRef> back(CopyFlavorListsFromClippingFile(&file, false));
    ASSERT_TRUE(back);
    // CFEqual compares the arrays element by element, so the order of the lists and of their
    // flavours must survive as well.
    EXPECT_TRUE(CFEqual(back, lists));
    EXPECT_EQ(WriteClippingFile(lists, &folder, CFSTR("Both.clipping"), &file), dupFNErr)
        << "an existing file is never replaced";

    // A failure at any step of the save leaves no file under the name; a
    // save that succeeds reads back whole.
    int failed = 0, n = 0;
    // Four steps with three skip values each make twelve attempts, Full0 to Full11.
    for (PXFileFaultStep step : {kPXFaultCreate, kPXFaultWrite, kPXFaultSync, kPXFaultRename})
        for (int skip = 0; skip < 3; ++skip) {
            // A fresh name for each attempt, since a file left by an earlier success would give
            // dupFNErr in place of the injected error.
            const std::string name = "Full" + std::to_string(n++) + ".clipping";
            CFRef<CFStringRef> cfName(
                CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
            PXFilesInjectFault(step, EIO, skip);
            const OSStatus err = WriteClippingFile(lists, &folder, cfName, &file);
            // Cleared before the checks, so that reading the file back does not run into the
            // fault.
            PXFilesClearFaults();
            // Either outcome is allowed, because a save may finish without reaching the injected
            // fault; what is ruled out is an error with a file left behind, or success with wrong
            // contents.
            if (err) {
                ++failed;
                EXPECT_NE(access((folder_ + "/" + name).c_str(), F_OK), 0)
                    << name << ": a failed write leaves no partly written file";
            } else {
                CFRef<CFArrayRef> whole(CopyFlavorListsFromClippingFile(&file, false));
                EXPECT_TRUE(whole && CFEqual(whole, lists)) << name;
            }
        }
    // Without this the loop would also pass if no fault had ever taken effect.
    EXPECT_GT(failed, 0) << "some step's failure was seen";
}

} // namespace
