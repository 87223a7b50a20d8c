/*
 * Turns a shape name and a slice dictionary into a clip on a Core Graphics context.
 * ClipToThemeShape checks its rectangles, packs its arguments into one ShapeInput and hands that
 * to the builder found in a table of names. The builder reads the radius, line width and corner
 * flags it needs, adds its outlines to the path and clips to them. Frames and inverse shapes trace
 * the hole against the direction of the outer outline, so that the windings cancel there. The clip
 * only ever narrows, so a caller that wants the old one back must save and restore the graphics
 * state around the call.
 */
#include "theme/primitives/PXThemeShapes.h"

#include "platform/cf/CFRef.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXTabShapes.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// The defaults stand in for a missing key and for a value that cannot be read. A readable 0 is
// kept as 0, so a slice can ask for square corners.
constexpr CGFloat kDefaultRadius = 4;
constexpr CGFloat kDefaultWidth = 1;
// Tabs and their frames use this fixed line width and do not read the slice's "Width".
constexpr CGFloat kTabLineWidth = 1;
constexpr SInt32 kClosedBase = 0;

// What a builder needs for one clip: r is the slice's own rectangle, while t is the target, used
// for percentage radii and for the outer outline of the inverse shapes. The references are
// borrowed, which is enough because the builder finishes before ClipToThemeShape returns.
struct ShapeInput {
    CGContextRef c;
    CGRect r, t;
    CFDictionaryRef slice;
    ThemeShapeOrientation orientation;
};

// A number, or numeric text; percent is set for text ending in "%".
bool ReadNumber(CFDictionaryRef slice, CFStringRef key, double* value, bool* percent) {
    // A null dictionary reads like a missing key, so callers fall back to their defaults without a
    // check of their own.
    CFTypeRef v = slice ? CFDictionaryGetValue(slice, key) : nullptr;
    *percent = false;
    if (!v)
        return false;
    if (CFGetTypeID(v) == CFNumberGetTypeID())
        return CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberDoubleType, value);
    // Any other type, a boolean for example, counts as unreadable.
    if (CFGetTypeID(v) != CFStringGetTypeID())
        return false;
    std::string text = PXStringUTF8(static_cast<CFStringRef>(v));
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number. "50%" gives 50 with end
    // on the percent sign, "12px" gives 12, and "50 %" gives a plain 50 because end rests on the
    // space.
    double d = std::strtod(text.c_str(), &end);
    // An unmoved end means there was no number at all. strtod also accepts "inf" and "nan" and
    // returns infinity on overflow, and none of these may reach the path code.
    if (end == text.c_str() || !std::isfinite(d))
        return false;
    *percent = *end == '%';
    *value = d;
    return true;
}

CGFloat Radius(const ShapeInput& in) {
    return GetThemeShapeRadius(in.slice, in.t);
}

CGFloat Width(const ShapeInput& in) {
    return GetThemeShapeWidth(in.slice);
}

// Only a real CFBoolean that is true counts. A number 1 or the text "true" reads as false, as does
// a missing key, so a slice without flags has no corner selected.
bool Flag(CFDictionaryRef slice, CFStringRef key) {
    CFTypeRef v = slice ? CFDictionaryGetValue(slice, key) : nullptr;
    return v && CFGetTypeID(v) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(v));
}

// The dictionary describes the corners of the slice before it was turned; the shapes need them as
// they lie on screen.
ThemeShapeCorners Corners(const ShapeInput& in) {
    ThemeShapeCorners read = {Flag(in.slice, CFSTR("TopLeft")), Flag(in.slice, CFSTR("TopRight")),
                              Flag(in.slice, CFSTR("BottomLeft")),
                              Flag(in.slice, CFSTR("BottomRight"))};
    return TurnThemeShapeCorners(read, in.orientation);
}

using Box = RectBox;

// Adds an outline without clipping, so that two calls in opposite directions can form a frame or a
// hole.
void AddOptionalCorners(const ShapeInput& in, CGRect r, CGFloat radius, ThemeShapeCorners k,
                        bool clockwise) {
    CGContextAddRoundedRectWithOptionalCornersToPath(in.c, r, radius, k.topLeft, k.topRight,
                                                     k.bottomLeft, k.bottomRight, clockwise);
}

// Every shape but the plain rectangle: begin, build, close, clip.
template <typename Build> void ClipToPath(const ShapeInput& in, Build build) {
    // Starting a new path drops anything left over in the context, which would otherwise become
    // part of the clip. CGContextClip uses the path up, so nothing is left for later drawing.
    CGContextBeginPath(in.c);
    build();
    CGContextClosePath(in.c);
    CGContextClip(in.c);
}

