// Steps of the idle pass: a label picked in the menu bar reaching the front
// dock's selection, the program going to the back or coming to the front,
// and the trash items following the trash as it fills and empties.
#include "../items/SlotFixture.h"
#include "app/DockApp.h"
#include "app/PXIdleTask.h"
#include "app/PXTrashState.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXTrash.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/files/FolderWatch.h"
#include "scripting/PXScriptClasses.h"
#include "settings/PXDesktopTrash.h"
#include "support/TestEnvironment.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const SlotPosition kFirst = MakeSlotPosition(0, 0);
const SlotPosition kSecond = MakeSlotPosition(0, 1);

class IdleStepsTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        startupFinished_ = gStartupFinished;
        inBackground_ = gInBackground;
        trashFull_ = gTrashHasFiles;
        gStartupFinished = true;
    }
    void TearDown() override {
        StopFollowingTrash();
        gNeedTrashState = false;
        gStartupFinished = startupFinished_;
        gInBackground = inBackground_;
        gTrashHasFiles = trashFull_;
        gPrefs.UnselectItemsInBackground = saved_.UnselectItemsInBackground;
        gPrefs.ShowNumberOfItemsInDesktopTrash = saved_.ShowNumberOfItemsInDesktopTrash;
        for (IconRef icon : held_)
            ReleaseIconRef(icon);
        SlotTest::TearDown();
    }

    // Two items, the first selected.
    DockHandle DockWithSelection() {
        DockHandle dock = MakeSlotDock(2, 1);
        PutItem(dock, 0, 0, "Notes");
        PutItem(dock, 0, 1, "Letters");
        EXPECT_EQ(SelectSlot(dock, kFirst, 1, false, false, false), noErr);
        return dock;
    }

    static UInt8 LabelOf(DockHandle dock, SlotPosition position) {
        UInt8 label = 0;
        Boolean stationery = false;
        EXPECT_EQ(GetSlotLabel(dock, position, 1, &label, &stationery), noErr);
        return label;
    }

    static void Pass() {
        EventRecord nothing = {};
        IdleTask(nothing);
    }

    static void Pick(DockHandle dock, UInt8 label) {
        gPickedLabel = label;
        gLabelPickDock = dock;
        gLabelPickRequested = true;
    }

    static std::string TrashFolder() {
        FSRef trash;
        UInt8 path[4096];
        if (FSFindFolder(kUserDomain, kTrashFolderType, kCreateFolder, &trash) != noErr ||
            FSRefMakePath(&trash, path, sizeof path) != noErr)
            return "";
        return reinterpret_cast<const char*>(path);
    }

    IconRef TrashIcon(OSType code) {
        IconRef icon = nullptr;
        EXPECT_EQ(AcquireTrashIcon(code, &icon), noErr);
        held_.push_back(icon);
        return icon;
    }

    // Idle passes until the trash counts as full or empty.
    // A dock of one trash item over the test's empty trash, whose state the
    // idle steps now need; its folder in trash.
    void MakeTrashDock(std::string* trash, DockHandle* dock) {
        *trash = TrashFolder();
        ASSERT_FALSE(trash->empty());
        ASSERT_EQ(CountFilesInTrash(), 0u) << "the test's trash starts empty";
        gPrefs.ShowNumberOfItemsInDesktopTrash = false;
        gTrashHasFiles = false;
        *dock = MakeSlotDock(1, 1);
        PutItem(*dock, 0, 0, "Trash")->trashItem = 1;
        ASSERT_EQ(UpdateNeedTrashState(), noErr);
    }

    static bool ServedUntil(bool full) {
        return PXTestWaitFor([&] {
            EXPECT_EQ(ServeTrashState(TickCount()), noErr);
            return gTrashHasFiles == full;
        });
    }

    // Runs what is due now, then answers whether a wait of that many ticks
    // lasts its whole length: nothing wakes the program meanwhile.
    static bool SleepsThrough(UInt32 ticks) {
        EventRecord event;
        while (g_main_context_pending(nullptr))
            WaitNextEvent(everyEvent, &event, 0, nullptr);
        const EventTime start = GetCurrentEventTime();
        WaitNextEvent(everyEvent, &event, ticks, nullptr);
        return GetCurrentEventTime() - start >= ticks / 60.0 - kTimerSlackSeconds;
    }

    // Waits that end only at a wake-up, each followed by the trash's idle
    // step, until the trash counts as full or empty; false when a wait
    // runs out first.
    static bool WokenUntil(bool full) {
        const UInt32 bound = UInt32(kPXTestWaitSeconds * 60);
        const EventTime start = GetCurrentEventTime();
        EventRecord event;
        while (gTrashHasFiles != full && GetCurrentEventTime() - start < kPXTestWaitSeconds) {
            WaitNextEvent(everyEvent, &event, bound, nullptr);
            EXPECT_EQ(ServeTrashState(TickCount()), noErr);
        }
        return gTrashHasFiles == full;
    }

    static constexpr double kTimerSlackSeconds = 0.002;
    Boolean startupFinished_ = false, inBackground_ = false, trashFull_ = false;
    std::vector<IconRef> held_;
};

} // namespace

