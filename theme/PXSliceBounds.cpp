#include "theme/PXSliceBounds.h"

#include "foundation/PXDictionaries.h"
#include "theme/PXThemeDictionary.h"

#include <cmath>
#include <utility>

namespace {

// A size of the slice: given, following the other size, or not given.
struct SliceSize {
    float value = 0;
    bool given = false;
    bool follows = false;
};

// An inset or a kept edge's scale percentage, with its presence.
struct EdgeValue {
    float value = 0;
    bool given = false;
};

struct Reference {
    float width, height;
};

SliceSize ReadSize(CFDictionaryRef bounds, CFStringRef key, CFStringRef other, float reference) {
    SliceSize size;
    float percent;
    CFStringRef text = GetDictionaryString(bounds, key);
    if (GetThemePercentage(bounds, key, &percent)) {
        size.value = std::round(reference * percent / 100.0f);
        size.given = true;
    } else if (text && CFEqual(text, other)) {
        size.follows = true;
    } else {
        size.given = GetThemeFloat(bounds, key, &size.value);
    }
    return size;
}

void ApplyLimits(CFDictionaryRef bounds, CFStringRef maxKey, CFStringRef minKey, SliceSize& size) {
    float limit;
    if (!size.given)
        return;
    if (GetThemeFloat(bounds, maxKey, &limit) && size.value > limit)
        size.value = limit;
    if (GetThemeFloat(bounds, minKey, &limit) && size.value < limit)
        size.value = limit;
}

// Percent insets: the edges at the larger coordinate round up, the others
// down, so that two opposite 50% insets meet.
EdgeValue ReadInset(CFDictionaryRef bounds, CFStringRef key, float reference, bool roundUp) {
    EdgeValue inset;
    float percent;
    if (GetThemePercentage(bounds, key, &percent)) {
        float exact = reference * percent / 100.0f;
        inset.value = roundUp ? std::ceil(exact) : std::floor(exact);
        inset.given = true;
    } else {
        inset.given = GetThemeFloat(bounds, key, &inset.value);
    }
    return inset;
}

EdgeValue ReadScale(CFDictionaryRef bounds, CFStringRef key) {
    EdgeValue scale;
    scale.given = GetThemePercentage(bounds, key, &scale.value);
    return scale;
}

// Vertical placement of a slice of the given height.
void PlaceVertically(CGRect& r, const CGRect& t, float height, const EdgeValue& top,
                     const EdgeValue& bottom) {
    r.size.height = height;
    if (top.given)
        r.origin.y = t.origin.y + t.size.height - height - top.value;
    else if (bottom.given)
        r.origin.y = t.origin.y + bottom.value;
    else
        r.origin.y = t.origin.y + std::round((float(t.size.height) - height) * 0.5f);
}

void PlaceHorizontally(CGRect& r, const CGRect& t, float width, const EdgeValue& left,
                       const EdgeValue& right) {
    r.size.width = width;
    if (left.given)
        r.origin.x = t.origin.x + left.value;
    else if (right.given)
        r.origin.x = t.origin.x + t.size.width - width - right.value;
    else
        r.origin.x = t.origin.x + std::round((float(t.size.width) - width) * 0.5f);
}

void ScaleRect(CGRect& r, const EdgeValue& keepTop, const EdgeValue& keepLeft,
               const EdgeValue& keepBottom, const EdgeValue& keepRight) {
    float h = float(r.size.height), w = float(r.size.width);
    if (keepTop.given) {
        float scaled = std::ceil(h * keepTop.value / 100.0f);
        r.origin.y += h - scaled;
        r.size.height = scaled;
    } else if (keepBottom.given) {
        r.size.height = std::floor(h * keepBottom.value / 100.0f);
    }
    if (keepRight.given) {
        float scaled = std::ceil(w * keepRight.value / 100.0f);
        r.origin.x += w - scaled;
        r.size.width = scaled;
    } else if (keepLeft.given) {
        r.size.width = std::floor(w * keepLeft.value / 100.0f);
    }
}

} // namespace

CGRect GetSliceBounds(CGRect t, CFDictionaryRef bounds, const ThemeOrientation& o,
                      Boolean rotationOff) {
    if (!bounds)
        return t;
    ThemeOrientation turn = rotationOff ? ThemeOrientation{} : o;
    bool turned = turn.counterClockwise || turn.clockwise;
    Reference ref = turned ? Reference{float(t.size.height), float(t.size.width)}
                           : Reference{float(t.size.width), float(t.size.height)};

    SliceSize height = ReadSize(bounds, CFSTR("Height"), CFSTR("Width"), ref.height);
    SliceSize width = ReadSize(bounds, CFSTR("Width"), CFSTR("Height"), ref.width);
    ApplyLimits(bounds, CFSTR("MaxWidth"), CFSTR("MinWidth"), width);
    ApplyLimits(bounds, CFSTR("MaxHeight"), CFSTR("MinHeight"), height);
    EdgeValue top = ReadInset(bounds, CFSTR("Top"), ref.height, true);
    EdgeValue left = ReadInset(bounds, CFSTR("Left"), ref.width, true);
    EdgeValue bottom = ReadInset(bounds, CFSTR("Bottom"), ref.height, false);
    EdgeValue right = ReadInset(bounds, CFSTR("Right"), ref.width, false);
    if (turned)
        std::swap(height, width);
    OrientThemeEdges(turn, top, left, bottom, right);

    CGRect r = t;
    if (height.given) {
        PlaceVertically(r, t, height.value, top, bottom);
    } else {
        if (top.given)
            r.size.height = t.size.height - top.value;
        if (bottom.given) {
            r.size.height -= bottom.value;
            r.origin.y = t.origin.y + bottom.value;
        }
    }
    if (width.given) {
        PlaceHorizontally(r, t, width.value, left, right);
    } else {
        if (left.given) {
            r.size.width -= left.value;
            r.origin.x = t.origin.x + left.value;
        }
        if (right.given)
            r.size.width -= right.value;
    }
    if (height.follows)
        PlaceVertically(r, t, float(r.size.width), top, bottom);
    if (width.follows)
        PlaceHorizontally(r, t, float(r.size.height), left, right);

    // Each scaling keeps one edge in place: height from the top keeps the
    // top edge, width from the left keeps the right edge.
    EdgeValue keepTop = ReadScale(bounds, CFSTR("ScaleHeightFromTop"));
    EdgeValue keepBottom =
        keepTop.given ? EdgeValue{} : ReadScale(bounds, CFSTR("ScaleHeightFromBottom"));
    EdgeValue keepRight = ReadScale(bounds, CFSTR("ScaleWidthFromLeft"));
    EdgeValue keepLeft =
        keepRight.given ? EdgeValue{} : ReadScale(bounds, CFSTR("ScaleWidthFromRight"));
    OrientThemeEdges(turn, keepTop, keepLeft, keepBottom, keepRight);
    ScaleRect(r, keepTop, keepLeft, keepBottom, keepRight);
    return r;
}
