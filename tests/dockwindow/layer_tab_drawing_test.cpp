// Layer-tab drawing: a dock's tab strip drawn by the real drawing code into
// an offscreen canvas of the window's size, in each tab style and from a
// theme's tab parts, with labels (upright and turned) and with an icon,
// compared with golden pictures; and the drawing order and failures.
#include "dockwindow/PXLayerTabDrawing.h"
#include "dockwindow/PXLayerTabs.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/images/Images.h"
#include "tests/dockwindow/layer_tabs_fixture.h"
#include "tests/theme/golden.h"
#include "tests/theme/theme_trees.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr SInt16 kWidth = 220, kHeight = 70;

class LayerTabDrawingTest : public LayerTabsFixture {
protected:
    void SetUp() override {
        LayerTabsFixture::SetUp();
        gPrefs.TabBackgroundStyle = 4; // flat grey, the same on every desktop
        gPrefs.DrawTabGradient = 1;
        gPrefs.ReverseTabGradientDirection = 0;
        gPrefs.VerticalTextDirection = 0;
        gPrefs.DontEmbossText = 1;
    }

    // Three layers "Mail", "Web" and "Notes" (the second current), tabs on
    // the side, in a window with a title bar, labels in 12 points.
    static DockHandle NewTabbedDock(UInt8 side, SInt16 width = kWidth, SInt16 height = kHeight) {
        DockHandle dock = MakeTabbedDock(3, side, width, height, 12);
        if (!dock)
            return nullptr;
        const CFStringRef names[] = {CFSTR("Mail"), CFSTR("Web"), CFSTR("Notes")};
        for (SInt16 i = 1; i <= 3; ++i)
            EXPECT_EQ(SetLayerName(dock, i, names[i - 1], false), noErr);
        (*dock)->titlebar = 1;
        (*dock)->currentLayer = 2;
        return dock;
    }

    // The dock's strip drawn into a canvas of its window's size, the window
    // focused as when it draws itself.
    static void Draw(DockHandle dock, PXTestCanvas* canvas, OSStatus want = noErr) {
        ASSERT_TRUE((*dock)->window->FocusDraw());
        DockDrawInfo info{};
        info.windowRect = info.portRect = CGRectMake(0, 0, canvas->width, canvas->height);
        info.tabsRect = GetTabsBoundingCGRect(dock);
        GetTabStripCGRect(dock, &info.tabStripRect);
        EXPECT_EQ(DrawLayerTabs(dock, canvas->ctx, info, true, false, false), want);
    }

    static void GiveLayerAnIcon(DockHandle dock, SInt16 layer) {
        CGRef<CGImageRef> picture(MakePicture(
            32, 32, [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0xFF2060C0u : 0xFFF0C020u; }));
        CFRef<CFDataRef> family(PXIconFamilyDataCreateFromImage(picture));
        ASSERT_TRUE(family);
        IconRef icon = nullptr;
        ASSERT_EQ(
            GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon),
            noErr);
        ASSERT_EQ(SetLayerIconFromIconRef(dock, layer, icon, false), noErr);
        ReleaseIconRef(icon);
        GetLayerRecord(dock, layer)->drawIconInTab = 1;
    }
};