TEST_F(IdleStepsTest, APickedLabelGoesToTheSelectionOnceAndOnlyToADockThatStillExists) {
    DockHandle dock = DockWithSelection();
    Pick(dock, 7);
    Pass();
    EXPECT_EQ(LabelOf(dock, kFirst), 7);
    EXPECT_EQ(LabelOf(dock, kSecond), 0) << "only the selection is labelled";
    EXPECT_FALSE(gLabelPickRequested);
    EXPECT_EQ(alerts_, 0);

    // A locked dock tells the user once, not on every later pass.
    (*dock)->locked = true;
    Pick(dock, 2);
    Pass();
    Pass();
    EXPECT_EQ(alerts_, 1);
    EXPECT_EQ(LabelOf(dock, kFirst), 7);

    // A dock closed after the pick takes nothing and tells nothing.
    DockHandle gone = MakeDock(1, 1, 1, false);
    Pick(gone, 3);
    Pass();
    EXPECT_FALSE(gLabelPickRequested);
    EXPECT_EQ(alerts_, 1);
}

// A URL that cannot be opened, sent by someone who waits for no answer, is
// told by the next idle pass (never in the middle of the event), once.
TEST_F(IdleStepsTest, AFailedOpenOfAURLNobodyWaitsForIsToldOnce) {
    const std::string url = "x-pelorix-no-handler:anything";
    AppleEvent event, reply = {typeNull, nullptr};
    ASSERT_EQ(AECreateAppleEvent(kInternetEventClass, kAEGetURL, nullptr, kAutoGenerateReturnID, 0,
                                 &event),
              noErr);
    AEPutParamPtr(&event, keyDirectObject, typeUTF8Text, url.data(), Size(url.size()));
    EXPECT_EQ(OpenURLEventHandler(&event, &reply, 0), noErr);
    AEDisposeDesc(&event);
    EXPECT_EQ(alerts_, 0);
    Pass();
    EXPECT_EQ(alerts_, 1);
    Pass();
    EXPECT_EQ(alerts_, 1);
}

TEST_F(IdleStepsTest, SelectionsGoWithTheProgramToTheBackOnlyWhenThePreferenceSaysSo) {
    struct Case {
        bool background;
        UInt8 unselect;
        bool keeps;
    } cases[] = {
        {true, 1, false},
        {true, 0, true},
        {false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.background ? "to the back" : "to the front") +
                     (c.unselect ? ", unselecting" : ""));
        DockHandle dock = DockWithSelection();
        gPrefs.UnselectItemsInBackground = c.unselect;
        gInBackground = c.background;
        EXPECT_EQ(ApplyForegroundChange(Point{5, 5}), noErr);
        EXPECT_EQ(IsSlotSelected(dock, kFirst, 1), c.keeps);
        ASSERT_EQ(DisposeAllDocks(), noErr);
    }
}

// The trash is watched, not polled: an item put into it or taken out reaches
// the trash items' icons at the next passes, a second change soon after the
// first waits for the poll interval and is still seen, and the watch goes
// when nothing shows the trash state.
TEST_F(IdleStepsTest, TrashItemsFollowTheTrashThroughItsWatch) {
    std::string trash;
    DockHandle dock = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTrashDock(&trash, &dock));
    ASSERT_TRUE(gNeedTrashState);
    const int watchesBefore = PXFolderWatchCount();
    ASSERT_EQ(ServeTrashState(TickCount()), noErr);
    EXPECT_EQ(PXFolderWatchCount(), watchesBefore + 1);

    const std::string item = trash + "/old letter.txt";
    FILE* f = fopen(item.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("gone", f);
    fclose(f);
    ASSERT_TRUE(ServedUntil(true));
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, TrashIcon(FourCC("pFTI")));

    ASSERT_EQ(remove(item.c_str()), 0);
    ASSERT_TRUE(ServedUntil(false)) << "a change right after a poll was lost";
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, TrashIcon(FourCC("pETI")));

    gNeedTrashState = false;
    ASSERT_EQ(ServeTrashState(TickCount()), noErr);
    EXPECT_EQ(PXFolderWatchCount(), watchesBefore);
}

// An idle program sleeps while the trash stays as it is; a file put into the
// trash, or taken out, wakes it, and the trash item follows. Once the change
// is seen it sleeps again: nothing wakes it until the next change.
TEST_F(IdleStepsTest, OnlyAChangeOfTheTrashWakesTheProgram) {
    std::string trash;
    DockHandle dock = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTrashDock(&trash, &dock));
    ASSERT_EQ(ServeTrashState(TickCount()), noErr);
    constexpr UInt32 kQuietTicks = 30;
    EXPECT_TRUE(SleepsThrough(kQuietTicks)) << "woken while the trash stayed as it was";

    // Moved in and out whole, as a file manager trashes and puts back.
    const std::string outside = trash + "/../old letter.txt";
    const std::string item = trash + "/old letter.txt";
    FILE* f = fopen(outside.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    ASSERT_EQ(rename(outside.c_str(), item.c_str()), 0);
    ASSERT_TRUE(WokenUntil(true)) << "a file put into the trash did not wake the program";
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, TrashIcon(FourCC("pFTI")));
    EXPECT_TRUE(SleepsThrough(kQuietTicks)) << "woken again after the change was seen";

    ASSERT_EQ(rename(item.c_str(), outside.c_str()), 0);
    ASSERT_TRUE(WokenUntil(false)) << "emptying the trash did not wake the program";
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, TrashIcon(FourCC("pETI")));
    EXPECT_TRUE(SleepsThrough(kQuietTicks)) << "woken again after the change was seen";
    remove(outside.c_str());
}
