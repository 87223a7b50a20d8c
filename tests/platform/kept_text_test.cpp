// Text kept as pictures: laid down from a kept picture, a line gives the
// pixels drawing its glyphs gives, over opaque and translucent backgrounds,
// at whole and part-pixel places, in translucent colours; a line drawn once
// and colour-fringed text are never kept; and what is kept stays within its
// bound.
#include "graphics_pixels.h"
#include "platform/cf/CFRef.h"
#include "platform/text/ThemeText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Each canvas in these tests has this size, and Differing scans just this area. The 140 by 18 box
// of DrawLine fits in it wherever no scale is set: placed at 10.75, 5.5 it ends at 150.75, 23.5.
constexpr int kWidth = 160, kHeight = 30;

// Stripes of colour, the lower half translucent, as a dock's window holds
// under its names.
void PaintBackground(PXTestCanvas& canvas) {
    // Forty stripes, each four units wide, with shade running from 0 to 156/160 = 0.975. The
    // halves meet at y = 15, which the text boxes at y = 5.5 to 6.25 straddle, so one line is
    // tested over both kinds of background.
    for (int x = 0; x < kWidth; x += 4) {
        const CGFloat shade = CGFloat(x) / kWidth;
        CGContextSetRGBFillColor(canvas.ctx, shade, 1 - shade, 0.5, 1);
        CGContextFillRect(canvas.ctx, CGRectMake(x, kHeight / 2, 4, kHeight - kHeight / 2));
        CGContextSetRGBFillColor(canvas.ctx, shade * 0.5, 0.2, 1 - shade, 0.4);
        CGContextFillRect(canvas.ctx, CGRectMake(x, 0, 4, kHeight / 2));
    }
}

void DrawLine(PXTestCanvas& canvas, CFStringRef text, CGPoint at, const CGFloat* rgba,
              bool smooth) {
    // Colour and smoothing travel in the context, as the draw call takes neither, so both are set
    // anew for each line.
    CGContextSetRGBFillColor(canvas.ctx, rgba[0], rgba[1], rgba[2], rgba[3]);
    CGContextSetShouldSmoothFonts(canvas.ctx, smooth);
    HIThemeTextInfo info;
    const HIRect box = {at, {140, 18}};
    EXPECT_EQ(HIThemeDrawTextBox(text, &box, &info, canvas.ctx, kHIThemeOrientationNormal), noErr);
}

int Differing(const PXTestCanvas& a, const PXTestCanvas& b) {
    int n = 0;
    // Each comparison adds 0 or 1, with no tolerance: a result of 0 means that the canvases are
    // equal in every pixel.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

class KeptText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        // Starts from nothing kept, so that a picture left by an earlier test cannot turn an
        // expected miss into a hit.
        PXFlushKeptText();
    }
    void TearDown() override { PXFlushKeptText(); }
};

