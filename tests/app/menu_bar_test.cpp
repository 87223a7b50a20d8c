// The program's menu bar: exported to a desktop's global menu when one runs,
// else the strip window at the top of the screen; its command keys, the docks
// list, the removal of keys, classroom restrictions, and the commands of the
// bar reaching their code with the state the menus show.
#include "../model/UndoFixture.h"
#include "app/DockApp.h"
#include "app/PXCommands.h"
#include "app/PXIdleTask.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXStatusItem.h"
#include "autodocks/PXRunningApplicationsMenu.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/menus/MenuBar.h"
#include "platform/processes/Processes.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Dialogs.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "support/ClientWindows.h"
#include "support/ExportedMenus.h"
#include "support/FakeDesktop.h"
#include "support/HelperWindowProgram.h"
#include "support/ShownMenus.h"
#include "support/TestEnvironment.h"
#include "support/WindowKeys.h"
#include "windows/HILabelView.h"

#include "app/PXMenuFolders.h"
#include "foundation/PXFolders.h"

#include <gio/gio.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class MenuBarTest : public UndoTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        UndoTest::SetUp();
        saved_ = gPrefs;
        gInBackground = false;
    }
    void TearDown() override {
        DisposeMenuBar();
        gPrefs = saved_;
        UndoTest::TearDown();
    }

    static std::string Text(CommandT command) {
        return PXStringUTF8(CFRef<CFStringRef>(CopyCommandMenuTitle(command)));
    }
    static UInt16 KeyOf(CommandT command) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        UInt16 key = 0;
        if (FindMenuCommand(command, &menu, &item))
            GetItemCmd(menu, item, &key);
        return key;
    }
    static PXCommandStatus Status(CommandT command) {
        PXCommandStatus status;
        FindCommandStatus(command, &status);
        return status;
    }
    // The command is off, and reaching it anyway (a key, a script) sounds
    // the alert rather than doing nothing.
    static void ExpectOffAndToldAsOff(CommandT command) {
        SCOPED_TRACE(command);
        const PXCommandStatus status = Status(command);
        EXPECT_FALSE(status.enabled);
        const UInt64 sounds = PXCountAlertSounds();
        EXPECT_FALSE(ProcessMenuCommand(command));
        EXPECT_EQ(PXCountAlertSounds(), sounds + 1);
    }
    static std::string NameOf(const PXCommandStatus& status) { return PXStringUTF8(status.name); }
    static EventRecord Key(UInt16 virtualKey, char character, EventModifiers modifiers) {
        EventRecord event{};
        event.what = keyDown;
        event.message = (UInt32(virtualKey) << 8) | UInt8(character);
        event.modifiers = modifiers;
        return event;
    }

    // A shown dock of three items in front, the first two selected, the first
    // of them red, away from the top edge (where it would stay above the
    // strip's titles); null when it cannot be shown in front.
    static DockHandle FrontDockWithSelection() {
        DockHandle dock = nullptr;
        if (NewEmptyDock(&dock, CFSTR("Labels"), 3, 1, 1) != noErr || !dock || !(*dock)->window)
            return nullptr;
        constexpr Point kBelowTheStrip = {200, 200};
        if (SetDockPointProperty(dock, FourCC("pPOS"), kBelowTheStrip, true) != noErr)
            return nullptr;
        const char* names[] = {"Notes", "Letters", "Bills"};
        for (SInt16 column = 0; column < 3; column++)
            Fill(dock, 0, column, 1, names[column]);
        GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->label = 6;
        GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected = 1;
        GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->selected = 1;
        if (ResizeDockWindow(dock, false) != noErr || ShowDockWindow(dock, true) != noErr)
            return nullptr;
        DockHandle front = nullptr;
        const bool inFront = PXTestWaitFor([&] {
            return GetNormalDockFromWindow(FrontNonFloatingWindow(), &front) && front == dock;
        });
        return inFront ? dock : nullptr;
    }

    PrefsRecord saved_;
};

TEST_F(MenuBarTest, AGlobalMenuGetsTheBarExportedForEveryWindow) {
    FakeMenuRegistrar registrar;
    ASSERT_TRUE(registrar.Running());
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Shown"), 2, 1, 1), noErr);
    ASSERT_EQ(MakeMenuBar(), noErr);
    EXPECT_EQ(PXGetMenuBarPlace(), kPXMenuBarGlobalMenu);
    ASSERT_TRUE(PXTestWaitFor([&] {
        std::vector<FakeMenuRegistrar::Registration> seen = registrar.Registrations();
        return !seen.empty() && !seen.front().topLabels.empty();
    }));
    FakeMenuRegistrar::Registration r = registrar.Registrations().front();
    EXPECT_NE(r.window, 0u);
    EXPECT_EQ(r.path, PXMenuBarObjectPath());
    EXPECT_EQ(r.topLabels, (std::vector<std::string>{"Pelorix", "File", "Edit", "View", "Docks",
                                                     "Applications", "Scripts", "Help"}));
    EXPECT_EQ(UpdateMenuStrip(), noErr);
    EXPECT_FALSE(PXTestWindowShown(getpid(), "Pelorix")) << "no strip beside a global menu";
}

