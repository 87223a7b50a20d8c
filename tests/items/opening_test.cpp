// Opening the items of a dock made by the test, under the virtual display
// with a window manager: an application (a desktop entry of a small window
// program that notes its start), a document, a folder and a URL, each handled
// by a program registered in the test's own XDG folders; the running
// application comes forward instead of starting again; executable files run
// only when they may; and reveal and information requests reach a stand-in
// file manager (FakeFileManager) or, without one, open the folder.
#include "app/DockApp.h"
#include "app/PXOpenQueue.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXSelectionCommands.h"
#include "dockwindow/PXSelectionOpening.h"
#include "foundation/PXGlobals.h"
#include "items/PXOpening.h"
#include "items/PXSlotRefresh.h"
#include "model/ModelFixture.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/FakeDesktop.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Opens, reveals, hides and quits dock items against real processes. SetUp registers desktop
// entries that start this same test executable as a small window program, and each start adds a
// line to a mark file named after its kind. A test fills slots, opens them, waits for the marks
// with WaitForMarks, and then checks the arguments, the slot's usage count, the alerts and the
// process in front. Each mark line begins with the process number, which the tests parse to find
// the program and TearDown uses to kill it. The window manager is started once for the whole
// suite.
std::string TestExecutable() {
    return fs::read_symlink("/proc/self/exe").string();
}

