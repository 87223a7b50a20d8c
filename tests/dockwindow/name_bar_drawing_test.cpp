// The name bar and the drawer lip drawn by the real code into offscreen
// canvases and compared with golden pictures: a bar showing a hovered
// item's name on a horizontal and on a vertical dock, a plain bar with its
// unsaved-changes dot, and the lip of a drawer at each screen edge, with
// and without a theme. Beside them, what the bar's text says and when the
// item is shown at all.
#include "../theme/golden.h"
#include "../theme/theme_fixture.h"
#include "app/PXHotKeys.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXDrawerLips.h"
#include "dockwindow/PXNameBarDrawing.h"
#include "foundation/PXGlobals.h"
#include "model/PXLayers.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics_pixels.h"
#include "settings/PXColourSets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr UInt8 kBottom = 1, kLeft = 3; // 'pNBP'
const char* const kEdgeNames[] = {"", "bottom", "top", "right", "left"};

class NameBarDrawingTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        saved_ = gPrefs;
        gPrefs.ShowIconInNameBar = false;
        gPrefs.ShowStatusIconsInNameBar = true;
        gPrefs.VerticalTextDirection = 0;
        gPrefs.TabStyle = 1; // coloured tabs: the lip in the layer's colours
    }
    void TearDown() override {
        gHoveredDock = nullptr;
        gPrefs.ShowIconInNameBar = saved_.ShowIconInNameBar;
        gPrefs.ShowStatusIconsInNameBar = saved_.ShowStatusIconsInNameBar;
        gPrefs.VerticalTextDirection = saved_.VerticalTextDirection;
        gPrefs.TabStyle = saved_.TabStyle;
        gPrefs.ShowTypeInNameBar = saved_.ShowTypeInNameBar;
        gPrefs.ShowNotesInNameBar = saved_.ShowNotesInNameBar;
        gPrefs.DontUpdateNameBarInBackground = saved_.DontUpdateNameBarInBackground;
        gInBackground = false;
        ThemeTest::TearDown();
    }

    // A dock of 4 x 2 slots with its name bar on the side, the slot at row
    // 0, column 1 holding "Notes" and hovered.
    DockHandle BarDock(UInt8 side) {
        DockHandle dock = MakeDock(4, 2, 1);
        (*dock)->currentItemName = true;
        (*dock)->currentItemNamePosition = side;
        GetLayerRecord(dock, 1)->colour = 2;
        Fill(dock, 0, 1, 1, "Notes");
        gHoveredDock = dock;
        gHoveredSlotLayer = 1;
        gHoveredSlotPosition = MakeSlotPosition(0, 1);
        return dock;
    }

    // Draws the bar (plain or with its item) into a canvas the size of the
    // dock's content area.
    void DrawBar(DockHandle dock, PXTestCanvas& canvas, bool plain) {
        Rect content{};
        ASSERT_EQ(GetDockContentRect(dock, &content), noErr);
        PortScope port(Rect{0, 0, content.bottom, content.right});
        DockDrawInfo info{};
        info.windowRect = info.portRect = CGRectMake(0, 0, canvas.width, canvas.height);
        info.contentRect = GetDockContentCGRect(dock);
        info.slotsRect = GetDockSlotsCGRect(dock);
        OSStatus err = plain ? DrawPlainNameBar(dock, canvas.ctx, info, true, false)
                             : DrawNameBar(dock, canvas.ctx, info, true, false);
        EXPECT_EQ(err, noErr);
    }
    static Rect ContentOf(DockHandle dock) {
        Rect content{};
        EXPECT_EQ(GetDockContentRect(dock, &content), noErr);
        return content;
    }

    // A drawer without tabs at the edge, in a window of 120 x 40 (bottom and
    // top edges) or 40 x 120 (side edges).
    DockHandle Drawer(UInt8 edge) {
        DockHandle dock = MakeDock(2, 1, 1);
        (*dock)->isDrawer = true;
        (*dock)->drawerMode = edge;
        (*dock)->layerTabs = false;
        GetLayerRecord(dock, 1)->colour = 5;
        const bool across = edge <= 2;
        const Rect bounds{100, 100, SInt16(100 + (across ? 40 : 120)),
                          SInt16(100 + (across ? 120 : 40))};
        (*dock)->window =
            CreateDockWindow(dock, &bounds, false, true, false, true, false, true, false, 0, 0);
        EXPECT_NE((*dock)->window, nullptr);
        return dock;
    }
    void DrawLip(DockHandle dock, PXTestCanvas& canvas) {
        PortScope port(Rect{0, 0, SInt16(canvas.height), SInt16(canvas.width)});
        DockDrawInfo info{};
        info.windowRect = info.portRect = CGRectMake(0, 0, canvas.width, canvas.height);
        EXPECT_EQ(DrawDrawerLip(dock, canvas.ctx, info, true, false), noErr);
    }
    void UseTheme(DockHandle dock) {
        UseShippedThemes();
        (*dock)->useCustomTheme = true;
        (*dock)->theme = CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
        ASSERT_NE((*dock)->theme, nullptr);
    }

    PrefsRecord saved_;
};

