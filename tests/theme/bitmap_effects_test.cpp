// Bitmap effects: reflections, the ten texture blend modes with 32-bit and
// 8-bit textures, tinted drawing, rounded-corner images and alpha hit tests,
// each checked against the pixel values the arithmetic gives.
#include "platform/graphics/CGRef.h"
#include "platform/graphics_pixels.h"
#include "theme/primitives/PXBitmapEffects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-bit premultiplied bitmap whose rows are exactly w * 4 bytes long, which is what lets At and
// the fill loop index it as one run of words.
struct Bitmap {
    CGRef<CGContextRef> ctx;
    size_t w, h;
    Bitmap(size_t width, size_t height, UInt32 fill = 0)
        : ctx(CGBitmapContextCreate(nullptr, width, height, 8, width * 4, nullptr,
                                    kCGImageAlphaPremultipliedFirst)),
          w(width), h(height) {
        // Writes the words as they are, without premultiplying, so a fill with partial alpha must
        // already have its colours scaled.
        for (size_t i = 0; i < w * h; ++i)
            Pixels()[i] = fill;
    }
    UInt32* Pixels() { return static_cast<UInt32*>(CGBitmapContextGetData(ctx)); }
    // Row 0 is the top row.
    UInt32& At(size_t x, size_t row) { return Pixels()[row * w + x]; }
    // Makes a new image on each call, which the caller has to release.
    CGImageRef Image() { return CGBitmapContextCreateImage(ctx); }
};

// An offscreen world filled from a list of texels, row by row. The list must hold at least width *
// height entries.
struct Texture {
    GWorldPtr world = nullptr;
    Texture(SInt16 depth, SInt16 width, SInt16 height, std::vector<UInt32> texels) {
        // Rect lists top, left, bottom, right, so the height comes before the width.
        Rect b = {0, 0, height, width};
        EXPECT_EQ(NewGWorld(&world, depth, &b, depth == 8 ? 40 : 0, 0), noErr);
        PixMapHandle pm = GetGWorldPixMap(world);
        auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
        // A row may take more bytes than its pixels need, so each row's start is found from this
        // and not from the width.
        SInt32 rowBytes = GetPixRowBytes(pm);
        for (SInt16 y = 0; y < height; ++y)
            for (SInt16 x = 0; x < width; ++x) {
                UInt32 t = texels[size_t(y * width + x)];
                // At depth 8 the low byte of the entry is stored as a colour index; otherwise the
                // entry is stored whole as a 32-bit pixel.
                if (depth == 8)
                    base[y * rowBytes + x] = UInt8(t);
                else
                    reinterpret_cast<UInt32*>(base + y * rowBytes)[x] = t;
            }
    }
    // Frees the world, so a case table that holds the bare pointer must not be used after its
    // Texture is gone.
    ~Texture() { DisposeGWorld(world); }
};

