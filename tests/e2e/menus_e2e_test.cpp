// The real program's menus as a user meets them: a right click (XTest) on
// an item opens its contextual menu, whose entries a screen reader reads
// through the accessibility bus; choosing "Show in File Manager" there sends
// the request to the desktop's file manager once the menu has gone, and
// "Move to Trash" puts the item into the desktop's trash. A right click on an
// empty slot opens the dock menu with the dock's own entries. The entries of
// settings windows that cannot be shown yet are there, disabled.
#include "../model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "support/AccessibleWindows.h"
#include "support/FakeDesktop.h"
#include "support/ProgramDocks.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDockName = "Menu dock";
// The title of the name label's window.
const char* const kLabelTitle = "Name";
constexpr int kRightButton = 3;
// How deep the search for a shown menu goes below the program's windows.
constexpr int kMenuSearchDepth = 6;

bool Showing(AtspiAccessible* a) {
    AtspiStateSet* states = atspi_accessible_get_state_set(a);
    bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states)
        g_object_unref(states);
    return showing;
}

AtspiAccessible* FindNamed(pid_t pid, const std::string& name) {
    return FindNamedInProgram(pid, name, kMenuSearchDepth);
}

std::vector<std::string> ItemNames(AtspiAccessible* menu);

// The program's shown pop-up menu that offers the entry (a new reference),
// or null.
AtspiAccessible* FindShownMenu(pid_t pid, const std::string& entry) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return nullptr;
    atspi_accessible_clear_cache(app);
    AtspiAccessible* found = FindBelow(app, kMenuSearchDepth, [&](AtspiAccessible* a) {
        if (atspi_accessible_get_role(a, nullptr) != ATSPI_ROLE_MENU || !Showing(a))
            return false;
        std::vector<std::string> names = ItemNames(a);
        return std::find(names.begin(), names.end(), entry) != names.end();
    });
    g_object_unref(app);
    return found;
}

// The names of the menu's shown items, separators left out; only those that
// can be chosen when enabledOnly.
std::vector<std::string> ItemNames(AtspiAccessible* menu, bool enabledOnly) {
    std::vector<std::string> names;
    const gint count = atspi_accessible_get_child_count(menu, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* item = atspi_accessible_get_child_at_index(menu, i, nullptr);
        if (!item)
            continue;
        AtspiStateSet* states = atspi_accessible_get_state_set(item);
        const bool enabled = states && atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        if (states)
            g_object_unref(states);
        if (atspi_accessible_get_role(item, nullptr) != ATSPI_ROLE_SEPARATOR && Showing(item) &&
            (enabled || !enabledOnly))
            names.push_back(Owned(atspi_accessible_get_name(item, nullptr)));
        g_object_unref(item);
    }
    return names;
}

std::vector<std::string> ItemNames(AtspiAccessible* menu) {
    return ItemNames(menu, false);
}

std::vector<std::string> EnabledNames(AtspiAccessible* menu) {
    return ItemNames(menu, true);
}

// Opens the submenu of a menu's item as a person does: the pointer rests on
// the item. (The accessible click on such an item makes the toolkit lose a
// small record of its own, which the leak check would count against us.)
bool PointAt(AtspiAccessible* item) {
    AtspiComponent* component = atspi_accessible_get_component_iface(item);
    AtspiRect* box = component
                         ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                         : nullptr;
    Display* display = box && box->width > 0 ? PXTestOpenDisplay() : nullptr;
    // The pointer keeps resting on the item, stirring by a pixel, until the
    // first entry of its submenu shows: a submenu left open by a sibling
    // holds the pointer's first moves for a moment.
    const auto opened = [&] {
        atspi_accessible_clear_cache(item);
        AtspiAccessible* first = atspi_accessible_get_child_count(item, nullptr) > 0
                                     ? atspi_accessible_get_child_at_index(item, 0, nullptr)
                                     : nullptr;
        const bool shown = first && Showing(first);
        if (first)
            g_object_unref(first);
        return shown;
    };
    int step = 0;
    constexpr double kRestSeconds = 3;
    const auto rest = [&] {
        XTestFakeMotionEvent(display, -1, box->x + box->width / 2 + step++ % 2,
                             box->y + box->height / 2, 0);
        XSync(display, False);
        return opened();
    };
    const bool done = display && PXTestWaitFor(rest, kRestSeconds);
    if (display)
        XCloseDisplay(display);
    if (box)
        g_free(box);
    if (component)
        g_object_unref(component);
    return done;
}

