// The desktop's drawn elements (brushes, tabs, buttons, tab panes) as
// images: drawn by the GTK theme on the test display, at the exact size
// asked for, and turned for the side a tab pane is on.
#include "platform/graphics/CGRef.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXAppearanceImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Treats the pixels as 32-bit words in rows exactly one image width long, with alpha in the top
// byte. Nothing checks the range, so x and y must lie inside the image.
UInt32 PixelAt(CGImageRef image, size_t x, size_t y) {
    return static_cast<const UInt32*>(PXCGImageGetPixels(image))[y * CGImageGetWidth(image) + x];
}

// Pixels with some coverage.
size_t CoveredPixels(CGImageRef image) {
    size_t covered = 0;
    for (size_t y = 0; y < CGImageGetHeight(image); ++y)
        for (size_t x = 0; x < CGImageGetWidth(image); ++x)
            covered += (PixelAt(image, x, y) >> 24) != 0;
    return covered;
}

// Compares whole words, so a difference of one step in one channel counts. The loops run over the
// size of a, so b must be at least as wide and as high.
size_t DifferentPixels(CGImageRef a, CGImageRef b) {
    size_t differ = 0;
    for (size_t y = 0; y < CGImageGetHeight(a); ++y)
        for (size_t x = 0; x < CGImageGetWidth(a); ++x)
            differ += PixelAt(a, x, y) != PixelAt(b, x, y);
    return differ;
}

// Gives the largest difference among the four bytes, alpha included: 0xFF102030 against 0xFF0E2033
// gives 3, from the lowest byte. The bytes become int before the subtraction so that it can go
// below zero.
int ChannelDistance(UInt32 a, UInt32 b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// A clear bitmap context of the size, drawn into by draw, as an image.
CGImageRef Drawn(size_t width, size_t height, const std::function<void(CGContextRef)>& draw) {
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                                kCGImageAlphaPremultipliedFirst));
    draw(c);
    // The caller owns the returned image, so the tests put it straight into a CGRef.
    return CGBitmapContextCreateImage(c);
}

const ThemeButtonDrawInfo kActiveOff = {kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone};
const ThemeButtonDrawInfo kActiveOn = {kThemeStateActive, kThemeButtonOn, kThemeAdornmentNone};

class AppearanceImagesTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without a display no drawing
    // is tried.
    void SetUp() override { ASSERT_TRUE(PXTestDisplayIsThere()); }
};

} // namespace

TEST_F(AppearanceImagesTest, EveryElementIsDrawnAtItsSize) {
    struct Case {
        const char* what;
        int width, height;
        std::function<CGImageRef(int, int)> make;
    } cases[] = {
        {"window background brush", 37, 23,
         [](int w, int h) {
             return CreateThemeBrushImage(w, h, 5, 9, kThemeBrushModelessDialogBackgroundActive);
         }},
        {"drag highlight brush", 12, 12,
         [](int w, int h) { return CreateThemeBrushImage(w, h, 0, 0, kThemeBrushDragHilite); }},
        {"front tab on top", 80, 26,
         [](int w, int h) {
             return CreateThemeTabImage(w, h, kThemeTabFront, kThemeTabNorth, nullptr, nullptr);
         }},
        {"back tab on the left", 26, 70,
         [](int w, int h) {
             return CreateThemeTabImage(w, h, kThemeTabNonFront, kThemeTabWest, nullptr, nullptr);
         }},
        {"push button", 90, 30,
         [](int w, int h) {
             return CreateThemeButtonImage(w, h, kThemePushButton, &kActiveOff, &kActiveOff,
                                           nullptr, nullptr, nullptr);
         }},
        {"small bevel button, on", 50, 22,
         [](int w, int h) {
             return CreateThemeButtonImage(w, h, kThemeSmallBevelButton, &kActiveOn, &kActiveOff,
                                           nullptr, nullptr, nullptr);
         }},
        {"check box, on", 16, 16,
         [](int w, int h) {
             return CreateThemeButtonImage(w, h, kThemeCheckBox, &kActiveOn, &kActiveOn, nullptr,
                                           nullptr, nullptr);
         }},
        {"tab pane, inactive", 64, 40,
         [](int w, int h) { return CreateThemeTabPaneImage(w, h, kThemeStateInactive); }},
    };
    for (const Case& c : cases) {
        // The maker hands over an owned image, which the CGRef takes for this turn of the loop.
        CGRef<CGImageRef> image(c.make(c.width, c.height));
        // A missing image ends the whole test here, because the checks below read from it. The
        // size and coverage checks let the remaining cases go on.
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(CGImageGetWidth(image), size_t(c.width)) << c.what;
        EXPECT_EQ(CGImageGetHeight(image), size_t(c.height)) << c.what;
        // The bar is a quarter of the area, not all of it: the 90 x 30 push button needs more than
        // 675 covered pixels, the 16 x 16 check box more than 64.
        EXPECT_GT(CoveredPixels(image), size_t(c.width * c.height / 4)) << c.what;
    }
}

