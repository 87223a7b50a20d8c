// The swatch pictures: a colour set's main colour, a texture over mid grey
// (plain mid grey for none), a style and a preview, all framed in black, and
// nothing for numbers outside their ranges.
#include "../settings/prefs_fixture.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "settings/PXColourSets.h"
#include "windows/SwatchPictures.h"

#include <gtest/gtest.h>

namespace {

// Draws each kind of swatch at 32 by 32 pixels and reads single pixels back out of the finished
// image. The first test checks the width, the four corners and the middle, with the expected
// colour for set 3 fetched through GetColourSet at run time. The second passes bad numbers and a
// zero width and expects no image.
constexpr int kSide = 32;
constexpr UInt32 kOpaqueBlack = 0xFF000000;

using SwatchPictures = ColourSetsFolders;

// The pixel at x, y (row 0 at the top), 0xAARRGGBB.
UInt32 Pixel(CGImageRef image, int x, int y) {
    // Rows are stepped by the image's own bytes per row, since they may be padded beyond four
    // bytes a pixel.
    auto* row = static_cast<const UInt8*>(PXCGImageGetPixels(image)) +
                size_t(y) * CGImageGetBytesPerRow(image);
    return reinterpret_cast<const UInt32*>(row)[x];
}

// RGBColor holds 16 bits a channel and the picture 8, so the high byte is kept: 0x80FF becomes
// 0x80.
UInt32 Opaque(const RGBColor& c) {
    return kOpaqueBlack | UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8);
}

TEST_F(SwatchPictures, EachKindIsFramedInBlackAroundWhatItShows) {
    RGBColor main{};
    ASSERT_EQ(GetColourSet(3, nullptr, &main, nullptr, nullptr), noErr);
    struct Case {
        const char* what;
        CGImageRef image;
        // False where no exact middle colour is expected; then only its alpha is tested and middle
        // is ignored.
        bool checkMiddle;
        UInt32 middle;
    };
    const Case cases[] = {
        {"colour set 3", CreateColourSetSwatchImage(3, kSide, kSide), true, Opaque(main)},
        {"no texture", CreateTextureSwatchImage(0, kSide, kSide), true, 0xFF7F7F7F},
        {"texture 1", CreateTextureSwatchImage(1, kSide, kSide), false, 0},
        {"a style", CreateStyleSwatchImage(0, kSide, kSide), false, 0},
        {"a preview", CreatePreviewSwatchImage(2, 0, 1, 0, kSide, kSide), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGRef<CGImageRef> image(c.image);
        ASSERT_TRUE(image);
        EXPECT_EQ(CGImageGetWidth(image), size_t(kSide));
        for (auto [x, y] :
             {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}})
            EXPECT_EQ(Pixel(image, x, y), kOpaqueBlack) << x << ", " << y;
        if (c.checkMiddle)
            EXPECT_EQ(Pixel(image, kSide / 2, kSide / 2), c.middle);
        else
            EXPECT_EQ(Pixel(image, kSide / 2, kSide / 2) >> 24, 0xFFu) << "drawn opaque";
    }
    // Texture 1 passed above on alpha alone, which plain grey would pass too, so its middle is
    // held against texture 0's here.
    CGRef<CGImageRef> plain(CreateTextureSwatchImage(0, kSide, kSide));
    CGRef<CGImageRef> textured(CreateTextureSwatchImage(1, kSide, kSide));
    EXPECT_NE(Pixel(plain, kSide / 2, kSide / 2), Pixel(textured, kSide / 2, kSide / 2))
        << "the texture was not blended in";
}

TEST_F(SwatchPictures, NumbersOutsideTheirRangesGiveNoPicture) {
    EXPECT_FALSE(CGRef<CGImageRef>(CreateColourSetSwatchImage(17, kSide, kSide)));
    EXPECT_FALSE(CGRef<CGImageRef>(CreateColourSetSwatchImage(0, kSide, kSide)));
    EXPECT_FALSE(CGRef<CGImageRef>(CreateTextureSwatchImage(17, kSide, kSide)));
    EXPECT_FALSE(CGRef<CGImageRef>(CreatePreviewSwatchImage(16, 0, 0, 0, kSide, kSide)));
    // Here it is the zero width that gives no picture, not the number.
    EXPECT_FALSE(CGRef<CGImageRef>(CreateColourSetSwatchImage(1, 0, kSide)));
}

} // namespace
