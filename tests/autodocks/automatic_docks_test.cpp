// The automatic docks under a real window manager (openbox): small window
// programs started by the test (copies of itself, see HelperWindowProgram)
// appear in the process dock under their desktop entries' names, mark an
// ordinary dock's item of their application as running, hide from the dock
// and go away when they quit; volumes reported by the desktop's volume
// monitor come and go in the volume dock; and odd windows and programs
// neither break the docks nor flood them with redraws.
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessActions.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXRunningMarks.h"
#include "autodocks/PXVolumeDock.h"
#include "dockwindow/PXDockKeyboard.h"
#include "dockwindow/PXSelectionEdits.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/VolumeMonitor.h"
#include "platform/processes/Applications.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A helper window program that the test ends if it is still running.
struct Helper {
    pid_t pid = 0;
    // Stays set after Stop, so a test can still ask whether the ended process has left the dock.
    ProcessSerialNumber psn{};
    // The variable that makes the started program a helper also carries its window title. Gives
    // false if the program did not start or its process cannot be identified; a started pid is
    // kept either way, for Stop.
    bool Start(const std::string& title, std::vector<std::string> env = {},
               const std::string& program = PXTestExecutable()) {
        env.push_back(std::string(PXHelperWindowVariable()) + "=" + title);
        pid = PXSpawnQuietly({program}, env);
        return pid > 0 && GetProcessForPID(pid, &psn) == noErr;
    }
    // SIGKILL cannot be ignored, and waitpid blocks until the child is reaped, so the process is
    // really gone on return.
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Makes a second Stop, such as the destructor's, do nothing. Tests that reap the child
        // themselves set pid to 0 for the same reason.
        pid = 0;
    }
    ~Helper() { Stop(); }
};

std::string DataFolder() {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* data = getenv("XDG_DATA_HOME");
    return data ? data : "";
}

// Writes a desktop entry that starts a helper window program.
std::string WriteEntry(const std::string& id, const std::string& name,
                       const std::string& extraKeys) {
    std::string folder = DataFolder() + "/applications";
    // The result is not checked, because from the second entry on the folder already exists and
    // the call simply fails.
    mkdir(folder.c_str(), 0700);
    std::string path = folder + "/" + id + ".desktop";
    // Exec goes through env, so launching the entry opens a helper window titled with the id. Each
    // line in extraKeys must bring its own line end.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\n"
                        << "Exec=env " << PXHelperWindowVariable() << "=" << id << " "
                        << PXTestExecutable() << "\n"
                        << extraKeys;
    return path;
}

// An error and a missing name both give an empty string, so comparing with an expected name fails
// plainly.
std::string SlotName(DockHandle dock, SInt16 index) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayNameAtIndex(dock, index, true, false, &name) != noErr || !name)
        return {};
    // The Copy call hands over a reference; this releases it after the text has been converted.
    CFRef<CFStringRef> held(name);
    return PXStringUTF8(name);
}

// The index of the process dock's slot that shows the process; -1 when none.
SInt16 SlotOf(const ProcessSerialNumber& psn) {
    SInt16 index = -1;
    return FindProcessSlot(&psn, &index) ? index : SInt16(-1);
}

// Connects the event sources to the docks: a process or volume is read from the event and passed
// to the function for that change. Without it, programs could start and end with no dock hearing
// of it.
OSStatus ForwardApplicationEvent(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    ProcessSerialNumber psn;
    FSVolumeRefNum volume = 0;
    switch (GetEventClass(event)) {
    case kEventClassApplication:
        if (GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr,
                              sizeof psn, nullptr, &psn) != noErr)
            return eventNotHandledErr;
        if (GetEventKind(event) == kEventAppLaunched)
            return ApplicationLaunched(&psn);
        if (GetEventKind(event) == kEventAppTerminated)
            return ApplicationTerminated(&psn);
        // Launched and terminated are handled above, and the only other application kind
        // registered is the front switch, so no further test is needed.
        return FrontApplicationSwitched(&psn);
    case kEventClassVolume:
        if (GetEventParameter(event, kEventParamDirectObject, typeFSVolumeRefNum, nullptr,
                              sizeof volume, nullptr, &volume) != noErr)
            return eventNotHandledErr;
        // Just two volume kinds are registered, so one that is not mounted is unmounted.
        return GetEventKind(event) == kEventVolumeMounted ? VolumeMounted(volume)
                                                          : VolumeUnmounted(volume);
    default:
        return eventNotHandledErr;
    }
}