TEST_F(AppearanceImagesTest, ElementsLookDifferent) {
    CGRef<CGImageRef> button(CreateThemeButtonImage(60, 30, kThemePushButton, &kActiveOff,
                                                    &kActiveOff, nullptr, nullptr, nullptr));
    // Differs from the button above in the value of the first draw info alone, so a difference
    // between the two pictures comes from that argument.
    CGRef<CGImageRef> pressed(CreateThemeButtonImage(60, 30, kThemePushButton, &kActiveOn,
                                                     &kActiveOff, nullptr, nullptr, nullptr));
    CGRef<CGImageRef> pane(CreateThemeTabPaneImage(60, 30, kThemeStateActive));
    CGRef<CGImageRef> brush(
        CreateThemeBrushImage(60, 30, 0, 0, kThemeBrushModelessDialogBackgroundActive));
    // DifferentPixels reads both of its images without a null check, so all four must exist, and
    // they share the size 60 x 30 for the same reason.
    ASSERT_TRUE(button && pressed && pane && brush);
    // More than 60 differing pixels is more than one full row of these images.
    EXPECT_GT(DifferentPixels(button, pane), size_t(60));
    EXPECT_GT(DifferentPixels(button, pressed), size_t(60));
    // The pane has a frame the plain background lacks.
    EXPECT_GT(DifferentPixels(pane, brush), size_t(30));
}

TEST_F(AppearanceImagesTest, WhatCannotBeDrawnGivesNoImage) {
    EXPECT_FALSE(CGRef<CGImageRef>(CreateThemeBrushImage(10, 10, 0, 0, 999)));
    // Zero, negative and far too large sides each give null, with the other side valid, so the bad
    // side alone decides.
    EXPECT_FALSE(CGRef<CGImageRef>(CreateThemeTabPaneImage(0, 10, kThemeStateActive)));
    EXPECT_FALSE(CGRef<CGImageRef>(CreateThemeTabPaneImage(10, -3, kThemeStateActive)));
    EXPECT_FALSE(CGRef<CGImageRef>(CreateThemeTabPaneImage(100000, 10, kThemeStateActive)));
    // The missing draw infos are what rules this one out: null callbacks and null data are
    // accepted in the tests above.
    EXPECT_FALSE(CGRef<CGImageRef>(CreateThemeButtonImage(10, 10, kThemePushButton, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr)));
}

TEST_F(AppearanceImagesTest, ProceduresDrawOverTheirElement) {
    // The callbacks capture nothing and reach this record through the user data pointer, so it
    // must outlive the call that draws the button.
    struct Seen {
        std::vector<Rect> erased, labelled;
    } seen;
    ThemeEraseUPP erase = [](const Rect* bounds, URefCon data, SInt16 depth, Boolean colour) {
        EXPECT_EQ(depth, 32);
        EXPECT_TRUE(colour);
        static_cast<Seen*>(data)->erased.push_back(*bounds);
    };
    ThemeButtonDrawUPP label = [](const Rect* bounds, ThemeButtonKind kind,
                                  const ThemeButtonDrawInfo* info, URefCon data, SInt16, Boolean) {
        EXPECT_EQ(kind, kThemeSmallBevelButton);
        // The button is made with kActiveOn first and kActiveOff second, so this shows that the
        // label callback is handed the first of the two infos.
        EXPECT_EQ(info->value, kThemeButtonOn);
        static_cast<Seen*>(data)->labelled.push_back(*bounds);
    };
    CGRef<CGImageRef> button(CreateThemeButtonImage(40, 20, kThemeSmallBevelButton, &kActiveOn,
                                                    &kActiveOff, erase, label, &seen));
    ASSERT_TRUE(button);
    // Each callback must run exactly once. These checks are fatal because the lines below index
    // the first entry.
    ASSERT_EQ(seen.erased.size(), 1u);
    ASSERT_EQ(seen.labelled.size(), 1u);
    // Compares the extent and not the corners, so the label's rectangle must be as large as the
    // button but may start anywhere.
    EXPECT_EQ(seen.labelled[0].right - seen.labelled[0].left, 40);
    EXPECT_EQ(seen.labelled[0].bottom - seen.labelled[0].top, 20);

    int tabs = 0;
    // Here the user data is the plain counter, so the cast must match the &tabs passed below.
    ThemeTabTitleDrawUPP title = [](const Rect*, ThemeTabStyle style, ThemeTabDirection direction,
                                    SInt16, Boolean, URefCon data) {
        EXPECT_EQ(style, kThemeTabFront);
        EXPECT_EQ(direction, kThemeTabSouth);
        ++*static_cast<int*>(data);
    };
    CGRef<CGImageRef> tab(
        CreateThemeTabImage(50, 24, kThemeTabFront, kThemeTabSouth, title, &tabs));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tabs, 1);
}

