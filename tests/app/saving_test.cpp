// Automatic saving (nothing before the due tick or when switched off, a
// failed save told once and tried again after a growing pause, the telling
// starting over once a save has succeeded) and quitting with a dock that
// cannot be saved.
#include "model/ModelFixture.h"

#include "app/DockApp.h"
#include "app/PXAutoSave.h"
#include "foundation/PXFolders.h"
#include "model/PXDockFiles.h"
#include "platform/events/Events.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

constexpr SInt32 kFifteenMinutes = 54000;
constexpr SInt32 kFirstPause = 3600;

class SavingTest : public ModelTest {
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

TEST_F(SavingTest, AFailingSaveIsToldOnceAndTriedAgainLaterEachTime) {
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

TEST_F(SavingTest, NeverSavesNothingAndAChangedSettingStartsTheWaitAgain) {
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

// Quitting saves every dock; one that cannot be saved is told about, and
// then the user chooses to stay (the default) or quit without it.
TEST_F(SavingTest, ADockThatCannotBeSavedMayBeLeftBehindOnQuit) {
    struct Asked {
        DialogItemIndex answer;
        std::vector<std::string> messages;
    } asked;
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
            auto* a = static_cast<Asked*>(context);
            a->messages.push_back(request.message);
            return a->messages.size() == 1 ? 1 : a->answer; // the save alert, then the question
        },
        &asked);
    DockHandle dock = FailingDock();
    TPelorixApp app;
    for (DialogItemIndex answer : {kAlertStdAlertOKButton, kAlertStdAlertOtherButton}) {
        asked = {answer, {}};
        PXFilesInjectFault(kPXFaultWrite, EIO);
        bool quits = app.AttemptQuitSelf(FourCC("ask "));
        PXFilesClearFaults();
        ASSERT_EQ(asked.messages.size(), 2u);
        EXPECT_NE(asked.messages[1].find("could not be saved"), std::string::npos);
        EXPECT_EQ(quits, answer == kAlertStdAlertOtherButton);
        EXPECT_TRUE((*dock)->dirty) << "nothing is claimed saved";
    }
    asked = {kAlertStdAlertOKButton, {}};
    EXPECT_TRUE(app.AttemptQuitSelf(FourCC("ask ")));
    EXPECT_TRUE(asked.messages.empty()) << "a dock that saves asks nothing";
}

// At the end of the session nobody is left to ask: a dock that cannot be
// saved keeps what its file last held, and the program quits. The end stays
// for the rest of the process, so it comes in a process of its own.
TEST_F(SavingTest, AtTheEndOfTheSessionADockThatCannotBeSavedDoesNotKeepTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DockHandle dock = FailingDock();
    EXPECT_EXIT(
        {
            TPelorixApp app;
            PXCancelModalDialogs();
            PXFilesInjectFault(kPXFaultWrite, EIO);
            const bool quits = app.AttemptQuitSelf(FourCC("ask "));
            PXFilesClearFaults();
            _exit(quits && (*dock)->dirty ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
