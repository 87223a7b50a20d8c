// The named clip shapes of theme slices ("Oval", "RoundRect", "InverseRect",
// "NorthTabFrame" ...): each builds its path in the slice's rectangle and
// intersects the clip with it (non-zero winding); nothing is painted. A name
// outside the vocabulary, or none, clips to the slice rectangle.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// How the slice's position variant was derived, which moves its corner
// flags unless rotation is off.
struct ThemeShapeOrientation {
    bool flip = false;
    bool counterClockwise = false;
    bool clockwise = false;
    bool doNotRotate = false;
};

// Corner flags after the variant's turn, then its flip.
struct ThemeShapeCorners {
    bool topLeft, topRight, bottomLeft, bottomRight;
};
ThemeShapeCorners TurnThemeShapeCorners(ThemeShapeCorners read,
                                        const ThemeShapeOrientation& orientation);

// The slice's "Radius" (a number, numeric text, or a percentage of the
// target's height; 4 when absent) and "Width" (a number or numeric text; 1
// when absent), as the shapes and the frame adornments read them.
CGFloat GetThemeShapeRadius(CFDictionaryRef slice, CGRect target);
CGFloat GetThemeShapeWidth(CFDictionaryRef slice);

// name: the shape's name (compared exactly); sliceRect: the slice's
// rectangle after its bounds; target: the rectangle the slice was laid out
// in; slice: the slice dictionary ("Radius", "Width" and the corner flags
// are read from it).
void ClipToThemeShape(CGContextRef context, CFStringRef name, CGRect sliceRect, CGRect target,
                      CFDictionaryRef slice, const ThemeShapeOrientation& orientation);
