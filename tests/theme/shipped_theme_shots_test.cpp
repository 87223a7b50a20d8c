// Each shipped theme, loaded through the real loader, draws a sample dock:
// a window of 5 x 2 slots at 48 pixels with its title-bar widgets, content,
// slot area, name bar, the layer tabs where the theme has them, and the
// slot backgrounds (one selected, one empty, two with running marks). The
// drawing must paint the frame and every slot, look different from theme
// to theme, and the glass theme must stay see-through. With
// PELORIX_THEME_SHOTS=<folder> each drawing is also written there as
// <Theme>.png (scripts/theme-shots makes the README's pictures so).
#include "dockwindow/PXLayerTabs.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/graphics_pixels.h"
#include "theme/PXSlices.h"
#include "theme/PXThemeImageCache.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXGradients.h"
#include "theme_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kSlotSide = 48, kColumns = 5, kRows = 2;
constexpr int kNameBar = 20, kTabStrip = 24, kTabWidth = 80, kTabInset = 8;
constexpr size_t kSelectedSlot = 1, kEmptySlot = 8;
const CFStringRef kAcross = CFSTR("Horizontal"), kNorth = CFSTR("North");

struct Shipped {
    const char* id;
    const char* shot; // the picture's file name, without ".png"
};
const Shipped kShipped[] = {{"example.orrinworks.pelorix.theme.classic", "Classic"},
                            {"example.orrinworks.pelorix.theme.night", "Night"},
                            {"example.orrinworks.pelorix.theme.glass", "Glass"},
                            {"example.orrinworks.pelorix.theme.tabs", "Tabs"},
                            {"example.orrinworks.pelorix.theme.marble", "Marble"}};

// One part to draw: its name, rectangle, position key and sub-state.
struct Piece {
    CFStringRef part;
    CGRect rect;
    CFStringRef position;
    bool selected;
};

CGRect Inset(CGRect r, const ThemeEdges& e) {
    return CGRectMake(r.origin.x + e.left, r.origin.y + e.bottom, r.size.width - e.left - e.right,
                      r.size.height - e.top - e.bottom);
}

// The sample dock laid out with the theme's own borders and slot spacing,
// in drawing coordinates (origin bottom left): slots at the bottom of the
// content, the name bar above them, the tab strip above the content and
// the title bar on top.
struct SampleDock {
    DockDrawInfo info{};
    CGRect nameBar{};
    std::vector<CGRect> slots, tabs, widgets;
    int width = 0, height = 0;

    explicit SampleDock(CFDictionaryRef theme) {
        ThemeEdges window = GetThemePartBorder(theme, CFSTR("Window"), kAcross);
        ThemeEdges content = GetThemePartBorder(theme, CFSTR("Content"), kAcross);
        ThemeEdges slotArea = GetThemePartBorder(theme, CFSTR("Slots"), kNorth);
        SInt16 spacingHeight = 0, spacingWidth = 0;
        GetThemeSlotSpacing(theme, kNorth, &spacingHeight, &spacingWidth);
        int cellWidth = kSlotSide + spacingWidth, cellHeight = kSlotSide + spacingHeight;
        int slotsWidth = slotArea.left + kColumns * cellWidth + slotArea.right;
        int slotsHeight = slotArea.bottom + kRows * cellHeight + slotArea.top;
        int contentWidth = content.left + slotsWidth + content.right;
        int contentHeight = content.bottom + slotsHeight + kNameBar + content.top;
        bool hasTabs = ThemeHasPart(theme, CFSTR("SingleTab"));
        int strip = hasTabs ? kTabStrip : 0;
        width = window.left + contentWidth + window.right;
        height = window.bottom + contentHeight + strip + window.top;

        info.windowRect = CGRectMake(0, 0, width, height);
        // The window's content area: everything inside the frame.
        info.portRect = Inset(info.windowRect, window);
        info.contentRect = CGRectMake(window.left, window.bottom, contentWidth, contentHeight);
        CGRect inner = Inset(info.contentRect, content);
        info.slotsRect = CGRectMake(inner.origin.x, inner.origin.y, slotsWidth, slotsHeight);
        nameBar = CGRectMake(inner.origin.x, inner.origin.y + slotsHeight, slotsWidth, kNameBar);
        CGRect cells = Inset(info.slotsRect, slotArea);
        for (int row = kRows - 1; row >= 0; --row)
            for (int column = 0; column < kColumns; ++column)
                slots.push_back(CGRectMake(cells.origin.x + column * cellWidth + spacingWidth / 2,
                                           cells.origin.y + row * cellHeight + spacingHeight / 2,
                                           kSlotSide, kSlotSide));
        if (hasTabs) {
            info.tabStripRect =
                CGRectMake(window.left, window.bottom + contentHeight, contentWidth, kTabStrip);
            info.tabsRect = CGRectMake(window.left + kTabInset, info.tabStripRect.origin.y,
                                       3 * kTabWidth, kTabStrip);
            for (int i = 0; i < 3; ++i)
                tabs.push_back(CGRectMake(info.tabsRect.origin.x + i * kTabWidth,
                                          info.tabsRect.origin.y, kTabWidth, kTabStrip));
        }
        // A widget's border is its rectangle measured from the frame's top left.
        for (CFStringRef widget : {CFSTR("Close"), CFSTR("Collapse"), CFSTR("Zoom")}) {
            ThemeEdges r = GetThemePartBorder(theme, widget, kAcross);
            widgets.push_back(
                CGRectMake(r.left, height - r.bottom, r.right - r.left, r.bottom - r.top));
        }
    }