// Performs the first action (the click) of the menu's item of that name; an
// item with a submenu is pointed at instead, which opens the submenu.
testing::AssertionResult Choose(AtspiAccessible* menu, const std::string& name) {
    const gint count = atspi_accessible_get_child_count(menu, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* item = atspi_accessible_get_child_at_index(menu, i, nullptr);
        if (!item)
            continue;
        bool named = Owned(atspi_accessible_get_name(item, nullptr)) == name, done = false;
        // An entry with a submenu is opened by pointing at it; one whose
        // submenu the pointer does not open (a preview filled as it opens)
        // is clicked.
        if (named && atspi_accessible_get_role(item, nullptr) == ATSPI_ROLE_MENU)
            done = PointAt(item);
        if (named && !done) {
            AtspiAction* action = atspi_accessible_get_action_iface(item);
            done = action && atspi_action_get_n_actions(action, nullptr) > 0 &&
                   atspi_action_do_action(action, 0, nullptr);
            if (action)
                g_object_unref(action);
        }
        g_object_unref(item);
        if (named)
            return done ? testing::AssertionSuccess()
                        : testing::AssertionFailure() << name << " cannot be chosen";
    }
    return testing::AssertionFailure() << "no item named " << name;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the trash of the home holds an entry whose name starts with name.
bool InTrash(const ProgramHome& home, const std::string& name) {
    std::error_code error;
    const fs::path trash = home.Data() / "Trash" / "files";
    for (auto it = fs::directory_iterator(trash, error); !error && it != fs::end(it); ++it)
        if (it->path().filename().string().rfind(name, 0) == 0)
            return true;
    return false;
}

class MenusE2ETest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_GE(atspi_init(), 0);
        display_ = PXTestOpenDisplay();
        ASSERT_TRUE(display_);
    }
    void TearDown() override {
        if (display_)
            XCloseDisplay(display_);
        ModelTest::TearDown();
    }

    void RightClickAt(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, kRightButton, True, 0);
        XTestFakeButtonEvent(display_, kRightButton, False, 0);
        XFlush(display_);
    }

    // Starts the program with its accessible objects on the bus; 0 when it
    // did not finish loading.
    static pid_t StartReadable(ProgramHome& home) {
        setenv("NO_AT_BRIDGE", "0", 1);
        const pid_t pid = home.Start();
        return home.WaitReady(pid) ? pid : 0;
    }

    // Right-clicks the middle of the slot and waits for the menu that offers
    // the entry (a new reference; null when none came).
    AtspiAccessible* RightClickForMenu(pid_t pid, const AtspiRect& slot, const std::string& entry) {
        RightClickAt(slot.x + slot.width / 2, slot.y + slot.height / 2);
        return WaitForMenu(pid, entry);
    }

    // Waits for the program's shown menu that offers the entry (a new
    // reference).
    AtspiAccessible* WaitForMenu(pid_t pid, const std::string& entry) {
        AtspiAccessible* menu = nullptr;
        PXTestWaitFor([&] { return (menu = FindShownMenu(pid, entry)) != nullptr; });
        return menu;
    }

    // Writes the dock of one row of that many slots, the item (let go of)
    // first, opened at the start with the extra preferences.
    static bool WriteDock(const ProgramHome& home, SInt32 columns, CFMutableDictionaryRef item,
                          const std::string& fileName, const std::string& extraPrefs = "") {
        CFRef<CFMutableDictionaryRef> dock(
            GridDock(kDockName, columns, 1, {Layer("Only", {item})}));
        PutNumber(dock, "IconSize", 48);
        return WriteDockOpenedAtStart(home, dock, fileName, extraPrefs);
    }

    // The screen rectangle of the program's accessible object of that name.
    testing::AssertionResult PlaceOf(pid_t pid, const std::string& name, AtspiRect* place) {
        AtspiAccessible* found = nullptr;
        if (!PXTestWaitFor([&] { return (found = FindNamed(pid, name)) != nullptr; }))
            return testing::AssertionFailure() << name << " is not on the accessibility bus";
        AtspiComponent* component = atspi_accessible_get_component_iface(found);
        AtspiRect* r =
            component ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                      : nullptr;
        if (r)
            *place = *r;
        g_free(r);
        if (component)
            g_object_unref(component);
        g_object_unref(found);
        return r && place->width > 0 ? testing::AssertionSuccess()
                                     : testing::AssertionFailure() << name << " has no place";
    }

    Display* display_ = nullptr;
};

