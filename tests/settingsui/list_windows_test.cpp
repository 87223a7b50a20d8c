// The list windows in this process under openbox: each opens and closes
// from a script naming its class (through the program's event socket) and a
// recording client hears the user open and close it by that class; an
// application dropped on the exclusion list is left out of the process dock
// when it starts; drags the lists refuse or that add nothing; and the
// permanent-items list of item descriptions.
#include "app/DockUndoer.h"
#include "autodocks/PXAppListDataBrowser.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessTracking.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/Views.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXPrefs.h"
#include "settings/PXSavedWindowPlaces.h"
#include "settingsui/PXItemListDataBrowsers.h"
#include "settingsui/PXListWindows.h"
#include "support/HelperWindowProgram.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"
#include "support/ToolkitLeaks.h"
#include "support/WindowKeys.h"

#include "platform/ui/Layouts.h"
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

typedef OSStatus (*ShowFunction)();

OSType OSTypeOf(const char* code) {
    return OSType(UInt8(code[0])) << 24 | OSType(UInt8(code[1])) << 16 |
           OSType(UInt8(code[2])) << 8 | UInt8(code[3]);
}
typedef Boolean (*KindTest)(WindowRef);

// The open window that passes the kind test; null when none does.
LWindow* OpenWindowOfKind(KindTest test) {
    for (LWindow* window : LWindow::GetWindowList())
        if (test(window->GetMacWindow()))
            return window;
    return nullptr;
}

template <typename List> List* ListOf(KindTest test, OSType code) {
    LWindow* window = OpenWindowOfKind(test);
    return window ? dynamic_cast<List*>(window->FindPaneByID(PaneIDT(code))) : nullptr;
}

