// The contextual menu of dock items and the folder pop-up menu, shown in a
// real dock window under the test display's window manager and worked
// through their accessible objects: what each offers, and what a choice does.
#include "../items/SlotFixture.h"
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXAutomaticDockLists.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXTrashMenus.h"
#include "items/PXClippingWindow.h"
#include "items/PXDeferredDrops.h"
#include "items/PXFolderMenus.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlotRecentItems.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"
#include "support/ClientWindows.h"
#include "support/FakeDesktop.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/ShownMenus.h"
#include "support/TestDisk.h"
#include "support/TestEnvironment.h"
#include "support/ToolkitLeaks.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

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
            // A check that failed inside must not leave the menu waiting.
            if (::testing::Test::HasFatalFailure())
                PXTestDismissShownMenus();
        });
        EXPECT_EQ(BuildDockContextMenu(dock, kFirst, 1, Point{}), noErr);
        EXPECT_TRUE(ran) << "no menu was shown";
    }

    // Opens the submenu of the contextual menu as a person does, by resting
    // the pointer on its item, waits for its entry awaited and chooses choice
    // there; the submenu's entries.
    std::vector<std::string> ChooseInSubmenu(DockHandle dock, const std::string& submenu,
                                             const std::string& awaited,
                                             const std::string& choice) {
        std::vector<std::string> shown;
        OpenMenu(dock, [&] {
            ASSERT_TRUE(PXTestPointAtShownMenuItem(submenu))
                << ::testing::PrintToString(Names(PXTestShownMenuItems()));
            ASSERT_TRUE(PXTestWaitFor([&] {
                shown = Names(PXTestShownMenuItems());
                return Has(shown, awaited);
            })) << submenu
                << " did not open";
            EXPECT_TRUE(PXTestChooseShownMenuItem(choice));
        });
        return shown;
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

    // Among them the item's options, which open the item's window.
    OpenMenu(dock, [&] {
        ASSERT_TRUE(PXTestChooseShownMenuItem("More"));
        ASSERT_TRUE(PXTestWaitFor([&] {
            return Has(Names(PXTestShownMenuItems()), "Item Options");
        })) << ::testing::PrintToString(Names(PXTestShownMenuItems()));
        ASSERT_TRUE(PXTestChooseShownMenuItem("Item Options"));
    });
    EXPECT_TRUE(PXTestWaitFor([&] { return GetSlotRecord(dock, kFirst, 1)->itemOptionsWindow; }));
}

// A previewed file of a folder pop-up offers the applications that open it,
// the test's own editor among them; the one chosen opens the file.
TEST_F(ContextMenuTest, AFolderPopUpsFileOpensWithAnApplicationOfItsSubmenu) {
    const fs::path applications = fs::path(getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(applications);
    const fs::path opened = root_ / "edited.txt";
    std::ofstream(applications / "pelorix-test-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=cp %f " << opened.string()
        << "\nMimeType=text/plain;\n";
    gPrefs.ShowContentsInFolderContextualMenus = true;
    gPrefs.ShowFolderContentsInSubmenu = false;
    gPrefs.ShowPreviewInContextualMenus = true;
    DockHandle dock = DockWith(root_ / "Folder");
    ASSERT_TRUE(dock);
    std::vector<std::string> openWith;
    OpenMenu(dock, [&] {
        ASSERT_TRUE(PXTestPointAtShownMenuItem("alpha.txt"));
        ASSERT_TRUE(PXTestWaitFor([] { return Has(Names(PXTestShownMenuItems()), "Open With"); }))
            << ::testing::PrintToString(Names(PXTestShownMenuItems()));
        ASSERT_TRUE(PXTestPointAtShownMenuItem("Open With"));
        ASSERT_TRUE(PXTestWaitFor([&] {
            openWith = Names(PXTestShownMenuItems());
            return Has(openWith, "Test Editor");
        })) << ::testing::PrintToString(openWith);
        EXPECT_TRUE(PXTestChooseShownMenuItem("Test Editor"));
    });
    EXPECT_TRUE(Has(openWith, "Other…")) << ::testing::PrintToString(openWith);
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(opened); })) << "the editor was not run";
    EXPECT_EQ(PXTestReadFile(opened.string()), "alpha.txt");
}