// The event handler, window manager and desktop entries last for the suite; docks and the count of
// alerts belong to one test, so each test opens the docks it needs.
class AutomaticDocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The entries exist before anything reads the installed applications.
        alphaEntry = new std::string(
            WriteEntry("pelorix-alpha", "Alpha Test", "StartupWMClass=PelorixAlpha\n"));
        // Has no StartupWMClass, so Beta can be recognised only by the entry it was launched from.
        betaEntry = new std::string(WriteEntry("pelorix-beta", "Beta Test", ""));
        // A name of 65536 letters, used by the test of odd programs.
        WriteEntry("pelorix-huge", std::string(64 * 1024, 'H'), "StartupWMClass=PelorixHuge\n");
        PXSuiteWindowManager::Start();
        // The sources are started only if the window manager is ready. Ready gives a reference to
        // the stored result, so a failure written here stops each test in SetUp with this message.
        if (PXSuiteWindowManager::Ready() && !PXStartApplicationEventSources())
            PXSuiteWindowManager::Ready() = testing::AssertionFailure() << "no window list";
        static const EventTypeSpec kinds[] = {
            {kEventClassApplication, kEventAppLaunched},
            {kEventClassApplication, kEventAppTerminated},
            {kEventClassApplication, kEventAppFrontSwitched},
            {kEventClassVolume, kEventVolumeMounted},
            {kEventClassVolume, kEventVolumeUnmounted},
        };
        // The count 5 must follow the table above; a kind added there without raising it would not
        // be delivered.
        InstallApplicationEventHandler(ForwardApplicationEvent, 5, kinds, nullptr, &forwarder);
    }
    static void TearDownTestSuite() {
        // The handler goes first, so that no event is still forwarded while the window manager is
        // shut down.
        RemoveEventHandler(forwarder);
        PXSuiteWindowManager::Stop();
        delete alphaEntry;
        delete betaEntry;
    }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        // Answers an unexpected question with button 1 and counts it, so a test does not hang on
        // an alert and TearDown can report it.
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }
    // Pending redraws are carried out while their docks still exist, then the automatic docks are
    // removed, then the rest. The responder holds a pointer to alerts_, so it is taken off before
    // the fixture goes.
    void TearDown() override {
        FlushAutomaticDockRedraws();
        if (gProcessDock) {
            EXPECT_EQ(noErr, RemoveProcessDock());
        }
        if (gVolumeDock) {
            EXPECT_EQ(noErr, RemoveVolumeDock());
        }
        EXPECT_EQ(noErr, DisposeAllDocks());
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(0, alerts_) << "nothing here asks the user";
    }
    // Returns nothing because the ASSERT macros leave a function with a plain return. The rebuild
    // brings in the programs that were already running.
    static void OpenProcessDock() {
        ASSERT_EQ(noErr, CreateProcessDock());
        ASSERT_TRUE(gProcessDock);
        ASSERT_EQ(noErr, RebuildProcessDock());
    }
    // Waits until the process shows in the process dock; its slot's name.
    static std::string WaitForSlotName(const ProcessSerialNumber& psn) {
        // On a timeout the text in parentheses is returned, so the caller's comparison fails with
        // a readable reason.
        if (!PXTestWaitFor([&] { return SlotOf(psn) >= 0; }))
            return "(never listed)";
        return SlotName(gProcessDock, SlotOf(psn));
    }

    int alerts_ = 0;
    static ApplicationEventHandlerRef forwarder;
    static std::string* alphaEntry;
    static std::string* betaEntry;
};
ApplicationEventHandlerRef AutomaticDocksTest::forwarder = nullptr;
std::string* AutomaticDocksTest::alphaEntry = nullptr;
std::string* AutomaticDocksTest::betaEntry = nullptr;

