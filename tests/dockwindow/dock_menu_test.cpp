// The dock menu's choices as the idle task applies them: lines inserted
// beside the clicked slot by the half of it that was clicked, lines deleted
// at once or after asking, locked docks refusing changes but still switching
// layers, the automatic docks taking only their own choices, new layers and
// new items, and closing after the menu has gone.
#include "../model/ModelFixture.h"
#include "app/PXInit.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockMenu.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <string>

namespace {

// The preferences and the pending menu choice are globals shared by the whole program, so each
// test starts with an empty choice and puts the preferences back when it ends. The alert count is
// inherited from the model fixture.
class DockMenuTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        saved_ = gPrefs;
        gPendingMenuChoice = PendingMenuChoice{};
    }
    void TearDown() override {
        gPrefs = saved_;
        gPendingMenuChoice = PendingMenuChoice{};
        // Serving runs after the pending choice is cleared and before the model is torn down, so
        // that a request left by a failed test is still handled while its dock exists.
        ServeDockMenuRequests(); // nothing may be left waiting for the next test
        ModelTest::TearDown();
    }

    // Answers every alert with its default button, counting them.
    void AgreeToAlerts() {
        // The lambda captures nothing because the responder is passed together with a context
        // pointer; the counter travels through that pointer. Returning 1 presses the first button.
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 1;
            },
            &alerts_);
    }

    // Calls the handler directly, without the pending record the idle task reads. The 1 passed
    // after the dock is the selection kind of a real choice; 0 there means the menu was dismissed.
    // By default no slot was hit, and the position 0 then carries no meaning.
    static OSStatus Choose(DockHandle dock, SInt16 menu, UInt16 item, bool hit = false,
                           SlotPosition at = 0, bool above = false, bool left = false) {
        return HandleDockMenuChoice(dock, 1, menu, item, hit, at, above, left);
    }

    // A failed or missing name gives an empty string, so a wrong layer shows up as a failed
    // comparison and not as a crash.
    static std::string LayerName(DockHandle dock, SInt16 layer) {
        CFRef<CFStringRef> name;
        if (CopyLayerName(dock, layer, name.adopt()) != noErr || !name)
            return "";
        char text[256] = {};
        CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
        return text;
    }

    PrefsRecord saved_;
};

// Menu 186: insert row (1), delete row (2), insert column (4), delete column (5).
TEST_F(DockMenuTest, InsertedLinesGoBesideTheClickedSlotByItsHalf) {
    // Each case gives the clicked half and where the marked item must end up. A new row above slot
    // (1, 1) pushes the item to row 2, while a new row below leaves it in row 1; columns work the
    // same way with left and right.
    struct Case {
        const char* what;
        UInt16 item;
        bool above, left;
        SInt16 row, column; // where the item of slot (1, 1) is afterwards
    } cases[] = {
        {"row, lower half: the new row below", 1, false, false, 1, 1},
        {"row, upper half: the new row above", 1, true, false, 2, 1},
        {"column, right half: the new column after", 4, false, false, 1, 1},
        {"column, left half: the new column before", 4, false, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeDock(3, 3, 1);
        // The centre of a 3 by 3 grid has neighbours on every side, so a line put on the wrong
        // side moves the item to a place the case does not expect.
        Fill(dock, 1, 1, 1, "Middle");
        ASSERT_EQ(
            Choose(dock, kDockGridMenuID, c.item, true, MakeSlotPosition(1, 1), c.above, c.left),
            noErr);
        EXPECT_EQ((*dock)->rows, c.item == 1 ? 4 : 3);
        EXPECT_EQ((*dock)->columns, c.item == 4 ? 4 : 3);
        EXPECT_EQ(NameOf(Slot(dock, c.row, c.column, 1)), "Middle");
        EXPECT_EQ(alerts_, 0);
        // Without a slot under the click there is nothing to insert beside.
        ASSERT_EQ(Choose(dock, kDockGridMenuID, c.item), noErr);
        // One added line makes 4 x 3 = 12 cells whether it was a row or a column, so a second
        // insertion would show here as 15 or 16.
        EXPECT_EQ((*dock)->rows * (*dock)->columns, 12);
        DisposeDock(dock);
    }
}

TEST_F(DockMenuTest, DeletingALineAsksOnlyWhenItHoldsAnItemOnAnyLayer) {
    AgreeToAlerts();
    DockHandle dock = MakeDock(3, 3, 3);
    Fill(dock, 2, 0, 3, "Deep"); // row 2 holds an item, but only on layer 3
    // Deleting the empty row 0 moves the item from row 2 up to row 1, which is why the next
    // deletion clicks row 1.
    ASSERT_EQ(Choose(dock, kDockGridMenuID, 2, true, MakeSlotPosition(0, 0)), noErr);
    EXPECT_EQ((*dock)->rows, 2);
    EXPECT_EQ(alerts_, 0) << "an empty row goes without asking";

    // The click is in column 2 although the item is in column 0: the question depends on the whole
    // row, not on the clicked slot.
    ASSERT_EQ(Choose(dock, kDockGridMenuID, 2, true, MakeSlotPosition(1, 2)), noErr);
    EXPECT_EQ(alerts_, 1) << "a row holding an item asks first";
    EXPECT_EQ((*dock)->rows, 1);

    // The last row and column stay; a cancelled question deletes nothing.
    ASSERT_EQ(Choose(dock, kDockGridMenuID, 2, true, MakeSlotPosition(0, 0)), noErr);
    EXPECT_EQ((*dock)->rows, 1);
    Fill(dock, 0, 1, 1, "Kept");
    // This responder replaces the counting one and answers with the second button, which cancels.
    // It does not touch the alert count.
    PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 2; }, nullptr);
    ASSERT_EQ(Choose(dock, kDockGridMenuID, 5, true, MakeSlotPosition(0, 1)), noErr);
    EXPECT_EQ((*dock)->columns, 3);
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Kept");
}