// The menu's Item Options opens the window of the item it was shown for.
TEST_F(ContextMenuTest, ItemOptionsOpensTheItemsWindow) {
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    OpenMenu(dock, [] { ASSERT_TRUE(PXTestChooseShownMenuItem("Item Options")); });
    ASSERT_TRUE(gPendingMenuChoice.contextPending);
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_NE(GetSlotRecord(dock, kFirst, 1)->itemOptionsWindow, nullptr);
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

// One file of the desktop's recently-used list, opened by one application.
struct RecentEntry {
    std::string file, application, command, when;
};

std::string RecentlyUsedList(const std::vector<RecentEntry>& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
                      "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                      "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const RecentEntry& e : entries)
        xml += "<bookmark href=\"file://" + e.file + "\" added=\"" + e.when + "\" modified=\"" +
               e.when + "\" visited=\"" + e.when +
               "\"><info><metadata owner=\"http://freedesktop.org\"><mime:mime-type "
               "type=\"text/plain\"/><bookmark:applications><bookmark:application name=\"" +
               e.application + "\" exec=\"&apos;" + e.command + "&apos;\" modified=\"" + e.when +
               "\" count=\"1\"/></bookmark:applications></metadata></info></bookmark>\n";
    return xml + "</xbel>\n";
}

// An application item lists the documents dropped onto it, then those the
// desktop's recently-used list says it opened (by its entry's name or by its
// program), newest first and as many as the preference allows; files of
// other applications and files that have gone are left out. A document
// chosen opens with the application; the last entry forgets them all, in
// the desktop's list too, where other applications' files stay.
TEST_F(ContextMenuTest, AnApplicationListsItsRecentDocumentsNewestFirstAndForgetsThem) {
    const fs::path data = getenv("XDG_DATA_HOME");
    const fs::path opened = root_ / "opened.txt";
    const fs::path application = data / "applications" / "pelorix-test-writer.desktop";
    PXTestWriteFile(application,
                    "[Desktop Entry]\nType=Application\nName=Test Writer\nExec=cp %f " +
                        opened.string() + "\nMimeType=text/plain;\n");
    for (const char* name : {"dropped.txt", "new.txt", "mid.txt", "old.txt", "other.txt"})
        PXTestWriteFile((root_ / name).string(), name);
    const std::string list = (data / "recently-used.xbel").string();
    PXTestWriteFile(
        list, RecentlyUsedList({
                  {(root_ / "old.txt").string(), "Test Writer", "cp %u", "2026-12-01T10:00:00Z"},
                  {(root_ / "new.txt").string(), "Test Writer", "cp %u", "2026-12-10T10:00:00Z"},
                  {(root_ / "mid.txt").string(), "writer", "cp %u", "2026-12-05T10:00:00Z"},
                  {(root_ / "gone.txt").string(), "Test Writer", "cp %u", "2026-12-11T10:00:00Z"},
                  {(root_ / "other.txt").string(), "Reader", "reader %u", "2026-12-12T10:00:00Z"},
              }));
    gPrefs.NumberOfRecentItems = 3;
    DockHandle dock = DockWith(application);
    ASSERT_TRUE(dock);
    FSRef dropped = Ref(root_ / "dropped.txt");
    ASSERT_EQ(AddSlotRecentItem(dock, kFirst, 1, &dropped), noErr);

    auto openRecent = [&](const std::string& choice) {
        std::vector<std::string> shown =
            ChooseInSubmenu(dock, "Recent Documents", "Clear Menu", choice);
        EXPECT_FALSE(gPendingMenuChoice.contextPending) << "a recent document acts at once";
        return shown;
    };
    EXPECT_EQ(openRecent("new.txt"),
              (std::vector<std::string>{"dropped.txt", "new.txt", "mid.txt", "Clear Menu"}));
    ASSERT_TRUE(DeferredDropsPending()) << "the document goes to the application as a drop";
    EXPECT_EQ(ApplyDeferredDrops(), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestReadFile(opened.string()) == "new.txt"; }))
        << "the application did not open the document";

    openRecent("Clear Menu");
    CFArrayRef own = nullptr;
    ASSERT_EQ(GetSlotRecentItems(dock, kFirst, 1, &own), noErr);
    EXPECT_TRUE(!own || CFArrayGetCount(own) == 0) << "the dropped documents are forgotten";
    const std::string left = PXTestReadFile(list);
    for (const char* name : {"old.txt", "new.txt", "mid.txt"})
        EXPECT_EQ(left.find(name), std::string::npos) << name << " is still listed";
    EXPECT_NE(left.find("other.txt"), std::string::npos) << "another application's file stays";
    std::vector<std::string> offered;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        PXTestDismissShownMenus();
    });
    EXPECT_FALSE(Has(offered, "Recent Documents")) << "nothing is left to list";
}

