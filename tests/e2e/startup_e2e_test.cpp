// The real program, started from its bundle under the test display with a
// home of its own: it makes its folders and preferences, runs its loop,
// saves on SIGTERM and SIGINT and ends with 0, loads what it saved on the
// next start, and keeps one running copy.
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "support/PlistFiles.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

SInt64 NumberValue(CFDictionaryRef dict, CFStringRef key) {
    CFTypeRef value = dict ? CFDictionaryGetValue(dict, key) : nullptr;
    SInt64 n = -1;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(value), kCFNumberSInt64Type, &n);
    return n;
}

CFIndex DocksListCount(CFDictionaryRef prefs) {
    CFTypeRef docks = prefs ? CFDictionaryGetValue(prefs, CFSTR("Docks")) : nullptr;
    return docks && CFGetTypeID(docks) == CFArrayGetTypeID() ? CFArrayGetCount(CFArrayRef(docks))
                                                             : 0;
}

// The first run's import and question are behind this account.
const char* kFirstRunDone = "<key>HaveImportedAppleDock</key><true/>"
                            "<key>AskedAboutVersionChecking</key><true/>";

} // namespace

TEST(StartupE2ETest, StoredPreferencesAreLoadedAndSavedBackAtEachQuit) {
    ProgramHome home("stored");
    home.WritePrefs(std::string(kFirstRunDone) +
                    "<key>DockFontSize</key><integer>13</integer>"
                    "<key>NumberOfRecentItems</key><integer>5</integer>");
    for (int signal : {SIGTERM, SIGINT}) {
        pid_t pid = home.Start();
        ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";
        for (fs::path folder :
             {home.Config() / "pelorix" / "Docks", home.Data() / "pelorix" / "Support" / "Textures",
              home.Data() / "pelorix" / "Support" / "Sounds",
              home.Data() / "pelorix" / "Support" / "Scripts",
              home.Data() / "pelorix" / "Support" / "Stationery",
              home.Data() / "pelorix" / "Themes"})
            EXPECT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(StopWith(pid, signal), 0) << "signal " << signal;
        CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
        ASSERT_NE(prefs, nullptr) << "the preferences were saved";
        EXPECT_EQ(NumberValue(prefs, CFSTR("DockFontSize")), 13);
        EXPECT_EQ(NumberValue(prefs, CFSTR("NumberOfRecentItems")), 5);
        EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("TriedToImportOldPrefs")))
            << "a key only the program writes: the file is its own save";
        EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("HaveImportedAppleDock")));
    }
}

TEST(StartupE2ETest, ASecondStartBringsTheFirstForwardAndEnds) {
    ProgramHome home("second");
    home.WritePrefs(kFirstRunDone);
    pid_t first = home.Start();
    ASSERT_TRUE(home.WaitReady(first));
    pid_t second = home.Start();
    EXPECT_EQ(WaitExit(second, 15), 0);
    EXPECT_EQ(kill(first, 0), 0) << "the first copy goes on running";
    std::ifstream lock(home.Lock());
    std::string pidLine;
    std::getline(lock, pidLine);
    EXPECT_EQ(pidLine, std::to_string(first)) << "the lock stays the first copy's";
    EXPECT_EQ(StopWith(first, SIGTERM), 0);
}

TEST(StartupE2ETest, AnEmptyHomeGetsItsFirstDockAndLoadsItAgain) {
    ProgramHome home("fresh");
    pid_t pid = home.Start();
    // The first run asks once whether to look for new versions; Return
    // takes the default answer, the weekly check.
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Pelorix"); }))
        << "the version-check question is shown";
    ASSERT_TRUE(PXTestPressReturnIn(pid, "Pelorix"));
    ASSERT_TRUE(home.WaitReady(pid));
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Dock"); }))
        << "the first run's dock is on screen";
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
    CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("HaveImportedAppleDock")));
    EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("AskedAboutVersionChecking")));
    EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("AutomaticallyCheckForNewVersions")));
    EXPECT_EQ(DocksListCount(prefs), 1) << "the first run's dock is open at quit";
    size_t dockFiles = 0;
    for (const auto& entry : fs::directory_iterator(home.Config() / "pelorix" / "Docks"))
        dockFiles += entry.path().extension() == ".px5d";
    EXPECT_EQ(dockFiles, 1u);

    pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid));
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Dock"); }));
    EXPECT_EQ(StopWith(pid, SIGINT), 0);
    prefs.reset(PXTestReadDictionary(home.Prefs()));
    EXPECT_EQ(DocksListCount(prefs), 1) << "the same dock was opened again, not a new one";
}

