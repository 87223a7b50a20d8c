// Item descriptions of files, folders, applications (desktop entries, ELF
// executables, scripts), URLs and pasteboard data.

#include "items/ItemFixture.h"

#include "foundation/PXFileRefs.h"
#include "items/PXItemDescriptions.h"
#include "settings/PXPrefs.h"

namespace {

// Checks the dictionaries that describe a dock item, whether they come from a file, an alias, a
// URL, pasteboard flavours or a slot. Each test builds its input on disk or in memory, passes it
// to one of the Copy functions, and reads single fields back with Text and Has. Results are held
// in a CFRef, so the description is released when the test or loop pass ends. The two flavour
// helpers at the middle build the nested pasteboard arrays that the clipping test feeds in.
class DescriptionTest : public ItemTest {};

// An empty type or creator loosens the check for that row, while an empty architecture, bits or
// identifier is compared as it stands, so a document must yield "" there.
struct FileCase {
    const char* name;
    std::string path;
    const char* type;         // "" for whatever the desktop gives a document
    const char* creator;      // "" likewise
    const char* architecture; // "" when the item is no application
    const char* bits;
    const char* identifier;
};

TEST_F(DescriptionTest, FilesFoldersAndApplicationsCarryTheirFields) {
    MakeFile("Notes.txt", "notes");
    MakeFolder("Papers");
    MakeFile("viewer.desktop",
             "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=true %f\n");
    // A real binary is copied so that the file has a genuine ELF header and its execute
    // permission. The quotes keep a folder path with spaces in one shell word, and a status of 0
    // means that cp itself succeeded.
    ASSERT_EQ(system(("cp /bin/true '" + folder_ + "/tool'").c_str()), 0);
    MakeFile("job.sh", "#!/bin/sh\nexit 0\n", 0755);
    const FileCase cases[] = {
        {"document", folder_ + "/Notes.txt", "", "", "", "", ""},
        {"folder", folder_ + "/Papers", "fold", "MACS", "", "", ""},
        {"volume root", "/", "disk", "MACS", "", "", ""},
        {"desktop entry", folder_ + "/viewer.desktop", "APPL", "", "IntelNative", "Is64BitNative",
         "viewer"},
        {"ELF executable", folder_ + "/tool", "APPL", "", "IntelNative", "Is64BitNative", "tool"},
        {"script", folder_ + "/job.sh", "APPL", "", "IntelNative", "Is64BitNative", "job.sh"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FSRef ref = Ref(c.path);
        CFRef<CFMutableDictionaryRef> d(
            CopyItemDescriptionForFile(&ref, false, false, false, false, false, false, false));
        ASSERT_TRUE(d);
        if (*c.type) {
            EXPECT_EQ(Text(d, "FileType"), c.type);
        } else {
            // The code depends on the desktop's idea of the document, so only its length of four
            // characters is fixed.
            EXPECT_EQ(Text(d, "FileType").size(), 4u);
        }
        if (*c.creator) {
            EXPECT_EQ(Text(d, "CreatorType"), c.creator);
        }
        EXPECT_EQ(Text(d, "Architecture"), c.architecture);
        EXPECT_EQ(Text(d, "64BitNativeStatus"), c.bits);
        // The desktop entry loses its suffix ("viewer.desktop" gives "viewer"), while the script
        // keeps its whole file name, "job.sh".
        EXPECT_EQ(Text(d, "Identifier"), c.identifier);
        EXPECT_FALSE(Text(d, "Name").empty());
        EXPECT_FALSE(Text(d, "FileKind").empty());
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(Text(d, "URL").rfind("file://", 0), 0u) << Text(d, "URL");
        EXPECT_TRUE(Has(d, "Alias"));
        EXPECT_TRUE(Has(d, "ItemCreateDate"));
        EXPECT_TRUE(Has(d, "ItemModifiedDate"));
        EXPECT_TRUE(Has(d, "ItemInfo"));
        // The volume root has no parent folder, so it is the one row that must lack this field.
        EXPECT_EQ(Has(d, "LastParentPath"), c.path != "/");
    }
}

TEST_F(DescriptionTest, OptionsLeaveOutWhatTheyName) {
    FSRef ref = Ref(MakeFile("Notes.txt", "notes"));
    // With these flags false, as in the table test above, the alias and the name are present; here
    // they must vanish while the parent path stays.
    CFRef<CFMutableDictionaryRef> d(
        CopyItemDescriptionForFile(&ref, true, true, true, true, true, false, false));
    ASSERT_TRUE(d);
    EXPECT_FALSE(Has(d, "Alias"));
    EXPECT_FALSE(Has(d, "Name"));
    EXPECT_FALSE(Has(d, "Label"));
    EXPECT_FALSE(Has(d, "Icon"));
    EXPECT_EQ(Text(d, "LastParentPath"), folder_);
}

// A file whose catalogue information cannot be read gives no description at
// all, so that applying one can never replace a real item with nothing.
TEST_F(DescriptionTest, AnUnreadableFileGivesNoDescription) {
    const std::string path = MakeFile("Gone.txt", "x");
    // The reference has to be made while the file exists; it then outlives the file, which is the
    // state under test.
    FSRef ref = Ref(path);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(CopyItemDescriptionForFile(&ref, false, false, false, false, false, false, false),
              nullptr);
    EXPECT_EQ(CopyItemDescriptionForFile(nullptr, false, false, false, false, false, false, false),
              nullptr);
}

// An alias whose target is gone still describes the item by what it records.
TEST_F(DescriptionTest, ADeadAliasKeepsItsRecordedName) {
    const std::string path = MakeFile("Report.final.txt", "x");
    FSRef ref = Ref(path);
    AliasHandle alias = nullptr;
    // The alias records the name now, before the file is removed, and that record is all the
    // description can draw on later.
    ASSERT_EQ(FSNewAlias(nullptr, &ref, &alias), noErr);
    ASSERT_EQ(unlink(path.c_str()), 0);
    CFRef<CFMutableDictionaryRef> d(
        CopyItemDescriptionForAlias(alias, false, false, false, false, false, false));
    // The handle goes before any field is read, so the checks below also show that the description
    // does not depend on it.
    DisposeHandle(reinterpret_cast<Handle>(alias));
    ASSERT_TRUE(d);
    // Only the last extension is dropped: "Report.final.txt" becomes "Report.final", not "Report".
    EXPECT_EQ(Text(d, "Name"), "Report.final");
    EXPECT_TRUE(Has(d, "Alias"));
    EXPECT_EQ(Text(d, "FileType").size(), 4u);
}

TEST_F(DescriptionTest, URLsAreNamedAfterTheirHost) {
    struct {
        const char* url;
        const char* name;
    } cases[] = {{"https://example.org/a/b", "example.org"},
                 {"mailto:someone@example.org", "Untitled Address"}};
    // A mailto address has no host to be named after, so it gets the placeholder name; in both
    // cases the URL itself must come back unchanged.
    for (const auto& c : cases) {
        CFRef<CFStringRef> url(CFStringCreateWithCString(nullptr, c.url, kCFStringEncodingUTF8));
        CFRef<CFMutableDictionaryRef> d(CopyURLItemDescription(url));
        ASSERT_TRUE(d);
        EXPECT_EQ(Text(d, "FileType"), "Durl");
        EXPECT_EQ(Text(d, "CreatorType"), "Dock");
        EXPECT_EQ(Text(d, "URL"), c.url);
        EXPECT_EQ(Text(d, "Name"), c.name);
        EXPECT_EQ(Text(d, "FileKind"), "Internet address");
    }
}

// The caller owns the returned dictionary. Its callbacks retain the key and value objects, so the
// local references may be released on return.
CFDictionaryRef NewFlavor(const char* type, const std::string& data) {
    CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, type, kCFStringEncodingMacRoman));
    // The length comes from the string's size, not from a terminator, so binary data such as the
    // JPEG bytes passes through whole.
    CFRef<CFDataRef> d(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data.data()), CFIndex(data.size())));
    const void* k[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
    const void* v[] = {t.get(), d.get()};
    return CFDictionaryCreate(nullptr, k, v, 2, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// One flavour list of the given flavours, as an array of lists.
CFArrayRef NewFlavorLists(std::initializer_list<std::pair<const char*, std::string>> flavors) {
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& [type, data] : flavors) {
        CFRef<CFDictionaryRef> flavor(NewFlavor(type, data));
        CFArrayAppendValue(list, flavor);
    }
    // The outer array holds exactly one list, whatever the number of flavours, and the caller must
    // release it.
    const void* lists[] = {list.get()};
    return CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks);
}

