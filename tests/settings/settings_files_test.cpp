// Settings files of colours, textures and dock arrangements: export then
// import gives back the same settings, exports never replace a file, and the
// old resource files of colours and textures are accepted.
#include "legacy_fork_builder.h"
#include "prefs_fixture.h"

#include "foundation/PXFileRefs.h"
#include "foundation/PXPlistFiles.h"
#include "model/PXDocks.h"
#include "settings/PXColourSets.h"
#include "settings/PXSettingsFiles.h"

#include <cstring>
#include <fstream>
#include <iterator>

using namespace legacytest;

namespace {

// The temporary this returns lives until the end of the full expression, so a test can pass it
// straight to an export call without naming it.
CFRef<CFStringRef> CF(const char* text) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}
std::string ColourSetName(SInt16 n) {
    CFStringRef name = nullptr;
    return GetColourSetName(n, &name) == noErr ? PXStringUTF8(name) : "<none>";
}
std::string TextureName(SInt16 n) {
    CFStringRef name = nullptr;
    return GetTextureName(n, &name) == noErr ? PXStringUTF8(name) : "<none>";
}
// The call fills four colours at once and the second is the one wanted. The check is EXPECT
// because ASSERT cannot be used in a function that returns a value.
RGBColor MainColour(SInt16 n) {
    RGBColor h, m, s, t;
    EXPECT_EQ(GetColourSet(n, &h, &m, &s, &t), noErr);
    return m;
}

} // namespace

class SettingsFiles : public PrefsFolders {
protected:
    // The base runs first because the folder is made below its root_, and the folder exists before
    // its FSRef is made because FSPathMakeRef resolves only existing paths.
    void SetUp() override {
        PrefsFolders::SetUp();
        folder_ = root_ + "/files";
        mkdir(folder_.c_str(), 0700);
        ASSERT_EQ(
            FSPathMakeRef(reinterpret_cast<const UInt8*>(folder_.c_str()), &folderRef_, nullptr),
            noErr);
        ContinueAfterErrors();
        // The tests compare names and colours with what was there before, so the default sets and
        // textures have to be loaded first.
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        ASSERT_EQ(LoadDefaultTextures(), noErr);
    }
    void TearDown() override {
        DisposeTextures();
        PrefsFolders::TearDown();
    }
    // The file must already exist, or the check here fails. That is why tests write an empty file
    // before asking for the ref of one they are about to fill.
    FSRef Ref(const std::string& name) {
        FSRef ref{};
        std::string path = folder_ + "/" + name;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }
    // An old resource file of that Finder type: the fork in "._name".
    FSRef OldFile(const std::string& name, const char* type, const std::vector<Resource>& rs) {
        std::string path = folder_ + "/" + name;
        // The data fork is left empty: all the content of such a file is in its companion.
        WriteAll(path, {});
        WriteAll(folder_ + "/._" + name, BuildAppleDouble(BuildFork(rs), Type(type), Type("Dock")));
        FSRef ref = Ref(name);
        FSCatalogInfo info = {};
        // FileInfo and the finderInfo array are both 16 bytes, so the copy below fills the field
        // exactly. The type is set on the file itself as well as in the companion.
        FileInfo finder = {Type(type), Type("Dock"), 0, {0, 0}, 0};
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
        return ref;
    }

    std::string folder_;
    // The same folder as folder_, in the form the export calls take as their destination.
    FSRef folderRef_{};
};

TEST_F(SettingsFiles, ColoursAndTexturesComeBackAfterExportAndImport) {
    // Kept before the export, as the values the import has to bring back.
    RGBColor main = MainColour(2);
    std::string name = ColourSetName(2), texture = TextureName(3);
    ASSERT_EQ(ExportColoursFile(&folderRef_, CF("Mine: colours.px5c")), noErr);
    ASSERT_EQ(ExportTexturesFile(&folderRef_, CF("Mine.PX5T")), noErr);

    // Everything compared later is changed here, so the test cannot pass unless the import really
    // writes the old values back.
    ASSERT_EQ(SetColourSet(2, ColourSet{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}), noErr);
    ASSERT_EQ(SetColourSetName(2, CF("Changed")), noErr);
    ASSERT_EQ(SetTextureName(3, CF("Changed")), noErr);
    FSRef colours = Ref("Mine- colours.px5c"); // ':' cannot be in a name
    ASSERT_EQ(ImportColoursFile(&colours), noErr);
    FSRef textures = Ref("Mine.PX5T"); // recognised by its extension in capitals
    ASSERT_EQ(ImportTexturesFile(&textures), noErr);
    EXPECT_EQ(ColourSetName(2), name);
    // A component may come back one unit off after its trip through the file, so equality would be
    // too strict.
    EXPECT_NEAR(MainColour(2).red, main.red, 1);
    EXPECT_NEAR(MainColour(2).green, main.green, 1);
    EXPECT_NEAR(MainColour(2).blue, main.blue, 1);
    EXPECT_EQ(TextureName(3), texture);
    EXPECT_EQ(alerts_, 0);
}

