// Count badges as the user meets them: the user's badge script for an
// application reports its count while that application runs; the helper
// that the real program starts runs it on its schedule, and the program
// draws the count on the application's item in a dock and says it in the
// item's name on the accessibility bus. A count of 0 takes the badge away.
#include "../model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/AccessibleWindows.h"
#include "support/HelperWindowProgram.h"
#include "support/ProgramDocks.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <atspi/atspi.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDockName = "Badge dock";
// The application's desktop entry names it; its window is matched to the
// entry by its class.
const char* const kApplicationId = "org.example.Counter";
const char* const kApplicationClass = "PelorixCounter";

// The badge is a red disc: how many of the dock window's pixels are that red
// tells whether it is drawn (the application's own icon has none such).
constexpr int kBadgeRedPixels = 30;

int RedPixels(unsigned long xid) {
    PXXWindowInfo info{};
    if (!PXQueryXWindow(xid, &info))
        return -1;
    PXSyncDisplay();
    int red = 0;
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            UInt32 rgb = 0;
            if (PXReadXWindowPixel(xid, x, y, &rgb) && (rgb >> 16 & 0xFF) > 180 &&
                (rgb >> 8 & 0xFF) < 100 && (rgb & 0xFF) < 100)
                ++red;
        }
    return red;
}

class BadgesE2ETest : public ModelTest {};

TEST_F(BadgesE2ETest, ABadgeScriptsCountIsDrawnOnItsApplicationsItemAndSpoken) {
    // Running applications are known by their windows, which a window
    // manager lists.
    PXTestWindowManager windowManager;
    ASSERT_TRUE(windowManager.Start());
    ASSERT_GE(atspi_init(), 0);
    ProgramHome home("badges");

    // The application: a desktop entry of the user's and a window program.
    const fs::path entry =
        home.Data() / "applications" / (std::string(kApplicationId) + ".desktop");
    WriteText(entry, "[Desktop Entry]\nType=Application\nName=Counter\nExec=" + PXTestExecutable() +
                         "\nStartupWMClass=" + kApplicationClass + "\n");
    // The user's badge script for it prints what the test puts in a file.
    const fs::path count = home.Data() / "count";
    WriteText(count, "42\n");
    const fs::path scripts = home.Data() / "pelorix" / "Badge Scripts";
    const fs::path script = scripts / (std::string(kApplicationId) + ".sh");
    WriteText(script, "#!/bin/sh\ncat '" + count.string() + "'\n");
    for (const fs::path& folder : {home.Data(), home.Data() / "pelorix", scripts})
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);

    // A dock holding the application, its names hidden so that only the
    // icon changes, and counts said in the item names; badges checked
    // every second.
    CFRef<CFMutableDictionaryRef> dock(NewDictionary());
    Put(dock, "Name", Text(kDockName));
    const SInt32 one = 1;
    Put(dock, "HorizontalSlots", CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    Put(dock, "VerticalSlots", CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    Put(dock, "ShowName", CFRetain(kCFBooleanFalse));
    Put(dock, "ShowCountInItemNames", CFRetain(kCFBooleanTrue));
    CFMutableArrayRef layers = NewArray();
    const CFRef<CFMutableDictionaryRef> layer(
        Layer("Apps", {FileItemDictionary(entry.string(), CFSTR("????"), CFSTR("APPL"))}));
    CFArrayAppendValue(layers, layer);
    Put(dock, "Layers", layers);
    ASSERT_TRUE(WriteDockOpenedAtStart(
        home, dock, "Badges.px5d",
        "<key>UpdateApplicationIcons</key><string>CheckEverySecond</string>"));

    setenv("NO_AT_BRIDGE", "0", 1);
    const pid_t pid = home.Start();
    ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";
    AtspiAccessible* frame = nullptr;
    ASSERT_TRUE(PXTestWaitFor([&] { return (frame = FindWindow(pid, kDockName)); }))
        << "the dock window is not on the accessibility bus";
    unsigned long xid = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return (xid = PXTestFindShownWindow(pid, kDockName)); }));
    ASSERT_TRUE(PXToolkitInit());

    const pid_t application = PXSpawnQuietly(
        {PXTestExecutable()}, {std::string(PXHelperWindowVariable()) + "=Counter window",
                               std::string("PX_HELPER_CLASS=") + kApplicationClass});
    ASSERT_GT(application, 0);

    // The count arrives while the application runs.
    std::vector<std::string> names;
    int red = 0;
    const auto shows = [&](const std::vector<std::string>& expected, bool badge) {
        return PXTestWaitFor([&] {
            return (names = NamesOf(SeeChildren(frame))) == expected &&
                   ((red = RedPixels(xid)) >= kBadgeRedPixels) == badge;
        });
    };
    EXPECT_TRUE(shows({"Counter (42)"}, true)) << testing::PrintToString(names) << " " << red;

    // A count of 0 takes the badge away; another count draws it again.
    WriteText(count, "0\n");
    EXPECT_TRUE(shows({"Counter"}, false)) << testing::PrintToString(names) << " " << red;
    WriteText(count, "7\n");
    EXPECT_TRUE(shows({"Counter (7)"}, true)) << testing::PrintToString(names) << " " << red;

    // The badge goes with its application.
    kill(application, SIGTERM);
    waitpid(application, nullptr, 0);
    EXPECT_TRUE(shows({"Counter"}, false)) << testing::PrintToString(names) << " " << red;
    g_object_unref(frame);
    EXPECT_EQ(StopWith(pid, SIGTERM), 0);
}

} // namespace
