// The cursor a real dock window shows under the pointer says what a press
// would do there, and the region it answers keeps that cursor right.
#include "WindowedDockFixture.h"
#include "dockwindow/PXDockCursors.h"
#include "dockwindow/PXLayerTabs.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Keyboard.h"

namespace {

// Puts the pointer at a named place of a dock window, asks for the cursor with given keys held,
// and compares the shared cursor state with the expected one. LocalPoint derives the place from
// the dock's present layout, so it has to be asked while that layout has such a place. One test
// runs a table of places, keys and dock states with a new dock for each case; the other samples
// the region answered for a single icon and then leaves the window.
class DockCursorsTest : public WindowedDockTest {
protected:
    // The second item is a clipping, which refers to no file.
    static DockHandle MakeWindowedDock() {
        // The qualified call reaches the fixture's own maker, which this one hides. A null dock is
        // passed on for the caller's assertion to catch.
        DockHandle dock = WindowedDockTest::MakeWindowedDock(CFSTR("Cursors"));
        if (dock)
            Slot(dock, 0, 1, 1)->clippingItem = true;
        return dock;
    }
};

enum Where { kFileIcon, kClippingIcon, kBesideIcon, kEmptySlot, kRightEdge, kBottomEdge, kTab };

// The sums are worked out as int, so adding two large SInt16 edges cannot overflow before halving.
// Point takes the vertical value first: top 10 and bottom 41 give v = 25.
Point Centre(const Rect& r) {
    return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
}

// A local point of the dock window.
Point LocalPoint(DockHandle dock, Where where) {
    // Stays all zero if a lookup below fails; the failure is recorded, but a point is still
    // returned.
    Rect r{};
    switch (where) {
    case kFileIcon:
    case kClippingIcon:
        // The file is in column 0 and the clipping in column 1 of the first row.
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, where == kFileIcon ? 0 : 1), &r),
                  noErr);
        return Centre(r);
    case kBesideIcon: // the disc's transparent corner, clear of the edges
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &r), noErr);
        return Point{SInt16(r.top + 2), SInt16(r.left + 2)};
    case kEmptySlot:
        // Relies on the fixture's dock leaving column 2 of the first row empty.
        EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 2), &r), noErr);
        return Centre(r);
    case kRightEdge:
    case kBottomEdge:
        // The right and bottom bounds are exclusive, so one less is the last pixel inside: a width
        // of 200 gives h = 199. The middle of the other direction keeps the point away from the
        // corners.
        GetWindowPortBounds((*dock)->window->GetMacWindow(), &r);
        return where == kRightEdge ? Point{SInt16((r.top + r.bottom) / 2), SInt16(r.right - 1)}
                                   : Point{SInt16(r.bottom - 1), SInt16((r.left + r.right) / 2)};
    case kTab:
        // Needs tabs already laid out and a second layer.
        EXPECT_EQ(GetLayerTabRect(dock, 2, &r, nullptr), noErr);
        return Centre(r);
    }
    return Point{};
}

// theme chooses which of the other two fields counts: cursor for a theme cursor, id for a resource
// cursor. The unused one is left 0.
struct Shown {
    bool theme;
    ThemeCursor cursor;
    SInt16 id;
};
constexpr Shown kArrow{true, kThemeArrowCursor, 0};
constexpr Shown kMenuArrow{true, kThemeContextualMenuArrowCursor, 0};
constexpr Shown kMove{false, 0, 258};

// Compares only the half that theme selects, so a stale value in the other half cannot fail a
// case.
bool operator==(const Shown& a, const PXCursorState& b) {
    return a.theme == b.isTheme && (a.theme ? a.cursor == b.theme : a.id == b.resourceID);
}