// A path that cannot be resolved marks the test as failed but does not stop it; the caller then
// carries on with the reference as the failed call left it.
FSRef Ref(const fs::path& path) {
    FSRef ref{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
        << path;
    return ref;
}

// The entries in this file are separated by null bytes, which std::string keeps, so a search
// covers all of them. The process must still be running; otherwise the result is empty.
std::string Environment(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Desktop entries, default handlers and sample files are written afresh for each test, on top of
// what the model fixture sets up.
class OpeningTest : public ModelTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        const char* data = getenv("XDG_DATA_HOME");
        const char* config = getenv("XDG_CONFIG_HOME");
        // Both variables are checked before they are used as paths. A fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(data && config) << "run under scripts/with-test-env";
        home_ = fs::path(data).parent_path() / "items";
        fs::create_directories(home_ / "Folder");
        fs::create_directories(fs::path(data) / "applications");
        // The application entry takes no argument and claims no type, so it starts only when it is
        // itself opened. The others accept a file or a URL and claim the type they handle.
        WriteHandler("pelorix-test-app", "app", "", "");
        WriteHandler("pelorix-test-doc", "doc", " %f", "text/plain;");
        WriteHandler("pelorix-test-url", "url", " %u", "x-scheme-handler/pxtest;");
        WriteHandler("pelorix-test-folders", "folder", " %f", "inode/directory;");
        // Naming defaults makes the choice of handler certain, even if other programs on the
        // machine claim the same types.
        std::ofstream(fs::path(config) / "mimeapps.list")
            << "[Default Applications]\ntext/plain=pelorix-test-doc.desktop\n"
            << "x-scheme-handler/pxtest=pelorix-test-url.desktop\n"
            << "inode/directory=pelorix-test-folders.desktop\n";
        std::ofstream(home_ / "notes.txt") << "a document\n";
    }

    void TearDown() override {
        // Helper windows still open would outlast the test and could take the front in the next
        // one. A kind that never started has no mark file and adds nothing.
        for (const char* kind : {"app", "doc", "url", "folder"})
            for (const std::string& line : Marks(kind))
                kill(pid_t(std::stol(line)), SIGKILL);
        ModelTest::TearDown();
    }

    // A desktop entry that starts the window program titled kind, which notes
    // its start in kind.mark.
    void WriteHandler(const std::string& id, const std::string& kind, const std::string& field,
                      const std::string& types) {
        fs::path entry = fs::path(getenv("XDG_DATA_HOME")) / "applications" / (id + ".desktop");
        // Streaming a path puts it in quotes. For kind "doc" and field " %f" the command sets the
        // window variable to doc, sets PX_HELPER_MARK to the quoted path of doc.mark, and ends
        // with this executable and %f.
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=" << id
                             << "\nStartupNotify=true\nExec=env " << PXHelperWindowVariable() << "="
                             << kind << " PX_HELPER_MARK=" << (home_ / (kind + ".mark")) << " "
                             << TestExecutable() << field << "\nMimeType=" << types << "\n";
    }

    // A file that does not exist yet reads as no lines, so this can be polled before the first
    // start.
    std::vector<std::string> Marks(const std::string& kind) {
        std::vector<std::string> lines;
        std::ifstream in(home_ / (kind + ".mark"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The lines of kind.mark once there are count of them.
    std::vector<std::string> WaitForMarks(const std::string& kind, size_t count) {
        // The outcome of the wait is ignored on purpose of the return value: after a timeout the
        // caller gets a short list, and its own size check fails. The count is a minimum, so
        // surplus starts show up as extra lines.
        PXTestWaitFor([&] { return Marks(kind).size() >= count; });
        return Marks(kind);
    }

    fs::path Entry(const std::string& id) {
        return fs::path(getenv("XDG_DATA_HOME")) / "applications" / (id + ".desktop");
    }

    // The fatal check inside leaves only this helper, so the calling test goes on even when the
    // slot was not filled.
    void PutFile(DockHandle dock, SInt16 column, const fs::path& path) {
        FSRef file = Ref(path);
        ASSERT_EQ(noErr,
                  ReplaceSlotWithDescription(dock, MakeSlotPosition(0, column), 1, &file, false));
    }

    // A failure in one of the lookups counts as not in front, so this can be polled while a new
    // process is not yet known.
    static bool IsFront(pid_t pid) {
        ProcessSerialNumber front, psn;
        Boolean same = false;
        return GetFrontProcess(&front) == noErr && GetProcessForPID(pid, &psn) == noErr &&
               SameProcess(&front, &psn, &same) == noErr && same;
    }
    fs::path home_;
};

TEST_F(OpeningTest, EachKindOfItemOpensWithItsOwnHandler) {
    DockHandle dock = MakeDock(4, 1, 1);
    PutFile(dock, 0, Entry("pelorix-test-app"));
    PutFile(dock, 1, home_ / "notes.txt");
    PutFile(dock, 2, home_ / "Folder");
    // The question mark and semicolon mean something to a shell, so they would show whether the
    // URL passed through one on its way to the handler.
    ASSERT_EQ(noErr, SetSlotURLString(dock, MakeSlotPosition(0, 3), 1,
                                      CFSTR("pxtest://item/one?a=b;c"), false, false));

    for (SInt16 column = 0; column < 4; ++column)
        EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, column), 1, false)) << column;

    std::vector<std::string> app = WaitForMarks("app", 1);
    ASSERT_EQ(1u, app.size()) << "the application started once";
    // The number at the start of the mark line is the process number, so the environment read here
    // is that of the started program.
    EXPECT_NE(std::string::npos, Environment(std::stol(app[0])).find("DESKTOP_STARTUP_ID="))
        << "the launch carries the desktop's startup notification";
    std::vector<std::string> doc = WaitForMarks("doc", 1);
    ASSERT_EQ(1u, doc.size());
    EXPECT_NE(std::string::npos, doc[0].find((home_ / "notes.txt").string()));
    std::vector<std::string> folder = WaitForMarks("folder", 1);
    ASSERT_EQ(1u, folder.size());
    EXPECT_NE(std::string::npos, folder[0].find((home_ / "Folder").string()));
    std::vector<std::string> url = WaitForMarks("url", 1);
    ASSERT_EQ(1u, url.size());
    EXPECT_NE(std::string::npos, url[0].find("pxtest://item/one?a=b;c"))
        << "the URL reaches its handler as one argument, untouched";

    // Each kind of item counts its opening in the same field, whether it started a program itself
    // or went to a handler.
    for (SInt16 column = 0; column < 4; ++column)
        EXPECT_EQ(1u, Slot(dock, 0, column, 1)->usage) << "each open is recorded";
    EXPECT_EQ(0, alerts_);
    // Columns run from 0 to 3 here, so 4 is the first one outside the grid.
    EXPECT_EQ(paramErr, OpenSlot(dock, MakeSlotPosition(0, 4), 1, false));
    EXPECT_EQ(paramErr, OpenSlot(nullptr, MakeSlotPosition(0, 0), 1, false));
}

