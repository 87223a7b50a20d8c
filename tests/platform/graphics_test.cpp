// The Core Graphics-style context: coordinates, colours, state, clipping,
// images, masks, gradients, shadows, layers, bitmap formats and the guards
// that keep a context usable after degenerate input; region arithmetic and
// the PNG pictures of offscreen worlds.
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/KnownOpaque.h"
#include "platform/graphics/Offscreen.h"
#include "platform/graphics/PixelAlignment.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics/RowRuns.h"
#include "platform/graphics_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Pixels as PXTestCanvas::At returns them: alpha in the top byte, then red, green and blue,
// already multiplied by alpha.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

// With y pointing up, the fill at y 0 is the bottom row and the one at y 1 the top. The image is
// made before the canvas is destroyed and outlives it; the caller releases it.
CGImageRef TwoRowImage() {
    // 2 x 2: top row red, bottom row blue (as the eye sees it).
    PXTestCanvas c(2, 2);
    CGContextSetRGBFillColor(c.ctx, 0, 0, 1, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 2, 1));
    CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 1, 2, 1));
    return CGBitmapContextCreateImage(c.ctx);
}

} // namespace

// Plain arithmetic on rectangles and transforms, without a context. The cases sit on the edges:
// rectangles that miss each other, insets that use up the width, negative sizes and points on a
// border.
TEST(GraphicsGeometry, RectangleOperations) {
    // The first rectangle ends at 5 and the second starts at 6, so nothing is shared and the
    // result is the null rectangle, not an empty one at some position.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(6, 6, 1, 1))));
    EXPECT_TRUE(
        CGRectEqualToRect(CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(3, 3, 5, 5)),
                          CGRectMake(3, 3, 2, 2)));
    // Taking 3 from both sides of a width of 4 leaves -2, which gives the null rectangle. A
    // negative inset, as in the next check, grows the rectangle instead.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
    EXPECT_TRUE(
        CGRectEqualToRect(CGRectInset(CGRectMake(0, 0, 4, 4), -1, -1), CGRectMake(-1, -1, 6, 6)));
    EXPECT_TRUE(
        CGRectEqualToRect(CGRectUnion(CGRectNull, CGRectMake(1, 2, 3, 4)), CGRectMake(1, 2, 3, 4)));
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(0, 0)));
    // The low edges belong to a rectangle and the high edges do not, so x 2 is outside a width of
    // 2 that starts at 0.
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(2, 1)));
    // A width of -3 from x 5 covers 2 to 5. The maximum is therefore 5, not the 2 that adding
    // origin and width would give.
    EXPECT_EQ(CGRectGetMaxX(CGRectMake(5, 0, -3, 1)), 5);
    // The scale is applied to the point first and the translation after it: 1 * 2 + 10 = 12 and 1
    // * 3 + 20 = 23. The other order would give 22 and 63.
    CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(10, 20), 2, 3);
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 23);
    CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
    // The inverse divides by 3, which is not exact in floating point, hence a tolerance here and
    // exact values above.
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
}

TEST(GraphicsContext, OriginIsBottomLeftAndRowZeroIsTop) {
    PXTestCanvas c(4, 4);
    CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 1, 1));
    auto* rows = static_cast<const uint32_t*>(CGBitmapContextGetData(c.ctx));
    // Counting four pixels to a row relies on rows without padding, which holds for this canvas
    // when a row is 16 bytes.
    EXPECT_EQ(rows[3 * 4 + 0], kRed); // the last memory row is the bottom
    EXPECT_EQ(rows[0], kClear);
}

// Each case sets up a fresh canvas inside a saved state, fills it and compares one pixel. It then
// restores the state and draws again, which shows that the setup did no lasting harm to the
// context.
TEST(GraphicsContext, FillsInTheStateTheyAreGiven) {
    struct Case {
        const char* name;
        std::function<void(CGContextRef)> setup;
        uint32_t expect;
    };
    const Case cases[] = {
        {"opaque red", [](CGContextRef c) { CGContextSetRGBFillColor(c, 1, 0, 0, 1); }, kRed},
        {"half red is premultiplied",
         [](CGContextRef c) { CGContextSetRGBFillColor(c, 1, 0, 0, 0.5); }, 0x80800000},
        {"global alpha multiplies",
         [](CGContextRef c) {
             // The fill's own alpha of 1 times the global 0.5 gives alpha 0x80, and the blue is
             // multiplied down to 0x80 with it.
             CGContextSetRGBFillColor(c, 0, 0, 1, 1);
             CGContextSetAlpha(c, 0.5);
         },
         0x80000080},
        {"alpha is limited to 1",
         [](CGContextRef c) {
             CGContextSetGrayFillColor(c, 1, 1);
             CGContextSetAlpha(c, 7);
         },
         0xFFFFFFFF},
        {"colour from an object",
         [](CGContextRef c) {
             CGColorRef col = CGColorCreateGenericRGB(0, 0, 1, 1);
             CGContextSetFillColorWithColor(c, col);
             // The colour is released before the fill takes place, so the context may not depend
             // on the caller's reference.
             CGColorRelease(col);
         },
         kBlue},
        {"zero scale draws nothing and keeps the context",
         [](CGContextRef c) {
             CGContextSetRGBFillColor(c, 1, 0, 0, 1);
             // A zero scale has no inverse. Cairo keeps an error once it has one, so handing it
             // such a matrix would leave the context dead for later drawing too.
             CGContextScaleCTM(c, 0, 0);
         },
         kClear},
        {"flat transform keeps the context",
         [](CGContextRef c) {
             CGContextSetRGBFillColor(c, 1, 0, 0, 1);
             // No entry is zero, but the determinant is 1 * 1 - 1 * 1 = 0: the matrix presses the
             // plane onto a line. A guard that looked for zero scales alone would miss it.
             CGContextConcatCTM(c, CGAffineTransformMake(1, 1, 1, 1, 0, 0));
         },
         kClear},
    };
    for (const Case& k : cases) {
        PXTestCanvas c(4, 4);
        // The restore after the comparison needs this saved state to bring back a usable transform
        // and the default alpha.
        CGContextSaveGState(c.ctx);
        k.setup(c.ctx);
        CGContextFillRect(c.ctx, CGRectMake(0, 0, 4, 4));
        uint32_t got = c.At(1, 1);
        // One level of difference is allowed because half of 255 is 127.5, which may come out as
        // 127 or 128.
        EXPECT_LE(std::abs(int(got >> 24) - int(k.expect >> 24)), 1) << k.name << " " << Hex(got);
        EXPECT_LE(std::abs(int(got & 255) - int(k.expect & 255)), 1) << k.name << " " << Hex(got);
        EXPECT_LE(std::abs(int((got >> 16) & 255) - int((k.expect >> 16) & 255)), 1)
            << k.name << " " << Hex(got);
        // After restoring, the context draws normally again.
        CGContextRestoreGState(c.ctx);
        // Green is used by none of the cases, so this pixel can come only from the drawing after
        // the restore.
        CGContextSetRGBFillColor(c.ctx, 0, 1, 0, 1);
        CGContextFillRect(c.ctx, CGRectMake(3, 3, 1, 1));
        EXPECT_EQ(c.At(3, 3), 0xFF00FF00u) << k.name;
    }
}