TEST_F(MenusE2ETest, RightClicksOpenTheItemAndDockMenusThatAScreenReaderReadsAndWorks) {
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.Running());

    ProgramHome home("menus");
    const fs::path notes = home.Data() / "items" / "Notes";
    WriteText(notes, "notes\n");
    ASSERT_TRUE(WriteDock(home, 3, FileItemDictionary(notes.string(), CFSTR("????"), CFSTR("TEXT")),
                          "Menus.px5d"));

    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";

    // The item, where the screen reader says it is.
    AtspiRect slot{};
    ASSERT_TRUE(PlaceOf(pid, "Notes", &slot));

    // The item's contextual menu.
    AtspiAccessible* menu = RightClickForMenu(pid, slot, "Open");
    ASSERT_TRUE(menu) << "no menu after the right click";
    std::vector<std::string> names = ItemNames(menu);
    for (const char* name : {"Open", "Show Properties", "Show in File Manager", "Item Options"})
        EXPECT_TRUE(Has(names, name)) << name << " in " << ::testing::PrintToString(names);
    EXPECT_FALSE(Has(names, "Rotate")) << "the dock menu's entries are not the item's";
    std::vector<std::string> enabled = EnabledNames(menu);
    EXPECT_TRUE(Has(enabled, "Open")) << ::testing::PrintToString(enabled);
    EXPECT_FALSE(Has(enabled, "Item Options"))
        << "offered while its window cannot be shown: " << ::testing::PrintToString(enabled);
    ASSERT_TRUE(Choose(menu, "Show in File Manager"));
    g_object_unref(menu);
    ASSERT_TRUE(PXTestWaitFor([&] { return !fileManager.Calls().empty(); }))
        << "the request did not reach the file manager";
    FakeFileManager::Call call = fileManager.Calls().back();
    EXPECT_EQ(call.method, "ShowItems");
    ASSERT_EQ(call.uris.size(), 1u);
    EXPECT_EQ(call.uris[0], "file://" + notes.string());

    // Move to Trash puts the item into the desktop's trash; its file stays.
    menu = RightClickForMenu(pid, slot, "Move to Trash");
    ASSERT_TRUE(menu) << "no Move to Trash in the item's menu";
    ASSERT_TRUE(Choose(menu, "Move to Trash"));
    g_object_unref(menu);
    EXPECT_TRUE(PXTestWaitFor([&] { return InTrash(home, "Notes"); }))
        << "the item is not in the trash";
    EXPECT_TRUE(fs::exists(notes)) << "the item's own file stays";
    EXPECT_TRUE(PXTestWaitFor([&] {
        AtspiAccessible* gone = FindNamed(pid, "Notes");
        if (gone)
            g_object_unref(gone);
        return gone == nullptr;
    })) << "the item is still in its dock";

    // The dock menu, from the empty last slot.
    RightClickAt(slot.x + slot.width * 5 / 2, slot.y + slot.height / 2);
    menu = WaitForMenu(pid, "Rotate");
    ASSERT_TRUE(menu) << "no dock menu after the right click on an empty slot";
    names = ItemNames(menu);
    for (const char* name : {"View", "Arrange", "Grid", "Rotate", "Hide Dock", "Dock Options…"})
        EXPECT_TRUE(Has(names, name)) << name << " in " << ::testing::PrintToString(names);
    EXPECT_FALSE(Has(names, "Show in File Manager"));
    EXPECT_FALSE(Has(names, "Layer")) << "a dock of one layer offers no layer switching";
    enabled = EnabledNames(menu);
    EXPECT_TRUE(Has(enabled, "Rotate")) << ::testing::PrintToString(enabled);
    EXPECT_TRUE(Has(enabled, "Layer Options…")) << ::testing::PrintToString(enabled);
    for (const char* name : {"Dock Options…", "Preferences…"})
        EXPECT_TRUE(Has(enabled, name)) << name << " in " << ::testing::PrintToString(enabled);
    g_object_unref(menu);

    // A quit request with the menu still open closes it and ends the program.
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

