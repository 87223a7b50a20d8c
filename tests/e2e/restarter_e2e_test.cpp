// The restarter, run from a private copy of the program's bundle: it waits
// while the program runs, starts it again once it has gone, and ends.
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kRestarterApp = "Pelorix Restarter.app";

// A bundle of its own, so that copies of the program other tests run from
// the build's bundle do not count as this one running. Executables are
// copied (a process knows its bundle from its real path); every other
// resource is a link to the build's.
fs::path MakePrivateBundle(const fs::path& where) {
    fs::path built(PX_BUNDLE_DIR), bundle = where / "Pelorix.app";
    fs::remove_all(where);
    fs::create_directories(bundle / "Contents" / "MacOS");
    fs::copy_file(built / "Contents" / "Info.plist", bundle / "Contents" / "Info.plist");
    fs::copy_file(built / "Contents" / "MacOS" / "Pelorix",
                  bundle / "Contents" / "MacOS" / "Pelorix");
    fs::create_directory_symlink(built / "Contents" / "Frameworks",
                                 bundle / "Contents" / "Frameworks");
    fs::path resources = bundle / "Contents" / "Resources";
    fs::create_directories(resources);
    for (const fs::directory_entry& entry :
         fs::directory_iterator(built / "Contents" / "Resources"))
        if (entry.path().filename() != kRestarterApp)
            fs::create_symlink(entry.path(), resources / entry.path().filename());
    fs::path restarter = resources / kRestarterApp / "Contents";
    fs::create_directories(restarter / "MacOS");
    fs::path builtRestarter = built / "Contents" / "Resources" / kRestarterApp / "Contents";
    fs::copy_file(builtRestarter / "Info.plist", restarter / "Info.plist");
    fs::copy_file(builtRestarter / "MacOS" / "Pelorix Restarter",
                  restarter / "MacOS" / "Pelorix Restarter");
    return bundle;
}

// Gone or only waiting to be reaped by someone else.
bool WaitGone(pid_t pid) {
    return PXTestWaitFor([&] { return PXProcessGone(pid); });
}

class RestarterE2ETest : public ::testing::Test {
protected:
    RestarterE2ETest() : home_("restarter") {
        bundle_ = MakePrivateBundle(fs::path(getenv("HOME")) / "restarter-bundle");
        home_.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                         "<key>AskedAboutVersionChecking</key><true/>");
    }
    std::string Program() const { return (bundle_ / "Contents" / "MacOS" / "Pelorix").string(); }
    std::string Restarter() const {
        return (bundle_ / "Contents" / "Resources" / kRestarterApp / "Contents" / "MacOS" /
                "Pelorix Restarter")
            .string();
    }
    // The copy the restarter started is the private bundle's program; it is
    // then asked to quit.
    void ExpectRestarted(pid_t before) {
        pid_t again = home_.WaitOtherReady(before);
        ASSERT_GT(again, 0) << "the program was not started again";
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(again) + "/exe").string(), Program());
        kill(again, SIGTERM);
        EXPECT_TRUE(WaitGone(again));
    }

    ProgramHome home_;
    fs::path bundle_;
};

} // namespace

TEST_F(RestarterE2ETest, WaitsForTheProgramToQuitThenStartsItOnce) {
    pid_t program = home_.Start(Program());
    ASSERT_TRUE(home_.WaitReady(program));
    pid_t restarter = home_.Start(Restarter());
    // Started while the program still runs, a second copy would find the
    // first one's lock and leave at once, so the restart below would fail.
    EXPECT_EQ(StopWith(program, SIGTERM), 0);
    EXPECT_EQ(WaitExit(restarter, 30), 0) << "the restarter did not end after one launch";
    ExpectRestarted(program);
}

TEST_F(RestarterE2ETest, StartsTheProgramAtOnceWhenItIsAlreadyGone) {
    pid_t restarter = home_.Start(Restarter());
    EXPECT_EQ(WaitExit(restarter, 30), 0);
    ExpectRestarted(0);
}
