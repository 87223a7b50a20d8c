// Colour sets and textures: built-in values from the bundle, names, the
// dictionary forms read back, arrays of the wrong length, texture data and
// the grey image cache.
#include "prefs_fixture.h"

#include "foundation/PXPixels.h"
#include "platform/memory/Memory.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

namespace {

using ColourSets = ColourSetsFolders;

CFNumberRef Real(float v) {
    return CFNumberCreate(nullptr, kCFNumberFloat32Type, &v);
}

CFDictionaryRef Colour(float r, float g, bool withBlue, float b) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFRef<CFNumberRef> red(Real(r)), green(Real(g)), blue(Real(b));
    CFDictionarySetValue(d, CFSTR("Red"), red);
    CFDictionarySetValue(d, CFSTR("Green"), green);
    if (withBlue)
        CFDictionarySetValue(d, CFSTR("Blue"), blue);
    return d;
}

// A "Colours" array of count copies of set 1's dictionary with the main colour
// replaced by main (and entry badIndex a string, when not -1).
CFArrayRef ColoursArray(CFIndex count, CFDictionaryRef main, CFIndex badIndex) {
    CFRef<CFDictionaryRef> set1(CopyColourSetDictionary(1));
    CFRef<CFMutableDictionaryRef> entry(CFDictionaryCreateMutableCopy(nullptr, 0, set1));
    CFDictionarySetValue(entry, CFSTR("MainColour"), main);
    CFDictionarySetValue(entry, CFSTR("Name"), CFSTR("Applied"));
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < count; ++i)
        CFArrayAppendValue(array, i == badIndex ? CFTypeRef(CFSTR("bad")) : CFTypeRef(entry.get()));
    return array;
}

RGBColor Main(SInt16 n) {
    RGBColor main{};
    GetColourSet(n, nullptr, &main, nullptr, nullptr);
    return main;
}

} // namespace

