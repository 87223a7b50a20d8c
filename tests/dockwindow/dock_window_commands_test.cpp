// The commands a dock window performs for its dock: each reaches its
// operation and reports its state for the menus; saving under a new name
// replaces an existing file only with a complete new one; a revert that
// cannot read the file keeps the open dock.
#include "../model/ModelFixture.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXPlistFiles.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/SaveDialogs.h"
#include "platform/ui/Toolkit.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Sends commands to docks and checks the results in the dock records, in the files on disk and in
// the number of alerts shown. No dialog waits for a user: the fixture installs responders that
// answer alerts and save dialogs, and a test picks the save target by setting saveTo_ before it
// sends the command. Each test works in a folder emptied beforehand, so a plain count of its
// entries shows whether a save left anything extra behind. Commands go in through
// ProcessDockWindowCommand or ObeyDockWindowCommand, and FindDockWindowCommandStatus gives the
// state a menu would show.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The responders are lambdas without captures, so what they need reaches them through the context
// pointer: the alert counter for one, the fixture itself for the other.
class DockWindowCommandsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data) << "run under scripts/with-test-env";
        // The folder lies beside the data home and not in it, so items moved to the trash do not
        // change the count of files here.
        root_ = fs::path(data).parent_path() / "commands";
        // Leftovers of an earlier run would spoil the FilesIn counts.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Alerts are answered with their default button and counted.
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 1;
            },
            &alerts_);
        PXSetSaveResponder(
            [](const PXSaveRequest&, PXSaveReply* reply, void* context) {
                auto* self = static_cast<DockWindowCommandsTest*>(context);
                // An empty saveTo_ plays the user who cancels the dialog.
                if (self->saveTo_.empty())
                    return false;
                fs::path target(self->saveTo_);
                // The reply names the folder by reference and the file by name, since the file
                // itself may not exist yet; the folder must.
                EXPECT_EQ(noErr, FSPathMakeRef(
                                     reinterpret_cast<const UInt8*>(target.parent_path().c_str()),
                                     &reply->folder, nullptr));
                reply->name = target.filename().string();
                // True for a folder of that name as well, which the failed save relies on.
                reply->replacing = fs::exists(target);
                return true;
            },
            this);
    }
    void TearDown() override {
        // The responder holds a pointer to this fixture, so it is taken away before the fixture
        // goes.
        PXSetSaveResponder(nullptr, nullptr);
        ModelTest::TearDown();
    }
    // The path has to exist, as a reference can only be made to something on disk; otherwise the
    // expectation here fails.
    FSRef Ref(const fs::path& path) {
        FSRef ref{};
        EXPECT_EQ(noErr,
                  FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr));
        return ref;
    }
    // Whether the file holds a dock's property list.
    bool HoldsDock(const fs::path& path) {
        // Checks that the file parses and that its root is a dictionary, without looking at the
        // keys. That is enough to tell a saved dock from the plain text the tests put in its
        // place.
        FSRef file = Ref(path);
        CFRef<CFPropertyListRef> list;
        // The null check also guards CFGetTypeID below, which needs a real object.
        if (ReadPropertyListFile(&file, list.adopt(), kCFPropertyListImmutable) != noErr || !list)
            return false;
        return CFGetTypeID(list) == CFDictionaryGetTypeID();
    }
    // Counts direct entries, folders included, without going into them: a folder with a file
    // inside counts as 1.
    size_t FilesIn(const fs::path& folder) {
        size_t n = 0;
        for (auto& entry : fs::directory_iterator(folder)) {
            (void)entry;
            n++;
        }
        return n;
    }
    // Three columns, two rows and one layer, named "Work" so that a later rename can be told apart
    // in the file.
    DockHandle NamedDock() {
        DockHandle dock = MakeDock(3, 2, 1);
        EXPECT_EQ(SetDockName(dock, CFSTR("Work")), noErr);
        return dock;
    }

    fs::path root_;
    // Where the next save dialog is answered to save; a test sets it before sending the command.
    std::string saveTo_;
};

