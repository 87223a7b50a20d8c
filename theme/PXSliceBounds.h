// The rectangle of one slice of a themed part inside its target rectangle,
// from the slice's "Bounds": sizes fixed or in percent of the target,
// limits, insets from the edges, a square option and a final scaling, all
// turned and flipped with the variant the slice belongs to. Rectangles have
// their origin at the bottom left (y grows upwards).
#pragma once

#include "platform/cf/CF.h"
#include "platform/graphics/Graphics.h"
#include "theme/PXThemePositions.h"

// Without a "Bounds" dictionary the slice rectangle is the target itself.
// The result may be empty or inverted when the insets exceed the target;
// drawing skips such rectangles.
CGRect GetSliceBounds(CGRect target, CFDictionaryRef bounds, const ThemeOrientation& orientation,
                      Boolean rotationOff);