TEST_F(MenuBarTest, WithoutAGlobalMenuTheStripShowsWhileTheProgramIsInFront) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    EXPECT_EQ(UpdateMenuStrip(), noErr);
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Pelorix"); }));
    EXPECT_EQ(PXGetMenuBarPlace(), kPXMenuBarStrip);
    gInBackground = true;
    EXPECT_EQ(UpdateMenuStrip(), noErr);
    EXPECT_TRUE(PXTestWaitFor([] { return !PXTestWindowShown(getpid(), "Pelorix"); }));
    gInBackground = false;
    gPrefs.DockIconHidden = true; // the status item has the menus then
    EXPECT_EQ(UpdateMenuStrip(), noErr);
    EXPECT_NE(PXGetMenuBarPlace(), kPXMenuBarStrip);
    // No panel shows the status item: the strip stands in for it, even in
    // the background.
    gMenuStripRequested = true;
    gInBackground = true;
    EXPECT_EQ(UpdateMenuStrip(), noErr);
    EXPECT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Pelorix"); }));
    gMenuStripRequested = false;
    gInBackground = false;
}

TEST_F(MenuBarTest, KeysFindTheirCommands) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    struct Case {
        UInt16 virtualKey;
        char character;
        EventModifiers modifiers;
        CommandT command;
    } cases[] = {
        {122, 0, 0, kUndoCommand},
        {120, 0, 0, kCutCommand},
        {99, 0, 0, kCopyCommand},
        {118, 0, 0, kPasteCommand},
        {0, 'n', cmdKey, kNewCommand},
        {0, 'z', cmdKey | shiftKey, kRedoCommand},
        {0, 'z', cmdKey, kUndoCommand},
        {0, ',', cmdKey, kPreferencesCommand},
        {0, 'q', cmdKey, CommandT(FourCC("quit"))},
        {122, 0, shiftKey, 0}, // F1 with a modifier is no command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.virtualKey << " " << c.character);
        SInt32 choice = 0;
        EXPECT_EQ(FindKeyCommand(Key(c.virtualKey, c.character, c.modifiers), &choice), c.command);
        EXPECT_EQ(choice != 0, c.command != 0);
    }
}

// The keys the strip shows: entries that share a letter show it with
// different modifiers, no two entries that can be chosen show the same key,
// and typing what an entry shows chooses that entry.
TEST_F(MenuBarTest, EachKeyTheStripShowsChoosesItsOwnEntry) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(UpdateMenuStrip(), noErr);
    std::vector<PXShownMenuKey> shown;
    ASSERT_TRUE(PXTestWaitFor([&] {
        shown = PXTestShownMenuBarKeys();
        return !shown.empty();
    })) << "the strip shows no keys";
    auto keysOf = [&](const std::string& name) {
        for (const PXShownMenuKey& k : shown)
            if (k.name == name)
                return k.keys;
        return std::string();
    };
    const std::pair<const char*, const char*> expected[] = {
        {"New Dock", "ctrl+n"},
        {"New File Item…", "ctrl+shift+n"},
        {"Open Dock…", "ctrl+shift+o"},
        {"Open Dock Arrangement…", "ctrl+alt+o"},
        {"Save", "ctrl+s"},
        {"Save All", "ctrl+alt+s"},
        {"Save As…", "ctrl+shift+s"},
        {"Paste", "ctrl+v"},
        {"Paste as Clipping", "ctrl+alt+v"},
    };
    for (const auto& [name, keys] : expected)
        EXPECT_EQ(keysOf(name), keys) << name;
    std::map<std::string, std::string> owner;
    for (const PXShownMenuKey& k : shown) {
        if (!k.enabled)
            continue;
        SCOPED_TRACE(k.name + " " + k.keys);
        auto [at, added] = owner.emplace(k.keys, k.name);
        EXPECT_TRUE(added) << "also shown by " << at->second;
        const std::string key = k.keys.substr(k.keys.rfind('+') + 1);
        if (key.size() != 1)
            continue;
        EventModifiers modifiers = cmdKey;
        if (k.keys.find("shift+") != std::string::npos)
            modifiers |= shiftKey;
        if (k.keys.find("alt+") != std::string::npos)
            modifiers |= optionKey;
        SInt32 choice = 0;
        FindKeyCommand(Key(0, key[0], modifiers), &choice);
        MenuRef menu = GetMenuBarMenu(MenuID(choice >> 16));
        ASSERT_TRUE(menu) << "the key chooses nothing";
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, MenuItemIndex(choice & 0xFFFF), &text);
        CFRef<CFStringRef> held(text);
        EXPECT_EQ(text ? PXStringUTF8(text) : "", k.name) << "the key chooses another entry";
    }
}