    // Every part in drawing order; the first tab is the one shown.
    std::vector<Piece> Pieces(CFDictionaryRef theme) const {
        std::vector<Piece> pieces = {{CFSTR("Window"), info.windowRect, kAcross, false},
                                     {CFSTR("Content"), info.contentRect, kAcross, false},
                                     {CFSTR("Slots"), info.slotsRect, kNorth, false},
                                     {CFSTR("NameBar"), nameBar, kNorth, false}};
        if (!tabs.empty()) {
            pieces.push_back({CFSTR("Tabs"), info.tabStripRect, kNorth, false});
            pieces.push_back({CFSTR("TabsSurround"), info.tabStripRect, kNorth, false});
            const CFStringRef order[] = {CFSTR("FirstTab"), CFSTR("MiddleTab"), CFSTR("LastTab")};
            for (size_t i = 0; i < tabs.size(); ++i) {
                CFStringRef part = ThemeHasPart(theme, order[i]) ? order[i] : CFSTR("SingleTab");
                pieces.push_back({part, tabs[i], kNorth, i == 0});
            }
        }
        const CFStringRef widgetParts[] = {CFSTR("Close"), CFSTR("Collapse"), CFSTR("Zoom")};
        for (size_t i = 0; i < widgets.size(); ++i)
            pieces.push_back({widgetParts[i], widgets[i], kAcross, false});
        for (size_t i = 0; i < slots.size(); ++i) {
            CFStringRef part = i == kEmptySlot ? CFSTR("EmptySlot") : CFSTR("Slot");
            pieces.push_back({part, slots[i], kNorth, i == kSelectedSlot});
        }
        for (size_t i : {size_t(0), size_t(2)})
            pieces.push_back({CFSTR("RunningAppIndicator"), slots[i], kNorth, false});
        pieces.push_back({CFSTR("SelectionRing"), slots[kSelectedSlot], kNorth, false});
        return pieces;
    }
};

// The dock's own colours, for the themes that take them.
const RGBColor kHighlight = {60000, 60000, 65535}, kMain = {30000, 36000, 50000},
               kShadow = {8000, 8000, 16000};

// All backgrounds, then all foregrounds, as a redraw of the dock does.
std::unique_ptr<PXTestCanvas> DrawSampleDock(CFDictionaryRef theme, const SampleDock& dock) {
    auto canvas = std::make_unique<PXTestCanvas>(dock.width, dock.height);
    std::vector<Piece> pieces = dock.Pieces(theme);
    for (bool background : {true, false})
        for (const Piece& p : pieces)
            DrawThemePart(canvas->ctx, p.rect, dock.info, theme, p.part, p.position, true,
                          background, p.selected, false, kHighlight, kMain, kShadow);
    CGContextFlush(canvas->ctx);
    return canvas;
}

