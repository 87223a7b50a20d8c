/*
 * Checks adding, deleting, swapping, moving, switching, renaming and icons of dock layers, along
 * with the style code tables and the arranging marks. The layer tests build docks through the
 * fixture, change them with model calls and read the result back from records and slots. Layers
 * count from 1, rows and columns from 0. MakeDock takes columns, rows and layers, while Fill and
 * Slot take row, column and layer.
 */
#include "ModelFixture.h"

#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class LayersTest : public ModelTest {
protected:
    // A failed copy gives "?", which no test uses as a name, so the failure shows up where names
    // are compared. adopt() hands the call a place for a string that name then owns.
    static std::string LayerName(DockHandle dock, SInt16 layer) {
        CFRef<CFStringRef> name;
        if (CopyLayerName(dock, layer, name.adopt()) != noErr)
            return "?";
        char text[256] = {};
        CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
        return text;
    }

    static void Name(DockHandle dock, SInt16 layer, const char* name) {
        const CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        ASSERT_EQ(SetLayerName(dock, layer, text, false), noErr);
    }
};

TEST_F(LayersTest, NewLayerTakesTheLastLayersSettings) {
    DockHandle dock = MakeDock(2, 2, 1);
    LayerRecord* last = GetLayerRecord(dock, 1);
    last->colour = 7;
    last->slotStyle = 29;
    last->arrangeKind = 5;
    last->arrangeAutomatically = 1;
    last->ownNameBarColour = 1;
    last->drawIconInTab = 1;
    Fill(dock, 1, 1, 1, "kept");
    ASSERT_EQ(AddLayerToDock(dock, CFSTR("Second")), noErr);
    EXPECT_EQ((*dock)->layerCount, 2);
    EXPECT_EQ((*dock)->slotCount, 8);
    EXPECT_EQ((*dock)->currentLayer, 1);
    EXPECT_TRUE(CheckDockHandle(dock));
    // Fetched only after the layer is added: the records sit in a handle, whose block can move
    // when it grows, so last may be stale by now.
    const LayerRecord* added = GetLayerRecord(dock, 2);
    EXPECT_EQ(added->colour, 7);
    EXPECT_EQ(added->slotStyle, 29);
    EXPECT_EQ(added->arrangeKind, 5);
    EXPECT_TRUE(added->arrangeAutomatically);
    // Colour, style and arranging settings carry over, while the name bar override and the tab
    // icon setting, both switched on above, start off.
    EXPECT_FALSE(added->ownNameBarColour || added->drawIconInTab);
    EXPECT_EQ(added->pane, 1);
    EXPECT_NE(added->layerID, GetLayerRecord(dock, 1)->layerID);
    EXPECT_EQ(added->icon, GetLayerRecord(dock, 1)->icon); // the folder icon
    EXPECT_EQ(LayerName(dock, 2), "Second");
    EXPECT_EQ(NameOf(Slot(dock, 1, 1, 1)), "kept");
    // With 2 x 2 = 4 slots to a layer, indexes 0 to 3 belong to layer 1 and 4 to 7 to the new one,
    // which has to start empty.
    for (SInt16 i = 4; i < 8; i++)
        EXPECT_EQ(GetSlotRecordAtIndex(dock, i)->creator, kEmptySlotCode);
    EXPECT_EQ(AddLayerToDock(dock, nullptr), paramErr);
}

