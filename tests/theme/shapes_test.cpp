// Theme clip shapes and tab shapes: every shape name and every tab in each
// direction against golden pictures, and the cases where names, keys, turned
// corners and directions decide the shape, checked against pixels or paths.
#include "golden.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXTabShapes.h"
#include "theme/primitives/PXThemeShapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

CFMutableDictionaryRef Slice() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

void SetNumber(CFMutableDictionaryRef d, CFStringRef key, double v) {
    CFRef<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberDoubleType, &v));
    CFDictionarySetValue(d, key, n);
}

// The shape's clip filled with opaque red.
void FillShape(PXTestCanvas& canvas, CFStringRef name, CGRect r, CGRect t, CFDictionaryRef slice,
               ThemeShapeOrientation o = {}) {
    CGContextSaveGState(canvas.ctx);
    ClipToThemeShape(canvas.ctx, name, r, t, slice, o);
    CGContextSetRGBFillColor(canvas.ctx, 1, 0, 0, 1);
    CGContextFillRect(canvas.ctx, CGRectMake(0, 0, CGFloat(canvas.width), CGFloat(canvas.height)));
    CGContextRestoreGState(canvas.ctx);
}

std::string Pixels(std::function<void(PXTestCanvas&)> draw, int w, int h) {
    PXTestCanvas c(w, h);
    draw(c);
    std::string s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s += Hex(c.At(x, y));
    return s;
}

const char* const kShapeNames[] = {
    "Rect",
    "Oval",
    "FrameOval",
    "Diamond",
    "Ying",
    "Yang",
    "VerticalYing",
    "HorizontalYing",
    "VerticalYang",
    "HorizontalYang",
    "Curves",
    "Triangle",
    "RoundRect",
    "RoundedEndRect",
    "RoundRectOptionalCorners",
    "InverseRect",
    "InverseRoundRect",
    "InverseOval",
    "InverseDiamond",
    "InverseRoundRectOptionalCorners",
    "FrameRect",
    "FrameRoundRect",
    "FrameRoundRectOptionalCorners",
    "FrameRoundedEndRect",
    "TopHighlightRoundRect",
    "TopHighlightRoundRectOptionalCorners",
    "BottomHighlightRoundRect",
    "BottomHighlightRoundRectOptionalCorners",
    "NorthTab",
    "SouthTab",
    "EastTab",
    "WestTab",
    "SelectedNorthTab",
    "SelectedSouthTab",
    "SelectedEastTab",
    "SelectedWestTab",
    "NorthTabFrame",
    "SouthTabFrame",
    "EastTabFrame",
    "WestTabFrame",
    "SelectedNorthTabFrame",
    "SelectedSouthTabFrame",
    "SelectedEastTabFrame",
    "SelectedWestTabFrame",
};

} // namespace

TEST(ThemeShapes, EveryNamedShapeMatchesItsGolden) {
    CFRef<CFMutableDictionaryRef> slice(Slice());
    SetNumber(slice, CFSTR("Radius"), 6);
    SetNumber(slice, CFSTR("Width"), 2);
    CFDictionarySetValue(slice, CFSTR("TopLeft"), kCFBooleanTrue);
    CFDictionarySetValue(slice, CFSTR("BottomRight"), kCFBooleanTrue);
    const CGRect r = CGRectMake(4, 4, 24, 16), t = CGRectMake(1, 1, 30, 22);
    for (const char* name : kShapeNames) {
        PXTestCanvas canvas(32, 24);
        CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        FillShape(canvas, n, r, t, slice);
        ExpectMatchesGolden(canvas, std::string("shape-") + name);
    }
}

