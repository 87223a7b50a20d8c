// Undo and redo of whole runs of dock edits: random sequences of adding,
// removing, moving and sorting items, resizing the grid, changing dock, item
// and layer properties and moving layers, each one history entry; undoing
// all gives the original dock dictionary byte for byte and redoing all the
// edited one. Also sorting tables, repacking and the purges of real docks.
#include "UndoFixture.h"
#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "app/SlotAction.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"

#include <functional>
#include <random>
#include <set>
#include <string>

namespace {

class UndoEditsTest : public UndoTest {
protected:
    static SlotPosition RandomSlot(DockHandle dock, std::mt19937& random) {
        return MakeSlotPosition(SInt16(random() % UInt32((*dock)->rows)),
                                SInt16(random() % UInt32((*dock)->columns)));
    }

    // One edit as a user would make it; true when it posted one entry.
    bool RandomEdit(DockHandle dock, std::mt19937& random, int* serial) {
        const size_t before = undoer_.GetPosition();
        const SInt16 layer = SInt16(1 + random() % UInt32((*dock)->layerCount));
        const SlotPosition at = RandomSlot(dock, random);
        switch (random() % 9) {
        case 0: { // add an item to an empty slot
            if (!IsSlotEmpty(dock, at, layer))
                return false;
            const std::string name = "added " + std::to_string((*serial)++);
            FillRead(dock, at, layer, name);
            SlotItemList items;
            items.push_back(
                {dock, at, layer,
                 CFRef<CFDictionaryRef>(CopySlotDictionary(dock, at, layer, false, false))});
            PostUndoAction(new TSlotAddRemoveAction(kUndoItemsAdded, std::move(items), true, true));
            break;
        }
        case 1: { // remove an item
            if (IsSlotEmpty(dock, at, layer))
                return false;
            SlotItemList items;
            items.push_back(
                {dock, at, layer,
                 CFRef<CFDictionaryRef>(CopySlotDictionary(dock, at, layer, false, false))});
            EXPECT_EQ(RemoveSlot(dock, at, layer, true, false), noErr);
            PostUndoAction(
                new TSlotAddRemoveAction(kUndoItemsRemoved, std::move(items), false, true));
            break;
        }
        case 2: { // exchange two slots by a drag
            const SlotPosition other = RandomSlot(dock, random);
            if (other == at)
                return false;
            EXPECT_EQ(SwapSlots(dock, SlotPositionColumn(at), SlotPositionRow(at), layer, dock,
                                SlotPositionColumn(other), SlotPositionRow(other), layer, true,
                                true),
                      noErr);
            SlotMoveList moves = {{dock, at, layer, dock, other, layer},
                                  {dock, other, layer, dock, at, layer}};
            PostUndoAction(new TSlotMoveAction(kUndoItemsMoved, moves, true));
            break;
        }
        case 3: // sort
            EXPECT_EQ(
                SortDockSlots(dock, layer, SInt16(random() % 3), random() % 2, random() % 2, true),
                noErr);
            break;
        case 4: { // resize
            const bool columns = random() % 2;
            const SInt32 value = SInt32(1 + random() % 6);
            SetDockLongProperty(dock, columns ? FourCC("pHSL") : FourCC("pVSL"), value, false);
            break;
        }
        case 5: { // a dock property
            constexpr OSType kCodes[] = {FourCC("pFSC"), FourCC("pSCO"), FourCC("pOME")};
            const OSType code = kCodes[random() % 3];
            Boolean value = 0;
            GetDockBooleanProperty(dock, code, &value);
            EXPECT_EQ(SetDockBooleanProperty(dock, code, !value, false), noErr);
            break;
        }
        case 6: { // an item's label
            if (IsSlotEmpty(dock, at, layer))
                return false;
            SetSlotLongProperty(dock, at, layer, FourCC("pLBL"), SInt32(1 + random() % 7), false,
                                true);
            break;
        }
        case 7: { // a layer's name
            const std::string name = "layer " + std::to_string((*serial)++);
            CFRef<CFStringRef> text(
                CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
            EXPECT_EQ(SetLayerNameProperty(dock, layer, FourCC("pnam"), text.get(), false), noErr);
            break;
        }
        default: { // move a layer to another place
            if ((*dock)->layerCount < 2)
                return false;
            const SInt16 target = layer == 1 ? 2 : 1;
            const SInt16 shown = (*dock)->currentLayer;
            EXPECT_EQ(MoveLayer(dock, layer, dock, target, false, true), noErr);
            PostUndoAction(new TMoveLayerAction(dock, layer, dock, target, shown, true));
            break;
        }
        }
        EXPECT_LE(undoer_.GetPosition(), before + 1);
        return undoer_.GetPosition() == before + 1;
    }
};

TEST_F(UndoEditsTest, UndoingEveryEditGivesTheOriginalDockAndRedoingTheEditedOne) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        DockHandle dock = MakeDock(4, 3, 2);
        int serial = 0;
        for (SInt16 layer = 1; layer <= 2; layer++) {
            for (SInt16 k = 0; k < 7; k++) {
                const std::string name = "item " + std::to_string(serial++);
                FillRead(dock, MakeSlotPosition(SInt16(k / 4), SInt16(k % 4)), layer, name);
            }
        }
        undoer_.ClearHistory();
        const std::string original = DockBytes(dock);
        ASSERT_FALSE(original.empty());
        const size_t wanted = 1 + random() % kUndoDepth;
        for (int tries = 0; undoer_.GetCount() < wanted && tries < 400; tries++)
            RandomEdit(dock, random, &serial);
        const size_t edits = undoer_.GetCount();
        const std::string edited = DockBytes(dock);
        for (size_t n = 0; n < edits; n++)
            undoer_.Undo();
        EXPECT_EQ(undoer_.GetPosition(), 0u);
        EXPECT_TRUE(DockBytes(dock) == original) << "after undoing " << edits << " edits";
        for (size_t n = 0; n < edits; n++)
            undoer_.Redo();
        EXPECT_TRUE(DockBytes(dock) == edited) << "after redoing " << edits << " edits";
        undoer_.ClearHistory();
        DisposeDock(dock);
    }
}