// A folder item's pop-up menu with the item's commands in it: the commands
// submenu offers what the item can do, Move to Trash among them, and that
// entry puts the item into the trash and takes it off the dock.
TEST_F(MenusE2ETest, AFolderPopUpsCommandsMoveTheFolderItemToTheTrash) {
    ProgramHome home("folder-menu");
    const fs::path folder = home.Data() / "items" / "Projects";
    WriteText(folder / "plan.txt", "plan\n");
    ASSERT_TRUE(WriteDock(
        home, 2, FileItemDictionary(folder.string(), CFSTR("MACS"), CFSTR("fold")), "Folder.px5d",
        "<key>IncludeCommandsInFolderMenus</key><true/>"
        "<key>ShowContentsInFolderContextualMenus</key><true/>"
        "<key>ShowFolderContentsInSubmenu</key><false/>"
        "<key>MoreNoMore</key><false/>"));

    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";
    AtspiRect slot{};
    ASSERT_TRUE(PlaceOf(pid, "Projects", &slot));

    AtspiAccessible* menu = RightClickForMenu(pid, slot, "plan.txt");
    ASSERT_TRUE(menu) << "no folder pop-up after the right click";
    ASSERT_TRUE(Choose(menu, "More")) << ::testing::PrintToString(ItemNames(menu));
    g_object_unref(menu);
    AtspiAccessible* commands = WaitForMenu(pid, "Show Properties");
    ASSERT_TRUE(commands) << "the commands submenu did not open";
    const std::vector<std::string> names = ItemNames(commands);
    for (const char* name :
         {"Open", "Show Properties", "Show in File Manager", "Move to Trash", "Item Options"})
        EXPECT_TRUE(Has(names, name)) << name << " in " << ::testing::PrintToString(names);
    EXPECT_FALSE(Has(EnabledNames(commands), "Item Options"))
        << "offered while its window cannot be shown";
    ASSERT_TRUE(Choose(commands, "Move to Trash"));
    g_object_unref(commands);

    EXPECT_TRUE(PXTestWaitFor([&] { return InTrash(home, "Projects"); }))
        << "the folder item is not in the trash";
    EXPECT_TRUE(fs::exists(folder / "plan.txt")) << "the folder itself stays";
    EXPECT_TRUE(PXTestWaitFor([&] {
        AtspiAccessible* gone = FindNamed(pid, "Projects");
        if (gone)
            g_object_unref(gone);
        return gone == nullptr;
    })) << "the item is still in its dock";
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

// The label's window: its place on the screen; false when the program shows
// none.
bool LabelBounds(pid_t pid, XWindowAttributes* at) {
    const unsigned long label = PXTestFindShownWindow(pid, kLabelTitle);
    Display* display = PXTestOpenDisplay();
    bool found = false;
    if (label && display && XGetWindowAttributes(display, label, at)) {
        Window child = None;
        found = XTranslateCoordinates(display, label, DefaultRootWindow(display), 0, 0, &at->x,
                                      &at->y, &child);
    }
    if (display)
        XCloseDisplay(display);
    return found;
}

// The screen's pixels along the middle row of the label's body, between its
// rounded ends: what a user sees behind and in its text.
std::vector<unsigned long> LabelMiddleRow(Display* display, const XWindowAttributes& label) {
    std::vector<unsigned long> row;
    const int y = label.y + label.height / 2, from = label.x + label.height / 2,
              to = label.x + label.width - label.height / 2;
    XImage* image = XGetImage(display, DefaultRootWindow(display), from, y,
                              unsigned(std::max(to - from, 1)), 1, AllPlanes, ZPixmap);
    if (!image)
        return row;
    for (int x = 0; x < to - from; ++x)
        row.push_back(XGetPixel(image, x, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return row;
}

// The name label of an item the pointer rests on: the desktop does not show
// through it, whatever the desktop's colour; and a menu opened from the
// dock takes it away, rather than leave it drawn over the menu's entries.
TEST_F(MenusE2ETest, TheNameLabelIsReadableOnAnyDesktopAndGoesWhenAMenuOpens) {
    constexpr unsigned long kDesktopGreen = 0x00FF00;
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, kDesktopGreen);
    XClearWindow(display_, root);
    XFlush(display_);
    struct RestoreDesktop {
        Display* display;
        ~RestoreDesktop() {
            XSetWindowBackgroundPixmap(display, DefaultRootWindow(display), None);
            XClearWindow(display, DefaultRootWindow(display));
            XFlush(display);
        }
    } restore{display_};

    ProgramHome home("menus-label");
    const fs::path notes = home.Data() / "items" / "Notes";
    WriteText(notes, "notes\n");
    ASSERT_TRUE(WriteDock(
        home, 3, FileItemDictionary(notes.string(), CFSTR("????"), CFSTR("TEXT")), "Menus.px5d",
        "<key>ShowToolTips</key><true/><key>OnlyShowToolTipWhenNameIsHidden</key><false/>"
        "<key>UseAquaTooltips</key><true/><key>ShowToolTipDelay</key><integer>0</integer>"));
    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";
    AtspiRect slot{};
    ASSERT_TRUE(PlaceOf(pid, "Notes", &slot));
    XTestFakeMotionEvent(display_, -1, slot.x + slot.width / 2, slot.y + slot.height / 2, 0);
    XFlush(display_);
    XWindowAttributes label{};
    ASSERT_TRUE(PXTestWaitFor([&] { return LabelBounds(pid, &label); }))
        << "no label over the item the pointer rests on";
    std::vector<unsigned long> row;
    EXPECT_TRUE(PXTestWaitFor([&] {
        row = LabelMiddleRow(display_, label);
        return !row.empty() && std::count(row.begin(), row.end(), kDesktopGreen) == 0;
    })) << "the desktop shows through the label at "
        << std::count(row.begin(), row.end(), kDesktopGreen) << " of " << row.size() << " pixels";

    AtspiAccessible* menu = RightClickForMenu(pid, slot, "Open");
    ASSERT_TRUE(menu) << "no menu after the right click";
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowShown(pid, kLabelTitle); }))
        << "the label stays over the open menu";
    g_object_unref(menu);
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