TEST_F(DockWindowCommandsTest, SaveAsOverAnExistingFileReplacesItWholeAndBindsTheDock) {
    fs::path target = root_ / "Old.dock";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // command runs.
    std::ofstream(target) << "an older file that is no dock at all";
    // A known mode is set so that the check after the save has a definite value to find.
    chmod(target.c_str(), 0640);
    DockHandle dock = NamedDock();
    (*dock)->dirty = true;
    saveTo_ = target.string();
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowSaveAsCommand), noErr);
    EXPECT_TRUE(HoldsDock(target));
    EXPECT_EQ(FilesIn(root_), 1u) << "no temporary or old copy is left";
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
    FSRef bound;
    ASSERT_TRUE(GetDockFileRef(dock, &bound));
    FSRef expected = Ref(target);
    // The references are compared byte by byte, as FSRef is opaque and has no comparison operator.
    EXPECT_EQ(0, memcmp(&bound, &expected, sizeof bound)) << "save as binds the dock";
    EXPECT_FALSE((*dock)->dirty);

    // Saving a copy over it again writes the file but leaves the dock as it is.
    std::ofstream(root_ / "Copy.dock") << "x";
    saveTo_ = (root_ / "Copy.dock").string();
    (*dock)->dirty = true;
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowSaveCopyCommand), noErr);
    EXPECT_TRUE(HoldsDock(root_ / "Copy.dock"));
    EXPECT_TRUE((*dock)->dirty);
    EXPECT_EQ(alerts_, 0);
}

// A folder with a file in it stands where the dock should be saved, so the save cannot simply
// replace it.
TEST_F(DockWindowCommandsTest, AFailedSaveOverAnItemLeavesItAndSaysSo) {
    fs::create_directories(root_ / "Taken.dock");
    std::ofstream(root_ / "Taken.dock" / "inside") << "kept";
    DockHandle dock = NamedDock();
    saveTo_ = (root_ / "Taken.dock").string();
    // The command itself returns noErr even though nothing was saved; the failure shows only in
    // the alert and in the dock staying without a file.
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowSaveAsCommand), noErr);
    EXPECT_EQ(ReadAll(root_ / "Taken.dock" / "inside"), "kept");
    EXPECT_EQ(FilesIn(root_), 1u);
    EXPECT_EQ(alerts_, 1) << "the failure is told";
    EXPECT_FALSE((*dock)->hasFile);

    saveTo_.clear(); // the user cancels: nothing happens and nothing is told
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowSaveAsCommand), noErr);
    EXPECT_EQ(alerts_, 1);
}

