// Start-up and quit items: the user's own scripts of each folder run in name
// order, a failing one stops the rest, and items or folders that others may
// change, links and documents are never run.
#include "model/ModelFixture.h"

#include "app/PXStartupQuitItems.h"
#include "foundation/PXFolders.h"
#include "platform/resources/Bundle.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Launches start-up and quit items from real folders under the user's scripts folder and judges
// the result by a log. Each script written by Script appends its name to that one log when it
// runs, so the text Ran reads back gives both which scripts ran and in what order. Clear removes
// both item folders and the log before and after a test, so nothing carries over to the next.
class StartupQuitItemsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFoldersResetCache();
        FSRef scripts;
        ASSERT_TRUE(GetScriptsFolder(&scripts));
        UInt8 path[4096];
        ASSERT_EQ(FSRefMakePath(&scripts, path, sizeof path), noErr);
        scripts_ = reinterpret_cast<char*>(path);
        log_ = scripts_ + "/ran.log";
        Clear();
    }
    void TearDown() override {
        Clear();
        ModelTest::TearDown();
    }
    void Clear() {
        std::string command =
            "rm -rf '" + scripts_ + "/Start-up Items' '" + scripts_ + "/Quit Items' '" + log_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string Folder(bool atStart) {
        std::string folder = scripts_ + (atStart ? "/Start-up Items" : "/Quit Items");
        // The result is not checked, so an existing folder is simply used again.
        mkdir(folder.c_str(), 0755);
        return folder;
    }
    // A script that writes its name to the log, then ends with status.
    void Script(const std::string& folder, const std::string& name, int status,
                mode_t mode = 0700) {
        std::string path = folder + "/" + name;
        // The name is logged before the exit, so a script that fails still shows up in the log.
        std::ofstream(path) << "#!/bin/sh\necho " << name << " >> '" << log_ << "'\nexit " << status
                            << "\n";
        // Sets the exact mode: bits given at creation would be cut by the umask, and 0727 needs
        // its write bits.
        chmod(path.c_str(), mode);
    }
    std::string Ran() {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string scripts_, log_;
};

} // namespace

TEST_F(StartupQuitItemsTest, TheUsersOwnScriptsRunInNameOrder) {
    EXPECT_EQ(LaunchStartupOrQuitItems(true), noErr) << "no folder: nothing runs";
    std::string start = Folder(true);
    EXPECT_EQ(LaunchStartupOrQuitItems(true), noErr) << "an empty folder runs nothing";

    Script(start, "b", 0);
    // Written after "b", so creation order cannot pass for name order.
    Script(start, "a", 0);
    Script(start, "c-others-may-write", 0, 0727);
    // Following this link would log "a" a second time.
    symlink((start + "/a").c_str(), (start + "/d-link").c_str());
    std::ofstream(start + "/e.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    chmod((start + "/e.desktop").c_str(), 0755);
    std::ofstream(start + "/f.txt") << "a document";
    EXPECT_EQ(LaunchStartupOrQuitItems(true), noErr);
    EXPECT_EQ(Ran(), "a\nb\n");

    Script(Folder(false), "quit", 0);
    EXPECT_EQ(LaunchStartupOrQuitItems(false), noErr);
    // The log was not cleared, so "quit" follows the earlier lines; a repeated "a" would mean the
    // start-up folder ran again.
    EXPECT_EQ(Ran(), "a\nb\nquit\n");
}

TEST_F(StartupQuitItemsTest, AFailingScriptStopsTheRestAndOpenFoldersRunNothing) {
    std::string start = Folder(true);
    Script(start, "a", 0);
    Script(start, "b", 3);
    Script(start, "c", 0);
    EXPECT_NE(LaunchStartupOrQuitItems(true), noErr);
    EXPECT_EQ(Ran(), "a\nb\n");
    EXPECT_EQ(alerts_, 1) << "the failure is explained once";

    // A folder others may write into could hold anyone's scripts.
    unlink(log_.c_str());
    chmod(start.c_str(), 0777);
    EXPECT_EQ(LaunchStartupOrQuitItems(true), noErr);
    // The log was removed before this launch and a missing file reads as empty, so not even "a"
    // ran.
    EXPECT_EQ(Ran(), "");
}
