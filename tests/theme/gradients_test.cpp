// Three-colour gradients, their cache and the unified and coloured metal
// backgrounds: colours and alphas at the ends and middle of each axis kind,
// the round-robin cache, derived fills, and the bands of the unified
// background, checked by pixel values; each gradient kind also against a
// golden picture.
#include "golden.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXMetalBackgrounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const RGBColor kRed = {65535, 0, 0}, kGreen = {0, 65535, 0}, kBlue = {0, 0, 65535};

struct Flags {
    UInt8 horizontal = 0, reversed = 0, tube = 0, diagonal = 0;
};

void Gradient(PXTestCanvas& c, Flags f, float a1 = 1, float a2 = 1, float a3 = 1,
              const RGBColor& first = kRed, const RGBColor& middle = kGreen,
              const RGBColor& last = kBlue) {
    DrawThreeColourGradient(c.ctx, CGRectMake(0, 0, CGFloat(c.width), CGFloat(c.height)), first,
                            middle, last, f.horizontal, f.reversed, f.tube, f.diagonal, a1, a2, a3);
}

// Each component within 8 of the wanted 0xAARRGGBB.
void ExpectNear(UInt32 got, UInt32 want, const char* what) {
    EXPECT_TRUE(PixelsClose(got, want, 8)) << what << ": got " << Hex(got) << " want " << Hex(want);
}

GradientKey KeyOfWidth(float width) {
    return {10, width, 1, 1, 1, kRed, kGreen, kBlue, 0, 0, 0, 0};
}

void DrawOfWidth(CGContextRef c, float width, float x = 0) {
    DrawCachedGradient(c, CGRectMake(x, 0, width, 10), kRed, kGreen, kBlue, 0, 0, 0, 0, 1, 1, 1);
}

} // namespace

TEST(Gradients, EndsAndMiddleOfEachAxis) {
    struct Case {
        const char* what;
        Flags flags;
        int x0, y0, x1, y1, xm, ym; // where the first colour, the last, the middle land
    };
    const Case cases[] = {
        {"vertical: first at the top", {}, 5, 99, 5, 0, 5, 50},
        {"horizontal: first at the left", {1, 0, 0, 0}, 0, 50, 99, 50, 50, 50},
        {"reversed vertical: first at the bottom", {0, 1, 0, 0}, 5, 0, 5, 99, 5, 50},
        {"diagonal: first at the top left", {0, 0, 0, 1}, 0, 99, 99, 0, 50, 50},
        {"diagonal horizontal: first at the top right", {1, 0, 0, 1}, 99, 99, 0, 0, 50, 50},
    };
    for (const Case& c : cases) {
        PXTestCanvas canvas(100, 100);
        Gradient(canvas, c.flags);
        ExpectNear(canvas.At(c.x0, c.y0), 0xFFFF0000, c.what);
        ExpectNear(canvas.At(c.x1, c.y1), 0xFF0000FF, c.what);
        ExpectNear(canvas.At(c.xm, c.ym), 0xFF00FF00, c.what);
    }
}

TEST(Gradients, AlphasStayWithTheAxisWhenColoursAreReversed) {
    PXTestCanvas plain(4, 100), reversed(4, 100);
    Gradient(plain, {}, 1, 1, 0);
    Gradient(reversed, {0, 1, 0, 0}, 1, 1, 0);
    // Alpha 3 (0) at the bottom either way; the colour there is the last one,
    // or the first one when reversed.
    EXPECT_LT(plain.Alpha(1, 0), 8);
    EXPECT_LT(reversed.Alpha(1, 0), 8);
    ExpectNear(plain.At(1, 99), 0xFFFF0000, "plain top");
    ExpectNear(reversed.At(1, 99), 0xFF0000FF, "reversed top");
    // t = 0.105: red 0.79, green 0.21, alpha 0.21, premultiplied.
    ExpectNear(reversed.At(1, 10), 0x362A0B00, "reversed near the bottom: first colour fading in");
}

TEST(Gradients, TubeReturnsToItsStartColourButNotItsAlpha) {
    PXTestCanvas tube(4, 101);
    Gradient(tube, {0, 0, 1, 0}, 1.0f, 0.5f, 0.0f);
    EXPECT_LT(tube.Alpha(1, 0), 8) << "transparent at the start";
    ExpectNear(tube.At(1, 100), 0xFF0000FF, "opaque start colour (last) at the end");
    ExpectNear(tube.At(1, 50), 0x80800000 | 0x0, "first colour at the middle, half alpha");
    ExpectNear(tube.At(1, 25), 0x40004000, "middle colour at a quarter");
}

