// Theme images of up to nine pieces: band sizes and their shrinking as a
// table, stretched, tiled and shrunk drawings against golden pictures, the
// appearance's pieces, and the image-layer cache's hits and misses as a
// table of draws.
#include "golden.h"
#include "theme/PXThemeImageBundles.h"
#include "theme/PXThemeImageCache.h"
#include "theme_trees.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Theme images built by `MakeThemeImage` are drawn into off-screen canvases and judged pixel by
// pixel: against a golden picture, against a second canvas drawn another way, or at single points
// whose colour names the piece that must be there. The fixture sets up the layer cache before a
// test and flushes it afterwards, so no layer passes from one test to the next. Some tests compare
// the hit count with a plain number and so need it to be zero at the start; the table of draws
// takes differences instead. Coordinates count y upwards, so the bottom pieces have the small y
// values.
constexpr UInt32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
                 kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF,
                 kBlack = 0xFF000000, kGrey = 0xFF808080;

// Two-colour stripes across the picture so that stretching and tiling look
// different.
CGRef<CGImageRef> Striped(int w, int h, UInt32 a, UInt32 b, bool vertical) {
    // With `vertical` the colour depends on x alone, giving upright stripes one pixel wide. A
    // picture 3 wide reads a, b, a, so where two tiles meet two columns of a stand side by side,
    // while stretching widens the stripes instead.
    return MakePicture(w, h, [=](int x, int y) { return ((vertical ? x : y) % 2) ? b : a; });
}

class ThemeImageBundleTest : public ::testing::Test {
protected:
    void SetUp() override { InitThemeImageCache(); }
    void TearDown() override { FlushThemeImageCache(); }

    // Corners 4 x 4 in four colours, edges 4 thick with stripes along them,
    // a checked middle.
    CFRef<CFDictionaryRef> Frame(bool tiled) {
        // Frees the pictures of an earlier call; a frame made before must no longer need them from
        // here.
        pictures.clear();
        // Stores the owning reference in the fixture and hands out the plain pointer that
        // `PieceSpec` wants. When the vector grows it moves the references, not the images, so
        // pointers handed out earlier stay good.
        auto keep = [&](CGRef<CGImageRef> p) {
            pictures.push_back(std::move(p));
            return pictures.back().get();
        };
        // The corners leave out the tiling flags and so get false for both; the edges and the
        // middle follow `tiled`.
        return MakeThemeImage({
            {"TopLeft", keep(SolidPicture(4, 4, kRed))},
            {"TopRight", keep(SolidPicture(4, 4, kGreen))},
            {"BottomLeft", keep(SolidPicture(4, 4, kBlue))},
            {"BottomRight", keep(SolidPicture(4, 4, kYellow))},
            {"Top", keep(Striped(3, 4, kCyan, kBlack, true)), tiled, tiled},
            {"Bottom", keep(Striped(3, 4, kMagenta, kBlack, true)), tiled, tiled},
            {"Left", keep(Striped(4, 3, kCyan, kWhite, false)), tiled, tiled},
            {"Right", keep(Striped(4, 3, kMagenta, kWhite, false)), tiled, tiled},
            {"Main",
             keep(MakePicture(5, 5, [](int x, int y) { return (x + y) % 2 ? kGrey : kWhite; })),
             tiled, tiled},
        });
    }
    // Owns the pictures behind the plain pointers in the last frame made.
    std::vector<CGRef<CGImageRef>> pictures;
};

} // namespace