// Follows Alpha and Beta through their whole life. Events arrive only while the test waits, so
// effects that depend on them are polled, not checked once.
TEST_F(AutomaticDocksTest, ApplicationsComeMarkHideAndGo) {
    // An ordinary dock with Alpha's desktop entry as its item.
    DockHandle ordinary = nullptr;
    ASSERT_EQ(noErr, NewEmptyDock(&ordinary, CFSTR("Ordinary"), 1, 1, 1));
    FSRef alphaFile, betaFile;
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(alphaEntry->c_str()), &alphaFile,
                                   nullptr));
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(betaEntry->c_str()), &betaFile,
                                   nullptr));
    CFRef<CFMutableDictionaryRef> item(
        CopyItemDescriptionForFile(&alphaFile, false, false, false, false, true, false, false));
    ASSERT_TRUE(item);
    // Puts Alpha's item in the first slot, which is read back below as index 0.
    ASSERT_EQ(noErr,
              SetSlotFromDictionary(ordinary, MakeSlotPosition(0, 0), 1, item, false, false, 0));
    OpenProcessDock();

    // Alpha is matched by its WM_CLASS, Beta by the entry it was launched from.
    Helper alpha;
    ASSERT_TRUE(alpha.Start("Alpha Window", {"PX_HELPER_CLASS=PelorixAlpha"}));
    // Launched through its entry and not by a Helper, so the test does not learn Beta's pid and
    // has to search for it.
    ASSERT_EQ(noErr, LSOpenFSRef(&betaFile, nullptr));
    EXPECT_EQ("Alpha Test", WaitForSlotName(alpha.psn));
    ProcessSerialNumber beta = {0, kNoProcess};
    // Each poll walks all processes from the start and compares their locations with Beta's entry.
    // A process that is found but not yet in the dock gives false, so the wait ends only when both
    // hold.
    ASSERT_TRUE(PXTestWaitFor([&] {
        for (ProcessSerialNumber w = {0, kNoProcess}; GetNextProcess(&w) == noErr;) {
            FSRef location;
            if (GetProcessBundleLocation(&w, &location) == noErr &&
                FSCompareFSRefs(&location, &betaFile) == noErr) {
                beta = w;
                return SlotOf(w) >= 0;
            }
        }
        return false;
    })) << "the launched Beta is listed";
    EXPECT_EQ("Beta Test", SlotName(gProcessDock, SlotOf(beta)));
    for (const ProcessSerialNumber& psn : {alpha.psn, beta})
        EXPECT_TRUE(GetSlotRecordAtIndex(gProcessDock, SlotOf(psn))->icon) << "it has an icon";

    // Kept for the rest of the test: marking changes this record in place, so each later look
    // through the pointer sees the current state.
    const SlotRecord* marked = GetSlotRecordAtIndex(ordinary, 0);
    EXPECT_TRUE(PXTestWaitFor([&] { return marked->processItem != 0; }))
        << "the ordinary dock's Alpha item is marked running";
    // Element 1 is the low half of the process number, and must name Alpha, not merely some
    // running program.
    EXPECT_EQ(alpha.psn.lowLongOfPSN, marked->processSerialNumber[1]);

    // Hiding from the dock unmaps Alpha's window.
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(alpha.pid, "Alpha Window"); }));
    // Sets the selection directly, as ShowHideSelectedApplications works on the selected slots;
    // false asks it to hide.
    GetSlotRecordAtIndex(gProcessDock, SlotOf(alpha.psn))->selected = 1;
    ASSERT_EQ(noErr, ShowHideSelectedApplications(gProcessDock, false));
    // The window disappearing from the screen and the process being reported as hidden are
    // separate observations, so each gets its own wait.
    EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowShown(alpha.pid, "Alpha Window"); }));
    EXPECT_TRUE(PXTestWaitFor([&] { return !IsProcessVisible(&alpha.psn); }));

    // Beta quits politely: its item goes, Alpha's stays.
    ASSERT_EQ(noErr, QuitProcess(&beta, false));
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotOf(beta) < 0; }));
    EXPECT_GE(SlotOf(alpha.psn), 0);

    // Alpha ends: its item goes and the ordinary item is no longer marked.
    alpha.Stop();
    // Both effects come from the same ending but may be seen at different polls, so the wait asks
    // for them together. alpha.psn is still valid here because Stop keeps it.
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotOf(alpha.psn) < 0 && !marked->processItem; }));
    EXPECT_EQ(0u, marked->processSerialNumber[1]);
    EXPECT_GE(CountFilledSlots(gProcessDock), 1) << "the dock is never empty";
}