TEST_F(DockMenuTest, ALockedDockRefusesChangesButSwitchesLayers) {
    DockHandle dock = MakeDock(2, 2, 2);
    (*dock)->locked = true;
    // Size and colour are read before the choices are made, so the checks below compare with the
    // dock's own values and not with assumed defaults.
    const UInt16 size = (*dock)->iconSize;
    const UInt8 colour = GetLayerRecord(dock, 1)->colour;
    struct Refused {
        SInt16 menu;
        UInt16 item;
    } refused[] = {{kDockViewMenuID, 3},     {kDockViewMenuID, 7},       {kDockColourSetsMenuID, 5},
                   {kDockTexturesMenuID, 2}, {kDockSlotStylesMenuID, 3}, {kDockArrangeMenuID, 8},
                   {kDockGridMenuID, 1},     {kDockGridMenuID, 7},       {kDockMainMenuID, 9},
                   {kDockMainMenuID, 15},    {kDockMainMenuID, 22}};
    int expected = 0;
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::to_string(r.menu) + "/" + std::to_string(r.item));
        Choose(dock, r.menu, r.item, true, MakeSlotPosition(0, 0));
        // The count must grow by exactly one for each choice, so a choice refused silently or with
        // two alerts fails at its own menu and item.
        EXPECT_EQ(alerts_, ++expected) << "the locked alert";
    }
    EXPECT_EQ((*dock)->iconSize, size);
    EXPECT_FALSE((*dock)->isDrawer);
    EXPECT_EQ(GetLayerRecord(dock, 1)->colour, colour);
    EXPECT_EQ((*dock)->layerCount, 2);
    EXPECT_EQ((*dock)->rows, 2);
    EXPECT_TRUE(IsLayerEmpty(dock, 1));
    // Removal is only carried out when requests are served, so the dock's index proves nothing
    // until this has run.
    ServeDockMenuRequests();
    EXPECT_NE(GetDockIndex(dock), 0) << "no removal was asked for";

    ASSERT_EQ(Choose(dock, kDockLayersMenuID, 2), noErr);
    EXPECT_EQ((*dock)->currentLayer, 2);
    EXPECT_EQ(alerts_, expected);
}

TEST_F(DockMenuTest, AppearanceChoicesSetTheDockAndItsCurrentLayer) {
    DockHandle dock = MakeDock(2, 2, 2);
    (*dock)->currentLayer = 2;
    // The current layer is 2, so layer 1 serves as the untouched one to compare with afterwards.
    const UInt8 firstColour = GetLayerRecord(dock, 1)->colour;
    struct Case {
        SInt16 menu;
        UInt16 item;
    } choices[] = {{kDockViewMenuID, 3},
                   {kDockViewMenuID, 7},
                   {kDockColourSetsMenuID, 5},
                   {kDockTexturesMenuID, 4}};
    for (const Case& c : choices)
        ASSERT_EQ(Choose(dock, c.menu, c.item), noErr);
    EXPECT_EQ((*dock)->iconSize, 64);
    EXPECT_TRUE((*dock)->isDrawer);
    EXPECT_EQ(GetLayerRecord(dock, 2)->colour, 4) << "colour set 5 is index 4";
    // Menu items count from 1 and stored textures from 0, so item 4 is stored as 3.
    EXPECT_EQ(GetLayerRecord(dock, 2)->texture, 3);
    EXPECT_EQ(GetLayerRecord(dock, 1)->colour, firstColour) << "only the current layer";

    // Item 9 toggles the name, so the expected value is the opposite of what was there before.
    const bool named = (*dock)->showName;
    ASSERT_EQ(Choose(dock, kDockViewMenuID, 9), noErr);
    EXPECT_EQ(bool((*dock)->showName), !named);
    // Nothing chosen (the menu dismissed) changes nothing.
    ASSERT_EQ(HandleDockMenuChoice(dock, 0, kDockViewMenuID, 1, false, 0, false, false), noErr);
    EXPECT_EQ((*dock)->iconSize, 64);
}

TEST_F(DockMenuTest, ANewLayerIsNamedByItsNumberAndBecomesCurrent) {
    DockHandle dock = MakeDock(2, 2, 3);
    // The answer is the new layer's options window's, which the settings
    // windows open; the layer is there either way.
    Choose(dock, kDockGridMenuID, 7);
    ASSERT_EQ((*dock)->layerCount, 4);
    EXPECT_EQ((*dock)->currentLayer, 4);
    EXPECT_EQ(LayerName(dock, 4), "Layer 4");
}