TEST_F(LayersTest, LayerIDsAreUniqueAcrossDocks) {
    DockHandle a = MakeDock(1, 1, 3), b = MakeDock(1, 1, 2);
    ASSERT_EQ(AddLayerToDock(b, CFSTR("x")), noErr);
    std::vector<UInt32> ids;
    for (DockHandle dock : {a, b})
        for (SInt16 layer = 1; layer <= 3; layer++) {
            UInt32 id = 0;
            ASSERT_EQ(GetLayerID(dock, layer, &id), noErr);
            ids.push_back(id);
        }
    // Sorting puts equal IDs side by side, the only place where unique finds them. It returns the
    // end just when nothing was dropped.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_F(LayersTest, DeletingKeepsTheShownLayerSensible) {
    // The cases fit one rule: the shown number stays while a layer still has it and otherwise
    // falls to the last layer. With 3 shown, deleting 2 leaves two layers and shows 2. With 2
    // shown, deleting 1 still shows 2, which is now C and no longer B.
    struct Case {
        SInt16 deleted, shown, expectedShown;
        const char* expectedNames;
    } cases[] = {{2, 3, 2, "AC"}, {1, 2, 2, "BC"}, {3, 1, 1, "AB"}, {2, 2, 2, "AC"}};
    for (const Case& c : cases) {
        DockHandle dock = MakeDock(2, 1, 3);
        Name(dock, 1, "A");
        Name(dock, 2, "B");
        Name(dock, 3, "C");
        for (SInt16 layer = 1; layer <= 3; layer++)
            Fill(dock, 0, 1, layer, LayerName(dock, layer).c_str());
        (*dock)->currentLayer = c.shown;
        ASSERT_EQ(DeleteLayer(dock, c.deleted, true, false), noErr);
        EXPECT_EQ((*dock)->layerCount, 2);
        EXPECT_EQ((*dock)->currentLayer, c.expectedShown) << "deleting " << c.deleted;
        EXPECT_EQ(LayerName(dock, 1) + LayerName(dock, 2), c.expectedNames);
        // Each page's items went with their layer.
        EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)) + NameOf(Slot(dock, 0, 1, 2)), c.expectedNames);
        EXPECT_TRUE(CheckDockHandle(dock));
        EXPECT_EQ(GetHandleSize((*dock)->layerRecords), Size(2 * sizeof(LayerRecord)));
    }
}

TEST_F(LayersTest, TheOnlyLayerIsNeverDeleted) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "stays");
    EXPECT_EQ(DeleteLayer(dock, 1, true, false), paramErr);
    EXPECT_EQ((*dock)->layerCount, 1);
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "stays");
    // A name still in place shows that the refusal came before the record was taken apart.
    EXPECT_NE(GetLayerRecord(dock, 1)->name, nullptr);
    EXPECT_EQ(DeleteLayer(dock, 2, true, false), paramErr);
    EXPECT_EQ(DeleteLayer(nullptr, 1, true, false), paramErr);
}

TEST_F(LayersTest, SwapAndMoveWithinADock) {
    DockHandle dock = MakeDock(1, 1, 3);
    Name(dock, 1, "A");
    Name(dock, 2, "B");
    Name(dock, 3, "C");
    Fill(dock, 0, 0, 1, "a");
    Slot(dock, 0, 0, 1)->ownColour = 1;
    ASSERT_EQ(SwapLayers(dock, 1, 3, false), noErr);
    EXPECT_EQ(LayerName(dock, 1) + LayerName(dock, 3), "CA");
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 3)), "a");
    EXPECT_EQ(Slot(dock, 0, 0, 3)->ownColour, 1); // appearance travels with the layer
    // The swap made A B C into C B A. Moving layer 3 to place 1 pushes the others up by one, which
    // gives A C B.
    ASSERT_EQ(MoveLayer(dock, 3, dock, 1, false, false), noErr);
    EXPECT_EQ(LayerName(dock, 1) + LayerName(dock, 2) + LayerName(dock, 3), "ACB");
    EXPECT_EQ((*dock)->currentLayer, 1);
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "a");
    EXPECT_EQ(MoveLayer(dock, 2, dock, 2, false, false), noErr);
    EXPECT_EQ(SwapLayers(dock, 1, 4, false), paramErr);
}

TEST_F(LayersTest, MovingToAnotherDockRefusesWhatDoesNotFit) {
    // Seven items can't go into 3 x 2 = 6 slots in any arrangement. The refusal must leave both
    // docks as they were, hence the two counts.
    DockHandle source = MakeDock(7, 1, 2), target = MakeDock(3, 2, 1);
    for (SInt16 c = 0; c < 7; c++)
        Fill(source, 0, c, 1, "x");
    EXPECT_EQ(MoveLayer(source, 1, target, 1, false, false), paramErr);
    EXPECT_EQ((*target)->layerCount, 1);
    EXPECT_EQ((*source)->layerCount, 2);
    // One empty slot would fit into the target, so here it is the rule about a dock's only layer
    // that refuses the move, as with DeleteLayer.
    DockHandle single = MakeDock(1, 1, 1);
    EXPECT_EQ(MoveLayer(single, 1, target, 1, false, false), paramErr);
}

