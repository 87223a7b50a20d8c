// The dock windows: a new dock gets a real window at its stored place and of
// the size its grid needs, shown, hidden and deleted with the dock; its
// position is saved back unless locked; drawing shows the filled slots of the
// current layer on screen.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPropertyServices.h"
#include "dockwindow/PXDockWindowServices.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DockWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        alerts_ = 0;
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
        EXPECT_EQ(CountDocks(), 0);
        EXPECT_EQ(alerts_, 0); // nothing went wrong on the way
    }

    static DockHandle NewDock(SInt16 columns, SInt16 rows, SInt16 layers) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Mine"), columns, rows, layers), noErr);
        return dock;
    }
    static unsigned long XidOf(DockHandle dock) {
        return PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    }
    static PXXWindowInfo X(DockHandle dock) {
        PXRunEventLoopFor(0.05);
        PXSyncDisplay();
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(XidOf(dock), &info));
        return info;
    }
    static void Fill(DockHandle dock, SInt16 row, SInt16 column, SInt16 layer) {
        SInt16 index = 0;
        ASSERT_TRUE(GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index));
        SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = CFStringCreateWithCString(nullptr, "Editor", kCFStringEncodingUTF8);
    }

    int alerts_ = 0;
};

TEST_F(DockWindowTest, NewDockHasAWindowAtItsPlaceAndSizeShownHiddenAndDeletedWithIt) {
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
    Str255 title;
    GetWTitle(GetDockWindowRef(window), title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Mine");

    SInt16 width = 0, height = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &width, &height), noErr);
    window->Show();
    EXPECT_TRUE(IsDockWindowVisible(window));
    PXXWindowInfo x = X(dock);
    EXPECT_TRUE(x.mapped);
    EXPECT_EQ(x.x, (*dock)->position.h);
    EXPECT_EQ(x.y, (*dock)->position.v);
    EXPECT_EQ((*dock)->position, (Point{38, 6})); // the default place, saved back unchanged
    EXPECT_EQ(x.width, width);
    EXPECT_EQ(x.height, height);

    // A grid that grows takes the window with it; the top-left stays.
    (*dock)->iconSize = 64;
    ASSERT_EQ(ResizeDockWindow(dock, true), noErr);
    SInt16 grownWidth = 0, grownHeight = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &grownWidth, &grownHeight), noErr);
    EXPECT_GT(grownWidth, width);
    x = X(dock);
    EXPECT_EQ(x.width, grownWidth);
    EXPECT_EQ(x.height, grownHeight);
    EXPECT_EQ(x.x, 6);

    window->Hide();
    EXPECT_FALSE(IsDockWindowVisible(window));
    EXPECT_FALSE(X(dock).mapped);

    WindowRef platformWindow = GetDockWindowRef(window);
    ASSERT_EQ(DisposeDock(dock), noErr);
    EXPECT_FALSE(IsValidWindowPtr(platformWindow));
    EXPECT_EQ(LWindow::GetWindowList().size(), windowsBefore);
}

TEST_F(DockWindowTest, PlacingFollowsTheRecordAndSavingStopsWhenLocked) {
    DockHandle dock = NewDock(2, 1, 1);
    ASSERT_NE(dock, nullptr);
    (*dock)->position = Point{120, 240};
    ASSERT_EQ(PlaceDockWindow(dock, false, false), noErr);
    Rect bounds;
    ASSERT_TRUE(GetDockWindowBounds((*dock)->window, &bounds));
    EXPECT_EQ(bounds.top, 120);
    EXPECT_EQ(bounds.left, 240);
    (*dock)->window->Show();
    EXPECT_EQ(X(dock).x, 240);

    struct Case {
        const char* what;
        Boolean locked, lockPosition, readOnly;
        Point stored;
    } cases[] = {{"free", 0, 0, 0, {150, 300}},
                 {"locked", 1, 0, 0, {120, 240}},
                 {"position locked", 0, 1, 0, {120, 240}},
                 {"read-only file", 0, 0, 1, {120, 240}}};
    for (const Case& c : cases) {
        (*dock)->position = Point{120, 240};
        ASSERT_EQ(PlaceDockWindow(dock, false, false), noErr);
        (*dock)->window->MoveWindowTo(300, 150); // moved by other means
        (*dock)->locked = c.locked;
        (*dock)->lockPosition = c.lockPosition;
        (*dock)->fileReadOnly = c.readOnly;
        EXPECT_EQ(SaveDockWindowBounds(dock, true), noErr) << c.what;
        EXPECT_EQ((*dock)->position, c.stored) << c.what;
    }
    (*dock)->locked = (*dock)->lockPosition = (*dock)->fileReadOnly = 0;

    // Without a dock or a window nothing is touched.
    EXPECT_EQ(SaveDockWindowBounds(nullptr, true), paramErr);
    EXPECT_EQ(PlaceDockWindow(nullptr, false, false), paramErr);
    EXPECT_FALSE(GetDockWindowBounds(nullptr, &bounds));
}