// The names of a layer's slots in reading order ("-" for an empty slot).
std::string Names(DockHandle dock, SInt16 layer) {
    auto NameOf = [](const SlotRecord* slot) {
        if (!slot || !slot->name)
            return std::string();
        char text[256] = {};
        CFStringGetCString(slot->name, text, sizeof text, kCFStringEncodingUTF8);
        return std::string(text);
    };
    std::string names;
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
            const std::string name = NameOf(slot);
            names += (slot->creator == kEmptySlotCode ? "-" : name.empty() ? "?" : name) + " ";
        }
    }
    return names;
}

TEST_F(UndoEditsTest, SortingFollowsTheKeysAndTheirRules) {
    struct Item {
        const char* name;
        OSType type;
        UInt8 label;
        UInt32 usage;
        bool trash;
    };
    // Laid into a 4 x 2 layer (8 slots: quicksort) or 3 x 2 (bubble sort).
    const Item items[] = {{"delta", FourCC("BBBB"), 2, 5, false},
                          {"alpha", FourCC("CCCC"), 6, 9, false},
                          {"Trash", FourCC("AAAA"), 0, 1, true},
                          {"charlie", FourCC("AAAA"), 0, 9, false},
                          {"bravo", FourCC("BBBB"), 1, 0, false}};
    struct Case {
        SInt16 criterion;
        bool descending;
        bool byColumns;
        SInt16 columns;
        const char* expected;
    } cases[] = {
        // Names; the trash after the empty slots.
        {kSortByName, false, false, 4, "alpha bravo charlie delta - - - Trash "},
        {kSortByName, true, false, 4, "Trash - - - delta charlie bravo alpha "},
        // Type codes, ties by name, empty slots last.
        {kSortByType, false, false, 4, "charlie Trash bravo delta alpha - - - "},
        {kSortByType, true, false, 4, "- - - alpha delta bravo Trash charlie "},
        // Labels: none, red (6), orange (7), yellow (5), green (2) ... grey (1).
        {kSortByLabel, false, false, 4, "charlie Trash alpha delta bravo - - - "},
        // Usage: the most used first; equal usage by name.
        {kSortByUsage, false, false, 4, "alpha charlie delta Trash bravo - - - "},
        // Column order on 3 x 2: down column 0, then 1, then 2.
        {kSortByName, false, true, 3, "alpha charlie - bravo delta Trash "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DockHandle dock = MakeDock(c.columns, 2, 1);
        SInt16 index = 0;
        for (const Item& item : items) {
            Fill(dock, SInt16(index / c.columns), SInt16(index % c.columns), 1, item.name);
            SlotRecord* slot = GetSlotRecordAtIndex(dock, index++);
            slot->fileType = item.type;
            slot->label = item.label;
            slot->usage = item.usage;
            slot->trashItem = item.trash;
        }
        undoer_.ClearHistory();
        const std::string before = Names(dock, 1);
        ASSERT_EQ(SortDockSlots(dock, 1, c.criterion, c.descending, c.byColumns, true), noErr);
        EXPECT_EQ(Names(dock, 1), c.expected);
        EXPECT_TRUE(IsLayerSorted(dock, 1, c.criterion, c.descending, c.byColumns));
        // One entry; undo puts every item back.
        ASSERT_EQ(undoer_.GetCount(), 1u);
        undoer_.Undo();
        EXPECT_EQ(Names(dock, 1), before);
        undoer_.ClearHistory();
        // Sorting a sorted small layer moves nothing and posts nothing (a
        // quicksort may still exchange equal empty slots).
        SortDockSlots(dock, 1, c.criterion, c.descending, c.byColumns, true);
        SortDockSlots(dock, 1, c.criterion, c.descending, c.byColumns, true);
        if (c.columns * 2 < kQuickSortMinimumSlots) {
            EXPECT_EQ(undoer_.GetCount(), 1u);
        }
        undoer_.ClearHistory();
        DisposeDock(dock);
    }
}

TEST_F(UndoEditsTest, EqualItemsKeepTheirOrderOnlyInSmallLayers) {
    // Six slots are bubble sorted: equal types stay in their order.
    DockHandle dock = MakeDock(3, 2, 1);
    const char* names[] = {"f", "e", "d", "c", "b", "a"};
    for (SInt16 k = 0; k < 6; k++)
        Fill(dock, SInt16(k / 3), SInt16(k % 3), 1, names[k]);
    for (SInt16 k = 0; k < 6; k++) // same type; names tie-break
        GetSlotRecordAtIndex(dock, k)->fileType = FourCC("TEXT");
    ASSERT_EQ(SortDockSlots(dock, 1, kSortByCreator, false, false, false), noErr);
    EXPECT_EQ(Names(dock, 1), "a b c d e f "); // the name decides among equal creators
    EXPECT_EQ(undoer_.GetCount(), 0u);         // not undoable: nothing posted
}

TEST_F(UndoEditsTest, AShrinkRepacksAndKeepsEveryItem) {
    // 4 x 3 with items in the removed columns: shrinking to 2 columns first
    // gathers each row's gaps at its end, so the items keep their order
    // within their rows.
    DockHandle dock = MakeDock(4, 3, 1);
    Fill(dock, 0, 0, 1, "a");
    Fill(dock, 0, 3, 1, "b");
    Fill(dock, 1, 2, 1, "c");
    Fill(dock, 2, 1, 1, "d");
    Fill(dock, 2, 3, 1, "e");
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pHSL"), 2, false), noErr);
    EXPECT_EQ((*dock)->columns, 2);
    EXPECT_EQ(CountLayerItems(dock, 1), 5);
    EXPECT_EQ(Names(dock, 1), "a b - c d e ");
    // Undone, every item is back at its old place.
    undoer_.Undo();
    EXPECT_EQ(Names(dock, 1), "a - - b - - c - - d - e ");
    undoer_.Redo();
    EXPECT_EQ(Names(dock, 1), "a b - c d e ");
    // A shrink that cannot hold the items is refused and changes nothing.
    EXPECT_EQ(SetDockLongProperty(dock, FourCC("pVSL"), 2, false), paramErr);
    EXPECT_EQ(CountLayerItems(dock, 1), 5);
    EXPECT_EQ(undoer_.GetCount(), 1u);
}

TEST_F(UndoEditsTest, AnUndoneResizeKeepsEveryItem) {
    // A resize without repacking drops the last column's items; undo brings
    // them back from the full snapshot, not only the moved ones.
    DockHandle dock = MakeDock(3, 2, 2);
    Fill(dock, 0, 2, 1, "lost");
    Fill(dock, 1, 0, 2, "kept");
    auto* resize = new TDockResizeAction(dock, 2, 2, false);
    ASSERT_EQ(SetDockGridSize(dock, 2, 2, 2, false, false, true, true, false), noErr);
    ASSERT_EQ(PostUndoAction(resize->Done()), noErr);
    EXPECT_EQ(CountLayerItems(dock, 1), 0);
    undoer_.Undo();
    EXPECT_EQ((*dock)->columns, 3);
    EXPECT_EQ(NameOf(Slot(dock, 0, 2, 1)), "lost");
    EXPECT_EQ(NameOf(Slot(dock, 1, 0, 2)), "kept");
    undoer_.Redo();
    EXPECT_EQ(CountLayerItems(dock, 1), 0);
    EXPECT_EQ(CountLayerItems(dock, 2), 1);
}

// Columns become rows: the item of (row 0, column 2) goes to (row 2,
// column 0); tabs on top go to the left, the name below goes to the right,
// and a directional style turns. Undo turns it all back.
TEST_F(UndoEditsTest, RotatingTurnsTheGridTabsNameAndStylesAndUndoTurnsThemBack) {
    DockHandle dock = MakeDock(3, 2, 1);
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (SInt16 k = 0; k < 6; k++)
        Fill(dock, SInt16(k / 3), SInt16(k % 3), 1, names[k]);
    (*dock)->layerTabs = true;
    (*dock)->layerTabPosition = 1; // top
    (*dock)->currentItemName = true;
    (*dock)->currentItemNamePosition = 1; // bottom
    ASSERT_EQ(SetLayerEnumProperty(dock, 1, FourCC("pSTY"), FourCC("StG1"), true, false, true),
              noErr);
    const std::string before = DockBytes(dock);

    ASSERT_EQ(RotateDock(dock), noErr);
    ASSERT_EQ(PostUndoAction(new TDockRotateAction(dock, true)), noErr);
    EXPECT_EQ((*dock)->columns, 2);
    EXPECT_EQ((*dock)->rows, 3);
    EXPECT_EQ(Names(dock, 1), "a d b e c f ");
    EXPECT_EQ((*dock)->layerTabPosition, 3);        // left
    EXPECT_EQ((*dock)->currentItemNamePosition, 4); // right
    UInt8 style = 0;
    ASSERT_EQ(GetLayerSlotStyle(dock, 1, &style), noErr);
    EXPECT_EQ(style, 7);               // 'StG3'
    EXPECT_EQ(undoer_.GetCount(), 1u); // one step, however much turned
    const std::string rotated = DockBytes(dock);

    undoer_.Undo();
    EXPECT_TRUE(DockBytes(dock) == before);
    undoer_.Redo();
    EXPECT_TRUE(DockBytes(dock) == rotated);
}

TEST_F(UndoEditsTest, ClosingADockOrDeletingALayerOrSlotDropsTheirActions) {
    DockHandle first = MakeDock(2, 1, 2);
    DockHandle second = MakeDock(2, 1, 1);
    Fill(first, 0, 0, 1, "a");
    Fill(first, 0, 1, 2, "b");
    Fill(second, 0, 0, 1, "c");
    ASSERT_EQ(SetDockBooleanProperty(second, FourCC("pFSC"), true, false), noErr); // 1
    ASSERT_EQ(SetSlotLongProperty(first, MakeSlotPosition(0, 1), 2, FourCC("pLBL"), 3, false, true),
              noErr); // 2: layer 2, slot (0, 1)
    ASSERT_EQ(SetSlotLongProperty(first, MakeSlotPosition(0, 0), 1, FourCC("pLBL"), 2, false, true),
              noErr); // 3: layer 1, slot (0, 0)
    ASSERT_EQ(SetDockBooleanProperty(second, FourCC("pSCO"), true, false), noErr); // 4
    ASSERT_EQ(undoer_.GetCount(), 4u);
    // Removing the item of slot (0, 0) drops entry 3 and everything older.
    ASSERT_EQ(RemoveSlot(first, MakeSlotPosition(0, 0), 1, false, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    ASSERT_EQ(SetSlotLongProperty(first, MakeSlotPosition(0, 1), 2, FourCC("pLBL"), 4, false, true),
              noErr);
    ASSERT_EQ(SetDockBooleanProperty(second, FourCC("pOME"), true, false), noErr);
    // Deleting layer 2 drops its entry and the older one.
    ASSERT_EQ(DeleteLayer(first, 2, false, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    // Disposing the second dock drops the rest.
    ASSERT_EQ(DisposeDock(second), noErr);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    EXPECT_EQ(undoer_.GetPosition(), 0u);
}

TEST_F(UndoEditsTest, SliderRunsOfOneDockMergeAndReturningCancelsThem) {
    DockHandle dock = MakeDock(2, 1, 1);
    DockHandle other = MakeDock(2, 1, 1);
    const SInt32 start = (*dock)->iconSize;
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), 64, false), noErr);
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), 56, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    undoer_.Undo();
    EXPECT_EQ((*dock)->iconSize, start);
    undoer_.Redo();
    EXPECT_EQ((*dock)->iconSize, 56);
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), start, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 0u); // back at the start: nothing to undo
    // Two docks, or a property that is not slider-like, stay separate entries.
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), 40, false), noErr);
    ASSERT_EQ(SetDockLongProperty(other, FourCC("pISZ"), 40, false), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pFSC"), true, false), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pFSC"), false, false), noErr);
    EXPECT_EQ(undoer_.GetCount(), 4u);
}