// The error alone is not enough: the old content is read back too, since a file could be emptied
// before the duplicate is reported.
TEST_F(SettingsFiles, ExportNeverReplacesAFile) {
    WriteAll(folder_ + "/Kept.px5c", Text("mine"));
    EXPECT_EQ(ExportColoursFile(&folderRef_, CF("Kept.px5c")), dupFNErr);
    EXPECT_EQ(ReadAll(folder_ + "/Kept.px5c"), Text("mine"));
    EXPECT_NE(ExportColoursFile(&folderRef_, CF("")), noErr); // an empty name
}

TEST_F(SettingsFiles, UnreadableFilesAreToldNotApplied) {
    std::string name = ColourSetName(1);
    WriteAll(folder_ + "/Broken.px5c", Text("not a property list"));
    FSRef broken = Ref("Broken.px5c");
    // An unreadable file is told through an alert while the result stays noErr, so the count in
    // alerts_ is what shows the refusal.
    EXPECT_EQ(ImportColoursFile(&broken), noErr);
    EXPECT_EQ(alerts_, 1);
    WriteAll(folder_ + "/Other.txt", Text("text"));
    FSRef other = Ref("Other.txt");
    EXPECT_EQ(ImportColoursFile(&other), noErr);
    EXPECT_EQ(alerts_, 2);
    // A damaged old colours file is refused as a whole.
    FSRef old = OldFile("Old colours", "Docc", {{"Docc", 128, Bytes(24, 0x11), ""}});
    Bytes fork = ReadAll(folder_ + "/._Old colours");
    // Only the companion loses its last five bytes. The data file and the ref taken from it stay
    // as they were.
    fork.resize(fork.size() - 5);
    WriteAll(folder_ + "/._Old colours", fork);
    EXPECT_EQ(ImportColoursFile(&old), noErr);
    EXPECT_EQ(alerts_, 3);
    // One check covers all three imports, as none of them may have touched set 1.
    EXPECT_EQ(ColourSetName(1), name);
}

// Resource 128 is set 1, so the gap at 131 is set 4. What was read before the gap stays applied
// although the import returns an error.
TEST_F(SettingsFiles, OldColourFileImportsUntilItsFirstMissingSet) {
    std::vector<Resource> resources;
    for (int id = 128; id < 144; ++id) {
        if (id == 131)
            continue; // sets 1 to 3 are read, then the import stops
        // Four colours of three 16-bit components make 24 bytes. Component c of resource id gets
        // 1000 * (id - 127) + c, so each value tells where it came from.
        Bytes set(24, 0);
        for (int c = 0; c < 12; ++c)
            Put16(set, size_t(2 * c), 1000 * (id - 127) + c);
        resources.push_back({"Docc", id, set, id == 129 ? "Own name" : ""});
    }
    // Set 1 has no resource name and takes this one, set 2 uses the name of its own resource, and
    // set 3 has neither and gets the general name.
    resources.push_back({"ColN", 128, Text("Sea"), ""});
    std::string fourth = ColourSetName(4);
    FSRef old = OldFile("Old colours", "Docc", resources);
    EXPECT_EQ(ImportColoursFile(&old), resNotFound);
    EXPECT_EQ(alerts_, 1); // the missing set is reported
    EXPECT_EQ(ColourSetName(1), "Sea");
    EXPECT_EQ(ColourSetName(2), "Own name");
    EXPECT_EQ(ColourSetName(3), "Colour Set");
    // Resource 129 gives 1000 * 2, and the main colour's red is component 3, after the three of
    // the first colour: 2003.
    EXPECT_EQ(MainColour(2).red, 2003);
    EXPECT_EQ(ColourSetName(4), fourth);
}

