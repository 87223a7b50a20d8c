// The real program copying a folder that a user dropped onto a folder item of
// its dock: no partial copy ever stands under the folder's name, and the end
// of the session stops the copy, waits for what it made to go and then quits
// within a few seconds.
#include "../model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "support/AccessibleWindows.h"
#include "support/FileDrags.h"
#include "support/HeldUpFolder.h"
#include "support/ProgramDocks.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDockName = "Transfer dock";
constexpr char kStopping[] = "Stopping\u2026";
constexpr char kCopiesWindow[] = "Copies and Moves";
// How deep the rows' texts lie below the copies window.
constexpr int kRowDepth = 8;

class FileTransfersE2ETest : public ModelTest {};

TEST_F(FileTransfersE2ETest, TheEndOfTheSessionStopsACopyAndQuitsOnceWhatItMadeHasGone) {
    PXTestWindowManager windowManager;
    ASSERT_TRUE(windowManager.Start());
    ProgramHome home("transfers");
    const fs::path inbox = home.Data() / "Inbox";
    fs::create_directories(inbox);
    PXHeldUpFolder photos;
    ASSERT_TRUE(photos.Make(inbox));

    CFRef<CFMutableDictionaryRef> dock(GridDock(
        kDockName, 1, 1,
        {Layer("Only", {FileItemDictionary(inbox.string(), CFSTR("MACS"), CFSTR("fold"))})}));
    PutNumber(dock, "IconSize", 64);
    // No dock of running applications lies over this one: it opens in the
    // same corner and, above it, would take the drop.
    ASSERT_TRUE(WriteDockOpenedAtStart(home, dock, "Transfers.px5d",
                                       "<key>ProcessDockVisible</key><false/>"));

    setenv("NO_AT_BRIDGE", "0", 1);
    const pid_t pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";
    unsigned long dockWindow = 0;
    ASSERT_TRUE(
        PXTestWaitFor([&] { return (dockWindow = PXTestFindShownWindow(pid, kDockName)); }));

    PXFileDragSource source(photos.Photos(), home.Data() / "source.out");
    ASSERT_TRUE(source.Shown());
    ASSERT_TRUE(source.DragOnto(dockWindow));
    EXPECT_TRUE(PXTestWaitFor([&] { return source.Ended(); }));
    // The copy has the first file through and waits on the second.
    EXPECT_TRUE(PXTestWaitFor([&] {
        std::error_code e;
        for (const std::string& name : PXTestOtherNames(inbox, {}))
            if (fs::file_size(inbox / name / "a.bin", e) == photos.bytes.size())
                return true;
        return false;
    })) << "the copy did not start";
    EXPECT_FALSE(fs::exists(inbox / "Photos")) << "the half-made copy has the folder's name";

    kill(pid, SIGTERM);
    // The copy is asked to stop; it can stop once the test lets go of the file.
    EXPECT_TRUE(PXTestWaitFor([&] {
        AtspiAccessible* window = FindWindow(pid, kCopiesWindow);
        AtspiAccessible* stopping = window ? FindNamed(window, kStopping, kRowDepth) : nullptr;
        for (AtspiAccessible* a : {window, stopping})
            if (a)
                g_object_unref(a);
        return stopping != nullptr;
    })) << "the quit did not stop the copy";
    photos.LetGo();
    EXPECT_EQ(WaitExit(pid, 5), 0);
    EXPECT_EQ(PXTestOtherNames(inbox, {}), std::vector<std::string>{})
        << "nothing of the copy is left";
    EXPECT_EQ(fs::file_size(photos.Photos() / "a.bin"), photos.bytes.size());
}

} // namespace