TEST_F(OpeningTest, TheRunningApplicationComesForwardInsteadOfStartingAgain) {
    DockHandle dock = MakeDock(2, 1, 1);
    PutFile(dock, 0, Entry("pelorix-test-app"));
    PutFile(dock, 1, home_ / "notes.txt");

    ASSERT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    ASSERT_EQ(1u, WaitForMarks("app", 1).size());
    pid_t app = pid_t(std::stol(Marks("app")[0]));
    // The front is awaited after each opening. Otherwise a window that appears late could take the
    // front after the next step and blur which opening caused it.
    ASSERT_TRUE(PXTestWaitFor([&] { return IsFront(app); })) << "the new application is in front";

    // The document's handler serves to push the application to the back, so that coming forward
    // again is a visible change.
    ASSERT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 1), 1, false));
    ASSERT_EQ(1u, WaitForMarks("doc", 1).size());
    pid_t doc = pid_t(std::stol(Marks("doc")[0]));
    ASSERT_TRUE(PXTestWaitFor([&] { return IsFront(doc); })) << "the document's handler is";

    ASSERT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsFront(app); })) << "the application came forward";
    EXPECT_EQ(1u, Marks("app").size()) << "and was not started again";
    // Bringing the running application forward counts as a use as well, so two openings give 2.
    EXPECT_EQ(2u, Slot(dock, 0, 0, 1)->usage);
}

TEST_F(OpeningTest, SelectedItemsOpenTogetherAndMoreThanNineOnlyWhenAgreed) {
    DockHandle dock = MakeDock(5, 2, 1);
    // Five columns by two rows give ten selected items, one more than the nine that open without a
    // question.
    for (SInt16 column = 0; column < 5; ++column) {
        PutFile(dock, column, home_ / "notes.txt");
        Fill(dock, 1, column, 1, "item");
        Slot(dock, 0, column, 1)->selected = 1;
        Slot(dock, 1, column, 1)->selected = 1;
    }
    gPrefs.ConfirmOpeningMultipleItems = true;
    auto name = [&](const char* text) {
        CFResetField((*dock)->name,
                     CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    };
    // The name is the only difference between the two attempts that follow.
    name("");
    EXPECT_EQ(noErr, OpenSelection(dock, false));
    EXPECT_EQ(0, alerts_) << "ten items of a dock without a name: nothing asked";
    name("Work");
    EXPECT_EQ(noErr, OpenSelection(dock, false));
    EXPECT_EQ(1, alerts_) << "ten items: asked first, and cancelled here";
    // This covers both attempts: neither the dock without a name nor the cancelled question
    // recorded a use in the row of documents.
    for (SInt16 column = 0; column < 5; ++column)
        EXPECT_EQ(0u, Slot(dock, 0, column, 1)->usage) << "nothing opened";

    // The selection shrinks to the first column, whose lower item is replaced by a URL. The two
    // openings then reach different handlers and leave marks in separate files.
    for (SInt16 column = 1; column < 5; ++column)
        for (SInt16 row = 0; row < 2; ++row)
            Slot(dock, row, column, 1)->selected = 0;
    Slot(dock, 1, 0, 1)->selected = 0;
    ASSERT_EQ(noErr, SetSlotURLString(dock, MakeSlotPosition(1, 0), 1, CFSTR("pxtest://second"),
                                      false, false));
    Slot(dock, 1, 0, 1)->selected = 1;
    EXPECT_EQ(noErr, OpenSelection(dock, false));
    EXPECT_EQ(1u, WaitForMarks("doc", 1).size());
    EXPECT_EQ(1u, WaitForMarks("url", 1).size());
    // The counter runs through the whole test, so it stays at the 1 from the earlier question.
    EXPECT_EQ(1, alerts_) << "two items open unasked";
}

// Opened while the program is in the background, the selection of a dock
// that floats by its own setting goes away when 'pUIB' asks it to, as the
// other docks' did when the program went to the back; other docks keep it.
TEST_F(OpeningTest, OpeningInTheBackgroundDeselectsADockThatFloatsByItsSetting) {
    enum : UInt8 { kWhenDraggingInto = 0, kAlwaysFloat = 1 };
    // The fields before the last are the state to set up, and the last is the outcome expected
    // after opening.
    struct Case {
        const char* what;
        bool background, unselect, floats;
        UInt8 mode;
        bool temporaryFloat, deselected;
    } cases[] = {
        {"always floating, in the background", true, true, true, kAlwaysFloat, false, true},
        {"floating for a drag into it", true, true, true, kWhenDraggingInto, true, true},
        {"floating only for drags, none now", true, true, true, kWhenDraggingInto, false, false},
        {"in front", false, true, true, kAlwaysFloat, false, false},
        {"'pUIB' off", true, false, true, kAlwaysFloat, false, false},
        {"not floating", true, true, false, kAlwaysFloat, false, false},
    };
    // These are globals that outlive the test, so their values are kept here and put back at the
    // end.
    const Boolean background = gInBackground, unselect = gPrefs.UnselectItemsInBackground;
    DockHandle dock = MakeDock(1, 1, 1);
    PutFile(dock, 0, home_ / "notes.txt");
    // The mark file grows through all the cases, so each waits for one line more than the last:
    // the third case needs three.
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gInBackground = c.background;
        gPrefs.UnselectItemsInBackground = c.unselect;
        (*dock)->floatDockWindow = c.floats;
        (*dock)->dockFloatingMode = c.mode;
        (*dock)->temporaryFloat = c.temporaryFloat;
        // Set anew for each case, since an earlier one may have cleared it.
        Slot(dock, 0, 0, 1)->selected = 1;
        EXPECT_EQ(noErr, OpenSelection(dock, false));
        EXPECT_EQ(WaitForMarks("doc", ++opened).size(), opened) << "the item did not open";
        // Deselection needs every condition at once: in the background, the preference on, the
        // dock set to float, and either the always-float mode or a temporary float. The third row
        // fails only the last of these, as its mode is for drags and none is under way.
        EXPECT_EQ(Slot(dock, 0, 0, 1)->selected == 0, c.deselected);
    }
    (*dock)->temporaryFloat = false;
    gInBackground = background;
    gPrefs.UnselectItemsInBackground = unselect;
}

