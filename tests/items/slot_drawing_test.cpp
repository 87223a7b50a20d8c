// Single slots drawn by the real slot drawing into canvases and compared
// with golden pictures: names below and beside, selected, under a drag,
// with a count badge, empty, every surface style; and what is not drawn:
// other layers, minimised docks, bad positions.
#include "../theme/golden.h"
#include "SlotFixture.h"
#include "items/PXSurfaceStyles.h"
#include "support/TestEnvironment.h"

namespace {

class SlotDrawingTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
    }
};

TEST_F(SlotDrawingTest, SingleSlotsMatchTheirPictures) {
    struct Case {
        const char* golden;
        void (*setUp)(DockHandle dock, SlotRecord* slot);
    } cases[] = {
        {"slot-name-below", [](DockHandle, SlotRecord*) {}},
        {"slot-name-beside", [](DockHandle dock, SlotRecord*) { (*dock)->showNameMode = 3; }},
        {"slot-selected", [](DockHandle, SlotRecord* slot) { slot->selected = 1; }},
        {"slot-drag-over", [](DockHandle, SlotRecord* slot) { slot->transientMark = 1; }},
        {"slot-badge",
         [](DockHandle, SlotRecord* slot) {
             slot->processItem = 1;
             slot->badgeCount = 12;
         }},
        {"slot-empty-selected",
         [](DockHandle dock, SlotRecord*) {
             SlotRecord* empty = GetSlotRecord(dock, MakeSlotPosition(0, 0), 1);
             RemoveSlot(dock, MakeSlotPosition(0, 0), 1, false, false);
             empty = GetSlotRecord(dock, MakeSlotPosition(0, 0), 1);
             empty->selected = 1;
         }},
    };
    gPrefs.DontUseRunningAppBadge = false;
    gPrefs.HighlightRunningApplications = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        DockHandle dock = MakeSlotDock(1, 1);
        SlotRecord* slot = PutItem(dock, 0, 0, "Editor");
        k.setUp(dock, slot);
        auto window = DrawDockSlots(dock);
        ExpectMatchesGolden(*window->canvas, k.golden, 6);
        DisposeDock(dock);
    }
}

TEST_F(SlotDrawingTest, EverySurfaceStyleBehindAnItem) {
    DockHandle dock = MakeSlotDock(kSlotStyleCount, 1);
    for (SInt16 column = 0; column < kSlotStyleCount; ++column) {
        SlotRecord* slot = PutItem(dock, 0, column, "Item");
        slot->ownStyle = 1;
        slot->style = UInt8(column);
    }
    auto window = DrawDockSlots(dock);
    ExpectMatchesGolden(*window->canvas, "slot-styles", 6);
}

TEST_F(SlotDrawingTest, TheNameShowsWithoutAnIcon) {
    DockHandle dock = MakeSlotDock(1, 1);
    PutItem(dock, 0, 0, "Editor");
    (*dock)->iconSize = 0;
    auto window = DrawDockSlots(dock);
    Rect label{};
    CFStringRef text = nullptr;
    ASSERT_EQ(GetSlotLabelRect(dock, MakeSlotPosition(0, 0), 1, &text, &label, false, false, true),
              noErr);
    if (text)
        CFRelease(text);
    // Text pixels differ from the plain background inside the label.
    auto plain = DrawDockSlots(MakeSlotDock(1, 1));
    int differing = 0;
    const int h = window->canvas->height;
    for (int y = h - label.bottom; y < h - label.top; ++y)
        for (int x = label.left; x < label.right; ++x)
            differing += window->canvas->At(x, y) != plain->canvas->At(x, y);
    EXPECT_GT(differing, 10);
}

TEST_F(SlotDrawingTest, NothingIsDrawnWhereNothingShows) {
    DockHandle dock = MakeDock(2, 1, 2);
    (*dock)->iconSize = 48;
    Fill(dock, 0, 0, 2, "Hidden layer");
    auto window = WindowFor(dock);
    const SlotPosition first = MakeSlotPosition(0, 0);
    EXPECT_EQ(DrawSlot(nullptr, first, 1, window->canvas->ctx, window->info, true, true), paramErr);
    EXPECT_EQ(
        DrawSlot(dock, MakeSlotPosition(0, 5), 1, window->canvas->ctx, window->info, true, true),
        paramErr);
    EXPECT_EQ(DrawSlot(dock, first, 3, window->canvas->ctx, window->info, true, true), paramErr);
    EXPECT_EQ(DrawSlot(dock, first, 2, window->canvas->ctx, window->info, true, true), noErr)
        << "a layer that is not shown";
    (*dock)->minimised = true;
    EXPECT_EQ(DrawSlot(dock, first, 1, window->canvas->ctx, window->info, true, true), noErr);
    const PXTestCanvas& c = *window->canvas;
    EXPECT_EQ(c.Painted(0, 0, c.width, c.height), 0) << c.Picture();
}

} // namespace
