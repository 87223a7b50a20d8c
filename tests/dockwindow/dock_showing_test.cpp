// Showing and hiding dock windows: fades that end shown at the dock's
// translucency or hidden, read back from X; fading off, docks all hidden, the
// fade back when the mouse leaves; a layer switched while the window fades,
// on screen once the fade ends; and the hover label's state machine over
// the ticks of its delay, with the side it takes on each part of the screen.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"
#include "windows/PXNameWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace {

using Pixels = PXTestPixels;

// The dock drawn offscreen, in its window's size, as its window draws it
// now; a pixel not wholly opaque is kPartlyClear.
constexpr UInt32 kPartlyClear = 0xFF000000u;
Pixels DrawnPixels(DockHandle dock) {
    Rect bounds{};
    GetWindowPortBounds((*dock)->window->GetMacWindow(), &bounds);
    CGrafPtr port = PXCreatePixelPort(&bounds, nullptr, 0);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    CGContextRef context = nullptr;
    Pixels pixels;
    if (QDBeginCGContext(port, &context) == noErr) {
        DockDrawInfo info;
        InitDockDrawInfo(&info, dock);
        EXPECT_EQ(DrawDock(dock, context, info, IsDockDrawnActive(dock)), noErr);
        QDEndCGContext(port, &context);
        const auto* bytes = static_cast<const UInt8*>(PXGetPortPixels(port));
        const long rowBytes = PXGetPortRowBytes(port);
        for (int y = 0; y < bounds.bottom - bounds.top; ++y)
            for (int x = 0; x < bounds.right - bounds.left; ++x) {
                const UInt32 p = reinterpret_cast<const UInt32*>(bytes + y * rowBytes)[x];
                pixels.push_back(p >> 24 == 0xFF ? p & 0xFFFFFFu : kPartlyClear);
            }
    }
    SetPort(saved);
    PXDisposePort(port);
    return pixels;
}

// How many wholly opaque drawn pixels the shown ones differ from by more
// than a little in some channel; every pixel when the sizes differ.
size_t Mismatches(const Pixels& drawn, const Pixels& shown) {
    if (drawn.size() != shown.size())
        return drawn.size() + shown.size();
    size_t wrong = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == kPartlyClear)
            continue;
        for (int shift : {0, 8, 16})
            if (std::abs(int((drawn[i] >> shift) & 255) - int((shown[i] >> shift) & 255)) > 8) {
                ++wrong;
                break;
            }
    }
    return wrong;
}

class DockShowingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        saved_ = gPrefs;
        alerts_ = 0;
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 2;
            },
            &alerts_);
    }
    void TearDown() override {
        ClearHoverState();
        gHoverLabel = HoverLabelState{};
        DeleteNameWindows();
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        gPrefs = saved_;
        EXPECT_EQ(alerts_, 0); // nothing went wrong on the way
    }
    static DockHandle NewDock(SInt16 columns, SInt16 rows) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Mine"), columns, rows, 1), noErr);
        return dock;
    }
    static void Translucent(DockHandle dock, UInt8 t) {
        (*dock)->useTranslucency = true;
        (*dock)->windowTranslucency = t;
    }
    static PXXWindowInfo X(LWindow* window) {
        PXSyncDisplay();
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(window->GetMacWindow()), &info));
        return info;
    }
    PrefsRecord saved_;
    int alerts_ = 0;
};

TEST_F(DockShowingTest, ShowingFadesInToTheTranslucencyAndHidingFadesOut) {
    gPrefs.DontUseFading = false;
    DockHandle dock = NewDock(2, 1);
    ASSERT_NE(dock, nullptr);
    Translucent(dock, 51); // settles at 204 / 255 = 0.8
    TDockWindow* window = (*dock)->window;

    ASSERT_EQ(ShowDockWindow(dock, false), noErr);
    EXPECT_TRUE(window->IsFading());
    ASSERT_TRUE(PXTestWaitFor([&] { return !window->IsFading(); }));
    PXXWindowInfo x = X(window);
    EXPECT_TRUE(x.mapped);
    EXPECT_NEAR(x.opacity, 0.8, 0.01);

    ASSERT_EQ(HideDockWindow(dock), noErr);
    EXPECT_TRUE(IsDockWindowVisible(window)); // until the fade ends
    ASSERT_TRUE(PXTestWaitFor([&] { return !IsDockWindowVisible(window); }));
    EXPECT_FALSE(X(window).mapped);

    // Shown again without a fade: at once, at the alpha it had.
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    EXPECT_FALSE(window->IsFading());
    EXPECT_TRUE(X(window).mapped);

    EXPECT_EQ(ShowDockWindow(nullptr, false), paramErr);
    EXPECT_EQ(HideDockWindow(nullptr), paramErr);
    EXPECT_EQ(DockMouseExited(nullptr, false), paramErr);
}

