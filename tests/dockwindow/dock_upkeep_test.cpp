// Whole-dock upkeep on docks without windows: the idle task's deferred
// arranging of layers, icon previews made once per file and made afresh
// after they were discarded, a layer's appearance recorded for undo, and
// counting a layer's empty slots.
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXIconPreviews.h"
#include "model/ModelFixture.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Builds small docks in memory, runs one upkeep operation on them and reads the slot and layer
// records it leaves. Row lays out three items in one row, and NamesOf turns row 0 of a layer back
// into one string, so a whole order is compared at once. Arranging takes two steps, first a
// request on the layer and then the idle pass, and the pending flag is checked between them and
// after. The other tests compare records or counts before and after a change.
std::string NamesOf(DockHandle dock, SInt16 layer) {
    std::string names;
    for (SInt16 column = 0; column < (*dock)->columns; ++column) {
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(0, column), layer);
        // A slot without a name shows as a dash, so gaps keep their place in the string.
        char text[64] = "-";
        if (slot->name)
            CFStringGetCString(slot->name, text, sizeof text, kCFStringEncodingUTF8);
        // Each name is followed by a space, the last one too, which is why the expected strings
        // end in one.
        names += std::string(text) + " ";
    }
    return names;
}

class DockUpkeepTest : public ModelTest {
protected:
    // A row of items with the names and use counts given.
    DockHandle Row(SInt16 layers, const char* const (&names)[3], const UInt32 (&usage)[3]) {
        DockHandle dock = MakeDock(3, 1, layers);
        for (SInt16 column = 0; column < 3; ++column) {
            // The items go on layer 1 however many layers the dock has.
            Fill(dock, 0, column, 1, names[column]);
            Slot(dock, 0, column, 1)->usage = usage[column];
        }
        return dock;
    }
};

TEST_F(DockUpkeepTest, OnlyLayersThatAskAndArrangeThemselvesAreSortedOnIdle) {
    const char* const names[3] = {"charlie", "alpha", "bravo"};
    // Most used first gives alpha (5), bravo (3), charlie (1).
    const UInt32 usage[3] = {1, 5, 3};
    DockHandle byUse = Row(1, names, usage);
    DockHandle manual = Row(1, names, usage);
    GetLayerRecord(byUse, 1)->arrangeAutomatically = true;
    GetLayerRecord(byUse, 1)->arrangeKind = 4; // most used first
    ASSERT_EQ(SetLayerNeedsArranging(byUse, 1, true), noErr);
    ASSERT_EQ(SetLayerNeedsArranging(manual, 1, true), noErr);
    // One flag serves the docks together: a request on a layer raises it, and the pass lowers it
    // once both requests are dealt with.
    ASSERT_TRUE(gLayerArrangePending);
    ASSERT_EQ(ArrangeLayersNeedingIt(), noErr);
    EXPECT_EQ(NamesOf(byUse, 1), "alpha bravo charlie ");
    EXPECT_EQ(NamesOf(manual, 1), "charlie alpha bravo ");
    EXPECT_FALSE(GetLayerRecord(byUse, 1)->needsArranging);
    // The layer that does not arrange itself loses its request too, although its order was left
    // alone.
    EXPECT_FALSE(GetLayerRecord(manual, 1)->needsArranging);
    EXPECT_FALSE(gLayerArrangePending);
    // Without a request nothing is sorted, even when out of order.
    GetLayerRecord(manual, 1)->arrangeAutomatically = true;
    // The setting was switched on directly in the record, so needsArranging is still false and the
    // pass goes by that.
    ASSERT_EQ(ArrangeLayersNeedingIt(), noErr);
    EXPECT_EQ(NamesOf(manual, 1), "charlie alpha bravo ");
}

