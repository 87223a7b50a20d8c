// Selecting, deselecting and clearing drop highlights: the flags each call
// sets and spares, and, on a shown dock window, that a selection change
// marks exactly the changed slots' rectangles for showing and nothing
// while the slot's layer or window is not shown.
#include "SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockSelection.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockInfo.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <cstring>

namespace {

class SlotRedrawTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
    }

    // A shown dock window of three slots, two of them filled, with nothing
    // waiting to be shown.
    DockHandle MakeShownDock() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Redraw"), 3, 1, 2), noErr);
        EXPECT_TRUE(dock && (*dock)->window);
        (*dock)->iconSize = 48;
        (*dock)->showName = true;
        PutItem(dock, 0, 0, "Editor");
        PutItem(dock, 0, 2, "Viewer");
        EXPECT_EQ(CalcDockFontLineHeights(dock), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        (*dock)->window->Show();
        EXPECT_TRUE(PXTestWaitFor([&] {
            TDockWindow* w = (*dock)->window;
            return IsWindowVisible(w->GetMacWindow()) && !w->IsFading();
        }));
        QDFlushPortBuffer(Port(dock), nullptr);
        return dock;
    }
    static CGrafPtr Port(DockHandle dock) { return (*dock)->window->GetMacPort(); }

    // The port's dirty region equals the union of the columns' slot
    // rectangles; it is emptied for the next check.
    static void ExpectDirtySlots(DockHandle dock, std::initializer_list<SInt16> columns) {
        RgnHandle dirty = NewRgn(), want = NewRgn(), one = NewRgn();
        PXGetPortDirtyRegion(Port(dock), dirty);
        for (SInt16 column : columns) {
            Rect r{};
            GetSlotRect(dock, MakeSlotPosition(0, column), &r);
            RectRgn(one, &r);
            UnionRgn(want, one, want);
        }
        Rect got{}, expected{};
        GetRegionBounds(dirty, &got);
        GetRegionBounds(want, &expected);
        EXPECT_TRUE(EqualRgn(dirty, want))
            << "dirty " << got.left << "," << got.top << "-" << got.right << "," << got.bottom
            << " wanted " << expected.left << "," << expected.top << "-" << expected.right << ","
            << expected.bottom;
        QDFlushPortBuffer(Port(dock), nullptr);
        DisposeRgn(dirty);
        DisposeRgn(want);
        DisposeRgn(one);
    }
};

TEST_F(SlotRedrawTest, SelectionMarksExactlyTheChangedSlots) {
    DockHandle dock = MakeShownDock();
    ASSERT_EQ(SelectSlot(dock, MakeSlotPosition(0, 0), 1, false, false, false), noErr);
    ASSERT_EQ(SelectSlot(dock, MakeSlotPosition(0, 1), 1, false, false, false), noErr);
    ExpectDirtySlots(dock, {0, 1});
    ASSERT_EQ(SelectSlot(dock, MakeSlotPosition(0, 0), 1, false, false, true), noErr);
    ExpectDirtySlots(dock, {}); // already selected: only the keep mark changes
    ASSERT_EQ(DeselectAllSlots(dock, true, nullptr, false, false, false), noErr);
    ExpectDirtySlots(dock, {0, 1});
    GetSlotRecord(dock, MakeSlotPosition(0, 2), 1)->transientMark = 1;
    ASSERT_EQ(ClearAllSlotHighlights(dock, true), noErr);
    ExpectDirtySlots(dock, {2});
}

TEST_F(SlotRedrawTest, NothingIsDrawnWhereItCannotShow) {
    DockHandle dock = MakeShownDock();
    EXPECT_EQ(RedrawSlot(dock, MakeSlotPosition(0, 0), 2), noErr);
    ExpectDirtySlots(dock, {}); // a layer that is not shown
    EXPECT_EQ(SelectSlot(dock, MakeSlotPosition(0, 0), 2, false, false, false), noErr);
    EXPECT_TRUE(GetSlotRecord(dock, MakeSlotPosition(0, 0), 2)->selected);
    ExpectDirtySlots(dock, {});
    (*dock)->window->Hide();
    ASSERT_TRUE(PXTestWaitFor([&] { return !IsWindowVisible((*dock)->window->GetMacWindow()); }));
    QDFlushPortBuffer(Port(dock), nullptr);
    EXPECT_EQ(RedrawSlot(dock, MakeSlotPosition(0, 0), 1), noErr);
    ExpectDirtySlots(dock, {});
    EXPECT_EQ(RedrawSlot(nullptr, MakeSlotPosition(0, 0), 1), paramErr);
}

