// The recent dock files: the list keeps the newest within its bound, a file
// added again moves to the newest place, and the Open Recent submenu lists
// the files that can be found by name (not by age), then the item that
// clears the list; an empty list hides Open Recent. A start leaves the
// submenu to be built when it is first opened.
#include "app/PXCommands.h"
#include "app/PXMenuBar.h"
#include "app/PXStatusItem.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"
#include "settings/PXRecentItems.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecentItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gPrefs;
        gPrefs.RecentItems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data) << "run under scripts/with-test-env";
        root_ = fs::path(data).parent_path() / "recent";
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        DisposeMenuBar();
        CFResetField(gPrefs.RecentItems);
        gPrefs = saved_;
    }

    FSRef File(const std::string& name) {
        fs::path path = root_ / name;
        std::ofstream(path) << name;
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }

    // The file names of the list, oldest first.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (CFIndex i = 0; i < CFArrayGetCount(gPrefs.RecentItems); i++) {
            FSRef file;
            UInt8 path[1024];
            if (ResolveFileReference(CFArrayGetValueAtIndex(gPrefs.RecentItems, i), &file) &&
                FSRefMakePath(&file, path, sizeof path) == noErr)
                names.push_back(fs::path(reinterpret_cast<char*>(path)).filename().string());
            else
                names.push_back("?");
        }
        return names;
    }

    static std::vector<std::string> MenuTexts(MenuRef menu) {
        std::vector<std::string> texts;
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++) {
            MenuItemAttributes attributes = 0;
            GetMenuItemAttributes(menu, item, &attributes);
            CFRef<CFStringRef> text;
            CopyMenuItemTextAsCFString(menu, item, text.adopt());
            texts.push_back(attributes & kMenuItemAttrSeparator ? "-" : PXStringUTF8(text.get()));
        }
        return texts;
    }

    static bool OpenRecentShown() {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        MenuItemAttributes attributes = 0;
        return FindMenuCommand(FourCC("OpnR"), &menu, &item) &&
               GetMenuItemAttributes(menu, item, &attributes) == noErr &&
               !(attributes & kMenuItemAttrHidden);
    }

    PrefsRecord saved_;
    fs::path root_;
};

