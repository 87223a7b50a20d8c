// Clipping and location files: known by their codes, names or entry type,
// read into flavour lists, and described as the clipping or URL item they
// hold, named after the file; a damaged one stays a document.
#include "items/ItemFixture.h"

#include "items/PXClippingFiles.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFiles.h"
#include "settings/PXPrefs.h"
#include "support/FlavorLists.h"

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

} // namespace