TEST_F(AutomaticDocksTest, VolumesFromTheMonitorComeAndGo) {
    // /dev/shm is a file system of its own that the desktop does not offer.
    struct stat shm, root;
    // Checks the precondition: a different device number from the root shows that /dev/shm is a
    // mount of its own, which the volume fed in below must be.
    ASSERT_EQ(0, stat("/dev/shm", &shm));
    ASSERT_EQ(0, stat("/", &root));
    ASSERT_NE(shm.st_dev, root.st_dev);
    ASSERT_EQ(noErr, CreateVolumeDock());
    ASSERT_EQ(noErr, SyncVolumeDock());
    // Searches the filled slots by shown name and gives -1 for none. The cast keeps both returns
    // SInt16, as the lambda's deduced type requires.
    auto find = [](const std::string& name) {
        for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i)
            if (IsFilledSlot(gVolumeDock, i) && SlotName(gVolumeDock, i) == name)
                return i;
        return SInt16(-1);
    };
    // The machine may have volumes of its own in the dock, so later counts are compared with this
    // one, not with fixed numbers.
    const SInt16 before = CountFilledSlots(gVolumeDock);

    // A medium with a name that is not valid UTF-8 is shown under a valid one.
    PXVolumeMonitorFeed("/dev/shm", "Test \xff Stick", true, true);
    // The single byte FF is not valid UTF-8 and is replaced by U+FFFD, whose three bytes are EF BF
    // BD.
    ASSERT_TRUE(PXTestWaitFor([&] { return find("Test \xEF\xBF\xBD Stick") >= 0; }))
        << "the stick appears, its name made valid";
    EXPECT_EQ(before + 1, CountFilledSlots(gVolumeDock));
    EXPECT_TRUE(GetSlotRecordAtIndex(gVolumeDock, find("Test \xEF\xBF\xBD Stick"))->diskItem);

    // The same path without a name and with both flags false reports the volume as gone.
    PXVolumeMonitorFeed("/dev/shm", nullptr, false, false);
    EXPECT_TRUE(PXTestWaitFor([&] { return find("Test \xEF\xBF\xBD Stick") < 0; }));
    EXPECT_EQ(before, CountFilledSlots(gVolumeDock));
}