TEST_F(MenuBarTest, TheDocksMenuListsNamedDocksWithTheirKeys) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    for (int i = 0; i < 9; i++) {
        DockHandle dock = MakeDock(2, 1, 1);
        std::string name = "Dock " + std::to_string(i + 1);
        CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
        ASSERT_EQ(SetDockName(dock, text), noErr);
    }
    ASSERT_EQ(RebuildDocksMenu(), noErr);
    MenuRef docks = GetMenuBarMenu(kDocksMenuID);
    ASSERT_TRUE(docks);
    ASSERT_EQ(CountMenuItems(docks), kFirstDockListItem + 9);
    UInt16 key = 0;
    GetItemCmd(docks, kFirstDockListItem + 1, &key);
    EXPECT_EQ(key, '3');
    GetItemCmd(docks, kFirstDockListItem + 7, &key);
    EXPECT_EQ(key, '9');
    GetItemCmd(docks, kFirstDockListItem + 8, &key);
    EXPECT_EQ(key, 0) << "only the first seven have keys";

    // Choosing a dock's item brings that dock forward; the list follows names.
    CommandT third = -(SInt32(kDocksMenuID) * 65536 + kFirstDockListItem + 3);
    EXPECT_TRUE(ProcessMenuCommand(third));
    EXPECT_TRUE(Status(third).enabled);
    gPrefs.DisableAllCommandKeyShortcuts = true;
    ASSERT_EQ(RebuildDocksMenu(), noErr);
    GetItemCmd(docks, kFirstDockListItem + 1, &key);
    EXPECT_EQ(key, 0) << "no keys while command keys are off";
}

TEST_F(MenuBarTest, CommandKeysGoAndClassroomMenusAreRestricted) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    EXPECT_EQ(KeyOf(kNewCommand), 'n');
    EXPECT_EQ(KeyOf(kRedoCommand), 'Z') << "the key string's third character";
    ASSERT_EQ(RemoveAllCommandKeys(), noErr);
    for (CommandT command :
         {CommandT(kNewCommand), CommandT(kUndoCommand), CommandT(kCopyCommand),
          CommandT(FourCC("quit")), CommandT(kPreferencesCommand), CommandT(FourCC("OpnD"))})
        EXPECT_EQ(KeyOf(command), 0) << command;
    ASSERT_EQ(RebuildMenuBar(), noErr);
    EXPECT_EQ(KeyOf(kNewCommand), 'n') << "a rebuilt bar has its keys again";
    ASSERT_EQ(SetCommandKeyNew(false), noErr);
    EXPECT_EQ(KeyOf(kNewCommand), 0);

    ASSERT_EQ(RestrictMenusForClassroom(), noErr);
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    MenuItemAttributes attributes = 0;
    ASSERT_TRUE(FindMenuCommand(kNewCommand, &menu, &item));
    GetMenuItemAttributes(menu, item, &attributes);
    EXPECT_TRUE(attributes & kMenuItemAttrHidden);
    ASSERT_TRUE(FindMenuCommand(kCloseCommand, &menu, &item));
    GetMenuItemAttributes(menu, item, &attributes);
    EXPECT_FALSE(attributes & kMenuItemAttrHidden);
    EXPECT_FALSE(FindMenuCommand(CommandT(FourCC("quit")), &menu, &item)) << "Quit goes";
}