// Packs the parts as 0xAARRGGBB: Rgb(10, 20, 30) is 0xFF0A141E. Nothing is masked, so each part
// must stay within 0 to 255.
UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b, UInt32 a = 255) {
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

TEST(BitmapEffects, ReflectionRows) {
    Bitmap one(3, 1, Rgb(255, 255, 255));
    CGContextMirrorBitmapContext(one.ctx);
    EXPECT_EQ(one.At(1, 0), 0u) << "a bitmap one row high is cleared";

    Bitmap two(1, 2);
    two.At(0, 0) = Rgb(10, 20, 30);
    two.At(0, 1) = Rgb(200, 100, 50);
    // The bottom row replaces the top one, whose old colour leaves no trace. Its colours shrink
    // along with the alpha, because the pixels are premultiplied: 200 becomes 99 and 50 becomes
    // 25.
    CGContextMirrorBitmapContext(two.ctx);
    EXPECT_EQ(Hex(two.At(0, 0)), Hex(Rgb(99, 50, 25, 127))) << "bottom row at half alpha";
    EXPECT_EQ(two.At(0, 1), 0u) << "bottom row cleared";

    Bitmap tall(1, 100);
    tall.At(0, 99) = Rgb(255, 255, 255);
    CGContextMirrorBitmapContext(tall.ctx);
    EXPECT_EQ(Hex(tall.At(0, 0)), Hex(Rgb(127, 127, 127, 127)));
    // The reflection takes up the upper half; the lower 50 rows must end up clear, the white
    // source row 99 among them.
    for (size_t r = 50; r < 100; ++r)
        EXPECT_EQ(tall.At(0, r), 0u) << r;

    // Alpha falls towards the middle: row 25 of 100 takes a quarter.
    Bitmap fade(1, 100, Rgb(255, 255, 255));
    CGRef<CGImageRef> image(fade.Image());
    CGRef<CGImageRef> mirror(CGImageCreateMirrorImage(image));
    ASSERT_TRUE(mirror);
    auto* px = static_cast<const UInt8*>(PXCGImageGetPixels(mirror));
    // The mirror image may have its own row length, so the step to row 25 is taken in bytes before
    // the cast to a 32-bit pixel.
    UInt32 row25 = *reinterpret_cast<const UInt32*>(px + 25 * CGImageGetBytesPerRow(mirror));
    // Alpha starts at 127 in row 0 and reaches nothing at row 50, so half way there it is 127 / 2,
    // cut to 63.
    EXPECT_EQ(row25 >> 24, 63u);
}

TEST(BitmapEffects, EachBlendModeOnOnePixel) {
    // Bitmap (100, 150, 200); texel (50, 127, 220). Texture luminance 117,
    // bitmap luminance 142.
    struct Case {
        UInt32 mode, want;
    };
    // Normal adds the texel's distance from 127: 100 - 77 = 23, and 200 + 93 is held at 255.
    // Inverse subtracts it: 100 + 77 = 177. Using the texture's colour adds 117 - 127 = -10 to
    // each channel; using the layer's starts each channel from 142, so red is 142 - 77 = 65. Blend
    // averages, cutting 138.5 to 138, and fill takes the texel. Turning or flipping a single texel
    // changes nothing.
    const Case cases[] = {
        {kTextureModeNormal, Rgb(23, 150, 255)},
        {kTextureModeInverse, Rgb(177, 150, 107)},
        {kTextureModeFlipHorizontal, Rgb(23, 150, 255)},
        {kTextureModeFlipVertical, Rgb(23, 150, 255)},
        {kTextureModeRotate, Rgb(23, 150, 255)},
        {kTextureModeMosaic, Rgb(23, 150, 255)},
        {kTextureModeUseTextureColour, Rgb(90, 140, 190)},
        {kTextureModeUseLayerColour, Rgb(65, 142, 235)},
        {kTextureModeBlend, Rgb(75, 138, 210)},
        {kTextureModeFill, Rgb(50, 127, 220)},
        {10, Rgb(100, 150, 200)}, // not a mode: unchanged
    };
    // The texel's alpha is 0 while the expected pixels are opaque, which shows that the bitmap's
    // own alpha is kept.
    Texture t(32, 1, 1, {Rgb(50, 127, 220, 0)});
    for (const Case& c : cases) {
        // Blending changes the bitmap in place, so each case starts from a fresh one.
        Bitmap b(1, 1, Rgb(100, 150, 200));
        BlendTextureIntoBitmap(b.ctx, t.world, c.mode, 0, 0);
        EXPECT_EQ(Hex(b.At(0, 0)), Hex(c.want)) << "mode " << c.mode;
    }
}

TEST(BitmapEffects, BlendModesThatLeaveTheBitmapAlone) {
    Texture grey(32, 1, 1, {Rgb(127, 127, 127)});
    Texture same(32, 1, 1, {Rgb(100, 150, 200)});
    struct Case {
        const char* what;
        GWorldPtr texture;
        UInt32 mode;
    };
    // A texel of 127 adds or subtracts nothing in modes 0 and 1, and averaging two equal values in
    // mode 8 gives the same value back.
    const Case cases[] = {{"mode 0, texel 127", grey.world, 0},
                          {"mode 1, texel 127", grey.world, 1},
                          {"mode 8, texel equal to the pixel", same.world, 8},
                          {"no texture", nullptr, 0}};
    for (const Case& c : cases) {
        Bitmap b(1, 1, Rgb(100, 150, 200));
        BlendTextureIntoBitmap(b.ctx, c.texture, c.mode, 0, 0);
        EXPECT_EQ(Hex(b.At(0, 0)), Hex(Rgb(100, 150, 200))) << c.what;
    }
}

TEST(BitmapEffects, TexturePlacementByMode) {
    // On a mid-grey bitmap mode 0's arithmetic gives the texel itself, so
    // each result shows which texel landed where. A = (10, 20, 30), B =
    // (200, 210, 220).
    const UInt32 A = Rgb(10, 20, 30), B = Rgb(200, 210, 220);
    Texture row(32, 2, 1, {A, B});
    Texture column(32, 1, 2, {A, B});
    struct Case {
        const char* what;
        GWorldPtr texture;
        UInt32 mode, offsetX, offsetY;
        bool across; // bitmap 4 x 1, else 1 x 4
        UInt32 want[4];
    };
    // Mosaic repeats every four pixels as A, B, B, A. The last case starts one pixel into that
    // run, which gives B, B, A, and then A from the next run.
    const Case cases[] = {
        {"tiled", row.world, 0, 0, 0, true, {A, B, A, B}},
        {"tiled from an offset", row.world, 0, 1, 0, true, {B, A, B, A}},
        {"flipped left to right", row.world, 2, 0, 0, true, {B, A, B, A}},
        {"turned by half a turn", row.world, 4, 0, 0, true, {B, A, B, A}},
        {"mosaic: the texture, then its mirror image", row.world, 5, 0, 0, true, {A, B, B, A}},
        {"flipped top to bottom", column.world, 3, 0, 0, false, {B, A, B, A}},
        {"mosaic down", column.world, 5, 0, 1, false, {B, B, A, A}},
    };
    for (const Case& c : cases) {
        Bitmap b(c.across ? 4 : 1, c.across ? 1 : 4, Rgb(127, 127, 127));
        BlendTextureIntoBitmap(b.ctx, c.texture, c.mode, c.offsetX, c.offsetY);
        // In the one-pixel-wide bitmap the next word is the next row, so the same index walks
        // across or down.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Hex(b.Pixels()[i]), Hex(c.want[i])) << c.what << " pixel " << i;
    }
}

TEST(BitmapEffects, GreyTextures) {
    // Index i stands for grey 255 - i.
    Texture white(8, 1, 1, {0});
    Bitmap clear(1, 1, 0);
    BlendTextureIntoBitmap(clear.ctx, white.world, kTextureModeFill, 0, 0);
    EXPECT_EQ(Hex(clear.At(0, 0)), "00FFFFFF") << "colour white, alpha kept at 0";

    Texture dark(8, 1, 1, {155}); // grey 100
    // Grey 100 lies 27 below 127, so normal gives 100 - 27 = 73. Its luminance is 100 too, so
    // using the texture's colour gives the same. Using the layer's colour gives 142 - 27 = 115 in
    // all three channels.
    struct Case {
        UInt32 mode, want;
    };
    // Bitmap (100, 150, 200), luminance 142.
    const Case cases[] = {
        {kTextureModeNormal, Rgb(73, 123, 173)},
        {kTextureModeUseTextureColour, Rgb(73, 123, 173)},
        {kTextureModeUseLayerColour, Rgb(115, 115, 115)},
        {kTextureModeBlend, Rgb(100, 125, 150)},
        {kTextureModeFill, Rgb(100, 100, 100)},
    };
    for (const Case& c : cases) {
        Bitmap b(1, 1, Rgb(100, 150, 200));
        BlendTextureIntoBitmap(b.ctx, dark.world, c.mode, 0, 0);
        EXPECT_EQ(Hex(b.At(0, 0)), Hex(c.want)) << "mode " << c.mode;
    }
}

TEST(BitmapEffects, TintedAndGreyDrawing) {
    Bitmap source(2, 2, Rgb(200, 100, 50));
    CGRef<CGImageRef> image(source.Image());
    PXTestCanvas tinted(4, 4), grey(4, 4);
    // Luminance of (200, 100, 50) is 117.7: red 117, the rest 0.
    CGContextDrawImageInColour(tinted.ctx, CGRectMake(0, 0, 4, 4), image, 1, 0, 0, 1);
    CGContextDrawImageInBlackAndWhite(grey.ctx, CGRectMake(0, 0, 4, 4), image);
    // The source has one colour throughout, so enlarging it from 2 x 2 to 4 x 4 does not affect
    // the sampled pixels.
    EXPECT_EQ(Hex(tinted.At(2, 2)), Hex(Rgb(117, 0, 0)));
    EXPECT_EQ(Hex(grey.At(1, 3)), Hex(Rgb(117, 117, 117)));
}

TEST(BitmapEffects, RoundedCornerImageKeepsItsSquareCornersButFramesAllFour) {
    Bitmap source(20, 20, Rgb(0, 200, 0));
    CGRef<CGImageRef> image(source.Image());
    CGRef<CGImageRef> rounded(CreateRoundedCornerImage(image, 6, true, true, false, false, true));
    ASSERT_TRUE(rounded);
    auto pixel = [&](size_t x, size_t row) {
        auto* p = static_cast<const UInt8*>(PXCGImageGetPixels(rounded));
        return reinterpret_cast<const UInt32*>(p + row * CGImageGetBytesPerRow(rounded))[x];
    };
    EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "top-left corner cut";
    EXPECT_EQ(Hex(pixel(0, 19)), Hex(Rgb(0, 200, 0)))
        << "square bottom-left corner, outside the frame's rounded corner";
    // Black at half strength over green 200 leaves 100. The frame rounds this corner too, although
    // the image does not, so pixel (0, 19) above lies outside it and stays plain green.
    EXPECT_EQ(Hex(pixel(10, 19)), Hex(Rgb(0, 100, 0))) << "half-black frame along the bottom";
    EXPECT_EQ(Hex(pixel(10, 10)), Hex(Rgb(0, 200, 0)));
}

TEST(BitmapEffects, AlphaHitTestsAndRegions) {
    Bitmap source(10, 10, 0);
    for (size_t row = 0; row < 10; ++row)
        for (size_t x = 0; x < 5; ++x)
            source.At(x, row) = Rgb(0, 0, 0, x == 4 ? 127 : 255);
    CGRef<CGImageRef> image(source.Image());
    const Rect r = {30, 20, 40, 30}; // top, left, bottom, right
    struct Case {
        SInt16 h, v;
        bool hit;
    };
    // The rectangle is 10 x 10 like the image, so h - 20 is the column. Column 3 is opaque and
    // hit; column 4, with alpha 127, is missed. The right and bottom edges lie outside: v = 39
    // hits, v = 40 does not.
    const Case cases[] = {{21, 35, true},  {23, 30, true},  {24, 35, false}, {27, 35, false},
                          {19, 35, false}, {30, 35, false}, {22, 40, false}, {22, 39, true}};
    for (const Case& c : cases) {
        // Point lists v before h, the other way round from the case table.
        Point p = {c.v, c.h};
        EXPECT_EQ(bool(HitTestImagePixel(&p, &r, kAlignNone, image)), c.hit)
            << "(" << c.h << ", " << c.v << ")";
    }
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(CreateRegionFromImage(rgn, &r, kAlignNone, image), noErr);
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    EXPECT_EQ(bounds.left, 20);
    // Columns 0 to 3 count as solid, and the right edge is exclusive: 20 + 4 = 24.
    EXPECT_EQ(bounds.right, 24);
    EXPECT_EQ(bounds.top, 30);
    EXPECT_EQ(bounds.bottom, 40);
    EXPECT_TRUE(IsRegionRectangular(rgn));
    const Rect empty = {0, 0, 0, 0};
    EXPECT_EQ(CreateRegionFromImage(rgn, &empty, kAlignNone, image), paramErr);
    // The region still held the shape from above, so this shows that the failed call emptied it.
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
}