TEST_F(LayersTest, MovedLayerKeepsItsOrderTransposedOrPacked) {
    // A 1 x 6 layer into a 6 x 1 dock goes through the transposed placement.
    DockHandle source = MakeDock(1, 6, 2), target = MakeDock(6, 1, 1);
    const char* names[] = {"0", "1", "2", "3", "4", "5"};
    // Row r of the source becomes column r of the target, so reading the target's single row from
    // left to right gives the old order from top to bottom.
    for (SInt16 r = 0; r < 6; r++)
        Fill(source, r, 0, 2, names[r]);
    Slot(source, 2, 0, 2)->ownColour = 1;
    Name(source, 2, "Moved");
    ASSERT_EQ(MoveLayer(source, 2, target, 1, false, false), noErr);
    EXPECT_EQ((*source)->layerCount, 1);
    EXPECT_EQ((*target)->layerCount, 2);
    EXPECT_EQ((*target)->currentLayer, 1);
    EXPECT_EQ(LayerName(target, 1), "Moved");
    std::string order;
    for (SInt16 c = 0; c < 6; c++)
        order += NameOf(Slot(target, 0, c, 1));
    EXPECT_EQ(order, "012345");
    EXPECT_EQ(Slot(target, 0, 2, 1)->ownColour, 0); // overrides stay behind
    EXPECT_TRUE(CheckDockHandle(source) && CheckDockHandle(target));

    // Neither in place nor transposed: packed in reading order.
    DockHandle wide = MakeDock(3, 2, 2), narrow = MakeDock(2, 2, 1);
    // Column 2 doesn't exist in a grid two wide, and transposed it would be row 2 of a grid two
    // high. Three items still fit into four slots and go to (0,0), (0,1) and (1,0).
    Fill(wide, 0, 2, 1, "a");
    Fill(wide, 1, 0, 1, "b");
    Fill(wide, 1, 2, 1, "c");
    // Place 2 is one past the target's last layer, which appends the moved layer and shows it.
    ASSERT_EQ(MoveLayer(wide, 1, narrow, 2, false, false), noErr);
    EXPECT_EQ(NameOf(Slot(narrow, 0, 0, 2)) + NameOf(Slot(narrow, 0, 1, 2)) +
                  NameOf(Slot(narrow, 1, 0, 2)),
              "abc");
    EXPECT_EQ((*narrow)->currentLayer, 2);
}

TEST_F(LayersTest, SwitchingLayers) {
    DockHandle dock = MakeDock(1, 1, 3);
    Fill(dock, 0, 0, 1, "sel");
    Slot(dock, 0, 0, 1)->selected = 1;
    // Switching to the layer already shown succeeds without touching the selection, while the real
    // switch below deselects the item on the layer left behind.
    EXPECT_EQ(SwitchToLayer(dock, 1, false, true), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->selected, 1); // nothing changes for the shown layer
    ASSERT_EQ(SwitchToLayer(dock, 3, false, true), noErr);
    EXPECT_EQ((*dock)->currentLayer, 3);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->selected, 0);
    EXPECT_EQ(SwitchToLayer(dock, 4, false, true), paramErr);
    EXPECT_EQ(SwitchToLayer(nullptr, 1, false, true), paramErr);
}

TEST_F(LayersTest, RenamingAndIcons) {
    DockHandle dock = MakeDock(1, 1, 1);
    CFStringRef defaultName = GetLayerRecord(dock, 1)->name;
    ASSERT_NE(defaultName, nullptr);
    const std::string original = LayerName(dock, 1);
    Name(dock, 1, "Work");
    EXPECT_EQ(LayerName(dock, 1), "Work");
    // An empty name brings back the default one, while a null name is refused further down.
    Name(dock, 1, "");
    EXPECT_EQ(LayerName(dock, 1), original);
    EXPECT_EQ(SetLayerName(dock, 2, CFSTR("x"), false), paramErr);
    EXPECT_EQ(SetLayerName(dock, 1, nullptr, false), paramErr);

    IconRef folder = nullptr;
    ASSERT_EQ(GetLayerIcon(dock, 1, &folder), noErr);
    const UInt8 bytes[12] = {'i', 'c', 'n', 's', 0, 0, 0, 12, 7, 7, 7, 7};
    Handle family = NewHandle(sizeof bytes);
    std::memcpy(*family, bytes, sizeof bytes);
    ASSERT_EQ(SetLayerIconFromFamily(dock, 1, family, true), noErr);
    // Disposed before the family is read back, so the comparison only works if the layer has kept
    // its own copy.
    DisposeHandle(family);
    Handle back = nullptr;
    ASSERT_EQ(CopyLayerIconFamily(dock, 1, &back), noErr);
    ASSERT_EQ(GetHandleSize(back), Size(sizeof bytes));
    EXPECT_EQ(std::memcmp(*back, bytes, sizeof bytes), 0);
    IconRef made = nullptr;
    ASSERT_EQ(GetLayerIcon(dock, 1, &made), noErr);
    // The folder's pictures become the layer's own family.
    ASSERT_EQ(SetLayerIconFromIconRef(dock, 1, folder, false), noErr);
    Handle fromFolder = nullptr, folderFamily = nullptr;
    ASSERT_EQ(CopyLayerIconFamily(dock, 1, &fromFolder), noErr);
    ASSERT_EQ(IconRefToIconFamily(folder, 0xFFFFFFFF, &folderFamily), noErr);
    ASSERT_EQ(GetHandleSize(fromFolder), GetHandleSize(folderFamily));
    EXPECT_EQ(std::memcmp(*fromFolder, *folderFamily, size_t(GetHandleSize(folderFamily))), 0);
    DisposeHandle(fromFolder);
    DisposeHandle(folderFamily);
    DisposeHandle(back);
    EXPECT_EQ(SetLayerIconFromFamily(dock, 2, nullptr, false), paramErr);
}

