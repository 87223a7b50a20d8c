// Which colour set a name bar and a slot are drawn with (layer colour, own
// name-bar or slot colour, ignored with a theme, set 1 for a position
// outside the grid), which docks count as having see-through parts, and the
// dock translucency alpha.
#include "dockwindow/PXDockColourSets.h"
#include "items/PXSurfaceStyles.h"
#include "model/ModelFixture.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

namespace {

// Works back from the main colour a lookup returns to the number of the set holding it, so the
// expectations read as set numbers instead of RGB values. Each test starts from the default sets
// and a dock of three columns, two rows and two layers, then changes its records and asks again on
// the same dock. That mapping holds only while the sets' main colours differ, which one test
// checks for the rest. The preferences are global, so the two styles changed here are put back
// after each test.
class DockColourSetsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        // Copied before a test changes the global preferences. TearDown puts back only WindowStyle
        // and TabBackgroundStyle, so a test that sets another field has to restore it too.
        saved_ = gPrefs;
        dock_ = MakeDock(3, 2, 2);
    }
    void TearDown() override {
        WithTheme(false);
        gPrefs.WindowStyle = saved_.WindowStyle;
        gPrefs.TabBackgroundStyle = saved_.TabBackgroundStyle;
        ModelTest::TearDown();
    }
    // Gives the dock a theme of its own (an empty one will do here).
    void WithTheme(bool on) {
        // The old theme goes before a new one is stored: CFDictionaryCreate hands over a
        // reference, which the dock's field then holds.
        CFResetField((*dock_)->theme);
        (*dock_)->useCustomTheme = on;
        if (on)
            (*dock_)->theme =
                CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
    }
    // The number of the colour set whose main colour came back.
    static SInt16 SetNumberOf(const RGBColor& main) {
        // The first match wins, so of two sets with the same main colour only the lower number
        // could come back. 0 means that no set matches.
        for (SInt16 n = 1; n <= kColourSetCount; n++) {
            RGBColor m{};
            GetColourSet(n, nullptr, &m, nullptr, nullptr);
            if (m.red == main.red && m.green == main.green && m.blue == main.blue)
                return n;
        }
        return 0;
    }
    SInt16 NameBarSet(SInt16 layer) {
        RGBColor h{}, m{}, s{}, t{};
        EXPECT_EQ(GetNameBarColourSet(dock_, layer, &h, &m, &s, &t), noErr);
        return SetNumberOf(m);
    }
    SInt16 SlotSet(SInt16 row, SInt16 column, SInt16 layer) {
        RGBColor h{}, m{}, s{}, t{};
        EXPECT_EQ(GetSlotColourSet(dock_, MakeSlotPosition(row, column), layer, &h, &m, &s, &t),
                  noErr);
        return SetNumberOf(m);
    }

    PrefsRecord saved_;
    DockHandle dock_ = nullptr;
};

// If sets 3 and 7 shared a main colour, SetNumberOf would answer 3 for both and this would fail at
// n = 7.
TEST_F(DockColourSetsTest, TheDefaultSetsAreTellableApart) {
    for (SInt16 n = 1; n <= kColourSetCount; n++) {
        RGBColor m{};
        GetColourSet(n, nullptr, &m, nullptr, nullptr);
        EXPECT_EQ(SetNumberOf(m), n);
    }
}

TEST_F(DockColourSetsTest, NameBarTakesItsOwnColourOnlyWithoutATheme) {
    LayerRecord* layer = GetLayerRecord(dock_, 1);
    layer->colour = 5;
    EXPECT_EQ(NameBarSet(1), 6); // index + 1
    layer->ownNameBarColour = true;
    layer->nameBarColour = 9;
    EXPECT_EQ(NameBarSet(1), 10);
    // The own colour stays switched on with index 9, yet the answer falls back from set 10 to the
    // layer's set 6.
    WithTheme(true);
    EXPECT_EQ(NameBarSet(1), 6);
}

TEST_F(DockColourSetsTest, SlotTakesItsOwnColourOnlyWithoutATheme) {
    GetLayerRecord(dock_, 2)->colour = 2;
    // Rows and columns count from 0 and layers from 1, so this is the last slot of the second row
    // on layer 2.
    SlotRecord* slot = Slot(dock_, 1, 2, 2);
    EXPECT_EQ(SlotSet(1, 2, 2), 3);
    slot->ownColour = 1;
    slot->colour = 11;
    EXPECT_EQ(SlotSet(1, 2, 2), 12);
    WithTheme(true);
    EXPECT_EQ(SlotSet(1, 2, 2), 3);
}

TEST_F(DockColourSetsTest, PositionOutsideTheGridGivesSetOne) {
    // Index 7 would give set 8, so an answer of 1 below cannot have come from the layer's colour.
    GetLayerRecord(dock_, 1)->colour = 7;
    EXPECT_EQ(SlotSet(2, 0, 1), 1); // row 2 of a two-row grid
    EXPECT_EQ(SlotSet(0, 3, 1), 1);
    EXPECT_EQ(SlotSet(0, 0, 3), 1); // no third layer
}