TEST(GraphicsContext, ClipsAndStateAreSavedAndRestored) {
    PXTestCanvas c(6, 6);
    CGContextRestoreGState(c.ctx); // unbalanced: ignored
    CGContextSaveGState(c.ctx);
    CGContextClipToRect(c.ctx, CGRectMake(0, 0, 3, 3));
    // The colour is set after the save, so the restore takes it away together with the clip.
    CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 6, 6));
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(3, 3), kClear);
    // The box is reported in the caller's y-up coordinates, the same ones the clip was given in.
    CGRect box = CGContextGetClipBoundingBox(c.ctx);
    EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(0, 0, 3, 3)));
    CGContextRestoreGState(c.ctx);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 6, 6)); // black again, no clip
    EXPECT_EQ(c.At(5, 5), 0xFF000000u);
}

// Two overlapping squares at half alpha: drawn one by one, the overlap is
// covered twice; inside a transparency layer, the pair is one picture laid
// down once at the alpha the layer began with, and the state inside starts
// afresh and is the caller's again after the end.
TEST(GraphicsContext, TransparencyLayersCompositeTheirDrawingOnce) {
    for (bool layered : {false, true}) {
        PXTestCanvas c(6, 2);
        // Set before the layer begins, this is the alpha the finished layer is laid down with.
        // Without a layer it applies to each of the two fills.
        CGContextSetAlpha(c.ctx, 0.5);
        if (layered)
            CGContextBeginTransparencyLayer(c.ctx, nullptr);
        CGContextSaveGState(c.ctx); // left open: the end closes it
        CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
        CGContextFillRect(c.ctx, CGRectMake(0, 0, 4, 2));
        CGContextFillRect(c.ctx, CGRectMake(2, 0, 4, 2));
        if (layered)
            CGContextEndTransparencyLayer(c.ctx);
        // The squares cover x 0 to 4 and 2 to 6, so x 0 is covered once and x 3 twice.
        const int single = c.Alpha(0, 0), overlap = c.Alpha(3, 0);
        EXPECT_NEAR(single, 128, 1) << layered;
        if (layered)
            EXPECT_EQ(overlap, single);
        else
            EXPECT_NEAR(overlap, 191, 1);
    }
    PXTestCanvas c(2, 2);
    CGContextEndTransparencyLayer(c.ctx); // without a begin: ignored
    CGContextSetAlpha(c.ctx, 0.5);
    CGContextBeginTransparencyLayer(c.ctx, nullptr);
    CGContextRestoreGState(c.ctx); // cannot undo the layer's own start
    // Inside the layer this fill is opaque, and the end lays it down at 0.5. The expected 128
    // shows that the restore above neither ended the layer nor brought the outer alpha into it.
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 2, 2));
    CGContextEndTransparencyLayer(c.ctx);
    EXPECT_NEAR(c.Alpha(0, 0), 128, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 2, 2)); // alpha 0.5 after the end too
    EXPECT_NEAR(c.Alpha(0, 0), 191, 1);
}

TEST(GraphicsContext, EvenOddAndWindingFillRules) {
    for (bool evenOdd : {false, true}) {
        PXTestCanvas c(10, 10);
        CGContextAddRect(c.ctx, CGRectMake(0, 0, 10, 10));
        // The inner square is wound twice. Two is not zero, so the winding rule fills it; two is
        // even, so the even-odd rule leaves a hole. With opposite directions the count would be 0
        // and both rules would leave the hole.
        CGContextAddRect(c.ctx, CGRectMake(3, 3, 4, 4)); // same direction
        if (evenOdd)
            CGContextEOFillPath(c.ctx);
        else
            CGContextFillPath(c.ctx);
        EXPECT_EQ(c.Alpha(5, 5), evenOdd ? 0 : 255);
        EXPECT_EQ(c.Alpha(1, 1), 255);
        EXPECT_TRUE(CGContextIsPathEmpty(c.ctx)); // filling consumes the path
    }
}

TEST(GraphicsContext, ArcsTurnTheWayTheFlagSays) {
    // A quarter arc from 0 to pi/2 counter-clockwise covers the upper right;
    // clockwise it sweeps the other three quarters.
    for (int clockwise : {0, 1}) {
        PXTestCanvas c(20, 20);
        // Starting at the centre joins it to the arc by a straight line, so closing the path makes
        // a pie slice rather than the piece cut off by a chord.
        CGContextMoveToPoint(c.ctx, 10, 10);
        CGContextAddArc(c.ctx, 10, 10, 9, 0, M_PI / 2, clockwise);
        CGContextClosePath(c.ctx);
        CGContextFillPath(c.ctx);
        // The centre of this pixel lies 4.5 right of and 4.5 above the middle, about 6.4 away and
        // so well inside the radius of 9. The pixel at (5, 5) is its mirror image at the lower
        // left.
        EXPECT_EQ(c.Alpha(14, 14), clockwise ? 0 : 255) << clockwise;
        EXPECT_EQ(c.Alpha(5, 5), clockwise ? 255 : 0) << clockwise;
    }
}

TEST(GraphicsContext, TransformsAreReportedWithoutTheFlip) {
    PXTestCanvas c(4, 4);
    // Memory starts with the top row while y points up, so drawing needs a flip somewhere. The
    // reported transform must not show it, or callers that combine it with their own would turn
    // their drawing over.
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(c.ctx)));
    CGContextTranslateCTM(c.ctx, 2, 1);
    // The translation came first, so the scale leaves it at 2, 1. In the other order it would be
    // reported as 4, 2.
    CGContextScaleCTM(c.ctx, 2, 2);
    CGAffineTransform t = CGContextGetCTM(c.ctx);
    EXPECT_NEAR(t.a, 2, 1e-6);
    EXPECT_NEAR(t.d, 2, 1e-6);
    EXPECT_NEAR(t.tx, 2, 1e-6);
    EXPECT_NEAR(t.ty, 1, 1e-6);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 0.5, 0.5)); // lands on (2,1)-(3,2)
    EXPECT_EQ(c.Alpha(2, 1), 255);
    EXPECT_EQ(c.Alpha(1, 1), 0);
}