TEST_F(ThemeImageBundleTest, BandsAreTheLargestPiecesAndShrinkToFit) {
    // The wanted bands are top, left, bottom, right. In "fits" the top band is the larger of 4 and
    // 6, the left one the larger of 4 and 3. When two opposite bands exceed the room they shrink
    // in proportion: 16 + 8 = 24 in 18 gives 16 * 18 / 24 = 12 and 8 * 18 / 24 = 6. A sum equal to
    // the room, 10 + 10 in 20, is left as it is.
    struct Case {
        const char* name;
        int topLeft, top, bottomRight, left; // square corner sides, top height, left width
        float w, h;
        ThemeImageBands want;
    } cases[] = {
        {"fits", 4, 6, 5, 3, 40, 40, {6, 4, 5, 5}},
        {"16-pixel corners in 20 x 20", 16, 16, 16, 16, 20, 20, {10, 10, 10, 10}},
        {"uneven shrink rounds the first band up", 16, 16, 8, 16, 18, 18, {12, 12, 6, 6}},
        {"exactly the room", 10, 10, 10, 10, 20, 20, {10, 10, 10, 10}},
        {"missing pieces count 0", 0, 0, 7, 0, 20, 20, {0, 0, 7, 7}},
    };
    for (const Case& k : cases) {
        // Holds the pictures while `pieces` refers to them by plain pointer.
        std::vector<CGRef<CGImageRef>> keep;
        std::vector<PieceSpec> pieces;
        auto add = [&](const char* name, int w, int h) {
            // A size of 0 in the table means the piece is absent from the theme image, not that it
            // is present and empty.
            if (w <= 0 || h <= 0)
                return;
            keep.push_back(SolidPicture(w, h, kRed));
            pieces.push_back({name, keep.back().get()});
        };
        add("TopLeft", k.topLeft, k.topLeft);
        // An edge piece sets a band by its thickness: the height here, the width for "Left". The 2
        // is its length along the edge.
        add("Top", 2, k.top);
        add("BottomRight", k.bottomRight, k.bottomRight);
        add("Left", k.left, 2);
        ThemeImageBands b = GetThemeImageBands(MakeThemeImage(pieces), false, k.w, k.h);
        EXPECT_EQ(b.top, k.want.top) << k.name;
        EXPECT_EQ(b.left, k.want.left) << k.name;
        EXPECT_EQ(b.bottom, k.want.bottom) << k.name;
        EXPECT_EQ(b.right, k.want.right) << k.name;
    }
}

TEST_F(ThemeImageBundleTest, StretchedTiledAndShrunkFramesMatchTheirPictures) {
    // All three rectangles start 2 pixels in on a canvas of 28 x 20, so the golden pictures also
    // show anything drawn outside them. At 24 x 16 the 4-pixel bands leave 16 x 8 for the middle:
    // a 3-pixel tile fits five times across the top with one column over, so a cut-off tile is
    // pictured too.
    struct Case {
        const char* golden;
        bool tiled;
        CGRect rect;
    } cases[] = {{"image-bundle-stretched", false, CGRectMake(2, 2, 24, 16)},
                 {"image-bundle-tiled", true, CGRectMake(2, 2, 24, 16)},
                 {"image-bundle-shrunk", false, CGRectMake(2, 2, 6, 5)}};
    for (const Case& k : cases) {
        PXTestCanvas canvas(28, 20);
        DrawThemeImageBundle(canvas.ctx, k.rect, false, Frame(k.tiled));
        ExpectMatchesGolden(canvas, k.golden);
    }
    // Shrunk to 6 x 5, the bands are 3 + 3 across and 3 + 2 down: the
    // corners meet and neither edges nor the middle are drawn.
    PXTestCanvas canvas(8, 7);
    DrawThemeImageBundle(canvas.ctx, CGRectMake(1, 1, 6, 5), false, Frame(false));
    // The rectangle covers x 1 to 6 and y 1 to 5. The lower band takes y 1 and 2 and the upper one
    // y 3 to 5; the left band takes x 1 to 3 and the right one x 4 to 6. So (1, 3) is the lowest
    // row of the top left corner, and (4, 2) is where the bottom right corner touches the other
    // three.
    EXPECT_EQ(canvas.At(1, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 3), kRed);
    EXPECT_EQ(canvas.At(4, 2), kYellow);
    EXPECT_EQ(canvas.At(6, 5), kGreen);
}

TEST_F(ThemeImageBundleTest, AMainPieceAloneFillsTheWholeRectangle) {
    auto main = SolidPicture(3, 2, kRed);
    PXTestCanvas canvas(12, 10);
    DrawThemeImageBundle(canvas.ctx, CGRectMake(1, 2, 10, 7), false,
                         MakeThemeImage({{"Main", main}}));
    // 10 x 7 = 70 pixels: fewer would mean a gap, more a spill over the edge. With no corners or
    // edges the bands are 0 and the middle has all the room.
    EXPECT_EQ(canvas.Painted(0, 0, 12, 10), 70) << canvas.Picture();
    EXPECT_EQ(canvas.At(1, 2), kRed);
    EXPECT_EQ(canvas.At(10, 8), kRed);
}