// A one-colour PNG icon of side pixels, colour as 0xRRGGBB.
void WriteColourIcon(const fs::path& path, int side, UInt32 colour) {
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, size_t(side), size_t(side), 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst));
    ASSERT_TRUE(c);
    auto* data = static_cast<UInt8*>(CGBitmapContextGetData(c));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            reinterpret_cast<UInt32*>(data + size_t(y) * CGBitmapContextGetBytesPerRow(c))[x] =
                0xFF000000u | colour;
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> png(PXCopyImagePNGData(image));
    ASSERT_TRUE(png);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
}

// Gives the file the Finder label (1 to 7) the desktop keeps for it.
bool SetLabel(const fs::path& file, UInt16 label) {
    FSRef ref;
    FSCatalogInfo info{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    auto* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    finder->finderFlags = UInt16((finder->finderFlags & ~kColor) | (label << 1));
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info) == noErr;
}

// The screen's pixels over the rectangle that pass the test.
template <typename Test> int CountPixels(Display* display, const AtspiRect& r, Test test) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width),
                              unsigned(r.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    int count = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            count += test(XGetPixel(image, x, y) & 0xFFFFFF) ? 1 : 0;
    XDestroyImage(image);
    return count;
}

bool IsMagenta(unsigned long p) {
    return (p >> 16 & 255) > 0xC0 && (p >> 8 & 255) < 0x40 && (p & 255) > 0xA0;
}

// The red label's capsule, any shade of its gradient.
bool IsLabelRed(unsigned long p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return r > 0xA0 && g < r - 0x50 && b < r - 0x50;
}

