// The desktop trash's contextual menu (its rows by state and settings, the
// per-volume submenu, where it opens), which drags it ejects, and which
// folder is a volume's trash.
#include "companions/trash/Trash.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"
#include "platform/screens/Screens.h"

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
            CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8)),
            PXIconRefHolder()};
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
        MenuRef volumeMenu = trash::SetupEmptyDiskTrashMenu(volumes, true);
        ASSERT_NE(volumeMenu, nullptr);
        MenuRef menu = trash::BuildTrashMenu(c.state, volumeMenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Rows(menu), c.rows);
        DisposeMenu(menu);
        DisposeMenu(volumeMenu);
    }
}

TEST(TrashMenu, VolumesAreListedHighestFirstWithTheirCountNumberAndIcon) {
    IconRef disk = nullptr, stick = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, FourCC("macs"), FourCC("hdsk"), &disk), noErr);
    ASSERT_EQ(GetIconRef(kOnSystemDisk, FourCC("macs"), FourCC("flpy"), &stick), noErr);
    const UInt16 diskHeld = PXGetIconRefCount(disk);
    // The icons shown with 'pDIM' on, none with it off; a volume without
    // an icon is listed without one.
    struct Case {
        Boolean drawIcons;
        std::vector<IconRef> icons;
    };
    const Case cases[] = {{true, {disk, stick, nullptr}}, {false, {nullptr, nullptr, nullptr}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawIcons ? "icons in menus" : "no icons in menus");
        std::vector<trash::VolumeTrash> volumes;
        volumes.push_back(Volume(3, 1, "Data"));
        volumes.push_back(Volume(7, 12, "Home"));
        volumes.push_back(Volume(5, 1500, "USB stick"));
        AcquireIconRef(disk);
        volumes[1].icon.reset(disk);
        AcquireIconRef(stick);
        volumes[2].icon.reset(stick);
        MenuRef menu = trash::SetupEmptyDiskTrashMenu(volumes, c.drawIcons);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Rows(menu), (std::vector<std::string>{
                                  "Home (12 items)", "USB stick (1,500 items)", "Data (1 item)"}));
        std::vector<SInt16> numbers;
        std::vector<IconRef> icons;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            SInt16 volume = 0;
            EXPECT_EQ(GetMenuItemProperty(menu, i, FourCC("Dock"), FourCC("shor"), sizeof volume,
                                          nullptr, &volume),
                      noErr);
            numbers.push_back(volume);
            IconRef icon = nullptr;
            EXPECT_EQ(GetMenuItemIconRef(menu, i, &icon), noErr);
            icons.push_back(icon);
        }
        EXPECT_EQ(numbers, (std::vector<SInt16>{7, 5, 3}));
        EXPECT_EQ(icons, c.icons);
        volumes.clear();
        DisposeMenu(menu);
        EXPECT_EQ(PXGetIconRefCount(disk), diskHeld) << "the menu keeps no icon after it goes";
    }
    ReleaseIconRef(disk);
    ReleaseIconRef(stick);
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

TEST(TrashMenu, StaysTenPixelsAboveTheBottomPanel) {
    // A 24-pixel top panel and a 48-pixel bottom one on the main screen
    // (free area down to 752, so menus end by 742), a second screen to its
    // left without panels (by 758). Rects are top, left, bottom, right.
    PXSetScreensForTesting(
        {{{0, 0, 800, 1280}, {24, 0, 752, 1280}}, {{0, -1024, 768, 0}, {0, -1024, 768, 0}}});
    struct Case {
        const char* name;
        Rect window;
        SInt16 width, height;
        Rect menu;
    };
    const Case cases[] = {
        {"below, from its left edge", {100, 100, 164, 164}, 150, 80, {164, 100, 244, 250}},
        {"right half: right-aligned", {100, 900, 164, 964}, 150, 80, {164, 814, 244, 964}},
        {"lower half: above", {600, 100, 664, 164}, 150, 80, {520, 100, 600, 250}},
        {"into the panel's margin: moved up", {350, 100, 414, 164}, 150, 340, {402, 100, 742, 250}},
        {"ending at the margin: kept", {350, 100, 414, 164}, 150, 328, {414, 100, 742, 250}},
        {"reaching below the screen: kept", {350, 100, 414, 164}, 150, 400, {414, 100, 814, 250}},
        {"second screen's own bottom", {300, -900, 364, -836}, 150, 400, {358, -900, 758, -750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = trash::TrashContextualMenuRect(c.window, c.width, c.height);
        EXPECT_EQ((std::vector<SInt16>{r.top, r.left, r.bottom, r.right}),
                  (std::vector<SInt16>{c.menu.top, c.menu.left, c.menu.bottom, c.menu.right}));
    }
    PXSetScreensForTesting({});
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

// The motion of a drag over the window asks for the eject icon again and
// again; the dragged items are looked at once, when the drag's items have
// been read, and again only for the next drag.
TEST(TrashDrops, ADragIsJudgedEjectableOnceUntilItLeaves) {
    trash::DragEjectCheck check;
    EXPECT_FALSE(trash::JudgeDragEjectable(&check, nullptr)) << "not read yet";
    PXDropData drag;
    drag.files = {"/"};
    EXPECT_TRUE(trash::JudgeDragEjectable(&check, &drag));
    drag.files = {"/nowhere/at/all"}; // were it looked at again, it would not eject
    EXPECT_TRUE(trash::JudgeDragEjectable(&check, &drag));
    check = trash::DragEjectCheck{}; // the drag left
    EXPECT_FALSE(trash::JudgeDragEjectable(&check, &drag));
}