TEST_F(OpeningTest, TheLaunchedApplicationIsFoundHiddenShownAndQuit) {
    DockHandle dock = MakeDock(3, 1, 1);
    PutFile(dock, 0, Entry("pelorix-test-app"));
    PutFile(dock, 1, home_ / "notes.txt");
    ASSERT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    ASSERT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 1), 1, false));
    ASSERT_EQ(1u, WaitForMarks("app", 1).size());
    ASSERT_EQ(1u, WaitForMarks("doc", 1).size());
    ProcessSerialNumber app, doc, found;
    ASSERT_EQ(noErr, GetProcessForPID(pid_t(std::stol(Marks("app")[0])), &app));
    ASSERT_EQ(noErr, GetProcessForPID(pid_t(std::stol(Marks("doc")[0])), &doc));
    // A started process counts as background-only until it has a window, and hiding or activating
    // it makes sense only after that.
    ASSERT_TRUE(PXTestWaitFor([&] {
        return !IsProcessBackgroundOnly(&app) && !IsProcessBackgroundOnly(&doc);
    })) << "both show their windows";

    FSRef entry = Ref(Entry("pelorix-test-app"));
    Boolean same = false;
    // The process runs the test executable, yet it must be found by the desktop entry that
    // launched it.
    ASSERT_TRUE(IsFSRefRunningProcess(&entry, &found));
    EXPECT_TRUE(SameProcess(&found, &app, &same) == noErr && same);
    UInt32 high = 0, low = 0;
    // The slot lookup returns the process serial number as two halves, which must match the ones
    // found by process number.
    ASSERT_TRUE(FindProcessForSlot(dock, MakeSlotPosition(0, 0), 1, &high, &low));
    EXPECT_EQ(app.highLongOfPSN, high);
    EXPECT_EQ(app.lowLongOfPSN, low);
    // Ticks are sixtieths of a second, so 60 times 60 is 3600 ticks, or one minute.
    EXPECT_LT(TickCount() - GetProcessLaunchDate(high, low), 60u * 60) << "within the minute";

    // Hiding the others spares the applications of the hide exemption list
    // (here by its identifier: both programs have the same name).
    const void* codes[] = {CFSTR("APPL"), CFSTR("????"), CFSTR("pelorix-test-app")};
    CFRef<CFArrayRef> entryOfApp(CFArrayCreate(nullptr, codes, 3, &kCFTypeArrayCallBacks));
    CFMutableArrayRef saved = gDontHideList;
    gDontHideList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(gDontHideList, entryOfApp);
    ProcessSerialNumber own = {0, kCurrentProcess};
    EXPECT_EQ(noErr, ShowHideOtherProcesses(&own, false));
    // The wait for the document's program comes first. Checking the application before anything
    // had been hidden would pass even if the exemption did nothing.
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsProcessVisible(&doc); }));
    EXPECT_TRUE(IsProcessVisible(&app));
    // The original list returns before the processes are shown again, so the later steps run
    // without the exemption.
    CFResetField(gDontHideList, saved);
    EXPECT_EQ(noErr, ShowAllProcesses());
    EXPECT_TRUE(PXTestWaitFor([&] { return IsProcessVisible(&doc); }));

    // A process item is activated: its application comes to the front.
    Fill(dock, 0, 2, 1, "running");
    Slot(dock, 0, 2, 1)->processItem = 1;
    // The slot keeps the high half first and the low half second; swapped, they would name another
    // process.
    Slot(dock, 0, 2, 1)->processSerialNumber[0] = app.highLongOfPSN;
    Slot(dock, 0, 2, 1)->processSerialNumber[1] = app.lowLongOfPSN;
    // The other program is put in front first, so that the application's coming forward can only
    // be the result of opening the slot.
    ASSERT_EQ(noErr, SetFrontProcess(&doc));
    ASSERT_TRUE(PXTestWaitFor([&] { return IsFront(pid_t(std::stol(Marks("doc")[0]))); }));
    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 2), 1, false));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsFront(pid_t(std::stol(Marks("app")[0]))); }));
    EXPECT_EQ(1u, Slot(dock, 0, 2, 1)->usage);

    // A program that has exited stays in the process table until its parent collects it. Each poll
    // therefore collects it without blocking, so that a finished child is not taken for a living
    // one.
    auto gone = [](const char* mark, const ProcessSerialNumber& psn) {
        return PXTestWaitFor([&] {
            waitpid(pid_t(std::stol(mark)), nullptr, WNOHANG);
            return !IsProcessAlive(&psn);
        });
    };
    EXPECT_EQ(noErr, QuitProcess(&app, false));
    EXPECT_TRUE(gone(Marks("app")[0].c_str(), app)) << "asked to quit, it closed its window";
    EXPECT_EQ(noErr, QuitProcess(&doc, true));
    EXPECT_TRUE(gone(Marks("doc")[0].c_str(), doc));
    EXPECT_EQ(paramErr, QuitProcess(nullptr, false));
}