TEST_F(KeptText, PicturesLayDownTheGlyphsOwnPixels) {
    const CFStringRef texts[] = {CFSTR("Text Editor"), CFSTR("AVAWAY ffi fj Tj"),
                                 CFSTR("\u00C5ngstr\u00F6m \u00FCber g|y_q")};
    const CGPoint places[] = {{3, 6}, {3.5, 6.25}, {10.75, 5.5}};
    const CGFloat colours[][4] = {{0, 0, 0, 1}, {1, 1, 1, 0.5}, {0.8, 0.1, 0.3, 0.8}};
    for (int t = 0; t < 3; ++t)
        for (const CGPoint& at : places)
            for (const CGFloat* rgba : colours) {
                const CFStringRef text = texts[t];
                SCOPED_TRACE("text " + std::to_string(t) + " at " + std::to_string(at.x) + "," +
                             std::to_string(at.y) + " alpha " + std::to_string(rgba[3]));
                // direct is drawn outside any scope and is the reference; the other three are
                // drawn inside one, in the order first, made, kept.
                PXTestCanvas direct(kWidth, kHeight), first(kWidth, kHeight), made(kWidth, kHeight),
                    kept(kWidth, kHeight);
                for (PXTestCanvas* c : {&direct, &first, &made, &kept})
                    PaintBackground(*c);
                DrawLine(direct, text, at, rgba, false);
                // made still holds the bare background here. Without this check, text that drew
                // nothing would pass all the comparisons below.
                ASSERT_GT(Differing(direct, made), 10) << "the text draws nothing";
                // The counts run on through all 27 combinations, so only differences from this
                // point are compared.
                const PXKeptTextCounts before = PXGetKeptTextCounts();
                {
                    const PXKeptTextScope scope;
                    DrawLine(first, text, at, rgba, false);
                    EXPECT_EQ(PXGetKeptTextCounts().pictures, before.pictures)
                        << "a line drawn once is not kept";
                    DrawLine(made, text, at, rgba, false);
                    DrawLine(kept, text, at, rgba, false);
                }
                const PXKeptTextCounts after = PXGetKeptTextCounts();
                // Three drawings in the scope must give one miss and one hit: one of them counts
                // as neither.
                EXPECT_EQ(after.misses - before.misses, 1u);
                EXPECT_EQ(after.hits - before.hits, 1u);
                EXPECT_EQ(Differing(direct, first), 0) << first.Picture();
                EXPECT_EQ(Differing(direct, made), 0) << made.Picture();
                EXPECT_EQ(Differing(direct, kept), 0) << kept.Picture();
            }
}

TEST_F(KeptText, ColourFringedAndTurnedTextIsDrawnDirectly) {
    const CGFloat black[] = {0, 0, 0, 1};
    PXTestCanvas direct(kWidth, kHeight), scoped(kWidth, kHeight), turned(kWidth, kHeight);
    DrawLine(direct, CFSTR("Fringed"), {2, 6}, black, true);
    const PXKeptTextCounts before = PXGetKeptTextCounts();
    // Stays open to the end of the test, so the counts below are read with keeping still switched
    // on.
    const PXKeptTextScope scope;
    DrawLine(scoped, CFSTR("Fringed"), {2, 6}, black, true);
    CGContextScaleCTM(turned.ctx, 1.5, 1.5);
    DrawLine(turned, CFSTR("Scaled"), {2, 2}, black, false);
    const PXKeptTextCounts counts = PXGetKeptTextCounts();
    // The sum is compared, so a lookup of either line would show whether it found a picture or
    // not.
    EXPECT_EQ(counts.misses + counts.hits, before.misses + before.hits);
    EXPECT_EQ(counts.pictures, 0u);
    EXPECT_EQ(Differing(direct, scoped), 0);
}

TEST_F(KeptText, WhatIsKeptStaysWithinItsBound) {
    // Two checks hang on this figure: the bytes kept may never pass 2 MiB, and must end above 1
    // MiB. A change of the limit in the code under test has to be matched here.
    constexpr size_t kBound = 2 * 1024 * 1024;
    constexpr int kLines = 4000;
    const CGFloat black[] = {0, 0, 0, 1};
    PXTestCanvas canvas(kWidth, kHeight);
    const UInt32 misses = PXGetKeptTextCounts().misses;
    const PXKeptTextScope scope;
    size_t largest = 0;
    for (int i = 0; i < kLines; ++i) {
        CFRef<CFStringRef> text(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Application number %d"), i));
        // The second drawing is needed: a line drawn once is not kept, and nothing would fill up.
        for (int twice = 0; twice < 2; ++twice)
            DrawLine(canvas, text, {2, 6}, black, false);
        // Read after each line, so that passing the bound for a while shows too, not just the
        // final state.
        largest = std::max(largest, PXGetKeptTextCounts().bytes);
    }
    const PXKeptTextCounts counts = PXGetKeptTextCounts();
    EXPECT_EQ(counts.misses - misses, UInt32(kLines));
    EXPECT_LE(largest, kBound);
    EXPECT_GT(counts.bytes, kBound / 2) << "older pictures make room for newer ones";
    EXPECT_LT(counts.pictures, UInt32(kLines));
    PXFlushKeptText();
    EXPECT_EQ(PXGetKeptTextCounts().bytes, 0u);
    EXPECT_EQ(PXGetKeptTextCounts().pictures, 0u);
}

} // namespace