// The vertical bar's text reads top to bottom.
TEST_F(NameBarDrawingTest, HoveredItemOnHorizontalAndVerticalBars) {
    gPrefs.VerticalTextDirection = 1;
    for (UInt8 side : {kBottom, kLeft}) {
        DockHandle dock = BarDock(side);
        const Rect content = ContentOf(dock);
        PXTestCanvas canvas(content.right, content.bottom);
        DrawBar(dock, canvas, false);
        ExpectMatchesGolden(
            canvas, side == kBottom ? "namebar-horizontal-hovered" : "namebar-vertical-hovered", 8);
    }
}

TEST_F(NameBarDrawingTest, PlainBarWithUnsavedChangesDot) {
    DockHandle dock = BarDock(kBottom);
    (*dock)->dirty = true;
    const Rect content = ContentOf(dock);
    PXTestCanvas plain(content.right, content.bottom);
    DrawBar(dock, plain, true);
    ExpectMatchesGolden(plain, "namebar-plain-dirty", 8);

    // A hovered item of another layer, or a program in the background that
    // may not update the bar, leaves the bar plain.
    gHoveredSlotLayer = 2;
    PXTestCanvas otherLayer(content.right, content.bottom);
    DrawBar(dock, otherLayer, false);
    ExpectMatchesGolden(otherLayer, "namebar-plain-dirty", 8);
    gHoveredSlotLayer = 1;
    gInBackground = true;
    gPrefs.DontUpdateNameBarInBackground = true;
    PXTestCanvas background(content.right, content.bottom);
    DrawBar(dock, background, false);
    ExpectMatchesGolden(background, "namebar-plain-dirty", 8);
}

TEST_F(NameBarDrawingTest, DeletedHoveredSlotClearsTheHoverAndDrawsPlain) {
    DockHandle dock = BarDock(kBottom);
    gHoveredSlotPosition = MakeSlotPosition(5, 0); // outside the grid
    const Rect content = ContentOf(dock);
    PXTestCanvas canvas(content.right, content.bottom);
    DrawBar(dock, canvas, false);
    EXPECT_EQ(gHoveredDock, nullptr);
    EXPECT_EQ(gHoveredSlotLayer, 0);
}

TEST_F(NameBarDrawingTest, DrawerLipOnEachEdge) {
    for (UInt8 edge = 1; edge <= 4; edge++) {
        for (bool themed : {false, true}) {
            DockHandle dock = Drawer(edge);
            if (themed)
                UseTheme(dock);
            const Rect port = GetDockWindowPortRect(dock);
            PXTestCanvas canvas(port.right - port.left, port.bottom - port.top);
            DrawLip(dock, canvas);
            ExpectMatchesGolden(
                canvas, std::string("lip-") + kEdgeNames[edge] + (themed ? "-theme" : "-plain"), 8);
        }
    }
}