// Runs the program's event client with the command against this process,
// serving its events meanwhile; its exit status.
int RunScript(const std::string& command) {
    const std::string client = PXTestEventClientPath();
    const std::string socket = PXAEListeningPath();
    pid_t child = fork();
    if (child == 0) {
        execl(client.c_str(), client.c_str(), "--socket", socket.c_str(), command.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    PXTestWaitFor([&] {
        PXAEPumpEvents(1);
        return waitpid(child, &status, WNOHANG) == child;
    });
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

OSStatus ForwardApplicationEvent(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    ProcessSerialNumber psn;
    if (GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr, sizeof psn,
                          nullptr, &psn) != noErr)
        return eventNotHandledErr;
    if (GetEventKind(event) == kEventAppLaunched)
        return ApplicationLaunched(&psn);
    if (GetEventKind(event) == kEventAppTerminated)
        return ApplicationTerminated(&psn);
    return FrontApplicationSwitched(&psn);
}

// A desktop entry of a helper window program with its own window class.
std::string WriteEntry(const std::string& id, const std::string& name) {
    const fs::path folder = fs::path(getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(folder);
    const fs::path path = folder / (id + ".desktop");
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=true\n"
                        << "StartupWMClass=" << id << "\n";
    return path.string();
}

struct Helper {
    pid_t pid = 0;
    ProcessSerialNumber psn{};
    bool Start(const std::string& windowClass) {
        pid = PXSpawnQuietly({PXTestExecutable()},
                             {std::string(PXHelperWindowVariable()) + "=" + windowClass,
                              "PX_HELPER_CLASS=" + windowClass});
        return pid > 0 && GetProcessForPID(pid, &psn) == noErr;
    }
    ~Helper() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

SInt16 ProcessSlot(const ProcessSerialNumber& psn) {
    SInt16 index = -1;
    return FindProcessSlot(&psn, &index) ? index : SInt16(-1);
}

CFIndex StoredCount(OSType code) {
    CFRef<CFArrayRef> stored(CopyArrayPrefField(code));
    return stored ? CFArrayGetCount(stored) : 0;
}

class ListWindowsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        gammaEntry = new std::string(WriteEntry("pelorix-gamma", "Gamma Test"));
        WriteEntry("pelorix-delta", "Delta Test");
        PXSuiteWindowManager::Start();
    }
    static void TearDownTestSuite() {
        PXSuiteWindowManager::Stop();
        delete gammaEntry;
    }
    void SetUp() override {
        saved_ = gPrefs.DontShowTheseApplications;
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }
    void TearDown() override {
        for (OSType code : {FourCC("cXCL"), FourCC("cWXL"), FourCC("cHID"), FourCC("cHOD"),
                            FourCC("cPPW"), FourCC("cVPW"), FourCC("cWPW")})
            CloseListWindowOfClass(code);
        if (gProcessDock) {
            EXPECT_EQ(noErr, RemoveProcessDock());
        }
        EXPECT_EQ(noErr, DisposeAllDocks());
        for (OSType code : {FourCC("pPDX"), FourCC("pPPR")})
            StoreArrayPrefField(code, CFRef<CFArrayRef>(CFArrayCreate(nullptr, nullptr, 0,
                                                                      &kCFTypeArrayCallBacks)));
        gPrefs.DontShowTheseApplications = saved_;
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(0, alerts_) << "nothing here asks the user";
    }

    // A dock of one row: a slot for each description, in order.
    DockHandle DockOf(const std::vector<CFDictionaryRef>& items) {
        DockHandle dock = nullptr;
        if (NewEmptyDock(&dock, CFSTR("Items"), SInt16(items.size()), 1, 1) != noErr)
            return nullptr;
        for (size_t i = 0; i < items.size(); ++i)
            if (SetSlotFromDictionary(dock, MakeSlotPosition(0, SInt16(i)), 1, items[i], false,
                                      false, 0) != noErr)
                return nullptr;
        return dock;
    }
    PXSlotTransfer TransferOf(DockHandle dock) {
        PXSlotTransfer transfer;
        transfer.dockSerial = (*dock)->serialNumber;
        transfer.layer = 1;
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            transfer.slots.push_back({0, column});
        return transfer;
    }
    CFDictionaryRef FileItem(const fs::path& path) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
            return nullptr;
        CFDictionaryRef item =
            CopyItemDescriptionForFile(&ref, false, false, false, false, true, true, false);
        held_.emplace_back(item);
        return item;
    }
    fs::path Files() {
        const fs::path files = fs::path(getenv("XDG_DATA_HOME")) / "list-window-files";
        fs::create_directories(files);
        return files;
    }

    int alerts_ = 0;
    Boolean saved_ = false;
    std::vector<CFRef<CFDictionaryRef>> held_;
    static std::string* gammaEntry;
};
std::string* ListWindowsTest::gammaEntry = nullptr;

TEST_F(ListWindowsTest, EachOpensAndClosesFromAScriptAndTheUsersOpeningAndClosingAreRecorded) {
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    struct Case {
        const char* scriptClass;
        ShowFunction show;
        KindTest kind;
        int height; // with no kept size
    } cases[] = {
        {"cXCL", ShowExclusionListWindow, IsExclusionListWindow, 295},
        {"cWXL", ShowWindowExclusionListWindow, IsWindowExclusionListWindow, 295},
        {"cHID", ShowHideListWindow, IsHideListWindow, 295},
        {"cHOD", ShowHideOthersListWindow, IsHideOthersListWindow, 295},
        {"cPPW", ShowProcessDockPermanentItemsWindow, IsProcessDockPermanentItemsWindow, 266},
        {"cVPW", ShowVolumeDockPermanentItemsWindow, IsVolumeDockPermanentItemsWindow, 266},
        {"cWPW", ShowWindowDockPermanentItemsWindow, IsWindowDockPermanentItemsWindow, 266},
    };
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "16")) << "the recorder says it records";
    gHandlingAppleEvent = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptClass);
        const std::string named = std::string("'") + c.scriptClass + "'";
        ASSERT_EQ(RunScript("open " + named), 0);
        LWindow* window = OpenWindowOfKind(c.kind);
        ASSERT_TRUE(window) << "the script opened no such window";
        for (const Case& other : cases)
            EXPECT_EQ(other.kind(window->GetMacWindow()), &other == &c) << other.scriptClass;
        ASSERT_EQ(RunScript("close " + named), 0);
        EXPECT_FALSE(OpenWindowOfKind(c.kind));

        // The user's own opening, at the standard size, and closing.
        ASSERT_EQ(c.show(), noErr);
        window = OpenWindowOfKind(c.kind);
        ASSERT_TRUE(window);
        Rect bounds;
        window->GetGlobalBounds(bounds);
        EXPECT_EQ(bounds.right - bounds.left, 538);
        EXPECT_EQ(bounds.bottom - bounds.top, c.height);
        if (&c == &cases[0]) {
            // The size the user leaves is kept for the next opening; the
            // reset forgets it and puts the open window back at its standard
            // size.
            window->ResizeWindowTo(600, 400);
            ASSERT_TRUE(PXTestWaitFor([&] {
                window->ResyncGlobalBounds();
                window->GetGlobalBounds(bounds);
                return bounds.right - bounds.left == 600 && bounds.bottom - bounds.top == 400;
            }));
            CloseListWindowOfClass(OSTypeOf(c.scriptClass));
            EXPECT_EQ(gPrefs.ExclusionListWindowSize.h, 600);
            EXPECT_EQ(gPrefs.ExclusionListWindowSize.v, 400);
            ASSERT_EQ(c.show(), noErr);
            window = OpenWindowOfKind(c.kind);
            ASSERT_TRUE(window);
            window->GetGlobalBounds(bounds);
            EXPECT_EQ(bounds.right - bounds.left, 600);
            ASSERT_EQ(ResetWindowPositions(), noErr);
            ResetListWindowPlaces();
            window->GetGlobalBounds(bounds);
            EXPECT_EQ(bounds.right - bounds.left, 538);
            EXPECT_EQ(bounds.bottom - bounds.top, c.height);
            const Point size = gPrefs.ExclusionListWindowSize;
            EXPECT_TRUE(size.h == 0 && size.v == 0) << "the kept size is forgotten";
        }
        CloseListWindowOfClass(OSTypeOf(c.scriptClass)); // as its close box does
        EXPECT_FALSE(OpenWindowOfKind(c.kind));
        for (const char* line : {"open type(", "close type("})
            EXPECT_TRUE(recorder.WaitForLine(line + std::string(c.scriptClass) + ")"))
                << line << c.scriptClass << " in:\n"
                << recorder.printed;
    }
    PXAEStopListening();
}