TEST_F(MenuBarTest, CommandsReachTheirCodeWithTheirState) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    SInt16 docks = CountDocks();
    EXPECT_TRUE(Status(kNewCommand).enabled);
    EXPECT_TRUE(ProcessMenuCommand(kNewCommand));
    EXPECT_EQ(CountDocks(), docks + 1) << "New makes a dock";

    // Undo and Redo carry the history's titles.
    undoer_.ClearHistory();
    PXCommandStatus undo = Status(kUndoCommand);
    EXPECT_FALSE(undo.enabled);
    std::string cannot = NameOf(undo);
    DockHandle dock = GetIndDock(CountDocks());
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pSHN"), !(*dock)->showName, false), noErr);
    undo = Status(kUndoCommand);
    EXPECT_TRUE(undo.enabled);
    EXPECT_NE(NameOf(undo), cannot);
    Boolean before = (*dock)->showName;
    EXPECT_TRUE(ProcessMenuCommand(kUndoCommand));
    EXPECT_NE((*dock)->showName, before) << "Undo went through the history";
    PXCommandStatus redo = Status(kRedoCommand);
    EXPECT_TRUE(redo.enabled);
    NameOf(redo);

    // Minimise All names what it will do.
    EXPECT_EQ(NameOf(Status(CommandT(FourCC("MinA")))), "Minimise All Docks");
    // A command nothing performs here stays off, and reaching it anyway (a
    // key, a script) sounds the alert rather than doing nothing.
    for (CommandT off : {CommandT(FourCC("SETr")), CommandT(FourCC("chrp"))})
        ExpectOffAndToldAsOff(off);
    // The paint palette's item is on while a dock can be painted, and says
    // what it will do.
    PXCommandStatus paint = Status(CommandT(FourCC("DPnt")));
    EXPECT_EQ(paint.enabled, !AllDocksHaveTheme());
    EXPECT_EQ(NameOf(paint), "Show Paint Palette");
    // Any other item without a command of its own is taken and does nothing.
    EXPECT_TRUE(ProcessMenuCommand(-(SInt32(kViewMenuID) * 65536 + 99)));
    // Quit asks the loop to quit.
    gQuitRequested = false;
    EXPECT_TRUE(ProcessMenuCommand(CommandT(FourCC("quit"))));
    EXPECT_TRUE(gQuitRequested);
    gQuitRequested = false;
}

} // namespace