// Drawing a rectangle's parts one by one lands on the pixels a picture of it
// would only where it sits on whole pixels, unscaled and unturned, and no
// shadow or mask draws the parts apart.
TEST(GraphicsContext, ARectIsOnThePixelGridOnlyUnscaledUnturnedAndWhole) {
    // The rectangle is judged where it lands, not as given: 0.5 moved by 0.5 starts at 1, and y -6
    // to -3 mirrored is 3 to 6. Landing on whole pixels is not enough, though. The doubled
    // rectangle covers 2 to 6 and is still refused, as are the quarter turn and the shadow.
    struct Case {
        const char* what;
        std::function<void(CGContextRef)> state;
        CGRect rect;
        bool onGrid;
    } cases[] = {
        {"whole, as drawn", [](CGContextRef) {}, CGRectMake(1, 2, 5, 3), true},
        {"moved by whole pixels", [](CGContextRef c) { CGContextTranslateCTM(c, 3, -2); },
         CGRectMake(1, 2, 5, 3), true},
        {"a half move made whole", [](CGContextRef c) { CGContextTranslateCTM(c, 0.5, 0); },
         CGRectMake(0.5, 2, 5, 3), true},
        {"mirrored", [](CGContextRef c) { CGContextScaleCTM(c, 1, -1); }, CGRectMake(1, -6, 5, 3),
         true},
        {"half a pixel over", [](CGContextRef) {}, CGRectMake(1.5, 2, 5, 3), false},
        {"a part-pixel size", [](CGContextRef) {}, CGRectMake(1, 2, 5, 3.25), false},
        {"doubled, still whole", [](CGContextRef c) { CGContextScaleCTM(c, 2, 2); },
         CGRectMake(1, 1, 2, 2), false},
        {"turned a quarter", [](CGContextRef c) { CGContextRotateCTM(c, float(M_PI / 2)); },
         CGRectMake(1, -6, 3, 3), false},
        {"casting a shadow", [](CGContextRef c) { CGContextSetShadow(c, CGSizeMake(1, -1), 2); },
         CGRectMake(1, 2, 5, 3), false},
    };
    for (const Case& k : cases) {
        // Nothing is saved or restored in this test, so a fresh canvas keeps one case's transform
        // or shadow out of the next.
        PXTestCanvas c(8, 8);
        k.state(c.ctx);
        EXPECT_EQ(PXCGContextRectOnPixelGrid(c.ctx, k.rect), k.onGrid) << k.what;
    }
}

TEST(GraphicsImages, ImagesAreDrawnUprightAndScaled) {
    CGImageRef img = TwoRowImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(CGImageGetWidth(img), 2u);
    PXTestCanvas c(4, 4);
    // Smoothing would mix red and blue where the two enlarged rows meet, and the exact colours
    // below would not hold.
    CGContextSetInterpolationQuality(c.ctx, kCGInterpolationNone);
    CGContextDrawImage(c.ctx, CGRectMake(0, 0, 4, 4), img);
    EXPECT_EQ(c.At(0, 3), kRed);
    // Each source row becomes two rows of the canvas: red covers y 2 and 3, blue y 0 and 1. This
    // is the lowest red row.
    EXPECT_EQ(c.At(3, 2), kRed);
    EXPECT_EQ(c.At(0, 0), kBlue);
    // A part of the image counts rows from the top.
    CGImageRef top = CGImageCreateWithImageInRect(img, CGRectMake(0, 0, 2, 1));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(CGImageGetHeight(top), 1u);
    // The image's pixels start with its top row, so cutting at y 0 gives the red row, although y 0
    // is the bottom when drawing into a context.
    EXPECT_EQ(static_cast<const uint32_t*>(PXCGImageGetPixels(top))[0], kRed);
    // A part wholly outside the image gives null, not an image without pixels.
    EXPECT_EQ(CGImageCreateWithImageInRect(img, CGRectMake(5, 5, 1, 1)), nullptr);
    // A zero-sized destination draws nothing and breaks nothing.
    CGContextDrawImage(c.ctx, CGRectMake(0, 0, 0, 4), img);
    CGImageRelease(top);
    CGImageRelease(img);
}

// A picture drawn at an alpha is the picture laid down once at that alpha:
// pixel for pixel what a transparency layer begun at the alpha gives, on
// whole pixels (painted at the alpha directly), scaled, or across pixel
// edges.
TEST(GraphicsImages, PicturesAtAnAlphaAreLaidDownOnceAtIt) {
    PXTestCanvas picture(4, 4);
    for (int i = 0; i < 4; ++i) {
        // The columns run from alpha 0.25 and four pixels high to opaque and one pixel high. With
        // clear, translucent and opaque pixels and no symmetry, a flipped or shifted picture would
        // not pass for the right one.
        CGContextSetRGBFillColor(picture.ctx, 0.2 * i, 1 - 0.2 * i, 0.5, 0.25 * (i + 1));
        CGContextFillRect(picture.ctx, CGRectMake(i, 0, 1, 4 - i));
    }
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(picture.ctx));
    ASSERT_TRUE(image);
    // In order: unscaled on whole pixels, doubled on whole pixels, two enlarged ones with edges
    // inside pixels, and one shrunk from 4 x 4 to 1.5 x 3. All of them cover at least part of
    // pixel (3, 4) and none reaches (0, 9), which the last check relies on.
    const CGRect rects[] = {CGRectMake(2, 3, 4, 4), CGRectMake(1, 1, 8, 8),
                            CGRectMake(1.5, 2.25, 6, 5), CGRectMake(0.6, 1.3, 7.7, 6.2),
                            CGRectMake(3.25, 3.5, 1.5, 3)};
    for (const CGRect& rect : rects) {
        // The x origins all differ, so this number is enough to tell which rectangle failed.
        SCOPED_TRACE(rect.origin.x);
        PXTestCanvas direct(10, 10), layered(10, 10);
        for (PXTestCanvas* c : {&direct, &layered}) {
            // A translucent background makes a wrong blend show in the alpha as well as in the
            // colours. The drawing alpha is set after this fill, so that it applies to the picture
            // alone.
            CGContextSetRGBFillColor(c->ctx, 0, 0.6, 0.2, 0.6);
            CGContextFillRect(c->ctx, CGRectMake(0, 0, 10, 10));
            CGContextSetAlpha(c->ctx, 0.37f);
        }
        CGContextDrawImage(direct.ctx, rect, image);
        // The layer is laid down at the 0.37 set above, while the picture is drawn into it at full
        // alpha.
        CGContextBeginTransparencyLayer(layered.ctx, nullptr);
        CGContextDrawImage(layered.ctx, rect, image);
        CGContextEndTransparencyLayer(layered.ctx);
        int differing = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                differing += direct.At(x, y) != layered.At(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_NE(direct.At(3, 4), layered.At(0, 9)); // the picture was drawn
    }
}