// The user drops Gamma's desktop entry on the exclusion list and turns the
// switch on: Gamma, started afterwards, is left out of the process dock
// while Delta, started after it, is listed.
TEST_F(ListWindowsTest, AnApplicationAddedToTheExclusionListIsLeftOutOfTheProcessDock) {
    ASSERT_TRUE(PXStartApplicationEventSources());
    static const EventTypeSpec kinds[] = {{kEventClassApplication, kEventAppLaunched},
                                          {kEventClassApplication, kEventAppTerminated}};
    ApplicationEventHandlerRef forwarder = nullptr;
    ASSERT_EQ(noErr, InstallApplicationEventHandler(ForwardApplicationEvent, 2, kinds, nullptr,
                                                    &forwarder));
    ASSERT_EQ(noErr, CreateProcessDock());
    ASSERT_EQ(ShowExclusionListWindow(), noErr);
    auto* list = ListOf<TAppListDataBrowser>(IsExclusionListWindow, FourCC("pPDX"));
    ASSERT_TRUE(list);
    LDataBrowserDrop drop;
    drop.data.files = {*gammaEntry};
    ASSERT_TRUE(list->DragIsAcceptable(drop));
    ASSERT_TRUE(list->ReceiveDrop(drop));
    EXPECT_EQ(StoredCount(FourCC("pPDX")), 1) << "the drop is stored at once";
    OpenWindowOfKind(IsExclusionListWindow)->SetValueForPaneID(FourCC("pDSP"), 0);
    OpenWindowOfKind(IsExclusionListWindow)->SetValueForPaneID(FourCC("pDSP"), 1);
    EXPECT_TRUE(gPrefs.DontShowTheseApplications) << "the switch is stored";

    Helper gamma, delta;
    ASSERT_TRUE(gamma.Start("pelorix-gamma"));
    ASSERT_TRUE(delta.Start("pelorix-delta"));
    // Both are known by their windows before the dock is made again from
    // every running application.
    ASSERT_TRUE(PXTestWaitFor([&] {
        return PXTestWindowShown(gamma.pid, "pelorix-gamma") &&
               PXTestWindowShown(delta.pid, "pelorix-delta");
    }));
    ASSERT_EQ(noErr, RebuildProcessDock());
    EXPECT_TRUE(PXTestWaitFor([&] { return ProcessSlot(delta.psn) >= 0; }))
        << "an application not in the list is shown";
    EXPECT_LT(ProcessSlot(gamma.psn), 0) << "the excluded application is shown";
    RemoveEventHandler(forwarder);
}

