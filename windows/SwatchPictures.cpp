// Swatch pictures drawn into a bitmap context (over a 32-bit world where a
// texture is blended in pixel by pixel).
#include "windows/SwatchPictures.h"

#include "foundation/PXPixels.h"
#include "items/PXSurfaceStyles.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "settings/PXColourSets.h"

namespace {

// RGBColor channels run from 0 to 65535 and Core Graphics wants 0 to 1: 52428 becomes 0.8.
constexpr CGFloat kChannelMax = 65535.0;
// The top byte is alpha and must be FF, or the grey would not be opaque when the context reads
// these pixels.
constexpr UInt32 kMidGreyPixel = 0xFF7F7F7F;
constexpr int kMaxSwatchSide = 1024;
constexpr SInt16 kColourSets = 16;
// Textures run from 0 to 16 inclusive, 0 meaning none, so the range test uses > here, whereas the
// 0-based colour sets use >=.
constexpr SInt16 kTextures = 16;

// The style swatch's fixed colours.
constexpr RGBColor kStyleHighlight = {63335, 63335, 63335};
constexpr RGBColor kStyleMain = {52428, 52428, 63335};
constexpr RGBColor kStyleShadow = {39321, 39321, 63335};

// Sides from 3 to 1024 pass. The frame takes one pixel on each edge, so 3 is the smallest side
// with anything left inside.
bool SwatchSizeAllowed(int width, int height) {
    return width > 2 && height > 2 && width <= kMaxSwatchSide && height <= kMaxSwatchSide;
}

// A context over the pixels (null: its own pixels), 32-bit premultiplied.
CGContextRef NewSwatchContext(void* pixels, int width, int height, size_t rowBytes) {
    // The context keeps its own reference to the colour space, so it can be released at once. With
    // null pixels and rowBytes 0, Core Graphics allocates the memory and picks the row length.
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(
        pixels, size_t(width), size_t(height), 8, rowBytes, space,
        CGBitmapInfo(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Host);
    CGColorSpaceRelease(space);
    return context;
}

// A stroke is centred on its path, so the rectangle is inset by half a pixel to cover exactly the
// outermost pixels. At width 20 the path runs from 0.5 to 19.5 and the line fills 0 to 1 and 19 to
// 20.
void FrameInBlack(CGContextRef context, int width, int height) {
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextSetLineWidth(context, 1);
    CGContextStrokeRect(context, CGRectMake(0.5, 0.5, width - 1, height - 1));
}

// The context's picture, framed in black, as a new image; the context goes.
CGImageRef FramedImage(CGContextRef context, int width, int height) {
    FrameInBlack(context, width, height);
    // The image is a copy of the bitmap as it stands, so it outlives the context released next.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}

CGImageRef StyledSwatch(UInt8 style, const RGBColor& highlight, const RGBColor& main,
                        const RGBColor& shadow, UInt8 texture, UInt8 textureMode, int width,
                        int height) {
    CGContextRef context = NewSwatchContext(nullptr, width, height, 0);
    if (!context)
        return nullptr;
    // Leaves the outer pixel ring to the black frame: a 20 by 20 swatch is drawn in 18 by 18 from
    // (1, 1).
    const CGRect inside = CGRectMake(1, 1, width - 2, height - 2);
    DrawStyledRect(1.0f, context, inside, style, highlight, main, shadow, main, false, false,
                   texture, textureMode, inside);
    return FramedImage(context, width, height);
}

// Takes over the caller's image and gives it up at the end. A null image, from a refused number or
// a failed drawing, leaves the swatch showing what it did.
void ShowImageOn(TSwatchBevelButton& swatch, CGImageRef image) {
    CGRef<CGImageRef> held(image);
    if (held)
        swatch.ShowImage(held);
}

} // namespace

CGImageRef CreateColourSetSwatchImage(SInt16 colourSet, int width, int height) {
    RGBColor main{};
    // The set number goes to GetColourSet as it is, counted from 1, unlike in
    // CreatePreviewSwatchImage. Null is passed for the colours not needed.
    if (!SwatchSizeAllowed(width, height) ||
        GetColourSet(colourSet, nullptr, &main, nullptr, nullptr) != noErr)
        return nullptr;
    CGContextRef context = NewSwatchContext(nullptr, width, height, 0);
    if (!context)
        return nullptr;
    CGContextSetRGBFillColor(context, main.red / kChannelMax, main.green / kChannelMax,
                             main.blue / kChannelMax, 1);
    CGContextFillRect(context, CGRectMake(0, 0, width, height));
    return FramedImage(context, width, height);
}

CGImageRef CreateStyleSwatchImage(UInt8 style, int width, int height) {
    if (!SwatchSizeAllowed(width, height))
        return nullptr;
    return StyledSwatch(style, kStyleHighlight, kStyleMain, kStyleShadow, 0, 0, width, height);
}

CGImageRef CreateTextureSwatchImage(SInt16 texture, int width, int height) {
    if (!SwatchSizeAllowed(width, height) || texture < 0 || texture > kTextures)
        return nullptr;
    // Rect is ordered top, left, bottom, right, so height comes before width. The size limit keeps
    // both within SInt16.
    const Rect bounds = {0, 0, SInt16(height), SInt16(width)};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, 0, 0) != noErr)
        return nullptr;
    PixMapHandle pixels = GetGWorldPixMap(world);
    const SInt32 rowBytes = GetPixRowBytes(pixels);
    Ptr base = GetPixBaseAddr(pixels);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the world's own row length, which can be longer than width times 4.
        auto* row = reinterpret_cast<UInt32*>(base + size_t(y) * size_t(rowBytes));
        for (int x = 0; x < width; ++x)
            row[x] = kMidGreyPixel;
    }
    if (texture != 0) {
        // The cached image when there is one, else one made for the
        // occasion and let go again.
        GWorldPtr cached = GetTextureGWorld(texture, true);
        GWorldPtr image = cached ? cached : GetTextureGWorld(texture, false);
        if (image)
            BlendTextureIntoGWorld(image, world, 0, 0, 0);
        if (image && !cached)
            DisposeTextureGWorld(texture);
    }
    // The context draws straight into the world's pixels, so the world is disposed of after the
    // image has been taken. When no context can be made the world still goes and null is returned.
    CGContextRef context = NewSwatchContext(base, width, height, size_t(rowBytes));
    CGImageRef made = context ? FramedImage(context, width, height) : nullptr;
    DisposeGWorld(world);
    return made;
}

