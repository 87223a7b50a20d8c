// The inside of the name bar: the icon box at its start, the status boxes
// at its far end and the text between them, on each of the four sides,
// with and without the icon, with the text of a vertical bar running down
// or up; how many boxes fit and how many the text leaves free.
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXNameBarLayout.h"
#include "foundation/PXLabelText.h"
#include "model/ModelFixture.h"
#include "model/PXLayers.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

namespace {

// Drawer edges are numbered differently: in `drawerMode` 3 is the right edge and 4 the left, so
// these constants must not be used for it.
constexpr UInt8 kBottom = 1, kTop = 2, kLeft = 3, kRight = 4; // 'pNBP'

// Writes a rectangle as (top,left,bottom,right), so that one string comparison covers all four
// coordinates and a failure prints both rectangles whole.
std::string Text(const Rect& r) {
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," +
           std::to_string(r.bottom) + "," + std::to_string(r.right) + ")";
}

// Expected places are computed from the bar and text height measured at run time, so the tests
// hold for whatever size the bar takes; only the gaps and the 16-pixel box are fixed numbers.
class NameBarLayoutTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Taken after the base class has set up, so that TearDown puts back the values that were
        // in force just before these tests change them.
        saved_ = gPrefs;
        gPrefs.ShowIconInNameBar = true;
        gPrefs.ShowStatusIconsInNameBar = true;
        // 0 leaves the direction to the dock's tabs and drawer edge; 1 and 2 force it.
        gPrefs.VerticalTextDirection = 0;
        dock_ = MakeDock(6, 2, 1);
        (*dock_)->currentItemName = true;
    }
    // Only the three preferences named here are put back, although all of them are saved. A test
    // that changes another one has to restore it as well.
    void TearDown() override {
        gPrefs.ShowIconInNameBar = saved_.ShowIconInNameBar;
        gPrefs.ShowStatusIconsInNameBar = saved_.ShowStatusIconsInNameBar;
        gPrefs.VerticalTextDirection = saved_.VerticalTextDirection;
        ModelTest::TearDown();
    }
    // Asks afresh on each call, because the rectangle changes with the bar's side. The bar must be
    // showing, or the query fails.
    Rect Bar() {
        Rect bar{};
        EXPECT_EQ(GetNameBarRect(dock_, &bar), noErr);
        return bar;
    }
    SInt16 TextHeight(CFStringRef text) {
        Point size{};
        GetDockTextDimensions(dock_, text, &size, kPXTextTargetLabels);
        return size.v;
    }

    PrefsRecord saved_;
    DockHandle dock_ = nullptr;
};