// The keys and commands of a list window: Delete removes the selected row
// (stored at once, and undone in the store and the window alike), Clear is
// off without a selection, and Return opens the dialog that chooses an
// application to add, cancelled here.
TEST_F(ListWindowsTest, KeysAndCommandsEditTheListWithUndo) {
    TDockUndoer undoer;
    gDockUndoer = &undoer;
    ASSERT_EQ(ShowExclusionListWindow(), noErr);
    auto* window = dynamic_cast<LLayoutWindow*>(OpenWindowOfKind(IsExclusionListWindow));
    auto* list = ListOf<TAppListDataBrowser>(IsExclusionListWindow, FourCC("pPDX"));
    ASSERT_TRUE(window && list);
    ASSERT_TRUE(list->AddApplicationFile(*gammaEntry));
    ASSERT_EQ(StoredCount(FourCC("pPDX")), 1);
    ASSERT_TRUE(PXTestWaitFor([&] { return IsWindowActive(window->GetMacWindow()); }));
    PXCommandStatus clear;
    EXPECT_TRUE(FindListWindowCommandStatus(15, &clear));
    EXPECT_FALSE(clear.enabled) << "nothing is selected";

    list->SetSelection({list->GetItemAt(1)});
    EXPECT_TRUE(FindListWindowCommandStatus(15, &clear));
    EXPECT_TRUE(clear.enabled);
    ASSERT_TRUE(PXTestPressKeyInWindow(window->GetXWindowID(), "BackSpace"));
    EXPECT_EQ(list->CountItems(kDataBrowserItemAnyState), 0u);
    EXPECT_EQ(StoredCount(FourCC("pPDX")), 0);
    undoer.Undo();
    EXPECT_EQ(StoredCount(FourCC("pPDX")), 1);
    EXPECT_EQ(list->CountItems(kDataBrowserItemAnyState), 1u) << "the window follows the undo";

    struct Asked {
        int times = 0;
        std::string prompt;
    } asked;
    PXSetChooseObjectResponder(
        [](const char* prompt, const FSRef*, Boolean, FSRef*, void* context) {
            auto* a = static_cast<Asked*>(context);
            ++a->times;
            a->prompt = prompt;
            return false;
        },
        &asked);
    ASSERT_TRUE(PXTestPressKeyInWindow(window->GetXWindowID(), "Return"));
    PXSetChooseObjectResponder(nullptr, nullptr);
    EXPECT_EQ(asked.times, 1);
    EXPECT_EQ(asked.prompt, "Choose an application to leave out of the Running Applications dock:");
    EXPECT_EQ(StoredCount(FourCC("pPDX")), 1);
    CloseListWindowOfClass(FourCC("cXCL"));
    gDockUndoer = nullptr;
}

// Drags the application lists take nothing from: slots of folders only add
// no row and store nothing; files mixing an application and a document are
// refused whole.
TEST_F(ListWindowsTest, ApplicationListsTakeNothingFromFoldersOrMixedDrags) {
    ASSERT_EQ(ShowExclusionListWindow(), noErr);
    auto* list = ListOf<TAppListDataBrowser>(IsExclusionListWindow, FourCC("pPDX"));
    ASSERT_TRUE(list);
    fs::create_directories(Files() / "One");
    fs::create_directories(Files() / "Two");
    DockHandle dock = DockOf({FileItem(Files() / "One"), FileItem(Files() / "Two")});
    ASSERT_TRUE(dock);
    const CFIndex stored = StoredCount(FourCC("pPDX"));
    LDataBrowserDrop folders;
    folders.data.hasSlots = true;
    folders.data.slots = TransferOf(dock);
    EXPECT_FALSE(list->ReceiveDrop(folders));
    EXPECT_EQ(list->CountItems(kDataBrowserItemAnyState), 0u);
    EXPECT_EQ(StoredCount(FourCC("pPDX")), stored);

    const fs::path document = Files() / "notes.txt";
    std::ofstream(document) << "notes\n";
    LDataBrowserDrop mixed;
    mixed.data.files = {*gammaEntry, document.string()};
    EXPECT_FALSE(list->DragIsAcceptable(mixed));
}