TEST(StartupE2ETest, ADockFileOfTheDocksListIsOpenedAndKeepsWhatItHolds) {
    ProgramHome home("listed");
    fs::path dockFile = home.Config() / "pelorix" / "Docks" / "Mine.px5d";
    fs::create_directories(dockFile.parent_path());
    std::ofstream(dockFile)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Name</key><string>Mine</string>"
           "<key>HorizontalSlots</key><integer>3</integer>"
           "<key>VerticalSlots</key><integer>1</integer>"
           "<key>SettingOfALaterVersion</key><string>kept</string>"
           "<key>Layers</key><array><dict><key>Slots</key><array/></dict></array>"
           "</dict></plist>\n";
    home.WritePrefs(std::string(kFirstRunDone) + "<key>Docks</key><array><string>file://" +
                    dockFile.string() + "</string></array>");
    pid_t pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid));
    EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Mine"); }))
        << "the listed dock is on screen";
    // A start types no key, reads no keymap or icon family and exports no
    // global menu (no registrar runs here): their libraries stay unloaded.
    for (const char* library :
         {"libXtst.so", "libxkbcommon-x11.so", "libicns.so", "libdbusmenu-glib.so"})
        EXPECT_FALSE(PXTestLibraryMapped(library, pid)) << library << " is loaded at start";
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
    const CFRef<CFDictionaryRef> dock(PXTestReadDictionary(dockFile));
    ASSERT_NE(dock, nullptr) << "the dock file is whole";
    CFTypeRef kept = CFDictionaryGetValue(dock, CFSTR("SettingOfALaterVersion"));
    EXPECT_TRUE(kept && CFEqual(kept, CFSTR("kept")));
    CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
    EXPECT_EQ(DocksListCount(prefs), 1);
}

// The first run's question about new versions may be left for later: Escape,
// or the end of the session while it waits, leaves it unanswered. The
// program then goes on (or quits within a few seconds, saving as every quit
// does), and the question comes again at the next start.
TEST(StartupE2ETest, TheVersionQuestionLeftUnansweredIsAskedAgainAtTheNextStart) {
    constexpr double kFewSeconds = 5;
    const struct {
        const char* name;
        bool escape; // else the session ends while the question waits
    } kCases[] = {{"Escape", true}, {"SIGTERM", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgramHome home(std::string("unanswered-") + c.name);
        pid_t pid = home.Start();
        ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Pelorix"); }))
            << "the version-check question is shown";
        if (c.escape) {
            ASSERT_TRUE(PXTestPressKeyIn(pid, "Pelorix", "Escape"));
            ASSERT_TRUE(home.WaitReady(pid)) << "loading goes on past the question";
            EXPECT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Dock"); }));
        }
        EXPECT_EQ(StopWith(pid, SIGTERM, kFewSeconds), 0);
        CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
        ASSERT_NE(prefs, nullptr) << "the preferences were saved";
        EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("TriedToImportOldPrefs")));
        EXPECT_FALSE(PXTestBoolValue(prefs, CFSTR("AskedAboutVersionChecking")));
        EXPECT_EQ(DocksListCount(prefs), 1) << "the first run's dock was saved";

        pid = home.Start();
        ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Pelorix"); }))
            << "the question comes again";
        ASSERT_TRUE(PXTestPressReturnIn(pid, "Pelorix"));
        ASSERT_TRUE(home.WaitReady(pid));
        EXPECT_EQ(StopWith(pid, SIGTERM), 0);
        prefs.reset(PXTestReadDictionary(home.Prefs()));
        EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("AskedAboutVersionChecking")));
        EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("AutomaticallyCheckForNewVersions")));
    }
}

// Another alert of the start (the offer to take over an earlier product's
// preferences) waiting for an answer does not keep the end of the session
// from quitting the program.
TEST(StartupE2ETest, TheEndOfTheSessionQuitsWhileAnAlertWaits) {
    ProgramHome home("alert-waits");
    home.WritePrefs(kFirstRunDone);
    std::ofstream(home.Config() / "Stowline Preferences") << "earlier";
    pid_t pid = home.Start();
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(pid, "Pelorix"); }))
        << "the offer is shown";
    EXPECT_EQ(StopWith(pid, SIGTERM, 5), 0);
    CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("TriedToImportOldPrefs"))) << "saved by the quit";
}