// Saving a dock under its own file's name writes it there, as the user
// asked, and the dock stays bound to the file; a file the dock may not write
// is left as it was, and the user is told.
TEST_F(DockWindowCommandsTest, SaveAsOntoTheDocksOwnFileWritesItThere) {
    // The column written says whether the new name reaches the file. A copy is written but leaves
    // the dock dirty, because only a save as counts as saving the dock itself.
    struct Case {
        const char* what;
        UInt32 command;
        bool readOnly, written, dirtyAfter;
    } cases[] = {
        {"save as", kDockWindowSaveAsCommand, false, true, false},
        {"save a copy", kDockWindowSaveCopyCommand, false, true, true},
        {"save as, read-only", kDockWindowSaveAsCommand, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder and the alert count start afresh for each case, so one file and at most one
        // alert are expected every time.
        fs::remove_all(root_);
        fs::create_directories(root_);
        alerts_ = 0;
        DockHandle dock = NamedDock();
        FSRef folder = Ref(root_), file;
        // The file is first written under the name "Work" and the dock renamed only afterwards, so
        // "Renamed" in the file can come only from the command under test.
        ASSERT_EQ(SaveDockToNewFile(dock, &folder, CFSTR("Own.dock"), false, false, &file), noErr);
        ASSERT_EQ(SetDockFile(dock, &file), noErr);
        ASSERT_FALSE((*dock)->fileReadOnly);
        // Set after the binding, which is checked to leave the file writable, so the case alone
        // decides the value.
        ASSERT_EQ(SetDockFileReadOnly(dock, c.readOnly), noErr);
        ASSERT_EQ(SetDockName(dock, CFSTR("Renamed")), noErr);
        (*dock)->dirty = true;
        saveTo_ = (root_ / "Own.dock").string();
        EXPECT_EQ(ProcessDockWindowCommand(dock, c.command), noErr);
        // The name is looked for in the raw bytes of the file, apart from the check that the file
        // still parses.
        const std::string text = ReadAll(root_ / "Own.dock");
        EXPECT_EQ(text.find("Renamed") != std::string::npos, c.written);
        EXPECT_TRUE(HoldsDock(root_ / "Own.dock"));
        EXPECT_EQ(FilesIn(root_), 1u) << "no temporary or old copy is left";
        EXPECT_EQ(bool((*dock)->dirty), c.dirtyAfter);
        EXPECT_EQ(alerts_, c.written ? 0 : 1) << "a save that cannot be made is told";
        FSRef bound, expected = Ref(root_ / "Own.dock");
        ASSERT_TRUE(GetDockFileRef(dock, &bound));
        EXPECT_EQ(0, memcmp(&bound, &expected, sizeof bound));
        EXPECT_EQ(bool((*dock)->fileReadOnly), c.readOnly) << "the file is held as before";
        // The next case makes its own dock and binds it to the same path, so this one is closed
        // first.
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

// The mark that a file dialog runs (which keeps hot keys and the quit road
// shut) is set exactly while one runs: a dialog nested in another leaves it
// set for the outer one, and a dialog left by an exception takes it away.
TEST_F(DockWindowCommandsTest, TheFileDialogMarkIsSetExactlyWhileADialogRuns) {
    // Passed as the responder's context and shared by the outer and the nested dialog; depth tells
    // which of the two is running.
    struct Probe {
        DockHandle dock = nullptr;
        int depth = 0;
        std::vector<bool> seen; // the mark, as each dialog saw it
        bool fail = false;      // the outer dialog ends with an exception
    };
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "left by an exception" : "cancelled");
        Probe probe{NamedDock(), 0, {}, fail};
        // Takes the place of the fixture's responder, so saveTo_ plays no part in this test.
        PXSetSaveResponder(
            [](const PXSaveRequest&, PXSaveReply*, void* context) -> bool {
                auto* probe = static_cast<Probe*>(context);
                probe->seen.push_back(gInNavigationDialog);
                // Only the outer dialog sees a depth of 1 here. Without the test each dialog would
                // open another without end.
                if (++probe->depth == 1) {
                    // Another save dialog while this one runs, cancelled.
                    ProcessDockWindowCommand(probe->dock, kDockWindowSaveAsCommand);
                    probe->seen.push_back(gInNavigationDialog);
                }
                // The nested dialog brings depth from 2 to 1 and so just cancels; only the outer
                // one reaches 0 and may throw.
                if (--probe->depth == 0 && probe->fail)
                    throw std::runtime_error("the dialog failed");
                return false;
            },
            &probe);
        if (fail)
            EXPECT_THROW(ProcessDockWindowCommand(probe.dock, kDockWindowSaveAsCommand),
                         std::runtime_error);
        else
            EXPECT_EQ(ProcessDockWindowCommand(probe.dock, kDockWindowSaveAsCommand), noErr);
        // The outer dialog notes the mark on entry, the nested one notes it next, and the outer
        // one notes it again once the nested one has returned: three entries. The last would be
        // false if the nested dialog cleared the mark instead of restoring it.
        EXPECT_EQ(probe.seen, std::vector<bool>({true, true, true}));
        EXPECT_FALSE(gInNavigationDialog);
        // Reset by hand so that a failed expectation above does not carry over into the next case.
        gInNavigationDialog = false;
        EXPECT_EQ(DisposeDock(probe.dock), noErr);
    }
}

TEST_F(DockWindowCommandsTest, AFailedRevertKeepsTheOpenDock) {
    DockHandle dock = NamedDock();
    FSRef folder = Ref(root_), file;
    ASSERT_EQ(SaveDockToNewFile(dock, &folder, CFSTR("Work.dock"), false, false, &file), noErr);
    ASSERT_EQ(SetDockFile(dock, &file), noErr);
    // The file is overwritten in place after the dock was bound, so the binding still leads to it
    // and only the reading can fail.
    std::ofstream(root_ / "Work.dock", std::ios::trunc) << "damaged beyond reading";
    (*dock)->dirty = true;
    SInt16 docks = CountDocks();
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowRevertCommand), noErr);
    // GetDockIndex gives 0 for a dock that is not in the list of open docks.
    EXPECT_NE(GetDockIndex(dock), 0) << "the dock is still open";
    EXPECT_EQ(CountDocks(), docks);
    EXPECT_TRUE((*dock)->dirty) << "its unsaved changes are still there";
    EXPECT_EQ(alerts_, 2) << "asked first, then told the file could not be read";
}

