// The dock windows: a new dock gets a real window at its stored place and of
// the size its grid needs, shown, hidden and deleted with the dock; its
// position is saved back unless locked.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Fixture for tests that compare a dock's record with what the X server reports for its window.
// Each alert raised during a test is counted and answered with item 2 instead of waiting for a
// person, so an unexpected alert shows up as a failure in TearDown.
class DockWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(PXTestDisplayIsThere());
        alerts_ = 0;
        // The lambda captures nothing, so the counter reaches it through the context pointer. That
        // pointer is to a member of this fixture, so the responder must be removed before the
        // fixture goes away.
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 2;
            },
            &alerts_);
    }
    void TearDown() override {
        // With the responder removed first, the count checked below does not include alerts raised
        // while the docks are disposed of.
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        EXPECT_EQ(CountDocks(), 0);
        EXPECT_EQ(alerts_, 0); // nothing went wrong on the way
    }

    // Gives null when the dock could not be made, so callers check the result before using it.
    static DockHandle NewDock(SInt16 columns, SInt16 rows, SInt16 layers) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Mine"), columns, rows, layers), noErr);
        return dock;
    }
    static unsigned long XidOf(DockHandle dock) {
        return PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    }
    // Lets the event loop run for 50 ms and then syncs, so that moves, resizes and mapping still
    // under way can reach the server before it is asked. If the query fails, the zeroed info is
    // returned.
    static PXXWindowInfo X(DockHandle dock) {
        PXRunEventLoopFor(0.05);
        PXSyncDisplay();
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(XidOf(dock), &info));
        return info;
    }
    int alerts_ = 0;
};

TEST_F(DockWindowTest, NewDockHasAWindowAtItsPlaceAndSizeShownHiddenAndDeletedWithIt) {
    // Compared with the count at the end, so the test does not depend on the window list starting
    // empty.
    const size_t windowsBefore = LWindow::GetWindowList().size();
    DockHandle dock = NewDock(3, 2, 1);
    ASSERT_NE(dock, nullptr);
    TDockWindow* window = (*dock)->window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDock(), dock);
    EXPECT_EQ(CountDocks(), 1);
    DockHandle found = nullptr;
    EXPECT_TRUE(GetDockFromWindow(GetDockWindowRef(window), &found));
    EXPECT_EQ(found, dock);
    // Window lists show the dock's name: the window's alternate title.
    CFRef<CFStringRef> listed;
    ASSERT_EQ(CopyWindowAlternateTitle(GetDockWindowRef(window), listed.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(listed), "Mine");

    SInt16 width = 0, height = 0;
    // The height comes before the width in this call.
    ASSERT_EQ(CalcDockWindowSize(dock, &height, &width), noErr);
    window->Show();
    EXPECT_TRUE(IsDockWindowVisible(window));
    PXXWindowInfo x = X(dock);
    EXPECT_TRUE(x.mapped);
    EXPECT_EQ(x.x, (*dock)->position.h);
    EXPECT_EQ(x.y, (*dock)->position.v);
    // The default place: 6 pixels from the top-left corner below the top strip.
    EXPECT_EQ((*dock)->position, (Point{SInt16(6 + GetMBarHeight()), 6}));
    EXPECT_EQ(x.width, width);
    EXPECT_EQ(x.height, height);

    // A grid that grows takes the window with it; the top-left stays.
    (*dock)->iconSize = 64;
    // Writing iconSize only changes the record; this call brings the window to the new size.
    ASSERT_EQ(ResizeDockWindow(dock, true), noErr);
    SInt16 grownWidth = 0, grownHeight = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &grownHeight, &grownWidth), noErr);
    // Shows that the needed size really changed, otherwise the comparisons below would also pass
    // for a window that never grew.
    EXPECT_GT(grownHeight, height);
    x = X(dock);
    EXPECT_EQ(x.width, grownWidth);
    EXPECT_EQ(x.height, grownHeight);
    EXPECT_EQ(x.x, 6);

    window->Hide();
    EXPECT_FALSE(IsDockWindowVisible(window));
    EXPECT_FALSE(X(dock).mapped);

    // Fetched now because the dock's window object is deleted along with the dock.
    WindowRef platformWindow = GetDockWindowRef(window);
    ASSERT_EQ(DisposeDock(dock), noErr);
    EXPECT_FALSE(IsValidWindowPtr(platformWindow));
    EXPECT_EQ(LWindow::GetWindowList().size(), windowsBefore);
}

TEST_F(DockWindowTest, PlacingFollowsTheRecordAndSavingStopsWhenLocked) {
    DockHandle dock = NewDock(2, 1, 1);
    ASSERT_NE(dock, nullptr);
    (*dock)->position = Point{120, 240};
    // A Point lists the vertical part first: {120, 240} means top 120 and left 240, hence x 240 on
    // the server.
    ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{120, 240}, false, false), noErr);
    Rect bounds;
    ASSERT_TRUE(GetDockWindowBounds((*dock)->window, &bounds));
    EXPECT_EQ(bounds.top, 120);
    EXPECT_EQ(bounds.left, 240);
    (*dock)->window->Show();
    EXPECT_EQ(X(dock).x, 240);

    struct Case {
        const char* what;
        Boolean locked, lockPosition, readOnly;
        // The position expected after the window is moved to h 300, v 150 and saved: {150, 300} if
        // saving is allowed, otherwise the starting {120, 240}.
        Point stored;
    } cases[] = {{"free", 0, 0, 0, {150, 300}},
                 {"locked", 1, 0, 0, {120, 240}},
                 {"position locked", 0, 1, 0, {120, 240}},
                 {"read-only file", 0, 0, 1, {120, 240}}};
    for (const Case& c : cases) {
        (*dock)->position = Point{120, 240};
        // Each case starts from the same place; otherwise the {150, 300} saved by the "free" case
        // would carry over into the locked ones.
        ASSERT_EQ(MoveDockWindowOnScreen(dock, Point{120, 240}, false, false), noErr);
        (*dock)->window->MoveWindowTo(300, 150); // moved by other means
        (*dock)->locked = c.locked;
        (*dock)->lockPosition = c.lockPosition;
        (*dock)->fileReadOnly = c.readOnly;
        // A lock is not an error: the call still returns noErr, and only the unchanged position
        // shows that nothing was saved.
        EXPECT_EQ(SaveDockWindowBounds(dock, true), noErr) << c.what;
        EXPECT_EQ((*dock)->position, c.stored) << c.what;
    }
    (*dock)->locked = (*dock)->lockPosition = (*dock)->fileReadOnly = 0;

    // Without a dock or a window nothing is touched.
    EXPECT_EQ(SaveDockWindowBounds(nullptr, true), paramErr);
    EXPECT_EQ(PlaceDockWindow(nullptr, false, false), paramErr);
    EXPECT_FALSE(GetDockWindowBounds(nullptr, &bounds));
}

} // namespace
