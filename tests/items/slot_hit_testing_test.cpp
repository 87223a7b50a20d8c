// Which slot a point of a real dock window falls on and whether it touches
// the item: the icon's opaque pixels, the ring of a selected icon, the name
// on each side, the gaps between slots, the outside of the grid, empty
// slots, slots that are buttons and the margin a drop must keep.
#include "SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "items/PXSlotHitTesting.h"
#include "model/PXDockInfo.h"
#include "platform/cf/CFRef.h"
#include "support/TestEnvironment.h"

namespace {

// Sends screen points to HitTestSlots on a dock with a real window and checks two separate
// answers: which slot lies under the point, and whether the point touches something there. The
// points are not fixed numbers; they are derived from the rectangles of the geometry calls and
// then moved to screen coordinates by Global, so they follow the dock's current settings. Settings
// that shape the rectangles must therefore be in place before a point is computed, except where a
// test means to hide what it has just measured.
class SlotHitTestingTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
    }

    DockHandle MakeWindowedDock() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Hits"), 3, 1, 1), noErr);
        EXPECT_TRUE(dock && (*dock)->window);
        (*dock)->iconSize = 48;
        (*dock)->showName = true;
        (*dock)->showNameMode = kNameBelow;
        PutItem(dock, 0, 0, "Editor");
        PutItem(dock, 0, 1, "Viewer");
        EXPECT_EQ(CalcDockFontLineHeights(dock), noErr);
        return dock;
    }

    // The geometry calls answer relative to the window's port, while hit testing takes screen
    // points, so the port's origin is added. The parameters come h first, but Point is filled v
    // first.
    static Point Global(DockHandle dock, SInt16 h, SInt16 v) {
        Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + v), SInt16(origin.h + h)};
    }
    static Rect IconRect(DockHandle dock, SInt16 column) {
        Rect r{};
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, column), &r), noErr);
        return r;
    }
    static Rect CellRect(DockHandle dock, SInt16 column) {
        Rect r{};
        EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, column), &r), noErr);
        return r;
    }
    static Rect LabelRect(DockHandle dock, SInt16 column) {
        Rect r{};
        CFRef<CFStringRef> text;
        GetSlotLabelRect(dock, MakeSlotPosition(0, column), 1, text.adopt(), &r, false, false,
                         true);
        return r;
    }
    // The sums are worked out in int, so two large SInt16 edges cannot overflow before the
    // halving.
    static Point Centre(const Rect& r) {
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
};

enum Where { kIconCentre, kIconCorner, kLabelCentre, kCellCorner, kCellEdge, kBeyondGrid };

