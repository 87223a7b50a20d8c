// Whole docks drawn by the real dock drawing into offscreen canvases of
// their windows' size and compared with golden pictures: a dock of items
// with its name bar in each shipped theme, layer tabs on each of the four
// sides, a drawer at each screen edge, a minimised tile, and a translucent
// dock beside its opaque fallback for a display that cannot blend.
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "dockwindow/PXLayerTabs.h"
#include "items/PXSlotDrawing.h"
#include "model/PXDockInfo.h"
#include "model/PXLayers.h"
#include "platform/icons/Icons.h"
#include "platform/ui/Windows.h"
#include "settings/PXColourSets.h"
#include "settings/PXDockFont.h"
#include "support/TestEnvironment.h"
#include "theme/PXThemeImageCache.h"
#include "theme/golden.h"
#include "theme/primitives/PXGradients.h"
#include "theme/theme_fixture.h"
#include "theme/theme_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr UInt8 kNoTabs = 0, kNotADrawer = 0;
constexpr UInt8 kNameBarBottom = 1; // 'pNBP'
constexpr SInt16 kColumns = 4, kRows = 2, kLayers = 3;
constexpr int kTolerance = 8;

// How a case's dock looks.
enum class Look { opaque, translucent, fallback };

struct Case {
    const char* golden;
    const char* theme; // a shipped theme's identifier, or null for the plain look
    UInt8 tabSide;     // kLayerTabsTop ... kLayerTabsRight, or kNoTabs
    UInt8 drawerEdge;  // 1 bottom, 2 top, 3 right, 4 left, or kNotADrawer
    bool minimised;
    Look look;
};

const Case kCases[] = {
    {"dock-theme-classic", "example.orrinworks.pelorix.theme.classic", kNoTabs, kNotADrawer, false,
     Look::opaque},
    {"dock-theme-night", "example.orrinworks.pelorix.theme.night", kNoTabs, kNotADrawer, false,
     Look::opaque},
    {"dock-theme-glass", "example.orrinworks.pelorix.theme.glass", kNoTabs, kNotADrawer, false,
     Look::opaque},
    {"dock-theme-tabs", "example.orrinworks.pelorix.theme.tabs", kLayerTabsTop, kNotADrawer, false,
     Look::opaque},
    {"dock-theme-night-tabs", "example.orrinworks.pelorix.theme.night", kLayerTabsTop, kNotADrawer,
     false, Look::opaque},
    {"dock-tabs-top", nullptr, kLayerTabsTop, kNotADrawer, false, Look::opaque},
    {"dock-tabs-bottom", nullptr, kLayerTabsBottom, kNotADrawer, false, Look::opaque},
    {"dock-tabs-left", nullptr, kLayerTabsLeft, kNotADrawer, false, Look::opaque},
    {"dock-tabs-right", nullptr, kLayerTabsRight, kNotADrawer, false, Look::opaque},
    {"dock-drawer-bottom", nullptr, kNoTabs, 1, false, Look::opaque},
    {"dock-drawer-top", nullptr, kNoTabs, 2, false, Look::opaque},
    {"dock-drawer-right", nullptr, kNoTabs, 3, false, Look::opaque},
    {"dock-drawer-left", nullptr, kNoTabs, 4, false, Look::opaque},
    {"dock-minimised", nullptr, kNoTabs, kNotADrawer, true, Look::opaque},
    {"dock-theme-classic-translucent", "example.orrinworks.pelorix.theme.classic", kNoTabs,
     kNotADrawer, false, Look::translucent},
    {"dock-theme-classic", "example.orrinworks.pelorix.theme.classic", kNoTabs, kNotADrawer, false,
     Look::fallback},
};

class WholeDockGoldenTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        UseShippedThemes();
        ASSERT_EQ(InitThemeImageCache(), noErr);
        InitGradientCache();
        saved_ = gPrefs;
        // Looks that are the same on every desktop.
        gPrefs.WindowStyle = 0;
        gPrefs.TabStyle = kTabStyleColoured;
        gPrefs.TabBackgroundStyle = 4; // flat grey
        gPrefs.VerticalTextDirection = 0;
        gPrefs.DontEmbossText = 1;
        gPrefs.ShowIconInNameBar = false;
        gPrefs.ShowStatusIconsInNameBar = true;
        gLayerTabHeightLarge = kAquaTabThickness;
        gLayerTabHeightSmall = kAquaSmallTabThickness;
        ASSERT_EQ(UpdateDockFontHeight(), noErr); // as start-up measures the dock font
    }
    void TearDown() override {
        gHoveredDock = nullptr;
        gHoveredSlotLayer = 0;
        FlushThemeImageCache();
        FlushGradientCache();
        RestorePrefsKeepingTheme(saved_);
        ThemeTest::TearDown();
    }

    // A dock of 4 x 2 slots and three layers "Apps", "Web" and "Notes", the
    // first current, holding three items with icons and names, one of them
    // hovered for the name bar.
    DockHandle SampleDock(const Case& c) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Sample"), kColumns, kRows, kLayers), noErr);
        if (!dock)
            return nullptr;
        const CFStringRef names[] = {CFSTR("Apps"), CFSTR("Web"), CFSTR("Notes")};
        for (SInt16 i = 1; i <= kLayers; ++i)
            EXPECT_EQ(SetLayerName(dock, i, names[i - 1], false), noErr);
        DockRecord* d = *dock;
        d->currentLayer = 1;
        d->titlebar = false;
        d->iconSize = 32;
        d->currentItemName = true;
        d->currentItemNamePosition = kNameBarBottom;
        d->layerTabs = c.tabSide != kNoTabs;
        d->layerTabPosition = c.tabSide != kNoTabs ? c.tabSide : UInt8(kLayerTabsTop);
        d->useCustomTabFont = 1;
        d->useTabAppearanceFont = 0;
        d->tabFontSize = 11;
        EXPECT_EQ(CalcDockFontLineHeights(dock), noErr);
        GetLayerRecord(dock, 1)->colour = 2;
        GiveItem(dock, 0, 0, "Mail", 0xFF2060C0u, 0xFFF0C020u);
        GiveItem(dock, 0, 2, "Notes", 0xFFC03030u, 0xFFFFFFFFu);
        GiveItem(dock, 1, 1, "Web", 0xFF20A040u, 0xFF103020u);
        gHoveredDock = dock;
        gHoveredSlotLayer = 1;
        gHoveredSlotPosition = MakeSlotPosition(0, 2);
        if (c.theme) {
            d->useCustomTheme = true;
            CFRef<CFStringRef> id(Str(c.theme));
            d->theme = CopyThemeDictionary(id);
            EXPECT_NE(d->theme, nullptr) << c.theme;
        }
        if (c.look != Look::opaque) {
            d->useTranslucency = true;
            d->backgroundTranslucency = 128;
        }
        if (c.drawerEdge != kNotADrawer)
            MakeDrawer(dock, c.drawerEdge);
        if (c.minimised) {
            (*dock)->minimised = true;
            (*dock)->minimisedWidth = 120;
            (*dock)->minimisedHeight = 36;
        }
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        return dock;
    }

    // An item whose icon is a checkerboard of the two colours.
    static void GiveItem(DockHandle dock, SInt16 row, SInt16 column, const char* name, UInt32 one,
                         UInt32 two) {
        SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
        ASSERT_NE(slot, nullptr);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = Str(name);
        CGRef<CGImageRef> picture(
            MakePicture(32, 32, [=](int x, int y) { return (x / 8 + y / 8) % 2 ? one : two; }));
        CFRef<CFDataRef> family(PXIconFamilyDataCreateFromImage(picture));
        ASSERT_TRUE(family);
        ASSERT_EQ(GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family),
                                              &slot->icon),
                  noErr);
    }

    // The dock's window made again as a drawer's, as opening a drawer does.
    static void MakeDrawer(DockHandle dock, UInt8 edge) {
        DockRecord* d = *dock;
        d->isDrawer = true;
        d->drawerMode = edge;
        d->layerTabs = false;
        DeleteDockWindow(d->window);
        d->window = nullptr;
        const Rect bounds{100, 100, 200, 300};
        (*dock)->window =
            CreateDockWindow(dock, &bounds, false, true, false, true, false, true, false, 0, 0);
        ASSERT_NE((*dock)->window, nullptr);
    }

    // The whole dock drawn into a canvas of its window's drawing size, as
    // its window draws itself. A translucent case draws the dock as the
    // off-window renders do (no window to ask whether it can blend).
    static void Draw(DockHandle dock, const Case& c, std::unique_ptr<PXTestCanvas>* canvas) {
        TDockWindow* window = (*dock)->window;
        ASSERT_TRUE(window->FocusDraw());
        DockDrawInfo info;
        InitDockDrawInfo(&info, dock);
        *canvas = std::make_unique<PXTestCanvas>(int(info.windowRect.size.width),
                                                 int(info.windowRect.size.height));
        if (c.look == Look::translucent)
            (*dock)->window = nullptr;
        const OSStatus err = DrawDock(dock, (*canvas)->ctx, info, true);
        (*dock)->window = window;
        EXPECT_EQ(err, noErr);
    }

    // The pixels at which two canvases of one size differ.
    static int DifferingPixels(const PXTestCanvas& a, const PXTestCanvas& b) {
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                differing += a.At(x, y) != b.At(x, y);
        return differing;
    }

    PrefsRecord saved_;
};

