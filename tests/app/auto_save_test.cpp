// Automatic saving: nothing before the due tick or when switched off, a failed save told once and
// tried again after a growing pause, and the telling starting over once a
// save has succeeded.
#include "model/ModelFixture.h"

#include "app/PXAutoSave.h"
#include "foundation/PXFolders.h"
#include "model/PXDockFiles.h"
#include "platform/events/Events.h"
#include "platform/resources/Bundle.h"
#include "settings/PXPrefs.h"

#include <cerrno>

namespace {

constexpr SInt32 kFifteenMinutes = 54000;
constexpr SInt32 kFirstPause = 3600;

class AutoSaveTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFoldersResetCache();
        oldSetting_ = gPrefs.SaveAutomatically;
        gPrefs.SaveAutomatically = 1; // every fifteen minutes
        start_ = SInt32(TickCount());
        ASSERT_EQ(ScheduleAutoSave(), noErr);
    }
    void TearDown() override {
        PXFilesClearFaults();
        gPrefs.SaveAutomatically = oldSetting_;
        ScheduleAutoSave();
        ModelTest::TearDown();
    }
    // A dirty dock whose next save fails while writing.
    DockHandle FailingDock() {
        DockHandle dock = MakeDock(1, 1, 1);
        Fill(dock, 0, 0, 1, "item");
        (*dock)->dirty = true;
        return dock;
    }
    // A try at the given tick after scheduling; whether it wrote the dock.
    bool TryAt(DockHandle dock, SInt32 after, bool fail) {
        if (fail)
            PXFilesInjectFault(kPXFaultWrite, EIO);
        AutoSaveIfDue(start_ + after);
        PXFilesClearFaults();
        return !(*dock)->dirty;
    }

    UInt8 oldSetting_ = 0;
    SInt32 start_ = 0;
};

} // namespace

TEST_F(AutoSaveTest, AFailingSaveIsToldOnceAndTriedAgainLaterEachTime) {
    DockHandle dock = FailingDock();
    EXPECT_FALSE(TryAt(dock, kFifteenMinutes - 1, false)) << "not due yet";
    EXPECT_EQ(alerts_, 0);

    SInt32 at = kFifteenMinutes + 1;
    EXPECT_FALSE(TryAt(dock, at, true));
    EXPECT_EQ(alerts_, 1) << "the first failure is told";
    // The passes right after it leave the dock alone: no alert on each.
    EXPECT_FALSE(TryAt(dock, at + 10, false));
    EXPECT_FALSE(TryAt(dock, at + kFirstPause - 1, false));
    // After the pause it tries again, fails quietly, and waits twice as long.
    at += kFirstPause + 1;
    EXPECT_FALSE(TryAt(dock, at, true));
    EXPECT_EQ(alerts_, 1) << "the same run of failures is not told again";
    EXPECT_FALSE(TryAt(dock, at + kFirstPause + 1, false)) << "the pause doubled";
    at += 2 * kFirstPause + 1;
    EXPECT_TRUE(TryAt(dock, at, false)) << "saved once the disk works";
    EXPECT_EQ(alerts_, 1);

    // Back on the schedule; a new failure is a new run, told again.
    (*dock)->dirty = true;
    EXPECT_FALSE(TryAt(dock, at + kFirstPause + 1, false)) << "next due in fifteen minutes";
    EXPECT_FALSE(TryAt(dock, at + kFifteenMinutes + 1, true));
    EXPECT_EQ(alerts_, 2);
}

TEST_F(AutoSaveTest, NeverSavesNothingAndAChangedSettingStartsTheWaitAgain) {
    DockHandle dock = FailingDock();
    gPrefs.SaveAutomatically = 0;
    ASSERT_EQ(ScheduleAutoSave(), noErr);
    EXPECT_FALSE(TryAt(dock, kFifteenMinutes * 100, false));

    gPrefs.SaveAutomatically = 1;
    ASSERT_EQ(ScheduleAutoSave(), noErr);
    start_ = SInt32(TickCount());
    EXPECT_FALSE(TryAt(dock, kFifteenMinutes / 2, false));
    EXPECT_TRUE(TryAt(dock, kFifteenMinutes + 1, false));
    EXPECT_EQ(alerts_, 0);
}