TEST_F(UndoEditsTest, UnchangedOrFailedChangesPostNothing) {
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pFSC"), (*dock)->fullSlotClicking, false),
              noErr);
    EXPECT_FALSE((*dock)->dirty);
    EXPECT_EQ(SetDockBooleanProperty(dock, FourCC("zzzz"), true, false), errAENoSuchObject);
    EXPECT_EQ(SetDockLongProperty(dock, FourCC("pHSL"), 0, false), paramErr);
    EXPECT_EQ(undoer_.GetCount(), 0u);
}

TEST_F(UndoEditsTest, TheMinimisedSizeComesBackExactly) {
    DockHandle dock = MakeDock(2, 1, 1);
    (*dock)->minimisedHeight = 37;
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pMNH"), 90, false), noErr);
    EXPECT_NE((*dock)->minimisedHeight, 37);
    undoer_.Undo();
    EXPECT_EQ((*dock)->minimisedHeight, 37);
}

TEST_F(UndoEditsTest, ANewDockIsDisposedByUndoAndMadeAgainByRedo) {
    DockHandle made = nullptr;
    ASSERT_EQ(MakeNewDock(&made), noErr);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(undoer_.GetCount(), 1u);
    const SInt16 docks = CountDocks();
    undoer_.Undo();
    EXPECT_EQ(CountDocks(), docks - 1);
    EXPECT_EQ(GetDockIndex(made), 0);
    undoer_.Redo();
    EXPECT_EQ(CountDocks(), docks);
    EXPECT_EQ(undoer_.GetCount(), 1u); // the redo's own new-dock post was not entered
    // Closing a dock clears the whole history, entries about other docks too.
    DockHandle other = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockBooleanProperty(other, FourCC("pFSC"), true, false), noErr);
    auto* action = static_cast<TNewDockAction*>(undoer_.GetAction(1));
    ASSERT_EQ(CloseDock(action->GetDock()), noErr);
    EXPECT_EQ(undoer_.GetCount(), 0u);
}

} // namespace