// Each box and the text rectangle against the bar B, for every side, with
// and without the icon box, the text of vertical bars running down or up.
TEST_F(NameBarLayoutTest, BoxesAndTextOnEachSide) {
    struct Case {
        UInt8 side;
        bool icon;
        UInt8 direction; // 'pVTD': 1 down, 2 up
    };
    // Both vertical sides appear with text running down and up, since the direction and not the
    // side decides which end is the start.
    const Case cases[] = {{kBottom, true, 0}, {kTop, false, 0},  {kLeft, true, 1},
                          {kRight, true, 2},  {kLeft, false, 2}, {kRight, false, 1}};
    CFStringRef text = CFSTR("Sample item");
    for (const Case& c : cases) {
        (*dock_)->currentItemNamePosition = c.side;
        gPrefs.ShowIconInNameBar = c.icon;
        gPrefs.VerticalTextDirection = c.direction;
        (*dock_)->dirty = true; // one dot: the text leaves one box free
        const Rect b = Bar();
        // With the icon the text starts 22 pixels in: a 2-pixel margin, the 16-pixel box and a
        // 4-pixel gap. Without it only the 4-pixel gap is left.
        const int th = TextHeight(text), lead = c.icon ? 22 : 4;
        const int w = b.right - b.left, h = b.bottom - b.top;
        Rect icon{}, box1{}, box2{}, textRect{};
        ASSERT_EQ(GetNameBarIconRect(dock_, 1, &icon), noErr);
        ASSERT_EQ(GetNameBarStatusIconRect(dock_, 1, 1, &box1), noErr);
        ASSERT_EQ(GetNameBarStatusIconRect(dock_, 1, 2, &box2), noErr);
        ASSERT_EQ(GetNameBarTextRect(dock_, 1, text, &textRect), noErr);
        EXPECT_EQ(CountNameBarStatusIcons(dock_, 1), 1);
        Rect wantIcon, want1, want2, wantText;
        if (c.side == kBottom || c.side == kTop) {
            // Centres the box across the bar. A height of 21 gives (21 - 16) / 2 = 2 pixels above
            // and 3 below, the odd pixel going below.
            const SInt16 top = SInt16(b.top + (h - 16) / 2);
            wantIcon = {top, SInt16(b.left + 2), SInt16(top + 16), SInt16(b.left + 18)};
            want1 = {top, SInt16(b.right - 18), SInt16(top + 16), SInt16(b.right - 2)};
            // Boxes are counted from the far end inwards, 18 pixels apart: 16 for the box and 2
            // between.
            want2 = {top, SInt16(b.right - 36), SInt16(top + 16), SInt16(b.right - 20)};
            // The text sits one pixel above centre. With a bar 20 high and text 13 high, (20 - 13)
            // / 2 + 1 leaves 4 pixels below and 3 above.
            const SInt16 bottom = SInt16(b.bottom - (h - th) / 2 - 1);
            wantText = {SInt16(bottom - th), SInt16(b.left + lead), bottom,
                        SInt16(b.right - 4 - 18)};
        } else if (c.direction == 1) {
            // Text running down starts at the top, so the icon is there and the status boxes are
            // at the bottom.
            const SInt16 left = SInt16(b.left + (w - 16) / 2);
            wantIcon = {SInt16(b.top + 2), left, SInt16(b.top + 18), SInt16(left + 16)};
            want1 = {SInt16(b.bottom - 18), left, SInt16(b.bottom - 2), SInt16(left + 16)};
            want2 = {SInt16(b.bottom - 36), left, SInt16(b.bottom - 20), SInt16(left + 16)};
            // The foot of text running down faces left, so the extra pixel goes on the left: 20
            // wide and 13 high gives 4 there and 3 on the right.
            const SInt16 tl = SInt16(b.left + (w - th) / 2 + 1);
            wantText = {SInt16(b.top + lead), tl, SInt16(b.bottom - 4 - 18), SInt16(tl + th)};
        } else {
            // Text running up turns everything round: icon at the bottom, status boxes from the
            // top, and the extra pixel on the right.
            const SInt16 left = SInt16(b.left + (w - 16) / 2);
            wantIcon = {SInt16(b.bottom - 18), left, SInt16(b.bottom - 2), SInt16(left + 16)};
            want1 = {SInt16(b.top + 2), left, SInt16(b.top + 18), SInt16(left + 16)};
            want2 = {SInt16(b.top + 20), left, SInt16(b.top + 36), SInt16(left + 16)};
            const SInt16 tr = SInt16(b.right - (w - th) / 2 - 1);
            wantText = {SInt16(b.top + 4 + 18), SInt16(tr - th), SInt16(b.bottom - lead), tr};
        }
        const std::string label = "side " + std::to_string(c.side) + " bar " + Text(b);
        EXPECT_EQ(Text(icon), Text(wantIcon)) << label;
        EXPECT_EQ(Text(box1), Text(want1)) << label;
        EXPECT_EQ(Text(box2), Text(want2)) << label;
        EXPECT_EQ(Text(textRect), Text(wantText)) << label;
    }
}

TEST_F(NameBarLayoutTest, AutomaticTextDirection) {
    struct Case {
        bool tabs;
        UInt8 tabSide;
        bool drawer;
        UInt8 edge;
        bool down;
    };
    // Tabs or a drawer edge numbered 4 turn the text down, 3 leaves it running up. The last row
    // keeps a tab side of 4 with the tabs off, which must not count.
    const Case cases[] = {{false, 0, false, 0, false}, {true, 4, false, 0, true},
                          {true, 3, false, 0, false},  {false, 0, true, 4, true},
                          {false, 0, true, 3, false},  {false, 4, true, 1, false}};
    for (const Case& c : cases) {
        (*dock_)->layerTabs = c.tabs;
        (*dock_)->layerTabPosition = c.tabSide;
        (*dock_)->isDrawer = c.drawer;
        (*dock_)->drawerMode = c.edge;
        EXPECT_EQ(NameBarTextRunsDown(dock_), c.down) << c.tabs << int(c.tabSide) << c.drawer;
    }
    // Tabs at side 4 would turn the text down by themselves, so this shows that the preference
    // wins.
    gPrefs.VerticalTextDirection = 2;
    (*dock_)->layerTabs = true;
    (*dock_)->layerTabPosition = 4;
    EXPECT_FALSE(NameBarTextRunsDown(dock_));
    gPrefs.VerticalTextDirection = 1;
    (*dock_)->layerTabs = false;
    EXPECT_TRUE(NameBarTextRunsDown(dock_));
}