TEST_F(ColourSets, BuiltInValuesComeFromTheBundle) {
    EXPECT_EQ(CountColourSets(), 16);
    EXPECT_EQ(CountTextures(), 16);
    for (SInt16 n = 1; n <= 16; ++n) {
        CFStringRef name = nullptr;
        EXPECT_EQ(GetColourSetName(n, &name), noErr);
        EXPECT_GT(CFStringGetLength(name), 0);
        EXPECT_EQ(GetTextureName(n, &name), noErr);
        EXPECT_NE(PXGetTextureData(n), nullptr);
        EXPECT_FALSE(TextureDiffersFromDefault(n));
    }
    CFStringRef none = nullptr;
    EXPECT_EQ(GetTextureName(0, &none), noErr);
    for (SInt16 bad : {0, 17, -1})
        EXPECT_EQ(GetColourSet(bad, nullptr, nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(GetTextureName(17, &none), paramErr);
    EXPECT_EQ(SetColourSetName(17, CFSTR("x")), paramErr);
    EXPECT_EQ(GetTextureGWorld(0, false), nullptr);
    EXPECT_EQ(GetTextureGWorld(17, false), nullptr);
}

TEST_F(ColourSets, NamesTakeTheDefaultWhenEmptyAndIgnoreTheSameName) {
    CFStringRef before = nullptr;
    GetColourSetName(2, &before);
    CFRef<CFStringRef> same(CFStringCreateCopy(nullptr, before));
    EXPECT_EQ(SetColourSetName(2, same), noErr);
    CFStringRef after = nullptr;
    GetColourSetName(2, &after);
    EXPECT_EQ(after, before); // nothing happened
    EXPECT_EQ(SetColourSetName(2, CFSTR("")), noErr);
    GetColourSetName(2, &after);
    EXPECT_GT(CFStringGetLength(after), 0); // the default name (or its fallback)
    EXPECT_EQ(SetTextureName(4, CFSTR("Mine")), noErr);
    GetTextureName(4, &after);
    EXPECT_TRUE(CFEqual(after, CFSTR("Mine")));
}

TEST_F(ColourSets, ColoursArraysApplyByTheRules) {
    struct Case {
        CFIndex count;
        bool withBlue;
        CFIndex badIndex;
        RGBColor expectSet1, expectSet3;
    };
    RGBColor original1 = Main(1), original3 = Main(3);
    RGBColor applied = {65535, 32768, 0};
    const Case cases[] = {
        {15, true, -1, original1, original3}, // wrong length: ignored
        {17, true, -1, original1, original3},
        {16, false, -1, original1, original3}, // no "Blue": colour left alone
        {16, true, 2, applied, original3},     // third entry a string: skipped
    };
    for (const Case& c : cases) {
        CFRef<CFDictionaryRef> colour(Colour(1.0f, 0.5f, c.withBlue, 0.0f));
        CFRef<CFArrayRef> array(ColoursArray(c.count, colour, c.badIndex));
        EXPECT_EQ(ApplyColourSetsArray(array), noErr);
        EXPECT_EQ(Main(1), c.expectSet1) << c.count;
        EXPECT_EQ(Main(3), c.expectSet3) << c.count;
        EXPECT_EQ(Main(16), c.count == 16 && c.withBlue ? applied : Main(16));
    }
    // The dictionary form reads back to the same colours.
    CFRef<CFArrayRef> saved(CopyColourSetsArray());
    ASSERT_EQ(LoadDefaultColourSets(), noErr);
    EXPECT_EQ(ApplyColourSetsArray(saved), noErr);
    EXPECT_EQ(Main(1), applied);
    CFStringRef name = nullptr;
    GetColourSetName(1, &name);
    EXPECT_TRUE(CFEqual(name, CFSTR("Applied")));
}

TEST_F(ColourSets, TextureDataIsStoredOnlyWhereItDiffers) {
    CFRef<CFArrayRef> plain(CopyTexturesArray(false));
    ASSERT_EQ(CFArrayGetCount(plain), 16);
    for (CFIndex i = 0; i < 16; ++i)
        EXPECT_FALSE(CFDictionaryContainsKey(CFDictionaryRef(CFArrayGetValueAtIndex(plain, i)),
                                             CFSTR("Texture")));
    CFRef<CFArrayRef> full(CopyTexturesArray(true));
    EXPECT_TRUE(CFDictionaryContainsKey(CFDictionaryRef(CFArrayGetValueAtIndex(full, 0)),
                                        CFSTR("Texture")));

    CFDataRef other = PXGetTextureData(5);
    Handle picture = nullptr;
    ASSERT_EQ(PtrToHand(CFDataGetBytePtr(other), &picture, CFDataGetLength(other)), noErr);
    EXPECT_EQ(SetTextureData(3, picture), noErr);
    DisposeHandle(picture);
    EXPECT_TRUE(TextureDiffersFromDefault(3));
    CFRef<CFDictionaryRef> third(CopyTextureDictionary(3, false));
    EXPECT_TRUE(CFDictionaryContainsKey(third, CFSTR("Texture")));
    EXPECT_EQ(SetTextureData(0, picture), paramErr);

    // Applying the full array puts the built-in picture back.
    EXPECT_EQ(ApplyTexturesArray(full), noErr);
    EXPECT_FALSE(TextureDiffersFromDefault(3));
}

TEST_F(ColourSets, TextureImagesAreCachedAndGreyOnesAreEightBit) {
    // Texture 1 of the bundle draws only greys, texture 3 has colour.
    GWorldPtr grey = GetTextureGWorld(1, false);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(grey)), 8);
    EXPECT_EQ(GetTextureGWorld(1, true), grey);
    GWorldPtr colour = GetTextureGWorld(3, false);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(colour)), 32);
    Rect bounds;
    GetGWorldBounds(colour, &bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 32, 32}));
    DisposeTextureGWorld(3);
    EXPECT_EQ(GetTextureGWorld(3, true), nullptr);

    // A picture that is not an image gives no image, without harm.
    Handle junk = nullptr;
    ASSERT_EQ(PtrToHand("\x89PNG not really", &junk, 15), noErr);
    EXPECT_EQ(SetTextureData(6, junk), noErr);
    DisposeHandle(junk);
    EXPECT_EQ(GetTextureGWorld(6, false), nullptr);

    // The swatch of texture 1 shows its greys; none is left cached by it.
    DisposeTextureGWorld(1);
    EXPECT_EQ(UpdateTextureSwatchIcon(1), noErr);
    EXPECT_EQ(GetTextureGWorld(1, true), nullptr);
    EXPECT_EQ(RebuildTextures(), noErr);
}

// A swatch icon is drawn from its texture when first asked for, also after
// the textures were rebuilt, and leaves no texture image cached.
TEST_F(ColourSets, ASwatchIconFirstAskedForShowsItsTexture) {
    EXPECT_EQ(RebuildTextures(), noErr);
    DisposeTextureGWorld(2);
    Handle icon = GetTextureSwatchIcon(2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetTextureGWorld(2, true), nullptr);
    const auto* first = reinterpret_cast<const UInt8*>(*icon) + kTextureSwatchPixelOffset;
    const std::vector<UInt8> drawn(first, first + 16 * 32);
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), UInt8(127)), 16 * 32 - 2 * (32 + 14))
        << "not the blank swatch";
    EXPECT_EQ(UpdateTextureSwatchIcon(2), noErr);
    const auto* again = reinterpret_cast<const UInt8*>(*icon) + kTextureSwatchPixelOffset;
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), again)) << "the same as a redraw";
}