TEST_F(DockShowingTest, FadingOffShowsAndHidesAtOnceAndHiddenDocksStayHidden) {
    gPrefs.DontUseFading = true;
    DockHandle dock = NewDock(1, 1);
    ASSERT_NE(dock, nullptr);
    TDockWindow* window = (*dock)->window;
    ASSERT_EQ(ShowDockWindow(dock, false), noErr);
    EXPECT_FALSE(window->IsFading());
    EXPECT_EQ(window->GetAlpha(), 1.0f);
    EXPECT_TRUE(X(window).mapped);
    ASSERT_EQ(HideDockWindow(dock), noErr);
    EXPECT_FALSE(window->IsFading());
    EXPECT_FALSE(X(window).mapped);

    gPrefs.DocksHidden = true;
    ASSERT_EQ(ShowDockWindow(dock, false), noErr);
    EXPECT_FALSE(IsDockWindowVisible(window));
}

TEST_F(DockShowingTest, ALayerSwitchedWhileTheWindowFadesIsShownWhenTheFadeEnds) {
    gPrefs.DontUseFading = false;
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Layers"), 3, 2, 2), noErr);
    // The second layer's slots hold named items, the first's are empty.
    (*dock)->showName = true;
    for (SInt16 column = 0; column < 3; ++column)
        for (SInt16 row = 0; row < 2; ++row) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 2);
            ASSERT_NE(slot, nullptr);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            slot->name = CFStringCreateWithCString(nullptr, "Wide Name", kCFStringEncodingUTF8);
        }
    ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
    TDockWindow* window = (*dock)->window;
    const unsigned long xid = PXGetNativeWindowFromWindowRef(window->GetMacWindow());
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    const Pixels first = DrawnPixels(dock);
    PXUpdatePendingWindows(); // the showing's own redraw is not the one under test
    ASSERT_TRUE(PXTestWaitFor([&] { return Mismatches(first, PXTestWindowPixels(xid)) == 0; }));

    window->FadeTo(0.5f, true);
    ASSERT_TRUE(window->IsFading());
    ASSERT_EQ(SwitchToLayer(dock, 2, false, true), noErr);
    ASSERT_TRUE(window->IsFading()); // the switch came in the middle of the fade
    ASSERT_FALSE(IsWindowUpdatePending(window->GetMacWindow())); // nothing else will draw it
    const Pixels second = DrawnPixels(dock);
    ASSERT_GT(Mismatches(first, second), 20u) << "the layers look alike";

    // The fade ends; the idle task follows up what it held.
    ASSERT_TRUE(PXTestWaitFor([&] {
        ServeDockWindowAnimationsEnded();
        return !window->IsFading() && Mismatches(second, PXTestWindowPixels(xid)) == 0;
    })) << Mismatches(second, PXTestWindowPixels(xid))
        << " pixels still show the old layer";
}

