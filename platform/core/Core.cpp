/*
 * Does rectangle arithmetic, shortens UTF-8 text at a character boundary and reads the system
 * clocks, keeping no state between calls. In the rectangle functions right and bottom lie just
 * outside the area, so a rectangle without positive width and height counts as empty.
 */
#include "platform/core/Core.h"

#include <algorithm>
#include <ctime>

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    r->left += dh;
    r->right += dh;
    r->top += dv;
    r->bottom += dv;
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
    r->left += dh;
    r->right -= dh;
    r->top += dv;
    r->bottom -= dv;
    // Insetting 0..10 by 6 gives left 6 and right 4; such crossed edges become the zero rectangle.
    if (EmptyRect(r))
        SetRect(r, 0, 0, 0, 0);
}

Boolean EmptyRect(const Rect* r) {
    return r->bottom <= r->top || r->right <= r->left;
}

Boolean EqualRect(const Rect* a, const Rect* b) {
    return *a == *b;
}

Boolean PtInRect(Point pt, const Rect* r) {
    return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
    // Built in a local so that result may be the same rectangle as a or b.
    Rect r;
    r.left = std::max(a->left, b->left);
    r.top = std::max(a->top, b->top);
    r.right = std::min(a->right, b->right);
    r.bottom = std::min(a->bottom, b->bottom);
    if (EmptyRect(&r)) {
        SetRect(result, 0, 0, 0, 0);
        return false;
    }
    *result = r;
    return true;
}

void UnionRect(const Rect* a, const Rect* b, Rect* result) {
    Rect r;
    r.left = std::min(a->left, b->left);
    r.top = std::min(a->top, b->top);
    r.right = std::max(a->right, b->right);
    r.bottom = std::max(a->bottom, b->bottom);
    *result = r;
}

size_t PXUTF8FitLength(const void* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    const UInt8* bytes = static_cast<const UInt8*>(text);
    size_t cut = limit;
    // With C3 A9 and limit 1, bytes[1] is a continuation byte, so cut drops to 0. Reading
    // bytes[limit] stays in range because length exceeds limit here.
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        --cut; // back to the start of the character that does not fit
    return cut;
}

double MonotonicSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void GetDateTime(UInt32* seconds) {
    constexpr UInt64 kSeconds1904To1970 = 2082844800ull;
    if (seconds)
        *seconds = UInt32(UInt64(time(nullptr)) + kSeconds1904To1970);
}

UInt32 TickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 1.5 seconds gives 60 + 30 = 90 ticks; the 32-bit result later wraps to 0.
    UInt64 ticks = UInt64(ts.tv_sec) * 60 + UInt64(ts.tv_nsec) * 60 / 1000000000ULL;
    return UInt32(ticks);
}