// A turned picture at an alpha is painted straight within its outline: the
// same, to within rounding of one level, as a transparency layer gives.
TEST(GraphicsImages, TurnedPicturesAtAnAlphaAreLaidDownOnceAtIt) {
    PXTestCanvas picture(8, 8);
    CGContextSetRGBFillColor(picture.ctx, 0.9, 0.3, 0.1, 1);
    CGContextFillRect(picture.ctx, CGRectMake(0, 0, 8, 8));
    // A half-transparent patch lies over the opaque red, off centre, so the picture has inner
    // edges and looks different after a turn.
    CGContextSetRGBFillColor(picture.ctx, 0.1, 0.2, 0.9, 0.5);
    CGContextFillRect(picture.ctx, CGRectMake(2, 1, 4, 5));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(picture.ctx));
    ASSERT_TRUE(image);
    constexpr int kSide = 16;
    for (CGFloat angle : {0.3, 2.0, -1.1}) {
        SCOPED_TRACE(angle);
        PXTestCanvas direct(kSide, kSide), layered(kSide, kSide);
        for (PXTestCanvas* c : {&direct, &layered}) {
            CGContextSetRGBFillColor(c->ctx, 0, 0.6, 0.2, 0.6);
            CGContextFillRect(c->ctx, CGRectMake(0, 0, kSide, kSide));
            // The calls apply to a point in reverse order: it is turned about the origin, enlarged
            // by 1.3, then moved to the middle of the canvas. The picture is centred on the
            // origin, so it turns on the spot.
            CGContextTranslateCTM(c->ctx, kSide / 2.0, kSide / 2.0);
            CGContextScaleCTM(c->ctx, 1.3, 1.3);
            CGContextRotateCTM(c->ctx, angle);
            CGContextSetAlpha(c->ctx, 0.37f);
        }
        // Half the enlarged side is 4 * 1.3 = 5.2, and the corners are about 7.4 from the middle.
        // That is less than 8, so the picture stays on the canvas at any angle and the canvas
        // corners keep the background.
        const CGRect rect = CGRectMake(-4, -4, 8, 8);
        CGContextDrawImage(direct.ctx, rect, image);
        CGContextBeginTransparencyLayer(layered.ctx, nullptr);
        CGContextDrawImage(layered.ctx, rect, image);
        CGContextEndTransparencyLayer(layered.ctx);
        // The largest difference in a single channel of a single pixel. A sum or an average could
        // hide one bad pixel along the turned edges.
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(int((direct.At(x, y) >> shift) & 255) -
                                                     int((layered.At(x, y) >> shift) & 255)));
        EXPECT_LE(worst, 1);
        EXPECT_NE(direct.At(8, 8), direct.At(0, 0)); // the picture was drawn
    }
}

TEST(GraphicsImages, TiledImagesRepeatUprightOverTheClip) {
    CGImageRef img = TwoRowImage();
    PXTestCanvas c(4, 4);
    CGContextSetInterpolationQuality(c.ctx, kCGInterpolationNone);
    // The rectangle places one tile, and the others continue from it in steps of its size. A 4 x 4
    // canvas takes four tiles, each with blue below red.
    CGContextDrawTiledImage(c.ctx, CGRectMake(0, 0, 2, 2), img);
    EXPECT_EQ(c.At(0, 1), kRed);
    EXPECT_EQ(c.At(0, 0), kBlue);
    EXPECT_EQ(c.At(3, 3), kRed); // the tile above and to the right
    EXPECT_EQ(c.At(2, 2), kBlue);
    CGImageRelease(img);
}

TEST(GraphicsImages, MaskClipsByAlphaOrGrey) {
    // Left half white, right half black, without alpha: a grey-level mask.
    CGContextRef m =
        CGBitmapContextCreate(nullptr, 4, 1, 8, 0, nullptr, kCGImageAlphaNoneSkipFirst);
    // The unpainted right half stays at zero, which is black here. As the format has no alpha, the
    // mask has to be read by its grey level: white lets drawing through and black stops it.
    CGContextSetGrayFillColor(m, 1, 1);
    CGContextFillRect(m, CGRectMake(0, 0, 2, 1));
    CGImageRef mask = CGBitmapContextCreateImage(m);
    // The mask is used after its context is gone, so the image must not depend on the context.
    CGContextRelease(m);
    PXTestCanvas c(4, 4);
    CGContextSaveGState(c.ctx);
    // The mask is 4 x 1 and is stretched over the whole canvas, so its columns decide for all four
    // rows.
    CGContextClipToMask(c.ctx, CGRectMake(0, 0, 4, 4), mask);
    CGContextSetInterpolationQuality(c.ctx, kCGInterpolationNone);
    CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 4, 4));
    CGContextRestoreGState(c.ctx);
    EXPECT_EQ(c.Alpha(0, 2), 255);
    EXPECT_EQ(c.Alpha(3, 2), 0);
    CGContextFillRect(c.ctx, CGRectMake(3, 0, 1, 1)); // mask gone after restore
    EXPECT_EQ(c.Alpha(3, 0), 255);
    CGImageRelease(mask);
}

TEST(GraphicsGradients, LinearGradientEndsAndExtension) {
    // Two colours of four components each: opaque red, then opaque blue. Without locations they
    // are placed at the two ends.
    CGFloat comps[] = {1, 0, 0, 1, 0, 0, 1, 1};
    CGGradientRef g = CGGradientCreateWithColorComponents(nullptr, comps, nullptr, 2);
    struct Case {
        UInt32 options;
        bool before, after;
    } cases[] = {
        {0, false, false},
        {kCGGradientDrawsBeforeStartLocation, true, false},
        {kCGGradientDrawsAfterEndLocation, false, true},
        {kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation, true, true}};
    for (const Case& k : cases) {
        PXTestCanvas c(20, 2);
        CGContextDrawLinearGradient(c.ctx, g, CGPointMake(5, 0), CGPointMake(15, 0), k.options);
        // The gradient runs from x 5 to 15, so x 1 lies before its start and x 18 past its end.
        // Those pixels are painted only when the matching option extends the end colour.
        EXPECT_EQ(c.Alpha(1, 0), k.before ? 255 : 0) << k.options;
        EXPECT_EQ(c.Alpha(18, 0), k.after ? 255 : 0) << k.options;
        // Pixel 5 has its centre at 5.5, a twentieth of the way along, so red is still near 0.95 *
        // 255 = 242. Pixel 14 mirrors this for blue, and 200 leaves room for rounding.
        EXPECT_GT(c.Red(5, 0), 200) << k.options;
        EXPECT_GT(c.Blue(14, 0), 200) << k.options;
    }
    CGGradientRelease(g);
}