TEST_F(SlotHitTestingTest, PointsOfEveryPartOfASlot) {
    struct Case {
        const char* what;
        SInt16 column;
        Where where;
        void (*setUp)(DockHandle dock);
        bool dropTest, overGrid, hit;
    } cases[] = {
        {"the icon's middle", 0, kIconCentre, nullptr, false, true, true},
        {"the icon's transparent corner", 0, kIconCorner, nullptr, false, true, false},
        {"the corner of a selected icon", 0, kIconCorner,
         [](DockHandle d) { GetSlotRecord(d, MakeSlotPosition(0, 0), 1)->selected = 1; }, false,
         true, true},
        {"the name below", 0, kLabelCentre, nullptr, false, true, true},
        {"the name beside", 0, kLabelCentre, [](DockHandle d) { (*d)->showNameMode = 3; }, false,
         true, true},
        {"the gap beside the icon", 0, kCellCorner, nullptr, false, true, false},
        {"outside the grid", 2, kBeyondGrid, nullptr, false, false, false},
        {"an empty slot", 2, kCellCorner, nullptr, false, true, true},
        {"a slot that is a button", 0, kCellCorner, [](DockHandle d) { (*d)->slotsAreButtons = 1; },
         false, true, true},
        {"a drop at a button's edge", 0, kCellEdge, [](DockHandle d) { (*d)->slotsAreButtons = 1; },
         true, true, false},
        {"a drop on an empty slot's edge", 2, kCellEdge, nullptr, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DockHandle dock = MakeWindowedDock();
        if (k.setUp)
            k.setUp(dock);
        // Measured after setUp has run, because putting the name at side 3 changes the cell and
        // with it the points to try.
        Rect icon = IconRect(dock, k.column), cell = CellRect(dock, k.column);
        Point local{};
        switch (k.where) {
        case kIconCentre:
            local = Centre(icon);
            break;
        case kIconCorner:
            local = Point{SInt16(icon.top + 1), SInt16(icon.left + 1)};
            break;
        case kLabelCentre:
            local = Centre(LabelRect(dock, k.column));
            break;
        // Here there is neither icon nor name, so the kind of slot decides: an ordinary item is
        // missed, an empty slot or a button is hit.
        case kCellCorner:
            local = Point{SInt16(cell.top + 1), SInt16(cell.left + 1)};
            break;
        case kCellEdge:
            // One step in from the left at mid-height. With dropTest this misses a button, which
            // keeps a margin for drops, but still hits an empty slot.
            local = Point{Centre(cell).v, SInt16(cell.left + 1)};
            break;
        case kBeyondGrid:
            // Column 2 is the last of three, so just past its right edge lies outside the grid,
            // not in a neighbouring slot.
            local = Point{Centre(cell).v, SInt16(cell.right + 1)};
            break;
        }
        // Position and layer start with values that are no real answer, so it shows if they are
        // left alone. hit starts true, so a false must have been written.
        SlotPosition position = 0xFFFFFFFF;
        SInt16 layer = -1;
        Boolean hit = true;
        EXPECT_EQ(HitTestSlots(GetDockWindowRef((*dock)->window), Global(dock, local.h, local.v),
                               k.dropTest, &position, &layer, &hit),
                  noErr);
        EXPECT_EQ(hit, k.hit);
        // Being over a slot does not require a hit: at the icon's transparent corner, position and
        // layer are filled in although hit is false.
        if (k.overGrid) {
            EXPECT_EQ(position, MakeSlotPosition(0, k.column));
            EXPECT_EQ(layer, 1);
        } else {
            EXPECT_EQ(position, 0xFFFFFFFFu) << "left unwritten";
            EXPECT_EQ(layer, -1);
        }
        DisposeDock(dock);
    }
}

TEST_F(SlotHitTestingTest, NamesCountOnlyWhileShown) {
    DockHandle dock = MakeWindowedDock();
    // Taken while names are still shown, then tried again with them hidden, so the same point
    // turns from a hit into a miss.
    Point name = Centre(LabelRect(dock, 0));
    (*dock)->showName = false;
    SlotPosition position = 0;
    SInt16 layer = 0;
    Boolean hit = true;
    ASSERT_EQ(HitTestSlots(GetDockWindowRef((*dock)->window), Global(dock, name.h, name.v), false,
                           &position, &layer, &hit),
              noErr);
    EXPECT_FALSE(hit);
}

TEST_F(SlotHitTestingTest, BadArgumentsAndMinimisedDocks) {
    DockHandle dock = MakeWindowedDock();
    WindowRef window = GetDockWindowRef((*dock)->window);
    SlotPosition position = 0;
    SInt16 layer = 0;
    Boolean hit = true;
    Point icon = Centre(IconRect(dock, 0));
    EXPECT_EQ(HitTestSlots(nullptr, icon, false, &position, &layer, &hit), paramErr);
    // A refused call still clears hit, so a caller that ignores the error does not act on an old
    // true.
    EXPECT_FALSE(hit);
    EXPECT_EQ(HitTestSlots(window, icon, false, nullptr, &layer, &hit), paramErr);
    (*dock)->minimised = true;
    // Set back to true because the calls above may have cleared it. A minimised dock is not an
    // error: the call succeeds and reports no hit, even at the icon's middle.
    hit = true;
    EXPECT_EQ(HitTestSlots(window, Global(dock, icon.h, icon.v), false, &position, &layer, &hit),
              noErr);
    EXPECT_FALSE(hit);
    (*dock)->minimised = false;

    RgnHandle region = NewRgn();
    EXPECT_EQ(GetSlotHitRegion(dock, MakeSlotPosition(0, 9), 1, true, true, false, region),
              paramErr);
    EXPECT_EQ(GetSlotHitRegion(dock, MakeSlotPosition(0, 0), 1, true, true, false, nullptr),
              paramErr);
    // The region holds the icon's middle and the name, not the cell's corner.
    ASSERT_EQ(GetSlotHitRegion(dock, MakeSlotPosition(0, 0), 1, true, true, false, region), noErr);
    Point name = Centre(LabelRect(dock, 0));
    Rect cell = CellRect(dock, 0);
    EXPECT_TRUE(PtInRgn(Global(dock, icon.h, icon.v), region));
    EXPECT_TRUE(PtInRgn(Global(dock, name.h, name.v), region));
    EXPECT_FALSE(PtInRgn(Global(dock, SInt16(cell.left + 1), SInt16(cell.top + 1)), region));
    DisposeRgn(region);
}

} // namespace
