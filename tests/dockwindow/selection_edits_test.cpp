// Edits of the selection as one undoable step: removing items (undo puts
// them back where they were), setting labels (an item that has the label
// already is not touched), the Trash item and a new clipping put into a
// slot, and a locked dock that refuses with its alert.
#include "app/DockUndoer.h"
#include "dockwindow/PXSelectionEdits.h"
#include "model/ModelFixture.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"

#include <gtest/gtest.h>

namespace {

// Runs the selection edits on small docks and reads the slots back after each edit, undo and redo.
// The fixture makes its own undoer the global one for the length of a test, so the steps an edit
// records are the ones the test then takes back. The edits act on the slots' selected flags, which
// the tests set directly in the records. Error codes and the fixture's alert count show the
// refusals.
class SelectionEditsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gDockUndoer = &undoer_;
    }
    void TearDown() override {
        // The undoer is a member of the fixture and dies with it, so the global pointer is cleared
        // first and cannot dangle into the next test.
        gDockUndoer = nullptr;
        ModelTest::TearDown();
    }
    DockHandle DockOfThree() {
        DockHandle dock = MakeDock(3, 1, 1);
        for (SInt16 c = 0; c < 3; ++c)
            Fill(dock, 0, c, 1, ("item " + std::to_string(c)).c_str());
        // Columns 0 and 2 are selected and column 1 between them is not, so an edit that took a
        // whole range instead of the flagged slots would show at "item 1".
        Slot(dock, 0, 0, 1)->selected = 1;
        Slot(dock, 0, 2, 1)->selected = 1;
        return dock;
    }
    static std::string NameAt(DockHandle dock, SInt16 column) {
        const SlotRecord* slot = Slot(dock, 0, column, 1);
        if (slot->creator == kEmptySlotCode)
            return "<empty>";
        return slot->name ? PXStringUTF8(slot->name) : "<unnamed>";
    }
    TDockUndoer undoer_;
};

TEST_F(SelectionEditsTest, RemovingTheSelectionIsOneStepThatUndoPutsBack) {
    DockHandle dock = DockOfThree();
    ASSERT_EQ(RemoveSelectedSlots(dock), noErr);
    EXPECT_EQ(NameAt(dock, 0), "<empty>");
    EXPECT_EQ(NameAt(dock, 1), "item 1");
    EXPECT_EQ(NameAt(dock, 2), "<empty>");
    undoer_.Undo();
    EXPECT_EQ(NameAt(dock, 0), "item 0");
    EXPECT_EQ(NameAt(dock, 2), "item 2");
    undoer_.Redo();
    EXPECT_EQ(NameAt(dock, 0), "<empty>");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(SelectionEditsTest, LabelsChangeOnlyWhereTheyDifferAndUndoAsOne) {
    DockHandle dock = DockOfThree();
    // Nothing to change: no step to undo.
    ASSERT_EQ(SetLabelOfSelectedSlots(dock, 0), noErr);
    // Starts true, so that the false expected below can only have come from FindUndoStatus.
    Boolean canUndo = true;
    Str255 text;
    undoer_.FindUndoStatus(&canUndo, text);
    EXPECT_FALSE(canUndo);
    // Set straight in the record, outside any undo step. The edit to 3 then changes column 0
    // alone, and undo returns that one to 0 while column 2 keeps its 3.
    Slot(dock, 0, 2, 1)->label = 3;
    ASSERT_EQ(SetLabelOfSelectedSlots(dock, 3), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->label, 3);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->label, 0); // not selected
    undoer_.Undo();
    EXPECT_EQ(Slot(dock, 0, 0, 1)->label, 0);
    EXPECT_EQ(Slot(dock, 0, 2, 1)->label, 3); // it had the label before
    EXPECT_EQ(SetLabelOfSelectedSlots(dock, 8), paramErr);
}

TEST_F(SelectionEditsTest, TheTrashAndANewClippingComeIntoTheSlotAsTheSelection) {
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(AddTrashItemToSlot(dock, MakeSlotPosition(0, 0), 1), noErr);
    EXPECT_TRUE(IsTrashSlot(dock, MakeSlotPosition(0, 0), 1));
    ASSERT_EQ(AddNewClippingToSlot(dock, MakeSlotPosition(0, 1), 1), noErr);
    EXPECT_TRUE(Slot(dock, 0, 1, 1)->clippingItem);
    EXPECT_FALSE(Slot(dock, 0, 1, 1)->clippingReadOnly);
    EXPECT_TRUE(Slot(dock, 0, 1, 1)->selected);
    EXPECT_FALSE(Slot(dock, 0, 0, 1)->selected);
    undoer_.Undo();
    EXPECT_EQ(Slot(dock, 0, 1, 1)->creator, kEmptySlotCode);
    // Positions are row, then column: row 3 lies outside a dock of one row, and the call reports
    // it instead of writing.
    EXPECT_EQ(AddTrashItemToSlot(dock, MakeSlotPosition(3, 0), 1), paramErr);
}

TEST_F(SelectionEditsTest, ALockedDockRefusesWithItsAlertOnlyWhenSomethingIsSelected) {
    DockHandle dock = DockOfThree();
    (*dock)->locked = true;
    // A refusal by the lock still returns noErr, so only the alert count and the untouched items
    // tell it from a removal.
    ASSERT_EQ(RemoveSelectedSlots(dock), noErr);
    EXPECT_EQ(NameAt(dock, 0), "item 0");
    EXPECT_EQ(alerts_, 1);
    Slot(dock, 0, 0, 1)->selected = 0;
    Slot(dock, 0, 2, 1)->selected = 0;
    // With nothing selected there is nothing to refuse, and the count stays at 1.
    ASSERT_EQ(RemoveSelectedSlots(dock), noErr);
    EXPECT_EQ(alerts_, 1);
}

} // namespace