TEST(GraphicsContext, ShadowFallsAtItsOffset) {
    PXTestCanvas c(12, 12);
    CGColorRef black = CGColorCreateGenericRGB(0, 0, 0, 1);
    // With a blur of 0 the shadow has hard edges, so its pixels can be compared exactly.
    CGContextSetShadowWithColor(c.ctx, CGSizeMake(4, -4), 0, black);
    CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
    CGContextFillRect(c.ctx, CGRectMake(4, 6, 2, 2));
    EXPECT_EQ(c.At(4, 6), kRed);
    EXPECT_EQ(c.At(8, 2), 0xFF000000u); // shadow: right 4, down 4
    EXPECT_EQ(c.Alpha(1, 1), 0);
    CGContextSetShadowWithColor(c.ctx, CGSizeMake(4, -4), 0, nullptr); // off
    CGContextFillRect(c.ctx, CGRectMake(0, 10, 1, 1));
    EXPECT_EQ(c.Alpha(4, 6), 255);
    EXPECT_EQ(c.Alpha(4, 10 - 4), 255);
    CGColorRelease(black);
}

TEST(GraphicsContext, ClearRectIgnoresTheBlendMode) {
    PXTestCanvas c(4, 4);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, 4, 4));
    // Multiplying by a clear source would leave the opaque black as it was, so clearing has to
    // work apart from the current mode.
    CGContextSetBlendMode(c.ctx, kCGBlendModeMultiply);
    CGContextClearRect(c.ctx, CGRectMake(0, 0, 2, 4));
    EXPECT_EQ(c.At(0, 0), kClear);
    EXPECT_EQ(c.Alpha(3, 0), 255);
    CGContextSetBlendMode(c.ctx, kCGBlendModeCopy); // copy replaces, alpha included
    CGContextSetRGBFillColor(c.ctx, 0, 0, 1, 0.5);
    // Laid normally over opaque black, this half-alpha blue would leave the alpha at 255. An alpha
    // of 128 shows that the pixel was replaced.
    CGContextFillRect(c.ctx, CGRectMake(2, 0, 2, 4));
    EXPECT_NEAR(c.Alpha(3, 0), 128, 1);
}

