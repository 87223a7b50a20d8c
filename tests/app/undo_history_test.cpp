// The undo history on its own: depth, redo entries, purges, deferred purges,
// failures and the byte bound, with actions that only count what is done to
// them.
#include "app/DockUndoer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Puts actions that merely log their calls through TDockUndoer and compares the log and the
// remaining entries with what is expected. Post hands a CountingAction to PostUndoAction through
// the global gDockUndoer, which the fixture points at its own undoer. From then on the action
// belongs to the history, which destroys it when it is dropped, so no test deletes one. The order
// of the "u", "r" and "d" lines is therefore as much under test as the entries and the position.
DockHandle FakeDock(int n) {
    // The actions only compare these handles and do not follow them, so distinct made-up addresses
    // will do: dock 2 becomes 0x2000.
    return reinterpret_cast<DockHandle>(static_cast<uintptr_t>(0x1000 * n));
}

// Logs "u<id>" and "r<id>" for each undo and redo and "d<id>" when
// destroyed; refers to one dock, layer and slot.
struct Log {
    std::vector<std::string> lines;
    std::string Joined() const {
        std::string all;
        for (const std::string& line : lines)
            all += line + " ";
        return all;
    }
};

class CountingAction : public LAction {
public:
    CountingAction(Log* log, int id, DockHandle dock, SInt16 layer = 1, SlotPosition slot = 0,
                   size_t bytes = 0)
        : LAction(1, true), log_(log), id_(id), dock_(dock), layer_(layer), slot_(slot),
          bytes_(bytes) {}
    // Writes to the log even at destruction, so the Log must outlive the action.
    ~CountingAction() override { log_->lines.push_back("d" + std::to_string(id_)); }
    Boolean RefersToDock(DockHandle dock) const override { return dock == dock_; }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return dock == dock_ && layer == layer_;
    }
    // A slot matches only together with its dock and layer; the same slot in another layer is a
    // different target.
    Boolean RefersToSlot(DockHandle dock, SlotPosition slot, SInt16 layer) const override {
        return RefersToLayer(dock, layer) && slot == slot_;
    }
    size_t KeptBytes() const override { return bytes_; }
    int Id() const { return id_; }
    // Runs while the undo is in progress.
    std::function<void()> duringUndo;
    OSStatus failWith = noErr;

protected:
    void UndoSelf() override {
        log_->lines.push_back("u" + std::to_string(id_));
        if (duringUndo)
            duringUndo();
        // Thrown after the log line and the hook, so a failed undo still leaves its "u" line and
        // any purge it asked for.
        if (failWith)
            throw ExceptionCode(failWith);
    }
    void RedoSelf() override {
        log_->lines.push_back("r" + std::to_string(id_));
        if (failWith)
            throw ExceptionCode(failWith);
    }

private:
    Log* log_;
    int id_;
    DockHandle dock_;
    SInt16 layer_;
    SlotPosition slot_;
    size_t bytes_;
};

class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { gDockUndoer = &undoer_; }
    void TearDown() override { gDockUndoer = nullptr; }

    // The returned pointer is only borrowed: it is valid as long as the history keeps the entry.
    CountingAction* Post(int id, int dock = 1, SInt16 layer = 1, SlotPosition slot = 0,
                         size_t bytes = 0) {
        auto* action = new CountingAction(&log_, id, FakeDock(dock), layer, slot, bytes);
        EXPECT_EQ(PostUndoAction(action), noErr);
        return action;
    }
    // The ids of the entries, oldest first.
    std::string Entries() {
        std::string ids;
        // GetAction counts from 1, the oldest entry. The cast holds because the tests post nothing
        // but CountingActions.
        for (size_t n = 1; n <= undoer_.GetCount(); n++)
            ids += std::to_string(static_cast<CountingAction*>(undoer_.GetAction(n))->Id()) + " ";
        return ids;
    }

    // Declared before undoer_, so it is destroyed after it: the actions the undoer still holds can
    // log their end.
    Log log_;
    TDockUndoer undoer_;
};

} // namespace