TEST_F(DockUpkeepTest, PreviewsAreTriedOncePerFileUntilDiscarded) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/pxpreviewXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Picture.png";
    // The content is no image, so previewTried records the attempt and not a success.
    PXTestWriteFile(path, "not really a picture");
    DockHandle dock = MakeDock(3, 1, 1);
    (*dock)->showIconPreview = false;
    CFRef<CFMutableDictionaryRef> file(FileItemDictionary(path, CFSTR("????"), CFSTR("PNGf")));
    ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, file, false, false, 0x596),
              noErr);
    file.reset();
    Fill(dock, 0, 1, 1, "An application"); // of type 'APPL'
    Fill(dock, 0, 2, 1, "A web address");
    Slot(dock, 0, 2, 1)->fileType = FourCC("TEXT");
    // The type is no longer 'APPL' here, so this case is about the web address mark.
    Slot(dock, 0, 2, 1)->urlItem = 1;
    struct Case {
        SInt16 column;
        UInt8 tried;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    ASSERT_EQ(LoadIconPreviews(dock), noErr);
    for (const Case& c : cases)
        EXPECT_EQ(Slot(dock, 0, c.column, 1)->previewTried, c.tried) << c.column;
    // Discarding forgets the tries, so switching on again asks again.
    ASSERT_EQ(DiscardIconPreviews(dock), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->previewTried, 0);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->previewImage, nullptr);
    ASSERT_EQ(LoadIconPreviews(dock), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->previewTried, 1);
    EXPECT_EQ(LoadIconPreviews(nullptr), paramErr);
    EXPECT_EQ(DiscardIconPreviews(nullptr), paramErr);
    // rmdir removes only an empty folder, so the file goes first.
    std::remove(path.c_str());
    rmdir(folder);
}

TEST_F(DockUpkeepTest, ALayersAppearanceIsRecordedWhereItDiffersFromTheLayer) {
    DockHandle dock = MakeDock(2, 2, 2);
    LayerAppearanceList records;
    // A fresh layer yields a single record, the one for the layer itself.
    ASSERT_EQ(SnapshotLayerAppearance(dock, 1, &records), noErr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].layer);
    // A name bar colour and one slot's style of their own.
    LayerRecord* layer = GetLayerRecord(dock, 1);
    layer->ownNameBarColour = true;
    // The sum is cut to eight bits here but not in the expectation below, so the two agree only
    // while the layer's colour is under 255.
    layer->nameBarColour = UInt8(layer->colour + 1);
    Fill(dock, 1, 0, 1, "styled");
    Slot(dock, 1, 0, 1)->ownStyle = 1;
    Slot(dock, 1, 0, 1)->style = UInt8(layer->slotStyle + 2);
    // Emptied so that the count below comes from the second snapshot alone.
    records.clear();
    ASSERT_EQ(SnapshotLayerAppearance(dock, 1, &records), noErr);
    // One record for the layer, one for its name bar and one for the styled slot; the other three
    // slots add none.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[1].nameBar);
    EXPECT_EQ(records[1].colour, layer->colour + 1);
    EXPECT_EQ(records[2].position, MakeSlotPosition(1, 0));
    EXPECT_EQ(records[2].style, layer->slotStyle + 2);
}

TEST_F(DockUpkeepTest, EmptySlotsAreCountedPerLayer) {
    DockHandle dock = MakeDock(3, 2, 2);
    Fill(dock, 0, 0, 1, "one");
    Fill(dock, 1, 2, 1, "two");
    // A layer has 3 x 2 = 6 slots, so two filled ones leave 4 on layer 1 and layer 2 keeps 6.
    // Layers 0 and 3 lie outside the dock's two and count as 0, as does a null dock.
    struct Case {
        DockHandle dock;
        SInt16 layer, empty;
    } cases[] = {{dock, 1, 4}, {dock, 2, 6}, {dock, 3, 0}, {dock, 0, 0}, {nullptr, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CountEmptySlotsInLayer(c.dock, c.layer), c.empty) << c.layer;
}

} // namespace
