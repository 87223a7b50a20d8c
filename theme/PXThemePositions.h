// Where a themed part sits: the variant of a part for a position key, found
// under the key itself or derived from another variant by a quarter turn
// and/or a flip top to bottom; the part's border insets, the spacing between
// slot cells and the thickness the layer tabs need, all turned with the
// variant they come from.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// How a found variant is turned to serve the position asked for. At most one
// turn is set; with a turn and the flip, the turn comes first.
struct ThemeOrientation {
    Boolean flip = false;
    Boolean counterClockwise = false;
    Boolean clockwise = false;
};

// Four edge values in the order top, left, bottom, right.
struct ThemeEdges {
    SInt16 top = 0, left = 0, bottom = 0, right = 0;
};

// Moves edge values (insets, borders, edge flags) as the variant's edges
// move: the turn first, then the flip.
template <typename T>
void OrientThemeEdges(const ThemeOrientation& o, T& top, T& left, T& bottom, T& right) {
    if (o.counterClockwise) {
        T oldTop = top;
        top = right;
        right = bottom;
        bottom = left;
        left = oldTop;
    } else if (o.clockwise) {
        T oldTop = top;
        top = left;
        left = bottom;
        bottom = right;
        right = oldTop;
    }
    if (o.flip) {
        T oldTop = top;
        top = bottom;
        bottom = oldTop;
    }
}

// The part dictionary of the theme, with the fallbacks of the parts that
// may be missing ("MinimisedDock" to "EmptySlot" to "Slot", "EmptySlot" to
// "Slot"); null without it.
CFDictionaryRef GetThemePartDictionary(CFDictionaryRef themeRoot, CFStringRef partName);
// The variant of a part for a position key, or null; the orientation is
// always written.
CFDictionaryRef GetThemePositionVariant(CFDictionaryRef part, CFStringRef partName,
                                        CFStringRef positionKey, ThemeOrientation* orientation);
ThemeEdges GetThemePartBorder(CFDictionaryRef theme, CFStringRef partName, CFStringRef positionKey);
// first: for the height of a slot cell; second: for its width.
void GetThemeSlotSpacing(CFDictionaryRef theme, CFStringRef positionKey, SInt16* first,
                         SInt16* second);
// The largest sum of two opposite tab borders (top and bottom when across is
// set, left and right otherwise); 0 when none is above 0.
SInt16 GetLargestThemeTabBorder(CFDictionaryRef theme, CFStringRef positionKey, Boolean across);
