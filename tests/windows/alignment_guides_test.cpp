// Alignment guides: the positions taken from screens and docks (tables),
// and the guide windows on the test display: one-pixel lines across the
// desktop that fade out and delete themselves when hidden.
#include "support/TestEnvironment.h"
#include "windows/AlignmentGuides.h"

#include "app/PXHotSpots.h"
#include "foundation/PXScreens.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "v-1 v1440 V720": v/h for vertical/horizontal, capitals for centre lines.
std::string Describe(const std::vector<GuidePosition>& list) {
    std::string text;
    for (const GuidePosition& g : list) {
        char kind = g.axis == kVerticalGuide ? 'v' : 'h';
        // In ASCII a capital is 32 below its small letter: 'v' is 118 and 'V' is 86. A space goes
        // before each entry but the first.
        text += std::string(text.empty() ? "" : " ") + char(g.centre ? kind - 32 : kind) +
                std::to_string(g.position);
    }
    return text;
}

} // namespace

TEST(AlignmentGuidePositions, ScreensAndDocksGiveTheirEdgesCentresAndInsets) {
    std::vector<GuidePosition> list;
    AddScreenGuides(list, Rect{22, 0, 900, 1440}); // below a 22-pixel menu bar
    // The rectangle is top, left, bottom, right. Edge lines lie just outside the screen: left 0
    // gives -1, top 22 gives 21, while right 1440 and bottom 900 are already one past the last
    // pixel. The centre is (22 + 900) / 2 = 461. The insets lie 7 pixels inwards from the edge
    // lines: -1 + 7 = 6 and 1440 - 7 = 1433.
    EXPECT_EQ(Describe(list), "v-1 v1440 V720 h21 h900 H461 v6 v1433 h28 h893");

    // Side by side screens: the shared edge gives two lines, one each side.
    list.clear();
    AddScreenGuides(list, Rect{0, 0, 900, 1440});
    AddScreenGuides(list, Rect{0, 1440, 900, 2880});
    // 1440 is the first screen's right edge, 1439 the second one's left edge less 1.
    EXPECT_NE(Describe(list).find("v1440"), std::string::npos);
    EXPECT_NE(Describe(list).find("v1439"), std::string::npos);

    // Dock insets lie outwards, where a neighbour would be placed: 99 - 7 = 92 and 300 + 7 = 307.
    // A drawer gives guides only along its edge: vertical lines on the bottom edge, horizontal
    // ones on the left.
    struct Case {
        const char* what;
        Boolean drawer;
        UInt8 edge;
        const char* guides;
    };
    const Case docks[] = {
        {"a floating dock", false, 0, "v99 v300 V200 h49 h150 H100 v92 v307 h42 h157"},
        {"a drawer on the bottom edge", true, 2, "v99 v300 V200 v92 v307"},
        {"a drawer on the left edge", true, 4, "h49 h150 H100 h42 h157"},
    };
    for (const Case& c : docks) {
        list.clear();
        AddDockGuides(list, Rect{50, 100, 150, 300}, c.drawer, c.edge);
        EXPECT_EQ(Describe(list), c.guides) << c.what;
    }

    list.clear();
    AddGuidePosition(list, kVerticalGuide, 10, 0);
    // The same axis, position and flag again add nothing.
    AddGuidePosition(list, kVerticalGuide, 10, 0);
    AddGuidePosition(list, kVerticalGuide, 10, 1);
    EXPECT_EQ(Describe(list), "v10 V10") << "only the centre flag differs: both stay";
}

TEST(AlignmentGuideWindows, LinesCrossTheDesktopAndFadeAwayWhenHidden) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    HideAlignmentGuides(); // none shown: nothing happens
    // Fills `gDesktopRgn`, whose bounds give the length the lines must have.
    ASSERT_EQ(BuildDesktopRegion(), noErr);
    Rect desktop;
    GetRegionBounds(gDesktopRgn, &desktop);

    ShowAlignmentGuides(nullptr);
    // The windows are compared with this list index by index, so both must be in the same order.
    const std::vector<GuidePosition> expected = BuildGuidePositions(nullptr);
    const std::vector<TGridWindow*>& guides = TGridWindow::GetGuideList();
    ASSERT_EQ(guides.size(), expected.size());
    PXSyncDisplay();
    for (size_t i = 0; i < guides.size(); ++i) {
        PXXWindowInfo x{};
        ASSERT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(guides[i]->GetMacWindow()), &x));
        EXPECT_TRUE(x.mapped);
        EXPECT_EQ(guides[i]->IsCentreLine(), expected[i].centre != 0);
        if (expected[i].axis == kHorizontalGuide) {
            EXPECT_EQ(x.height, 1);
            EXPECT_EQ(x.width, desktop.right - desktop.left);
            EXPECT_EQ(x.y, expected[i].position);
        } else {
            EXPECT_EQ(x.width, 1);
            EXPECT_EQ(x.height, desktop.bottom - desktop.top);
            EXPECT_EQ(x.x, expected[i].position);
        }
    }
    HideAlignmentGuides();
    // Hiding only starts the fade. The list empties once the windows have deleted themselves, and
    // the fade timer must be gone by then too.
    EXPECT_TRUE(PXTestWaitFor([] { return TGridWindow::GetGuideList().empty(); }));
    EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
}