// Delete on a running application's item asks first while
// "ConfirmQuittingApplications" is on, naming the application: Quit quits
// it, Cancel keeps it, Always Quit quits it and asks no more from then on.
// A program that ended while the question was up is passed over: no
// failure, and nothing more is asked.
TEST_F(AutomaticDocksTest, DeletingARunningApplicationsItemAsksThenQuitsIt) {
    OpenProcessDock();
    // The preferences are global, and this test changes them, so the whole record is put back at
    // the end for the tests that follow.
    const PrefsRecord saved = gPrefs;
    // Shared between the test and the alert responder: which button to press, which process to end
    // beforehand, and the messages that were asked.
    struct Answer {
        DialogItemIndex give;
        pid_t endFirst; // ended before the answer comes
        std::vector<std::string> messages;
    };
    // Button 1 is Quit, 2 is Cancel and 3 is Always Quit; asksLater is the expected state of the
    // preference afterwards.
    const struct {
        const char* what;
        DialogItemIndex answer;
        bool endsWhileAsked;
        bool quits;
        bool asksLater;
    } rows[] = {
        {"quit", 1, false, true, true},
        {"cancel keeps it", 2, false, false, true},
        {"always quit", 3, false, true, false},
        {"gone while asked", 1, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Set in each pass, because the always quit row turns it off and the row after it needs
        // the question again.
        gPrefs.ConfirmQuittingApplications = true;
        Helper alpha;
        ASSERT_TRUE(alpha.Start("Alpha Window", {"PX_HELPER_CLASS=PelorixAlpha"}));
        ASSERT_EQ("Alpha Test", WaitForSlotName(alpha.psn));
        ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(alpha.pid, "Alpha Window"); }));
        Answer answer{row.answer, row.endsWhileAsked ? alpha.pid : 0, {}};
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* a) -> DialogItemIndex {
                auto* answer = static_cast<Answer*>(a);
                answer->messages.push_back(request.message);
                // Ending the program inside the responder puts its death between question and
                // answer. Waiting for it makes sure that the process is gone before Quit is
                // returned.
                if (answer->endFirst > 0) {
                    kill(answer->endFirst, SIGKILL);
                    waitpid(answer->endFirst, nullptr, 0);
                }
                return answer->give;
            },
            &answer);
        // Clears the selection first, so that Alpha's is the only item the key acts on and just
        // one question can come.
        ASSERT_EQ(noErr, DeselectAllSlots(gProcessDock, false, nullptr, false, false, false));
        GetSlotRecordAtIndex(gProcessDock, SlotOf(alpha.psn))->selected = 1;
        constexpr UInt16 kForwardDeleteKey = 117;
        const UniChar typed = 0x7F;
        // Sends the key with its character, 0x7F, through the dock's own key handling, so the path
        // from keyboard to question is covered as well.
        EXPECT_TRUE(HandleDockKey((*gProcessDock)->window, kForwardDeleteKey, &typed, 1, 0,
                                  kDockKeyDown, 0));
        ASSERT_EQ(1u, answer.messages.size()) << "asked once, and nothing after";
        EXPECT_NE(std::string::npos, answer.messages[0].find("Alpha Test")) << answer.messages[0];
        // A copy, because alpha.pid may be set to 0 before the checks are finished.
        const pid_t pid = alpha.pid;
        // The responder has already reaped this child. Its number may be reused, so the Helper
        // must not signal it again.
        if (row.endsWhileAsked)
            alpha.pid = 0;
        else if (row.quits)
            EXPECT_TRUE(PXTestWaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }));
        else
            EXPECT_EQ(0, waitpid(pid, nullptr, WNOHANG));
        // The wait above reaped the child by getting its pid back from waitpid; after a cancel the
        // pid is kept, and the Helper's destructor ends the program.
        if (row.quits)
            alpha.pid = 0;
        EXPECT_EQ(row.asksLater, bool(gPrefs.ConfirmQuittingApplications));
        // The responder points to answer, which ends with this pass, so the counting one is put
        // back before the loop goes on.
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 1;
            },
            &alerts_);
    }
    gPrefs = saved;
}