// In the process dock an item offers keeping it there for good, taking it
// off that list again, or never showing its application, by whether it is
// kept and whether it stands for a running application; such a dock offers
// neither moving items to the trash nor their options.
TEST_F(ContextMenuTest, TheProcessDockOffersKeepingRemovingAndExcludingItsItems) {
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    ProcessSerialNumber own;
    ASSERT_EQ(GetCurrentProcess(&own), noErr);
    CFMutableArrayRef kept = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    gPrefs.ProcessDockPermanentItems = kept;
    struct Case {
        bool permanent, running;
        std::vector<std::string> offered, absent;
    };
    const Case cases[] = {
        {false, false, {"Keep in Dock"}, {"Remove from Dock", "Never Show in Dock"}},
        {false, true, {"Keep in Dock", "Never Show in Dock"}, {"Remove from Dock"}},
        {true, false, {"Remove from Dock"}, {"Keep in Dock", "Never Show in Dock"}},
        {true, true, {"Never Show in Dock"}, {"Keep in Dock", "Remove from Dock"}},
    };
    for (const Case& c : cases) {
        // The list is changed outside the process dock, which would
        // otherwise rebuild itself from the running applications.
        gProcessDock = nullptr;
        SlotRecord* slot = GetSlotRecord(dock, kFirst, 1);
        slot->processItem = c.running;
        slot->processSerialNumber[0] = own.highLongOfPSN;
        slot->processSerialNumber[1] = own.lowLongOfPSN;
        if (c.permanent != bool(IsSlotInPermanentList(dock, kFirst, 1, FourCC("Proc")))) {
            EXPECT_EQ(c.permanent ? KeepSelectionInAutomaticDock(dock, FourCC("Proc"))
                                  : RemoveSelectionFromAutomaticDock(dock, FourCC("Proc")),
                      noErr);
        }
        ASSERT_EQ(bool(IsSlotInPermanentList(dock, kFirst, 1, FourCC("Proc"))), c.permanent);
        gProcessDock = dock;
        std::vector<std::string> offered;
        OpenMenu(dock, [&] {
            offered = Names(PXTestShownMenuItems());
            PXTestChooseShownMenuItem(c.offered.front());
        });
        const std::string seen = ::testing::PrintToString(offered);
        for (const std::string& name : c.offered)
            EXPECT_TRUE(Has(offered, name)) << name << " in " << seen;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(Has(offered, name)) << name << " in " << seen;
        EXPECT_FALSE(Has(offered, "Move to Trash")) << seen;
        EXPECT_FALSE(Has(offered, "Item Options")) << seen;
        const UInt32 command = c.offered.front() == "Keep in Dock"       ? FourCC("KInD")
                               : c.offered.front() == "Remove from Dock" ? FourCC("RFmD")
                                                                         : FourCC("EFmD");
        EXPECT_TRUE(gPendingMenuChoice.contextPending);
        EXPECT_EQ(gPendingMenuChoice.command, command) << c.offered.front();
        gPendingMenuChoice = PendingMenuChoice{};
    }
    gProcessDock = nullptr;
    CFResetField(gPrefs.ProcessDockPermanentItems);
}

