#include "foundation/PXScreens.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    Rect r;
    SetRect(&r, left, top, right, bottom);
    return r;
}

// Made-up monitor layouts: the main screen comes first.
const std::vector<PXScreenLayout> kOneScreen = {{R(0, 0, 1280, 800), R(0, 0, 1280, 800)}};
const std::vector<PXScreenLayout> kSideBySide = {{R(0, 0, 1000, 800), R(0, 0, 1000, 800)},
                                                 {R(1000, 0, 2000, 800), R(1000, 0, 2000, 800)}};
// A taller second screen to the right, reaching above and below the main one.
const std::vector<PXScreenLayout> kTallSecond = {
    {R(0, 0, 1000, 800), R(0, 0, 1000, 800)},
    {R(1000, -200, 1800, 1000), R(1000, -200, 1800, 1000)}};
// A top panel of 24 pixels and a bottom panel of 48 pixels on the main screen.
const std::vector<PXScreenLayout> kPanels = {{R(0, 0, 1280, 800), R(0, 24, 1280, 752)},
                                             {R(-1024, 0, 0, 768), R(-1024, 0, 0, 768)}};

int IndexOf(GDHandle d) {
    int i = 0;
    for (GDHandle g = GetDeviceList(); g; g = GetNextDevice(g), ++i)
        if (g == d)
            return i;
    return -1;
}

class Screens : public testing::Test {
protected:
    void TearDown() override { PXSetScreensForTesting({}); }
};

} // namespace

TEST_F(Screens, BestScreenForARectangle) {
    struct Case {
        const std::vector<PXScreenLayout>* layout;
        Rect r;
        int screen;
    };
    const Case cases[] = {
        {&kOneScreen, R(10, 10, 50, 50), 0},
        {&kOneScreen, R(5000, 5000, 5100, 5100), 0}, // far away, the only screen
        {&kSideBySide, R(900, 10, 1300, 50), 1},     // the larger part on the right
        {&kSideBySide, R(900, 10, 1100, 50), 0},     // equal parts: the first screen
        {&kSideBySide, R(2100, 10, 2200, 50), 0},    // right of all, equal overlaps: the first
        {&kTallSecond, R(1900, 900, 2000, 950), 1},  // right of all: the larger vertical overlap
        {&kTallSecond, R(300, 900, 400, 950), 0},    // below: the main one overlaps most, on h
        {&kTallSecond, R(-300, 900, -200, 950), 1},  // only the tall one overlaps, on v
        {&kSideBySide, R(-500, 900, -400, 950), 0},  // no overlap on any axis: nearest edge
    };
    for (const Case& c : cases) {
        PXSetScreensForTesting(*c.layout);
        EXPECT_EQ(IndexOf(GetBestDeviceForRect(&c.r)), c.screen)
            << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }
    EXPECT_EQ(GetBestDeviceForRect(nullptr), nullptr);
}

TEST_F(Screens, ScreenRectanglesLeaveOutTheTopStripOnTheMainScreenOnly) {
    PXSetScreensForTesting(kPanels);
    EXPECT_EQ(GetMBarHeight(), 24);
    Rect screen;
    ASSERT_EQ(GetScreenRectForPoint(Point{100, 100}, &screen), noErr);
    EXPECT_EQ(screen, R(0, 24, 1280, 800));
    ASSERT_EQ(GetScreenRectForPoint(Point{100, -100}, &screen), noErr);
    EXPECT_EQ(screen, R(-1024, 0, 0, 768));
    ASSERT_EQ(GetScreenRectForPoint(Point{-5, -5000}, &screen), noErr); // nowhere: the main one
    EXPECT_EQ(screen, R(0, 24, 1280, 800));
    Rect r = R(-100, 10, -50, 60);
    ASSERT_EQ(GetDominantScreenRect(&r, &screen, true), noErr);
    EXPECT_EQ(screen, R(-1024, 0, 0, 768));
    EXPECT_EQ(GetDominantScreenRect(&r, nullptr, true), paramErr);
    Rect bar;
    EXPECT_EQ(*GetMenuBarRect(&bar), R(0, 0, 1280, 24));

    PXSetScreensForTesting(kOneScreen);
    EXPECT_EQ(GetMBarHeight(), 0);
}

TEST_F(Screens, MenusAreKeptClearOfTheBottomPanel) {
    PXSetScreensForTesting(kPanels);
    // Available area ends at 752, so the limit is 742.
    Rect r = R(100, 600, 200, 745);
    FixMenuRectForAppleDock(&r);
    EXPECT_EQ(r, R(100, 597, 200, 742));
    Rect below = R(100, 700, 200, 810); // already reaches below the screen
    FixMenuRectForAppleDock(&below);
    EXPECT_EQ(below, R(100, 700, 200, 810));
    Rect clear = R(100, 100, 200, 742);
    FixMenuRectForAppleDock(&clear);
    EXPECT_EQ(clear, R(100, 100, 200, 742));
}

