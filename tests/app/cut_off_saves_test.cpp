// Saves cut off at any moment: a process saving a dock and the preferences
// over and over is killed, and after the next start's cleanup the files are
// whole and no temporary file is left; the cleanup passes over temporaries a
// running save holds and files of any other name; a start on an account with
// no configuration folder saves its preferences.
#include "model/ModelFixture.h"

#include "foundation/PXFolders.h"
#include "foundation/PXPlistFiles.h"
#include "model/PXDockFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/files/FileBytes.h"
#include "platform/resources/Bundle.h"
#include "settings/PXPrefs.h"
#include "support/FolderItems.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

const char* const kDomainFile = "example.orrinworks.pelorix.plist";

std::set<std::string> Items(const std::string& folder) {
    return FolderItems(folder);
}

int CountTemporaries(const std::string& folder) {
    int n = 0;
    for (const std::string& name : Items(folder))
        n += name.rfind(kPXSaveTemporaryPrefix, 0) == 0;
    return n;
}

// The stored dictionary's value for key as text ("?" when the file is not
// a whole dictionary or has no such string or number).
std::string StoredValue(const std::string& path, CFStringRef key) {
    OSErr status = noErr;
    CFRef<CFPropertyListRef> list(PXCreatePropertyListFromFile(path, 1 << 24, &status));
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return "?";
    CFTypeRef value = CFDictionaryGetValue(CFDictionaryRef(list.get()), key);
    char text[256] = "?";
    SInt32 number = 0;
    if (value && CFGetTypeID(value) == CFStringGetTypeID())
        CFStringGetCString(CFStringRef(value), text, sizeof text, kCFStringEncodingUTF8);
    else if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
             CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &number))
        snprintf(text, sizeof text, "%d", int(number));
    return text;
}

void Rename(DockHandle dock, const char* name) {
    CFResetField((*dock)->name, CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
}

// Stops the child and, when the moment matters, looks whether it is the one
// wanted; if not, lets the child run on a little and looks again.
template <typename Moment> bool StopChildWhen(pid_t child, Moment moment, bool wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (kill(child, SIGSTOP) != 0)
            return false;
        int status = 0;
        if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status))
            return false;
        if (!wanted || moment())
            return true;
        kill(child, SIGCONT);
        std::this_thread::yield();
    }
    return false;
}

class CutOffSaves : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        char pattern[] = "/tmp/pelorix-cut-off.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        if (const char* old = getenv("XDG_CONFIG_HOME"))
            oldConfig_ = old;
        // A fresh account: not even the configuration folder exists.
        config_ = root_ + "/home/.config";
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        prefsDir_ = config_ + "/pelorix";
        PXFoldersResetCache();
        PXPreferencesForgetCache();
        ASSERT_EQ(SetDefaultPreferences(), noErr);
    }
    void TearDown() override {
        ReleasePreferences();
        ModelTest::TearDown();
        PXPreferencesForgetCache();
        PXFoldersResetCache();
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string DocksDir() {
        FSRef docks;
        UInt8 path[4096] = {};
        EXPECT_TRUE(GetDocksFolder(&docks));
        EXPECT_EQ(FSRefMakePath(&docks, path, sizeof path), noErr);
        return reinterpret_cast<char*>(path);
    }

    std::string root_, oldConfig_, config_, prefsDir_;
};

TEST_F(CutOffSaves, AFreshAccountSavesItsPreferences) {
    struct stat st;
    ASSERT_NE(stat(config_.c_str(), &st), 0);
    gPrefs.DockFontSize = 12;
    EXPECT_EQ(SavePreferences(), noErr);
    EXPECT_EQ(alerts_, 0);
    EXPECT_EQ(StoredValue(prefsDir_ + "/" + kDomainFile, CFSTR("DockFontSize")), "12");
}

