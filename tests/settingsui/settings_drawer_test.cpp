// A closed drawer's options window opens the drawer; bringing another window
// to the front closes it again, coming back to the options window opens it,
// and closing the options window leaves it closed.
#include "../items/SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockResizing.h"
#include "dockwindow/PXDockShowing.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockSetters.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "settingsui/PXSettingsPanels.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "support/ZoomOutlines.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

namespace {

// The layout numbers given to the two FromLayout openers below, used while the bundle path points
// at `bundle_`.
constexpr ResIDT kTestDockOptions = 910;
constexpr ResIDT kTestItemOptions = 920;

class SettingsDrawerTest : public SlotTest {
protected:
    // A failed ASSERT here returns at once, and googletest then skips the test body but still runs
    // TearDown.
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(manager_.Start());
        SlotTest::SetUp();
        savedZoom_ = gPrefs.DontUseZoomRects;
        // Options windows open without zoom outlines unless a test turns them on again, as the
        // zoom test does.
        gPrefs.DontUseZoomRects = true;
    }
    // The bundle path is cleared while `bundle_`, whose root it names, still exists: googletest
    // destroys the fixture's members only after TearDown.
    void TearDown() override {
        gPrefs.DontUseZoomRects = savedZoom_;
        PXSetBundlePath(nullptr);
        SlotTest::TearDown();
    }

    // A shown dock made a drawer, which closes at its nearest edge.
    DockHandle MakeClosedDrawer() {
        DockHandle dock = nullptr;
        // ASSERT needs a function returning void, so the steps here use EXPECT, and a dock without
        // a window comes back as null for the caller to assert on.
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
    // Checked without waiting, unlike the states below: the drawer must already be closed when
    // MakeClosedDrawer returns.
    ASSERT_TRUE((*dock)->minimised);
    PXSetBundlePath(bundle_.root.c_str());
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
    ASSERT_NE(window, nullptr);
    // Each wait in this test expects the opposite of the state before it (open, closed, open,
    // closed), so none can pass on a value left over from the previous step.
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*dock)->minimised; })) << "opening opens it";

    // Another window of the program comes to the front.
    const Rect bounds = {400, 400, 500, 600};
    // A Rect lists top, left, bottom, right, so this window is 200 wide and 100 high.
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

// An item's window zooms out of the item's icon, a dock's out of the dock's
// window.
TEST_F(SettingsDrawerTest, AnItemWindowZoomsOutOfTheItemsIconAndADocksOutOfItsWindow) {
    gPrefs.DontUseZoomRects = false;
    PXRegisterPaneClass(FourCC("TIPn"),
                        [](const PXLayoutObject& o) -> LPane* { return new TSettingsPanel(o); });
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Zoom"), 2, 1, 1), noErr); // with its window
    // The same slot (0, 1) is filled here, measured for its icon and opened in the loop; the three
    // must agree.
    PutItem(dock, 0, 1, "beta");
    PXSetBundlePath(bundle_.root.c_str()); // the test layouts, once the dock is made
    (*dock)->window->Show();
    Rect content{}, icon{}, frame{};
    GetWindowBounds((*dock)->window->GetMacWindow(), kWindowContentRgn, &content);
    // The dock's outline is compared with the whole window including its frame, while the icon
    // needs the content's origin.
    GetWindowBounds((*dock)->window->GetMacWindow(), kWindowStructureRgn, &frame);
    ASSERT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 1), &icon), noErr);
    // Moves the icon from the window's content coordinates to the screen's: with content at left
    // 100, an icon at left 8 lands at 108.
    OffsetRect(&icon, content.left, content.top);
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    struct Case {
        const char* name;
        Rect from;
    } cases[] = {{"item", icon}, {"dock", frame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports windows created, mapped or moved directly under the root. It must be selected
        // before the options window opens, since X sends a client only events that follow its
        // selection; the mask belongs to this connection alone.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, True); // what happened before is not this window's
        const bool item = std::string(c.name) == "item";
        TItemOptionsWindow* itemWindow =
            item
                ? OpenItemOptionsWindowFromLayout(dock, 1, MakeSlotPosition(0, 1), kTestItemOptions)
                : nullptr;
        TDockOptionsWindow* dockWindow =
            item ? nullptr : OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
        // Just one of the two is opened in each round; the other stays null, which picks the way
        // of closing below.
        ASSERT_TRUE(itemWindow || dockWindow);
        XRectangle outline{};
        ASSERT_TRUE(FirstOutline(display, &outline)) << "no zoom rectangles showed";
        constexpr int kNear = 12; // the first step has moved a little
        EXPECT_NEAR(outline.x, c.from.left, kNear);
        EXPECT_NEAR(outline.y, c.from.top, kNear);
        // Both edges may be off by 12, so a size may be off by 24: an icon from 100 to 148 seen as
        // 88 to 160 measures 72 instead of 48.
        EXPECT_NEAR(outline.width, c.from.right - c.from.left, 2 * kNear);
        EXPECT_NEAR(outline.height, c.from.bottom - c.from.top, 2 * kNear);
        // Stops the reports before the window closes, so that its closing adds none to the queue.
        XSelectInput(display, DefaultRootWindow(display), NoEventMask);
        if (itemWindow)
            CloseItemOptionsWindow(itemWindow);
        else
            dockWindow->AttemptClose();
    }
    XCloseDisplay(display);
}

} // namespace
