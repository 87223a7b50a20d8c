// Undo and redo of whole runs of dock edits: random sequences of adding,
// removing, moving and sorting items, resizing the grid, changing dock, item
// and layer properties and moving layers, each one history entry; undoing
// all gives the original dock dictionary byte for byte and redoing all the
// edited one. Also sorting tables, repacking and the purges of real docks.
#include "ModelFixture.h"
#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "app/SlotAction.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXModelServices.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"

#include <random>
#include <string>

namespace {

class UndoEditsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gDockUndoer = &undoer_;
    }
    void TearDown() override {
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        ModelTest::TearDown();
    }

    // The dock's dictionary as binary property-list bytes.
    static std::string DockBytes(DockHandle dock) {
        CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, false));
        CFRef<CFDataRef> data(CFPropertyListCreateData(
            nullptr, dictionary.get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
        if (!data)
            return "";
        return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())),
                           size_t(CFDataGetLength(data.get())));
    }

    // An item as the dock holds it after reading its dictionary (as items
    // from dock files are).
    static void FillRead(DockHandle dock, SlotPosition at, SInt16 layer, const std::string& name) {
        Fill(dock, SlotPositionRow(at), SlotPositionColumn(at), layer, name.c_str());
        CFRef<CFDictionaryRef> dictionary(CopySlotDictionary(dock, at, layer, false, false));
        ASSERT_EQ(RemoveSlot(dock, at, layer, true, false), noErr);
        ASSERT_EQ(SetSlotFromDictionary(dock, at, layer, dictionary.get(), false, false,
                                        kCurrentSlotDataVersion),
                  noErr);
    }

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

    TDockUndoer undoer_;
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

} // namespace