TEST_F(SettingsFiles, OldTextureFileReadsCompressedPicturesFirst) {
    std::vector<Resource> resources;
    for (int id = 128; id < 144; ++id)
        resources.push_back({"Doct", id, Text("plain picture"), id == 130 ? "Wood" : ""});
    // 'zDct' 128: the tagged zlib form of "packed picture".
    Bytes packed = {'z',  'l',  'i',  'b',  0,    0,    0,    14,   0x78, 0x9c,
                    0x2b, 0x48, 0x4c, 0xce, 0x4e, 0x4d, 0x51, 0x28, 0xc8, 0x4c,
                    0x2e, 0x29, 0x2d, 0x4a, 0x05, 0x00, 0x28, 0xbb, 0x05, 0x85};
    // Texture 1 now has both a plain and a compressed picture, and the compressed one must win.
    resources.push_back({"zDct", 128, packed, ""});
    resources.push_back({"TxtN", 129, Text("Stone"), ""});
    FSRef old = OldFile("Old textures", "Doct", resources);
    EXPECT_EQ(ImportTexturesFile(&old), noErr);
    CFDataRef first = PXGetTextureData(1);
    ASSERT_NE(first, nullptr);
    // The string is built from pointer and length because the data has no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(first)),
                          size_t(CFDataGetLength(first))),
              "packed picture");
    EXPECT_EQ(TextureName(2), "Stone");
    EXPECT_EQ(TextureName(3), "Wood");
    EXPECT_EQ(TextureName(4), "Texture");
}

// The test opens no dock, yet "Docks" must be there as an array. For the other keys only their
// presence is checked.
TEST_F(SettingsFiles, DockArrangementCarriesTheAutomaticDocksAndFileReferences) {
    CFRef<CFDictionaryRef> arrangement(CopyDockArrangementDictionary());
    ASSERT_TRUE(arrangement);
    CFTypeRef docks = CFDictionaryGetValue(arrangement, CFSTR("Docks"));
    ASSERT_NE(docks, nullptr);
    EXPECT_EQ(CFGetTypeID(docks), CFArrayGetTypeID());
    for (const char* key : {"ProcessDockVisible", "VolumeDockVisible", "WindowDockVisible",
                            "Version", "OSVersion", "Endianness"})
        EXPECT_NE(CFDictionaryGetValue(arrangement, CF(key).get()), nullptr) << key;
}

TEST_F(SettingsFiles, ArrangementReopensItsDocksAndExportsThemAgain) {
    // A dock file, and an arrangement naming it.
    CFRef<CFMutableDictionaryRef> dock(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dock, CFSTR("Name"), CFSTR("Tools"));
    int two = 2, one = 1;
    CFRef<CFNumberRef> columns(CFNumberCreate(nullptr, kCFNumberIntType, &two));
    CFRef<CFNumberRef> rows(CFNumberCreate(nullptr, kCFNumberIntType, &one));
    CFDictionarySetValue(dock, CFSTR("HorizontalSlots"), columns.get());
    CFDictionarySetValue(dock, CFSTR("VerticalSlots"), rows.get());
    WriteAll(folder_ + "/Tools.px5d", {});
    FSRef dockFile = Ref("Tools.px5d");
    ASSERT_EQ(WritePropertyListToFile(dock, &dockFile, false), noErr);
    // The ref is taken again after writing, so that it names the file as it now stands.
    dockFile = Ref("Tools.px5d");
    CFRef<CFMutableDictionaryRef> reference(CreateFileReference(&dockFile));
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(list, reference.get());
    CFRef<CFMutableDictionaryRef> arrangement(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(arrangement, CFSTR("Docks"), list.get());
    WriteAll(folder_ + "/Desk.px5w", {});
    FSRef file = Ref("Desk.px5w");
    ASSERT_EQ(WritePropertyListToFile(arrangement, &file, false), noErr);
    file = Ref("Desk.px5w");

    ASSERT_EQ(ImportDockArrangementFile(&file), noErr);
    ASSERT_EQ(CountDocks(), 1);
    CFRef<CFStringRef> name;
    // The adopt() call lets the CFRef take over the copied name, which the caller owns.
    ASSERT_EQ(CopyDockName(GetIndDock(1), name.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(name), "Tools");

    // Exported again, the open dock is a file reference with its alias.
    CFRef<CFDictionaryRef> again(CopyDockArrangementDictionary());
    ASSERT_TRUE(again);
    auto docks = CFArrayRef(CFDictionaryGetValue(again, CFSTR("Docks")));
    // The count of a null array must not be asked for, so a missing list counts as 0 and stops the
    // test here.
    ASSERT_EQ(docks ? CFArrayGetCount(docks) : 0, 1);
    auto entry = CFDictionaryRef(CFArrayGetValueAtIndex(docks, 0));
    // The type is checked before the entry is used as a dictionary, because the cast above checks
    // nothing.
    ASSERT_EQ(CFGetTypeID(entry), CFDictionaryGetTypeID());
    EXPECT_NE(CFDictionaryGetValue(entry, CFSTR("URL")), nullptr);
    EXPECT_NE(CFDictionaryGetValue(entry, CFSTR("Alias")), nullptr);
    // This fixture's own TearDown disposes only of textures, so the test closes its dock itself,
    // and the alert count is read after that.
    EXPECT_EQ(DisposeAllDocks(), noErr);
    EXPECT_EQ(alerts_, 0);
}