// The texts of the entries the latest shown menu lists.
std::vector<std::string> ShownEntryNames() {
    std::vector<std::string> names;
    for (const PXShownMenuItem& item : PXTestShownMenuItems())
        names.push_back(item.name);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(RecentItemsTest, TheListKeepsTheNewestWithinItsBound) {
    struct Case {
        const char* what;
        UInt8 bound;
        const char* added;
        Names after;
    } cases[] = {
        {"a new file pushes out the oldest", 3, "D", {"B", "C", "D"}},
        {"a listed file moves to the newest place", 3, "B", {"A", "C", "B"}},
        {"room left: nothing goes", 4, "D", {"A", "B", "C", "D"}},
        {"bound 0 keeps nothing new", 0, "D", {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFArrayRemoveAllValues(gPrefs.RecentItems);
        gPrefs.NumberOfRecentItems = 3;
        for (const char* name : {"A", "B", "C"}) {
            FSRef file = File(name);
            ASSERT_EQ(AddToRecentItems(&file), noErr);
        }
        gPrefs.NumberOfRecentItems = c.bound;
        FSRef file = File(c.added);
        EXPECT_EQ(AddToRecentItems(&file), noErr);
        EXPECT_EQ(Listed(), c.after);
    }
    EXPECT_EQ(AddToRecentItems(nullptr), paramErr);

    gPrefs.NumberOfRecentItems = 2;
    ASSERT_EQ(TrimRecentItems(), noErr);
    EXPECT_EQ(Listed(), (Names{"B", "C"})) << "a smaller bound cuts the oldest";
}

TEST_F(RecentItemsTest, OpenRecentListsFoundFilesByNameAndClears) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_EQ(MakeMenuBar(), noErr);
    MenuRef menu = GetMenuBarMenu(kOpenRecentMenuID);
    ASSERT_TRUE(menu);
    ASSERT_EQ(RebuildRecentItemsMenu(), noErr);
    EXPECT_FALSE(OpenRecentShown()) << "an empty list hides Open Recent";

    gPrefs.NumberOfRecentItems = 10;
    for (const char* name : {"zeta.dock", "Alpha.dock", "gone.dock", "mid.dock"}) {
        FSRef file = File(name);
        ASSERT_EQ(AddToRecentItems(&file), noErr);
    }
    fs::remove(root_ / "gone.dock");
    ASSERT_EQ(RebuildRecentItemsMenu(), noErr);
    EXPECT_EQ(MenuTexts(menu), (Names{"Alpha", "mid", "zeta", "-", "Clear Menu"}));
    EXPECT_TRUE(OpenRecentShown());
    EXPECT_EQ(CFArrayGetCount(gPrefs.RecentItems), 4) << "a file not found stays listed";

    // Each entry carries its file for the command that opens it.
    FSRef carried, alpha = File("Alpha.dock");
    ASSERT_EQ(GetMenuItemProperty(menu, 1, FourCC("Dock"), FourCC("fsrf"), sizeof carried, nullptr,
                                  &carried),
              noErr);
    EXPECT_TRUE(IsEqualFSRef(&carried, &alpha));

    EXPECT_TRUE(ProcessMenuCommand(kClearRecentItemsCommand));
    EXPECT_EQ(CFArrayGetCount(gPrefs.RecentItems), 0);
    EXPECT_EQ(CountMenuItems(menu), 0);
    EXPECT_FALSE(OpenRecentShown());
}

TEST_F(RecentItemsTest, RememberingManyFilesLeavesTheMenuForOneRebuild) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_EQ(MakeMenuBar(), noErr);
    MenuRef menu = GetMenuBarMenu(kOpenRecentMenuID);
    ASSERT_TRUE(menu);
    const std::vector<std::string> before = MenuTexts(menu);
    gPrefs.NumberOfRecentItems = 2;
    for (const char* name : {"one.dock", "two.dock", "three.dock"}) {
        FSRef file = File(name);
        ASSERT_EQ(RememberRecentItem(&file), noErr);
    }
    EXPECT_EQ(Listed(), (Names{"two.dock", "three.dock"})) << "the bound holds as when adding";
    EXPECT_EQ(MenuTexts(menu), before) << "the menu waits for its rebuild";
    ASSERT_EQ(RebuildRecentItemsMenu(), noErr);
    EXPECT_EQ(MenuTexts(menu), (Names{"three", "two", "-", "Clear Menu"}));
    EXPECT_EQ(RememberRecentItem(nullptr), paramErr);
}

// The docks a start reopens are listed only when Open Recent itself is first
// opened from the menu bar: the start, the strip and the File menu show its
// item but sort nothing (the collation tables stay unloaded); opened, it
// lists them in the locale's order, where an accented name sorts among the
// plain ones.
TEST_F(RecentItemsTest, AStartListsOpenRecentWhenItIsFirstOpened) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_EQ(MakeMenuBar(), noErr);
    MenuRef menu = GetMenuBarMenu(kOpenRecentMenuID);
    ASSERT_TRUE(menu);
    const Names before = MenuTexts(menu);
    gPrefs.NumberOfRecentItems = 10;
    for (const char* name : {"zeta.px5d", "\u00C9mile.px5d", "alpha.px5d"}) {
        FSRef file = File(name);
        ASSERT_EQ(RememberRecentItem(&file), noErr);
    }
    RebuildRecentItemsMenuWhenShown();
    EXPECT_TRUE(OpenRecentShown());
    EXPECT_EQ(MenuTexts(menu), before) << "built at start";
    EXPECT_FALSE(PXTestLibraryMapped("libicui18n.so")) << "the start loaded the collation";

    const Boolean requested = gMenuStripRequested;
    gMenuStripRequested = true;
    ASSERT_EQ(UpdateMenuStrip(), noErr);
    ASSERT_TRUE(PXTestClickShownMenuItem("File"));
    ASSERT_TRUE(PXTestWaitFor([] { return !PXTestShownMenuItems().empty(); }));
    EXPECT_EQ(MenuTexts(menu), before) << "built with the strip or its File menu";
    EXPECT_FALSE(PXTestLibraryMapped("libicui18n.so")) << "the strip loaded the collation";
    ASSERT_TRUE(PXTestPointAtShownMenuItem("Open Recent"));
    const Names listed{"alpha", "\u00C9mile", "zeta", "Clear Menu"};
    EXPECT_TRUE(PXTestWaitFor([&] { return ShownEntryNames() == listed; }))
        << "shown: " << testing::PrintToString(ShownEntryNames());
    PXTestDismissShownMenus();
    gMenuStripRequested = requested;
}

} // namespace
