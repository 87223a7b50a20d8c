// Drawing docks into their windows: the redraw entry points leave hidden and
// animating windows alone, flag the shadow unless the dock has none, redraw
// the name bar only where there is one, and preview a layer transition by
// switching layers; the minimised tile's icon size and text direction.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXMinimisedDock.h"
#include "model/PXDocks.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DockDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 2;
            },
            &alerts_);
    }
    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        EXPECT_EQ(alerts_, 0);
    }
    static DockHandle NewDock(SInt16 columns, SInt16 rows, SInt16 layers) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Drawn"), columns, rows, layers), noErr);
        return dock;
    }
    // Whether a redraw drew: it flags the shadow for the event loop.
    static bool Redrawn(DockHandle dock, OSStatus (*redraw)(DockHandle)) {
        (*dock)->shadowNeedsRefresh = false;
        EXPECT_EQ(redraw(dock), noErr);
        return (*dock)->shadowNeedsRefresh;
    }

    int alerts_ = 0;
};

TEST_F(DockDrawingTest, RedrawsLeaveHiddenAndAnimatingWindowsAloneAndFlagTheShadow) {
    DockHandle dock = NewDock(3, 1, 1);
    ASSERT_NE(dock, nullptr);
    TDockWindow* window = (*dock)->window;
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Redrawn(dock, DrawDockWindow)) << "hidden";
    (*dock)->shadowNeedsRefresh = false;
    EXPECT_EQ(RedrawAllDocks(), noErr);
    EXPECT_FALSE((*dock)->shadowNeedsRefresh) << "hidden docks are skipped";

    window->Show();
    EXPECT_TRUE(Redrawn(dock, DrawDockWindow));
    (*dock)->shadowNeedsRefresh = false;
    EXPECT_EQ(RedrawAllDocks(), noErr);
    EXPECT_TRUE((*dock)->shadowNeedsRefresh);
    (*dock)->noShadow = true;
    EXPECT_FALSE(Redrawn(dock, DrawDockWindow)) << "no shadow to refresh";
    (*dock)->noShadow = false;

    // No name bar: neither name-bar redraw draws; with one, both do.
    EXPECT_FALSE(Redrawn(dock, ClearDockNameBar));
    EXPECT_FALSE(Redrawn(dock, RedrawDockNameBar));
    (*dock)->currentItemName = true;
    EXPECT_TRUE(Redrawn(dock, ClearDockNameBar));
    EXPECT_TRUE(Redrawn(dock, RedrawDockNameBar));

    // Only a minimised window that is not a drawer has a tile to redraw.
    (*dock)->shadowNeedsRefresh = false;
    EXPECT_EQ(RedrawMinimisedDock(dock, true), noErr);
    EXPECT_FALSE((*dock)->shadowNeedsRefresh);

    // A fade in progress is not disturbed.
    window->SetAlphaNow(0.2f);
    window->FadeTo(1.0f, true);
    ASSERT_TRUE(IsDockWindowFading(window));
    EXPECT_FALSE(Redrawn(dock, DrawDockWindow));
    EXPECT_FALSE(Redrawn(dock, RedrawDockNameBar));

    for (auto redraw : {DrawDockWindow, ClearDockNameBar, RedrawDockNameBar})
        EXPECT_EQ(redraw(nullptr), paramErr);
    EXPECT_EQ(RedrawMinimisedDock(nullptr, false), paramErr);
    EXPECT_EQ(DrawDock(nullptr, nullptr, DockDrawInfo{}, true), paramErr);
    EXPECT_EQ(CreateDockImageLayer(nullptr, CGRectMake(0, 0, 4, 4)), nullptr);
}

TEST_F(DockDrawingTest, PreviewingATransitionSwitchesToTheNextLayerRoundTheEnd) {
    DockHandle dock = NewDock(2, 1, 3);
    ASSERT_NE(dock, nullptr);
    (*dock)->layerTransition = 1;
    EXPECT_EQ(PreviewLayerTransition(dock), noErr);
    EXPECT_EQ((*dock)->currentLayer, 2);
    (*dock)->currentLayer = 3;
    EXPECT_EQ(PreviewLayerTransition(dock), noErr);
    EXPECT_EQ((*dock)->currentLayer, 1);

    DockHandle single = NewDock(2, 1, 1);
    ASSERT_NE(single, nullptr);
    (*single)->layerTransition = 0;
    EXPECT_EQ(PreviewLayerTransition(single), noErr) << "no transition to show";
    EXPECT_EQ((*single)->currentLayer, 1);
    EXPECT_EQ(PreviewLayerTransition(nullptr), paramErr);
}

TEST_F(DockDrawingTest, TheDockRendersIntoALayerOfTheRectanglesSize) {
    DockHandle dock = NewDock(2, 1, 1);
    ASSERT_NE(dock, nullptr);
    CGLayerRef layer = CreateDockImageLayer(dock, CGRectMake(4, 6, 30, 20));
    ASSERT_NE(layer, nullptr);
    CGSize size = CGLayerGetSize(layer);
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(size.height, 20);
    CGLayerRelease(layer);
}

// The tile's icon keeps 4 pixels on each side and takes the nearest offered
// size between 4 and 128.
TEST(MinimisedDock, IconSideFollowsTheTilesShortSide) {
    struct Case {
        SInt16 width, height, side;
    } cases[] = {{120, 36, 28}, {120, 24, 16}, {10, 40, 4}, {11, 11, 4}, {300, 400, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(MinimisedIconSide(c.width, c.height), c.side) << c.width << "x" << c.height;
}

TEST(MinimisedDock, TurnedNamesReadDownAsSetOrBesideTabsOnTheRight) {
    DockRecord record{};
    DockRecord* pointer = &record;
    DockHandle dock = &pointer;
    struct Case {
        UInt8 direction;
        Boolean tabs;
        UInt8 tabSide;
        Boolean down;
    } cases[] = {{0, true, 4, true},
                 {0, true, 3, false},
                 {0, false, 4, false},
                 {1, false, 1, true},
                 {2, true, 4, false}};
    const UInt8 saved = gPrefs.VerticalTextDirection;
    for (const Case& c : cases) {
        gPrefs.VerticalTextDirection = c.direction;
        record.layerTabs = c.tabs;
        record.layerTabPosition = c.tabSide;
        EXPECT_EQ(MinimisedNameReadsDown(dock), c.down)
            << int(c.direction) << " " << int(c.tabs) << " " << int(c.tabSide);
    }
    gPrefs.VerticalTextDirection = saved;
}

} // namespace