TEST(ThemeShapes, NamesAndKeysThatChooseTheShape) {
    CFRef<CFMutableDictionaryRef> none(Slice());
    CFRef<CFMutableDictionaryRef> percent(Slice());
    CFDictionarySetValue(percent, CFSTR("Radius"), CFSTR("25%"));
    CFRef<CFMutableDictionaryRef> textual(Slice());
    CFDictionarySetValue(textual, CFSTR("Radius"), CFSTR("20"));
    auto shape = [](const char* name, CGRect r, CGRect t, CFDictionaryRef s) {
        return [=](PXTestCanvas& c) {
            CFRef<CFStringRef> n(
                name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr);
            FillShape(c, n, r, t, s);
        };
    };
    auto path = [](std::function<void(CGContextRef)> build) {
        return [=](PXTestCanvas& c) {
            CGContextBeginPath(c.ctx);
            build(c.ctx);
            CGContextClosePath(c.ctx);
            CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
            CGContextFillPath(c.ctx);
        };
    };
    const CGRect wide = CGRectMake(0, 0, 100, 40), tall = CGRectMake(0, 0, 40, 100),
                 square = CGRectMake(0, 0, 50, 50), big = CGRectMake(0, 0, 100, 100);
    const CGRect inner = CGRectMake(10, 10, 60, 40), target80 = CGRectMake(0, 0, 100, 80);
    struct Case {
        const char* what;
        std::function<void(PXTestCanvas&)> a, b;
    };
    const Case cases[] = {
        {"Ying in a wide slice is the horizontal ying", shape("Ying", wide, wide, none),
         path([&](CGContextRef c) { AddYingShapeToPath(c, wide, true); })},
        {"Ying in a tall slice is the vertical ying", shape("Ying", tall, tall, none),
         path([&](CGContextRef c) { AddYingShapeToPath(c, tall, false); })},
        {"Ying in a square slice is the vertical ying", shape("Ying", square, square, none),
         path([&](CGContextRef c) { AddYingShapeToPath(c, square, false); })},
        {"a percentage radius is of the target's height",
         shape("RoundRect", inner, target80, percent),
         [&](PXTestCanvas& c) {
             BuildRoundedRectPath(c.ctx, inner, 20);
             CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
             CGContextFillPath(c.ctx);
         }},
        {"a radius in text is a number", shape("RoundRect", inner, target80, textual),
         [&](PXTestCanvas& c) {
             BuildRoundedRectPath(c.ctx, inner, 20);
             CGContextSetRGBFillColor(c.ctx, 1, 0, 0, 1);
             CGContextFillPath(c.ctx);
         }},
        {"a selected tab clips as the tab", shape("SelectedNorthTab", wide, big, none),
         shape("NorthTab", wide, big, none)},
        {"no name clips to the slice", shape(nullptr, inner, big, none),
         shape("Rect", inner, big, none)},
        {"names are compared with their case", shape("rect", inner, big, none),
         shape("Rect", inner, big, none)},
        {"unknown names clip to the slice", shape("Hexagon", inner, big, none),
         shape("Rect", inner, big, none)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixels(c.a, 100, 100), Pixels(c.b, 100, 100)) << c.what;

    PXTestCanvas empty(100, 100);
    FillShape(empty, CFSTR("InverseRect"), inner, inner, none);
    EXPECT_EQ(empty.Painted(0, 0, 100, 100), 0) << "an inverse of the whole target is empty";
}

TEST(ThemeShapes, CornerFlagsFollowTheVariant) {
    struct Case {
        const char* what;
        ThemeShapeOrientation o;
        ThemeShapeCorners want;
    };
    const Case cases[] = {
        {"unturned", {}, {true, false, false, false}},
        {"counter-clockwise turn", {false, true, false, false}, {false, false, true, false}},
        {"clockwise turn", {false, false, true, false}, {false, true, false, false}},
        {"rotation off", {true, true, false, true}, {true, false, false, false}},
        {"flip", {true, false, false, false}, {false, false, true, false}},
        {"clockwise turn then flip", {true, false, true, false}, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        ThemeShapeCorners got = TurnThemeShapeCorners({true, false, false, false}, c.o);
        EXPECT_EQ(got.topLeft, c.want.topLeft) << c.what;
        EXPECT_EQ(got.topRight, c.want.topRight) << c.what;
        EXPECT_EQ(got.bottomLeft, c.want.bottomLeft) << c.what;
        EXPECT_EQ(got.bottomRight, c.want.bottomRight) << c.what;
    }
    // Drawn: only "TopLeft" set, reached by a counter-clockwise turn, rounds
    // the bottom-left corner.
    CFRef<CFMutableDictionaryRef> slice(Slice());
    CFDictionarySetValue(slice, CFSTR("TopLeft"), kCFBooleanTrue);
    SetNumber(slice, CFSTR("Radius"), 8);
    PXTestCanvas c(20, 20);
    FillShape(c, CFSTR("RoundRectOptionalCorners"), CGRectMake(0, 0, 20, 20),
              CGRectMake(0, 0, 20, 20), slice, {false, true, false, false});
    EXPECT_EQ(c.Alpha(0, 0), 0) << c.Picture();
    EXPECT_EQ(c.Alpha(0, 19), 255) << c.Picture();
    EXPECT_EQ(c.Alpha(19, 19), 255) << c.Picture();
}

TEST(ThemeShapes, TriangleTakesTheFirstCornerInOrder) {
    auto triangle = [](std::initializer_list<CFStringRef> flags) {
        CFRef<CFMutableDictionaryRef> slice(Slice());
        for (CFStringRef f : flags)
            CFDictionarySetValue(slice, f, kCFBooleanTrue);
        auto c = std::make_unique<PXTestCanvas>(20, 20);
        FillShape(*c, CFSTR("Triangle"), CGRectMake(0, 0, 20, 20), CGRectMake(0, 0, 20, 20), slice);
        return c;
    };
    struct Case {
        const char* what;
        std::initializer_list<CFStringRef> flags;
        int paintedX, paintedY, emptyX, emptyY; // a corner pixel in, the opposite out
    };
    const Case cases[] = {
        {"no flag: top left", {}, 1, 18, 18, 1},
        {"top right and bottom left: top right",
         {CFSTR("TopRight"), CFSTR("BottomLeft")},
         18,
         18,
         1,
         1},
        {"bottom left", {CFSTR("BottomLeft")}, 1, 1, 18, 18},
        {"bottom right", {CFSTR("BottomRight")}, 18, 1, 1, 18},
    };
    for (const Case& k : cases) {
        auto c = triangle(k.flags);
        EXPECT_EQ(c->Alpha(k.paintedX, k.paintedY), 255) << k.what << "\n" << c->Picture();
        EXPECT_EQ(c->Alpha(k.emptyX, k.emptyY), 0) << k.what << "\n" << c->Picture();
    }
}

// ---- Tab shapes ----

namespace {

CGPathRef TabPath(void (*build)(CGContextRef, CGRect, CGFloat, SInt32, SInt32), CGRect r,
                  SInt32 mode, SInt32 direction) {
    PXTestCanvas c(1, 1);
    build(c.ctx, r, 1, mode, direction);
    return CGContextCopyPath(c.ctx);
}

struct Inside {
    CGFloat x, y;
    bool in;
};

void ExpectInside(CGPathRef path, std::initializer_list<Inside> points, const char* what) {
    for (const Inside& p : points)
        EXPECT_EQ(CGPathContainsPoint(path, nullptr, CGPointMake(p.x, p.y), false), p.in)
            << what << " at (" << p.x << ", " << p.y << ")";
}

} // namespace

TEST(TabShapes, EveryTabInEveryDirectionMatchesItsGolden) {
    const char* const directions[] = {"north", "south", "east", "west"};
    for (SInt32 d = kTabDirectionNorth; d <= kTabDirectionWest; ++d) {
        bool across = d >= kTabDirectionEast;
        CGRect r = across ? CGRectMake(2, 2, 14, 28) : CGRectMake(2, 2, 28, 14);
        struct Kind {
            const char* name;
            std::function<void(CGContextRef)> draw;
        };
        const Kind kinds[] = {
            {"slanted-frame", [&](CGContextRef c) { FillSlantedTabFrame(c, r, 1, 0, d); }},
            {"slanted-open-frame",
             [&](CGContextRef c) { FillSlantedTabFrame(c, r, 1, kTabFrameOpenBase, d); }},
            {"rounded-frame", [&](CGContextRef c) { FillRoundedTabFrame(c, r, 1, 0, d); }},
            {"rounded-open-frame",
             [&](CGContextRef c) { FillRoundedTabFrame(c, r, 1, kTabFrameOpenBase, d); }},
            {"slanted-cleared",
             [&](CGContextRef c) {
                 AddSlantedTabOutlineToPath(c, r, 1, 0, d);
                 CGContextFillPath(c);
                 ClearInsideSlantedTab(c, r, 2, 0, d);
             }},
            {"rounded-cleared",
             [&](CGContextRef c) {
                 AddRoundedTabOutlineToPath(c, r, 1, 0, d);
                 CGContextFillPath(c);
                 ClearInsideRoundedTab(c, r, 2, 0, d);
             }},
        };
        for (const Kind& k : kinds) {
            PXTestCanvas canvas(across ? 18 : 32, across ? 32 : 18);
            CGContextSetRGBFillColor(canvas.ctx, 0, 0, 1, 1);
            k.draw(canvas.ctx);
            ExpectMatchesGolden(canvas, std::string("tab-") + directions[d] + "-" + k.name);
        }
    }
}

TEST(TabShapes, SlantedTabMeasures) {
    CGRef<CGPathRef> north(
        TabPath(AddSlantedTabOutlineToPath, CGRectMake(0, 0, 100, 36), 0, kTabDirectionNorth));
    // d = 12, k = 8: sides from (0, 0) to (8, 24), top edge from 20 to 80.
    ExpectInside(north,
                 {{50, 35.9f, true},
                  {21, 35.9f, true},
                  {79, 35.9f, true},
                  {17, 35.9f, false},
                  {83, 35.9f, false},
                  {4, 20, false},
                  {9, 20, true},
                  {96, 20, false},
                  {91, 20, true},
                  {0.5f, 0.5f, true}},
                 "north outline");
    CGRef<CGPathRef> east(
        TabPath(AddSlantedTabOutlineToPath, CGRectMake(0, 0, 36, 100), 0, kTabDirectionEast));
    ExpectInside(east,
                 {{35.9f, 50, true},
                  {35.9f, 21, true},
                  {35.9f, 17, false},
                  {35.9f, 83, false},
                  {20, 4, false},
                  {20, 9, true},
                  {0.5f, 0.5f, true}},
                 "east outline");
    CGRef<CGPathRef> south(
        TabPath(AddSlantedTabOutlineToPath, CGRectMake(0, 0, 100, 36), 0, kTabDirectionSouth));
    ExpectInside(south, {{50, 0.1f, true}, {17, 0.1f, false}, {0.5f, 35.5f, true}},
                 "south outline");
    CGRef<CGPathRef> west(
        TabPath(AddSlantedTabOutlineToPath, CGRectMake(0, 0, 36, 100), 0, kTabDirectionWest));
    ExpectInside(west, {{0.1f, 50, true}, {0.1f, 17, false}, {35.5f, 0.5f, true}}, "west outline");

    CGRef<CGPathRef> inside(
        TabPath(AddSlantedTabToPath, CGRectMake(0, 0, 100, 36), 0, kTabDirectionNorth));
    EXPECT_FLOAT_EQ(CGPathGetBoundingBox(inside).origin.x, 0.75f);
    CGRef<CGPathRef> insideOpen(TabPath(AddSlantedTabToPath, CGRectMake(0, 0, 100, 36),
                                        kTabFrameOpenBase, kTabDirectionNorth));
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(inside), CGPathGetBoundingBox(insideOpen)));

    CGRef<CGPathRef> closed(
        TabPath(AddSlantedTabFrameToPath, CGRectMake(0, 0, 100, 36), 0, kTabDirectionNorth));
    CGRef<CGPathRef> open(TabPath(AddSlantedTabFrameToPath, CGRectMake(0, 0, 100, 36),
                                  kTabFrameOpenBase, kTabDirectionNorth));
    // The closed frame's inner outline starts 1 above the base and 0.75 + 1/3
    // in from the side; the open frame has no base at all.
    ExpectInside(closed,
                 {{50, 0.5f, true}, {50, 1.5f, false}, {1.0f, 0.5f, true}, {50, 35.5f, true}},
                 "closed frame");
    ExpectInside(open,
                 {{50, 0.5f, false}, {50, 1.5f, false}, {0.5f, 0.2f, true}, {50, 35.5f, true}},
                 "open frame");
}