// The target rectangle's outline, counter-clockwise.
void AddTargetOutline(const ShapeInput& in) {
    // The cut-outs run clockwise, which makes the winding inside them 1 - 1 = 0. Turning this
    // outline round as well would make it -2 there, and the hole would be filled.
    Box t(in.t);
    CGContextMoveToPoint(in.c, t.minX, t.minY);
    CGContextAddLineToPoint(in.c, t.maxX, t.minY);
    CGContextAddLineToPoint(in.c, t.maxX, t.maxY);
    CGContextAddLineToPoint(in.c, t.minX, t.maxY);
    CGContextAddLineToPoint(in.c, t.minX, t.minY);
}

// Half of the rectangle, with the right angle in the chosen corner. One corner wins when several
// are flagged, in the order top right, bottom left, bottom right; top left is what remains, also
// when no flag is set. With only the bottom right flagged, a 10 x 10 rectangle at the origin gives
// (10, 10), (10, 0), (0, 0).
void Triangle(const ShapeInput& in) {
    ThemeShapeCorners k = Corners(in);
    Box b(in.r);
    CGPoint p[4];
    if (k.topRight)
        p[0] = {b.minX, b.maxY}, p[1] = {b.maxX, b.maxY}, p[2] = {b.maxX, b.minY};
    else if (k.bottomLeft)
        p[0] = {b.minX, b.maxY}, p[1] = {b.maxX, b.minY}, p[2] = {b.minX, b.minY};
    else if (k.bottomRight)
        p[0] = {b.maxX, b.maxY}, p[1] = {b.maxX, b.minY}, p[2] = {b.minX, b.minY};
    else
        p[0] = {b.minX, b.maxY}, p[1] = {b.maxX, b.maxY}, p[2] = {b.minX, b.minY};
    p[3] = p[0];
    ClipToPath(in, [&] { CGContextAddLines(in.c, p, 4); });
}

// The band of height Width along the top (or bottom) edge.
void HighlightBand(const ShapeInput& in, bool top, bool optional) {
    CGFloat radius = Radius(in), width = Width(in);
    // The plain variants round all four corners whatever the slice's flags say.
    ThemeShapeCorners k = optional ? Corners(in) : ThemeShapeCorners{true, true, true, true};
    CGRect inner = in.r;
    // The inner shape is the same outline made shorter, and what it leaves uncovered is the band.
    // For a rectangle from y 0 to 20 and a width of 1, the top band cuts out 0 to 19 and the
    // bottom band cuts out 1 to 20. The sides coincide, so the band does not run down them.
    inner.size.height -= width;
    if (!top)
        inner.origin.y += width;
    ClipToPath(in, [&] {
        AddOptionalCorners(in, in.r, radius, k, false);
        AddOptionalCorners(in, inner, radius, k, true);
    });
}

void FrameOval(const ShapeInput& in) {
    Box b(in.r);
    CGFloat width = Width(in);
    // The two ellipses share a centre and run in opposite directions, which leaves a ring. A 20 x
    // 10 rectangle with width 1 has radii 10 and 5 outside, 9 and 4 inside.
    ClipToPath(in, [&] {
        AddEllipseToPath(in.c, CGPointMake(b.midX, b.midY), b.w / 2, b.h / 2, false);
        AddEllipseToPath(in.c, CGPointMake(b.midX, b.midY), b.w / 2 - width, b.h / 2 - width, true);
    });
}

void InverseRect(const ShapeInput& in) {
    Box b(in.r);
    ClipToPath(in, [&] {
        AddTargetOutline(in);
        // This rectangle goes up its left side first, so it runs clockwise against the target's
        // outline. The result is the target without the slice rectangle, provided the slice
        // rectangle lies inside the target.
        CGContextMoveToPoint(in.c, b.minX, b.minY);
        CGContextAddLineToPoint(in.c, b.minX, b.maxY);
        CGContextAddLineToPoint(in.c, b.maxX, b.maxY);
        CGContextAddLineToPoint(in.c, b.maxX, b.minY);
        CGContextAddLineToPoint(in.c, b.minX, b.minY);
    });
}

void FrameRoundRectOptionalCorners(const ShapeInput& in) {
    CGFloat radius = Radius(in), width = Width(in);
    ThemeShapeCorners k = Corners(in);
    // The inner rectangle loses the width on each side and its radius shrinks by the same amount,
    // which keeps the corner curves concentric. With radius 4 and width 1, a 20 x 20 outline gets
    // an 18 x 18 hole of radius 3.
    CGRect inner = CGRectMake(in.r.origin.x + width, in.r.origin.y + width,
                              in.r.size.width - 2 * width, in.r.size.height - 2 * width);
    ClipToPath(in, [&] {
        AddOptionalCorners(in, in.r, radius, k, false);
        AddOptionalCorners(in, inner, radius - width, k, true);
    });
}

