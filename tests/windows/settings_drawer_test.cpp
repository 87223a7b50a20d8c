// A closed drawer's options window opens the drawer; bringing another window
// to the front closes it again, coming back to the options window opens it,
// and closing the options window leaves it closed.
#include "../items/SlotFixture.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockResizing.h"
#include "dockwindow/PXDockShowing.h"
#include "model/PXDockSetters.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

constexpr ResIDT kTestDockOptions = 910;

class SettingsDrawerTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(manager_.Start());
        SlotTest::SetUp();
        savedZoom_ = gPrefs.DontUseZoomRects;
        gPrefs.DontUseZoomRects = true;
    }
    void TearDown() override {
        gPrefs.DontUseZoomRects = savedZoom_;
        PXSetBundlePath(nullptr);
        SlotTest::TearDown();
    }

    // A shown dock made a drawer, which closes at its nearest edge.
    DockHandle MakeClosedDrawer() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Drawer"), 3, 1, 1), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->drawerSpeed = 255; // no slide
        (*dock)->moveDrawerCompletelyOffscreen = false;
        EXPECT_EQ(MoveDockWindowOnScreen(dock, Point{300, 300}, false, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, true), noErr);
        return dock;
    }

    PXTestWindowManager manager_;
    LayoutBundle bundle_;
    Boolean savedZoom_ = false;
};

TEST_F(SettingsDrawerTest, TheDrawerStaysOutWhileItsOptionsWindowIsActive) {
    DockHandle dock = MakeClosedDrawer();
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE((*dock)->minimised);
    PXSetBundlePath(bundle_.root.c_str());
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*dock)->minimised; })) << "opening opens it";

    // Another window of the program comes to the front.
    const Rect bounds = {400, 400, 500, 600};
    WindowRef other = nullptr;
    ASSERT_EQ(PXCreateToolkitWindow(kDocumentWindowClass, 0, &bounds, &other), noErr);
    ShowWindow(other);
    SelectWindow(other);
    EXPECT_TRUE(PXTestWaitFor([&] { return (*dock)->minimised; })) << "it closes again";
    window->Select();
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*dock)->minimised; })) << "back, it opens";
    window->AttemptClose();
    EXPECT_TRUE(PXTestWaitFor([&] { return (*dock)->minimised; })) << "closing leaves it closed";
    DisposeWindow(other);
    EXPECT_EQ(alerts_, 0);
}

} // namespace