// The item of a running application lists its windows, and the one chosen
// comes to the front; Hide hides the application's window and Show brings
// it back, as the window manager and the display report.
TEST_F(ContextMenuTest, ARunningApplicationListsItsWindowsAndHidesAndShows) {
    const std::string title = "Helper of the menus";
    PXTestHelperWindow helper(title);
    const pid_t pid = helper.pid;
    ASSERT_GT(pid, 0);
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    unsigned long window = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (window = x.Of(pid)) != 0; }))
        << "the helper's window is not listed";
    ProcessSerialNumber psn;
    ASSERT_TRUE(PXTestWaitFor([&] { return GetProcessForPID(pid, &psn) == noErr; }));

    gPrefs.ShowWindowsInApplicationContextualMenus = true;
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    SlotRecord* slot = GetSlotRecord(dock, kFirst, 1);
    slot->processItem = 1;
    slot->processSerialNumber[0] = psn.highLongOfPSN;
    slot->processSerialNumber[1] = psn.lowLongOfPSN;
    auto choose = [&](const std::string& name) {
        std::vector<std::string> offered;
        OpenMenu(dock, [&] {
            offered = Names(PXTestShownMenuItems());
            if (!PXTestChooseShownMenuItem(name)) {
                ADD_FAILURE() << name << " cannot be chosen in "
                              << ::testing::PrintToString(offered);
                PXTestDismissShownMenus();
            }
        });
        return offered;
    };

    std::vector<std::string> windows = ChooseInSubmenu(dock, "Windows", title, title);
    EXPECT_EQ(windows, std::vector<std::string>{title});
    ASSERT_TRUE(gPendingMenuChoice.contextPending);
    EXPECT_EQ(gPendingMenuChoice.windowReference, 1u) << "the window's place in the list";
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return x.Active(window); }))
        << "the window did not come forward";

    std::vector<std::string> offered = choose("Hide");
    EXPECT_FALSE(Has(offered, "Show")) << "a shown application is hidden, not shown";
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return x.IsHidden(window, true); }))
        << "the window was not hidden";
    // The program learns of it from the window manager in its own time.
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsProcessVisible(&psn); }));

    offered = choose("Show");
    EXPECT_FALSE(Has(offered, "Hide")) << "a hidden application is shown, not hidden";
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return x.IsHidden(window, false); }))
        << "the window was not shown again";
}

// The Trash item's menu offers emptying the trash, and with a second disk
// whose trash holds items too, a submenu of each disk's trash: the disk's
// entry empties that disk's trash only.
TEST_F(ContextMenuTest, TheTrashItemsDiskSubmenuEmptiesOnlyThatDisksTrash) {
    PXTestDisk disk(root_ / "disk.img");
    ASSERT_TRUE(disk.Make());
    ASSERT_TRUE(disk.Mount());
    const fs::path homeTrash = fs::path(getenv("XDG_DATA_HOME")) / "Trash";
    PXTestPutInTrash(homeTrash, "letter.txt");
    PXTestPutInTrash(disk.Trash(), "notes.txt");
    gPrefs.ShowSeparateDisksInTrashContextualMenu = true;
    gPrefs.ShowTrashWarning = false;
    // Counted when the menu opens: no desktop trash keeps a running count.
    gPrefs.ShowNumberOfItemsInDesktopTrash = false;
    ASSERT_TRUE(PXTestWaitFor([] { return VolumesWithTrash(false).size() >= 2; }))
        << "the disk's trash is not seen";
    DockHandle dock = nullptr;
    ASSERT_EQ(noErr, NewEmptyDock(&dock, CFSTR("Trash"), 3, 1, 1));
    ASSERT_EQ(noErr, AddTrashItemToSlot(dock, kFirst, 1));
    ASSERT_EQ(noErr, ResizeDockWindow(dock, false));

    std::vector<std::string> offered, disks;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        ASSERT_TRUE(PXTestChooseShownMenuItem("Empty Trash on Disk"))
            << ::testing::PrintToString(offered);
        std::string entry;
        ASSERT_TRUE(PXTestWaitFor([&] {
            disks = Names(PXTestShownMenuItems());
            for (const std::string& name : disks)
                if (name.rfind("PelorixDisk", 0) == 0)
                    entry = name;
            return !entry.empty();
        })) << ::testing::PrintToString(disks);
        EXPECT_TRUE(PXTestChooseShownMenuItem(entry));
    });
    for (const char* name : {"Empty Trash", "Empty Trash on Disk"})
        EXPECT_TRUE(Has(offered, name)) << name << " in " << ::testing::PrintToString(offered);
    EXPECT_TRUE(Has(disks, "PelorixDisk (1 item)")) << ::testing::PrintToString(disks);
    EXPECT_EQ(noErr, PerformPendingContextCommand());
    EXPECT_TRUE(fs::is_empty(disk.Trash() / "files")) << "the disk's trash was emptied";
    EXPECT_TRUE(fs::exists(homeTrash / "files" / "letter.txt")) << "the home trash stays";
    fs::remove_all(homeTrash);
}