// A device handle kept across a screen change (a saved graphics world) still
// names a device: the screen that went is no longer active, and the one that
// stayed has its new rectangle.
TEST_F(Screens, HandlesKeptAcrossAScreenChangeStayReadable) {
    PXSetScreensForTesting(kSideBySide);
    GDHandle main = GetDeviceList(), second = GetNextDevice(main);
    ASSERT_NE(second, nullptr);
    PXSetScreensForTesting(kOneScreen);
    EXPECT_EQ(GetDeviceList(), main);
    EXPECT_EQ(GetNextDevice(main), nullptr);
    EXPECT_EQ((*main)->gdRect.right, 1280);
    EXPECT_FALSE(TestDeviceAttribute(second, screenActive));
    EXPECT_EQ(GetNextDevice(second), nullptr);
    PXSetScreensForTesting(kSideBySide);
    EXPECT_EQ(GetNextDevice(main), second);
    EXPECT_TRUE(TestDeviceAttribute(second, screenActive));
}

TEST(RectGeometry, PinScaleAndContain) {
    struct PinCase {
        Rect r, bounds, expected;
    };
    const PinCase pins[] = {
        {R(-10, 5, 40, 25), R(0, 0, 100, 100), R(0, 5, 50, 25)},
        {R(80, 90, 120, 130), R(0, 0, 100, 100), R(60, 60, 100, 100)},
        {R(10, 10, 300, 20), R(0, 0, 100, 100), R(0, 10, 290, 20)}, // too wide: left aligned
        {R(10, 10, 20, 20), R(0, 0, 100, 100), R(10, 10, 20, 20)},
    };
    for (const PinCase& c : pins) {
        Rect r = c.r;
        PinRectInRect(&r, &c.bounds);
        EXPECT_EQ(r, c.expected);
    }
    struct ScaleCase {
        Rect s, d;
        bool grow;
        Rect expected;
    };
    const ScaleCase scales[] = {
        {R(0, 0, 100, 50), R(0, 0, 40, 40), false, R(0, 10, 40, 30)},
        {R(0, 0, 10, 20), R(0, 0, 40, 40), false, R(15, 10, 25, 30)}, // smaller: kept, centred
        {R(0, 0, 10, 20), R(0, 0, 40, 40), true, R(10, 0, 30, 40)},
        {R(0, 0, 0, 20), R(0, 0, 40, 40), true,
         R(20, 20, 20, 20)}, // empty source: no division by zero
    };
    for (const ScaleCase& c : scales) {
        Rect o;
        ScaleRectToFitInRect(&c.s, &c.d, &o, c.grow);
        EXPECT_EQ(o, c.expected);
    }
    Rect outer = R(0, 0, 100, 100);
    Rect edge = R(50, 50, 100, 100), onRight = R(100, 0, 110, 10);
    EXPECT_TRUE(IsRectInsideRect(&edge, &outer));
    EXPECT_FALSE(IsRectInsideRect(&onRight, &outer));
    Rect flat = R(5, 5, 5, 50);
    EXPECT_TRUE(IsZeroSizeRect(&flat));
    EXPECT_FALSE(RectsIntersect(&flat, &outer));
    Rect a = R(0, 0, 10, 10), b = R(30, 50, 45, 55);
    EXPECT_EQ(CalculateShortestXDistanceBetweenTwoRects(&a, &b), 20);
    EXPECT_EQ(CalculateShortestYDistanceBetweenTwoRects(&a, &b), 40);
}

TEST(NestingCounters, StayBalanced) {
    SInt32 before = PXScreenUpdatesDisabledCount();
    SuspendScreenUpdates();
    SuspendScreenUpdates();
    EXPECT_EQ(PXScreenUpdatesDisabledCount(), before + 1); // once for the outer pair
    ResumeScreenUpdates();
    EXPECT_EQ(PXScreenUpdatesDisabledCount(), before + 1);
    ResumeScreenUpdates();
    EXPECT_EQ(PXScreenUpdatesDisabledCount(), before);

    ResetOffscreenDrawing(); // nothing open: nothing changes
    EXPECT_FALSE(gInGWorld);
    CGrafPtr screenPort = reinterpret_cast<CGrafPtr>(0x1);
    EnterGWorld(screenPort, nullptr);
    EnterGWorld(reinterpret_cast<CGrafPtr>(0x2), nullptr); // nested: the outer one is kept
    EXPECT_EQ(gPreviousPort, screenPort);
    ExitGWorld();
    EXPECT_TRUE(gInGWorld);
    ExitGWorld();
    EXPECT_FALSE(gInGWorld);
    EXPECT_EQ(gPreviousPort, nullptr);
}

TEST(Dates, UTCDateTimesCompareFieldByField) {
    UTCDateTime a = {1, 5, 0}, b = {1, 5, 1}, c = {2, 0, 0};
    EXPECT_EQ(CompareUTCDateTimes(&a, &b), -1);
    EXPECT_EQ(CompareUTCDateTimes(&c, &b), 1);
    EXPECT_EQ(CompareUTCDateTimes(&a, &a), 0);
}
