// Switching a dock's layer runs its layer transition on the dock's window:
// the effect, the direction (to a higher layer forwards unless the dock fixes
// it), the progress the window reports on the way and where it ends.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXLayerTransitions.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/ui/Alerts.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UInt8 kPush = 7, kCrossfade = 1;

class LayerTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 2; },
                            nullptr);
        ASSERT_EQ(NewEmptyDock(&dock_, CFSTR("Layers"), 4, 2, 3), noErr);
        (*dock_)->window->Show();
        (*dock_)->layerTransition = kPush;
        (*dock_)->transitionSpeed = 128;
    }
    void TearDown() override {
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetAlertResponder(nullptr, nullptr);
    }
    TDockWindow* Window() const { return (*dock_)->window; }
    // Runs the loop until the transition ends, noting the points it reports.
    std::vector<float> RunToEnd() const {
        std::vector<float> points;
        EXPECT_TRUE(PXTestWaitFor([&] {
            points.push_back(Window()->GetTransitionPoint());
            return !Window()->IsTransitionRunning();
        }));
        return points;
    }
    DockHandle dock_ = nullptr;
};

TEST_F(LayerTransitionTest, ASwitchRunsTheDocksTransitionToItsEnd) {
    gAnyTransitionFinished = false;
    ASSERT_EQ(SwitchToLayer(dock_, 2, false, false), noErr);
    EXPECT_EQ((*dock_)->currentLayer, 2);
    ASSERT_TRUE(Window()->IsTransitionRunning());
    EXPECT_EQ(Window()->GetTransitionEffect(), kPush);
    // Speed 128 over the whole way: about 0.548 seconds.
    EXPECT_NEAR(Window()->GetTransitionDuration(), 0.1 + 0.9 * 127.0 / 255.0, 1e-6);
    const std::vector<float> points = RunToEnd();
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1], points[i]) << i;
    EXPECT_GT(points.size(), 2u); // progress was seen between the ends
    EXPECT_FLOAT_EQ(Window()->GetTransitionPoint(), 1.0f);
    EXPECT_TRUE(gAnyTransitionFinished);

    // Back to a lower layer runs backwards and ends at the start point.
    ASSERT_EQ(SwitchToLayer(dock_, 1, false, false), noErr);
    EXPECT_FLOAT_EQ(Window()->GetTransitionStartPoint(), 1.0f);
    RunToEnd();
    EXPECT_FLOAT_EQ(Window()->GetTransitionPoint(), 0.0f);
    // A dock that fixes its direction runs forwards to a lower layer too.
    (*dock_)->currentLayer = 3;
    (*dock_)->transitionDirection = 1;
    ASSERT_EQ(SwitchToLayer(dock_, 2, false, false), noErr);
    EXPECT_FLOAT_EQ(Window()->GetTransitionStartPoint(), 0.0f);
    RunToEnd();
    EXPECT_FLOAT_EQ(Window()->GetTransitionPoint(), 1.0f);
}

TEST_F(LayerTransitionTest, NoTransitionWhenNoneIsSetOrAsked) {
    struct Case {
        UInt8 effect;
        Boolean immediate;
        bool runs;
    } cases[] = {{kCrossfade, false, true}, {kCrossfade, true, false}, {0, false, false}};
    SInt16 layer = 1;
    for (const Case& c : cases) {
        (*dock_)->layerTransition = c.effect;
        layer = layer == 1 ? 2 : 1;
        ASSERT_EQ(SwitchToLayer(dock_, layer, false, c.immediate), noErr);
        EXPECT_EQ((*dock_)->currentLayer, layer);
        EXPECT_EQ(Window()->IsTransitionRunning(), c.runs) << int(c.effect) << c.immediate;
        RunToEnd();
    }
    EXPECT_EQ(SwitchLayerWithTransition(nullptr, 1), paramErr);
}

TEST(LayerTransitionQuality, GoodBetterAndBestPickNoneLowAndHighInterpolation) {
    EXPECT_EQ(TransitionInterpolationQuality(0), 1u);
    EXPECT_EQ(TransitionInterpolationQuality(1), 2u);
    EXPECT_EQ(TransitionInterpolationQuality(2), 3u);
    EXPECT_EQ(TransitionInterpolationQuality(7), 1u);
}

} // namespace
