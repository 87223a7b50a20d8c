// What process lookups read without a display: a file's label and stationery
// mark, and the name given to an application nobody knows.
#include "autodocks/PXProcessLookups.h"
#include "foundation/PXBundles.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The item must already exist. A path that can't be resolved is recorded as a failure but doesn't
// stop the test, since ASSERT_ macros need a void function; the zeroed ref is returned.
FSRef Ref(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));
    return ref;
}

// Sets the Finder flags of the item (label in bits 1-3, stationery 0x800).
void SetFlags(const FSRef& ref, UInt16 flags) {
    FSCatalogInfo info{};
    // Reads the present Finder info first, so that writing it back changes the flags alone.
    ASSERT_EQ(noErr,
              FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr));
    FileInfo finder;
    // FileInfo serves for folders too: FolderInfo keeps its finderFlags at the same offset.
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    finder.finderFlags = flags;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
}

TEST(ProcessLookups, LabelAndStationeryOfFilesAndFolders) {
    fs::path root = fs::path(getenv("XDG_DATA_HOME")).parent_path() / "labels";
    fs::create_directories(root / "folder");
    std::ofstream(root / "file") << "x";
    // The three "file" rows share one file, each replacing the flags of the row before. (5 << 1) |
    // 0x800 is 0x80A, which must read back as label 5 and stationery.
    struct {
        const char* name;
        UInt16 flags;
        UInt8 label;
        bool stationery;
    } cases[] = {
        {"file", 0, 0, false},
        {"file", 7 << 1, 7, false},
        {"file", (5 << 1) | kIsStationery, 5, true},
        {"folder", (2 << 1) | kIsStationery, 2, false}, // a folder is never stationery
    };
    for (const auto& c : cases) {
        FSRef ref = Ref(root / c.name);
        SetFlags(ref, c.flags);
        // No row expects 99, so a call that succeeds without writing the label is caught.
        UInt8 label = 99;
        Boolean stationery = true;
        ASSERT_EQ(noErr, GetFileLabel(&ref, &label, &stationery)) << c.name;
        EXPECT_EQ(c.label, label) << c.name << " " << c.flags;
        EXPECT_EQ(c.stationery, bool(stationery)) << c.name << " " << c.flags;
    }
    UInt8 label;
    FSRef ref = Ref(root / "file");
    EXPECT_EQ(paramErr, GetFileLabel(nullptr, &label, nullptr));
    EXPECT_EQ(paramErr, GetFileLabel(&ref, nullptr, nullptr));
}

TEST(ProcessLookups, AnUnknownDocumentTypeGetsTheGeneralNameUncached) {
    CFStringRef name = nullptr;
    ASSERT_EQ(noErr, CopyApplicationNameForTypeCreator(FourCC("TEXT"), FourCC("zzzz"), &name));
    // Takes over the copied reference and releases it when the test ends; name stays usable until
    // then.
    CFRef<CFStringRef> held(name);
    CFRef<CFStringRef> general(CopyIndStringAsCFString(128, 57));
    ASSERT_TRUE(general);
    EXPECT_TRUE(CFEqual(general, name));
    // Must follow the lookup above: null here shows that the general name it returned was not
    // cached.
    EXPECT_EQ(nullptr, CopyCachedApplicationName(FourCC("TEXT"), FourCC("zzzz")));
    ProcessSerialNumber psn;
    EXPECT_FALSE(GetFrontClassicProcess(&psn));
    FSRef application;
    EXPECT_EQ(fnfErr, FindApplicationForCreator(FourCC("zzzz"), &application));
}

} // namespace