CGImageRef CreatePreviewSwatchImage(SInt16 colourSet, UInt8 style, UInt8 texture, UInt8 textureMode,
                                    int width, int height) {
    RGBColor highlight{}, main{}, shadow{};
    // The palette's 0 to 15 become set numbers 1 to 16 here; the range is tested before 1 is
    // added.
    if (!SwatchSizeAllowed(width, height) || colourSet < 0 || colourSet >= kColourSets ||
        GetColourSet(SInt16(colourSet + 1), &highlight, &main, &shadow, nullptr) != noErr)
        return nullptr;
    return StyledSwatch(style, highlight, main, shadow, texture, textureMode, width, height);
}

void ShowColourSet(TSwatchBevelButton& swatch, SInt16 colourSet) {
    ShowImageOn(swatch, CreateColourSetSwatchImage(colourSet, TSwatchBevelButton::kSide,
                                                   TSwatchBevelButton::kSide));
}

void ShowStyle(TSwatchBevelButton& swatch, UInt8 style) {
    ShowImageOn(swatch, CreateStyleSwatchImage(style, TSwatchBevelButton::kSide,
                                               TSwatchBevelButton::kSide));
}

void ShowTexture(TSwatchBevelButton& swatch, SInt16 texture) {
    ShowImageOn(swatch, CreateTextureSwatchImage(texture, TSwatchBevelButton::kSide,
                                                 TSwatchBevelButton::kSide));
}

void ShowPreview(TSwatchBevelButton& swatch, SInt16 colourSet, UInt8 style, UInt8 texture,
                 UInt8 textureMode) {
    ShowImageOn(swatch,
                CreatePreviewSwatchImage(colourSet, style, texture, textureMode,
                                         TSwatchBevelButton::kSide, TSwatchBevelButton::kSide));
}

void ShowTextureInWell(TFocusImageWell& well, SInt16 texture) {
    constexpr int kWellPictureSide = 60;
    // Set before the test for 0, so that 0 reaches the well too. If the picture cannot be made,
    // the well has the new number but keeps its old picture.
    well.SetTextureNumber(texture);
    if (texture == 0)
        return;
    CGRef<CGImageRef> picture(
        CreateTextureSwatchImage(texture, kWellPictureSide, kWellPictureSide));
    if (picture)
        well.ShowImage(picture);
}