TEST_F(DockWindowCommandsTest, ARevertTakesTheDockAgainFromItsFile) {
    DockHandle dock = NamedDock();
    FSRef folder = Ref(root_), file;
    ASSERT_EQ(SaveDockToNewFile(dock, &folder, CFSTR("Work.dock"), false, false, &file), noErr);
    ASSERT_EQ(SetDockFile(dock, &file), noErr);
    // The new name exists only in memory; the file still says "Work".
    ASSERT_EQ(SetDockName(dock, CFSTR("Changed")), noErr);
    (*dock)->dirty = true;
    SInt16 docks = CountDocks();
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowRevertCommand), noErr);
    EXPECT_EQ(GetDockIndex(dock), 0) << "the old dock is gone";
    // Has to hold before going on, because the count is used as an index next.
    ASSERT_EQ(CountDocks(), docks);
    // Indexes start at 1, so the count is the index of the last dock, where the reverted one is
    // expected.
    DockHandle reverted = GetIndDock(docks);
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyDockName(reverted, name.adopt()), noErr);
    EXPECT_EQ(CFStringCompare(name, CFSTR("Work"), 0), kCFCompareEqualTo);
    EXPECT_FALSE((*reverted)->dirty);
    EXPECT_FALSE((*reverted)->fileReadOnly) << "the file is the reverted dock's to write";
}

TEST_F(DockWindowCommandsTest, EachCommandReachesItsOperationAndState) {
    // The cases run in order on one dock and build on each other: LblN takes away the label Lbl1
    // gave, VWin undoes VDrw, and AddC finds the 2 columns Rota left from 3 x 2 and makes them 3.
    // Moving a row can break the ones after it.
    struct Case {
        UInt32 command;
        std::function<bool(DockHandle)> effect;
        bool checkedAfter; // the command's item carries a check afterwards
    } cases[] = {
        {FourCC("Lbl1"),
         [](DockHandle d) { return GetSlotRecord(d, MakeSlotPosition(0, 0), 1)->label == 7; },
         true},
        {FourCC("LblN"),
         [](DockHandle d) { return GetSlotRecord(d, MakeSlotPosition(0, 0), 1)->label == 0; },
         true},
        {FourCC("VAIc"), [](DockHandle d) { return (*d)->iconSize == 32; }, true},
        {FourCC("VALI"), [](DockHandle d) { return (*d)->iconSize == 64; }, true},
        {FourCC("VDrw"), [](DockHandle d) { return (*d)->isDrawer != 0; }, true},
        {FourCC("VWin"), [](DockHandle d) { return (*d)->isDrawer == 0; }, true},
        {FourCC("SNam"), [](DockHandle d) { return (*d)->showName == 0; }, false},
        {FourCC("Rota"), [](DockHandle d) { return (*d)->columns == 2 && (*d)->rows == 3; }, false},
        {FourCC("AddC"), [](DockHandle d) { return (*d)->columns == 3; }, false},
        {FourCC("KArr"),
         [](DockHandle d) {
             // The call fills in all four settings, but only whether the layer arranges itself
             // matters here.
             Boolean on = false, r = false, c = false;
             UInt8 k = 0;
             GetLayerArrangeSettings(d, 1, &on, &k, &r, &c);
             return on != 0;
         },
         true},
        {FourCC("Mini"), [](DockHandle d) { return (*d)->minimised != 0; }, false},
    };
    DockHandle dock = MakeDock(3, 2, 1);
    Fill(dock, 0, 0, 1, "Editor");
    // The label commands work on the selection, so the item they are checked on must be selected.
    GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected = 1;
    (*dock)->showName = true;
    (*dock)->iconSize = 48;
    for (const Case& c : cases) {
        // The trace shows the four bytes of the code as they lie in memory, so the letters appear
        // in the machine's byte order.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.command), 4));
        Boolean handled = false;
        EXPECT_EQ(ObeyDockWindowCommand(dock, c.command, &handled), noErr);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(c.effect(dock));
        PXCommandStatus status;
        ASSERT_TRUE(FindDockWindowCommandStatus(dock, c.command, &status));
        EXPECT_TRUE(status.enabled);
        // A false checkedAfter means that the mark is not looked at, not that there is none.
        if (c.checkedAfter) {
            EXPECT_TRUE(status.usesMark);
            EXPECT_EQ(status.mark, UInt16(checkMark));
        }
    }
    // Starts as true this time, so the call itself must set it to false.
    Boolean handled = true;
    EXPECT_EQ(ObeyDockWindowCommand(dock, FourCC("Zzzz"), &handled), noErr);
    EXPECT_FALSE(handled) << "other commands go up the chain";
    // The two entries differ on an unknown command: Obey reports it as not handled without an
    // error, while Process returns paramErr.
    EXPECT_EQ(ProcessDockWindowCommand(dock, FourCC("Zzzz")), paramErr);
    EXPECT_EQ(alerts_, 0);
}