TEST_F(ThemeImageBundleTest, AGraphitePieceDrawsOnlyInTheGraphiteAppearance) {
    auto grey = SolidPicture(2, 2, kGrey), red = SolidPicture(2, 2, kRed);
    // A null picture leaves the "Image" key out of the piece, so only the graphite picture exists.
    auto onlyGraphite = MakeThemeImage({{"Main", nullptr, false, false, grey}});
    auto both = MakeThemeImage({{"Main", red, false, false, grey}});
    // A wanted 0 is a canvas left unpainted: the graphite picture does not stand in for a missing
    // plain one. When both exist, the graphite one wins in the graphite appearance.
    struct Case {
        CFDictionaryRef image;
        Boolean graphite;
        UInt32 want;
    } cases[] = {{onlyGraphite, false, 0},
                 {onlyGraphite, true, kGrey},
                 {both, false, kRed},
                 {both, true, kGrey}};
    for (const Case& k : cases) {
        PXTestCanvas canvas(4, 4);
        DrawThemeImageBundle(canvas.ctx, CGRectMake(0, 0, 4, 4), k.graphite, k.image);
        EXPECT_EQ(canvas.At(2, 2), k.want) << int(k.graphite);
    }
}

TEST_F(ThemeImageBundleTest, ACachedDrawingLooksLikeADirectOneAnywhere) {
    auto image = Frame(false);
    // Both canvases get the same two overlapping drawings in the same order, so blending over what
    // is already there is compared as well.
    PXTestCanvas direct(40, 30), cached(40, 30);
    DrawThemeImageBundle(direct.ctx, CGRectMake(3, 5, 24, 16), false, image);
    DrawThemeImageCached(cached.ctx, CGRectMake(3, 5, 24, 16), false, image);
    // The second drawing comes from the layer, at another place.
    DrawThemeImageBundle(direct.ctx, CGRectMake(14, 12, 24, 16), false, image);
    DrawThemeImageCached(cached.ctx, CGRectMake(14, 12, 24, 16), false, image);
    // The first cached drawing has to miss and store its layer; the second differs only in its
    // origin, which is not part of the key.
    EXPECT_EQ(GetThemeImageCacheCounts().hits, 1u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Hex(cached.At(x, y)), Hex(direct.At(x, y))) << x << "," << y;
}

// A window's whole frame is drawn piece by piece instead of through a kept
// layer of the window's size, to the same pixels, translucent too; off whole
// pixels it still goes through the cache.
TEST_F(ThemeImageBundleTest, AWindowSizedImageKeepsNoLayerAndLooksTheSame) {
    auto image = Frame(true);
    const CGRect rect = CGRectMake(7, 5, 301, 213);
    // `direct` is drawn through the cache function under test. `layered` is the reference,
    // composited from a layer this test makes by hand.
    PXTestCanvas direct(320, 230), layered(320, 230);
    // A layer is faded as one finished picture, but pieces are faded one at a time. Pieces that
    // overlapped would be blended twice there and come out different from the layer.
    for (PXTestCanvas* c : {&direct, &layered})
        CGContextSetAlpha(c->ctx, 0.6f);
    // The second pass would find a layer if the first had kept one, so a single pass could not
    // show that none is kept.
    for (int pass = 0; pass < 2; ++pass)
        DrawThemeImageCached(direct.ctx, rect, false, image);
    EXPECT_EQ(GetThemeImageCacheCounts().hits, 0u) << "no layer is kept";
    CGRef<CGLayerRef> layer(CGLayerCreateWithContext(layered.ctx, rect.size, nullptr));
    ASSERT_TRUE(layer);
    // The layer has its own coordinates, so the frame is drawn at its origin; `rect` places it on
    // the canvas later.
    DrawThemeImageBundle(CGLayerGetContext(layer), CGRectMake(0, 0, 301, 213), false, image);
    for (int pass = 0; pass < 2; ++pass)
        CGContextDrawLayerInRect(layered.ctx, rect, layer);
    for (int y = 0; y < direct.height; ++y)
        for (int x = 0; x < direct.width; ++x)
            ASSERT_EQ(Hex(direct.At(x, y)), Hex(layered.At(x, y))) << x << "," << y;
    // Half a pixel to the right: the first pass misses and stores, the second hits, which makes
    // the single hit expected below.
    const CGRect between = CGRectMake(7.5f, 5, 301, 213);
    for (int pass = 0; pass < 2; ++pass)
        DrawThemeImageCached(direct.ctx, between, false, image);
    EXPECT_EQ(GetThemeImageCacheCounts().hits, 1u) << "part-pixel places keep their layer";
}

