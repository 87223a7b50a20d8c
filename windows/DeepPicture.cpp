/*
 * Draws a picture at a strength set pixel by pixel by a mask, and shows the result in a control.
 * TDeepPicture loads both images by name and settles its size once, then Redraw has
 * CreateDeepPictureImage compose a new image for the current state. An inactive control gets a
 * grey, weaker version. Without a picture, the mask is filled with the theme's dialog text colour.
 */
#include "windows/DeepPicture.h"

#include "foundation/PXLabelText.h"
#include "platform/appearance/Appearance.h"
#include "theme/primitives/PXImageSources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UInt32 kHalfMask = 0x80;         // a mask of mid-grey: half strength
constexpr UInt32 kInactiveMaskGrey = 0xF7; // an inactive mask goes half-way to it
constexpr UInt32 kOpaque = 0xFF000000;

// The caller owns the context, which is null if it cannot be made. A row length of 0 lets Core
// Graphics choose one.
CGContextRef NewPixels(size_t width, size_t height) {
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    return CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                 kCGImageAlphaPremultipliedFirst);
}

// Rows may be padded, so the step is the context's own row length and not width * 4.
UInt32* Row(CGContextRef c, size_t y) {
    return reinterpret_cast<UInt32*>(static_cast<UInt8*>(CGBitmapContextGetData(c)) +
                                     y * CGBitmapContextGetBytesPerRow(c));
}

// Rec. 709 luminance of a pixel's colour.
UInt32 Luminance(UInt32 pixel) {
    const double r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return UInt32(std::lround(0.2126 * r + 0.7152 * g + 0.0722 * b));
}

UInt32 Grey(UInt32 pixel) {
    // The colour is premultiplied and may not exceed its alpha, hence the cap.
    const UInt32 l = std::min(Luminance(pixel), pixel >> 24);
    return (pixel & 0xFF000000) | (l << 16) | (l << 8) | l;
}

// Alpha is scaled along with the colours, which keeps the pixel premultiplied. Adding 127 rounds
// to the nearest value: 200 at weight 128 gives 100, and weight 255 changes nothing.
UInt32 Scaled(UInt32 pixel, UInt32 weight) {
    UInt32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((pixel >> shift) & 0xFF) * weight + 127) / 255) << shift;
    return out;
}

// How much of the picture shows at each pixel (0-255): the mask's darkness,
// drawn over white; half everywhere without a mask.
std::vector<UInt8> MaskWeights(CGImageRef mask, Boolean active, size_t width, size_t height) {
    // Without a mask the weight is 255 when active and 128 when inactive. The 128 also stands when
    // there is a mask but no bitmap to draw it in.
    std::vector<UInt8> weights(width * height, UInt8(active && !mask ? 0xFF : kHalfMask));
    CGRef<CGContextRef> c(mask ? NewPixels(width, height) : nullptr);
    if (!c)
        return weights;
    // The white ground makes transparent parts of the mask count as white, so the picture does not
    // show there.
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    CGContextDrawImage(c, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), mask);
    for (size_t y = 0; y < height; y++)
        for (size_t x = 0; x < width; x++) {
            UInt32 grey = Luminance(Row(c, y)[x]);
            // This weakens the contrast of the mask: black becomes 123 and gives weight 132, white
            // becomes 251 and gives weight 4.
            if (!active)
                grey = (grey + kInactiveMaskGrey) / 2;
            weights[y * width + x] = UInt8(0xFF - grey);
        }
    return weights;
}

} // namespace

// The caller owns the image. It is null when a side is 0 or no bitmap can be made.
CGImageRef CreateDeepPictureImage(CGImageRef picture, CGImageRef mask, UInt32 colour,
                                  Boolean active, size_t width, size_t height) {
    CGRef<CGContextRef> c(width && height ? NewPixels(width, height) : nullptr);
    if (!c)
        return nullptr;
    const CGRect all = CGRectMake(0, 0, CGFloat(width), CGFloat(height));
    // A colour counts as given only when its high byte is set, which tells black from none. With
    // neither picture nor colour the bitmap stays transparent.
    if (picture) {
        CGContextDrawImage(c, all, picture);
    } else if (mask && (colour & kOpaque)) {
        CGContextSetRGBFillColor(c, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                                 (colour & 0xFF) / 255.0, 1);
        CGContextFillRect(c, all);
    }
    const std::vector<UInt8> weights = MaskWeights(mask, active, width, height);
    for (size_t y = 0; y < height; y++) {
        UInt32* row = Row(c, y);
        for (size_t x = 0; x < width; x++)
            row[x] = Scaled(active ? row[x] : Grey(row[x]), weights[y * width + x]);
    }
    return CGBitmapContextCreateImage(c);
}

namespace {

CGImageRef CopyNamedImage(const PXLayoutObject& object, const char* property) {
    CFRef<CFStringRef> name(object.CopyCFText(property));
    return name ? CopyImageFromBundle(name) : nullptr;
}

// A positive size from the layout wins, then the picture's, then the mask's. With none of them the
// side is 0 and no image is made.
size_t Side(SInt32 given, CGImageRef picture, CGImageRef mask, size_t (*side)(CGImageRef)) {
    if (given > 0)
        return size_t(given);
    return picture ? side(picture) : mask ? side(mask) : 0;
}

} // namespace

TDeepPicture::TDeepPicture(const PXLayoutObject& object)
    : LPictureControl(object.paneID), mPicture(CopyNamedImage(object, "picture")),
      mMask(CopyNamedImage(object, "mask")) {
    // Both images must be loaded by now, since they supply a missing size.
    mWidth = Side(object.Number("width", 0), mPicture, mMask, CGImageGetWidth);
    mHeight = Side(object.Number("height", 0), mPicture, mMask, CGImageGetHeight);
    SetAccessibleName(CFRef<CFStringRef>(object.CopyCFText("label")));
    Redraw();
}

void TDeepPicture::FinishCreateSelf() {
    // The constructor drew before this point, so the image is made again in case the active state
    // now differs.
    WatchWindowOf(this);
    Redraw();
}

Boolean TDeepPicture::IsDrawnActive() const {
    return IsEnabled() && WindowIsActive();
}

void TDeepPicture::Redraw() {
    const Boolean active = IsDrawnActive();
    // The dialog text colour of the state; none when the desktop gives none.
    float red = 0, green = 0, blue = 0;
    UInt32 colour = 0;
    // The theme is asked only when there is no picture, because a picture brings its own colours.
    // On failure colour stays 0, which means none.
    if (!mPicture && GetThemeTextColorFloats(active ? kThemeTextColorDialogActive
                                                    : kThemeTextColorDialogInactive,
                                             32, true, &red, &green, &blue) == noErr)
        colour = kOpaque | UInt32(std::lround(red * 255)) << 16 |
                 UInt32(std::lround(green * 255)) << 8 | UInt32(std::lround(blue * 255));
    SetImage(CGRef<CGImageRef>(
        CreateDeepPictureImage(mPicture, mMask, colour, active, mWidth, mHeight)));
}

// The state is drawn into the image itself, so a change of it needs a new image.
void TDeepPicture::EnabledChanged() {
    LPictureControl::EnabledChanged();
    Redraw();
}