TEST_F(UndoHistoryTest, KeepsTheNewest32AndUndoesDownToNothing) {
    // One post more than the depth of 32: id 1 is dropped and id 2 becomes entry 1.
    for (int id = 1; id <= 33; id++)
        Post(id);
    EXPECT_EQ(undoer_.GetCount(), kUndoDepth);
    EXPECT_EQ(undoer_.GetPosition(), kUndoDepth);
    EXPECT_EQ(log_.Joined(), "d1 ");
    EXPECT_EQ(static_cast<CountingAction*>(undoer_.GetAction(1))->Id(), 2);
    for (int n = 0; n < 32; n++)
        undoer_.Undo();
    EXPECT_EQ(undoer_.GetPosition(), 0u);
    // Preset to the opposite of the expected answer, so a call that leaves it untouched is
    // noticed.
    Boolean enabled = true;
    Str255 text;
    undoer_.FindUndoStatus(&enabled, text);
    EXPECT_FALSE(enabled);
    undoer_.Undo(); // nothing left: nothing happens
    EXPECT_EQ(undoer_.GetPosition(), 0u);
    undoer_.FindRedoStatus(&enabled, text);
    EXPECT_TRUE(enabled);
}

TEST_F(UndoHistoryTest, APostAfterUndoDestroysTheRedoEntries) {
    Post(1);
    Post(2);
    Post(3);
    undoer_.Undo();
    undoer_.Undo();
    // Drops the "u3 u2" lines. Position is now 1, with 2 and 3 waiting as redo entries; the post
    // destroys them newest first.
    log_.lines.clear();
    Post(4);
    EXPECT_EQ(log_.Joined(), "d3 d2 ");
    EXPECT_EQ(Entries(), "1 4 ");
    Boolean enabled = true;
    Str255 text;
    undoer_.FindRedoStatus(&enabled, text);
    EXPECT_FALSE(enabled);
    undoer_.Redo();
    EXPECT_EQ(undoer_.GetPosition(), 2u);
}

TEST_F(UndoHistoryTest, UndoAndRedoStepThroughInOrder) {
    Post(1);
    Post(2);
    undoer_.Undo();
    undoer_.Undo();
    undoer_.Redo();
    undoer_.Redo();
    undoer_.Redo(); // nothing to redo
    EXPECT_EQ(log_.Joined(), "u2 u1 r1 r2 ");
    EXPECT_EQ(undoer_.GetPosition(), 2u);
}

// Five entries, the third about dock 2; dock 2 goes away.
TEST_F(UndoHistoryTest, PurgingADockDropsItsNewestActionAndAllOlder) {
    // The purge drops entries 1 to 3 in both cases. Without undos the position falls from 5 to 2.
    // After three undos it stands at 2, below the matching entry, and becomes 0, so the next redo
    // is entry 4.
    struct Case {
        int undos;
        size_t position;
        const char* entries;
    } cases[] = {{0, 2, "4 5 "}, {3, 0, "4 5 "}};
    for (const Case& c : cases) {
        undoer_.ClearHistory();
        for (int id = 1; id <= 5; id++)
            Post(id, id == 3 ? 2 : 1);
        for (int n = 0; n < c.undos; n++)
            undoer_.Undo();
        undoer_.PurgeDockActions(FakeDock(2));
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(undoer_.GetPosition(), c.position);
        if (c.undos) {
            log_.lines.clear();
            undoer_.Redo(); // the old entry 4 comes back first
            EXPECT_EQ(log_.Joined(), "r4 ");
        }
    }
}

TEST_F(UndoHistoryTest, LayerAndSlotPurgesMatchTheirTargetOnly) {
    Post(1, 1, 1, MakeSlotPosition(0, 0));
    Post(2, 1, 2, MakeSlotPosition(0, 1));
    Post(3, 1, 1, MakeSlotPosition(1, 1));
    // Slot (0, 1) does occur in entry 2, but in layer 2, so asking for layer 1 finds nothing.
    undoer_.PurgeSlotActions(FakeDock(1), MakeSlotPosition(0, 1), 1); // no entry names it
    EXPECT_EQ(Entries(), "1 2 3 ");
    // Entry 2 matches and takes the older entry 1 with it, although that one belongs to layer 1.
    undoer_.PurgeLayerActions(FakeDock(1), 2);
    EXPECT_EQ(Entries(), "3 ");
    undoer_.PurgeSlotActions(FakeDock(1), MakeSlotPosition(1, 1), 1);
    EXPECT_EQ(Entries(), "");
    EXPECT_EQ(undoer_.GetPosition(), 0u);
}