// Two slots never share an id: a slot whose item moved away takes a new one,
// whether a drag, a clean-up or a shrink moved the item, and after undo and
// redo too.
TEST_F(UndoEditsTest, AnEmptiedSlotNeverKeepsTheIdOfTheItemThatLeftIt) {
    auto distinct = [](DockHandle dock) {
        std::set<UInt32> ids;
        for (SInt16 i = 0; i < (*dock)->slotCount; i++)
            if (!ids.insert(GetSlotRecordAtIndex(dock, i)->serialNumber).second)
                return false;
        return true;
    };
    const struct {
        const char* name;
        std::function<void(DockHandle)> edit;
    } kEdits[] = {
        {"drag",
         [](DockHandle dock) {
             SlotMoveList moves = {
                 {dock, MakeSlotPosition(0, 3), 1, dock, MakeSlotPosition(1, 0), 1}};
             MoveListedSlots(moves, false, true, nullptr);
             PostUndoAction(new TSlotMoveAction(kUndoItemsMoved, moves, true));
         }},
        {"clean up", [](DockHandle dock) { ASSERT_EQ(CleanUpLayer(dock, 1), noErr); }},
        {"shrink",
         [](DockHandle dock) {
             ASSERT_EQ(SetDockLongProperty(dock, FourCC("pHSL"), 2, false), noErr);
         }},
    };
    for (const auto& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // The second layer's item keeps the grid from shrinking to the
        // first layer's items.
        DockHandle dock = MakeDock(4, 3, 2);
        Fill(dock, 0, 0, 1, "a");
        Fill(dock, 0, 3, 1, "b");
        Fill(dock, 1, 1, 1, "c");
        Fill(dock, 2, 1, 2, "d");
        ASSERT_TRUE(distinct(dock));
        edit.edit(dock);
        EXPECT_TRUE(distinct(dock));
        undoer_.Undo();
        EXPECT_TRUE(distinct(dock));
        undoer_.Redo();
        EXPECT_TRUE(distinct(dock));
    }
}