// Selected and unselected tabs share this filled shape; only their frames differ, through the base
// mode given to TabFrame.
void TabShape(const ShapeInput& in, SInt32 direction) {
    AddSlantedTabToPath(in.c, in.r, kTabLineWidth, kClosedBase, direction);
    CGContextClip(in.c);
}

void TabFrame(const ShapeInput& in, SInt32 direction, SInt32 baseMode) {
    AddSlantedTabFrameToPath(in.c, in.r, kTabLineWidth, baseMode, direction);
    CGContextClip(in.c);
}

using ShapeBuilder = void (*)(const ShapeInput&);

// The table is built on the first call and shared from then on. Its entries capture nothing, which
// lets the lambdas convert to plain function pointers. A new shape needs only a new entry, but its
// name must be unique, since a repeated key is ignored.
const std::unordered_map<std::string, ShapeBuilder>& Shapes() {
    static const std::unordered_map<std::string, ShapeBuilder> shapes = {
        {"Oval", [](const ShapeInput& in) { ClipToEllipseInRect(in.c, in.r); }},
        {"FrameOval", FrameOval},
        {"Diamond", [](const ShapeInput& in) { ClipToDiamond(in.c, in.r); }},
        {"Ying",
         [](const ShapeInput& in) {
             // The unqualified names choose their direction from the rectangle: wider than tall
             // takes the horizontal form. A square takes the vertical one, because the comparison
             // is strict.
             ClipToPath(
                 in, [&] { AddYingShapeToPath(in.c, in.r, in.r.size.width > in.r.size.height); });
         }},
        {"Yang",
         [](const ShapeInput& in) {
             ClipToPath(
                 in, [&] { AddYangShapeToPath(in.c, in.r, in.r.size.width > in.r.size.height); });
         }},
        {"VerticalYing",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddYingShapeToPath(in.c, in.r, false); });
         }},
        {"HorizontalYing",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddYingShapeToPath(in.c, in.r, true); });
         }},
        {"VerticalYang",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddYangShapeToPath(in.c, in.r, false); });
         }},
        {"HorizontalYang",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddYangShapeToPath(in.c, in.r, true); });
         }},
        {"Curves",
         [](const ShapeInput& in) {
             ClipToPath(
                 in, [&] { AddCurvesShapeToPath(in.c, in.r, in.r.size.width > in.r.size.height); });
         }},
        {"Triangle", Triangle},
        {"RoundRect",
         [](const ShapeInput& in) {
             BuildRoundedRectPath(in.c, in.r, Radius(in));
             CGContextClip(in.c);
         }},
        {"RoundedEndRect",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddRoundedEndRectToPath(in.c, in.r, false); });
         }},
        {"RoundRectOptionalCorners",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddOptionalCorners(in, in.r, Radius(in), Corners(in), false); });
         }},
        {"InverseRect", InverseRect},
        {"InverseRoundRect",
         [](const ShapeInput& in) {
             CGFloat radius = Radius(in);
             CGContextBeginPath(in.c);
             AddTargetOutline(in);
             AddOptionalCorners(in, in.r, radius, {true, true, true, true}, true);
             CGContextClosePath(in.c);
             CGContextClip(in.c);
         }},
        {"InverseOval",
         [](const ShapeInput& in) {
             Box b(in.r);
             ClipToPath(in, [&] {
                 AddTargetOutline(in);
                 AddEllipseToPath(in.c, CGPointMake(b.midX, b.midY), b.w / 2, b.h / 2, true);
             });
         }},
        {"InverseDiamond",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] {
                 AddTargetOutline(in);
                 // No direction is passed here, so the hole depends on AddDiamondToPath running
                 // against the target's outline.
                 AddDiamondToPath(in.c, in.r);
             });
         }},
        {"InverseRoundRectOptionalCorners",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] {
                 AddTargetOutline(in);
                 AddOptionalCorners(in, in.r, Radius(in), Corners(in), true);
             });
         }},
        {"FrameRect",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddFrameRectToPath(in.c, in.r, Width(in)); });
         }},
        {"FrameRoundRect",
         [](const ShapeInput& in) {
             ClipToPath(in,
                        [&] { CGContextAddRoundedRectToPath(in.c, in.r, Radius(in), Width(in)); });
         }},
        {"FrameRoundRectOptionalCorners", FrameRoundRectOptionalCorners},
        {"FrameRoundedEndRect",
         [](const ShapeInput& in) {
             ClipToPath(in, [&] { AddRoundedEndRectFrameToPath(in.c, in.r, Width(in)); });
         }},
        {"TopHighlightRoundRect", [](const ShapeInput& in) { HighlightBand(in, true, false); }},
        {"TopHighlightRoundRectOptionalCorners",
         [](const ShapeInput& in) { HighlightBand(in, true, true); }},
        {"BottomHighlightRoundRect", [](const ShapeInput& in) { HighlightBand(in, false, false); }},
        {"BottomHighlightRoundRectOptionalCorners",
         [](const ShapeInput& in) { HighlightBand(in, false, true); }},
        {"NorthTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionNorth); }},
        {"SouthTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionSouth); }},
        {"EastTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionEast); }},
        {"WestTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionWest); }},
        {"SelectedNorthTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionNorth); }},
        {"SelectedSouthTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionSouth); }},
        {"SelectedEastTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionEast); }},
        {"SelectedWestTab", [](const ShapeInput& in) { TabShape(in, kTabDirectionWest); }},
        {"NorthTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionNorth, kClosedBase); }},
        {"SouthTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionSouth, kClosedBase); }},
        {"EastTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionEast, kClosedBase); }},
        {"WestTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionWest, kClosedBase); }},
        {"SelectedNorthTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionNorth, kTabFrameOpenBase); }},
        {"SelectedSouthTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionSouth, kTabFrameOpenBase); }},
        {"SelectedEastTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionEast, kTabFrameOpenBase); }},
        {"SelectedWestTabFrame",
         [](const ShapeInput& in) { TabFrame(in, kTabDirectionWest, kTabFrameOpenBase); }},
    };
    return shapes;
}

// A NaN or an infinity in one field is enough to refuse the rectangle. Zero and negative sizes
// pass.
bool Finite(CGRect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

} // namespace

// A percentage is taken of the target's height, not the slice's: "25%" in a target 40 high gives
// 10. The result is not limited to the size of the shape.
CGFloat GetThemeShapeRadius(CFDictionaryRef slice, CGRect target) {
    double v = 0;
    bool percent = false;
    if (!ReadNumber(slice, CFSTR("Radius"), &v, &percent))
        return kDefaultRadius;
    return CGFloat(percent ? target.size.height * v / 100 : v);
}

// The percent sign has no meaning for a width, so "2%" reads as 2.
CGFloat GetThemeShapeWidth(CFDictionaryRef slice) {
    double v = 0;
    bool percent = false;
    return ReadNumber(slice, CFSTR("Width"), &v, &percent) ? CGFloat(v) : kDefaultWidth;
}

ThemeShapeCorners TurnThemeShapeCorners(ThemeShapeCorners k, const ThemeShapeOrientation& o) {
    if (o.doNotRotate)
        return k;
    // Each braced list names the old corner that moves into top left, top right, bottom left and
    // bottom right. It is complete before the assignment, so no flag is overwritten too early.
    // Counter-clockwise wins if both turns are set.
    if (o.counterClockwise)
        k = {k.topRight, k.bottomRight, k.topLeft, k.bottomLeft};
    else if (o.clockwise)
        k = {k.bottomLeft, k.topLeft, k.bottomRight, k.topRight};
    // The flip swaps top and bottom and must follow the turn. A lone top left flag turned
    // clockwise becomes top right and then flips to bottom right; flipped first, it would end at
    // top left again.
    if (o.flip)
        k = {k.bottomLeft, k.bottomRight, k.topLeft, k.topRight};
    return k;
}

void ClipToThemeShape(CGContextRef c, CFStringRef name, CGRect sliceRect, CGRect target,
                      CFDictionaryRef slice, const ThemeShapeOrientation& orientation) {
    if (!c)
        return;
    // A rectangle that is not a number clips everything away rather than
    // reaching the drawing code.
    if (!Finite(sliceRect) || !Finite(target)) {
        CGContextClipToRect(c, CGRectZero);
        return;
    }
    ShapeInput in{c, sliceRect, target, slice, orientation};
    const auto& shapes = Shapes();
    // A null name takes the same way out as an unknown one, and is tested first so that it is
    // never converted.
    auto found = name ? shapes.find(PXStringUTF8(name)) : shapes.end();
    if (found == shapes.end()) {
        CGContextClipToRect(c, sliceRect);
        return;
    }
    found->second(in);
}