TEST_F(OpeningTest, ExecutableFilesRunOnlyWhenTheyMay) {
    // A text file with its execute bits set but no "#!" is a document: a
    // shell would run it as commands, so it goes to its handler instead.
    fs::path text = home_ / "commands.txt";
    fs::path ran = home_ / "ran";
    // Run as commands, this file would create the one named "ran", so the absence of that file
    // shows that it was not executed.
    std::ofstream(text) << "touch " << ran << "\n";
    // Owner permissions include execute, so the missing "#!" line is the only thing that sets this
    // file apart from the script below.
    fs::permissions(text, fs::perms::owner_all);
    // The user's own script with its execute bit is a program.
    fs::path script = home_ / "script";
    fs::path scriptRan = home_ / "script-ran";
    std::ofstream(script) << "#!/bin/sh\ntouch " << scriptRan << "\n";
    fs::permissions(script, fs::perms::owner_all);

    DockHandle dock = MakeDock(2, 1, 1);
    PutFile(dock, 0, text);
    PutFile(dock, 1, script);
    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    // Waiting for the handler's mark first means the opening has taken effect by the time the
    // absence of the other file is checked.
    std::vector<std::string> doc = WaitForMarks("doc", 1);
    ASSERT_EQ(1u, doc.size());
    EXPECT_NE(std::string::npos, doc[0].find(text.string())) << "opened with its handler";
    EXPECT_FALSE(fs::exists(ran)) << "never run";

    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 1), 1, false));
    // A script is no helper window and leaves no mark, so the file it touches is the sign that it
    // ran.
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(scriptRan); }));
    EXPECT_EQ(0, alerts_);
}

