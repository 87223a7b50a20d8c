// Dock windows made again for new settings: the new window keeps the dock's
// place on screen, its picture and its place in the stacking order; a dock
// without a name still gets one; and the floating group follows the program
// going to the background and drags raising a dock.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class DockRecreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* n) -> DialogItemIndex {
                ++*static_cast<int*>(n);
                return 2;
            },
            &alerts_);
    }
    void TearDown() override {
        gInBackground = false;
        gSomeDockRaised = false;
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(alerts_, 0);
    }
    static DockHandle ShownDock(SInt16 h, SInt16 v) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Again"), 3, 2, 1), noErr);
        if (!dock)
            return nullptr;
        (*dock)->window->MoveWindowTo(h, v);
        EXPECT_EQ(SaveDockWindowBounds(dock, true), noErr);
        (*dock)->window->Show();
        return dock;
    }
    static WindowRef Mac(DockHandle dock) { return GetDockWindowRef((*dock)->window); }
    static unsigned long Xid(DockHandle dock) { return PXGetNativeWindowFromWindowRef(Mac(dock)); }
    static PXXWindowInfo OnServer(DockHandle dock) {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(Xid(dock), &info);
        return info;
    }
    static bool InGroupOf(DockHandle dock, WindowClass windowClass) {
        return GetWindowGroup(Mac(dock)) == GetWindowGroupOfClass(windowClass);
    }
    int alerts_ = 0;
};

TEST_F(DockRecreationTest, TheNewWindowKeepsThePlaceAndThePicture) {
    DockHandle dock = ShownDock(300, 200);
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(PXTestWaitFor([&] { return OnServer(dock).mapped; }));
    const PXXWindowInfo before = OnServer(dock);
    UInt32 pixel = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return PXReadXWindowPixel(Xid(dock), 5, 5, &pixel); }));
    // A new window is a new window of the server (the object's memory may be
    // used again).
    const unsigned long old = Xid(dock);

    ASSERT_EQ(RecreateDockWindow(dock), noErr);
    EXPECT_NE(Xid(dock), old);
    EXPECT_EQ((*dock)->window->GetDock(), dock);
    ASSERT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo now = OnServer(dock);
        return now.mapped && now.x == before.x && now.y == before.y;
    }));
    EXPECT_EQ(OnServer(dock).width, before.width);
    EXPECT_EQ(OnServer(dock).height, before.height);
    UInt32 again = 0;
    EXPECT_TRUE(PXTestWaitFor(
        [&] { return PXReadXWindowPixel(Xid(dock), 5, 5, &again) && again == pixel; }));
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowAlternateTitle(Mac(dock), &title), noErr);
    CFRef<CFStringRef> held(title);
    EXPECT_TRUE(CFEqual(title, CFSTR("Again")));

    // A hidden dock's window is made again hidden.
    (*dock)->window->Hide();
    ASSERT_EQ(RecreateDockWindow(dock), noErr);
    EXPECT_FALSE(IsWindowVisible(Mac(dock)));
    EXPECT_EQ(RecreateDockWindow(nullptr), paramErr);
}

TEST_F(DockRecreationTest, ADockWithoutANameGetsItsWindowWithAnEmptyTitle) {
    DockHandle dock = ShownDock(100, 100);
    ASSERT_NE(dock, nullptr);
    CFResetField((*dock)->name);
    ASSERT_EQ(RecreateDockWindow(dock), noErr);
    ASSERT_NE((*dock)->window, nullptr);
    EXPECT_TRUE(IsWindowVisible(Mac(dock)));
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowAlternateTitle(Mac(dock), &title), noErr);
    CFRef<CFStringRef> held(title);
    EXPECT_EQ(CFStringGetLength(title), 0);
}

TEST_F(DockRecreationTest, AllWindowsAreMadeAgainAndEachComesBackBehindTheWindowInFront) {
    DockHandle back = ShownDock(100, 100);
    DockHandle front = ShownDock(400, 100);
    ASSERT_TRUE(back && front);
    SelectWindow(Mac(back));
    SelectWindow(Mac(front));
    ASSERT_EQ(GetFrontWindowOfClassInGroup(kDocumentWindowClass, true), Mac(front));
    const unsigned long oldBack = Xid(back), oldFront = Xid(front);
    ASSERT_EQ(RecreateDockWindow(back), noErr);
    EXPECT_EQ(GetFrontWindowOfClassInGroup(kDocumentWindowClass, true), Mac(front));
    EXPECT_EQ(GetNextWindowOfClassInGroup(Mac(front), kDocumentWindowClass, true), Mac(back));
    ASSERT_EQ(RecreateAllDockWindows(), noErr);
    EXPECT_NE(Xid(back), oldBack);
    EXPECT_NE(Xid(front), oldFront);
    EXPECT_TRUE(IsWindowVisible(Mac(back)) && IsWindowVisible(Mac(front)));
}

TEST_F(DockRecreationTest, DocksFloatOnlyInTheBackgroundAndADragRaiseMovesTheWindowOnly) {
    DockHandle dock = ShownDock(200, 300);
    ASSERT_NE(dock, nullptr);
    // Set to float always: not while the program is in front...
    (*dock)->floatDockWindow = true;
    (*dock)->dockFloatingMode = 1;
    ASSERT_EQ(UpdateAllDockWindowsFloating(), noErr);
    EXPECT_FALSE((*dock)->utilityClass);
    EXPECT_TRUE(InGroupOf(dock, kDocumentWindowClass));
    // ...but once it goes to the back, in a window of the floating group.
    gInBackground = true;
    const unsigned long made = Xid(dock);
    ASSERT_EQ(UpdateAllDockWindowsFloating(), noErr);
    EXPECT_TRUE((*dock)->utilityClass);
    EXPECT_NE(Xid(dock), made);
    EXPECT_TRUE(InGroupOf(dock, kUtilityWindowClass));
    gInBackground = false;
    ASSERT_EQ(UpdateDockWindowFloating(dock), noErr);
    EXPECT_FALSE((*dock)->utilityClass);
    EXPECT_TRUE(InGroupOf(dock, kDocumentWindowClass));

    // Floating only for drags: a drag raise moves the same window up...
    (*dock)->dockFloatingMode = 0;
    gInBackground = true;
    const unsigned long window = Xid(dock);
    (*dock)->temporaryFloat = true;
    (*dock)->raisedForDrag = true;
    gSomeDockRaised = true;
    ASSERT_EQ(UpdateDockWindowFloating(dock), noErr);
    EXPECT_EQ(Xid(dock), window);
    EXPECT_TRUE((*dock)->utilityClass && (*dock)->temporaryUtility);
    EXPECT_TRUE(InGroupOf(dock, kUtilityWindowClass));
    // ...and lowering after the drag moves it back down.
    ASSERT_EQ(LowerTemporarilyRaisedDocks(nullptr), noErr);
    EXPECT_EQ(Xid(dock), window);
    EXPECT_FALSE((*dock)->temporaryFloat || (*dock)->raisedForDrag || (*dock)->utilityClass);
    EXPECT_TRUE(InGroupOf(dock, kDocumentWindowClass));
    EXPECT_FALSE(gSomeDockRaised);
    EXPECT_EQ(UpdateDockWindowFloating(nullptr), paramErr);
}

} // namespace