bool WriteShot(const PXTestCanvas& canvas, const std::string& path) {
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(canvas.ctx));
    CFRef<CFDataRef> png(image ? PXCopyImagePNGData(image) : nullptr);
    if (!png)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto length = size_t(CFDataGetLength(png));
    bool whole = std::fwrite(CFDataGetBytePtr(png), 1, length, f) == length;
    return std::fclose(f) == 0 && whole;
}

// Mean alpha, red, green and blue over the slot's pixels.
std::array<double, 4> MeanColour(const PXTestCanvas& c, CGRect r) {
    std::array<double, 4> sum{};
    int x0 = int(r.origin.x), y0 = int(r.origin.y);
    for (int y = y0; y < y0 + int(r.size.height); ++y)
        for (int x = x0; x < x0 + int(r.size.width); ++x) {
            sum[0] += c.Alpha(x, y);
            sum[1] += c.Red(x, y);
            sum[2] += c.Green(x, y);
            sum[3] += c.Blue(x, y);
        }
    for (double& v : sum)
        v /= r.size.width * r.size.height;
    return sum;
}

class ShippedThemeShotsTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        UseShippedThemes();
        InitThemeImageCache();
        InitGradientCache();
    }
    void TearDown() override {
        FlushThemeImageCache();
        FlushGradientCache();
        ThemeTest::TearDown();
    }
};

} // namespace

TEST_F(ShippedThemeShotsTest, EachShippedThemeDrawsASampleDock) {
    const char* shots = std::getenv("PELORIX_THEME_SHOTS");
    std::vector<std::array<double, 4>> slotColours;
    std::map<std::string, int> frameAlpha;
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.shot);
        CFRef<CFStringRef> identifier(Str(shipped.id));
        CFRef<CFDictionaryRef> theme(CopyThemeDictionary(identifier));
        ASSERT_TRUE(theme);
        SampleDock dock(theme);
        auto canvas = DrawSampleDock(theme, dock);
        EXPECT_FALSE(ThemeWasReportedDamaged(identifier));

        // The frame: the title bar and the side borders are painted.
        int w = dock.width, h = dock.height;
        int bar = int(h - dock.info.contentRect.origin.y - dock.info.contentRect.size.height);
        int side = int(dock.info.contentRect.origin.x);
        EXPECT_GT(canvas->Painted(0, h - bar, w, h), w * bar / 2) << canvas->Picture();
        EXPECT_GT(canvas->Painted(0, 0, side, h), side * h / 2) << canvas->Picture();
        frameAlpha[shipped.shot] = canvas->Alpha(side / 2, h / 2);
        // Every slot is covered by the slot area under it.
        for (const CGRect& slot : dock.slots)
            EXPECT_EQ(canvas->Painted(int(slot.origin.x), int(slot.origin.y),
                                      int(slot.origin.x) + kSlotSide,
                                      int(slot.origin.y) + kSlotSide),
                      kSlotSide * kSlotSide);
        slotColours.push_back(MeanColour(*canvas, dock.slots[kSelectedSlot]));
        if (!dock.tabs.empty()) {
            const CGRect& tab = dock.tabs[0];
            EXPECT_GT(canvas->Painted(int(tab.origin.x), int(tab.origin.y),
                                      int(tab.origin.x + tab.size.width),
                                      int(tab.origin.y + tab.size.height)),
                      0);
        }
        if (shots && *shots) {
            EXPECT_TRUE(WriteShot(*canvas, std::string(shots) + "/" + shipped.shot + ".png"));
        }
    }
    EXPECT_TRUE(alerts.empty());

    // The selected slot looks different in every theme.
    for (size_t i = 0; i < slotColours.size(); ++i)
        for (size_t j = i + 1; j < slotColours.size(); ++j) {
            double largest = 0;
            for (size_t k = 0; k < 4; ++k)
                largest = std::max(largest, std::abs(slotColours[i][k] - slotColours[j][k]));
            EXPECT_GT(largest, 8.0) << kShipped[i].shot << " and " << kShipped[j].shot;
        }
    // The glass frame lets the desktop through; the others are solid.
    EXPECT_GT(frameAlpha["Glass"], 0);
    EXPECT_LT(frameAlpha["Glass"], 200);
    for (const char* solid : {"Classic", "Night", "Tabs", "Marble"})
        EXPECT_EQ(frameAlpha[solid], 255) << solid;
}