// A folder item's pop-up lists the folder with each entry's icon from the
// desktop's icon theme and its label colour behind it, as the screen shows
// them; an entry that is a link to a folder opens that folder's contents.
TEST_F(MenusE2ETest, AFolderPopUpShowsEntryIconsLabelColoursAndFollowsLinksToFolders) {
    constexpr UInt32 kIconColour = 0xE010C8; // magenta, drawn by nothing else
    constexpr UInt16 kRedLabel = 6;
    ProgramHome home("folder-menu-looks");
    WriteColourIcon(home.Data() / "icons" / "hicolor" / "48x48" / "apps" / "pelorix-test-shelf.png",
                    48, kIconColour);
    const fs::path folder = home.Data() / "items" / "Shelf";
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Beacon\nExec=true\nIcon=pelorix-test-shelf\n";
    WriteText(folder / "Beacon.desktop", entry);
    WriteText(folder / "Red note.txt", "red\n");
    ASSERT_TRUE(SetLabel(folder / "Red note.txt", kRedLabel));
    WriteText(home.Data() / "items" / "Archive" / "old.txt", "old\n");
    fs::create_directory_symlink(home.Data() / "items" / "Archive", folder / "Shortcut");
    ASSERT_TRUE(WriteDock(
        home, 2, FileItemDictionary(folder.string(), CFSTR("MACS"), CFSTR("fold")), "Shelf.px5d",
        "<key>IncludeCommandsInFolderMenus</key><false/>"
        "<key>ShowContentsInFolderContextualMenus</key><true/>"
        "<key>ShowFolderContentsInSubmenu</key><false/>"
        "<key>DrawIconsInMenus</key><true/><key>DrawIconLabels</key><true/>"
        "<key>DrawIconLabelsInMenus</key><true/><key>DrawLabelsOnIcons</key><false/>"));

    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";
    AtspiRect slot{};
    ASSERT_TRUE(PlaceOf(pid, "Shelf", &slot));
    AtspiAccessible* menu = RightClickForMenu(pid, slot, "Red note.txt");
    ASSERT_TRUE(menu) << "no folder pop-up after the right click";
    AtspiRect beacon{}, red{};
    ASSERT_TRUE(PlaceOf(pid, "Beacon", &beacon)) << ::testing::PrintToString(ItemNames(menu));
    ASSERT_TRUE(PlaceOf(pid, "Red note.txt", &red));
    EXPECT_TRUE(PXTestWaitFor([&] { return CountPixels(display_, beacon, IsMagenta) >= 64; }))
        << "the entry's theme icon is not drawn";
    EXPECT_EQ(CountPixels(display_, red, IsMagenta), 0);
    // The capsule runs the whole entry, past the end of its name.
    AtspiRect tail = red;
    tail.x += red.width * 3 / 4;
    tail.width = red.width / 4 - 4;
    EXPECT_TRUE(PXTestWaitFor([&] {
        return CountPixels(display_, tail, IsLabelRed) > tail.width * tail.height / 3;
    })) << "no red label behind the labelled entry";
    EXPECT_EQ(CountPixels(display_, beacon, IsLabelRed), 0) << "a label on an unlabelled entry";

    ASSERT_TRUE(Choose(menu, "Shortcut"));
    g_object_unref(menu);
    AtspiAccessible* linked = WaitForMenu(pid, "old.txt");
    EXPECT_TRUE(linked) << "the link to a folder does not open the folder's contents";
    if (linked)
        g_object_unref(linked);
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

// With labels drawn on icons, a labelled entry's icon takes on its label's
// colour, and no capsule is drawn behind it.
TEST_F(MenusE2ETest, AFolderPopUpDrawsLabelsOnEntryIconsWhenAsked) {
    constexpr UInt32 kIconColour = 0xE010C8;
    constexpr UInt16 kRedLabel = 6;
    ProgramHome home("folder-menu-label-icons");
    WriteColourIcon(home.Data() / "icons" / "hicolor" / "48x48" / "apps" / "pelorix-test-shelf.png",
                    48, kIconColour);
    const fs::path folder = home.Data() / "items" / "Shelf";
    WriteText(
        folder / "Beacon.desktop",
        "[Desktop Entry]\nType=Application\nName=Beacon\nExec=true\nIcon=pelorix-test-shelf\n");
    ASSERT_TRUE(SetLabel(folder / "Beacon.desktop", kRedLabel));
    WriteText(folder / "plain.txt", "plain\n");
    ASSERT_TRUE(WriteDock(
        home, 2, FileItemDictionary(folder.string(), CFSTR("MACS"), CFSTR("fold")), "Shelf.px5d",
        "<key>IncludeCommandsInFolderMenus</key><false/>"
        "<key>ShowContentsInFolderContextualMenus</key><true/>"
        "<key>ShowFolderContentsInSubmenu</key><false/>"
        "<key>DrawIconsInMenus</key><true/><key>DrawIconLabels</key><true/>"
        "<key>DrawIconLabelsInMenus</key><true/><key>DrawLabelsOnIcons</key><true/>"));
    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";
    AtspiRect slot{}, beacon{};
    ASSERT_TRUE(PlaceOf(pid, "Shelf", &slot));
    AtspiAccessible* menu = RightClickForMenu(pid, slot, "plain.txt");
    ASSERT_TRUE(menu) << "no folder pop-up after the right click";
    g_object_unref(menu);
    ASSERT_TRUE(PlaceOf(pid, "Beacon", &beacon));
    // Magenta half covered with the label's red.
    auto tinted = [](unsigned long p) {
        return (p >> 16 & 255) > 0xC0 && (p >> 8 & 255) < 0x60 && (p & 255) > 0x40 &&
               (p & 255) < 0xA8;
    };
    EXPECT_TRUE(PXTestWaitFor([&] { return CountPixels(display_, beacon, tinted) >= 64; }))
        << "the icon does not take on the label's colour";
    EXPECT_EQ(CountPixels(display_, beacon, IsMagenta), 0) << "the icon is drawn untinted";
    AtspiRect tail = beacon;
    tail.x += beacon.width * 3 / 4;
    tail.width = beacon.width / 4 - 4;
    EXPECT_EQ(CountPixels(display_, tail, IsLabelRed), 0) << "a capsule behind the entry";
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

// The program's shown menu with an item whose name ends with the text (a
// new reference), once there is one; null when none came.
AtspiAccessible* WaitForMenuEndingWith(pid_t pid, const std::string& ending) {
    auto ends = [&](const std::string& name) {
        return name.size() >= ending.size() &&
               name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    };
    AtspiAccessible* found = nullptr;
    PXTestWaitFor([&] {
        AtspiAccessible* app = FindApplication(pid);
        if (!app)
            return false;
        atspi_accessible_clear_cache(app);
        found = FindBelow(app, kMenuSearchDepth, [&](AtspiAccessible* a) {
            if (atspi_accessible_get_role(a, nullptr) != ATSPI_ROLE_MENU || !Showing(a))
                return false;
            std::vector<std::string> names = ItemNames(a);
            return std::any_of(names.begin(), names.end(), ends);
        });
        g_object_unref(app);
        return found != nullptr;
    });
    return found;
}

// The screen rectangle of the menu's first item.
bool FirstItemPlace(AtspiAccessible* menu, AtspiRect* place) {
    AtspiAccessible* item = atspi_accessible_get_child_at_index(menu, 0, nullptr);
    AtspiComponent* component = item ? atspi_accessible_get_component_iface(item) : nullptr;
    AtspiRect* r = component
                       ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                       : nullptr;
    if (r)
        *place = *r;
    g_free(r);
    if (component)
        g_object_unref(component);
    if (item)
        g_object_unref(item);
    return r != nullptr;
}

constexpr int kPictureWidth = 200, kPictureHeight = 100;
const char* const kPictureDimensions = ", 200 by 100 pixels";

// A picture's preview is open: its first item shows the picture at its own
// size (smaller than the preview size), and a line tells its size in pixels.
testing::AssertionResult ShowsPicturePreview(Display* display, pid_t pid) {
    AtspiAccessible* preview = WaitForMenuEndingWith(pid, kPictureDimensions);
    if (!preview)
        return testing::AssertionFailure() << "no preview telling the picture's size";
    AtspiRect place{};
    const bool placed = FirstItemPlace(preview, &place);
    const std::vector<std::string> names = ItemNames(preview);
    g_object_unref(preview);
    // The camera's own date and model, as the picture's metadata has them.
    if (!Has(names, "Camera: Pelorix Cam") ||
        std::none_of(names.begin(), names.end(),
                     [](const std::string& n) { return n.find("2021") != std::string::npos; }))
        return testing::AssertionFailure()
               << "no camera or date of taking in " << ::testing::PrintToString(names);
    if (!placed)
        return testing::AssertionFailure() << "the preview has no picture item";
    int shown = 0;
    // Fitted, not enlarged: all its pixels, and not many more.
    const int whole = kPictureWidth * kPictureHeight;
    if (!PXTestWaitFor([&] {
            shown = CountPixels(display, place, IsMagenta);
            return shown >= whole * 9 / 10 && shown <= whole * 11 / 10;
        }))
        return testing::AssertionFailure() << shown << " pixels of the picture shown";
    return testing::AssertionSuccess();
}

// The PNG with an eXIf chunk after its header: a camera model and the date
// the picture was taken.
std::string WithCameraMetadata(const UInt8* png, size_t length) {
    auto le16 = [](std::string& s, UInt16 v) {
        s += char(v & 255);
        s += char(v >> 8);
    };
    auto le32 = [&](std::string& s, UInt32 v) {
        le16(s, UInt16(v & 0xFFFF));
        le16(s, UInt16(v >> 16));
    };
    auto entry = [&](std::string& s, UInt16 tag, UInt16 type, UInt32 count, UInt32 value) {
        le16(s, tag);
        le16(s, type);
        le32(s, count);
        le32(s, value);
    };
    const std::string model("Pelorix Cam\0", 12), taken("2021:03:04 05:06:07\0", 20);
    constexpr UInt32 kIFD0 = 8, kExifIFD = 38, kModelAt = 56, kTakenAt = 68;
    std::string tiff = "II";
    le16(tiff, 42);
    le32(tiff, kIFD0);
    le16(tiff, 2);
    entry(tiff, 0x0110, 2, UInt32(model.size()), kModelAt);
    entry(tiff, 0x8769, 4, 1, kExifIFD);
    le32(tiff, 0);
    le16(tiff, 1);
    entry(tiff, 0x9003, 2, UInt32(taken.size()), kTakenAt);
    le32(tiff, 0);
    tiff += model + taken;
    std::string chunk = "eXIf" + tiff;
    UInt32 crc = 0xFFFFFFFFu;
    for (unsigned char c : chunk) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    auto be32 = [](UInt32 v) {
        return std::string{char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
    };
    constexpr size_t kAfterHeader = 33; // signature and IHDR chunk
    const std::string bytes(reinterpret_cast<const char*>(png), length);
    return bytes.substr(0, kAfterHeader) + be32(UInt32(tiff.size())) + chunk + be32(crc) +
           bytes.substr(kAfterHeader);
}

// A picture in a folder gets a preview submenu in the folder's pop-up, and a
// picture's own item shows the same preview in its item menu.
TEST_F(MenusE2ETest, PicturesShowTheirPreviewWithTheirPixelSizeInFolderAndItemMenus) {
    ProgramHome home("folder-menu-preview");
    const fs::path folder = home.Data() / "items" / "Pictures";
    const fs::path picture = folder / "photo.png";
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, kPictureWidth, kPictureHeight, 8, 0,
                                                nullptr, kCGImageAlphaPremultipliedFirst));
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 0xE0 / 255.0, 0x10 / 255.0, 0xC8 / 255.0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, kPictureWidth, kPictureHeight));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> png(PXCopyImagePNGData(image));
    ASSERT_TRUE(png);
    WriteText(folder / "notes.txt", "Preview me: the start of a text file.\n");
    std::ofstream(picture, std::ios::binary)
        << WithCameraMetadata(CFDataGetBytePtr(png), size_t(CFDataGetLength(png)));
    CFRef<CFMutableDictionaryRef> pictureItem(
        FileItemDictionary(picture.string(), CFSTR("????"), CFSTR("PNGf")));
    CFRef<CFMutableDictionaryRef> folderItem(
        FileItemDictionary(folder.string(), CFSTR("MACS"), CFSTR("fold")));
    CFRef<CFMutableDictionaryRef> dock(
        GridDock(kDockName, 3, 1, {Layer("Only", {folderItem.release(), pictureItem.release()})}));
    PutNumber(dock, "IconSize", 48);
    ASSERT_TRUE(WriteDockOpenedAtStart(home, dock, "Pictures.px5d",
                                       "<key>IncludeCommandsInFolderMenus</key><false/>"
                                       "<key>ShowContentsInFolderContextualMenus</key><true/>"
                                       "<key>ShowFolderContentsInSubmenu</key><false/>"
                                       "<key>ShowPreviewInContextualMenus</key><true/>"));

    const pid_t pid = StartReadable(home);
    ASSERT_TRUE(pid) << "the program did not finish loading";
    AtspiRect slot{};
    ASSERT_TRUE(PlaceOf(pid, "Pictures", &slot));
    AtspiAccessible* menu = RightClickForMenu(pid, slot, "photo.png");
    ASSERT_TRUE(menu) << "no folder pop-up after the right click";
    // A text file's preview is the start of its text, dark on light, in the
    // preview's square.
    ASSERT_TRUE(Choose(menu, "notes.txt"));
    AtspiAccessible* text = WaitForMenuEndingWith(pid, " bytes");
    EXPECT_TRUE(text) << "no preview of the text file";
    AtspiRect textPlace{};
    if (text && FirstItemPlace(text, &textPlace)) {
        EXPECT_GE(textPlace.width, 256);
        EXPECT_TRUE(PXTestWaitFor([&] {
            return CountPixels(display_, textPlace, [](unsigned long p) {
                       return (p >> 16 & 255) < 0x60 && (p >> 8 & 255) < 0x60 && (p & 255) < 0x60;
                   }) > 50;
        })) << "no text in the text file's preview";
    }
    if (text)
        g_object_unref(text);
    ASSERT_TRUE(Choose(menu, "photo.png"));
    g_object_unref(menu);
    EXPECT_TRUE(ShowsPicturePreview(display_, pid)) << "in the folder's pop-up";
    PXTestWaitFor([&] {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Escape), True, 0);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Escape), False, 0);
        XFlush(display_);
        AtspiAccessible* still = FindShownMenu(pid, "photo.png");
        if (still)
            g_object_unref(still);
        return still == nullptr;
    });

    AtspiRect pictureSlot{};
    ASSERT_TRUE(PlaceOf(pid, "photo.png", &pictureSlot));
    AtspiAccessible* itemMenu = RightClickForMenu(pid, pictureSlot, "Preview");
    ASSERT_TRUE(itemMenu) << "the picture's item menu offers no preview";
    ASSERT_TRUE(Choose(itemMenu, "Preview"));
    g_object_unref(itemMenu);
    EXPECT_TRUE(ShowsPicturePreview(display_, pid)) << "in the item's menu";
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

} // namespace