TEST_F(DockMenuTest, ArrangingOnceSortsAndArrangingAutomaticallyKeepsTheKind) {
    // MakeDock takes columns before rows, while Fill and Slot take the row first: this is one row
    // of three slots.
    DockHandle dock = MakeDock(3, 1, 1);
    Fill(dock, 0, 0, 1, "Cherry");
    Fill(dock, 0, 1, 1, "apple");
    Fill(dock, 0, 2, 1, "Banana");
    ASSERT_EQ(Choose(dock, kDockArrangeMenuID, 1), noErr); // by name, once
    // The order ignores case. Sorting by character codes would put "apple" last, after "Cherry".
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "apple");
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Banana");
    EXPECT_EQ(NameOf(Slot(dock, 0, 2, 1)), "Cherry");

    // Item 8 comes before the kind, so that the kind chosen next is kept by the layer and not just
    // used for one sort.
    ASSERT_EQ(Choose(dock, kDockArrangeMenuID, 8), noErr);
    ASSERT_EQ(Choose(dock, kDockArrangeMenuID, 5), noErr); // by label, from now on
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    ASSERT_EQ(GetLayerArrangeSettings(dock, 1, &automatic, &kind, &reverse, &byColumn), noErr);
    EXPECT_TRUE(automatic);
    EXPECT_EQ(kind, 3) << "the stored kind of 'ArrL'";
}

TEST_F(DockMenuTest, NewItemsGoIntoTheClickedEmptySlotElseTheFirstEmptyOne) {
    DockHandle dock = MakeDock(3, 1, 1);
    Fill(dock, 0, 0, 1, "First");
    // Slot (0, 1) is empty too and comes earlier, so finding the item in (0, 2) proves that the
    // click decided.
    ASSERT_EQ(Choose(dock, kDockMainMenuID, 15, true, MakeSlotPosition(0, 2)), noErr);
    EXPECT_TRUE(Slot(dock, 0, 2, 1)->trashItem) << "the new Trash item in the clicked slot";
    // Slot (0, 0) is filled and (0, 2) now holds the Trash item, which leaves (0, 1) as the only
    // empty slot.
    ASSERT_EQ(Choose(dock, kDockMainMenuID, 16, true, MakeSlotPosition(0, 0)), noErr);
    EXPECT_TRUE(Slot(dock, 0, 1, 1)->clippingItem) << "a filled slot gives the first empty one";
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "First");
}

TEST_F(DockMenuTest, AutomaticDocksTakeOnlyTheirOwnChoices) {
    DockHandle dock = MakeDock(2, 2, 1);
    DockHandle saved = gVolumeDock;
    // Being the volume dock is what makes this ordinary test dock automatic; the old value goes
    // back at the end.
    gVolumeDock = dock;
    (*dock)->currentLayer = 1;
    // The ordinary dock's menus mean nothing here.
    for (SInt16 menu : {kDockLayersMenuID, kDockArrangeMenuID, kDockGridMenuID, kDockMainMenuID})
        EXPECT_EQ(Choose(dock, menu, 1, true, MakeSlotPosition(0, 0)), noErr);
    EXPECT_EQ((*dock)->rows, 2);
    EXPECT_EQ((*dock)->columns, 2);
    EXPECT_EQ(alerts_, 0);

    ASSERT_EQ(Choose(dock, kAutomaticDockMenuID, 6), noErr); // rotate
    // The view menu is shared with ordinary docks and still works here, unlike the four menus
    // tried above.
    ASSERT_EQ(Choose(dock, kDockViewMenuID, 1), noErr);
    EXPECT_EQ((*dock)->iconSize, 16);
    gVolumeDock = saved;
}

TEST_F(DockMenuTest, ClosingWaitsForTheIdleTaskAndAChoiceRunsOnce) {
    DockHandle dock = MakeDock(2, 2, 1);
    // The record is filled in by hand as a menu click would leave it; the pending flag set last is
    // what marks it as waiting.
    gPendingMenuChoice.dock = dock;
    gPendingMenuChoice.selectionKind = 1;
    gPendingMenuChoice.menu = kDockMainMenuID;
    gPendingMenuChoice.item = 20; // close
    gPendingMenuChoice.dockMenuPending = true;
    ASSERT_EQ(PerformPendingDockMenuChoice(), noErr);
    EXPECT_FALSE(gPendingMenuChoice.dockMenuPending);
    EXPECT_NE(GetDockIndex(dock), 0) << "the dock stays until the idle task serves the request";
    ServeDockMenuRequests();
    EXPECT_EQ(GetDockIndex(dock), 0) << "an empty, unchanged dock closes without asking";
    EXPECT_EQ(alerts_, 0);
    // The record still names the closed dock, but its flag was cleared by the first call, so the
    // choice is not run again.
    EXPECT_EQ(PerformPendingDockMenuChoice(), noErr) << "nothing waits any more";
}

} // namespace