TEST_F(WholeDockGoldenTest, EachLookMatchesItsGolden) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.golden);
        DockHandle dock = SampleDock(c);
        ASSERT_NE(dock, nullptr);
        std::unique_ptr<PXTestCanvas> canvas;
        Draw(dock, c, &canvas);
        ASSERT_TRUE(canvas);
        ExpectMatchesGolden(*canvas, c.golden, kTolerance);
        gHoveredDock = nullptr;
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    EXPECT_TRUE(alerts.empty());
}

// A slot redrawn alone over the whole dock (as the pointer moving over it
// redraws it) leaves every pixel as the whole dock's drawing made it: the
// frame's parts under and over the slot are laid by the same rule, at the
// same rectangles, in the same colours and translucency, and the themes'
// parts depend on their rectangles.
TEST_F(WholeDockGoldenTest, ASlotRedrawnAloneLeavesTheWholeDocksPixels) {
    for (const Case& c : kCases) {
        if (c.minimised)
            continue;
        SCOPED_TRACE(c.golden);
        DockHandle dock = SampleDock(c);
        ASSERT_NE(dock, nullptr);
        std::unique_ptr<PXTestCanvas> whole, redrawn;
        Draw(dock, c, &whole);
        Draw(dock, c, &redrawn);
        ASSERT_TRUE(whole && redrawn);
        DockDrawInfo info;
        InitDockDrawInfo(&info, dock);
        TDockWindow* window = (*dock)->window;
        if (c.look == Look::translucent)
            (*dock)->window = nullptr;
        const KeptDockFrameCounts kept = GetKeptDockFrameCounts();
        for (SInt16 row = 0; row < kRows; ++row)
            for (SInt16 column = 0; column < kColumns; ++column)
                EXPECT_EQ(DrawSlot(dock, MakeSlotPosition(row, column), 1, redrawn->ctx, info, true,
                                   false),
                          noErr);
        (*dock)->window = window;
        EXPECT_EQ(GetKeptDockFrameCounts().misses, kept.misses) << "one picture serves both";
        EXPECT_EQ(DifferingPixels(*whole, *redrawn), 0);
        gHoveredDock = nullptr;
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

// Once its frame is kept, a dock is drawn laying the frame row by row of
// slots: the pixels are those of its first drawing, which laid the frame
// whole.
TEST_F(WholeDockGoldenTest, ADockDrawnRowByRowHasThePixelsOfItsFirstDrawing) {
    for (const Case& c : kCases) {
        if (c.minimised || !c.theme)
            continue;
        SCOPED_TRACE(c.golden);
        FlushKeptDockFrames();
        DockHandle dock = SampleDock(c);
        ASSERT_NE(dock, nullptr);
        std::unique_ptr<PXTestCanvas> first, composing, byRows;
        Draw(dock, c, &first);
        Draw(dock, c, &composing);
        const KeptDockFrameCounts before = GetKeptDockFrameCounts();
        Draw(dock, c, &byRows);
        ASSERT_TRUE(first && byRows);
        // A theme painting with the desktop's brushes is never kept.
        const UInt32 served = GetKeptDockFrameCounts().hits - before.hits;
        EXPECT_NE(served, 1u) << "a kept frame is laid band by band";
        EXPECT_EQ(DifferingPixels(*first, *byRows), 0);
        gHoveredDock = nullptr;
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
}

// The picture kept of a dock's frame is made when the frame is drawn again,
// holds the window's pixels, and goes with the dock's window.
TEST_F(WholeDockGoldenTest, AKeptFrameGoesWithItsDock) {
    FlushKeptDockFrames();
    const Case& classic = kCases[0];
    DockHandle dock = SampleDock(classic);
    ASSERT_NE(dock, nullptr);
    std::unique_ptr<PXTestCanvas> canvas;
    Draw(dock, classic, &canvas);
    EXPECT_EQ(GetKeptDockFrameCounts().pictures, 0u) << "a frame drawn once is not kept";
    Draw(dock, classic, &canvas);
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    const KeptDockFrameCounts kept = GetKeptDockFrameCounts();
    EXPECT_EQ(kept.pictures, 1u);
    EXPECT_EQ(kept.bytes, info.portRect.size.width * info.portRect.size.height * 4);
    gHoveredDock = nullptr;
    EXPECT_EQ(DisposeDock(dock), noErr);
    EXPECT_EQ(GetKeptDockFrameCounts().pictures, 0u);
    EXPECT_EQ(GetKeptDockFrameCounts().bytes, 0);
}

// Docks drawn once each (every dock at start-up, all of one look) keep no
// picture of their frame: it is made when a dock draws its frame again (its
// slots, as the pointer rests on it), and then serves every dock of that look.
TEST_F(WholeDockGoldenTest, AFrameIsKeptOnceItsOwnDockDrawsItAgain) {
    FlushKeptDockFrames();
    const Case& classic = kCases[0];
    DockHandle one = SampleDock(classic), two = SampleDock(classic);
    ASSERT_TRUE(one && two);
    // One theme for both, as docks wearing the preferences' theme share it.
    CFRelease((*two)->theme);
    (*two)->theme = CFDictionaryRef(CFRetain((*one)->theme));
    std::unique_ptr<PXTestCanvas> canvas;
    Draw(one, classic, &canvas);
    Draw(two, classic, &canvas);
    EXPECT_EQ(GetKeptDockFrameCounts().pictures, 0u) << "two docks of one look drawn once each";
    DockDrawInfo info;
    InitDockDrawInfo(&info, one);
    for (SInt16 column = 0; column < kColumns; ++column)
        EXPECT_EQ(DrawSlot(one, MakeSlotPosition(0, column), 1, canvas->ctx, info, true, false),
                  noErr);
    EXPECT_EQ(GetKeptDockFrameCounts().pictures, 1u)
        << "the first dock's slots redrawn, as when the pointer rests on it";
    const KeptDockFrameCounts kept = GetKeptDockFrameCounts();
    Draw(two, classic, &canvas);
    EXPECT_GT(GetKeptDockFrameCounts().hits, kept.hits) << "the other dock is served";
    EXPECT_EQ(GetKeptDockFrameCounts().misses, kept.misses);
    gHoveredDock = nullptr;
    EXPECT_EQ(DisposeDock(one), noErr);
    EXPECT_EQ(DisposeDock(two), noErr);
}

// The frame under the slots copied from the picture kept of it is the same,
// pixel for pixel, as the frame drawn anew; a change of colours, look or
// theme is never served a picture of the old one.
TEST_F(WholeDockGoldenTest, TheKeptFrameIsTheFrameDrawnAnew) {
    struct Change {
        const char* what;
        void (*apply)(DockColours*, Boolean*, CFDictionaryRef*, CFDictionaryRef other);
    };
    const Change changes[] = {
        {"as drawn first", [](DockColours*, Boolean*, CFDictionaryRef*, CFDictionaryRef) {}},
        {"other colours", [](DockColours* c, Boolean*, CFDictionaryRef*,
                             CFDictionaryRef) { std::swap(c->main, c->highlight); }},
        {"inactive",
         [](DockColours*, Boolean* active, CFDictionaryRef*, CFDictionaryRef) { *active = false; }},
        {"other theme", [](DockColours*, Boolean*, CFDictionaryRef* theme,
                           CFDictionaryRef other) { *theme = other; }},
    };
    CFRef<CFDictionaryRef> night(
        CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.night")));
    ASSERT_TRUE(night);
    FlushKeptDockFrames();
    for (const Case& c : kCases) {
        if (!c.theme || c.minimised)
            continue;
        SCOPED_TRACE(c.golden);
        DockHandle dock = SampleDock(c);
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE((*dock)->window->FocusDraw());
        DockDrawInfo info;
        InitDockDrawInfo(&info, dock);
        CGRect tabStrip = info.tabStripRect;
        const std::vector<DockFramePart> parts = GetDockThemeFrameParts(dock, info, tabStrip);
        DockColours colours{};
        ASSERT_EQ(GetDockLayerColours(dock, &colours), noErr);
        CGFloat alpha = 1;
        const Boolean translucent = c.look == Look::translucent;
        if (translucent)
            alpha = 0.5;
        const int width =
            int(std::max(CGRectGetMaxX(info.windowRect), CGRectGetMaxX(info.portRect)));
        const int height =
            int(std::max(CGRectGetMaxY(info.windowRect), CGRectGetMaxY(info.portRect)));
        // Drawn in place, and moved by whole pixels as a layer's picture for
        // a transition is drawn: moved, a picture serves where it served in
        // place (a theme with the desktop's brushes is never kept).
        std::map<const Change*, bool> servedInPlace;
        for (const CGPoint move : {CGPoint{0, 0}, CGPoint{-7, -4}})
            for (const Change& change : changes) {
                SCOPED_TRACE(change.what);
                SCOPED_TRACE(move.x);
                DockColours drawn = colours;
                Boolean active = true;
                CFDictionaryRef theme = (*dock)->theme;
                change.apply(&drawn, &active, &theme, night);
                PXTestCanvas anew(width, height), kept(width, height);
                CGContextTranslateCTM(anew.ctx, move.x, move.y);
                CGContextTranslateCTM(kept.ctx, move.x, move.y);
                DrawDockFrameParts(anew.ctx, info, theme, parts, true, active, drawn, translucent,
                                   alpha);
                CGContextSetRGBFillColor(kept.ctx, 1, 0, 0, 1); // what the picture must replace
                CGContextFillRect(kept.ctx, info.portRect);
                const auto served = [] {
                    const KeptDockFrameCounts counts = GetKeptDockFrameCounts();
                    return counts.hits + counts.misses;
                };
                const UInt32 before = served();
                for (int pass = 0; pass < 2; ++pass) // composed, then copied from the kept one
                    DrawKeptDockFrameParts(kept.ctx, info.portRect, info, theme, parts, active,
                                           drawn, translucent, alpha, dock);
                if (move.x == 0)
                    servedInPlace[&change] = served() > before;
                else
                    EXPECT_EQ(served() > before, servedInPlace[&change]);
                EXPECT_EQ(DifferingPixels(anew, kept), 0);
            }
        gHoveredDock = nullptr;
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    EXPECT_GT(GetKeptDockFrameCounts().hits, 0u);
    FlushKeptDockFrames();
}

} // namespace
