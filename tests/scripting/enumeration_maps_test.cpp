// The maps between stored setting values and the enumerators scripts see:
// each pair's own numbering and what an unlisted value or code turns into.
#include "scripting/PXPropertyEnumerations.h"

#include <gtest/gtest.h>

namespace {

// Packs four characters into one code with the first in the highest byte, so "Botm" becomes
// 0x426F746D. The casts through UInt8 keep a character above 0x7F from being sign-extended over
// its neighbours. The text must hold at least four characters.
OSType Code(const char* text) {
    return OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 |
           OSType(UInt8(text[2])) << 8 | OSType(UInt8(text[3]));
}

} // namespace

TEST(EnumerationMaps, EachFamilyKeepsItsNumberingAndItsFallBacks) {
    // The two directions need not undo one another: corner 0 becomes BotR, but BotR becomes 4, and
    // sounds 9 becomes SApp, which becomes 2.
    struct ToEnum {
        OSStatus (*map)(UInt8, OSType*);
        UInt8 value;
        const char* code;
    } toEnum[] = {
        {ItemNamePositionToEnum, 0, "Botm"},
        {DockFloatingModeToEnum, 5, "pFAL"},
        {LayerTransitionToEnum, 24, "TNon"},
        {LocateItemsUsingToEnum, 7, "lATP"},
        {UseSoundsToEnum, 9, "SApp"},
        {TrashNamePositionToEnum, 1, "Rigt"},
        {CornerToEnum, 0, "BotR"},
        {HotspotActionToEnum, 11, "HSFT"},
        {SaveAutomaticallyToEnum, 2, "1Hr "},
        {DockSortOrderToEnum, 9, "SRAp"},
        {WindowStyleToEnum, 4, "pWTg"},
        {TabBackgroundStyleToEnum, 10, "TStr"},
    };
    for (const ToEnum& c : toEnum) {
        OSType code = 0;
        EXPECT_EQ(c.map(c.value, &code), noErr);
        EXPECT_EQ(code, Code(c.code)) << c.code << " from " << int(c.value);
    }
    struct ToValue {
        OSStatus (*map)(OSType, UInt8*);
        const char* code;
        UInt8 value;
    } toValue[] = {
        {EnumToItemNamePosition, "Botm", 1},
        {EnumToItemNamePosition, "????", 1},
        {EnumToCorner, "BotR", 4},
        {EnumToCorner, "????", 4},
        {EnumToLayerTransition, "TRdW", 11},
        {EnumToUseSounds, "SApp", 2},
        {EnumToUseSounds, "????", 0},
        {EnumToIconUpdateInterval, "C1dy", 10},
        {EnumToVerticalTextDirection, "BToT", 2},
        {EnumToTabStyle, "TMod", 4},
    };
    for (const ToValue& c : toValue) {
        // No row expects 99, so a map that returns noErr without writing its result fails here.
        UInt8 value = 99;
        EXPECT_EQ(c.map(Code(c.code), &value), noErr);
        EXPECT_EQ(value, c.value) << c.code;
    }
    // Colour codes count from one and stored indexes from zero, so Co16 is 15 and index 16 comes
    // out as Col1. Textures have no such shift: Tx10 is 10.
    EXPECT_EQ(ColourIndexToEnum(16), FourCC("Col1"));
    EXPECT_EQ(EnumToColourIndex(FourCC("Co16")), 15);
    EXPECT_EQ(TextureIndexToEnum(0), FourCC("TxtN"));
    EXPECT_EQ(EnumToTextureIndex(FourCC("Tx10")), 10);
}
