// The contextual menu of dock items and the folder pop-up menu, shown in a
// real dock window under the test display's window manager and worked
// through their accessible objects: what each offers, and what a choice does.
#include "../items/SlotFixture.h"
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockPlacement.h"
#include "items/PXFolderMenus.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"
#include "support/FakeDesktop.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::vector<PXShownMenuItem>& items) {
    std::vector<std::string> names;
    for (const PXShownMenuItem& item : items)
        names.push_back(item.name);
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class ContextMenuTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(manager_.Start());
        SlotTest::SetUp();
        saved_ = gPrefs;
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data);
        root_ = fs::path(data).parent_path() / "context";
        fs::remove_all(root_);
        fs::create_directories(root_ / "Folder");
        std::ofstream(root_ / "Notes.txt") << "notes";
        for (const char* name : {"beta.txt", "alpha.txt", "gamma.txt"})
            std::ofstream(root_ / "Folder" / name) << name;
        gPendingMenuChoice = PendingMenuChoice{};
    }
    void TearDown() override {
        PXTestDismissShownMenus();
        gPrefs = saved_;
        gPendingMenuChoice = PendingMenuChoice{};
        SlotTest::TearDown();
    }

    FSRef Ref(const fs::path& path) {
        FSRef ref{};
        EXPECT_EQ(noErr,
                  FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));
        return ref;
    }

    // A shown dock of three slots whose first slot holds the item of path,
    // selected as a contextual click leaves it.
    DockHandle DockWith(const fs::path& path) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Context"), 3, 1, 1), noErr);
        if (!dock || !(*dock)->window)
            return dock;
        FSRef file = Ref(path);
        EXPECT_EQ(ReplaceSlotWithDescription(dock, kFirst, 1, &file, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(SelectSlot(dock, kFirst, 1, false, false, false), noErr);
        return dock;
    }

    // Opens the contextual menu of the first slot; act runs while it is shown.
    void OpenMenu(DockHandle dock, std::function<void()> act) {
        bool ran = false;
        PXTestWhenMenuShown([&] {
            ran = true;
            act();
        });
        EXPECT_EQ(BuildDockContextMenu(dock, kFirst, 1, Point{}), noErr);
        EXPECT_TRUE(ran) << "no menu was shown";
    }

    static constexpr SlotPosition kFirst = MakeSlotPosition(0, 0);
    PXTestWindowManager manager_;
    PrefsRecord saved_;
    fs::path root_;
};

TEST_F(ContextMenuTest, ShowInFileManagerReachesTheFileManagerAfterTheMenuCloses) {
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.Running());
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    std::vector<std::string> offered;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        EXPECT_TRUE(PXTestChooseShownMenuItem("Show in File Manager"));
    });
    for (const char* name : {"Open", "Show Properties", "Show in File Manager", "Item Options"})
        EXPECT_TRUE(Has(offered, name)) << name;
    EXPECT_FALSE(Has(offered, "Eject")) << "a file is no disk";
    EXPECT_TRUE(Has(offered, "Red")) << "the label picker's swatches";
    EXPECT_TRUE(Has(offered, "Enclosing Folders"));

    // The choice waits for the idle pass, after the menu has gone.
    ASSERT_TRUE(gPendingMenuChoice.contextPending);
    EXPECT_EQ(gPendingMenuChoice.command, UInt32(FourCC("Show")));
    EXPECT_TRUE(fileManager.Calls().empty());
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_FALSE(gPendingMenuChoice.contextPending) << "a choice runs once";
    ASSERT_TRUE(PXTestWaitFor([&] { return !fileManager.Calls().empty(); }));
    FakeFileManager::Call call = fileManager.Calls().back();
    EXPECT_EQ(call.method, "ShowItems");
    ASSERT_EQ(call.uris.size(), 1u);
    EXPECT_EQ(call.uris[0], "file://" + (root_ / "Notes.txt").string());
}

TEST_F(ContextMenuTest, APickedLabelIsGivenToTheSelectionAtOnce) {
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    OpenMenu(dock, [] { EXPECT_TRUE(PXTestChooseShownMenuItem("Red")); });
    UInt8 label = 0;
    Boolean stationery = false;
    ASSERT_EQ(GetSlotLabel(dock, kFirst, 1, &label, &stationery), noErr);
    EXPECT_EQ(label, 6) << "red is Finder label 6";
    EXPECT_FALSE(gPendingMenuChoice.contextPending) << "the label needs no idle pass";

    // The picker opens with the label marked; "none" takes it away again.
    OpenMenu(dock, [] { EXPECT_TRUE(PXTestChooseShownMenuItem("No Label")); });
    ASSERT_EQ(GetSlotLabel(dock, kFirst, 1, &label, &stationery), noErr);
    EXPECT_EQ(label, 0);
}

TEST_F(ContextMenuTest, DismissingQueuesNothingToDoAndButtonDocksDeselect) {
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    (*dock)->slotsAreButtons = true;
    OpenMenu(dock, [] { PXTestDismissShownMenus(); });
    ASSERT_TRUE(gPendingMenuChoice.contextPending);
    EXPECT_EQ(gPendingMenuChoice.selectionKind, 0);
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_FALSE(IsSlotSelected(dock, kFirst, 1)) << "button docks end every menu deselected";
}