TEST_F(ThemeImageBundleTest, TheCacheKeysOnImageExactSizeAndAppearanceAndForgetsTheOldest) {
    std::vector<CGRef<CGImageRef>> pictures;
    std::vector<CFRef<CFDictionaryRef>> images;
    // Runs to `kThemeImageCacheSize` inclusive, one image more than the cache holds, so that the
    // last one pushes out an entry.
    for (int i = 0; i <= kThemeImageCacheSize; ++i) {
        // The colour carries the index, so no two of the images are equal by content.
        pictures.push_back(SolidPicture(2, 2, 0xFF000000u | UInt32(i + 1)));
        images.push_back(MakeThemeImage({{"Main", pictures.back()}}));
    }
    // Another dictionary that is equal as a property list.
    auto equal = MakeThemeImage({{"Main", pictures[0]}});
    // The rows build on each other and must keep their order. Rows 1, 4, 5 and 7 each add an entry
    // and the others find one. "Without graphite again" hits because the graphite drawing was
    // stored beside the plain one, not over it.
    struct Draw {
        const char* what;
        CFDictionaryRef image;
        float w, h;
        Boolean graphite;
        bool hit;
    } draws[] = {
        {"first drawing", images[0], 20, 30, false, false},
        {"same image and size", images[0], 20, 30, false, true},
        {"an equal image", equal, 20, 30, false, true},
        {"a fraction wider", images[0], 20.5f, 30, false, false},
        {"graphite", images[0], 20, 30, true, false},
        {"without graphite again", images[0], 20, 30, false, true},
        {"another image", images[1], 20, 30, false, false},
        {"a size drawn before", images[0], 20.5f, 30, false, true},
    };
    PXTestCanvas canvas(40, 40);
    for (const Draw& d : draws) {
        // The counts run on from row to row, so each row is judged by what it adds.
        ThemeImageCacheCounts before = GetThemeImageCacheCounts();
        DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, d.w, d.h), d.graphite, d.image);
        ThemeImageCacheCounts after = GetThemeImageCacheCounts();
        EXPECT_EQ(after.hits - before.hits, d.hit ? 1u : 0u) << d.what;
        EXPECT_EQ(after.misses - before.misses, d.hit ? 0u : 1u) << d.what;
    }
    // Seventeen different images in turn, then the first again: a miss.
    FlushThemeImageCache();
    for (const auto& image : images)
        DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, 8, 8), false, image);
    ThemeImageCacheCounts before = GetThemeImageCacheCounts();
    // The seventeenth drawing took the place of `images[0]`, so this one misses. Storing it again
    // displaces the oldest entry left, `images[1]`, and the newest image is still there for the
    // next line.
    DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, 8, 8), false, images[0]);
    DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, 8, 8), false, images.back());
    EXPECT_EQ(GetThemeImageCacheCounts().misses - before.misses, 1u);
    EXPECT_EQ(GetThemeImageCacheCounts().hits - before.hits, 1u);
}

TEST_F(ThemeImageBundleTest, RectanglesOfNoSizeDrawNothingAndStoreNothing) {
    auto image = Frame(false);
    PXTestCanvas canvas(10, 10);
    // No width, a negative height, an endless width and an origin that is not a number. Both ways
    // of drawing have to turn all four away.
    const CGRect rects[] = {CGRectMake(0, 0, 0, 5), CGRectMake(0, 0, 5, -3),
                            CGRectMake(0, 0, std::numeric_limits<float>::infinity(), 4),
                            CGRectMake(std::numeric_limits<float>::quiet_NaN(), 0, 4, 4)};
    for (CGRect r : rects) {
        DrawThemeImageCached(canvas.ctx, r, false, image);
        DrawThemeImageBundle(canvas.ctx, r, false, image);
    }
    // Too small for a layer: the cache draws nothing rather than a blur.
    DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, 0.5f, 0.5f), false, image);
    EXPECT_EQ(canvas.Painted(0, 0, 10, 10), 0);
    EXPECT_EQ(GetThemeImageCacheCounts().hits, 0u);
    // The context still works afterwards.
    DrawThemeImageCached(canvas.ctx, CGRectMake(0, 0, 10, 10), false, image);
    // The 4-pixel bands leave a middle of 2 x 2, and together they cover all 10 x 10 pixels.
    EXPECT_EQ(canvas.Painted(0, 0, 10, 10), 100);
}
