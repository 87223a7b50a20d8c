// Arranging a dock's shown layer from its commands: "Arrange by Name" sorts
// it by the layer's own order, "Clean Up" packs it, a locked dock is left
// alone with its alert, and other commands do nothing.
#include "../dockwindow/WindowedDockFixture.h"
#include "app/PXArrangeLayer.h"
#include "model/PXLayers.h"

namespace {

class ArrangeLayerTest : public WindowedDockTest {
protected:
    // "Viewer", "Editor" and an empty slot, in that order.
    static DockHandle Unsorted() {
        DockHandle dock = WindowedDockTest::MakeWindowedDock(CFSTR("Arrange"));
        if (dock) {
            EXPECT_EQ(SwapSlots(dock, 0, 0, 1, dock, 1, 0, 1, false, true), noErr);
        }
        return dock;
    }
    static std::vector<std::string> Names(DockHandle dock) {
        std::vector<std::string> names;
        for (SInt16 column = 0; column < 3; column++)
            names.push_back(NameOf(Slot(dock, 0, column, 1)));
        return names;
    }
};

TEST_F(ArrangeLayerTest, CommandsSortOrPackTheShownLayerAndALockedDockStaysAsItIs) {
    DockHandle dock = Unsorted();
    ASSERT_TRUE(dock && (*dock)->window);
    const std::vector<std::string> unsorted = Names(dock);
    EXPECT_EQ(ArrangeCurrentLayer(dock, FourCC("zzzz")), noErr);
    EXPECT_EQ(Names(dock), unsorted) << "an unknown command does nothing";

    (*dock)->locked = true;
    const int alertsBefore = alerts_;
    ArrangeCurrentLayer(dock, FourCC("ANam"));
    EXPECT_EQ(alerts_, alertsBefore + 1) << "the dock-locked alert";
    EXPECT_EQ(Names(dock), unsorted);
    (*dock)->locked = false;

    (*dock)->dirty = false;
    ASSERT_EQ(ArrangeCurrentLayer(dock, FourCC("ANam")), noErr);
    EXPECT_EQ(Names(dock)[0], "Editor");
    EXPECT_EQ(Names(dock)[1], "Viewer");
    EXPECT_TRUE((*dock)->dirty);

    // A gap before the items is closed by cleaning up.
    ASSERT_EQ(SwapSlots(dock, 0, 0, 1, dock, 2, 0, 1, false, true), noErr);
    ASSERT_EQ(ArrangeCurrentLayer(dock, FourCC("CnUp")), noErr);
    EXPECT_EQ(Names(dock), (std::vector<std::string>{"Viewer", "Editor", ""}));
    EXPECT_EQ(ArrangeCurrentLayer(nullptr, FourCC("CnUp")), paramErr);
}

} // namespace
