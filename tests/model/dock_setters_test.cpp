// What the dock setters do beyond storing a value: font sizes snapped,
// enumerators refused or mapped, drawer edges and tab sides kept paired, a
// single layer renamed with its dock, and a new position moving the window;
// each undone to exactly what was there before.
#include "UndoFixture.h"
#include "app/DockAction.h"
#include "dockwindow/DockWindow.h"
#include "model/PXDockSetters.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DockSettersTest : public UndoTest {};

TEST_F(DockSettersTest, FontSizesAreSnappedAndUndoneToTheSizeBefore) {
    DockHandle dock = MakeDock(2, 1, 1);
    (*dock)->dockFontSize = 12;
    struct Case {
        SInt32 given;
        SInt16 stored;
    } cases[] = {{7, 9}, {8, 9}, {16, 18}, {30, 24}, {5, 6}, {12, 12}};
    for (const Case& c : cases) {
        const SInt16 before = (*dock)->dockFontSize;
        ASSERT_EQ(SetDockLongProperty(dock, FourCC("pSIZ"), c.given, false), noErr);
        EXPECT_EQ((*dock)->dockFontSize, c.stored) << "given " << c.given;
        if (c.given == before)
            continue; // unchanged: nothing to undo
        undoer_.Undo();
        EXPECT_EQ((*dock)->dockFontSize, before) << "given " << c.given;
        undoer_.Redo();
        EXPECT_EQ((*dock)->dockFontSize, c.stored) << "given " << c.given;
    }
}

TEST_F(DockSettersTest, OnlyCodesWithTheirOwnListRefuseStrangeEnumerators) {
    DockHandle dock = MakeDock(2, 1, 1);
    const UInt8 edge = (*dock)->drawerMode;
    EXPECT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Zzzz"), false), paramErr);
    EXPECT_EQ((*dock)->drawerMode, edge);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    // The tab alignment takes anything else as its first value.
    (*dock)->tabAlignment = 2;
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDTF"), FourCC("Zzzz"), false), noErr);
    EXPECT_EQ((*dock)->tabAlignment, 0);
    undoer_.Undo();
    EXPECT_EQ((*dock)->tabAlignment, 2);
}

// Stored edges: 1 bottom, 2 top, 3 right, 4 left; tab sides 1 top, 2 bottom,
// 3 left, 4 right. Equal numbers pair.
TEST_F(DockSettersTest, ADrawersEdgeAndTabSideMoveTogetherAndComeBackTogether) {
    DockHandle dock = MakeDock(2, 1, 2);
    (*dock)->isDrawer = true;
    (*dock)->layerTabs = true;
    (*dock)->drawerMode = 1;
    (*dock)->layerTabPosition = 1;
    (*dock)->drawerSpeed = 255; // never slides, so it stays as it is
    const std::string before = DockBytes(dock);

    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Left"), false), noErr);
    EXPECT_EQ((*dock)->drawerMode, 4);
    EXPECT_EQ((*dock)->layerTabPosition, 4); // tabs on the right
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pLTP"), FourCC("Botm"), false), noErr);
    EXPECT_EQ((*dock)->layerTabPosition, 2);
    EXPECT_EQ((*dock)->drawerMode, 2); // at the top edge
    const std::string after = DockBytes(dock);

    while (undoer_.GetPosition() > 0)
        undoer_.Undo();
    EXPECT_EQ((*dock)->drawerMode, 1);
    EXPECT_EQ((*dock)->layerTabPosition, 1);
    EXPECT_TRUE(DockBytes(dock) == before);
    while (undoer_.GetPosition() < undoer_.GetCount())
        undoer_.Redo();
    EXPECT_TRUE(DockBytes(dock) == after);

    // A dock that is not a drawer only stores its edge.
    (*dock)->isDrawer = false;
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Rigt"), false), noErr);
    EXPECT_EQ((*dock)->drawerMode, 3);
    EXPECT_EQ((*dock)->layerTabPosition, 2);
}