TEST_F(DockShowingTest, LeavingADockFadesItBackOnlyWhenTranslucent) {
    gPrefs.DontUseFading = false;
    DockHandle dock = NewDock(1, 1);
    ASSERT_NE(dock, nullptr);
    TDockWindow* window = (*dock)->window;
    gMouseInsideDock = true;
    (*dock)->drawerTracking[kTrackMouseInside] = true;

    struct Case {
        const char* what;
        UInt8 translucency;
        Boolean keepOpaque;
        bool fades;
    } cases[] = {
        {"translucent dock", 102, false, true},
        {"no translucency", 0, false, false},
        {"kept opaque by the preference", 102, true, false},
    };
    for (const Case& c : cases) {
        window->SetAlphaNow(1.0f);
        Translucent(dock, c.translucency);
        gPrefs.DontMakeDocksOpaqueOnMouseOver = c.keepOpaque;
        ASSERT_EQ(DockMouseExited(dock, true), noErr);
        EXPECT_FALSE(gMouseInsideDock);
        EXPECT_FALSE((*dock)->drawerTracking[kTrackMouseInside]);
        EXPECT_TRUE((*dock)->drawerTracking[kTrackExitPending]);
        EXPECT_TRUE((*dock)->drawerTracking[kTrackDragging]);
        EXPECT_EQ(window->IsFading(), c.fades) << c.what;
        if (c.fades) {
            EXPECT_NEAR(window->GetFadeDuration(), 102.0 / 255.0 * 0.5, 1e-6) << "slow fade";
            ASSERT_TRUE(PXTestWaitFor([&] { return !window->IsFading(); }));
            EXPECT_NEAR(window->GetAlpha(), 153.0 / 255.0, 1e-6);
        }
    }
}

// A horizontal dock of named items near the bottom of the screen, shown,
// with the label's preferences set for each test.
class HoverLabelTest : public DockShowingTest {
protected:
    void SetUp() override {
        DockShowingTest::SetUp();
        gPrefs.ShowToolTips = true;
        gPrefs.OnlyShowToolTipWhenNameIsHidden = true;
        gPrefs.UseAquaTooltips = true;
        gPrefs.DontUseFading = false;
        gPrefs.ToolTipScaling = 1.0;
        dock_ = NewDock(3, 1);
        ASSERT_NE(dock_, nullptr);
        Name(0, "Editor");
        Name(1, "Mail");
        (*dock_)->showName = false;
        (*dock_)->currentItemName = false;
        Rect screen;
        GetQDGlobalsScreenBitsBounds(&screen);
        (*dock_)->window->MoveWindowTo(300, SInt16(screen.bottom - 120));
        ASSERT_EQ(ShowDockWindow(dock_, true), noErr);
    }
    void Name(SInt16 column, const char* name) {
        SlotRecord* slot = GetSlotRecord(dock_, MakeSlotPosition(0, column), 1);
        ASSERT_NE(slot, nullptr);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    }
    void Hover(SInt16 column) {
        gHoveredDock = column < 0 ? nullptr : dock_;
        gHoveredSlotLayer = column < 0 ? 0 : 1;
        gHoveredSlotPosition = column < 0 ? 0 : MakeSlotPosition(0, column);
    }
    // One tracking pass at tick now; whether the label shows afterwards.
    bool Pass(UInt32 now) {
        EXPECT_EQ(UpdateHoverNameWindow(Point{0, 0}, now, false), noErr);
        return gHoverLabel.labelShown;
    }
    static std::string Text() {
        char buf[64] = "";
        CFStringRef text = GetStandardNameWindow()->GetText();
        if (text)
            CFStringGetCString(text, buf, sizeof buf, kCFStringEncodingUTF8);
        return buf;
    }
    DockHandle dock_ = nullptr;
};