TEST_F(NameBarLayoutTest, BoxCountFollowsTheBarLength) {
    (*dock_)->currentItemNamePosition = kBottom;
    const Rect b = Bar();
    const int length = b.right - b.left;
    // The icon takes 18 pixels off the length, and a part box doesn't count: a bar 100 long holds
    // 82 / 18 = 4 boxes, or 100 / 18 = 5 without the icon.
    EXPECT_EQ(CountNameBarIconBoxes(dock_, 1), (length - 18) / 18);
    gPrefs.ShowIconInNameBar = false;
    EXPECT_EQ(CountNameBarIconBoxes(dock_, 1), length / 18);
    (*dock_)->currentItemNamePosition = kLeft;
    // Read again after the move to the left side, where the length runs from top to bottom.
    const Rect v = Bar();
    EXPECT_EQ(CountNameBarIconBoxes(dock_, 1), (v.bottom - v.top) / 18);
    (*dock_)->currentItemName = false; // no bar: nothing fits
    EXPECT_EQ(CountNameBarIconBoxes(dock_, 1), 0);
    (*dock_)->dirty = true; // the dot still counts where no box fits
    EXPECT_EQ(CountNameBarStatusIcons(dock_, 1), 1);
}

// Which status marks the text makes room for.
TEST_F(NameBarLayoutTest, StatusCount) {
    struct Case {
        bool readOnly, locked, arranged, dirty;
        SInt16 expected;
    };
    // Read-only and locked together make one mark, and adding unsaved changes to either still
    // gives one. Automatic arrangement and unsaved changes count separately, giving two.
    const Case cases[] = {
        {false, false, false, false, 0}, {false, false, false, true, 1},
        {true, false, false, true, 1},   {true, true, false, false, 1},
        {false, true, false, true, 1},   {false, false, true, true, 2},
        {false, false, true, false, 1},
    };
    (*dock_)->currentItemNamePosition = kBottom;
    for (const Case& c : cases) {
        (*dock_)->fileReadOnly = c.readOnly;
        (*dock_)->locked = c.locked;
        // This mark belongs to the layer, the other three to the dock, which is why the count
        // takes a layer number.
        GetLayerRecord(dock_, 1)->arrangeAutomatically = c.arranged;
        (*dock_)->dirty = c.dirty;
        EXPECT_EQ(CountNameBarStatusIcons(dock_, 1), c.expected)
            << c.readOnly << c.locked << c.arranged << c.dirty;
    }
    // The last row left automatic arrangement on, so the zero comes from the preference and not
    // from a lack of marks.
    gPrefs.ShowStatusIconsInNameBar = false;
    EXPECT_EQ(CountNameBarStatusIcons(dock_, 1), 0);
    Rect text{};
    ASSERT_EQ(GetNameBarTextRect(dock_, 1, CFSTR("x"), &text), noErr);
    EXPECT_EQ(text.right, Bar().right - 4); // no room kept at the far end
}

// The automatic docks never show the unsaved-changes dot.
TEST_F(NameBarLayoutTest, AutomaticDocksLeaveNoRoomForTheDot) {
    (*dock_)->currentItemNamePosition = kBottom;
    (*dock_)->dirty = true;
    // The dock is made an automatic one just by being named in this global. TearDown doesn't reset
    // it, so the test does.
    gProcessDock = dock_;
    EXPECT_EQ(CountNameBarStatusIcons(dock_, 1), 0);
    gProcessDock = nullptr;
}

TEST_F(NameBarLayoutTest, HiddenBarFails) {
    (*dock_)->currentItemName = false;
    Rect r{};
    CGRect cg{};
    EXPECT_EQ(GetNameBarCGRect(dock_, &cg), paramErr);
    EXPECT_EQ(GetNameBarTextRect(dock_, 1, CFSTR("x"), &r), paramErr);
    // Fails with the same code but raises no alert, hence two alerts for three calls.
    EXPECT_EQ(GetNameBarIconRect(dock_, 1, &r), paramErr);
    EXPECT_EQ(alerts_, 2); // the box and text queries report it
    alerts_ = 0;
}

} // namespace