// Moving a running application's item to the trash keeps the item there as
// a file named after it, then quits the application.
TEST_F(AutomaticDocksTest, MovingARunningApplicationsItemToTheTrashKeepsItThereAndQuitsIt) {
    OpenProcessDock();
    const PrefsRecord saved = gPrefs;
    // With the question off, no alert should come; one that did would be counted and fail
    // TearDown.
    gPrefs.ConfirmQuittingApplications = false;
    Helper alpha;
    ASSERT_TRUE(alpha.Start("Alpha Window", {"PX_HELPER_CLASS=PelorixAlpha"}));
    ASSERT_EQ("Alpha Test", WaitForSlotName(alpha.psn));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(alpha.pid, "Alpha Window"); }));
    const std::string trash = DataFolder() + "/Trash/files";
    // Counts files whose names begin with "Alpha Test", so a copy given a longer name to avoid a
    // clash is counted too. A trash folder that cannot be opened counts as 0.
    auto copiesInTrash = [&] {
        int found = 0;
        if (DIR* folder = opendir(trash.c_str())) {
            while (dirent* entry = readdir(folder))
                found += std::string(entry->d_name).rfind("Alpha Test", 0) == 0;
            closedir(folder);
        }
        return found;
    };
    // Earlier copies may be in the trash already, so the test looks for one more than this.
    const int before = copiesInTrash();
    ASSERT_EQ(noErr, DeselectAllSlots(gProcessDock, false, nullptr, false, false, false));
    GetSlotRecordAtIndex(gProcessDock, SlotOf(alpha.psn))->selected = 1;
    // The copy must be there as soon as the call returns, whereas the program's end is awaited
    // below.
    EXPECT_EQ(noErr, MoveSelectedSlotsToTrash(gProcessDock));
    EXPECT_EQ(before + 1, copiesInTrash()) << "the item is kept in " << trash;
    const pid_t pid = alpha.pid;
    EXPECT_TRUE(PXTestWaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }));
    // The child was reaped by the wait above, so the Helper must not signal or wait for this
    // number again.
    alpha.pid = 0;
    gPrefs = saved;
}

// Deleting the volume dock's special items switches each off, and the item
// leaves the dock.
TEST_F(AutomaticDocksTest, DeletingTheVolumeDocksSpecialItemsSwitchesThemOff) {
    const PrefsRecord saved = gPrefs;
    // Pointers to members pair each preference with the slot flag it controls, so both items run
    // through the same steps.
    const struct {
        const char* what;
        Boolean PrefsRecord::*shows;
        UInt8 SlotRecord::*is;
    } rows[] = {
        {"trash", &PrefsRecord::VolumeDockShowsTrash, &SlotRecord::trashItem},
        {"home", &PrefsRecord::VolumeDockShowsHome, &SlotRecord::homeItem},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        gPrefs.*row.shows = true;
        // The first row creates the dock and the second uses it again; the sync below then brings
        // in the item just switched on.
        if (!gVolumeDock) {
            ASSERT_EQ(noErr, CreateVolumeDock());
        }
        ASSERT_EQ(noErr, SyncVolumeDock());
        // Looks for the item by its flag in the record, so the name it is shown under does not
        // matter.
        auto find = [&] {
            for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i)
                if (IsFilledSlot(gVolumeDock, i) && GetSlotRecordAtIndex(gVolumeDock, i)->*row.is)
                    return i;
            return SInt16(-1);
        };
        ASSERT_TRUE(PXTestWaitFor([&] { return find() >= 0; }));
        ASSERT_EQ(noErr, DeselectAllSlots(gVolumeDock, false, nullptr, false, false, false));
        GetSlotRecordAtIndex(gVolumeDock, find())->selected = 1;
        EXPECT_EQ(noErr, RemoveSelectedSlots(gVolumeDock));
        // The preference must change within the call itself, while the item may leave the dock
        // with a later update.
        EXPECT_FALSE(gPrefs.*row.shows);
        EXPECT_TRUE(PXTestWaitFor([&] { return find() < 0; })) << "the item left the dock";
    }
    gPrefs = saved;
}