TEST_F(DockColourSetsTest, NullDockAndBadLayerFail) {
    RGBColor h{}, m{}, s{}, t{};
    EXPECT_EQ(GetNameBarColourSet(nullptr, 1, &h, &m, &s, &t), paramErr);
    EXPECT_EQ(GetSlotColourSet(nullptr, 0, 1, &h, &m, &s, &t), paramErr);
    // Layers run from 1 to 2 here, so 3 and 0 lie just past either end. Unlike the slot lookup,
    // which answers set 1 for a missing layer, these two report an error.
    EXPECT_EQ(GetNameBarColourSet(dock_, 3, &h, &m, &s, &t), paramErr);
    EXPECT_EQ(GetLayerColourSet(dock_, 0, &h, &m, &s, &t), paramErr);
    GetLayerRecord(dock_, 1)->colour = 200; // no set 201
    EXPECT_EQ(GetLayerColourSet(dock_, 1, &h, &m, &s, &t), paramErr);
}

TEST_F(DockColourSetsTest, SeeThroughByWindowStyleAndTabBackground) {
    struct Case {
        UInt8 windowStyle, tabBackground;
        bool tabs, minimised, expected;
    };
    const Case cases[] = {
        {0, 1, false, false, false}, // Aqua
        {1, 1, false, false, false}, // Metal
        {2, 1, false, false, true},  // translucent black
        {3, 1, false, false, true},  // translucent white
        {4, 1, false, false, false}, // Tiger
        {0, 7, false, false, false}, // see-through tabs, but no tabs shown
        {0, 7, true, false, true},   {0, 8, true, false, true},
        {0, 9, true, false, false},  {0, 8, true, true, false}, // a minimised window shows no tabs
    };
    // One dock serves all the cases, so each case sets all four inputs and nothing carries over
    // from the one before.
    for (const Case& c : cases) {
        gPrefs.WindowStyle = c.windowStyle;
        gPrefs.TabBackgroundStyle = c.tabBackground;
        (*dock_)->layerTabs = c.tabs;
        (*dock_)->minimised = c.minimised;
        EXPECT_EQ(DockHasTranslucentParts(dock_), c.expected)
            << int(c.windowStyle) << " " << int(c.tabBackground) << " " << c.tabs;
    }
}

TEST_F(DockColourSetsTest, SeeThroughByThemeTranslucencyLayerNameBarOrSlot) {
    // A starting point that is not see-through. Each source below is then switched on by itself
    // and off again, so every true answer has a single cause.
    gPrefs.WindowStyle = 0;
    gPrefs.TabBackgroundStyle = 1;
    EXPECT_FALSE(DockHasTranslucentParts(dock_));
    EXPECT_FALSE(DockHasTranslucentParts(nullptr));
    WithTheme(true);
    EXPECT_TRUE(DockHasTranslucentParts(dock_)); // whatever its styles
    WithTheme(false);
    (*dock_)->useTranslucency = true;
    EXPECT_TRUE(DockHasTranslucentParts(dock_));
    (*dock_)->useTranslucency = false;

    LayerRecord* layer = GetLayerRecord(dock_, 2);
    // Set on layer 2, so a check that looked at layer 1 alone would miss it.
    layer->slotStyle = kStyleTranslucentWhite;
    EXPECT_TRUE(DockHasTranslucentParts(dock_));
    layer->slotStyle = kDefaultLayerSlotStyle;
    layer->ownNameBarStyle = true;
    layer->nameBarStyle = kStyleTranslucentBlack;
    EXPECT_TRUE(DockHasTranslucentParts(dock_));
    // The translucent name-bar style stays stored; only its switch goes off, which shows that the
    // style does not count without it.
    layer->ownNameBarStyle = false;
    EXPECT_FALSE(DockHasTranslucentParts(dock_));

    SlotRecord* slot = Slot(dock_, 1, 1, 2);
    slot->ownStyle = 1;
    slot->style = kStyleTranslucentBlack;
    EXPECT_TRUE(DockHasTranslucentParts(dock_));
}

TEST_F(DockColourSetsTest, TranslucencyAlphaNeedsTheSwitchAndAByte) {
    CGFloat alpha = 0;
    (*dock_)->backgroundTranslucency = 128;
    EXPECT_FALSE(GetDockTranslucencyAlpha(dock_, &alpha));
    // alpha started at 0, so the 1.0 shows that the result is written even when the answer is
    // false.
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    (*dock_)->useTranslucency = true;
    EXPECT_TRUE(GetDockTranslucencyAlpha(dock_, &alpha));
    // The alpha is one less than the stored byte, over 255: 128 gives 127 / 255, about 0.498.
    EXPECT_FLOAT_EQ(alpha, 127 / 255.0f);
    (*dock_)->backgroundTranslucency = 0;
    // A stored 0 counts as no translucency even with the switch on, and gives the opaque 1.0.
    EXPECT_FALSE(GetDockTranslucencyAlpha(dock_, &alpha));
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_FALSE(GetDockTranslucencyAlpha(nullptr, &alpha));
}

} // namespace