// Which kind of item pasteboard data becomes, by the caller's preferences.
TEST_F(DescriptionTest, FlavoursBecomeFileURLOrClippingItems) {
    const std::string path = MakeFile("Notes.txt", "notes");
    const std::string fileURL = "file://" + path;
    // The text is itself a URL, so the same data could become a file, a URL or a clipping, and
    // only the two flags decide.
    CFRef<CFArrayRef> fileAndText(
        NewFlavorLists({{"furl", fileURL}, {"TEXT", "https://example.org/page"}}));
    CFRef<CFArrayRef> pictureAndText(NewFlavorLists(
        {{"JPEG", std::string("\xFF\xD8\xFF", 3)}, {"TEXT", "https://example.org"}}));
    CFRef<CFArrayRef> plainText(NewFlavorLists({{"TEXT", "just some words"}}));
    struct {
        const char* name;
        // Borrowed from the references above, which live until the test ends.
        CFArrayRef lists;
        Boolean noFile, preferURL;
        const char* type;
    } cases[] = {
        {"file first", fileAndText, false, false, ""},
        {"URL preferred", fileAndText, false, true, "Durl"},
        {"clipping only", fileAndText, true, false, "Clip"},
        {"media is a clipping", pictureAndText, false, false, "Clip"},
        {"text without a scheme", plainText, false, false, "Clip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFRef<CFMutableDictionaryRef> d(
            CopyItemDescriptionFromFlavors(c.lists, c.noFile, c.preferURL, false));
        ASSERT_TRUE(d);
        if (*c.type) {
            EXPECT_EQ(Text(d, "FileType"), c.type);
        } else {
            // The row with an empty type expects a file item, recognised by its file URL and its
            // alias.
            EXPECT_EQ(Text(d, "URL"), fileURL);
            EXPECT_TRUE(Has(d, "Alias"));
        }
    }
}