// Odd windows and programs: each row starts one, waits until the window
// list has seen it, and says what the process dock must then show.
TEST_F(AutomaticDocksTest, OddProgramsNeitherBreakNorFloodTheDock) {
    OpenProcessDock();
    // A program whose file name is not valid UTF-8.
    std::string folder = DataFolder() + "/odd";
    mkdir(folder.c_str(), 0700);
    std::string oddName = folder + "/odd\xff\xfeprogram";
    // Removes a name left by an interrupted run, since link and symlink both fail if it exists.
    unlink(oddName.c_str());
    // Tries a hard link first. That fails across file systems, in which case the symbolic link's
    // result decides; either way 0 means the odd name is there.
    ASSERT_EQ(0, link(PXTestExecutable().c_str(), oddName.c_str()) == 0
                     ? 0
                     : symlink(PXTestExecutable().c_str(), oddName.c_str()));

    // One odd program: listed says whether the dock may show it, and name is what the slot must
    // then read.
    struct Row {
        const char* what;
        std::vector<std::string> env;
        std::string program;
        bool listed;
        std::string name; // empty: any valid name
    };
    const std::string exe = PXTestExecutable();
    // The part after the last slash: /build/tests gives tests. Without a slash, npos + 1 wraps to
    // 0 and the whole text is kept.
    const std::string exeName = exe.substr(exe.rfind('/') + 1);
    // Without WM_CLASS the slot shows the program's file name. The name of 65536 letters must come
    // out as its first 255.
    const Row rows[] = {
        {"a window without WM_CLASS", {"PX_HELPER_NO_CLASS=1"}, exe, true, exeName},
        {"a desktop entry with a 64 KB name",
         {"PX_HELPER_CLASS=PelorixHuge"},
         exe,
         true,
         std::string(255, 'H')},
        {"a program whose name is not UTF-8", {}, oddName, true, ""},
        {"a window of another machine", {"PX_HELPER_MACHINE=elsewhere.example"}, exe, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Helper helper;
        ASSERT_TRUE(helper.Start(row.what, row.env, row.program));
        // The window has to be up before the dock is judged, or the row that expects no item would
        // pass merely because nothing had happened yet.
        ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(helper.pid, row.what); }));
        if (!row.listed) {
            // Its _NET_WM_PID names nothing here: never listed, never acted on.
            ProcessSerialNumber walk = {0, kNoProcess};
            bool seen = false;
            while (GetNextProcess(&walk) == noErr)
                seen = seen || walk.lowLongOfPSN == helper.psn.lowLongOfPSN;
            EXPECT_FALSE(seen);
            EXPECT_LT(SlotOf(helper.psn), 0);
            EXPECT_EQ(appIsDaemon, ShowHideProcess(&helper.psn, false));
            continue;
        }
        std::string name = WaitForSlotName(helper.psn);
        EXPECT_FALSE(name.empty());
        if (!row.name.empty()) {
            EXPECT_EQ(row.name, name);
        }
        // Creation gives null for bytes that are not valid UTF-8, so a non-null string is the
        // proof.
        CFRef<CFStringRef> valid(
            CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
        EXPECT_TRUE(valid) << "the name is valid UTF-8";
        helper.Stop();
        EXPECT_TRUE(PXTestWaitFor([&] { return SlotOf(helper.psn) < 0; }));
    }
    unlink(oddName.c_str());
}