TEST_F(UndoHistoryTest, APurgeDuringAnUndoWaitsUntilItEnds) {
    Post(1, 2);
    CountingAction* running = Post(2, 1);
    running->duringUndo = [&] {
        // The purge names the dock of the very action whose UndoSelf is running; destroying it now
        // would pull the object out from under its own call.
        undoer_.PurgeDockActions(FakeDock(1));
        EXPECT_EQ(undoer_.GetCount(), 2u); // still there while it runs
        EXPECT_EQ(PostUndoAction(new CountingAction(&log_, 9, FakeDock(3))), noErr);
    };
    undoer_.Undo();
    // The purge ran afterwards: entry 2 (dock 1) and everything older went;
    // the action posted meanwhile was never entered.
    EXPECT_EQ(Entries(), "");
    // Action 9 is destroyed as soon as it is posted, while the undo still runs; the purge follows
    // once it has ended, newest entry first.
    EXPECT_EQ(log_.Joined(), "u2 d9 d2 d1 ");
}

TEST_F(UndoHistoryTest, AFailedUndoKeepsThePositionAndRunsPendingPurges) {
    Post(1, 2);
    CountingAction* failing = Post(2, 1);
    failing->failWith = -36;
    failing->duringUndo = [&] { undoer_.PurgeDockActions(FakeDock(2)); };
    EXPECT_THROW(undoer_.Undo(), ExceptionCode);
    EXPECT_FALSE(undoer_.IsBusy());
    EXPECT_EQ(Entries(), "2 ");
    // The failed undo leaves the position at 2; the pending purge then removes entry 1 below it,
    // which makes it 1.
    EXPECT_EQ(undoer_.GetPosition(), 1u);
    EXPECT_TRUE(failing->IsDone());
}

TEST_F(UndoHistoryTest, AnActionThatFailsWhenPostedIsNotEntered) {
    Post(1);
    Post(2);
    undoer_.Undo();
    // Not yet done: posting performs it, and it fails.
    class NotDone : public CountingAction {
    public:
        NotDone(Log* log) : CountingAction(log, 7, FakeDock(1)) {
            // Logs a "u7" line, which is why the test clears the log afterwards. It has to come
            // before failWith is set, or the constructor itself would throw.
            LAction::Undo(); // now not done
            failWith = -108;
        }
    };
    auto* action = new NotDone(&log_);
    log_.lines.clear();
    EXPECT_EQ(PostUndoAction(action), -108);
    // The post tries the action, and on failure destroys it and returns its code. The redo entry
    // outlives this, so redo entries may only be dropped once the new action has succeeded.
    EXPECT_EQ(log_.Joined(), "r7 d7 ");
    EXPECT_EQ(Entries(), "1 2 "); // the redo entry remains
    EXPECT_EQ(undoer_.GetPosition(), 1u);
}

TEST_F(UndoHistoryTest, WithoutAnUndoerAPostedActionIsDestroyed) {
    gDockUndoer = nullptr;
    // Post also expects noErr here: a missing undoer is no error for the caller, but the returned
    // pointer is already dead.
    Post(1);
    EXPECT_EQ(log_.Joined(), "d1 ");
    EXPECT_EQ(undoer_.GetCount(), 0u);
}

TEST_F(UndoHistoryTest, ANullPostClearsTheHistory) {
    Post(1);
    Post(2, 2);
    EXPECT_EQ(PostUndoAction(nullptr), noErr);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    EXPECT_EQ(undoer_.GetPosition(), 0u);
    EXPECT_EQ(log_.Joined(), "d2 d1 ");
}

TEST_F(UndoHistoryTest, KeptBytesBeyondTheBoundDropTheOldestButNeverTheNewest) {
    // Rounded up so that two fit and three do not: with a bound of 100 this gives 34, and 68 fits
    // while 102 is too much.
    const size_t third = kUndoByteBound / 3 + 1;
    Post(1, 1, 1, 0, third);
    Post(2, 1, 1, 0, third);
    Post(3, 1, 1, 0, third); // three thirds are over the bound
    EXPECT_EQ(Entries(), "2 3 ");
    // Over the bound all by itself: 2 and 3 are dropped, yet the newest entry stays, so the last
    // action can still be undone.
    Post(4, 1, 1, 0, kUndoByteBound * 2);
    EXPECT_EQ(Entries(), "4 ");
    EXPECT_EQ(undoer_.GetPosition(), 1u);
}