namespace {

// The Scripts menu: the folder's scripts without extensions, a submenu for a
// subfolder, nothing for other files; the folders of start-up and quit items
// never show.
TEST_F(MenuBarTest, TheScriptsMenuListsScriptsAndSubfolders) {
    FSRef folder;
    ASSERT_TRUE(GetScriptsFolder(&folder));
    char path[4096];
    ASSERT_EQ(FSRefMakePath(&folder, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
    std::string root(path);
    auto write = [](const std::string& file, const char* text, bool executable) {
        FILE* f = fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        fputs(text, f);
        fclose(f);
        chmod(file.c_str(), executable ? 0755 : 0644);
    };
    mkdir((root + "/Tools").c_str(), 0755);
    mkdir((root + "/Start-up Items").c_str(), 0755);
    write(root + "/Tidy.sh", "#!/bin/sh\n", true);
    write(root + "/notes.txt", "plain text\n", false);
    write(root + "/Tools/Sort.sh", "#!/bin/sh\n", true);
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(BuildScriptsMenu(), noErr);
    MenuRef scripts = GetMenuBarMenu(kScriptsMenuID);
    ASSERT_TRUE(scripts);
    std::vector<std::string> texts;
    for (MenuItemIndex i = 1; i <= CountMenuItems(scripts); i++) {
        CFRef<CFStringRef> text;
        CopyMenuItemTextAsCFString(scripts, i, text.adopt());
        texts.push_back(PXStringUTF8(text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Open Scripts Folder", "", "Tidy", "Tools"}));
    MenuRef tools = nullptr;
    ASSERT_EQ(GetMenuItemHierarchicalMenu(scripts, 4, &tools), noErr);
    ASSERT_TRUE(tools);
    EXPECT_EQ(CountMenuItems(tools), 1);
}

} // namespace

namespace {

// What the About and Open Location windows were asked: the texts of each
// dialog and alert, in order, and the answers a user gives.
struct Conversation {
    std::vector<std::string> typed; // one address per showing of Open Location
    std::vector<PXAlertRequest> seen;
};

DialogItemIndex Answer(const PXAlertRequest& request, void* context) {
    auto* c = static_cast<Conversation*>(context);
    c->seen.push_back(request);
    if (request.kind != kPXDialogRequest || request.dialogID != 132)
        return 1;
    if (c->typed.empty())
        return 2; // cancel
    CFRef<CFStringRef> text(
        CFStringCreateWithCString(nullptr, c->typed.front().c_str(), kCFStringEncodingUTF8));
    PXSetDialogItemText(PXFrontDialog(), 4, text);
    c->typed.erase(c->typed.begin());
    return 1;
}

// About shows the bundle's name, version and copyright; Open Location tells
// why a text cannot be opened and asks again with it, completes a short form
// before opening it, and ends when cancelled.
TEST_F(MenuBarTest, AboutAndOpenLocationShowWhatTheyShould) {
    ASSERT_EQ(MakeMenuBar(), noErr);
    Conversation about;
    PXSetAlertResponder(Answer, &about);
    EXPECT_TRUE(Status(kAboutCommand).enabled);
    EXPECT_TRUE(ProcessMenuCommand(kAboutCommand));
    ASSERT_EQ(about.seen.size(), 1u);
    EXPECT_EQ(about.seen[0].dialogID, 128);
    CFRef<CFStringRef> version(CopyAboutVersionText());
    const std::vector<std::string>& texts = about.seen[0].itemTexts;
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[1], "Pelorix");
    EXPECT_EQ(texts[2], PXStringUTF8(version));
    CFTypeRef bundleVersion = CFBundleGetValueForInfoDictionaryKey(
        CFBundleGetMainBundle(), CFSTR("CFBundleShortVersionString"));
    ASSERT_TRUE(bundleVersion) << "the bundle names its version";
    const std::string number = PXStringUTF8(static_cast<CFStringRef>(bundleVersion));
    EXPECT_FALSE(number.empty());
    EXPECT_NE(texts[2].find("Version " + number), std::string::npos) << texts[2];
    EXPECT_NE(texts[4].find("Copyright"), std::string::npos);

    Conversation location{{"", "no address here", "www.example.org"}, {}};
    PXSetAlertResponder(Answer, &location);
    EXPECT_TRUE(Status(CommandT(FourCC("OURL"))).enabled);
    EXPECT_TRUE(ProcessMenuCommand(CommandT(FourCC("OURL"))));
    std::vector<std::string> told;
    for (const PXAlertRequest& r : location.seen)
        if (r.kind == kPXAlertRequest)
            told.push_back(r.message + " " + r.explanation);
    ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("no address was typed"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("not a valid address"), std::string::npos) << told[1];
    // Completed to http://www.example.org, which no program here opens.
    EXPECT_NE(told[2].find("no application"), std::string::npos) << told[2];
    EXPECT_EQ(location.seen.back().kind, kPXDialogRequest) << "asked again, then cancelled";
    PXSetAlertResponder(nullptr, nullptr);
}

// The Applications menu, filled as it opens, lists the running applications
// by name, the program itself left out; choosing one brings its window to
// the front.
TEST_F(MenuBarTest, TheApplicationsMenuBringsTheChosenApplicationForward) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXTestHelperWindow helper("Applications helper");
    const pid_t pid = helper.pid;
    ASSERT_GT(pid, 0);
    PXClientWindows x;
    ASSERT_TRUE(x.display);
    unsigned long window = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (window = x.Of(pid)) != 0; }));
    ProcessSerialNumber helperProcess, own;
    ASSERT_TRUE(PXTestWaitFor([&] { return GetProcessForPID(pid, &helperProcess) == noErr; }));
    ASSERT_EQ(GetCurrentProcess(&own), noErr);
    CFStringRef name = nullptr;
    ASSERT_EQ(CopyProcessDisplayName(&helperProcess, &name), noErr);
    CFRef<CFStringRef> held(name);

    ASSERT_EQ(MakeMenuBar(), noErr);
    MenuRef menu = GetMenuBarMenu(kApplicationsMenuID);
    ASSERT_TRUE(menu);
    // The program itself has the same name as its helper here: the helper is
    // the only item of that name.
    MenuItemIndex found = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        EXPECT_EQ(FillRunningApplicationsMenu(menu, true), noErr);
        found = 0;
        for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++) {
            CFStringRef text = nullptr;
            CopyMenuItemTextAsCFString(menu, item, &text);
            CFRef<CFStringRef> t(text);
            if (text && CFEqual(text, name))
                found = found ? MenuItemIndex(0xFFFF) : item;
            ProcessSerialNumber listed;
            if (GetMenuItemProperty(menu, item, FourCC("Dock"), FourCC("psn "), sizeof listed,
                                    nullptr, &listed) == noErr) {
                EXPECT_FALSE(listed.lowLongOfPSN == own.lowLongOfPSN) << "the program is listed";
            }
        }
        return found != 0;
    })) << "the helper is not listed";
    ASSERT_NE(found, 0xFFFF) << "listed twice";
    EXPECT_TRUE(ProcessMenuCommand(-(SInt32(kApplicationsMenuID) * 65536 + found)));
    EXPECT_TRUE(PXTestWaitFor([&] { return x.Active(window); }))
        << "the chosen application did not come forward";
}

