// Folder menus shown by the program itself under a window manager: a movie's
// preview submenu tells its length and size and plays while it is shown, a
// picture's preview is framed and tells its colour.
#include "items/PXFolderMenus.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr MenuID kRootID = 143;

// A YUV4MPEG2 movie of 64 by 48 pixels at 10 frames a second: the first
// frames magenta, the rest green.
void WriteMovie(const fs::path& path, int magentaFrames, int greenFrames) {
    constexpr int kWidth = 64, kHeight = 48;
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << kWidth << " H" << kHeight << " F10:1 Ip A1:1 C420\n";
    for (int frame = 0; frame < magentaFrames + greenFrames; ++frame) {
        const bool magenta = frame < magentaFrames;
        out << "FRAME\n"
            << std::string(kWidth * kHeight, char(magenta ? 105 : 145))     // Y
            << std::string(kWidth * kHeight / 4, char(magenta ? 212 : 54))  // U
            << std::string(kWidth * kHeight / 4, char(magenta ? 234 : 34)); // V
    }
}

// How many pixels of the screen have a colour near the one given (0xRRGGBB).
int ScreenPixelsNear(UInt32 colour, int tolerance = 60) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return 0;
    const unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return PXTestPixelsNear(PXTestWindowPixels(root), colour, tolerance);
}

std::vector<std::string> Names(const std::vector<PXShownMenuItem>& items) {
    std::vector<std::string> names;
    for (const PXShownMenuItem& item : items)
        names.push_back(item.name);
    return names;
}

bool AnyMatches(const std::vector<std::string>& names, const std::string& pattern) {
    const std::regex re(pattern);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return std::regex_search(n, re); });
}

class FolderMenuTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(manager_.Start());
        saved_ = gPrefs;
        gPrefs.ShowPreviewInContextualMenus = true;
        gPrefs.ShowSubfoldersInFolderMenus = true;
        folder_ = fs::temp_directory_path() / ("pelorix-folder-menus-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        gPrefs.ShowPreviewInContextualMenus = saved_.ShowPreviewInContextualMenus;
        gPrefs.ShowSubfoldersInFolderMenus = saved_.ShowSubfoldersInFolderMenus;
        fs::remove_all(folder_);
    }

    // The folder's pop-up menu, shown as the dock shows it; act runs while
    // it is shown and must close it.
    void PopUpFolder(TFileSubMenu& root, std::function<void()> act) {
        bool ran = false;
        PXTestWhenMenuShown([&] {
            ran = true;
            act();
            PXTestDismissShownMenus();
        });
        PopUpMenuSelect(root.GetMenu(), 100, 100, 0);
        EXPECT_TRUE(ran) << "no menu was shown";
    }

    FSRef Folder() const {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder_.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }

    PXTestWindowManager manager_;
    PrefsRecord saved_;
    fs::path folder_;
};

// The movie's submenu gives its size, length and pixel size under its
// picture; while it is shown the movie plays (its later, green frames come
// to the screen) and it stops once the menu closes.
TEST_F(FolderMenuTest, AMoviesSubmenuTellsItsLengthAndSizeAndPlaysWhileShown) {
    WriteMovie(folder_ / "clip.mov", 10, 10);
    const FSRef folder = Folder();
    TFileSubMenu root(kRootID, &folder, 1, FourCC("SNam"), false);
    TMovieSubMenu* movie = nullptr;
    PopUpFolder(root, [&] {
        ASSERT_TRUE(PXTestPointAtShownMenuItem("clip.mov"))
            << ::testing::PrintToString(Names(PXTestShownMenuItems()));
        std::vector<std::string> shown;
        ASSERT_TRUE(PXTestWaitFor([&] {
            shown = Names(PXTestShownMenuItems());
            return AnyMatches(shown, ", 0:02, 64 by 48 pixels$");
        })) << ::testing::PrintToString(shown);
        EXPECT_TRUE(AnyMatches(shown, "^Open$") && AnyMatches(shown, "^Move to Trash$"))
            << ::testing::PrintToString(shown);
        EXPECT_FALSE(AnyMatches(shown, "^No Preview$"));
        MenuRef parent = root.GetMenu();
        MenuRef sub = nullptr;
        GetMenuItemHierarchicalMenu(parent, 1, &sub);
        movie = dynamic_cast<TMovieSubMenu*>(root.FindSubMenu(GetMenuID(sub)));
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->IsPlaying());
        EXPECT_TRUE(PXTestWaitFor([] { return ScreenPixelsNear(0x00FF00) > 1000; }))
            << "the movie's later frames never showed";
    });
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->IsPlaying()) << "the movie plays on after the menu closed";
    // Opened again, it plays from its first frames.
    PopUpFolder(root, [&] {
        ASSERT_TRUE(PXTestPointAtShownMenuItem("clip.mov"));
        EXPECT_TRUE(PXTestWaitFor([] { return ScreenPixelsNear(0xFF00FF) > 1000; }))
            << "the movie did not start again from its start";
    });
}

