// Single slots drawn by the real slot drawing into canvases and compared
// with golden pictures: names below and beside, selected, under a drag,
// with a count badge, empty, every surface style; what is not drawn:
// other layers, minimised docks, bad positions; and slots drawn again after
// a change show it, though their names are kept as pictures.
#include "../theme/golden.h"
#include "SlotFixture.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSurfaceStyles.h"
#include "platform/cf/CFRef.h"
#include "platform/text/ThemeText.h"
#include "support/TestEnvironment.h"

namespace {

class SlotDrawingTest : public SlotTest {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so without a
        // display no slot is drawn. It comes before the base SetUp, which then doesn't run either.
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
    }
};

// Each case gets a new dock holding one item named Editor, and its setUp runs after the item is
// put in and before the only drawing. A change in one case therefore can't show in the next
// picture. The lambdas capture nothing, which is what lets them be stored as plain function
// pointers.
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
             // Looked up again after the removal, so the mark goes on the record that the position
             // has now and not on one fetched earlier.
             empty = GetSlotRecord(dock, MakeSlotPosition(0, 0), 1);
             empty->selected = 1;
         }},
    };
    // These are global and not part of the dock, so they are set once before the loop and hold for
    // every case.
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

// The column number doubles as the style number, so column 3 shows style 3 and one picture covers
// them all. Raising kSlotStyleCount adds a column, and the golden picture must then be made again.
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
    CFRef<CFStringRef> text;
    // Only the rectangle is used below. It limits the comparison to the name, so that differences
    // elsewhere on the canvas don't count.
    ASSERT_EQ(
        GetSlotLabelRect(dock, MakeSlotPosition(0, 0), 1, text.adopt(), &label, false, false, true),
        noErr);
    // Text pixels differ from the plain background inside the label.
    auto plain = DrawDockSlots(MakeSlotDock(1, 1));
    int differing = 0;
    const int h = window->canvas->height;
    // Label coordinates grow downwards and canvas rows are counted from the other end, so the rows
    // are flipped. With a height of 100, a label from top 70 to bottom 90 is read as rows 10 to
    // 29.
    for (int y = h - label.bottom; y < h - label.top; ++y)
        for (int x = label.left; x < label.right; ++x)
            differing += window->canvas->At(x, y) != plain->canvas->At(x, y);
    // More than ten pixels are asked for, so a few stray ones don't pass for a name.
    EXPECT_GT(differing, 10);
}

// Counts unequal pixels. The loops run over the size of a and read b at the same places, so b must
// be at least as large.
int Differing(const PXTestCanvas& a, const PXTestCanvas& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

// A green square where the test's disc icon is a blue disc.
IconRef MakeSquareIcon() {
    CGRef<CGContextRef> bitmap(
        CGBitmapContextCreate(nullptr, 64, 64, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(bitmap, 0.2, 0.8, 0.3, 1.0);
    // Painting starts 8 pixels in and is 48 wide, so it ends at 56 and leaves an unpainted border
    // of 8 on each side of the 64.
    CGContextFillRect(bitmap, CGRectMake(8, 8, 48, 48));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    CFRef<CFDataRef> family(CreateIconFamilyDataFromImage(image));
    IconRef icon = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. On failure the test is marked failed and the function still
    // returns.
    EXPECT_EQ(GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon),
              noErr);
    return icon;
}

// Each change redrawn over pictures kept from the slot's first drawing gives
// the slot drawn with nothing kept, and differs from the first drawing.
TEST_F(SlotDrawingTest, RedrawnSlotsShowWhatChanged) {
    struct Case {
        const char* what;
        void (*change)(DockHandle dock, SlotRecord* slot);
    } cases[] = {
        {"renamed",
         [](DockHandle dock, SlotRecord*) {
             EXPECT_EQ(SetSlotName(dock, MakeSlotPosition(0, 0), 1, CFSTR("Editors")), noErr);
         }},
        {"other icon",
         [](DockHandle, SlotRecord* slot) {
             // The slot's old icon reference is released before the field is overwritten, and the
             // new icon's reference takes its place.
             ReleaseIconRef(slot->icon);
             slot->icon = MakeSquareIcon();
         }},
        {"other font",
         [](DockHandle dock, SlotRecord*) {
             DockRecord* d = *dock;
             d->useCustomDockFont = 1;
             d->useAppearanceFont = 0;
             d->labelFontNumber = 0;
             d->dockFontSize = 14;
             d->dockFontStyle = 1; // bold
             // The font fields are written directly, so the line heights and the name layouts that
             // depend on them are brought up to date here by hand.
             EXPECT_EQ(CalcDockFontLineHeights(dock), noErr);
             EXPECT_EQ(InvalidateDockNameLayouts(dock), noErr);
         }},
        {"selected", [](DockHandle, SlotRecord* slot) { slot->selected = 1; }},
        {"label colour", [](DockHandle, SlotRecord* slot) { slot->label = 2; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case uses the same name, so pictures kept by the case before are dropped first.
        PXFlushKeptText();
        DockHandle dock = MakeSlotDock(1, 1);
        SlotRecord* slot = PutItem(dock, 0, 0, "Editor");
        // This drawing fills the store of kept pictures and its canvas is thrown away. The next
        // one is drawn with the pictures already there.
        DrawDockSlots(dock);
        auto first = DrawDockSlots(dock);
        // If nothing were kept, the redrawn slot could not show a stale picture and the comparison
        // below would prove nothing.
        ASSERT_GT(PXGetKeptTextCounts().pictures, 0u) << "the name is kept";
        k.change(dock, slot);
        auto redrawn = DrawDockSlots(dock);
        PXFlushKeptText();
        auto anew = DrawDockSlots(dock);
        // Both checks are needed. This one fails if the change doesn't show at all, a case the
        // next check would miss if the drawing with nothing kept ignored the change too.
        EXPECT_GT(Differing(*first->canvas, *redrawn->canvas), 0);
        EXPECT_EQ(Differing(*redrawn->canvas, *anew->canvas), 0) << redrawn->canvas->Picture();
        DisposeDock(dock);
    }
    PXFlushKeptText();
}

TEST_F(SlotDrawingTest, NothingIsDrawnWhereNothingShows) {
    // Two columns, one row and two layers, so column 5 and layer 3 below are out of range and give
    // paramErr. Layer 2 exists and holds the item, so asking for it gives noErr although nothing
    // is painted.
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
    // All five calls drew into the same canvas, so one count at the end covers them.
    EXPECT_EQ(c.Painted(0, 0, c.width, c.height), 0) << c.Picture();
}

} // namespace