// The size: 8 pixels of border all round, cells of the icon plus 4 pixels on
// each side and, with item names, one line below; the name bar (line + 3)
// on its side. Sizes beyond 16 bits are held at the largest.
TEST(DockWindowSize, FollowsGridIconsNamesAndNameBar) {
    struct Case {
        SInt16 columns, rows;
        UInt16 iconSize;
        Boolean showName, nameBar;
        UInt8 side;
        SInt16 width, height;
    } cases[] = {{3, 2, 48, 0, 0, 1, 184, 128},     {3, 2, 48, 1, 0, 1, 184, 152},
                 {1, 6, 48, 1, 1, 1, 72, 439},      {1, 6, 48, 1, 1, 2, 72, 439},
                 {1, 1, 48, 0, 1, 3, 87, 72},       {1, 1, 32, 0, 1, 4, 71, 56},
                 {300, 1, 128, 0, 0, 1, 32767, 152}};
    for (const Case& c : cases) {
        Handle block = NewHandleClear(DockHandleSize(long(c.columns) * c.rows));
        DockHandle dock = reinterpret_cast<DockHandle>(block);
        ASSERT_EQ(InitDockRecord(dock, kOrdinaryDockType, c.columns, c.rows, 1), noErr);
        (*dock)->useCustomDockFont = 1;
        (*dock)->labelLineHeight = 12;
        (*dock)->iconSize = c.iconSize;
        (*dock)->showName = c.showName;
        (*dock)->currentItemName = c.nameBar;
        (*dock)->currentItemNamePosition = c.side;
        SInt16 width = 0, height = 0;
        EXPECT_EQ(CalcDockWindowSize(dock, &width, &height), noErr);
        EXPECT_EQ(width, c.width) << c.columns << "x" << c.rows << " side " << int(c.side);
        EXPECT_EQ(height, c.height) << c.columns << "x" << c.rows << " side " << int(c.side);
        EXPECT_EQ(CalcDockWindowSize(dock, nullptr, &height), paramErr);
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    SInt16 width = 0, height = 0;
    EXPECT_EQ(CalcDockWindowSize(nullptr, &width, &height), paramErr);
}

TEST_F(DockWindowTest, DrawnDockShowsItsFilledSlotsOfTheCurrentLayer) {
    // Showing alone draws the dock, at the default translucency too.
    DockHandle dock = NewDock(3, 1, 2);
    ASSERT_NE(dock, nullptr);
    Fill(dock, 0, 1, 1);
    (*dock)->window->Show();
    X(dock);

    PXDockLayout layout;
    ASSERT_EQ(PXComputeDockLayout(dock, &layout), noErr);
    // The middle of each cell's icon square, window-local.
    auto iconPixel = [&](SInt16 column) {
        const int x = layout.slotsOrigin.h + column * layout.cellWidth + kDockSlotMargin +
                      (*dock)->iconSize / 2;
        const int y = layout.slotsOrigin.v + kDockSlotMargin + (*dock)->iconSize / 2;
        UInt32 rgb = 0;
        EXPECT_TRUE(PXReadXWindowPixel(XidOf(dock), x, y, &rgb)) << column;
        return rgb;
    };
    // The window shows its drawing at its next expose, which a busy machine
    // can delay: wait for the change rather than a fixed time.
    ASSERT_TRUE(PXTestWaitFor([&] { return iconPixel(1) != iconPixel(0); }))
        << "the filled slot never showed";
    const UInt32 empty0 = iconPixel(0), item = iconPixel(1), empty2 = iconPixel(2);
    EXPECT_EQ(empty0, empty2);
    EXPECT_NE(item, empty0);
    EXPECT_NE(empty0, 0u) << "the background is shown, not left out of the window's shape";

    // The second layer is empty: once it is current, the item is gone.
    (*dock)->currentLayer = 2;
    ASSERT_EQ(DrawDockWindow(dock), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return iconPixel(1) == empty0; }));

    EXPECT_EQ(DrawDockWindow(nullptr), paramErr);
}

} // namespace