// A picture's preview stands in a grey frame over a checkerboard, which
// shows through its transparent half, and its lines tell its colour.
TEST_F(FolderMenuTest, APicturesPreviewIsFramedOverACheckerboardAndTellsItsColour) {
    constexpr int kWidth = 40, kHeight = 30;
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, kWidth, kHeight, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst));
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(kWidth / 2, 0, kWidth / 2, kHeight)); // the left half clear
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> png(PXCopyImagePNGData(image));
    ASSERT_TRUE(png);
    std::ofstream(folder_ / "half.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
    const FSRef folder = Folder();
    TFileSubMenu root(kRootID, &folder, 1, FourCC("SNam"), false);
    constexpr UInt32 kCheckerDark = 0xCCCCCC, kFrameGrey = 0x808080;
    constexpr int kExact = 3;
    PopUpFolder(root, [&] {
        ASSERT_TRUE(PXTestPointAtShownMenuItem("half.png"));
        std::vector<std::string> shown;
        ASSERT_TRUE(PXTestWaitFor([&] {
            shown = Names(PXTestShownMenuItems());
            return AnyMatches(shown, "^Colour model: RGB$") && AnyMatches(shown, "^Depth: 8 bits$");
        })) << ::testing::PrintToString(shown);
        EXPECT_TRUE(PXTestWaitFor([&] {
            return ScreenPixelsNear(kCheckerDark, kExact) > kWidth * kHeight / 8 &&
                   ScreenPixelsNear(kFrameGrey, kExact) >= 2 * (kWidth + kHeight);
        })) << "checkerboard "
            << ScreenPixelsNear(kCheckerDark, kExact) << ", frame "
            << ScreenPixelsNear(kFrameGrey, kExact);
    });
}

// The texts of the menu's items.
std::vector<std::string> ItemTexts(MenuRef menu) {
    std::vector<std::string> texts;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        CFRef<CFStringRef> held(text);
        texts.push_back(text ? PXStringUTF8(text) : "");
    }
    return texts;
}

// A saved search is listed with a submenu of what it finds: the items below
// its folder whose names hold its words, in name order, hidden ones left
// out; a search whose folder is gone finds nothing.
TEST_F(FolderMenuTest, ASavedSearchListsWhatItFinds) {
    const fs::path docs = folder_ / "docs";
    fs::create_directories(docs / "deeper");
    fs::create_directories(docs / ".hidden");
    for (const fs::path& file : {docs / "Year report.txt", docs / "deeper" / "report 2.txt",
                                 docs / ".hidden" / "report 3.txt", docs / "letter.txt"})
        std::ofstream(file) << "x";
    const auto search = [&](const fs::path& file, const fs::path& where) {
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            << "<query version=\"1.0\"><text>REPORT</text><location>file://"
                            << where.string() << "</location><recursive>true</recursive></query>\n";
    };
    fs::create_directories(folder_ / "menu");
    search(folder_ / "menu" / "Reports.savedSearch", docs);
    search(folder_ / "menu" / "Gone.savedSearch", folder_ / "nowhere");
    FSRef menuFolder{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder_ / "menu").c_str()), &menuFolder,
                            nullptr),
              noErr);
    TFileSubMenu root(kRootID, &menuFolder, 1, FourCC("SNam"), false);
    const std::vector<std::string> listed = ItemTexts(root.GetMenu());
    ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
    struct Case {
        MenuItemIndex item;
        std::vector<std::string> found;
    } cases[] = {
        {1, {"No Items"}},                        // Gone
        {2, {"report 2.txt", "Year report.txt"}}, // Reports
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(listed[c.item - 1]);
        MenuRef sub = nullptr;
        ASSERT_EQ(GetMenuItemHierarchicalMenu(root.GetMenu(), c.item, &sub), noErr);
        ASSERT_NE(sub, nullptr) << "no submenu";
        auto* results = dynamic_cast<TFileSubMenu*>(root.FindSubMenu(GetMenuID(sub)));
        ASSERT_NE(results, nullptr);
        results->Fill();
        EXPECT_EQ(ItemTexts(sub), c.found);
    }
}

} // namespace