TEST(TabShapes, RoundedTabCornersAndBadDirections) {
    CGRef<CGPathRef> north(
        TabPath(AddRoundedTabOutlineToPath, CGRectMake(0, 0, 40, 20), 0, kTabDirectionNorth));
    // Corner arcs of radius 3 centred 3 below the top and 3 inside the sides.
    ExpectInside(north,
                 {{0.3f, 19.7f, false},
                  {3, 19.5f, true},
                  {0.5f, 17, true},
                  {39.7f, 19.7f, false},
                  {0.3f, 0.3f, true}},
                 "rounded north");
    for (SInt32 bad : {-1, 4}) {
        CGRef<CGPathRef> none(TabPath(AddSlantedTabFrameToPath, CGRectMake(0, 0, 40, 20), 0, bad));
        EXPECT_TRUE(!none || CGPathIsEmpty(none)) << bad;
        CGRef<CGPathRef> rounded(TabPath(AddRoundedTabToPath, CGRectMake(0, 0, 40, 20), 0, bad));
        EXPECT_TRUE(!rounded || CGPathIsEmpty(rounded)) << bad;
    }
}

TEST(ThemeShapes, DegenerateSlicesLeaveTheContextDrawing) {
    CFRef<CFMutableDictionaryRef> bad(Slice());
    SetNumber(bad, CFSTR("Radius"), -5);
    SetNumber(bad, CFSTR("Width"), 40);
    CFDictionarySetValue(bad, CFSTR("TopLeft"), kCFBooleanTrue);
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    const CGRect slices[] = {CGRectMake(4, 4, 0, 0), CGRectMake(4, 4, -6, 10),
                             CGRectMake(4, 4, 10, 10), CGRectMake(nan, 0, 10, 10)};
    for (const char* name : kShapeNames)
        for (CGRect r : slices) {
            PXTestCanvas c(20, 20);
            CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
            CGContextSaveGState(c.ctx);
            ClipToThemeShape(c.ctx, n, r, CGRectMake(0, 0, 20, 20), bad, {});
            CGContextRestoreGState(c.ctx);
            CGContextSetRGBFillColor(c.ctx, 0, 1, 0, 1);
            CGContextFillRect(c.ctx, CGRectMake(0, 0, 20, 20));
            EXPECT_EQ(c.Painted(0, 0, 20, 20), 400) << name << " " << r.size.width;
        }
}
