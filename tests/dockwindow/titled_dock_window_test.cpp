// A dock with a title bar, shown under the test display's window manager:
// its X window is the content and the frame round it, the title bar the
// frame draws is what X shows there (the dock's own drawing stays inside the
// content), a real click on a slot selects that slot, and a real click on
// each title-bar widget does that widget's action.
#include "../items/SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXThemedWindowFrame.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "theme/PXThemes.h"
#include "theme/golden.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UInt8 kMetalStyle = 1;
constexpr int kTolerance = 8; // per channel, between the X server and the offscreen frame

class TitledDockWindowTest : public SlotTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        SlotTest::SetUp();
        ASSERT_EQ(RegisterMetalWindowClass(), noErr);
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        gPrefs.ClickDocksToAddItems = false;
        gPrefs.ShowToolTips = false;
        gPrefs.WindowStyle = kMetalStyle;
    }
    void TearDown() override {
        if (display_) {
            XTestFakeButtonEvent(display_, 1, False, 0);
            XCloseDisplay(display_);
        }
        if (gPrefs.GlobalTheme != saved_.GlobalTheme)
            CFResetField(gPrefs.GlobalTheme);
        gPrefs = saved_;
        SlotTest::TearDown();
    }

    // A shown dock of three slots with a title bar at the top, items in the
    // first two, its content's top-left at place.
    DockHandle MakeTitledDock(Point place) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Titled Dock"), 3, 1, 1), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = true;
        (*dock)->titlebarName = true;
        (*dock)->titlebarPosition = 0;
        PutItem(dock, 0, 0, "Editor");
        PutItem(dock, 0, 1, "Viewer");
        EXPECT_EQ(RecreateDockWindow(dock), noErr);
        EXPECT_EQ(MoveDockWindowOnScreen(dock, place, false, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(DrawDockWindow(dock), noErr);
        PXUpdatePendingWindows();
        EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).mapped; }));
        return dock;
    }

    static WindowRef Mac(DockHandle dock) { return GetDockWindowRef((*dock)->window); }
    static unsigned long Xid(DockHandle dock) { return PXGetNativeWindowFromWindowRef(Mac(dock)); }
    static PXXWindowInfo X(DockHandle dock) {
        PXXWindowInfo info{};
        PXQueryXWindow(Xid(dock), &info);
        return info;
    }

    // The pixel the X server shows at a point of the structure, and the one
    // the frame draws there offscreen, as they stand now.
    static bool XPixel(DockHandle dock, int x, int y, UInt32* rgb) {
        PXSyncDisplay();
        return PXReadXWindowPixel(Xid(dock), x, y, rgb);
    }
    // The first point of row y where X does not show what the frame draws;
    // empty when there is none.
    static std::string RowMismatch(DockHandle dock, int y, int width) {
        Rect structure;
        GetPortBounds(GetWindowStructurePort(Mac(dock)), &structure);
        PXTestCanvas canvas(structure.right, structure.bottom);
        DrawMetalFrame(canvas.ctx, Mac(dock));
        for (int x = 2; x < width - 2; ++x) {
            UInt32 shown = 0;
            // No compositing manager here: the window cannot blend.
            const UInt32 drawn = OpaqueShownColour(canvas.At(x, structure.bottom - 1 - y));
            if (!XPixel(dock, x, y, &shown) || !Near(shown, drawn)) {
                char text[96];
                snprintf(text, sizeof text, "at %d,%d: X %06x, frame %06x", x, y, unsigned(shown),
                         unsigned(drawn));
                return text;
            }
        }
        return {};
    }
    static bool Near(UInt32 a, UInt32 b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > kTolerance)
                return false;
        return true;
    }

    // A press and release at the point, once the window has seen the
    // pointer come in.
    void Click(DockHandle dock, Point global) {
        XTestFakeMotionEvent(display_, -1, global.h, global.v, 0);
        XFlush(display_);
        ASSERT_TRUE(PXTestWaitFor([&] { return PXWindowUnderPointer() == Mac(dock); }));
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 30);
        XFlush(display_);
        PXSyncDisplay();
    }
    // The centre of a frame widget (a region code of the frame), global.
    static Point WidgetCentre(DockHandle dock, WindowRegionCode widget) {
        RgnHandle region = NewRgn();
        Rect r{};
        if (GetWindowRegion(Mac(dock), widget, region) == noErr)
            GetRegionBounds(region, &r);
        DisposeRgn(region);
        EXPECT_FALSE(EmptyRect(&r)) << "widget " << widget << " is not shown";
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
    static Point SlotCentre(DockHandle dock, SInt16 column) {
        Rect r{};
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, column), &r), noErr);
        Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + (r.top + r.bottom) / 2),
                     SInt16(origin.h + (r.left + r.right) / 2)};
    }
    Display* display_ = nullptr;
};