// A coloured lip of 6 pixels at the right screen edge: four stripes,
// shadow first; at the bottom edge, rows beginning with the highlight.
TEST_F(NameBarDrawingTest, ColouredLipStripes) {
    RGBColor highlight{}, main{}, shadow{};
    GetColourSet(6, &highlight, &main, &shadow, nullptr);
    auto close = [](UInt32 pixel, const RGBColor& c) {
        const UInt32 want = 0xFF000000u | UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 |
                            UInt32(c.blue >> 8);
        return PixelsClose(pixel, want, 2);
    };
    DockHandle right = Drawer(3);
    PXTestCanvas side(40, 120);
    DrawLip(right, side);
    for (int i = 1; i <= 4; i++)
        EXPECT_TRUE(close(side.At(i, 60), i % 2 ? shadow : highlight)) << i;
    DockHandle bottom = Drawer(1);
    PXTestCanvas across(120, 40);
    DrawLip(bottom, across);
    const int lipY = 40 - 6; // the lip's CG origin: the top 6 rows
    for (int i = 1; i <= 4; i++)
        EXPECT_TRUE(close(across.At(60, lipY + i), i % 2 ? highlight : shadow)) << i;
}

TEST_F(NameBarDrawingTest, NoLipWithTabsOrForAWindow) {
    DockHandle dock = Drawer(1);
    (*dock)->layerTabs = true;
    PXTestCanvas canvas(120, 40);
    DrawLip(dock, canvas);
    (*dock)->layerTabs = false;
    (*dock)->isDrawer = false;
    DrawLip(dock, canvas);
    EXPECT_EQ(canvas.Painted(0, 0, 120, 40), 0);
    EXPECT_EQ(DrawDrawerLip(nullptr, canvas.ctx, DockDrawInfo{}, true, false), paramErr);
}

// What the bar says about an item.
TEST_F(NameBarDrawingTest, TextOfTheItem) {
    DockHandle dock = BarDock(kBottom);
    const SlotPosition at = MakeSlotPosition(0, 1);
    SlotRecord* slot = GetSlotRecord(dock, at, 1);
    auto text = [&] { return PXStringUTF8(CFRef<CFStringRef>(CopyNameBarText(dock, at, 1))); };
    EXPECT_EQ(text(), "Notes");
    gPrefs.ShowTypeInNameBar = true;
    slot->fileType = FourCC("TEXT");
    slot->creator = FourCC("ttxt");
    EXPECT_EQ(text(), "Notes (TEXT,ttxt)");
    slot->creator = 0;
    EXPECT_EQ(text(), "Notes (TEXT)");
    slot->identifier = CFSTR("org.example.notes");
    EXPECT_EQ(text(), "Notes (org.example.notes)");
    slot->identifier = nullptr;
    gPrefs.ShowNotesInNameBar = true;
    slot->note = CFSTR("");
    EXPECT_EQ(text(), "Notes (TEXT)"); // an empty note: the name
    slot->note = CFSTR("Remember");
    EXPECT_EQ(text(), "Remember");
    // Hot keys by their glyphs, open first; once only when the display name
    // already carries them; never after a note.
    gPrefs.ShowTypeInNameBar = false;
    auto setKey = [&](int which, SInt8 code) {
        HotKeyChord chord{};
        chord.command = true;
        chord.keyCode = code;
        slot = GetSlotRecord(dock, at, 1);
        slot->hotKeys[which].enabled = true;
        std::memcpy(slot->hotKeys[which].key, &chord, sizeof chord);
    };
    setKey(kPasteHotKey, 9);
    setKey(kOpenHotKey, 0);
    EXPECT_EQ(text(), "Remember");
    slot = GetSlotRecord(dock, at, 1);
    slot->note = nullptr;
    EXPECT_EQ(text(), "Notes [CtrlA] [CtrlV]");
    (*dock)->showHotKeysInItemNames = true;
    EXPECT_EQ(text(), "Notes [CtrlA] [CtrlV]");
    EXPECT_EQ(CopyNameBarText(dock, MakeSlotPosition(4, 0), 1), nullptr);
}

} // namespace