TEST_F(SlotRedrawTest, FlagsSetAndSpared) {
    DockHandle dock = MakeSlotDock(3, 1);
    PutItem(dock, 0, 0, "Editor");
    const SlotPosition a = MakeSlotPosition(0, 0), b = MakeSlotPosition(0, 1),
                       c = MakeSlotPosition(0, 2);
    EXPECT_EQ(SelectSlot(nullptr, a, 1, false, false, false), paramErr);
    EXPECT_EQ(SelectSlot(dock, MakeSlotPosition(1, 0), 1, false, false, false), paramErr);
    ASSERT_EQ(SelectSlot(dock, a, 1, true, true, false), noErr);
    SlotRecord* slot = GetSlotRecord(dock, a, 1);
    EXPECT_TRUE(slot->selected && slot->highlight1 && slot->highlight2 && !slot->keepSelected);
    // Selecting again keeps the drop flags and changes only the keep mark.
    ASSERT_EQ(SelectSlot(dock, a, 1, false, false, true), noErr);
    EXPECT_TRUE(slot->highlight1 && slot->highlight2 && slot->keepSelected);
    ASSERT_EQ(DeselectSlot(dock, a, 1, false, true), noErr);
    EXPECT_FALSE(slot->selected || slot->highlight1 || slot->highlight2);

    // Deselecting all spares the kept slot and the dragged slots.
    ASSERT_EQ(SelectSlot(dock, a, 1, false, false, true), noErr);
    ASSERT_EQ(SelectSlot(dock, b, 1, false, false, false), noErr);
    ASSERT_EQ(SelectSlot(dock, c, 1, false, false, false), noErr);
    Handle dragged = NewHandleClear(sizeof(DraggedSlotsHeader) + 4);
    DraggedSlotsHeader header{dock, 1, 0};
    std::memcpy(*dragged, &header, sizeof header);
    std::memcpy(*dragged + sizeof header, &c, 4);
    ASSERT_EQ(DeselectAllSlots(dock, false, dragged, false, false, true), noErr);
    EXPECT_TRUE(GetSlotRecord(dock, a, 1)->selected) << "kept";
    EXPECT_FALSE(GetSlotRecord(dock, b, 1)->selected);
    EXPECT_TRUE(GetSlotRecord(dock, c, 1)->selected) << "dragged";
    ASSERT_EQ(DeselectAllSlots(dock, false, nullptr, false, false, false), noErr);
    EXPECT_FALSE(GetSlotRecord(dock, a, 1)->selected || GetSlotRecord(dock, c, 1)->selected);
    // Once a drag has ended, the marks kept from it no longer spare a slot.
    ASSERT_EQ(SelectSlot(dock, a, 1, false, false, true), noErr);
    ASSERT_EQ(ClearSlotKeepMarks(dock), noErr);
    ASSERT_EQ(DeselectAllSlots(dock, false, nullptr, false, false, true), noErr);
    EXPECT_FALSE(GetSlotRecord(dock, a, 1)->selected);
    EXPECT_EQ(ClearSlotKeepMarks(nullptr), paramErr);
    DisposeHandle(dragged);
    EXPECT_EQ(DeselectAllSlots(nullptr, false, nullptr, false, false, false), paramErr);

    GetSlotRecord(dock, b, 1)->transientMark = 1;
    EXPECT_EQ(ClearSlotHighlight(dock, b, 1, false), noErr);
    EXPECT_FALSE(GetSlotRecord(dock, b, 1)->transientMark);
    EXPECT_EQ(ClearSlotHighlight(dock, MakeSlotPosition(0, 7), 1, false), paramErr);
}

} // namespace