TEST_F(LayersTest, CodeTables) {
    // In these samples menu items run two ahead of the values up to 22 and four ahead from 23 on.
    // Item 25 lies in the gap, as 22 gives 24 and 23 gives 27, and so falls back to 0 below.
    struct Style {
        UInt8 value;
        OSType code;
        SInt16 menuItem;
    } styles[] = {{0, FourCC("StyN"), 2},   {17, FourCC("St13"), 19}, {22, FourCC("St18"), 24},
                  {23, FourCC("StSm"), 27}, {29, FourCC("StBl"), 33}, {36, FourCC("StCS"), 40}};
    for (const Style& s : styles) {
        EXPECT_EQ(SlotStyleToEnum(s.value), s.code);
        EXPECT_EQ(EnumToSlotStyle(s.code), s.value);
        EXPECT_EQ(SlotStyleToMenuItem(s.value), s.menuItem);
        EXPECT_EQ(MenuItemToSlotStyle(s.menuItem), s.value);
    }
    // Values and codes outside the tables get a default instead of an error: style 37 reads as the
    // code of style 0, and an unknown code gives 0.
    EXPECT_EQ(SlotStyleToEnum(37), FourCC("StyN"));
    EXPECT_EQ(EnumToSlotStyle(FourCC("zzzz")), 0);
    EXPECT_EQ(MenuItemToSlotStyle(25), 0);
    EXPECT_EQ(MenuItemToSlotStyle(1), 0);
    EXPECT_EQ(TextureModeToEnum(9), FourCC("TxFL"));
    EXPECT_EQ(TextureModeToEnum(10), FourCC("TxNO"));
    EXPECT_EQ(EnumToTextureMode(FourCC("TxLC")), 7);
}

TEST_F(LayersTest, GridGrowthBeyondTheLimitIsRefused) {
    DockHandle dock = MakeDock(181, 181, 1); // 32761 slots
    // One layer of 32761 slots fits below 32767, the largest SInt16, but two would need 65522. The
    // refused call must leave the count and the record block as they were.
    EXPECT_EQ(AddLayerToDock(dock, CFSTR("too many")), paramErr);
    EXPECT_EQ((*dock)->layerCount, 1);
    EXPECT_EQ(GetHandleSize((*dock)->layerRecords), Size(sizeof(LayerRecord)));
    EXPECT_TRUE(CheckDockHandle(dock));
    EXPECT_EQ(SetDockGridSize(dock, 200, 200, 1, false, false, true, true, false), paramErr);
}

TEST_F(LayersTest, ArrangingMarksAreNotForAutomaticDocks) {
    DockHandle dock = MakeDock(1, 1, 2);
    // The pending flag is global and may still be set from earlier work, so it is cleared before
    // the check at the end relies on it.
    gLayerArrangePending = false;
    gVolumeDock = dock;
    // For the dock in gVolumeDock the call reports success but leaves the layers unmarked.
    ASSERT_EQ(SetAllLayersNeedArranging(dock, true), noErr);
    EXPECT_FALSE(GetLayerRecord(dock, 2)->needsArranging);
    gVolumeDock = nullptr;
    ASSERT_EQ(SetAllLayersNeedArranging(dock, true), noErr);
    EXPECT_TRUE(GetLayerRecord(dock, 2)->needsArranging);
    EXPECT_TRUE(gLayerArrangePending);
}

} // namespace