// Three slots dragged onto the process dock's permanent items, one of them
// a URL item: the two files are listed and stored. Setting the list from
// an equal array changes nothing; from an empty one empties it.
TEST_F(ListWindowsTest, PermanentItemsTakeTheFilesOfDraggedSlotsAndFollowTheStoredArray) {
    ASSERT_EQ(ShowProcessDockPermanentItemsWindow(), noErr);
    auto* list =
        ListOf<TSlotDataListDataBrowser>(IsProcessDockPermanentItemsWindow, FourCC("pPPR"));
    ASSERT_TRUE(list);
    fs::create_directories(Files() / "Folder");
    std::ofstream(Files() / "paper.txt") << "paper\n";
    CFRef<CFDictionaryRef> url(CopyURLItemDescription(CFSTR("https://pelorix.example/")));
    DockHandle dock = DockOf({FileItem(Files() / "Folder"), url, FileItem(Files() / "paper.txt")});
    ASSERT_TRUE(dock);
    LDataBrowserDrop slots;
    slots.data.hasSlots = true;
    slots.data.slots = TransferOf(dock);
    ASSERT_TRUE(list->DragIsAcceptable(slots));
    ASSERT_TRUE(list->ReceiveDrop(slots));
    EXPECT_EQ(list->CountItems(kDataBrowserItemAnyState), 2u);
    EXPECT_EQ(StoredCount(FourCC("pPPR")), 2) << "the window stores each entry at once";
    EXPECT_FALSE(list->ReceiveDrop(slots)) << "listed items are not added again";

    CFRef<CFMutableArrayRef> shown(list->CopyItemsAsArray());
    std::vector<LDataBrowserItem*> before, after;
    list->GetItems(kDataBrowserItemAnyState, before);
    list->SetItemsFromArray(CFRef<CFArrayRef>(CFArrayCreateCopy(nullptr, shown)));
    list->GetItems(kDataBrowserItemAnyState, after);
    EXPECT_EQ(before, after) << "an equal array keeps every row";
    list->SetItemsFromArray(
        CFRef<CFArrayRef>(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks)));
    EXPECT_EQ(list->CountItems(kDataBrowserItemAnyState), 0u);

    // The list takes the room its window is given: each height the window
    // grows by, the list grows by.
    GtkWidget* scrolled = gtk_widget_get_parent(GTK_WIDGET(list->GetTreeView()));
    GtkWidget* content = gtk_widget_get_parent(scrolled);
    LWindow* window = OpenWindowOfKind(IsProcessDockPermanentItemsWindow);
    int heights[2] = {0, 0};
    constexpr SInt16 kTaller = 100;
    for (int i : {0, 1}) {
        const SInt16 windowHeight = SInt16(266 + kTaller * (i + 1));
        window->ResizeWindowTo(538, windowHeight);
        const int border = 2 * int(gtk_container_get_border_width(GTK_CONTAINER(content)));
        ASSERT_TRUE(PXTestWaitFor(
            [&] { return gtk_widget_get_allocated_height(content) == windowHeight - border; }));
        heights[i] = gtk_widget_get_allocated_height(scrolled);
    }
    EXPECT_EQ(heights[1] - heights[0], kTaller);
}

// An entry whose file is gone is still listed: an item description under
// its stored name, the path of its address and its stored icon; a file
// reference under the name its alias keeps, with "Item Not Found" for a path.
TEST_F(ListWindowsTest, EntriesWhoseFilesAreGoneShowWhatTheyKeep) {
    const Boolean slashes = gPrefs.UseSlashesInsteadOfColons;
    gPrefs.UseSlashesInsteadOfColons = true;
    const fs::path file = Files() / "Lost Report.txt";
    std::ofstream(file) << "lost\n";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    CFDictionaryRef description = FileItem(file);
    CFRef<CFMutableDictionaryRef> reference(CreateFileReference(&ref));
    ASSERT_TRUE(description && reference);
    fs::remove(file);

    TSlotDataListItem item(description);
    TItemListItem referred(reference.get());
    struct Case {
        const TFileListItem& row;
        const char* name;
        std::string path;
    } cases[] = {
        {item, "Lost Report.txt", file.string()},
        {referred, "Lost Report.txt", "Item Not Found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PXStringUTF8(c.row.GetName()), c.name);
        EXPECT_EQ(PXStringUTF8(c.row.GetPath()), c.path);
        EXPECT_TRUE(c.row.GetIcon());
    }
    gPrefs.UseSlashesInsteadOfColons = slashes;
}

} // namespace