// Every built-in style draws a tab strip of its own; the second layer shows
// its icon.
TEST_F(LayerTabDrawingTest, EachTabStyleDrawsItsStrip) {
    const char* names[] = {"aqua", "coloured", "rounded", "buttons", "modern"};
    for (UInt8 style = kTabStyleAqua; style <= kTabStyleModern; ++style) {
        SCOPED_TRACE(names[style]);
        gPrefs.TabStyle = style;
        DockHandle dock = NewTabbedDock(kLayerTabsTop);
        ASSERT_NE(dock, nullptr);
        GiveLayerAnIcon(dock, 3);
        PXTestCanvas canvas(kWidth, kHeight);
        Draw(dock, &canvas);
        ExpectMatchesGolden(canvas, std::string("layer-tabs-") + names[style]);
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    EXPECT_EQ(alerts_, 0);
}

// Labels on the left and right read bottom to top and top to bottom.
TEST_F(LayerTabDrawingTest, SideTabsTurnTheirLabels) {
    gPrefs.TabStyle = kTabStyleColoured;
    for (UInt8 side : {kLayerTabsLeft, kLayerTabsRight, kLayerTabsBottom}) {
        SCOPED_TRACE(int(side));
        const bool vertical = side != kLayerTabsBottom;
        DockHandle dock =
            NewTabbedDock(side, vertical ? kHeight : kWidth, vertical ? kWidth : kHeight);
        ASSERT_NE(dock, nullptr);
        PXTestCanvas canvas(vertical ? kHeight : kWidth, vertical ? kWidth : kHeight);
        Draw(dock, &canvas);
        ExpectMatchesGolden(canvas, "layer-tabs-coloured-side-" + std::to_string(side));
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

// A theme draws its "Tabs" underlay, then each tab's part (the current one
// selected) with its label, then nothing over them but its overlay.
TEST_F(LayerTabDrawingTest, AThemeDrawsItsTabParts) {
    auto part = [](const std::string& name, const std::string& layer, const std::string& sub,
                   const std::string& slices) {
        PartText p;
        p.name = name;
        p.layer = layer;
        p.subState = sub;
        return p.Text(slices);
    };
    auto fill = [](double r, double g, double b) {
        return SliceText("Fill", "Plain", ColourText("MainColour", r, g, b));
    };
    // Normal tabs blue, the selected one red (both sub-states in one
    // state), the strip green.
    std::string tab = part("MiddleTab", "Background", "Normal", fill(0.2, 0.3, 0.8));
    // Labels keep 6 pixels from the tab's ends.
    tab.insert(tab.find("<key>North</key><dict>") + 22,
               "<key>Border</key><dict><key>Left</key><integer>6</integer><key>Right</key>"
               "<integer>6</integer></dict>");
    tab.insert(tab.find("<key>Normal</key>"), "<key>Selected</key><dict><key>Slices</key><array>" +
                                                  fill(0.8, 0.2, 0.2) + "</array></dict>");
    CFRef<CFMutableDictionaryRef> theme(
        ThemeFromText(part("Tabs", "Background", "Normal", fill(0.3, 0.7, 0.3)) + tab));
    DockHandle dock = NewTabbedDock(kLayerTabsTop);
    ASSERT_NE(dock, nullptr);
    (*dock)->useCustomTheme = 1;
    (*dock)->theme = CFDictionaryRef(CFRetain(theme.get()));
    for (SInt16 i = 1; i <= 3; ++i)
        GetLayerRecord(dock, i)->tabLabelSizeValid = 0;
    PXTestCanvas canvas(kWidth, kHeight);
    Draw(dock, &canvas);
    ExpectMatchesGolden(canvas, "layer-tabs-theme");
    // The selected (current) tab is red, the others blue, the strip green.
    Rect current, first, strip;
    ASSERT_EQ(GetLayerTabRect(dock, 2, &current, nullptr), noErr);
    ASSERT_EQ(GetLayerTabRect(dock, 1, &first, nullptr), noErr);
    ASSERT_EQ(GetTabStripRect(dock, &strip), noErr);
    EXPECT_GT(canvas.Red(current.left + 2, kHeight - current.top - 2), 150);
    EXPECT_GT(canvas.Blue(first.left + 2, kHeight - first.top - 2), 150);
    EXPECT_GT(canvas.Green(strip.right - 2, kHeight - strip.top - 2), 150);
}

// The current tab is drawn last, over the neighbours it overlaps.
TEST_F(LayerTabDrawingTest, TheCurrentTabLiesOnTop) {
    gPrefs.TabStyle = kTabStyleColoured;
    DockHandle dock = NewTabbedDock(kLayerTabsTop);
    ASSERT_NE(dock, nullptr);
    GetLayerRecord(dock, 2)->colour = 0; // one colour set for the current tab,
    GetLayerRecord(dock, 1)->colour = 5; // another for its neighbours
    GetLayerRecord(dock, 3)->colour = 5;
    gPrefs.DrawTabGradient = 0;
    Rect first, second;
    ASSERT_EQ(GetLayerTabRect(dock, 1, &first, nullptr), noErr);
    ASSERT_EQ(GetLayerTabRect(dock, 2, &second, nullptr), noErr);
    ASSERT_LT(second.left, first.right); // they overlap
    auto pixelAt = [&](SInt16 current) {
        (*dock)->currentLayer = current;
        PXTestCanvas canvas(kWidth, kHeight);
        Draw(dock, &canvas);
        // Inside both tabs, half-way up the overlap.
        return canvas.At((second.left + first.right) / 2, kHeight - (first.top + first.bottom) / 2);
    };
    EXPECT_NE(pixelAt(1), pixelAt(2));
}

// Labels wider than their tabs are cut short, and left out where less than
// 16 pixels would show; the tabs still draw. A layer that should show its
// icon but has none fails with -50.
TEST_F(LayerTabDrawingTest, ShortLabelsAreLeftOutAndMissingIconsFail) {
    gPrefs.TabStyle = kTabStyleAqua; // tabs of 24 leave 4 pixels for a label
    DockHandle dock = NewTabbedDock(kLayerTabsTop, 60, kHeight);
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(SetLayerName(dock, 1, CFSTR("A rather long layer name"), false), noErr);
    PXTestCanvas canvas(60, kHeight);
    Draw(dock, &canvas);
    ExpectMatchesGolden(canvas, "layer-tabs-short");
    gPrefs.TabStyle = kTabStyleButtons; // 18 pixels: cut short, drawn
    PXTestCanvas cut(60, kHeight);
    Draw(dock, &cut);
    ExpectMatchesGolden(cut, "layer-tabs-cut");

    LayerRecord* third = GetLayerRecord(dock, 3);
    third->drawIconInTab = 1;
    if (third->icon)
        ReleaseIconRef(third->icon);
    third->icon = nullptr;
    PXTestCanvas failing(60, kHeight);
    Draw(dock, &failing, paramErr);
    EXPECT_EQ(alerts_, 1);
    // Nothing is drawn for a window that hides its tabs.
    (*dock)->layerTabs = 0;
    PXTestCanvas hidden(60, kHeight);
    Draw(dock, &hidden);
    EXPECT_EQ(hidden.Painted(0, 0, 60, kHeight), 0);
    EXPECT_EQ(DrawLayerTabs(nullptr, hidden.ctx, DockDrawInfo{}, true, false, false), paramErr);
}

} // namespace

namespace {

// The strip is repainted only while the tabs are on screen, and the
// window's shadow is then rebuilt unless the dock has none.
TEST_F(LayerTabDrawingTest, RedrawingTheTabsOnlyWhileTheyAreOnScreen) {
    DockHandle dock = NewTabbedDock(kLayerTabsTop);
    ASSERT_NE(dock, nullptr);
    (*dock)->shadowNeedsRefresh = false;
    (*dock)->window->Hide();
    EXPECT_EQ(RedrawDockLayerTabs(dock, false), noErr);
    EXPECT_FALSE((*dock)->shadowNeedsRefresh);

    (*dock)->window->Show();
    EXPECT_EQ(RedrawDockLayerTabs(dock, true), noErr);
    EXPECT_TRUE((*dock)->shadowNeedsRefresh);

    (*dock)->shadowNeedsRefresh = false;
    (*dock)->noShadow = 1;
    EXPECT_EQ(RedrawDockLayerTabs(dock, false), noErr);
    EXPECT_FALSE((*dock)->shadowNeedsRefresh);
    (*dock)->noShadow = 0;
    (*dock)->minimised = 1; // a minimised window shows no tabs
    EXPECT_EQ(RedrawDockLayerTabs(dock, false), noErr);
    EXPECT_FALSE((*dock)->shadowNeedsRefresh);
    EXPECT_EQ(RedrawDockLayerTabs(nullptr, false), paramErr);
}

} // namespace