// The strip's menus, opened from the strip as a user opens them: each shows
// its entries, the Applications menu the running applications, or it cannot
// be opened; none opens as an empty box.
TEST_F(MenuBarTest, NoMenuOfTheStripOpensAsAnEmptyBox) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PXTestHelperWindow helper("Applications helper");
    ASSERT_GT(helper.pid, 0);
    PXClientWindows x;
    ASSERT_TRUE(PXTestWaitFor([&] { return x.Of(helper.pid) != 0; }));
    ProcessSerialNumber helperProcess;
    ASSERT_TRUE(
        PXTestWaitFor([&] { return GetProcessForPID(helper.pid, &helperProcess) == noErr; }));
    CFStringRef name = nullptr;
    ASSERT_EQ(CopyProcessDisplayName(&helperProcess, &name), noErr);
    CFRef<CFStringRef> held(name);
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(UpdateMenuStrip(), noErr);
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Pelorix"); }));
    std::vector<PXShownMenuItem> titles;
    ASSERT_TRUE(PXTestWaitFor([&] { return !(titles = PXTestShownMenuBarTitles()).empty(); }));
    for (const PXShownMenuItem& title : titles) {
        SCOPED_TRACE(title.name);
        ASSERT_TRUE(PXTestWaitFor([] { return !PXTestMenuShown(); }));
        if (!title.enabled)
            continue; // offered disabled: nothing opens
        ASSERT_TRUE(PXTestClickShownMenuItem(title.name));
        std::vector<PXShownMenuItem> items;
        EXPECT_TRUE(PXTestWaitFor([&] { return !(items = PXTestShownMenuItems()).empty(); }))
            << "an empty box";
        if (title.name == "Applications") {
            EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const PXShownMenuItem& item) {
                return item.name == PXStringUTF8(name);
            })) << "the running helper is not listed";
        }
        PXTestDismissShownMenus();
    }
}

// A command key typed into a dock window, which takes no such key for
// itself, reaches its command.
TEST_F(MenuBarTest, CommandKeysReachTheirCommandsFromADockWindow) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(MakeMenuBar(), noErr);
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Keys"), 2, 1, 1), noErr);
    ASSERT_TRUE(dock && (*dock)->window);
    ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    const unsigned long dockWindow =
        PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo info{};
        return PXQueryXWindow(dockWindow, &info) && info.mapped;
    })) << "the dock window was not shown";
    // The menu holding the key is brought up to date (its item, put out of
    // date, is enabled again); menus that hold no such key are left as they
    // are, and the Applications menu is not filled anew.
    MenuRef newMenu = nullptr;
    MenuItemIndex newItem = 0;
    ASSERT_TRUE(FindMenuCommand(kNewCommand, &newMenu, &newItem));
    DisableMenuItem(newMenu, newItem);
    MenuRef aboutMenu = nullptr;
    MenuItemIndex aboutItem = 0;
    ASSERT_TRUE(FindMenuCommand(kAboutCommand, &aboutMenu, &aboutItem));
    ASSERT_TRUE(Status(kAboutCommand).enabled);
    ASSERT_NE(aboutMenu, newMenu);
    DisableMenuItem(aboutMenu, aboutItem);
    MenuRef applications = GetMenuBarMenu(kApplicationsMenuID);
    ASSERT_NE(applications, nullptr);
    ASSERT_EQ(AppendMenuItemTextWithCFString(applications, CFSTR("Kept"), 0, 0, nullptr), noErr);
    const UInt16 applicationItems = CountMenuItems(applications);
    const SInt16 before = CountDocks();
    ASSERT_TRUE(PXTestPressKeyInWindow(dockWindow, "ctrl+n"));
    EXPECT_TRUE(PXTestWaitFor([&] { return CountDocks() == before + 1; })) << "Ctrl+N made no dock";
    EXPECT_FALSE(IsMenuItemEnabled(aboutMenu, aboutItem));
    EXPECT_EQ(CountMenuItems(applications), applicationItems);
}

// The strip window at the top of the screen takes the bar's command keys as
// every other window of the program does.
TEST_F(MenuBarTest, CommandKeysReachTheirCommandsFromTheMenuStrip) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(UpdateMenuStrip(), noErr);
    ASSERT_EQ(PXGetMenuBarPlace(), kPXMenuBarStrip);
    unsigned long strip = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (strip = PXTestFindShownWindow(getpid(), "Pelorix")); }))
        << "the strip was not shown";
    const SInt16 before = CountDocks();
    ASSERT_TRUE(PXTestPressKeyInWindow(strip, "ctrl+n"));
    EXPECT_TRUE(PXTestWaitFor([&] { return CountDocks() == before + 1; })) << "Ctrl+N made no dock";
}

// The About window leaves the program free: the command returns while the
// window is open, a second About brings the same window forward, and Close
// typed in it closes that window, not the dock behind it.
TEST_F(MenuBarTest, TheAboutWindowStaysOpenBesideTheDocksAndCloseClosesOnlyIt) {
    PXSetAlertResponder(nullptr, nullptr); // a real window, as a user sees it
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(MakeMenuBar(), noErr);
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Behind"), 2, 1, 1), noErr);
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    const SInt16 docks = CountDocks();
    ASSERT_TRUE(ProcessMenuCommand(kAboutCommand));
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "About Pelorix"); }));
    ASSERT_TRUE(ProcessMenuCommand(kAboutCommand));
    EXPECT_EQ(TDialogWindow::GetOpenWindows().size(), 1u) << "one About window";
    ASSERT_TRUE(PXTestWaitFor([] { return TDialogWindow::GetActive() != nullptr; }))
        << "the About window is not the active window";
    EXPECT_EQ(NameOf(Status(kCloseCommand)), "Close");
    const unsigned long about = PXTestFindShownWindow(getpid(), "About Pelorix");
    ASSERT_TRUE(PXTestPressKeyInWindow(about, "ctrl+w"));
    EXPECT_TRUE(PXTestWaitFor([] { return !PXTestWindowShown(getpid(), "About Pelorix"); }));
    EXPECT_TRUE(TDialogWindow::GetOpenWindows().empty());
    EXPECT_EQ(CountDocks(), docks) << "the dock behind was closed";
}