TEST_F(DockWindowCommandsTest, StatesFollowTheDock) {
    DockHandle dock = MakeDock(2, 1, 1);
    // Asks afresh on each call, so every expectation sees the dock as it is at that moment.
    auto state = [&](UInt32 command) {
        PXCommandStatus status;
        EXPECT_TRUE(FindDockWindowCommandStatus(dock, command, &status));
        return status;
    };
    EXPECT_FALSE(state(kDockWindowOpenCommand).enabled) << "nothing selected";
    EXPECT_FALSE(state(FourCC("Lbl3")).enabled);
    EXPECT_FALSE(state(kDockWindowRevertCommand).enabled) << "no file";
    EXPECT_FALSE(state(FourCC("RLyr")).enabled) << "one layer";
    Fill(dock, 0, 0, 1, "A");
    Fill(dock, 0, 1, 1, "B");
    GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected = 1;
    GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->selected = 1;
    GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->label = 3;
    EXPECT_TRUE(state(kDockWindowOpenCommand).enabled);
    // The digit in the command is not the label: Lbl5 stands for label 3 and Lbl4 for 4, as Lbl1
    // gave 7 above, each pair adding up to 8. A dash means that only part of the selection has the
    // label.
    EXPECT_EQ(state(FourCC("Lbl5")).mark, UInt16('-')) << "label 3 on one of two selected items";
    EXPECT_EQ(state(FourCC("Lbl4")).mark, 0) << "label 4 on none";
    // Now both selected items have label 3, so the dash turns into a check.
    GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->label = 3;
    EXPECT_EQ(state(FourCC("Lbl5")).mark, UInt16(checkMark));
    (*dock)->locked = true;
    Boolean handled = false;
    // The same command sets an unlocked dock's icons to 64, so any other size afterwards shows
    // that the lock held.
    EXPECT_EQ(ObeyDockWindowCommand(dock, FourCC("VALI"), &handled), noErr);
    EXPECT_NE((*dock)->iconSize, 64) << "a locked dock keeps its look";
    EXPECT_EQ(alerts_, 1) << "and says why";
}

// The commands that put something into the dock take the first empty slot
// of the shown layer: a paste as clipping makes a clipping even of an
// address, a new file item asks for the file and takes the chosen one, and a
// full layer or a locked dock takes nothing.
TEST_F(DockWindowCommandsTest, NewItemsAndPastesFillTheFirstEmptySlot) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ASSERT_TRUE(PXToolkitInit());
    const fs::path chosenFile = root_ / "Chosen.txt";
    std::ofstream(chosenFile) << "chosen";
    FSRef chosen = Ref(chosenFile);
    // The answer comes from the context pointer, which refers to a local variable here, so the
    // responder is taken away before the test ends.
    PXSetChooseObjectResponder(
        [](const char*, const FSRef*, Boolean, FSRef* answer, void* context) {
            const FSRef* file = static_cast<const FSRef*>(context);
            if (file)
                *answer = *file;
            return file != nullptr;
        },
        &chosen);
    CFRef<CFStringRef> address(
        CFStringCreateWithCString(nullptr, "https://example.org/notes", kCFStringEncodingUTF8));
    ASSERT_EQ(PXPutClipboardText(address), noErr);
    // The clipboard is served by the display and may take the text with a delay, so the test waits
    // before the first paste.
    ASSERT_TRUE(PXTestWaitFor([] { return !IsClipboardEmpty(); })) << "the clipboard took the text";
    // Seven slots are just enough: one kept item, five commands that each add one, and a last slot
    // for the cancelled dialog.
    DockHandle dock = MakeDock(7, 1, 1);
    Fill(dock, 0, 0, 1, "Kept");
    auto slot = [&](SInt16 column) { return GetSlotRecord(dock, MakeSlotPosition(0, column), 1); };
    // Each command must be enabled before it is sent, and the request is served before the caller
    // looks at the slots.
    auto perform = [&](UInt32 command) {
        PXCommandStatus status;
        EXPECT_TRUE(FindDockWindowCommandStatus(dock, command, &status));
        EXPECT_TRUE(status.enabled);
        EXPECT_EQ(ProcessDockWindowCommand(dock, command), noErr);
        ServeClickToAddRequest();
    };
    // The first two cases paste the same address and differ only in the command, which decides
    // between a clipping and a web address.
    struct Case {
        UInt32 command;
        std::function<bool(const SlotRecord*)> made;
    } cases[] = {
        {FourCC("PasC"), [](const SlotRecord* s) { return s->clippingItem && !s->urlItem; }},
        {kDockWindowPasteCommand, [](const SlotRecord* s) { return s->urlItem != 0; }},
        {FourCC("NFil"),
         [](const SlotRecord* s) {
             return s->fileType != kEmptySlotCode && !s->urlItem && !s->clippingItem;
         }},
        {FourCC("NTra"), [](const SlotRecord* s) { return s->trashItem != 0; }},
        {FourCC("NClp"), [](const SlotRecord* s) { return s->clippingItem != 0; }},
    };
    // Slot 0 holds "Kept", so the first free one is 1. After five cases column is 6, the last
    // slot, which the steps below use.
    SInt16 column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        perform(c.command);
        EXPECT_TRUE(c.made(slot(column))) << "the first empty slot holds the new item";
        EXPECT_TRUE(slot(column)->selected);
        column++;
    }
    // A cancelled file dialog adds nothing.
    PXSetChooseObjectResponder(
        [](const char*, const FSRef*, Boolean, FSRef*, void*) { return false; }, nullptr);
    perform(FourCC("NFil"));
    // The command still returned noErr, so a cancelled choice does not count as an error.
    EXPECT_EQ(slot(column)->fileType, kEmptySlotCode);
    // Now full: nothing has a place to go.
    Fill(dock, 0, column, 1, "Last");
    for (UInt32 command : {UInt32(FourCC("PasC")), UInt32(kDockWindowPasteCommand),
                           UInt32(FourCC("NFil")), UInt32(FourCC("NClp"))}) {
        PXCommandStatus status;
        EXPECT_TRUE(FindDockWindowCommandStatus(dock, command, &status));
        EXPECT_FALSE(status.enabled) << command;
    }
    // From here on nothing answers the file dialog for the tests that follow.
    PXSetChooseObjectResponder(nullptr, nullptr);
    EXPECT_EQ(alerts_, 0);
}