TEST(DrawerEdges, ADockWithoutTabsGoesToTheNearestScreenEdge) {
    const Rect screen{0, 0, 1000, 1000}; // t, l, b, r
    struct Case {
        Rect window;
        OSType edge;
    } cases[] = {
        {{10, 400, 110, 600}, FourCC("Top ")},
        {{880, 400, 980, 600}, FourCC("Botm")},
        {{400, 880, 600, 980}, FourCC("Rigt")},
        {{400, 20, 600, 120}, FourCC("Left")},
        // Centred: every distance equal.
        {{400, 400, 600, 600}, FourCC("Botm")}, // as tall as wide
        {{450, 400, 550, 600}, FourCC("Left")}, // wider than tall
        // Top and left equally near: a tall window goes to the top.
        {{10, 10, 300, 100}, FourCC("Top ")},
        {{10, 10, 100, 300}, FourCC("Left")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestDrawerEdge(c.window, screen), c.edge)
            << c.window.top << "," << c.window.left;
}

// A dock with tabs on the left becomes a drawer at the right edge, sliding out
// where the dock stood; turned back, it has its tabs where they were.
TEST_F(DockSettersTest, ADrawerTakesTheEdgeOppositeItsTabsAndGivesThemBackAfter) {
    DockHandle dock = MakeDock(2, 1, 2);
    (*dock)->layerTabs = true;
    (*dock)->layerTabPosition = 3; // left
    (*dock)->position = Point{200, 300};
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, false), noErr);
    EXPECT_TRUE((*dock)->isDrawer);
    EXPECT_EQ((*dock)->drawerMode, 3);       // the right edge
    EXPECT_EQ((*dock)->drawerPosition, 200); // along the side: the vertical place
    EXPECT_EQ((*dock)->showLayersModeBeforeDrawer, 3);
    (*dock)->layerTabPosition = 4; // tabs moved while it was a drawer
    (*dock)->minimised = true;
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), false, false), noErr);
    EXPECT_FALSE((*dock)->isDrawer);
    EXPECT_FALSE((*dock)->minimised);
    EXPECT_EQ((*dock)->layerTabPosition, 3);
    // Undone step by step: a drawer again, then at its old edge.
    undoer_.Undo();
    EXPECT_TRUE((*dock)->isDrawer);
}

TEST_F(DockSettersTest, ASingleLayerStillNamedByDefaultIsRenamedWithItsDock) {
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockStringProperty(dock, FourCC("pnam"), CFSTR("Tools"), false), noErr);
    CFStringRef copied = nullptr;
    ASSERT_EQ(CopyLayerName(dock, 1, &copied), noErr);
    CFRef<CFStringRef> layerName(copied);
    EXPECT_EQ(CFStringCompare(layerName.get(), CFSTR("Tools"), 0), kCFCompareEqualTo);
    // A layer the user named keeps its name.
    DockHandle named = MakeDock(2, 1, 1);
    ASSERT_EQ(SetLayerName(named, 1, CFSTR("Mine"), false), noErr);
    ASSERT_EQ(SetDockStringProperty(named, FourCC("pnam"), CFSTR("Other"), false), noErr);
    ASSERT_EQ(CopyLayerName(named, 1, &copied), noErr);
    layerName.reset(copied);
    EXPECT_EQ(CFStringCompare(layerName.get(), CFSTR("Mine"), 0), kCFCompareEqualTo);
}

class DockSetterWindowTest : public UndoTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        UndoTest::SetUp();
    }
    static Point TopLeft(DockHandle dock) {
        Rect r{0, 0, 0, 0};
        GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowStructureRgn, &r);
        return Point{r.top, r.left};
    }
};

// A dock dragged somewhere else is put back by Undo, window and all.
TEST_F(DockSetterWindowTest, ANewPositionMovesTheWindowAndUndoMovesItBack) {
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Moved"), 2, 1, 1), noErr);
    ASSERT_NE((*dock)->window, nullptr);
    (*dock)->windowPositioning = false;
    const Point start = TopLeft(dock);
    const Point target{SInt16(start.v + 120), SInt16(start.h + 160)};
    ASSERT_EQ(SetDockPointProperty(dock, FourCC("pPOS"), target, false), noErr);
    EXPECT_EQ(TopLeft(dock), target);
    ASSERT_EQ(undoer_.GetCount(), 1u);
    undoer_.Undo();
    EXPECT_EQ(TopLeft(dock), start);
    undoer_.Redo();
    EXPECT_EQ(TopLeft(dock), target);
}

// A dock widened from its left edge keeps its right edge; Undo narrows it
// back to where its left edge was.
TEST_F(DockSetterWindowTest, AnUndoneResizeFromTheLeftPutsTheWindowBack) {
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Widened"), 2, 1, 1), noErr);
    ASSERT_NE((*dock)->window, nullptr);
    (*dock)->windowPositioning = false;
    ASSERT_EQ(SetDockPointProperty(dock, FourCC("pPOS"), Point{300, 600}, true), noErr);
    const Point start = TopLeft(dock);
    auto* resize = new TDockResizeAction(dock, 4, 1, true);
    ASSERT_EQ(SetDockGridSize(dock, 4, 1, 1, false, true, false, true, false), noErr);
    ASSERT_EQ(PostUndoAction(resize->Done()), noErr);
    const Point widened = TopLeft(dock);
    ASSERT_LT(widened.h, start.h);
    EXPECT_EQ(widened.v, start.v);
    undoer_.Undo();
    EXPECT_EQ((*dock)->columns, 2);
    EXPECT_EQ(TopLeft(dock), start);
    undoer_.Redo();
    EXPECT_EQ((*dock)->columns, 4);
    EXPECT_EQ(TopLeft(dock), widened);
}

} // namespace
