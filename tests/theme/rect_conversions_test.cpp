// QuickDraw and Core Graphics rectangles, dirty areas and colours.
#include "foundation/PXColourLuminance.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/graphics_pixels.h"
#include "theme/primitives/PXRectConversions.h"

#include <gtest/gtest.h>

TEST(RectConversions, FlipAgainstTheCurrentPort) {
    PortScope scope(Rect{0, 0, 200, 300});
    Rect qd = {10, 20, 50, 120};
    CGRect cg;
    QDToCGRect(&qd, &cg);
    EXPECT_TRUE(CGRectEqualToRect(cg, CGRectMake(20, 150, 100, 40)));
    Rect back;
    CGRectToQDRect(&back, &cg);
    EXPECT_EQ(back, qd);
    QDToCGRectUnflipped(&qd, &cg);
    EXPECT_TRUE(CGRectEqualToRect(cg, CGRectMake(20, 10, 100, 40)));
}

TEST(RectConversions, TruncationIsPerCoordinate) {
    PortScope scope(Rect{0, 0, 100, 100});
    struct Case {
        CGRect in;
        Rect out;
    } cases[] = {
        {CGRectMake(0.9f, 0.9f, 10.9f, 10.9f), Rect{90, 0, 100, 10}},
        {CGRectMake(-0.5f, 0, 3, 3), Rect{97, 0, 100, 3}}, // towards zero, not down
        {CGRectMake(5, 5, 0, 0), Rect{95, 5, 95, 5}},
    };
    for (const auto& k : cases) {
        Rect r;
        CGRectToQDRect(&r, &k.in);
        EXPECT_EQ(r, k.out) << k.in.origin.x;
    }
}

TEST(RectConversions, DirtyRectsGoToTheCurrentPortOnly) {
    CGContextDirtyRect(nullptr, CGRectMake(0, 0, 10, 10)); // no port: nothing, no crash
    PortScope scope(Rect{0, 0, 100, 100});
    CGContextDirtyRect(nullptr, CGRectMake(0, 0, 10, 10));
    EXPECT_FALSE(QDIsPortBufferDirty(scope.port)); // offscreen ports show nothing
}

TEST(RectConversions, InsetPointsAndColours) {
    CGRect r = CGRectMake(10, 10, 20, 20);
    InsetCGRect(&r, -2, 3);
    EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(8, 13, 24, 14)));
    EXPECT_TRUE(CGRectEqualToRect(CGRectFromPoints(5, 9, 1, 2), CGRectMake(1, 2, 4, 7)));
    struct Case {
        float in;
        UInt16 out;
    } cases[] = {{1.0f, 65535}, {0.5f, 32767}, {0.0f, 0}, {1.5f, 65535}, {-0.2f, 0}};
    for (const auto& k : cases) {
        RGBColor c;
        CGColorToRGBColor(k.in, k.in, k.in, &c);
        EXPECT_EQ(c.red, k.out) << k.in;
        EXPECT_EQ(c.blue, k.out) << k.in;
    }
    RGBColor c = {65535, 32767, 0};
    float red, green, blue;
    RGBColorToFloats(&c, &red, &green, &blue);
    EXPECT_EQ(red, 1.0f);
    EXPECT_NEAR(green, 0.5f, 1e-4);
    EXPECT_EQ(blue, 0.0f);
}

TEST(ColourTests, VeryDarkAtMost32000) {
    RGBColor black = {0, 0, 0}, white = {65535, 65535, 65535}, grey = {32000, 32000, 32000},
             lighter = {32002, 32002, 32002};
    EXPECT_TRUE(IsVeryDarkColor(&black));
    EXPECT_TRUE(IsVeryDarkColor(&grey));
    EXPECT_FALSE(IsVeryDarkColor(&lighter));
    EXPECT_FALSE(IsVeryDarkColor(&white));
}