// What a dock shows in every theme: each layer tab of a dock of four layers
// as a shape of its own, the front one unlike those behind it (a theme
// without tab parts leaves only the names, run together), and an outline
// where a slot is empty.
TEST_F(ShippedThemeShotsTest, EachThemeDrawsTabShapesAndEmptySlotOutlines) {
    constexpr SInt16 kLayers = 4;
    const CGRect tab = CGRectMake(0, 0, kTabWidth, kTabStrip);
    const CGRect slot = CGRectMake(0, 0, kSlotSide, kSlotSide);
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.shot);
        CFRef<CFStringRef> identifier(Str(shipped.id));
        CFRef<CFDictionaryRef> theme(CopyThemeDictionary(identifier));
        ASSERT_TRUE(theme);
        DockDrawInfo info{};
        for (SInt16 n = 1; n <= kLayers; ++n) {
            CFStringRef part = GetLayerTabPartName(theme, kLayers, n);
            SCOPED_TRACE(PXStringUTF8(part));
            PXTestCanvas behind(kTabWidth, kTabStrip), front(kTabWidth, kTabStrip);
            for (bool background : {true, false}) {
                info.windowRect = info.portRect = tab;
                DrawThemePart(behind.ctx, tab, info, theme, part, kNorth, true, background, false,
                              false, kHighlight, kMain, kShadow);
                DrawThemePart(front.ctx, tab, info, theme, part, kNorth, true, background, true,
                              false, kHighlight, kMain, kShadow);
            }
            EXPECT_GT(behind.Painted(0, 0, kTabWidth, kTabStrip), kTabWidth * kTabStrip / 2)
                << behind.Picture();
            EXPECT_GT(front.Painted(0, 0, kTabWidth, kTabStrip), kTabWidth * kTabStrip / 2)
                << front.Picture();
            EXPECT_NE(MeanColour(behind, tab), MeanColour(front, tab));
        }
        // A theme without an empty slot of its own draws it as a slot.
        CFStringRef empty =
            ThemeHasPart(theme, CFSTR("EmptySlot")) ? CFSTR("EmptySlot") : CFSTR("Slot");
        PXTestCanvas outline(kSlotSide, kSlotSide);
        info.windowRect = info.portRect = slot;
        for (bool background : {true, false})
            DrawThemePart(outline.ctx, slot, info, theme, empty, kNorth, true, background, false,
                          false, kHighlight, kMain, kShadow);
        EXPECT_GT(outline.Painted(0, 0, kSlotSide, kSlotSide), 0) << "no outline";
    }
    EXPECT_TRUE(alerts.empty());
}

// A frame whose title bar runs down its left edge draws the bar's band
// there, not as a seam across its top edge.
TEST_F(ShippedThemeShotsTest, ASideTitleBarsBandRunsDownTheLeftEdge) {
    constexpr int kWidth = 200, kHeight = 120, kInside = 60;
    CFRef<CFDictionaryRef> theme(
        CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.tabs")));
    ASSERT_TRUE(theme);
    const ThemeEdges bar = GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Vertical"));
    ASSERT_GT(bar.left, bar.top);
    DockDrawInfo info{};
    info.windowRect = CGRectMake(0, 0, kWidth, kHeight);
    info.portRect = Inset(info.windowRect, bar);
    PXTestCanvas frame(kWidth, kHeight);
    for (bool background : {true, false})
        DrawThemePart(frame.ctx, info.windowRect, info, theme, CFSTR("Window"), CFSTR("Vertical"),
                      true, background, false, false, kHighlight, kMain, kShadow);
    // In CG space the top edge is the last row.
    const UInt32 middle = frame.At(kWidth / 2, kHeight / 2);
    EXPECT_EQ(frame.At(kWidth / 2, kHeight - 1 - bar.top / 2 - 1), middle)
        << "a band across the top\n"
        << frame.Picture();
    EXPECT_NE(frame.At(bar.left / 2, kInside), middle) << "no band down the left\n"
                                                       << frame.Picture();
}
