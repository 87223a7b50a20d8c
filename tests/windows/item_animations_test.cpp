// The launch and delete animations: where their windows show (read back
// from the X server), that they end on their own and delete themselves, and
// that each kind's timer lives only while one of its animations runs.
#include "support/TestEnvironment.h"
#include "windows/ItemAnimationWindows.h"

#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Syncs with the server before asking, so the answer reflects the requests made so far and not the
// toolkit's own idea of the window. A failed query is recorded but does not stop the test; info
// starts zeroed.
PXXWindowInfo OnServer(LWindow* window) {
    PXXWindowInfo info{};
    PXSyncDisplay();
    EXPECT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(window->GetMacWindow()), &info));
    return info;
}

class ItemAnimations : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PXTestDisplayIsThere()); }
    // These checks report leftovers but do not remove them, so a test must itself wait until its
    // animations are gone before it returns.
    void TearDown() override {
        EXPECT_TRUE(TLaunchAnimationWindow::GetWindowList().empty());
        EXPECT_TRUE(TDeleteAnimationWindow::GetWindowList().empty());
        EXPECT_FALSE(TLaunchAnimationWindow::IsTimerInstalled());
        EXPECT_FALSE(TDeleteAnimationWindow::IsTimerInstalled());
    }
};

} // namespace

TEST_F(ItemAnimations, LaunchGrowsFromTheItemToASquareAroundItAndGoes) {
    // A Rect is top, left, bottom, right, so this item has its origin at x 200, y 100 and its
    // centre at x 216, y 116.
    const Rect item = {100, 200, 132, 232}; // 32 x 32
    ShowLaunchAnimationForIcon(item, nullptr);
    ShowLaunchAnimationForIcon(Rect{300, 300, 340, 340}, nullptr);
    ASSERT_EQ(TLaunchAnimationWindow::GetWindowList().size(), 2u);
    EXPECT_EQ(TLaunchAnimationWindow::GetRunningCount(), 2);
    EXPECT_TRUE(TLaunchAnimationWindow::IsTimerInstalled()) << "one timer for both";
    TLaunchAnimationWindow* first = TLaunchAnimationWindow::GetWindowList()[0];
    PXXWindowInfo shown = OnServer(first);
    EXPECT_EQ(shown.x, 200);
    EXPECT_EQ(shown.y, 100);
    EXPECT_EQ(shown.width, 32);
    EXPECT_EQ(shown.height, 32);
    // Copied while the window still exists, because it deletes itself later. The end square is 256
    // wide around the centre, so its top is 116 - 128 = -12, above the screen's edge.
    const Rect end = first->endRect;
    EXPECT_EQ(end.top, 116 - 128);
    EXPECT_EQ(end.left, 216 - 128);
    EXPECT_EQ(end.bottom - end.top, 256);
    EXPECT_EQ(end.right - end.left, 256);

    // While it runs it only grows, around the same centre, then it goes.
    int widest = 0;
    bool centred = true;
    // Once first has left the list it is compared as an address but no longer dereferenced. The
    // wait then goes on until the second animation is gone too, as TearDown needs.
    ASSERT_TRUE(PXTestWaitFor([&] {
        const auto& list = TLaunchAnimationWindow::GetWindowList();
        if (std::find(list.begin(), list.end(), first) == list.end())
            return list.empty();
        PXXWindowInfo now = OnServer(first);
        widest = std::max(widest, now.width);
        // One pixel of slack absorbs the integer halving of odd sizes.
        centred = centred && std::abs(now.x + now.width / 2 - 216) <= 1 &&
                  std::abs(now.y + now.height / 2 - 116) <= 1;
        return false;
    }));
    EXPECT_GT(widest, 32);
    EXPECT_LE(widest, 256);
    EXPECT_TRUE(centred);
}

TEST_F(ItemAnimations, SmokeIsASquareOverTheItemThatPlaysItsFramesAndGoes) {
    struct Case {
        Rect item;
        int side, x, y;
    };
    // The side is the shorter edge, capped at 128, and the square is centred: 100 + (300 - 48) / 2
    // = 226 and 100 + (300 - 128) / 2 = 186.
    const Case cases[] = {{{100, 100, 148, 400}, 48, 226, 100},   // 48 x 300: 48 x 48
                          {{100, 100, 400, 400}, 128, 186, 186}}; // 300 x 300: at most 128
    for (const Case& c : cases) {
        ShowDeleteAnimation(c.item);
        ASSERT_EQ(TDeleteAnimationWindow::GetWindowList().size(), 1u);
        TDeleteAnimationWindow* window = TDeleteAnimationWindow::GetWindowList()[0];
        PXXWindowInfo shown = OnServer(window);
        EXPECT_TRUE(shown.mapped);
        EXPECT_EQ(shown.width, c.side);
        EXPECT_EQ(shown.height, c.side);
        EXPECT_EQ(shown.x, c.x);
        EXPECT_EQ(shown.y, c.y);
        SInt32 lastFrame = 0;
        // The list is tested before GetFrame, since an empty list means the window has been
        // deleted. Polling may miss frames, so the checks below ask for progress and an upper
        // bound, not for every frame.
        ASSERT_TRUE(PXTestWaitFor([&] {
            if (TDeleteAnimationWindow::GetWindowList().empty())
                return true;
            lastFrame = std::max(lastFrame, window->GetFrame());
            return false;
        }));
        EXPECT_GE(lastFrame, 1) << "the frames move on";
        EXPECT_LE(lastFrame, 5);
    }
}