// A child saves one dock and the preferences over and over and is killed at
// many moments; each time the next start's cleanup leaves exactly the dock
// file and the preferences, each whole, in one of the states the child wrote.
TEST_F(CutOffSaves, KilledSavesLeaveWholeFilesAndNoTemporaryAfterTheNextStart) {
    const std::string docks = DocksDir();
    DockHandle dock = MakeDock(2, 1, 1);
    Rename(dock, "Survivor");
    Fill(dock, 0, 0, 1, "item");
    (*dock)->dirty = true;
    Boolean saved = false;
    ASSERT_EQ(SaveDock(dock, &saved), noErr);
    ASSERT_TRUE(saved);
    gPrefs.DockFontSize = 10;
    ASSERT_EQ(SavePreferences(), noErr);
    const std::string dockPath = docks + "/Survivor.px5d";
    const std::string prefsPath = prefsDir_ + "/" + kDomainFile;

    const int kRounds = 24;
    int leftBehind = 0; // temporaries found before the cleanup ran
    for (int round = 0; round < kRounds; round++) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { _exit(3); },
                                nullptr);
            for (int i = 0;; i++) {
                Rename(dock, i % 2 ? "Survivor" : "Survivor again");
                (*dock)->dirty = true;
                gPrefs.DockFontSize = SInt16(10 + i % 2);
                Boolean ok = false;
                if (SaveDock(dock, &ok) != noErr || !ok || SavePreferences() != noErr)
                    _exit(2);
                if (i == 0 && write(ready[1], "r", 1) != 1)
                    _exit(4);
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the saving child never got going";
        close(ready[0]);
        // Each round picks its moment: while a dock save's temporary exists,
        // while a preferences save's temporary exists, or wherever the child
        // happens to be once it has saved.
        const std::string& folder = round % 3 == 0 ? docks : prefsDir_;
        const bool wantTemporary = round % 3 != 2;
        ASSERT_TRUE(StopChildWhen(
            child, [&] { return CountTemporaries(folder) > 0; }, wantTemporary))
            << "round " << round << ": no save was ever caught half-way";
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;
        leftBehind += CountTemporaries(docks) + CountTemporaries(prefsDir_);

        RemoveStaleSaveTemporaries(); // what the next start does
        EXPECT_EQ(Items(docks), std::set<std::string>{"Survivor.px5d"}) << "round " << round;
        EXPECT_EQ(Items(prefsDir_), (std::set<std::string>{"Docks", kDomainFile}))
            << "round " << round;
        const std::string name = StoredValue(dockPath, CFSTR("Name"));
        EXPECT_TRUE(name == "Survivor" || name == "Survivor again") << round << ": " << name;
        const std::string size = StoredValue(prefsPath, CFSTR("DockFontSize"));
        EXPECT_TRUE(size == "10" || size == "11") << round << ": " << size;
        // The child's saves put new files in the dock's place: bind it again,
        // as the next start would open it.
        FSRef file;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dockPath.c_str()), &file, nullptr),
                  noErr);
        ASSERT_EQ(SetDockFile(dock, &file), noErr);
    }
    // Two rounds in three cut a save off half-way, so the cleanup had work.
    EXPECT_GE(leftBehind, kRounds * 2 / 3);
}

// The cleanup removes only temporaries no running save holds; files of the
// old hexadecimal naming may be real docks and stay, as does everything else.
TEST_F(CutOffSaves, TheCleanupPassesOverHeldTemporariesAndOtherFiles) {
    const std::string docks = DocksDir();
    const std::set<std::string> others = {"0A1B2C3D", "0A1B2C3E.px5d", "My Dock.px5d",
                                          ".pelorix-saved-notes", ".hidden"};
    for (const std::string& name : others)
        std::ofstream(docks + "/" + name) << "keep";
    const std::string stale = docks + "/" kPXSaveTemporaryPrefix "stale";
    const std::string held = docks + "/" kPXSaveTemporaryPrefix "held";
    std::ofstream(stale) << "partial";
    std::ofstream(held) << "in progress";
    mkdir((docks + "/" kPXSaveTemporaryPrefix "folder").c_str(), 0700);
    {
        PXSaveLocks running; // a save in progress (here or in another process)
        ASSERT_TRUE(running.Hold(held));
        RemoveStaleSaveTemporaries();
        std::set<std::string> expected = others;
        expected.insert({kPXSaveTemporaryPrefix "held", kPXSaveTemporaryPrefix "folder"});
        EXPECT_EQ(Items(docks), expected);
    }
    RemoveStaleSaveTemporaries(); // the save has ended without finishing
    std::set<std::string> expected = others;
    expected.insert(kPXSaveTemporaryPrefix "folder");
    EXPECT_EQ(Items(docks), expected);
}

} // namespace
