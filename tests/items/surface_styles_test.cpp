// Surface styles drawn into small canvases: every style plain and
// highlighted against a golden picture, the looks that relate styles to one
// another, translucent panes that let the background through, textures
// ignored by the desktop-drawn styles and continuing across neighbours.
#include "../theme/golden.h"
#include "items/PXSurfaceStyles.h"
#include "platform/graphics_pixels.h"
#include "settings/PXColourSets.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXBitmapEffects.h"

#include <gtest/gtest.h>

namespace {

// Each test draws through one helper with fixed colours into offscreen canvases, then judges the
// pixels: against a stored golden picture, against a second canvas drawn another way, or against
// expected channel values. The fixture loads the default textures before each test and disposes of
// them afterwards, so every test starts from a fresh load. Comparisons between canvases allow a
// difference of 1 to absorb rounding.
constexpr int kCell = 24;
const RGBColor kHighlight = {0xF000, 0xC000, 0x8000};
const RGBColor kMain = {0x8000, 0x5000, 0x2000};
const RGBColor kShadow = {0x3000, 0x1800, 0x0800};

void Draw(PXTestCanvas& c, CGRect r, UInt8 style, bool hl, UInt8 texture = 0, UInt8 mode = 0,
          bool noButton = false, float alpha = 1.0f) {
    // The window is the whole canvas, whichever cell r covers, so separate calls on one canvas all
    // pass the same window.
    CGRect window = CGRectMake(0, 0, c.width, c.height);
    DrawStyledRect(alpha, c.ctx, r, style, kHighlight, kMain, kShadow, kMain, hl, noButton, texture,
                   mode, window);
}

// Walks a's width and height only, so b must be at least as large; the callers pass canvases of
// equal size.
int DifferingPixels(const PXTestCanvas& a, const PXTestCanvas& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            n += !PixelsClose(a.At(x, y), b.At(x, y), 1);
    return n;
}

class SurfaceStyles : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs, so the textures
        // are disposed of even after a failed load.
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(LoadDefaultTextures(), noErr);
    }
    void TearDown() override { DisposeTextures(); }
};

TEST_F(SurfaceStyles, EveryStylePlainAndHighlighted) {
    // One column per style, plain in row 0 and highlighted in row 1: style 2 highlighted starts at
    // x 48, y 24. A new style widens the canvas, so the golden picture has to be made again.
    PXTestCanvas c(kSlotStyleCount * kCell, 2 * kCell);
    for (UInt8 style = 0; style < kSlotStyleCount; ++style)
        for (int hl = 0; hl < 2; ++hl)
            Draw(c, CGRectMake(style * kCell, hl * kCell, kCell, kCell), style, hl);
    ExpectMatchesGolden(c, "surface-styles", 4);
}

TEST_F(SurfaceStyles, StylesThatShareALook) {
    CGRect r = CGRectMake(0, 0, kCell, kCell);
    struct Case {
        const char* what;
        UInt8 style;
        bool hl;
        UInt8 sameAsStyle;
        bool sameAsHl;
    } cases[] = {
        {"highlighted flat is normal", kStyleFlat, true, kStyleNormal, true},
        {"plain inverted is highlighted normal", kStyleInverted, false, kStyleNormal, true},
        {"an unknown index fills with the main colour", 200, false, kStyleFlat, false},
        {"no-button round bevel is the brush", kStyleRoundBevelButton, false,
         kStyleWindowBackground, false},
    };
    for (const Case& k : cases) {
        PXTestCanvas a(kCell, kCell), b(kCell, kCell);
        // Both sides pass noButton as true, because the round bevel case matches the brush only
        // without its button.
        Draw(a, r, k.style, k.hl, 0, 0, true);
        Draw(b, r, k.sameAsStyle, k.sameAsHl, 0, 0, true);
        EXPECT_EQ(DifferingPixels(a, b), 0) << k.what;
    }
    PXTestCanvas plain(kCell, kCell), button(kCell, kCell);
    Draw(plain, r, kStyleRoundBevelButton, false, 0, 0, true);
    Draw(button, r, kStyleRoundBevelButton, false);
    EXPECT_GT(DifferingPixels(plain, button), 0) << "the button shows without the no-button flag";
}

TEST_F(SurfaceStyles, TranslucentPanesReplaceWhatLiesBehind) {
    for (UInt8 style : {kStyleTranslucentBlack, kStyleTranslucentWhite}) {
        PXTestCanvas c(kCell, kCell);
        CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
        CGContextFillRect(c.ctx, CGRectMake(0, 0, kCell, kCell));
        Draw(c, CGRectMake(0, 0, kCell, kCell), style, false);
        // Pane and backdrop must not blend: opaque red under ordinary compositing would keep alpha
        // at 255 and leave about 255 - 168 = 87 of red. Colours are stored multiplied by alpha, so
        // white reads 168 and black 0.
        EXPECT_NEAR(c.Alpha(5, 5), 168, 1) << int(style);
        int grey = style == kStyleTranslucentBlack ? 0 : 168;
        EXPECT_NEAR(c.Red(5, 5), grey, 1) << "no red left behind the pane";
        EXPECT_NEAR(c.Green(5, 5), grey, 1);
    }
}

TEST_F(SurfaceStyles, TexturesOnlyOnTheStylesThatTakeThem) {
    CGRect r = CGRectMake(0, 0, kCell, kCell);
    for (UInt8 style = 0; style < kSlotStyleCount; ++style) {
        PXTestCanvas plain(kCell, kCell), textured(kCell, kCell);
        Draw(plain, r, style, false);
        // Only the texture arguments differ from the plain drawing, so any differing pixel comes
        // from the texture. StyleIgnoresTexture and the drawing code must agree for each style.
        Draw(textured, r, style, false, 3, kTextureModeBlend);
        if (StyleIgnoresTexture(style))
            EXPECT_EQ(DifferingPixels(plain, textured), 0) << int(style);
        else
            EXPECT_GT(DifferingPixels(plain, textured), 0) << int(style);
    }
}

TEST_F(SurfaceStyles, TexturesContinueAcrossNeighbours) {
    PXTestCanvas whole(2 * kCell, kCell), halves(2 * kCell, kCell);
    Draw(whole, CGRectMake(0, 0, 2 * kCell, kCell), kStyleFlat, false, 5, kTextureModeBlend);
    Draw(halves, CGRectMake(0, 0, kCell, kCell), kStyleFlat, false, 5, kTextureModeBlend);
    // The right half starts at x 24. A pattern anchored to each rectangle would start over there
    // and could differ from the single wide drawing.
    Draw(halves, CGRectMake(kCell, 0, kCell, kCell), kStyleFlat, false, 5, kTextureModeBlend);
    EXPECT_EQ(DifferingPixels(whole, halves), 0);
}

TEST_F(SurfaceStyles, TranslucentRoundedShapesCompositeOnce) {
    // At alpha one half the overlapping shapes of the rounded style must not
    // add up: every covered pixel carries the caller's alpha once.
    PXTestCanvas c(kCell, kCell);
    // The context's alpha and the argument are both one half, yet the result must be 128:
    // multiplying them would give about 64, and two overlapping half-opaque shapes about 191.
    CGContextSetAlpha(c.ctx, 0.5);
    Draw(c, CGRectMake(0, 0, kCell, kCell), kStyleRounded, false, 0, 0, false, 0.5f);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            ASSERT_NEAR(c.Alpha(x, y), 128, 1) << x << "," << y << "\n" << c.Picture();
}

} // namespace