// The About window opens where it was last closed; a place that lies on no
// screen any more gives the alert position instead.
TEST_F(MenuBarTest, TheAboutWindowKeepsItsPlaceUnlessThatIsOffEveryScreen) {
    PXSetAlertResponder(nullptr, nullptr);
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    ASSERT_EQ(MakeMenuBar(), noErr);
    auto openAt = [](Point kept, Point* shown) {
        gPrefs.AboutWindowPosition = kept;
        EXPECT_TRUE(ProcessMenuCommand(kAboutCommand));
        TDialogWindow* about = TDialogWindow::Find(FourCC("cABT"));
        return about && PXTestWaitFor([&] {
                   return PXTestWindowShown(getpid(), "About Pelorix") &&
                          PXGetDialogPosition(about->GetDialog(), shown);
               });
    };
    Point shown{};
    ASSERT_TRUE(openAt(Point{-3000, -3000}, &shown));
    const Rect screen = PXGetMainScreenBounds();
    EXPECT_TRUE(PtInRect(shown, &screen)) << shown.h << "," << shown.v;
    TDialogWindow::Find(FourCC("cABT"))->Close();
    EXPECT_EQ(gPrefs.AboutWindowPosition.h, shown.h) << "the place is kept when it closes";
    EXPECT_EQ(gPrefs.AboutWindowPosition.v, shown.v);

    const Point elsewhere{SInt16(screen.top + 40), SInt16(screen.left + 30)};
    ASSERT_TRUE(openAt(elsewhere, &shown));
    EXPECT_TRUE(PXTestWaitFor([&] {
        PXGetDialogPosition(TDialogWindow::Find(FourCC("cABT"))->GetDialog(), &shown);
        return shown.h == elsewhere.h && shown.v == elsewhere.v;
    })) << shown.h
        << "," << shown.v;
    TDialogWindow::Find(FourCC("cABT"))->Close();
}

} // namespace

namespace {

UInt8 LabelOf(DockHandle dock, SInt16 column) {
    UInt8 label = 0;
    Boolean stationery = false;
    GetSlotLabel(dock, MakeSlotPosition(0, column), 1, &label, &stationery);
    return label;
}

// The program as it hears the label picker: its application object, with
// loading finished.
struct PickingProgram {
    TPelorixApp app;
    const Boolean finished = gStartupFinished;
    PickingProgram() { gStartupFinished = true; }
    ~PickingProgram() { gStartupFinished = finished; }
};

} // namespace

namespace {

// Every alert and dialog the program shows, each answered with its default.
DialogItemIndex RecordAlert(const PXAlertRequest& request, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(request.message);
    return 1;
}

} // namespace

// With a dock and a selection in front, the bar offers the dock's and the
// items' options windows, without an error.
TEST_F(MenuBarTest, TheDockAndItemOptionsAreOfferedWithADockAndASelectionInFront) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PickingProgram program;
    std::vector<std::string> alerts;
    PXSetAlertResponder(RecordAlert, &alerts);
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_TRUE(FrontDockWithSelection()) << "no dock in front";
    for (CommandT command : {CommandT(FourCC("DOpt")), CommandT(FourCC("IOpt"))}) {
        const PXCommandStatus status = Status(command);
        EXPECT_TRUE(status.enabled) << NameOf(status) << ": its window can be shown";
    }
    EXPECT_EQ(alerts, std::vector<std::string>{});
    PXSetAlertResponder(nullptr, nullptr);
}

