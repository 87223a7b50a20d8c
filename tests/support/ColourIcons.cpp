/*
 * Paints a square bitmap in one colour, packs its image as icon family data and has an icon made
 * from that data. A failed canvas, image or family leaves the result null.
 */
#include "support/ColourIcons.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"

IconRef PXTestNewColourIcon(double red, double green, double blue) {
    constexpr int kSide = 32;
    CGContextRef canvas = CGBitmapContextCreate(nullptr, kSide, kSide, 8, 0, nullptr,
                                                kCGImageAlphaPremultipliedFirst);
    if (!canvas)
        return nullptr;
    // Alpha 1 keeps the premultiplied pixels equal to the colour asked for.
    CGContextSetRGBFillColor(canvas, red, green, blue, 1);
    CGContextFillRect(canvas, CGRectMake(0, 0, kSide, kSide));
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(canvas));
    CGContextRelease(canvas);
    CFRef<CFDataRef> family(image ? PXIconFamilyDataCreateFromImage(image) : nullptr);
    IconRef icon = nullptr;
    if (family)
        GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family), &icon);
    return icon;
}