TEST_F(TitledDockWindowTest, TheXWindowHoldsTheFrameAndShowsItsTitleBar) {
    struct Case {
        const char* what;
        bool themed;
    } cases[] = {{"the window style's frame", false}, {"a shipped theme's frame", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.themed) {
            gPrefs.GlobalTheme =
                CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
            ASSERT_NE(gPrefs.GlobalTheme, nullptr);
        }
        DockHandle dock = MakeTitledDock(Point{200, 300});
        ASSERT_NE(dock, nullptr);
        Rect content{}, structure{};
        ASSERT_EQ(GetWindowBounds(Mac(dock), kWindowContentRgn, &content), noErr);
        ASSERT_EQ(GetWindowBounds(Mac(dock), kWindowStructureRgn, &structure), noErr);
        const Rect borders = GetMetalFrameBorders(false, true, dock);
        ASSERT_GT(borders.top, 0);
        EXPECT_EQ(content.top - structure.top, borders.top);
        EXPECT_EQ(content.left - structure.left, borders.left);
        // X holds the whole structure, the content where the dock put it.
        EXPECT_TRUE(PXTestWaitFor([&] {
            const PXXWindowInfo x = X(dock);
            return x.width == structure.right - structure.left &&
                   x.height == structure.bottom - structure.top;
        }));
        EXPECT_EQ(content.left, 300);
        EXPECT_EQ(content.top, 200);

        // The title bar's middle row as the frame draws it comes to be what
        // X shows, every pixel of it.
        const int y = borders.top / 2, width = structure.right - structure.left;
        std::string mismatch;
        const bool shown = PXTestWaitFor([&] {
            mismatch = RowMismatch(dock, y, width);
            return mismatch.empty();
        });
        EXPECT_TRUE(shown) << mismatch;
        ASSERT_EQ(DisposeDock(dock), noErr);
        CFResetField(gPrefs.GlobalTheme);
    }
}

TEST_F(TitledDockWindowTest, ARealClickOnASlotSelectsThatSlot) {
    DockHandle dock = MakeTitledDock(Point{240, 260});
    ASSERT_NE(dock, nullptr);
    const SlotPosition first = MakeSlotPosition(0, 0), second = MakeSlotPosition(0, 1);
    Click(dock, SlotCentre(dock, 1));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsSlotSelected(dock, second, 1); }));
    EXPECT_FALSE(IsSlotSelected(dock, first, 1));

    Click(dock, SlotCentre(dock, 0));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsSlotSelected(dock, first, 1); }));
    EXPECT_FALSE(IsSlotSelected(dock, second, 1));
}