// A process number has two halves: the process ID and a part taken from the start time. Calls that
// compared the ID alone would quit or hide the wrong program here.
TEST_F(AutomaticDocksTest, AReusedProcessIDIsNeverActedOn) {
    OpenProcessDock();
    Helper helper;
    ASSERT_TRUE(helper.Start("Reused"));
    // Only the waiting matters; the assertion below reports a helper that was not listed.
    WaitForSlotName(helper.psn);
    ASSERT_GE(SlotOf(helper.psn), 0);
    // The same process ID with another start time names a process that is gone.
    ProcessSerialNumber stale = helper.psn;
    // The low half stays the same, so only the start time tells the stale number from the live
    // process.
    stale.highLongOfPSN += 1;
    EXPECT_FALSE(ShouldShowProcess(&stale));
    EXPECT_EQ(procNotFound, QuitProcess(&stale, true));
    EXPECT_EQ(procNotFound, ShowHideProcess(&stale, false));
    // Adding a process that is gone counts as success but must leave no slot, which the next line
    // checks.
    EXPECT_EQ(noErr, AddProcessToProcessDock(&stale));
    EXPECT_LT(SlotOf(stale), 0);
    EXPECT_TRUE(IsProcessVisible(&helper.psn)) << "the live process was left alone";
    // A late ending for the old process must not take away the item of the new one with the same
    // ID.
    EXPECT_EQ(noErr, ApplicationTerminated(&stale));
    EXPECT_GE(SlotOf(helper.psn), 0) << "the live process keeps its item";
}

// Checks the limit twice: with windows coming from a running program, and with direct changes to
// the dock made faster than any frame.
TEST_F(AutomaticDocksTest, AProgramOpeningAndClosingWindowsIsRedrawnAtMostOnceAFrame) {
    OpenProcessDock();
    // Carries out the redraws left from opening the dock, so they are not counted below.
    FlushAutomaticDockRedraws();
    Helper spammer;
    ASSERT_TRUE(spammer.Start("Spam", {"PX_HELPER_SPAM=1"}));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(spammer.pid, "Spam"); }));
    // SIGUSR1 ends a program that has no handler for it, so it is sent only after the window shows
    // that the helper is up.
    kill(spammer.pid, SIGUSR1);
    UInt32 redrawsBefore = CountAutomaticDockRedraws();
    UInt32 ticksBefore = TickCount();
    // A hundred windows a second for a second, the dock following.
    PXTestWaitFor([] { return false; }, 1.0);
    // A tick is a sixtieth of a second, so about 60 pass and some 61 redraws are allowed, fewer
    // than the hundred windows. The extra one covers a redraw at the edge of the interval.
    EXPECT_LE(CountAutomaticDockRedraws() - redrawsBefore, TickCount() - ticksBefore + 1)
        << "at most one redraw a frame";
    ASSERT_TRUE(CheckDockHandle(gProcessDock));

    // A storm of quits and launches within one frame ends in one redraw.
    Helper steady;
    ASSERT_TRUE(steady.Start("Steady"));
    ASSERT_TRUE(PXTestWaitFor([&] { return SlotOf(steady.psn) >= 0; }));
    // Clears what the arrival of the steady helper left pending, so the count below belongs to the
    // storm alone.
    FlushAutomaticDockRedraws();
    redrawsBefore = CountAutomaticDockRedraws();
    constexpr int kStorm = 50;
    // Makes 100 changes without waiting in between. If each caused its own redraw, the count would
    // go far over the limit.
    for (int i = 0; i < kStorm; ++i) {
        ASSERT_EQ(noErr, RemoveProcessFromProcessDock(&steady.psn));
        ASSERT_EQ(noErr, AddProcessToProcessDock(&steady.psn));
    }
    // Taken after the loop, so the time the storm took does not raise the number of redraws
    // allowed.
    ticksBefore = TickCount();
    // Waits for the first redraw, which also shows that the changes were not lost. If it comes one
    // tick later, at most two may have been counted.
    EXPECT_TRUE(PXTestWaitFor([&] { return CountAutomaticDockRedraws() != redrawsBefore; }));
    EXPECT_LE(CountAutomaticDockRedraws() - redrawsBefore, TickCount() - ticksBefore + 1);

    spammer.Stop();
    EXPECT_TRUE(PXTestWaitFor([&] { return SlotOf(spammer.psn) < 0; }));
    EXPECT_GE(CountFilledSlots(gProcessDock), 1);
}

} // namespace