// A script item runs by the open mode's rule; a failing one is explained
// once and does not count as used; one opened for editing never runs.
TEST_F(OpeningTest, ScriptItemsRunByTheirModeAndAFailureIsExplainedOnce) {
    fs::path failing = home_ / "failing";
    // A status other than 0 is what makes this run count as a failure.
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    fs::path editable = home_ / "editable";
    fs::path editableRan = home_ / "editable-ran";
    std::ofstream(editable) << "#!/bin/sh\ntouch " << editableRan << "\n";
    fs::permissions(editable, fs::perms::owner_all);
    DockHandle dock = MakeDock(2, 1, 1);
    PutFile(dock, 0, failing);
    PutFile(dock, 1, editable);
    // Only the second slot gets this mode. Its script could run just as well as the first, so the
    // mode alone sends it to the text handler.
    Slot(dock, 0, 1, 1)->openMode = FourCC("OPNE");
    const UInt32 usage = Slot(dock, 0, 0, 1)->usage;
    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    // The count is read without waiting, so the script must have ended and its alert been answered
    // before OpenSlot returns.
    EXPECT_EQ(1, alerts_) << "the script-error alert, and nothing more";
    EXPECT_EQ(usage, Slot(dock, 0, 0, 1)->usage);
    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 1), 1, false));
    std::vector<std::string> doc = WaitForMarks("doc", 1);
    ASSERT_EQ(1u, doc.size()) << "opened with the handler of its text";
    EXPECT_NE(std::string::npos, doc[0].find(editable.string()));
    // Checked after the handler's mark has arrived, so a script that had run instead would not be
    // missed by looking too early.
    EXPECT_FALSE(fs::exists(editableRan));
}

// An item whose desktop entry lies outside the application folders starts
// only once the user owns it and may execute it; before that, opening it
// is refused with an alert that says why, and nothing starts.
TEST_F(OpeningTest, ALauncherFromOutsideIsRefusedWithItsReasonUntilTheUserMayRunIt) {
    std::vector<PXAlertRequest> shown;
    // The responder is a plain function pointer and cannot capture, so the list travels through
    // the untyped argument. Answering with the default button keeps an alert from waiting for a
    // user.
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* into) -> DialogItemIndex {
            static_cast<std::vector<PXAlertRequest>*>(into)->push_back(request);
            return request.defaultItem;
        },
        &shown);
    const fs::path outside = home_ / "Downloaded.desktop";
    fs::copy_file(Entry("pelorix-test-app"), outside);
    // The copy has the same content as the registered entry; its place and the missing execute
    // permission are what differ.
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
    DockHandle dock = MakeDock(1, 1, 1);
    PutFile(dock, 0, outside);
    const size_t started = Marks("app").size();

    // Its item, and its entry in a folder's menu.
    const FSRef entry = Ref(outside);
    // Both ways of opening must obey the same rule, so the same checks run over each.
    const std::function<OSStatus()> ways[] = {
        [&] { return OpenSlot(dock, MakeSlotPosition(0, 0), 1, false); },
        [&] { return OpenFileFromMenu(dock, &entry, false); },
    };
    // The expected reason is fetched from the program's string list, so the test does not repeat
    // its wording.
    CFRef<CFStringRef> why(PXCopyIndString(131, 282));
    for (const auto& open : ways) {
        shown.clear();
        // A refusal is not reported as an error to the caller; the recorded alert is the only sign
        // of it.
        EXPECT_EQ(noErr, open());
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(PXStringUTF8(why), shown[0].explanation);
        EXPECT_NE(std::string::npos, shown[0].message.find("launcher from outside"))
            << shown[0].message;
    }
    EXPECT_EQ(0u, Slot(dock, 0, 0, 1)->usage);
    // Compared with the count taken before the attempts, so earlier starts would not matter.
    EXPECT_EQ(started, Marks("app").size()) << "it started";
    shown.clear();

    // The permission is added to those already there, so the file stays readable and writable.
    fs::permissions(outside, fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_EQ(noErr, OpenSlot(dock, MakeSlotPosition(0, 0), 1, false));
    // The same slot, not filled again, now starts the program, so the permission is looked at when
    // the item is opened and not when it is placed.
    EXPECT_EQ(started + 1, WaitForMarks("app", started + 1).size());
    EXPECT_TRUE(shown.empty()) << "nothing more to explain";
}