TEST(GraphicsLayers, LayerContentIsDrawnWhereAsked) {
    PXTestCanvas c(8, 8);
    CGLayerRef layer = CGLayerCreateWithContext(c.ctx, CGSizeMake(2, 2), nullptr);
    ASSERT_NE(layer, nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    EXPECT_EQ(CGBitmapContextGetData(lc), nullptr); // a layer hands out no pixels
    CGContextSetRGBFillColor(lc, 1, 0, 0, 1);
    CGContextFillRect(lc, CGRectMake(0, 1, 2, 1)); // its top row
    // The layer's lower left corner goes to (3, 3), so its painted row at y 1 lands on y 4. The
    // clear row below it leaves the canvas clear.
    CGContextDrawLayerAtPoint(c.ctx, CGPointMake(3, 3), layer);
    EXPECT_EQ(c.At(3, 4), kRed);
    EXPECT_EQ(c.At(3, 3), kClear);
    CGLayerRelease(layer);
    // A layer without any area is refused with null, as a bitmap context of no width is.
    EXPECT_EQ(CGLayerCreateWithContext(c.ctx, CGSizeMake(0, 5), nullptr), nullptr);
}

// A layer of a large dock's size (held in memory of its own) starts clear
// and shows what was drawn into it, at its far corner too.
TEST(GraphicsLayers, LargeLayersStartClearAndKeepTheirDrawing) {
    // At four bytes a pixel this is 9,000,000 bytes. The test looks at the far corner and at the
    // middle, which nothing draws into.
    constexpr int kSide = 1500;
    PXTestCanvas c(kSide, kSide);
    CGLayerRef layer = CGLayerCreateWithContext(c.ctx, CGSizeMake(kSide, kSide), nullptr);
    ASSERT_NE(layer, nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(lc, 1, 0, 0, 1);
    CGContextFillRect(lc, CGRectMake(kSide - 2, kSide - 2, 2, 2));
    CGContextSetRGBFillColor(c.ctx, 0, 0, 1, 1);
    CGContextFillRect(c.ctx, CGRectMake(0, 0, kSide, kSide));
    CGContextDrawLayerAtPoint(c.ctx, CGPointMake(0, 0), layer);
    EXPECT_EQ(c.At(kSide - 1, kSide - 1), kRed);
    EXPECT_EQ(c.At(kSide / 2, kSide / 2), kBlue); // the clear layer left it so
    CGLayerRelease(layer);
}

// A layer plain along its rows (bands of colour, some translucent, a
// border down each side) copied from its runs gives the pixels that drawing
// it with the copy blend mode gives, within whole-pixel clips and moves;
// where the copy would not be plain (a scale, alpha, a part-pixel edge) the
// runs decline and leave the pixels alone.
TEST(GraphicsLayers, ALayerCopiedFromItsRowRunsIsTheLayerDrawn) {
    // The picture is smaller than the canvas, so there is a margin around it in which a copy that
    // strays beyond its rectangle would show.
    constexpr int kWide = 256, kHigh = 64, kPictureWide = 200, kPictureHigh = 48;
    PXTestCanvas maker(kWide, kHigh);
    CGLayerRef layer =
        CGLayerCreateWithContext(maker.ctx, CGSizeMake(kPictureWide, kPictureHigh), nullptr);
    ASSERT_NE(layer, nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    // Bands four rows high: those at y 0, 8, 16 and so on are opaque, the ones between at half
    // alpha. No band changes colour along a row.
    for (int y = 0; y < kPictureHigh; y += 4) {
        CGContextSetRGBFillColor(lc, y / double(kPictureHigh), 0.5, 1 - y / double(kPictureHigh),
                                 y % 8 ? 0.5 : 1);
        CGContextFillRect(lc, CGRectMake(0, y, kPictureWide, 4));
    }
    // With the black border drawn next, each row is three runs: 3 clear pixels, 195 of the band
    // and 2 black. The clear run matters because the copy mode must replace the background there
    // too.
    CGContextClearRect(lc, CGRectMake(0, 0, 3, kPictureHigh));
    CGContextSetRGBFillColor(lc, 0, 0, 0, 1);
    CGContextFillRect(lc, CGRectMake(kPictureWide - 2, 0, 2, kPictureHigh));
    // The runs are taken after the last drawing into the layer, so that they hold its final
    // pixels.
    const PXRowRuns runs = PXRowRuns::FromLayer(layer);
    ASSERT_TRUE(runs.Usable());

    const CGRect at = CGRectMake(5, 9, kPictureWide, kPictureHigh);
    struct Case {
        const char* what;
        void (*set)(CGContextRef);
        // What CopyInto should return. True also demands the same pixels as drawing the layer;
        // false demands that no pixel was touched, so that a caller can still draw the layer
        // instead.
        bool copied;
    } cases[] = {
        {"plain", [](CGContextRef) {}, true},
        {"clipped", [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(10, 2, 20, 40)); },
         true},
        {"clipped in two",
         [](CGContextRef c) {
             // Two separate pieces, each meeting part of the picture: x 5 to 12 with y 9 to 30,
             // and x 30 to 120 with y 40 to 57. A copy that took the clip's bounding box would
             // paint between them.
             const CGRect two[] = {CGRectMake(0, 0, 12, 30), CGRectMake(30, 40, 90, 20)};
             CGContextClipToRects(c, two, 2);
         },
         true},
        {"moved", [](CGContextRef c) { CGContextTranslateCTM(c, -3, 4); }, true},
        {"moved by half a pixel", [](CGContextRef c) { CGContextTranslateCTM(c, 0.5, 0); }, false},
        {"clipped by half a pixel",
         [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(10.5, 2, 20, 40)); }, false},
        {"scaled", [](CGContextRef c) { CGContextScaleCTM(c, 0.5, 0.5); }, false},
        {"at half alpha", [](CGContextRef c) { CGContextSetAlpha(c, 0.5); }, false},
        {"on a surface that moves its drawing",
         [](CGContextRef c) { cairo_surface_set_device_offset(c->surface, 2, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PXTestCanvas drawn(kWide, kHigh), copied(kWide, kHigh);
        for (PXTestCanvas* canvas : {&drawn, &copied}) {
            // No part of the layer is opaque pure red, as its bands have green in them and its
            // border is black. A red pixel is therefore one that the copy left alone.
            CGContextSetRGBFillColor(canvas->ctx, 1, 0, 0, 1); // what the picture replaces
            CGContextFillRect(canvas->ctx, CGRectMake(0, 0, kWide, kHigh));
            // Applied after the background fill, so a clip, scale or alpha affects the picture and
            // not the red beneath it.
            c.set(canvas->ctx);
            CGContextSetBlendMode(canvas->ctx, kCGBlendModeCopy);
        }
        CGContextDrawLayerInRect(drawn.ctx, at, layer);
        EXPECT_EQ(runs.CopyInto(copied.ctx, at), c.copied);
        int differing = 0, untouched = 0;
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x) {
                differing += drawn.At(x, y) != copied.At(x, y);
                untouched += copied.At(x, y) == kRed;
            }
        if (c.copied)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_EQ(untouched, kWide * kHigh);
    }
    CGLayerRelease(layer);
}

// A layer copied from its runs leaves the pixels it copied opaque known
// opaque, which lets a window pass them by unread: only those (not its clear
// or translucent columns, nor what a clip kept it from), and only while
// everything drawn since keeps an opaque pixel opaque. Whatever may not (a
// clear, another blend mode, the pixels handed out) leaves nothing known.
TEST(GraphicsLayers, ACopiedLayerLeavesOnlyItsOpaquePixelsKnownOpaque) {
    constexpr int kWide = 200, kHigh = 32;
    PXTestCanvas maker(kWide, kHigh);
    CGLayerRef layer = CGLayerCreateWithContext(maker.ctx, CGSizeMake(kWide, kHigh), nullptr);
    ASSERT_NE(layer, nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(lc, 0.2, 0.4, 0.6, 1);
    CGContextFillRect(lc, CGRectMake(0, 0, kWide, kHigh));
    CGContextClearRect(lc, CGRectMake(60, 0, 30, kHigh));
    // In the normal mode a half-alpha fill over the opaque colour would stay opaque. The copy mode
    // makes x 90 to 120 truly translucent, giving four runs: opaque to 60, clear to 90,
    // translucent to 120, opaque to 200.
    CGContextSetBlendMode(lc, kCGBlendModeCopy);
    CGContextSetRGBFillColor(lc, 0.5, 0, 0, 0.5);
    CGContextFillRect(lc, CGRectMake(90, 0, 30, kHigh));
    const PXRowRuns runs = PXRowRuns::FromLayer(layer);
    ASSERT_TRUE(runs.Usable());

    // The copy at (4, 4); for one case a clip of x 50 to 150, y 4 to 24:
    // device rows 16 to 36 of the canvas 40 high.
    const CGRect clip = CGRectMake(50, 4, 100, 20);
    // Works out independently which device pixels should be known opaque. Rows count from the top
    // here, yet the offset is 4 as in the y-up rectangle, because a layer 32 high in a canvas 40
    // high has a margin of 4 above and below.
    auto copiedOpaque = [&](int x, int row, bool clipped) {
        const int px = x - 4, py = row - 4;
        const bool opaque =
            px >= 0 && px < kWide && py >= 0 && py < kHigh && (px < 60 || px >= 120);
        return opaque && (!clipped || (x >= 50 && x < 150 && row >= 16 && row < 36));
    };
    struct Case {
        const char* what;
        bool clipped;
        // Runs once the copy is done and its clip removed, with the copy blend mode set. A case
        // that wants another mode sets it itself.
        void (*after)(CGContextRef);
        bool known;
    } cases[] = {
        {"copied", false, [](CGContextRef) {}, true},
        {"copied within a clip", true, [](CGContextRef) {}, true},
        {"drawn over", false,
         [](CGContextRef c) {
             // Normal blending cannot lower an opaque pixel's alpha: 0.5 + 0.5 * 1 is still 1. The
             // known area therefore survives, although the ellipse changes the colours.
             CGContextSetBlendMode(c, kCGBlendModeNormal);
             CGContextSetRGBFillColor(c, 0, 1, 0, 0.5);
             CGContextFillEllipseInRect(c, CGRectMake(5, 3, 150, 25));
         },
         true},
        {"cleared in part", false,
         [](CGContextRef c) { CGContextClearRect(c, CGRectMake(0, 0, 4, 4)); }, false},
        {"filled with the copy blend mode", false,
         [](CGContextRef c) {
             // Alpha 0 in the copy mode writes clear pixels, so a plain rectangle fill can take
             // opacity away just as a clear does.
             CGContextSetRGBFillColor(c, 0, 0, 0, 0);
             CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
         },
         false},
        {"drawn with another blend mode", false,
         [](CGContextRef c) {
             CGContextSetBlendMode(c, kCGBlendModeDestinationOut);
             CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
         },
         false},
        {"its pixels handed out", false, [](CGContextRef c) { CGBitmapContextGetData(c); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PXTestCanvas canvas(kWide + 8, kHigh + 8);
        // The saved state confines the clip to the copy. Otherwise the case's later drawing would
        // be clipped too.
        CGContextSaveGState(canvas.ctx);
        if (c.clipped)
            CGContextClipToRect(canvas.ctx, clip);
        CGContextSetBlendMode(canvas.ctx, kCGBlendModeCopy);
        ASSERT_TRUE(runs.CopyInto(canvas.ctx, CGRectMake(4, 4, kWide, kHigh)));
        CGContextRestoreGState(canvas.ctx);
        // The restore brought back the earlier blend mode, so it is set again for the case's own
        // drawing.
        CGContextSetBlendMode(canvas.ctx, kCGBlendModeCopy);
        c.after(canvas.ctx);
        // Taken before any pixel is read: Alpha goes through CGBitmapContextGetData, and handing
        // out the pixels leaves nothing known. The region belongs to the test from here on and is
        // destroyed at the end of the loop.
        cairo_region_t* known = PXTakeKnownOpaque(canvas.ctx->surface);
        EXPECT_EQ(known != nullptr, c.known);
        if (!known)
            continue;
        EXPECT_EQ(PXTakeKnownOpaque(canvas.ctx->surface), nullptr); // taken once
        int wrong = 0, notOpaque = 0;
        for (int row = 0; row < canvas.height; ++row)
            for (int x = 0; x < canvas.width; ++x) {
                const bool inKnown = cairo_region_contains_point(known, x, row);
                // Counts errors both ways: an opaque copied pixel missing from the region, and a
                // pixel in it that should not be there.
                wrong += inKnown != copiedOpaque(x, row, c.clipped);
                // Checks the claim against the actual pixels, not the formula above. The region
                // counts rows from the top and Alpha counts from the bottom, hence the turned row.
                notOpaque += inKnown && canvas.Alpha(x, canvas.height - 1 - row) != 255;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(notOpaque, 0);
        cairo_region_destroy(known);
    }
    CGLayerRelease(layer);
}

// A layer whose rows change from pixel to pixel is not kept as runs.
TEST(GraphicsLayers, ALayerOfShortRunsIsNotKeptAsRuns) {
    PXTestCanvas maker(8, 8);
    CGLayerRef layer = CGLayerCreateWithContext(maker.ctx, CGSizeMake(40, 40), nullptr);
    ASSERT_NE(layer, nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    // The red rises by 255 / 40, more than six levels, from one column to the next. Every row is
    // thus 40 runs of a single pixel, the worst case for storing runs.
    for (int x = 0; x < 40; ++x) {
        CGContextSetRGBFillColor(lc, x / 40.0, 0, 0, 1);
        CGContextFillRect(lc, CGRectMake(x, 0, 1, 40));
    }
    EXPECT_FALSE(PXRowRuns::FromLayer(layer).Usable());
    // A null layer gives runs that are not usable, so a caller can test Usable without checking
    // the layer first.
    EXPECT_FALSE(PXRowRuns::FromLayer(nullptr).Usable());
    CGLayerRelease(layer);
}

TEST(GraphicsBitmaps, OnlyKnownFormatsAreMade) {
    struct Case {
        // A bytesPerRow of 0 leaves the row length to the call. Otherwise it must hold the 4
        // pixels of 4 bytes used here: 12 is less than the 16 needed, while 20 leaves padding.
        size_t bpc, bytesPerRow;
        CGBitmapInfo info;
        bool made;
    } cases[] = {
        {8, 0, kCGImageAlphaPremultipliedFirst, true},
        {8, 0, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true},
        {8, 0, kCGImageAlphaNoneSkipFirst, true},
        {8, 0, kCGImageAlphaOnly, true},
        {8, 0, kCGImageAlphaPremultipliedLast, false},
        {8, 0, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big, false},
        {16, 0, kCGImageAlphaPremultipliedFirst, false},
        {8, 12, kCGImageAlphaPremultipliedFirst, false}, // rows too short for 4 pixels
        {8, 20, kCGImageAlphaPremultipliedFirst, true},  // longer rows are fine
    };
    for (const Case& k : cases) {
        CGContextRef c =
            CGBitmapContextCreate(nullptr, 4, 2, k.bpc, k.bytesPerRow, nullptr, k.info);
        EXPECT_EQ(c != nullptr, k.made) << k.bpc << " " << k.bytesPerRow << " " << k.info;
        // For the refused formats c is null here, so the release has to accept null.
        CGContextRelease(c);
    }
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 2, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst),
              nullptr);
}

TEST(GraphicsBitmaps, CallerPixelsAreDrawnAndReadBack) {
    // The test owns these pixels, and the context draws straight into them. They have to stay
    // alive until the context is released at the end.
    uint32_t px[4 * 2] = {};
    CGContextRef c =
        CGBitmapContextCreate(px, 4, 2, 8, 16, nullptr, kCGImageAlphaPremultipliedFirst);
    ASSERT_NE(c, nullptr);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    // Rows are 16 bytes, or 4 pixels, so index 4 starts the second row in memory. That is the
    // bottom one, where (0, 0) lies.
    EXPECT_EQ(static_cast<uint32_t*>(CGBitmapContextGetData(c))[4], kRed);
    // Pixels written directly are seen by later drawing and by images.
    px[3] = kBlue;
    CGImageRef img = CGBitmapContextCreateImage(c);
    EXPECT_EQ(static_cast<const uint32_t*>(PXCGImageGetPixels(img))[3], kBlue);
    CGImageRelease(img);
    CGContextRelease(c);
}

TEST(GraphicsPaths, PathObjectsHitTestAndReplay) {
    CGMutablePathRef p = CGPathCreateMutable();
    CGPathAddEllipseInRect(p, nullptr, CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(CGPathContainsPoint(p, nullptr, CGPointMake(5, 5), false));
    // Inside the bounding box but outside the circle: the point is about 6.4 from the centre and
    // the radius is 5. A test against the box alone would get this wrong.
    EXPECT_FALSE(CGPathContainsPoint(p, nullptr, CGPointMake(0.5, 0.5), false));
    CGAffineTransform shift = CGAffineTransformMakeTranslation(10, 0);
    CGMutablePathRef q = CGPathCreateMutable();
    // The shift applies to the points as they are added to q, which then covers x 10 to 20. The
    // path p stays where it was.
    CGPathAddPath(q, &shift, p);
    CGRect box = CGPathGetBoundingBox(q);
    EXPECT_NEAR(CGRectGetMinX(box), 10, 1e-4);
    PXTestCanvas c(20, 10);
    CGContextAddPath(c.ctx, q);
    // The context's path copied back out is the same shape.
    CGPathRef copy = CGContextCopyPath(c.ctx);
    EXPECT_TRUE(CGPathContainsPoint(copy, nullptr, CGPointMake(15, 5), false));
    EXPECT_FALSE(CGPathContainsPoint(copy, nullptr, CGPointMake(5, 5), false));
    EXPECT_NEAR(CGRectGetMinX(CGPathGetBoundingBox(copy)), 10, 1e-4);
    CGPathRelease(copy);
    // Filling uses up the context's path, so the copy had to be made earlier. Releasing that copy
    // first also shows that the context's path does not depend on it.
    CGContextFillPath(c.ctx);
    EXPECT_EQ(c.Alpha(15, 5), 255);
    EXPECT_EQ(c.Alpha(5, 5), 0);
    CGPathRelease(p);
    CGPathRelease(q);
}

TEST(GraphicsImages, BrokenPngDataGivesNoImage) {
    // The bytes begin as a PNG does and then go wrong, so a check of the first few bytes alone
    // would let them through.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7};
    CGDataProviderRef dp = CGDataProviderCreateWithData(nullptr, junk, sizeof junk, nullptr);
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(dp, nullptr, false, 0), nullptr);
    CGDataProviderRelease(dp);
    // A missing file is reported in the same way as broken data, by a null image.
    EXPECT_EQ(PXCGImageCreateFromFile("/nonexistent/picture.png"), nullptr);
}

TEST(QuickDrawRegions, CombinationsOfTwoOverlappingRectangles) {
    // a covers x 0-10, b covers x 5-15, both y 0-10.
    struct Case {
        const char* name;
        void (*combine)(RgnHandle, RgnHandle, RgnHandle);
        // A Rect lists top, left, bottom, right, so {0, 5, 10, 10} is x 5 to 10 and y 0 to 10.
        Rect bounds;
        // The union joins into one rectangle although the operands overlap. The exclusive or loses
        // the shared middle and keeps two pieces, x 0 to 5 and 10 to 15.
        int rects;
        // The three probes lie in a alone, in both, and in b alone, which is enough to tell the
        // four operations apart.
        bool at2, at7, at12;
    } cases[] = {
        {"union", UnionRgn, {0, 0, 10, 15}, 1, true, true, true},
        {"intersection", SectRgn, {0, 5, 10, 10}, 1, false, true, false},
        {"difference", DiffRgn, {0, 0, 10, 5}, 1, true, false, false},
        {"exclusive or", XorRgn, {0, 0, 10, 15}, 2, true, false, true},
    };
    for (const Case& k : cases) {
        for (bool intoA : {false, true}) {
            RgnHandle a = NewRgn(), b = NewRgn(), other = NewRgn();
            // The arguments are left, top, right, bottom, a different order from the fields of a
            // Rect.
            SetRectRgn(a, 0, 0, 10, 10);
            SetRectRgn(b, 5, 0, 15, 10);
            RgnHandle dst = intoA ? a : other; // the result may replace an operand
            k.combine(a, b, dst);
            Rect bounds;
            GetRegionBounds(dst, &bounds);
            EXPECT_EQ(bounds, k.bounds) << k.name << " into a: " << intoA;
            EXPECT_EQ(PXRegionRectCount(dst), k.rects) << k.name;
            // A Point gives the vertical coordinate first, so {5, 2} is x 2 at y 5.
            EXPECT_EQ(PtInRgn(Point{5, 2}, dst), k.at2) << k.name;
            EXPECT_EQ(PtInRgn(Point{5, 7}, dst), k.at7) << k.name;
            EXPECT_EQ(PtInRgn(Point{5, 12}, dst), k.at12) << k.name;
            DisposeRgn(a);
            DisposeRgn(b);
            DisposeRgn(other);
        }
    }
}

TEST(OffscreenWorlds, PngPicturesPassBetweenGreyAndColourWorlds) {
    // A 32-bit picture: opaque black, then fully transparent.
    Rect bounds = {0, 0, 1, 2};
    GWorldPtr colour = nullptr, grey = nullptr, back = nullptr;
    ASSERT_EQ(NewGWorld(&colour, 32, &bounds, 0, 0), noErr);
    ASSERT_EQ(NewGWorld(&grey, 8, &bounds, 40, 0), noErr);
    ASSERT_EQ(NewGWorld(&back, 32, &bounds, 0, 0), noErr);
    // Both pixels are in the single row, so they can be indexed without the length of a row.
    auto* px = reinterpret_cast<UInt32*>(GetPixBaseAddr(GetGWorldPixMap(colour)));
    px[0] = 0xFF000000u;
    px[1] = 0;
    CFRef<CFDataRef> png(PXCopyGWorldPNGData(colour));
    ASSERT_NE(png, nullptr);
    SInt16 w = 0, h = 0;
    EXPECT_TRUE(PXGetPNGImageSize(png, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);

    // Drawn over a white grey world: black is index 255, the clear pixel
    // leaves white (index 0).
    ASSERT_EQ(PXDrawPNGIntoGWorld(png, grey), noErr);
    auto* idx = reinterpret_cast<UInt8*>(GetPixBaseAddr(GetGWorldPixMap(grey)));
    // The grey world was not painted beforehand, so the check on the second pixel also relies on a
    // new world starting out white.
    EXPECT_EQ(idx[0], 255);
    EXPECT_EQ(idx[1], 0);

    // The grey world's own picture shows its grey values.
    png.reset(PXCopyGWorldPNGData(grey));
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(PXDrawPNGIntoGWorld(png, back), noErr);
    auto* out = reinterpret_cast<UInt32*>(GetPixBaseAddr(GetGWorldPixMap(back)));
    // Indices 255 and 0 come back as opaque black and opaque white. The second pixel was clear in
    // the first picture, but the grey world stored it as white, so its transparency does not
    // return.
    EXPECT_EQ(out[0], 0xFF000000u) << Hex(out[0]);
    EXPECT_EQ(out[1], 0xFFFFFFFFu) << Hex(out[1]);

    const UInt8 junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    CFRef<CFDataRef> bad(CFDataCreate(nullptr, junk, sizeof junk));
    // Broken data is reported by an error code, so the caller learns that nothing usable was
    // drawn.
    EXPECT_EQ(PXDrawPNGIntoGWorld(bad, grey), paramErr);
    // The worlds are disposed of by hand, while the CFRef holders release the picture data
    // themselves.
    DisposeGWorld(colour);
    DisposeGWorld(grey);
    DisposeGWorld(back);
}