TEST_F(DescriptionTest, TheEmptyClippingIsEditableText) {
    CFRef<CFMutableDictionaryRef> d(CopyEmptyClippingDescription());
    ASSERT_TRUE(d);
    EXPECT_EQ(Text(d, "FileType"), "Clip");
    CFTypeRef readOnly = CFDictionaryGetValue(d, CFSTR("IsClippingReadOnly"));
    // The false value is a single shared object, so comparing pointers is enough; a missing key
    // gives null and fails here.
    EXPECT_EQ(readOnly, kCFBooleanFalse);
    CFTypeRef clipping = CFDictionaryGetValue(d, CFSTR("Clipping"));
    // The type is confirmed before the casts below, which check nothing themselves.
    ASSERT_TRUE(clipping && CFGetTypeID(clipping) == CFArrayGetTypeID());
    CFArrayRef list =
        static_cast<CFArrayRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(clipping), 0));
    EXPECT_EQ(CFArrayGetCount(list), 2);
}

TEST_F(DescriptionTest, FileReferencesOfSlots) {
    DockHandle dock = MakeDock(2, 1, 1);
    EXPECT_EQ(CopySlotFileRefDict(dock, MakeSlotPosition(0, 0), 1), nullptr); // empty slot
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    slot->creator = FourCC("Dock");
    slot->fileType = FourCC("Durl");
    slot->url = CFStringCreateWithCString(nullptr, "https://example.org", kCFStringEncodingUTF8);
    CFRef<CFMutableDictionaryRef> ref(CopySlotFileRefDict(dock, MakeSlotPosition(0, 0), 1));
    ASSERT_TRUE(ref);
    // One entry means that the URL alone stands for the slot, with no file fields beside it.
    EXPECT_EQ(CFDictionaryGetCount(ref), 1);
    EXPECT_EQ(Text(ref, "URL"), "https://example.org");
}

} // namespace