// The contents of each selected package open in the file manager's window;
// a selected item that is no package is passed over.
TEST_F(OpeningTest, ThePackageContentsOfTheSelectionOpenInTheFileManager) {
    const fs::path package = home_ / "Tool.app";
    // This folder inside the package is the one the file manager is expected to be shown.
    fs::create_directories(package / "Contents");
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.Running());
    DockHandle dock = MakeDock(2, 1, 1);
    PutFile(dock, 0, package);
    PutFile(dock, 1, home_ / "notes.txt");
    // The text file is selected too, to prove that it is skipped without an error or a second
    // request.
    for (SInt16 column : {0, 1})
        Slot(dock, 0, column, 1)->selected = 1;
    EXPECT_EQ(noErr, ShowSelectedPackageContents(dock));
    // The request may arrive after the call returns, so it is awaited before the calls are
    // counted.
    ASSERT_TRUE(PXTestWaitFor([&] { return !fileManager.Calls().empty(); }))
        << "the file manager was not asked";
    const std::vector<FakeFileManager::Call> calls = fileManager.Calls();
    ASSERT_EQ(1u, calls.size()) << "only the package is shown";
    EXPECT_EQ("ShowFolders", calls[0].method);
    EXPECT_EQ(std::vector<std::string>{"file://" + (package / "Contents").string()}, calls[0].uris);
    EXPECT_EQ(paramErr, ShowSelectedPackageContents(nullptr));
}

TEST_F(OpeningTest, RevealAndInformationGoToTheFileManagerElseTheFolderOpens) {
    fs::path file = home_ / "notes.txt";
    FSRef ref = Ref(file);
    const std::string uri = "file://" + file.string();
    {
        FakeFileManager fileManager;
        ASSERT_TRUE(fileManager.Running());
        ProcessSerialNumber psn, own = {0, kCurrentProcess};
        ASSERT_TRUE(IsFinderRunning(&psn));
        EXPECT_TRUE(IsFileManagerProcess(&own)) << "the stand-in runs in this process";
        EXPECT_EQ(noErr, RevealInFileManager(&ref));
        EXPECT_EQ(noErr, ShowInfoForFile(&ref));
        // The same through a slot; a URL item stands for no file.
        DockHandle dock = MakeDock(2, 1, 1);
        PutFile(dock, 0, file);
        ASSERT_EQ(noErr, SetSlotURLString(dock, MakeSlotPosition(0, 1), 1,
                                          CFSTR("https://example.org/"), false, false));
        EXPECT_EQ(noErr, ShowSlotInFileManager(dock, MakeSlotPosition(0, 0), 1, kRevealSlot));
        EXPECT_EQ(noErr,
                  ShowSlotInFileManager(dock, MakeSlotPosition(0, 0), 1, kShowSlotInformation));
        // Succeeds without a request, which the count of four below confirms: two direct calls and
        // two through the file's slot.
        EXPECT_EQ(noErr, ShowSlotInFileManager(dock, MakeSlotPosition(0, 1), 1, kRevealSlot));
        EXPECT_EQ(paramErr, ShowSlotInFileManager(nullptr, MakeSlotPosition(0, 0), 1, kRevealSlot));
        std::vector<FakeFileManager::Call> calls = fileManager.Calls();
        ASSERT_EQ(4u, calls.size());
        // Reveal and information requests alternate, so the even positions are reveals and the odd
        // ones information.
        for (size_t i : {0, 2})
            EXPECT_EQ("ShowItems", calls[i].method);
        for (size_t i : {1, 3})
            EXPECT_EQ("ShowItemProperties", calls[i].method);
        for (const auto& call : calls)
            EXPECT_EQ(std::vector<std::string>{uri}, call.uris);
    }
    // If a real file manager answered here, the request would go to it and the fallback below
    // would not be tested.
    ASSERT_FALSE(FileManagerServiceAvailable()) << "no file manager may be started here";
    ProcessSerialNumber none;
    EXPECT_FALSE(IsFinderRunning(&none));
    EXPECT_EQ(procNotFound, ActivateFileManager());
    EXPECT_EQ(noErr, RevealInFileManager(&ref));
    // With no service to ask, the request falls back to the folder handler, whose mark carries the
    // path it was given.
    std::vector<std::string> folder = WaitForMarks("folder", 1);
    ASSERT_EQ(1u, folder.size());
    EXPECT_NE(std::string::npos, folder[0].find(home_.string())) << "the item's folder opened";
    EXPECT_EQ(paramErr, RevealInFileManager(nullptr));
}

} // namespace