TEST_F(AppearanceImagesTest, ABrushFillsOnlyItsRectangle) {
    CGRef<CGImageRef> image(Drawn(40, 40, [](CGContextRef c) {
        // The filled square runs from 10 to 30 on a side of 40, centred, so the samples below hold
        // whether y counts up or down.
        DrawThemeBrushInRect(c, CGRectMake(10, 10, 20, 20), CGRectMake(0, 0, 40, 40),
                             kThemeBrushModelessDialogBackgroundActive);
    }));
    // The colour belongs to the theme, so only full alpha is asked for inside the square. Outside,
    // the whole word must still be 0, as in an untouched context.
    EXPECT_EQ(PixelAt(image, 20, 20) >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(image, 5, 5), 0u);
    EXPECT_EQ(PixelAt(image, 35, 35), 0u);
}

TEST_F(AppearanceImagesTest, TabPanesTurnWithTheirSide) {
    // A tall pane drawn a quarter turn round is the wide pane turned.
    CGRef<CGImageRef> wide(Drawn(48, 16, [](CGContextRef c) {
        DrawRotatedThemeTabPane(c, CGRectMake(0, 0, 48, 16), 0, kThemeStateActive);
    }));
    // Rotation 2 turns the pane anticlockwise: its top-left pixel (0, 0) lands at (0, 47) and its
    // top edge becomes the left edge. Rotation 3 turns it clockwise: (0, 0) lands at (15, 0) and
    // the top edge becomes the right edge.
    struct Case {
        int rotation;
        // Where the wide pane's pixel (x, y) lands in the tall one, rows from the top.
        std::function<std::pair<size_t, size_t>(size_t, size_t)> to;
    } cases[] = {
        {2, [](size_t x, size_t y) { return std::make_pair(y, 47 - x); }},
        {3, [](size_t x, size_t y) { return std::make_pair(15 - y, x); }},
    };
    for (const Case& c : cases) {
        CGRef<CGImageRef> tall(Drawn(16, 48, [&](CGContextRef ctx) {
            DrawRotatedThemeTabPane(ctx, CGRectMake(0, 0, 16, 48), c.rotation, kThemeStateActive);
        }));
        int worst = 0;
        // Walks the wide pane's 768 pixels. Each mapping sends them to 768 different places, so
        // the whole tall pane is compared.
        for (size_t y = 0; y < 16; ++y)
            for (size_t x = 0; x < 48; ++x) {
                auto [tx, ty] = c.to(x, y);
                worst =
                    std::max(worst, ChannelDistance(PixelAt(wide, x, y), PixelAt(tall, tx, ty)));
            }
        EXPECT_LE(worst, 2) << "rotation " << c.rotation;
        // Two blank images would also match perfectly, so more than half of the 768 pixels must be
        // covered as well.
        EXPECT_GT(CoveredPixels(tall), size_t(16 * 48 / 2)) << "rotation " << c.rotation;
    }
    // A half turn keeps the size; an unknown rotation draws nothing.
    CGRef<CGImageRef> half(Drawn(48, 16, [](CGContextRef c) {
        DrawRotatedThemeTabPane(c, CGRectMake(0, 0, 48, 16), 1, kThemeStateActive);
    }));
    // Half a turn sends (x, y) to (47 - x, 15 - y), so the first pixel is held against the wide
    // pane's last one.
    EXPECT_LE(ChannelDistance(PixelAt(half, 0, 0), PixelAt(wide, 47, 15)), 2);
    // These are the values just outside the rotations 0 to 3 drawn above.
    for (int rotation : {4, -1}) {
        CGRef<CGImageRef> none(Drawn(48, 16, [rotation](CGContextRef c) {
            DrawRotatedThemeTabPane(c, CGRectMake(0, 0, 48, 16), rotation, kThemeStateActive);
        }));
        EXPECT_EQ(CoveredPixels(none), 0u) << rotation;
    }
}
