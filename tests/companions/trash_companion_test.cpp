// The desktop trash's contextual menu (its rows by state and settings, the
// per-volume submenu, where it opens), which drags it ejects, and which
// folder is a volume's trash.
#include "companions/trash/Trash.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string FourCCText(MenuCommand c) {
    return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
}

// Each item as "text|command", with "|sub" for a submenu, "|off" for a
// disabled item and "|option" for the option-key alternate; "-" for a
// separator.
std::vector<std::string> Rows(MenuRef menu) {
    std::vector<std::string> rows;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        if (attributes & kMenuItemAttrSeparator) {
            rows.push_back("-");
            continue;
        }
        CFRef<CFStringRef> text;
        CopyMenuItemTextAsCFString(menu, i, text.adopt());
        std::string row = PXStringUTF8(text.get());
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, i, &command);
        if (command > 0xFFFF)
            row += "|" + FourCCText(command);
        else if (command)
            row += "|" + std::to_string(command);
        MenuRef sub = nullptr;
        if (GetMenuItemHierarchicalMenu(menu, i, &sub) == noErr && sub)
            row += "|sub";
        if (!IsMenuItemEnabled(menu, i))
            row += "|off";
        UInt8 modifiers = 0;
        GetMenuItemModifiers(menu, i, &modifiers);
        if (modifiers & kMenuOptionModifier)
            row += "|option";
        rows.push_back(row);
    }
    return rows;
}

trash::VolumeTrash Volume(FSVolumeRefNum volume, UInt32 count, const char* name) {
    return {volume, count,
            CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8))};
}

} // namespace

TEST(TrashMenu, RowsFollowTheTrashAndTheSettings) {
    const std::vector<std::string> kOpenAndPreferences = {"Open|3", "-", "Preferences…|27"};
    struct Case {
        const char* name;
        trash::TrashMenuState state;
        int volumes; // entries of the per-volume submenu
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"empty", {false, 0, true, false, true}, 2, kOpenAndPreferences},
        {"empty in a classroom", {false, 0, true, true, false}, 0, {"Open|3"}},
        {"full, no warning",
         {true, 1, false, false, false},
         0,
         {"Empty Trash|ETra", "(1 item)|off", "-", "Open|3", "-", "Preferences…|27"}},
        {"full, warning: the option key empties without asking",
         {true, 1234567, true, true, false},
         0,
         {"Empty Trash…|ETra", "Empty Trash|ETrN|option", "(1,234,567 items)|off", "-", "Open|3"}},
        {"full, two volumes",
         {true, 3, false, true, true},
         2,
         {"Empty Trash|ETra", "Empty Trash on Disk|sub", "(3 items)|off", "-", "Open|3"}},
        {"full, one volume: no submenu",
         {true, 2, false, true, true},
         1,
         {"Empty Trash|ETra", "(2 items)|off", "-", "Open|3"}},
        {"full, two volumes but separate volumes off",
         {true, 2, false, true, false},
         2,
         {"Empty Trash|ETra", "(2 items)|off", "-", "Open|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<trash::VolumeTrash> volumes;
        for (int i = 0; i < c.volumes; ++i)
            volumes.push_back(Volume(FSVolumeRefNum(i + 1), 1, "Disk"));
        MenuRef volumeMenu = trash::SetupEmptyDiskTrashMenu(volumes);
        ASSERT_NE(volumeMenu, nullptr);
        MenuRef menu = trash::BuildTrashMenu(c.state, volumeMenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Rows(menu), c.rows);
        DisposeMenu(menu);
        DisposeMenu(volumeMenu);
    }
}

TEST(TrashMenu, VolumesAreListedHighestFirstWithTheirCountAndNumber) {
    std::vector<trash::VolumeTrash> volumes;
    volumes.push_back(Volume(3, 1, "Data"));
    volumes.push_back(Volume(7, 12, "Home"));
    volumes.push_back(Volume(5, 1500, "USB stick"));
    MenuRef menu = trash::SetupEmptyDiskTrashMenu(volumes);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Rows(menu), (std::vector<std::string>{"Home (12 items)", "USB stick (1,500 items)",
                                                    "Data (1 item)"}));
    std::vector<SInt16> numbers;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        SInt16 volume = 0;
        EXPECT_EQ(GetMenuItemProperty(menu, i, FourCC("Dock"), FourCC("shor"), sizeof volume,
                                      nullptr, &volume),
                  noErr);
        numbers.push_back(volume);
    }
    EXPECT_EQ(numbers, (std::vector<SInt16>{7, 5, 3}));
    DisposeMenu(menu);
}

TEST(TrashMenu, OpensBesideTheWindowByTheScreensHalves) {
    // Rects are top, left, bottom, right; the second screen lies right of
    // the first, its menu bar left out of the first.
    const Rect first = {22, 0, 768, 1024}, second = {0, 1024, 900, 2048};
    struct Case {
        Rect window, screen;
        bool rightAligned, above;
    };
    const Case cases[] = {
        {{100, 100, 164, 164}, first, false, false},
        {{100, 511, 164, 575}, first, false, false},
        {{100, 512, 164, 576}, first, true, false},
        {{394, 100, 458, 164}, first, false, false},
        {{395, 100, 459, 164}, first, false, true},
        {{700, 900, 764, 964}, first, true, true},
        {{449, 1535, 513, 1599}, second, false, false},
        {{450, 1536, 514, 1600}, second, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.top << "," << c.window.left);
        const trash::TrashMenuSides sides = trash::TrashContextualMenuSides(c.window, c.screen);
        EXPECT_EQ(sides.rightAligned, c.rightAligned);
        EXPECT_EQ(sides.above, c.above);
    }
}

TEST(TrashDrops, OnlyVolumeRootsAreEjected) {
    const fs::path folder = fs::path(getenv("HOME")) / "trash-drops";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "note").string();
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    fs::create_symlink("/", folder / "link-to-root");
    struct Case {
        std::vector<std::string> files;
        bool ejectable;
    };
    const Case cases[] = {
        {{"/"}, true},
        {{}, false}, // text or an address shows no eject icon
        {{file}, false},
        {{"/", file}, false},
        {{(folder / "link-to-root").string()}, false},
        {{(folder / "missing").string()}, false},
    };
    for (const Case& c : cases) {
        PXDropData data;
        data.files = c.files;
        EXPECT_EQ(bool(trash::IsDragEjectable(data)), c.ejectable)
            << (c.files.empty() ? "(none)" : c.files.back());
    }
    fs::remove_all(folder);
}
