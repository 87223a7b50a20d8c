// The hover name label: its size and place beside an item for each side and
// look, the lozenge's pointer kept on the straight part, both looks drawn
// against golden pictures, and the real window on the display: where it is
// placed, its size from its measured text, kept on screen, taking no focus
// and staying out of the task bar.
#include "../theme/golden.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXScreens.h"
#include "platform/ui/TaskbarPresence.h"
#include "platform/ui/Toolkit.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "windows/PXNameWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    return Rect{top, left, bottom, right};
}

::testing::AssertionResult SameRect(const Rect& got, const Rect& want) {
    if (std::memcmp(&got, &want, sizeof got) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.left << "," << got.top << "," << got.right << "," << got.bottom
           << ") wanted (" << want.left << "," << want.top << "," << want.right << ","
           << want.bottom << ")";
}

TEST(NameLabelPlacement, EachSideAndLookBesideItemOrFrame) {
    // An icon at (100, 300)-(132, 332) in a dock frame (80, 290)-(400, 344);
    // the text measures 60 x 12.
    const Rect icon = R(100, 300, 132, 332), frame = R(80, 290, 400, 344);
    struct Case {
        const char* what;
        Boolean lozenge;
        UInt8 side;
        Boolean besideFrame;
        Rect want;
        Boolean pointer;
    } cases[] = {
        // 79 x 25: the text, its height for the rounded ends, 7, and the pointer.
        {"lozenge above, on the frame's top", true, kNameLabelAbove, true, R(77, 265, 156, 290),
         true},
        {"lozenge below, on the frame's bottom", true, kNameLabelBelow, true, R(77, 344, 156, 369),
         true},
        {"lozenge right, no pointer", true, kNameLabelRight, true, R(400, 306, 479, 325), false},
        {"lozenge left", true, kNameLabelLeft, true, R(1, 306, 80, 325), false},
        // 68 x 17 against the icon itself.
        {"yellow above the icon", false, kNameLabelAbove, false, R(82, 283, 150, 300), false},
        {"yellow below the icon", false, kNameLabelBelow, false, R(82, 332, 150, 349), false},
        {"yellow right of the icon", false, kNameLabelRight, false, R(132, 307, 200, 324), false},
        {"yellow left of the icon", false, kNameLabelLeft, false, R(32, 307, 100, 324), false},
        {"an unknown side stays empty", true, 4, true, R(0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        NameLabelSize size = CalcNameLabelSize(c.lozenge, 60, 12, c.side);
        EXPECT_EQ(size.pointerShown, c.pointer) << c.what;
        EXPECT_EQ(size.pointerLength, c.pointer ? kNameLabelPointerLength : 0) << c.what;
        EXPECT_TRUE(SameRect(
            CalcNameLabelRect(icon, frame, c.side, c.besideFrame, size.width, size.height), c.want))
            << c.what;
    }
    // No text measures 1 x 1: the lozenge is 9 x 8, plus the pointer.
    NameLabelSize none = CalcNameLabelSize(true, 1, 1, kNameLabelRight);
    EXPECT_EQ(none.width, 9);
    EXPECT_EQ(none.height, 8);
    EXPECT_EQ(CalcNameLabelSize(true, 1, 1, kNameLabelAbove).height, 14);
    // Halves round toward zero: an icon 31 wide under a label 68 wide.
    EXPECT_EQ(CalcNameLabelRect(R(100, 0, 131, 31), frame, kNameLabelBelow, false, 68, 17).left,
              100 - 18);
    // Far coordinates are worked out in 32 bits and kept to the rectangle's range.
    Rect far = CalcNameLabelRect(R(32700, 0, 32760, 60), R(32700, 0, 32767, 60), kNameLabelRight,
                                 true, 200, 20);
    EXPECT_EQ(far.left, 32767);
    EXPECT_EQ(far.right, 32767);
}

TEST(NameLabelPlacement, PointerAimsAtTheItemButStaysOnTheStraightPart) {
    // A window 200 x 25: the pointer may move (200 - 25) / 2 - 2 = 85 pixels.
    const Rect window = R(1000, 100, 1200, 125);
    struct Case {
        SInt16 targetCentre;
        SInt32 want;
    } cases[] = {{1100, 0}, {1150, -50}, {1060, 40}, {1250, -85}, {900, 85}, {1185, -85}};
    for (const Case& c : cases)
        EXPECT_EQ(CalcNameLabelPointerOffset(
                      window, R(SInt16(c.targetCentre - 16), 0, SInt16(c.targetCentre + 16), 32)),
                  c.want)
            << c.targetCentre;
    // Taller than wide: no room at all.
    EXPECT_EQ(CalcNameLabelPointerOffset(R(0, 0, 20, 40), R(500, 0, 532, 32)), 0);
}

// ---- Golden pictures ------------------------------------------------------------------

class NameLabelLooks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gPrefs;
        gPrefs.ToolTipScaling = 1.0;
    }
    void TearDown() override { gPrefs = saved_; }
    PrefsRecord saved_;
};

TEST_F(NameLabelLooks, LozengeWithPointerAndYellowLabel) {
    {
        PXTestCanvas canvas(90, 26);
        NameLabelLook look = {CFSTR("Editor"),         nullptr, true, true, kNameLabelAbove,
                              kNameLabelPointerLength, 20};
        DrawNameLabel(canvas.ctx, CGRectMake(0, 0, 90, 26), look);
        // Corners outside the lozenge stay clear; its middle is dark, and
        // opaque enough (at least half) to stay in a window that no
        // compositor blends, yet not wholly.
        EXPECT_EQ(canvas.Alpha(0, 25), 0);
        EXPECT_EQ(canvas.Alpha(89, 25), 0);
        EXPECT_GT(canvas.Alpha(8, 14), 180);
        EXPECT_LT(canvas.Alpha(8, 14), 200);
        // The pointer, moved 20 left of the middle, reaches down to y 2.
        EXPECT_GT(canvas.Alpha(45 - 20, 3), 0);
        EXPECT_EQ(canvas.Alpha(45, 3), 0);
        ExpectMatchesGolden(canvas, "name-label-lozenge-above");
    }
    {
        PXTestCanvas canvas(60, 20);
        NameLabelLook look = {CFSTR("Editor"), nullptr, false, false, kNameLabelAbove, 0, 0};
        DrawNameLabel(canvas.ctx, CGRectMake(0, 0, 60, 20), look);
        EXPECT_EQ(canvas.At(1, 1), 0xFFFFFFCCu); // pale yellow, opaque
        ExpectMatchesGolden(canvas, "name-label-yellow");
    }
}

// ---- The window on the display ------------------------------------------------------------

class NameWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static bool Viewable(WindowRef w) {
        PXSyncDisplay();
        PXXWindowInfo info{};
        return PXQueryXWindow(PXGetNativeWindowFromWindowRef(w), &info) && info.mapped;
    }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        saved_ = gPrefs;
        gPrefs.ToolTipScaling = 1.0;
    }
    void TearDown() override {
        DeleteNameWindows();
        gPrefs = saved_;
    }
    static PXXWindowInfo X(LWindow* w) {
        PXSyncDisplay();
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(w->GetMacWindow()), &info));
        return info;
    }
    static bool Mapped(LWindow* w) {
        PXSyncDisplay();
        PXXWindowInfo info{};
        return PXQueryXWindow(PXGetNativeWindowFromWindowRef(w->GetMacWindow()), &info) &&
               info.mapped;
    }
    PrefsRecord saved_;
};