// Select All selects every item, Clear removes the selection without the
// trash, and Move to Trash puts a copy of each item (never its file) into the
// desktop's trash before taking it out of the dock.
TEST_F(DockWindowCommandsTest, MoveToTrashPutsTheItemIntoTheTrashAndKeepsItsFile) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    const fs::path file = root_ / "Report.txt";
    std::ofstream(file) << "report";
    DockHandle dock = MakeDock(3, 1, 1);
    FSRef ref = Ref(file);
    // The slot is made from a real file, so that the test can tell the item from the file it
    // stands for.
    ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &ref, false), noErr);
    Fill(dock, 0, 1, 1, "Other");
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowSelectAllCommand), noErr);
    EXPECT_TRUE(GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected);
    EXPECT_TRUE(GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->selected);
    // Deselected again so that the trash command takes the first item only.
    GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->selected = 0;

    const fs::path trash = fs::path(getenv("XDG_DATA_HOME")) / "Trash" / "files";
    // The trash may not exist yet or may hold items from before, so the checks compare with this
    // count and not with a fixed number.
    const size_t before = fs::exists(trash) ? FilesIn(trash) : 0;
    EXPECT_EQ(ProcessDockWindowCommand(dock, FourCC("Tras")), noErr);
    EXPECT_EQ(GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->fileType, kEmptySlotCode);
    // Iterating over a missing folder throws, so the test stops here if the trash was not made.
    ASSERT_TRUE(fs::exists(trash));
    EXPECT_EQ(FilesIn(trash), before + 1) << "the item is in the trash";
    EXPECT_EQ(ReadAll(file), "report") << "its file stays where it was";
    bool found = false;
    // Matches the beginning of the name only, so an ending added in the trash does not matter.
    for (auto& entry : fs::directory_iterator(trash))
        found = found || entry.path().filename().string().rfind("Report", 0) == 0;
    EXPECT_TRUE(found) << "named after the item";

    GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->selected = 1;
    EXPECT_EQ(ProcessDockWindowCommand(dock, kDockWindowClearCommand), noErr);
    EXPECT_EQ(GetSlotRecord(dock, MakeSlotPosition(0, 1), 1)->fileType, kEmptySlotCode);
    // The count is still one above the start, from the first item alone.
    EXPECT_EQ(FilesIn(trash), before + 1) << "Clear puts nothing into the trash";
    EXPECT_EQ(alerts_, 0);
}

} // namespace