// The title bar is the dock's frame to drag by: a real press there and a
// drag with the pointer move the window, released 3 pixels inside the
// screen's left edge and snapped against it.
TEST_F(TitledDockWindowTest, DraggingTheTitleBarMovesTheDockSnappedToTheScreenEdge) {
    DockHandle dock = MakeTitledDock(Point{300, 400});
    ASSERT_NE(dock, nullptr);
    Rect structure{}, screen{};
    ASSERT_EQ(GetWindowBounds(Mac(dock), kWindowStructureRgn, &structure), noErr);
    ASSERT_EQ(GetDominantScreenRect(&structure, &screen, true), noErr);
    const Rect borders = GetMetalFrameBorders(false, true, dock);
    const Point grip{SInt16(structure.top + borders.top / 2),
                     SInt16((structure.left + structure.right) / 2)};
    const int dh = screen.left + 3 - structure.left, dv = 60;
    XTestFakeMotionEvent(display_, -1, grip.h, grip.v, 0);
    XFlush(display_);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXWindowUnderPointer() == Mac(dock); }));
    XTestFakeButtonEvent(display_, 1, True, 0);
    constexpr int kSteps = 6;
    constexpr unsigned kStepMillis = 60;
    for (int i = 1; i <= kSteps; ++i)
        XTestFakeMotionEvent(display_, -1, grip.h + dh * i / kSteps, grip.v + dv * i / kSteps,
                             kStepMillis);
    XTestFakeButtonEvent(display_, 1, False, kStepMillis);
    XFlush(display_);
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo x = X(dock);
        return x.x == screen.left && x.y == structure.top + dv;
    })) << "at "
        << X(dock).x << "," << X(dock).y;
    EXPECT_EQ((*dock)->position.h, screen.left + borders.left) << "the content follows the frame";
}

TEST_F(TitledDockWindowTest, RealClicksOnTheTitleBarWidgetsDoTheirActions) {
    struct Case {
        const char* what;
        WindowRegionCode widget;
        bool hideOnClose;
        // Whether the action is done, read back from X where X shows it;
        // the dock is gone when it was closed.
        bool (*done)(DockHandle dock, unsigned long xid, UInt64 bellsBefore);
    } cases[] = {
        {"close hides the dock when docks hide on close", kFrameCloseBoxRgn, true,
         [](DockHandle d, unsigned long, UInt64) { return (*d)->hidden && !X(d).mapped; }},
        {"close closes the dock", kFrameCloseBoxRgn, false,
         [](DockHandle d, unsigned long xid, UInt64) {
             PXXWindowManagerHints gone{};
             return GetDockIndex(d) == 0 && !PXQueryXWindowManagerHints(xid, &gone);
         }},
        {"zoom minimises the dock", kFrameZoomBoxRgn, false,
         [](DockHandle d, unsigned long, UInt64) { return bool((*d)->minimised); }},
        // openbox minimises no dock-type window: the press ends with the
        // bell, and the window stays as it was.
        {"collapse is refused where the window manager cannot minimise docks", kFrameCollapseBoxRgn,
         false,
         [](DockHandle d, unsigned long xid, UInt64 bells) {
             PXXWindowManagerHints hints{};
             return PXQueryXWindowManagerHints(xid, &hints) && !hints.iconic &&
                    !IsWindowCollapsed(Mac(d)) && X(d).mapped && !(*d)->minimised &&
                    !(*d)->hidden && PXCountAlertSounds() > bells;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPrefs.HideDocksOnClose = c.hideOnClose;
        DockHandle dock = MakeTitledDock(Point{220, 280});
        ASSERT_NE(dock, nullptr);
        (*dock)->dirty = false; // nothing to save: closing asks nothing
        const unsigned long xid = Xid(dock);
        const UInt64 bells = PXCountAlertSounds();
        Click(dock, WidgetCentre(dock, c.widget));
        EXPECT_TRUE(PXTestWaitFor([&] { return c.done(dock, xid, bells); }));
        // The press was the widget's, never a click in the content.
        if (GetDockIndex(dock) != 0) {
            EXPECT_FALSE(IsSlotSelected(dock, MakeSlotPosition(0, 0), 1));
            ASSERT_EQ(DisposeDock(dock), noErr);
        }
    }
}

} // namespace