TEST_F(NameWindowTest, LozengeAppearsAboveTheDockSizedByItsTextAndKeptOnScreen) {
    gPrefs.UseAquaTooltips = true;
    TNameWindow* label = GetStandardNameWindow();
    EXPECT_TRUE(IsNameWindow(label->GetMacWindow()));
    label->SetText(nullptr, CFSTR("Text Editor"));
    HIThemeTextInfo info;
    info.fontID = kThemeEmphasizedSystemFont;
    float tw = 0, th = 0, baseline = 0;
    ASSERT_EQ(HIThemeGetTextDimensions(CFSTR("Text Editor"), 0, &info, &tw, &th, &baseline), noErr);
    const int width = int(tw) + int(th) + 7, height = int(th) + 7 + kNameLabelPointerLength;

    // An item in the middle of a dock frame: centred on the item, its bottom
    // on the frame's top.
    const Rect icon = R(400, 500, 448, 548), frame = R(300, 490, 700, 560);
    label->PlaceBeside(icon, frame, kNameLabelAbove, true, false);
    label->Show();
    ASSERT_TRUE(PXTestWaitFor([&] { return Mapped(label); }));
    PXXWindowInfo x = X(label);
    EXPECT_EQ(x.width, width);
    EXPECT_EQ(x.height, height);
    EXPECT_EQ(x.y + x.height, 490);
    EXPECT_EQ(x.x, 400 + (48 - width) / 2);
    EXPECT_TRUE(label->IsPointerShown());

    // Near the screen's right edge: pinned inside the screen.
    Rect screen;
    ASSERT_EQ(GetDominantScreenRect(&icon, &screen, true), noErr);
    const Rect edgeIcon = R(SInt16(screen.right - 20), 500, SInt16(screen.right - 4), 516);
    label->PlaceBeside(edgeIcon, frame, kNameLabelAbove, true, false);
    ASSERT_TRUE(PXTestWaitFor([&] { return X(label).x + X(label).width == screen.right; }));

    // The opaque region: none in the lozenge look.
    RgnHandle opaque = NewRgn();
    ASSERT_EQ(GetWindowRegion(label->GetMacWindow(), kWindowOpaqueRgn, opaque), noErr);
    EXPECT_TRUE(EmptyRgn(opaque));
    DisposeRgn(opaque);
}