TEST(Gradients, ThreeEqualColoursStillGiveAGradient) {
    const RGBColor light = {52428, 52428, 52428}, dark = {13107, 13107, 13107}; // 0.8, 0.2
    PXTestCanvas a(2, 100), b(2, 100);
    Gradient(a, {}, 1, 1, 1, light, light, light);
    Gradient(b, {}, 1, 1, 1, dark, dark, dark);
    // The start (bottom) is 0.01 darker for a red above 0.5, else lighter.
    EXPECT_EQ(a.Red(0, 99), 204);
    EXPECT_NEAR(a.Red(0, 0), 201, 1);
    EXPECT_EQ(b.Red(0, 99), 51);
    EXPECT_NEAR(b.Red(0, 0), 54, 1);
}

TEST(Gradients, EachKindMatchesItsGolden) {
    struct Case {
        const char* name;
        Flags flags;
        float a1, a2, a3;
    };
    const Case cases[] = {
        {"vertical", {}, 1, 1, 1},           {"horizontal", {1, 0, 0, 0}, 1, 1, 1},
        {"reversed", {0, 1, 0, 0}, 1, 1, 1}, {"tube", {0, 0, 1, 0}, 1, 1, 1},
        {"diagonal", {0, 0, 0, 1}, 1, 1, 1}, {"diagonal-horizontal", {1, 0, 0, 1}, 1, 1, 1},
        {"alphas", {}, 1.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        PXTestCanvas canvas(24, 16);
        Gradient(canvas, c.flags, c.a1, c.a2, c.a3);
        ExpectMatchesGolden(canvas, std::string("gradient-") + c.name);
    }
}

TEST(Gradients, CacheIsKeyedBySizeAndReplacedRoundRobin) {
    FlushGradientCache();
    PXTestCanvas c(40, 20);
    DrawOfWidth(c.ctx, 1);
    CGRef<CGLayerRef> first(FindCachedGradient(KeyOfWidth(1)));
    ASSERT_TRUE(first);
    DrawOfWidth(c.ctx, 1, 20); // same size elsewhere: the same layer
    CGRef<CGLayerRef> again(FindCachedGradient(KeyOfWidth(1)));
    EXPECT_EQ(first.get(), again.get());
    for (int w = 2; w <= 16; ++w)
        DrawOfWidth(c.ctx, float(w));
    CGRef<CGLayerRef> stillThere(FindCachedGradient(KeyOfWidth(1)));
    EXPECT_TRUE(stillThere) << "16 distinct gradients fit";
    DrawOfWidth(c.ctx, 1); // a hit: does not protect it
    DrawOfWidth(c.ctx, 17);
    CGRef<CGLayerRef> replaced(FindCachedGradient(KeyOfWidth(1)));
    EXPECT_FALSE(replaced) << "the seventeenth replaces the first stored";
    CGRef<CGLayerRef> second(FindCachedGradient(KeyOfWidth(2)));
    EXPECT_TRUE(second);
    DrawOfWidth(c.ctx, 18);
    CGRef<CGLayerRef> secondGone(FindCachedGradient(KeyOfWidth(2)));
    EXPECT_FALSE(secondGone) << "then the second";
    GradientKey otherAlpha = KeyOfWidth(3);
    otherAlpha.alpha2 = 0.5f;
    CGRef<CGLayerRef> none(FindCachedGradient(otherAlpha));
    EXPECT_FALSE(none);
    FlushGradientCache();
    CGRef<CGLayerRef> flushed(FindCachedGradient(KeyOfWidth(3)));
    EXPECT_FALSE(flushed);
}

TEST(Gradients, DerivedFillsAndDegenerateSizes) {
    PXTestCanvas frame(20, 20);
    FrameRoundedRectGradient(frame.ctx, CGRectMake(0, 0, 20, 20), 2, 4, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(frame.Alpha(4, 4), 0) << "square inner corner\n" << frame.Picture();
    EXPECT_EQ(frame.Alpha(3, 3), 255) << frame.Picture();
    EXPECT_LT(frame.Alpha(0, 0), 128) << "rounded outer corner\n" << frame.Picture();

    PXTestCanvas capsule(20, 40);
    FillCapsuleGradient(capsule.ctx, CGRectMake(0, 0, 20, 40), 0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(capsule.Alpha(10, 20), 255);
    // Lighter at the top than at the bottom.
    EXPECT_GT(capsule.Blue(10, 30), capsule.Blue(10, 10));

    PXTestCanvas rounded(20, 20);
    for (CGRect bad : {CGRectMake(0, 0, 0, 10), CGRectMake(0, 0, 10, -4)}) {
        FillRoundedRectGradient(rounded.ctx, bad, 3, 1, 0, 0);
        DrawCachedGradient(rounded.ctx, bad, kRed, kGreen, kBlue, 0, 0, 0, 0, 1, 1, 1);
    }
    EXPECT_EQ(rounded.Painted(0, 0, 20, 20), 0);
    CGContextSetRGBFillColor(rounded.ctx, 0, 0, 1, 1);
    CGContextFillRect(rounded.ctx, CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(rounded.Painted(0, 0, 20, 20), 400) << "the context still draws";
}

TEST(Gradients, ColourPickerLightness) {
    struct Case {
        RGBColor rgb;
    };
    for (RGBColor c : {RGBColor{65535, 0, 0}, RGBColor{0x8000, 0x4000, 0x2000},
                       RGBColor{0x1234, 0xFEDC, 0x8888}, RGBColor{0x7777, 0x7777, 0x7777}}) {
        HSLColor hsl;
        RGBColor back;
        RGB2HSL(&c, &hsl);
        HSL2RGB(&hsl, &back);
        EXPECT_NEAR(back.red, c.red, 2);
        EXPECT_NEAR(back.green, c.green, 2);
        EXPECT_NEAR(back.blue, c.blue, 2);
    }
    RGBColor red = {65535, 0, 0};
    HSLColor hsl;
    RGB2HSL(&red, &hsl);
    EXPECT_EQ(hsl.hue, 0);
    EXPECT_EQ(hsl.saturation, 65535);
    EXPECT_EQ(hsl.lightness, 32768);
}

// ---- Unified and metal backgrounds ----

TEST(MetalBackgrounds, UnifiedBandsAndFlatMiddle) {
    struct Probe {
        int y, grey;
    };
    struct Case {
        int height;
        std::initializer_list<Probe> probes;
    };
    const Case cases[] = {
        {40, {{39, 0xC5}, {20, 0x96}, {19, 0x96}, {0, 0x7D}}},
        {157, {{156, 0xC5}, {79, 0x96}, {78, 0x96}, {0, 0x7D}}},
        {300, {{299, 0xC5}, {222, 0x96}, {150, 0x96}, {78, 0x96}, {0, 0x7D}}},
    };
    for (const Case& c : cases) {
        PXTestCanvas canvas(4, c.height);
        DrawUnifiedGradient(canvas.ctx, CGRectMake(0, 0, 4, CGFloat(c.height)), 1, false);
        EXPECT_EQ(canvas.Painted(0, 0, 4, c.height), 4 * c.height) << c.height;
        for (const Probe& p : c.probes)
            EXPECT_NEAR(canvas.Red(1, p.y), p.grey, 3) << "height " << c.height << " row " << p.y;
    }
    PXTestCanvas metal(4, 40), inactive(4, 40);
    DrawMetalBackground(metal.ctx, CGRectMake(0, 0, 4, 40));
    DrawUnifiedGradient(inactive.ctx, CGRectMake(0, 0, 4, 40), 2, false);
    EXPECT_NEAR(metal.Red(1, 39), 0xC5, 3) << "metal is the active unified background";
    EXPECT_NEAR(inactive.Red(1, 39), 0xE8, 3) << "active only for the value 1";
    EXPECT_NEAR(inactive.Red(1, 0), 0xBE, 3);
}

TEST(MetalBackgrounds, RoundedUnifiedTopCornersAndLines) {
    PXTestCanvas c(40, 30);
    DrawUnifiedGradient(c.ctx, CGRectMake(0, 0, 40, 30), 1, true);
    EXPECT_EQ(c.Alpha(0, 29), 0) << "top-left corner cut\n" << c.Picture();
    EXPECT_EQ(c.Alpha(39, 29), 0) << c.Picture();
    EXPECT_EQ(c.Alpha(0, 0), 255) << "bottom corners square\n" << c.Picture();
    EXPECT_GT(c.Red(20, 29), 0xD8) << "white line along the top";
    EXPECT_LT(c.Red(20, 15), c.Red(20, 28));
    EXPECT_LT(c.Red(0, 10), c.Red(1, 10)) << "faint black frame at the side";
}

TEST(MetalBackgrounds, ColouredMetalIsTheMetalRecoloured) {
    ReleaseColouredMetalCache();
    PXTestCanvas opaque(4, 40), faint(4, 40);
    DrawColouredMetalBackground(opaque.ctx, CGRectMake(0, 0, 4, 40), 1, 0, 0, 1);
    // Bottom grey 0x7D x 1.35 = 168; top 0xC5 x 1.35 is capped at 255.
    EXPECT_NEAR(opaque.Red(1, 0), 168, 3);
    EXPECT_EQ(opaque.Red(1, 39), 255);
    EXPECT_EQ(opaque.Green(1, 0), 0);
    // From the cache at another alpha.
    DrawColouredMetalBackground(faint.ctx, CGRectMake(0, 0, 4, 40), 1, 0, 0, 0.5f);
    EXPECT_NEAR(faint.Alpha(1, 0), 128, 1);
    EXPECT_NEAR(faint.Red(1, 0), 84, 2);
    PXTestCanvas blue(4, 40);
    DrawColouredMetalBackground(blue.ctx, CGRectMake(0, 0, 4, 40), 0, 0, 1, 1);
    EXPECT_EQ(blue.Red(1, 0), 0) << "a new colour is made again";
    EXPECT_NEAR(blue.Blue(1, 0), 168, 3);
    DrawColouredMetalBackground(blue.ctx, CGRectMake(0, 0, 0, 40), 0, 0, 1, 1);
    EXPECT_EQ(ReleaseColouredMetalCache(), noErr);
}