TEST_F(DockCursorsTest, EachPlaceAndModifierShowsWhatAPressWouldDo) {
    using Setup = void (*)(DockHandle);
    // These setups only set flags in the dock's record; a change that moves things, such as
    // showing tabs, needs the resize in the loop before points are measured.
    const Setup locked = [](DockHandle d) { (*d)->locked = true; };
    const Setup positionLocked = [](DockHandle d) { (*d)->lockPosition = true; };
    const Setup tabs = [](DockHandle d) { (*d)->layerTabs = true; };
    const Setup minimised = [](DockHandle d) { (*d)->minimised = true; };
    struct Case {
        const char* what;
        Where where;
        EventModifiers modifiers;
        Setup setUp;
        Shown shown;
    } cases[] = {
        {"a plain item", kFileIcon, 0, nullptr, kArrow},
        {"command over a file item reveals it", kFileIcon, cmdKey, nullptr, {false, 0, 260}},
        {"command over a clipping does not", kClippingIcon, cmdKey, nullptr, kArrow},
        {"control-option over a file item shows information",
         kFileIcon,
         controlKey | optionKey,
         nullptr,
         {false, 0, 259}},
        {"control-command removes", kClippingIcon, controlKey | cmdKey, nullptr, {false, 0, 263}},
        {"control alone opens a menu", kEmptySlot, controlKey, nullptr, kMenuArrow},
        {"option beside the icon moves the window", kBesideIcon, optionKey, nullptr, kMove},
        {"option on an empty slot moves the window", kEmptySlot, optionKey, nullptr, kMove},
        {"option where the position is locked", kEmptySlot, optionKey, positionLocked, kArrow},
        {"the right edge resizes", kRightEdge, 0, nullptr, {true, kThemeResizeLeftRightCursor, 0}},
        {"the bottom edge resizes", kBottomEdge, 0, nullptr, {true, kThemeResizeUpDownCursor, 0}},
        {"a locked dock's edge never resizes", kRightEdge, 0, locked, kArrow},
        {"option on a locked dock's edge moves it", kRightEdge, optionKey, locked, kMove},
        {"a tab with command moves the window", kTab, cmdKey, tabs, kMove},
        {"a plain tab", kTab, 0, tabs, kArrow},
        {"a minimised strip's right edge with option",
         kRightEdge,
         optionKey,
         minimised,
         {false, 0, 262}},
        {"a minimised strip's bottom edge with option",
         kBottomEdge,
         optionKey,
         minimised,
         {false, 0, 261}},
        {"a locked minimised strip with option moves", kRightEdge, optionKey,
         [](DockHandle d) {
             (*d)->minimised = true;
             (*d)->locked = true;
         },
         kMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeWindowedDock();
        ASSERT_TRUE(dock && (*dock)->window);
        // Laid out before a change (a minimised dock has no slots to ask
        // for), and again once tabs are shown.
        Point at = c.where == kTab ? Point{} : LocalPoint(dock, c.where);
        // Locking or minimising here is not followed by a resize, so a point measured beforehand
        // is used unchanged.
        if (c.setUp)
            c.setUp(dock);
        if ((*dock)->layerTabs) {
            ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
            at = LocalPoint(dock, c.where);
        }
        // No case expects a cross, so a call that left the cursor alone would fail even where the
        // plain arrow is expected.
        SetThemeCursor(kThemeCrossCursor);
        // Made after the loop's last ASSERT, so no early return can skip the DisposeRgn below.
        RgnHandle region = NewRgn();
        EXPECT_EQ(AdjustDockCursor(dock, at, c.modifiers, region), noErr);
        EXPECT_TRUE(c.shown == PXGetCursorState())
            << "shown: " << PXGetCursorState().isTheme << " " << PXGetCursorState().theme << " "
            << PXGetCursorState().resourceID;
        EXPECT_TRUE(PtInRgn(at, region)) << "the region holds the point it was asked for";
        DisposeRgn(region);
        DisposeDock(dock);
    }
}

TEST_F(DockCursorsTest, TheRegionKeepsTheCursorRightAndOutsideTheWindowThereIsNone) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    // Owned by the wrapper, because the assertions below can leave the test early.
    PXRgnRef region(NewRgn());
    const Point icon = LocalPoint(dock, kFileIcon);
    ASSERT_EQ(AdjustDockCursor(dock, icon, cmdKey, region.get()), noErr);
    Rect bounds{};
    GetRegionBounds(region.get(), &bounds);
    Rect iconRect{};
    ASSERT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &iconRect), noErr);
    // If the region reached these places, the reveal cursor would be kept after the pointer had
    // left the icon.
    EXPECT_FALSE(PtInRgn(LocalPoint(dock, kEmptySlot), region.get()));
    EXPECT_FALSE(PtInRgn(LocalPoint(dock, kRightEdge), region.get()));
    // Every point of the region shows the same cursor as the one asked.
    for (SInt16 v = bounds.top; v < bounds.bottom; v += 3)
        for (SInt16 h = bounds.left; h < bounds.right; h += 3)
            if (PtInRgn(Point{v, h}, region.get())) {
                // Sampled every third pixel each way, so bounds of 30 by 30 take at most 100
                // calls, not 900. The null region asks for the cursor alone and leaves the region
                // being walked as it is.
                ASSERT_EQ(AdjustDockCursor(dock, Point{v, h}, cmdKey, nullptr), noErr);
                ASSERT_EQ(PXGetCursorState().resourceID, 260) << v << "," << h;
            }
    const Point outside{SInt16(-20), SInt16(-20)};
    // Option would show the move cursor over an empty slot, so the arrow here comes from the place
    // and not from the keys. The region still holds the icon's area from the first call, so
    // finding it empty proves that it was reset.
    ASSERT_EQ(AdjustDockCursor(dock, outside, optionKey, region.get()), noErr);
    EXPECT_TRUE(EmptyRgn(region.get()));
    EXPECT_TRUE(kArrow == PXGetCursorState());
    EXPECT_EQ(AdjustDockCursor(nullptr, icon, 0, nullptr), paramErr);
}

} // namespace
