// Items found by what they stand for: redraws, count badges, trash names,
// and the label colours and label menu.

#include "model/ModelFixture.h"

#include "app/PXItemRefresh.h"
#include "platform/cf/CFRef.h"
#include "settings/PXDesktopTrash.h"

namespace {

class ItemRefreshTest : public ModelTest {};

TEST_F(ItemRefreshTest, BadgesAreStoredOnEveryLayerAndOnlyWhenTheyChange) {
    DockHandle dock = MakeDock(1, 1, 2);
    Fill(dock, 0, 0, 1, "Shown");
    Fill(dock, 0, 0, 2, "Hidden");
    (*dock)->currentLayer = 1;
    (*dock)->showCountInItemNames = true;
    // Set by hand as a probe: the count is part of the shown name here, so a new badge must clear
    // this flag, and a repeated one must leave it at 1.
    Slot(dock, 0, 0, 1)->nameLayoutCached = 1;
    EXPECT_EQ(SetBadgeCountForTypeCreator(FourCC("APPL"), FourCC("ABCD"), 3), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->badgeCount, 3u);
    EXPECT_EQ(Slot(dock, 0, 0, 2)->badgeCount, 3u); // stored, drawn when shown
    EXPECT_EQ(Slot(dock, 0, 0, 1)->nameLayoutCached, 0);
    Slot(dock, 0, 0, 1)->nameLayoutCached = 1;
    EXPECT_EQ(SetBadgeCountForTypeCreator(FourCC("APPL"), FourCC("ABCD"), 3), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->nameLayoutCached, 1); // the same count changes nothing
    // Only layer 2 gets the identifier, so the 9 lands there while layer 1 keeps its 3, though
    // both matched the type and creator above.
    Slot(dock, 0, 0, 2)->identifier = CFSTR("org.example.app");
    EXPECT_EQ(SetBadgeCountForBundleID(CFSTR("org.example.app"), 9), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 2)->badgeCount, 9u);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->badgeCount, 3u);
    EXPECT_EQ(SetBadgeCountForBundleID(nullptr, 1), paramErr);
    EXPECT_EQ(RedrawSlotsWithBundleID(nullptr), paramErr);
    EXPECT_EQ(ForEachSlotOfProcess(nullptr), paramErr);
    Slot(dock, 0, 0, 2)->identifier = nullptr; // a constant string: never released
}

TEST_F(ItemRefreshTest, TrashNamesChangeOnlyWithoutANameOfTheirOwn) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "Trash");
    Fill(dock, 0, 1, 1, "My Bin");
    Slot(dock, 0, 0, 1)->trashItem = 1;
    Slot(dock, 0, 1, 1)->trashItem = 1;
    // The one flag that sets this trash item apart from the first; it makes the refresh pass over
    // the name.
    Slot(dock, 0, 1, 1)->customName = 1;
    // The trash name outlives this test's dock, so the old one is held here and put back at the
    // end, as an empty string if there was none.
    CFRef<CFStringRef> old(CopyDesktopTrashName());
    ASSERT_EQ(SetDesktopTrashName(CFSTR("Waste")), noErr);
    EXPECT_EQ(RefreshTrashSlotNames(), noErr);
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "Waste");
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "My Bin");
    SetDesktopTrashName(old ? old.get() : CFSTR(""));
}

TEST_F(ItemRefreshTest, LabelColoursAndTheLabelMenu) {
    RGBColor colour{1, 1, 1};
    GetLabelColour(6, &colour, nullptr);
    EXPECT_EQ(colour.red, 0xFDFD);
    EXPECT_EQ(colour.green, 0x7A7A);
    EXPECT_EQ(colour.blue, 0x7777);
    // The colour still holds label 6's values, so label 0 has to overwrite all three parts with
    // zero.
    GetLabelColour(0, &colour, nullptr);
    EXPECT_EQ(colour.red | colour.green | colour.blue, 0);
    // Indexed by label, giving the menu item: label 1 is item 9, label 6 is item 3. Item 2 is
    // missing because no label maps to it.
    const SInt16 itemOfLabel[] = {1, 9, 6, 8, 7, 5, 3, 4};
    for (SInt16 label = 0; label <= 7; label++) {
        EXPECT_EQ(LabelMenuItemForLabel(label), itemOfLabel[label]) << label;
        if (label > 0) {
            EXPECT_EQ(LabelForLabelMenuItem(itemOfLabel[label]), label) << label;
        }
    }
    // A label outside 0 to 7 falls back to item 1, the item of label 0.
    EXPECT_EQ(LabelMenuItemForLabel(12), 1);
    EXPECT_EQ(LabelForLabelMenuItem(2), 0); // the separator
    EXPECT_EQ(LabelForLabelMenuItem(1), 0);
}

} // namespace