// The preferences window opens from the menu's command, the 'aevt'/'pref'
// event and the version question's third answer (a request the idle task
// carries out), each time without an alert.
TEST_F(MenuBarTest, ThePreferencesOpenFromTheCommandTheEventAndTheVersionQuestion) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PickingProgram program;
    std::vector<std::string> alerts;
    PXSetAlertResponder(RecordAlert, &alerts);
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    const PXCommandStatus status = Status(kPreferencesCommand);
    EXPECT_TRUE(status.enabled);
    const auto closePrefs = [] {
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"command", [] { EXPECT_TRUE(ProcessMenuCommand(kPreferencesCommand)); }},
        {"event",
         [] {
             AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
             ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEShowPreferences, nullptr,
                                          kAutoGenerateReturnID, kAnyTransactionID, &event),
                       noErr);
             EXPECT_EQ(AEDispatchAppleEvent(&event, &reply), noErr);
             AEDisposeDesc(&event);
             AEDisposeDesc(&reply);
             IdleTask(EventRecord{});
         }},
        {"version question",
         [] {
             gShowPreferencesRequested = true;
             IdleTask(EventRecord{});
             EXPECT_FALSE(gShowPreferencesRequested);
         }},
    };
    for (const auto& [road, open] : roads) {
        SCOPED_TRACE(road);
        closePrefs();
        open();
        ASSERT_NE(TPrefsWindow::Get(), nullptr);
        EXPECT_TRUE(TPrefsWindow::Get()->IsVisible());
    }
    closePrefs();
    EXPECT_EQ(alerts, std::vector<std::string>{});
    PXSetAlertResponder(nullptr, nullptr);
}

// The Edit menu's label picker marks the labels of the front dock's
// selection (a red item and one without a label); a swatch clicked in the
// strip's menu labels the whole selection at the next idle pass.
TEST_F(MenuBarTest, TheStripsLabelPickerMarksAndLabelsTheFrontDocksSelection) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    PickingProgram program;
    ASSERT_EQ(MakeMenuBar(), noErr);
    DockHandle dock = FrontDockWithSelection();
    ASSERT_TRUE(dock) << "no dock in front";
    ASSERT_EQ(UpdateMenuStrip(), noErr);
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestWindowShown(getpid(), "Pelorix"); }));

    MenuRef edit = nullptr;
    MenuItemIndex item = 0;
    ASSERT_TRUE(FindMenuCommand(kLabelPickerCommand, &edit, &item));
    ASSERT_TRUE(HILabelView::FromMenuItem(edit, item)) << "the Label item is the picker";
    ASSERT_TRUE(PXTestClickShownMenuItem("Edit"));
    UInt32 marked = 0;
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PXGetLabelPickerValue(edit, item, &marked) == noErr && marked == 0x3;
    })) << "red and no label are marked: "
        << std::hex << marked;
    ASSERT_TRUE(PXTestClickShownMenuItem("Grey"));
    EXPECT_TRUE(PXTestWaitFor([&] {
        IdleTask(EventRecord{});
        return LabelOf(dock, 0) == 1 && LabelOf(dock, 1) == 1;
    })) << "labels "
        << int(LabelOf(dock, 0)) << ", " << int(LabelOf(dock, 1));
    EXPECT_EQ(LabelOf(dock, 2), 0) << "an item not selected keeps its label";
    EXPECT_FALSE(PXTestMenuShown());
}

// A global menu, which cannot show the picker itself, gets its swatches as
// entries with their names and pictures; choosing one there labels the front
// dock's selection.
TEST_F(MenuBarTest, AGlobalMenuOffersTheLabelPickersSwatchesAsEntries) {
    FakeMenuRegistrar registrar;
    ASSERT_TRUE(registrar.Running());
    PickingProgram program;
    DockHandle dock = FrontDockWithSelection();
    ASSERT_TRUE(dock) << "no dock in front";
    ASSERT_EQ(MakeMenuBar(), noErr);
    ASSERT_EQ(PXGetMenuBarPlace(), kPXMenuBarGlobalMenu);

    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus);
    const std::string us = g_dbus_connection_get_unique_name(bus);
    PXTestMenuEntry menu;
    const PXTestMenuEntry* edit = nullptr;
    const PXTestMenuEntry* grey = nullptr;
    ASSERT_TRUE(PXTestWaitFor([&] {
        if (!PXTestReadExportedMenu(bus, us, PXMenuBarObjectPath(), &menu))
            return false;
        edit = menu.Child("Edit");
        grey = edit ? edit->Child("Grey") : nullptr;
        return grey && !grey->icon.empty();
    })) << "no swatch entries with pictures in the Edit menu";
    EXPECT_TRUE(edit->Child("Label:")) << "the picker's title";
    EXPECT_FALSE(edit->Child("Label")) << "the plain Label item is gone";
    ASSERT_GT(grey->icon.size(), 8u) << "the entry shows the swatch";
    EXPECT_EQ(std::string(grey->icon.begin(), grey->icon.begin() + 4), "\x89PNG");

    EXPECT_TRUE(PXTestClickExportedEntry(bus, us, PXMenuBarObjectPath(), grey->id));
    EXPECT_TRUE(PXTestWaitFor([&] {
        IdleTask(EventRecord{});
        return LabelOf(dock, 0) == 1 && LabelOf(dock, 1) == 1;
    })) << "labels "
        << int(LabelOf(dock, 0)) << ", " << int(LabelOf(dock, 1));
    g_object_unref(bus);
}