TEST_F(ContextMenuTest, AFolderItemShowsItsContentsSortedWithItsCommands) {
    gPrefs.ShowContentsInFolderContextualMenus = true;
    gPrefs.ShowFolderContentsInSubmenu = false;
    DockHandle dock = DockWith(root_ / "Folder");
    ASSERT_TRUE(dock);
    std::vector<std::string> shown;
    OpenMenu(dock, [&] {
        shown = Names(PXTestShownMenuItems());
        PXTestDismissShownMenus();
    });
    ASSERT_GE(shown.size(), 3u);
    std::vector<std::string> entries;
    for (const std::string& name : shown)
        if (name.find(".txt") != std::string::npos)
            entries.push_back(name);
    EXPECT_EQ(entries, (std::vector<std::string>{"alpha.txt", "beta.txt", "gamma.txt"}));
    EXPECT_TRUE(Has(shown, "More")) << "the item's own commands";
    EXPECT_FALSE(gPendingMenuChoice.contextPending) << "the pop-up acts itself";
}

TEST_F(ContextMenuTest, AFolderMenuReadsAtMostItsLimitOfEntries) {
    fs::create_directories(root_ / "Many");
    for (UInt32 i = 0; i < kFolderMenuMaxEntries + 40; i++)
        std::ofstream(root_ / "Many" / ("file " + std::to_string(i))) << i;
    gPrefs.IncludeCommandsInFolderMenus = false;
    DockHandle dock = DockWith(root_ / "Many");
    ASSERT_TRUE(dock);
    size_t count = 0;
    OpenMenu(dock, [&] {
        // The entries after the first screenful follow once the menu shows.
        PXTestWaitFor(
            [&] { return (count = PXTestShownMenuItems().size()) >= kFolderMenuMaxEntries; });
        PXTestDismissShownMenus();
    });
    EXPECT_EQ(count, kFolderMenuMaxEntries);
}

TEST_F(ContextMenuTest, LabelPickerBitsFollowTheSwatchOrder) {
    // none, red, orange, yellow, green, blue, purple, grey hold the Finder
    // labels 0, 6, 7, 5, 2, 4, 3, 1.
    const UInt8 labelOfSwatch[] = {0, 6, 7, 5, 2, 4, 3, 1};
    for (UInt32 swatch = 2; swatch <= 8; swatch++) {
        UInt8 label = labelOfSwatch[swatch - 1];
        EXPECT_EQ(LabelPickerBitOfLabel(label), 1u << (swatch - 1)) << int(label);
        EXPECT_EQ(LabelOfLabelPickerValue(1u << (swatch - 1)), label);
    }
    EXPECT_EQ(LabelPickerBitOfLabel(0), 0u);
    EXPECT_EQ(LabelOfLabelPickerValue(0), 0);
    EXPECT_EQ(LabelOfLabelPickerValue(0x6), 0) << "two swatches name no one label";
}

// A document's menu offers the applications that open its kind, the
// desktop's default marked, and the one chosen opens it; an item of a
// running application offers quitting it by name, with force quitting as the
// alternate that only Alt shows; every item of an ordinary dock offers
// moving it to the trash.
TEST_F(ContextMenuTest, DocumentsOpenWithTheirApplicationsAndRunningItemsQuitAndHide) {
    const fs::path applications = fs::path(getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(applications);
    const fs::path opened = root_ / "opened.txt";
    std::ofstream(applications / "pelorix-test-reader.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Reader\nExec=cp %f " << opened.string()
        << "\nMimeType=text/plain;\n";
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    std::vector<std::string> offered, openWith;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        ASSERT_TRUE(PXTestChooseShownMenuItem("Open With")) << ::testing::PrintToString(offered);
        ASSERT_TRUE(PXTestWaitFor([&] {
            openWith = Names(PXTestShownMenuItems());
            return Has(openWith, "Other…");
        })) << "the submenu did not open";
        EXPECT_TRUE(PXTestChooseShownMenuItem("Test Reader"));
    });
    EXPECT_TRUE(Has(offered, "Move to Trash"));
    EXPECT_FALSE(Has(offered, "Quit Notes.txt")) << "a document is no running application";
    EXPECT_TRUE(Has(openWith, "Test Reader")) << ::testing::PrintToString(openWith);
    EXPECT_FALSE(gPendingMenuChoice.contextPending) << "the open-with choice acts at once";
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(opened); })) << "the reader was not run";

    // The item stands for a running application: this test's own process.
    ProcessSerialNumber own;
    ASSERT_EQ(GetCurrentProcess(&own), noErr);
    SlotRecord* slot = GetSlotRecord(dock, kFirst, 1);
    slot->processItem = 1;
    slot->processSerialNumber[0] = own.highLongOfPSN;
    slot->processSerialNumber[1] = own.lowLongOfPSN;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        PXTestDismissShownMenus();
    });
    EXPECT_TRUE(Has(offered, "Quit Notes.txt")) << ::testing::PrintToString(offered);
    EXPECT_FALSE(Has(offered, "Force Quit Notes.txt")) << "only while Alt is held";
}

} // namespace