TEST_F(HoverLabelTest, ComesUpAfterTheDelayAtOnceOnTheNextItemAndWaitsAgainAfterAPause) {
    gPrefs.ShowToolTipDelay = 30;
    const UInt32 t0 = 0xFFFFFFF0u; // the delay runs across the tick counter's wrap
    Hover(0);
    EXPECT_FALSE(Pass(t0)); // the first pass only records the item
    EXPECT_FALSE(Pass(t0 + 29));
    ASSERT_TRUE(Pass(t0 + 30));
    TNameWindow* label = GetStandardNameWindow();
    EXPECT_EQ(Text(), "Editor");
    EXPECT_EQ(label->GetSide(), kNameLabelAbove); // the dock is low on the screen
    Rect icon, content;
    ASSERT_EQ(GetSlotIconRect(dock_, MakeSlotPosition(0, 0), &icon), noErr);
    (*dock_)->window->GetGlobalBounds(content);
    OffsetRect(&icon, content.left, content.top);
    EXPECT_EQ(label->GetTarget(), icon); // the item's icon on screen
    ASSERT_TRUE(PXTestWaitFor([&] { return !label->IsFading(); }));
    PXXWindowInfo x = X(label), dock = X((*dock_)->window);
    EXPECT_TRUE(x.mapped);
    EXPECT_EQ(x.y + x.height, dock.y); // against the dock window's top edge

    // The next item: its label at once.
    Hover(1);
    EXPECT_TRUE(Pass(t0 + 31));
    EXPECT_EQ(Text(), "Mail");

    // Off the dock: the label fades out; after a whole delay away, the next
    // item waits the delay again.
    Hover(-1);
    EXPECT_FALSE(Pass(t0 + 32));
    ASSERT_TRUE(PXTestWaitFor([&] { return !label->IsVisible(); }));
    EXPECT_FALSE(Pass(t0 + 62));
    EXPECT_FALSE(gHoverLabel.recentlyShown);
    Hover(0);
    EXPECT_FALSE(Pass(t0 + 63));
    EXPECT_FALSE(Pass(t0 + 92));
    EXPECT_TRUE(Pass(t0 + 93));
    EXPECT_EQ(Text(), "Editor");

    // Reset: hidden, and the whole delay from now.
    ASSERT_EQ(ResetHoverTracking(), noErr);
    EXPECT_FALSE(gHoverLabel.labelShown);
    EXPECT_FALSE(gHoverLabel.recentlyShown);
    ASSERT_TRUE(PXTestWaitFor([&] { return !label->IsVisible(); }));
}

TEST_F(HoverLabelTest, NoDelayShowsOnTheFirstPassAndShownNamesNeedNoLabel) {
    gPrefs.ShowToolTipDelay = 0;
    Hover(1);
    EXPECT_TRUE(Pass(1000));
    EXPECT_EQ(Text(), "Mail");
    ASSERT_EQ(ResetHoverTracking(), noErr);

    // The dock shows its items' names: no label.
    (*dock_)->showName = true;
    Hover(0);
    EXPECT_FALSE(Pass(2000));
    EXPECT_FALSE(Pass(2001));
    // Unless labels are wanted even then.
    gPrefs.OnlyShowToolTipWhenNameIsHidden = false;
    EXPECT_TRUE(Pass(2002));
    // Labels off altogether, or an empty slot: none.
    ASSERT_EQ(ResetHoverTracking(), noErr);
    gPrefs.ShowToolTips = false;
    EXPECT_FALSE(Pass(3000));
    gPrefs.ShowToolTips = true;
    Hover(2);
    EXPECT_FALSE(Pass(3001));
}

TEST(HoverLabelSide, FacesTheMiddleOfTheScreen) {
    const Rect screen = {0, 0, 800, 1200};
    struct Case {
        const char* what;
        Rect icon;
        SInt16 columns, rows;
        Boolean titleBarLeft;
        UInt8 want;
    } cases[] = {
        {"wide dock at the bottom: above", {740, 500, 772, 532}, 8, 1, false, kNameLabelAbove},
        {"wide dock at the top: below", {30, 500, 62, 532}, 8, 1, false, kNameLabelBelow},
        {"tall dock at the left: right", {300, 10, 332, 42}, 1, 6, false, kNameLabelRight},
        {"tall dock at the right: left", {300, 1150, 332, 1182}, 1, 6, false, kNameLabelLeft},
        {"icon right edge on the middle: left", {300, 568, 332, 600}, 1, 6, false, kNameLabelLeft},
        {"square, title bar on top: sideways", {30, 10, 62, 42}, 3, 3, false, kNameLabelRight},
        {"square, title bar left: up or down", {30, 10, 62, 42}, 3, 3, true, kNameLabelBelow},
        {"icon bottom on the middle: above", {368, 500, 400, 532}, 8, 1, false, kNameLabelAbove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseHoverLabelSide(c.icon, screen, c.columns, c.rows, c.titleBarLeft), c.want)
            << c.what;
}

} // namespace