// An item's enclosing folders are listed with their icons while
// "DrawIconsInMenus" is on, and without them while it is off.
TEST_F(ContextMenuTest, EnclosingFoldersShowTheirIconsOnlyWhileMenusDrawIcons) {
    DockHandle dock = DockWith(root_ / "Notes.txt");
    ASSERT_TRUE(dock);
    for (const bool icons : {true, false}) {
        SCOPED_TRACE(icons ? "icons on" : "icons off");
        gPrefs.DrawIconsInMenus = icons;
        std::vector<PXShownMenuItem> folders;
        OpenMenu(dock, [&] {
            ASSERT_TRUE(PXTestChooseShownMenuItem("Enclosing Folders"));
            ASSERT_TRUE(PXTestWaitFor([&] {
                folders = PXTestShownMenuItems();
                return !folders.empty() && folders[0].name == root_.filename().string();
            })) << "the submenu did not open";
            PXTestDismissShownMenus();
        });
        for (const PXShownMenuItem& folder : folders)
            EXPECT_EQ(icons, folder.icon) << folder.name;
    }
}

// A URL item's menu makes a clipping of it; the clipping's menu offers
// copying it, pasting it into a running program, making an address item of
// it and editing it, which opens its viewer.
TEST_F(ContextMenuTest, AURLItemBecomesAClippingThatOpensForEditing) {
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Context"), 3, 1, 1), noErr);
    ASSERT_TRUE(dock && (*dock)->window);
    CFRef<CFMutableDictionaryRef> url(CopyURLItemDescription(CFSTR("https://example.org/")));
    ASSERT_EQ(AddItemDescriptionToSlot(dock, kFirst, 1, url), noErr);
    std::vector<std::string> offered;
    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        EXPECT_TRUE(PXTestChooseShownMenuItem("Make Clipping"));
    });
    EXPECT_TRUE(Has(offered, "Copy Address"));
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    ASSERT_TRUE(GetSlotRecord(dock, kFirst, 1)->clippingItem);

    OpenMenu(dock, [&] {
        offered = Names(PXTestShownMenuItems());
        EXPECT_TRUE(PXTestChooseShownMenuItem("Edit Clipping"));
    });
    // Its URL and title flavours are more than text: it can be made plain.
    for (const char* name :
         {"Copy Clipping", "Make Plain Text", "Make Address Item", "Edit Clipping"})
        EXPECT_TRUE(Has(offered, name)) << name;
    EXPECT_EQ(PerformPendingContextCommand(), noErr);
    TClippingWindow* viewer = GetSlotRecord(dock, kFirst, 1)->clippingWindow;
    ASSERT_NE(viewer, nullptr) << "the viewer opened";
    EXPECT_TRUE(ClippingWindowTakesTyping(viewer));
}

} // namespace