TEST_F(NameWindowTest, YellowLabelSitsAgainstTheIconAndIsOpaque) {
    gPrefs.UseAquaTooltips = false;
    TNameWindow* label = GetStandardNameWindow();
    label->SetText(nullptr, CFSTR("Mail"));
    Point text = {0, 0};
    GetDockTextDimensions(nullptr, CFSTR("Mail"), &text, kPXTextTargetTabs);
    const Rect icon = R(400, 500, 448, 548), frame = R(300, 490, 700, 560);
    label->PlaceBeside(icon, frame, kNameLabelRight, false, false);
    label->Show();
    ASSERT_TRUE(PXTestWaitFor([&] { return Mapped(label); }));
    PXXWindowInfo x = X(label);
    EXPECT_EQ(x.x, 448);
    EXPECT_EQ(x.width, text.h + 8);
    EXPECT_EQ(x.height, text.v + 5);
    EXPECT_FALSE(label->IsPointerShown());
    RgnHandle opaque = NewRgn();
    ASSERT_EQ(GetWindowRegion(label->GetMacWindow(), kWindowOpaqueRgn, opaque), noErr);
    Rect box;
    GetRegionBounds(opaque, &box);
    EXPECT_TRUE(SameRect(box, R(448, SInt16(x.y), SInt16(448 + x.width), SInt16(x.y + x.height))));
    DisposeRgn(opaque);
}

TEST_F(NameWindowTest, FloatingLabelTakesNoFocusAndStaysOutOfTheTaskBar) {
    // A window of ours with the keyboard focus.
    WindowRef other = nullptr;
    Rect bounds = R(50, 50, 250, 150);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &other), noErr);
    ShowWindow(other);
    const unsigned long otherXid = PXGetNativeWindowFromWindowRef(other);
    ASSERT_TRUE(PXTestWaitFor([&] { return Viewable(other); }));
    SelectWindow(other);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(otherXid); }));

    gPrefs.UseAquaTooltips = true;
    TNameWindow* label = GetFloatingNameWindow();
    EXPECT_NE(label, GetStandardNameWindow());
    label->SetText(nullptr, CFSTR("Floating"));
    label->PlaceBeside(R(100, 300, 132, 332), R(80, 290, 400, 344), kNameLabelBelow, true, false);
    label->Show();
    label->FadeTo(1.0f, false);
    ASSERT_TRUE(PXTestWaitFor([&] { return Mapped(label) && !label->IsFading(); }));
    EXPECT_EQ(X(label).y, 344);
    EXPECT_TRUE(PXTestHasKeyboardFocus(otherXid));
    bool skipsTaskbar = false, skipsPager = false;
    ASSERT_TRUE(PXQueryXWindowSkipHints(PXGetNativeWindowFromWindowRef(label->GetMacWindow()),
                                        &skipsTaskbar, &skipsPager));
    EXPECT_TRUE(skipsTaskbar);
    EXPECT_TRUE(skipsPager);

    // Deleting forgets both; the next use makes a new window.
    WindowRef old = label->GetMacWindow();
    DeleteNameWindows();
    EXPECT_FALSE(IsNameWindow(old));
    EXPECT_NE(GetFloatingNameWindow()->GetMacWindow(), nullptr);
    DisposeWindow(other);
}

} // namespace