// Openings queued by hot keys wait for the idle pass: each opens once, as if
// no modifier were down; an entry that left its dock's grid or whose dock went
// away is never reached.
TEST_F(OpeningTest, QueuedOpeningsOpenOnceAndNeverReachAGoneDock) {
    // Two documents and a URL are queued along with a position outside the grid, and only the
    // entries of this dock that lie within it may open.
    DockHandle dock = MakeDock(2, 1, 1);
    DockHandle gone = MakeDock(1, 1, 1);
    PutFile(dock, 0, home_ / "notes.txt");
    ASSERT_EQ(noErr, SetSlotURLString(dock, MakeSlotPosition(0, 1), 1, CFSTR("pxtest://queued"),
                                      false, false));
    PutFile(gone, 0, home_ / "notes.txt");
    // The entry that will go stale is queued first, so it also shows that such an entry does not
    // hold up those behind it.
    ASSERT_EQ(noErr, QueueSlotToOpen(gone, MakeSlotPosition(0, 0), 1));
    ASSERT_EQ(noErr, QueueSlotToOpen(dock, MakeSlotPosition(0, 0), 1));
    // Queueing accepts this position without complaint; row 3 of a dock with one row is dropped
    // only when the queue is worked off.
    ASSERT_EQ(noErr, QueueSlotToOpen(dock, MakeSlotPosition(3, 0), 1)); // outside the grid
    ASSERT_EQ(noErr, QueueSlotToOpen(dock, MakeSlotPosition(0, 1), 1));
    // The dock is disposed of while its entry may still be waiting, which is the case the queue
    // has to survive.
    ASSERT_EQ(noErr, DisposeDock(gone));
    // Held down to show that the queue ignores the key while opening and restores its state
    // afterwards.
    gOptionKeyDown = true;
    EXPECT_EQ(noErr, OpenQueuedSlots());
    EXPECT_TRUE(gOptionKeyDown) << "the modifiers are given back";
    gOptionKeyDown = false;
    // Both docks hold the same document, so a second line here would mean that the entry of the
    // disposed dock had been opened.
    EXPECT_EQ(1u, WaitForMarks("doc", 1).size());
    EXPECT_EQ(1u, WaitForMarks("url", 1).size());
    EXPECT_TRUE(TakeQueuedSlotOpenings().empty());
    EXPECT_EQ(noErr, OpenQueuedSlots()); // nothing left: nothing opens again
    // Still 1 after the second pass, so the entry was removed from the queue when it was opened.
    EXPECT_EQ(1u, Slot(dock, 0, 0, 1)->usage);
    EXPECT_EQ(0, alerts_);
}
