/*
 * Turns mouse positions into a selection rectangle in two steps that share no state.
 * PXSelectionHandleAt names the part of the selection under the mouse-down, which goes into a
 * PXSelectionDrag with the starting rectangle and the anchor. PXDraggedSelection then works from
 * that start for each mouse position, not from its last result, so rounding does not build up and
 * letting go of Shift or Option undoes their effect. The helpers may return crossed edges;
 * Normalised puts them in order at the end.
 */
#include "platform/ui/ImageSelection.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

bool Inside(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

Rect Grown(const Rect& r, int by) {
    return Rect{SInt16(r.top - by), SInt16(r.left - by), SInt16(r.bottom + by),
                SInt16(r.right + by)};
}

// A new selection: from the anchor to the mouse, or (option) the mouse and
// its mirror image about the anchor.
Rect NewSelection(Point anchor, int dh, int dv, bool shift, bool option) {
    // With shift the vertical distance sets both sides. From anchor h 50, v 40 to mouse h 70, v
    // 70, dh goes from -20 to -30 and the far corner lands on h 80, v 70, a square of 30.
    if (shift)
        dh = dv;
    Rect r;
    r.top = SInt16(option ? anchor.v + dv : anchor.v);
    r.left = SInt16(option ? anchor.h + dh : anchor.h);
    r.bottom = SInt16(anchor.v - dv);
    r.right = SInt16(anchor.h - dh);
    return r;
}

// The proportional change across an edge: k split between both sides (half
// to the first), or all of k to both with option.
void SpreadAcross(SInt16* first, SInt16* second, int k, int sign, bool option) {
    // An odd k is shared out without loss: 5 gives 2 to the first side and 3 to the second, -5
    // gives -2 and -3.
    const int toFirst = option ? k : k / 2, toSecond = option ? k : k - k / 2;
    *first = SInt16(*first + sign * toFirst);
    *second = SInt16(*second - sign * toSecond);
}

// An edge handle (3, 6, 7, 8): the edge follows the mouse, the opposite one
// mirrors it with option, the two sides keep the proportions with shift.
Rect DragEdge(const Rect& s, PXSelectionHandle handle, int dh, int dv, bool shift, bool option) {
    struct Edge {
        PXSelectionHandle handle;
        SInt16 Rect::*moved;
        SInt16 Rect::*opposite;
        SInt16 Rect::*firstSide;
        SInt16 Rect::*secondSide;
        int sign;
    };
    static const Edge kEdges[] = {
        {kPXTopHandle, &Rect::top, &Rect::bottom, &Rect::left, &Rect::right, 1},
        {kPXBottomHandle, &Rect::bottom, &Rect::top, &Rect::left, &Rect::right, -1},
        {kPXLeftHandle, &Rect::left, &Rect::right, &Rect::top, &Rect::bottom, 1},
        {kPXRightHandle, &Rect::right, &Rect::left, &Rect::top, &Rect::bottom, -1}};
    const Edge* edge = std::find_if(std::begin(kEdges), std::end(kEdges),
                                    [handle](const Edge& e) { return e.handle == handle; });
    Rect r = s;
    if (edge == std::end(kEdges))
        return r;
    const int H = s.bottom - s.top, W = s.right - s.left;
    const bool vertical = edge->moved == &Rect::top || edge->moved == &Rect::bottom;
    const int d = vertical ? dv : dh;
    r.*edge->moved = SInt16(s.*edge->moved - d);
    if (option)
        r.*edge->opposite = SInt16(s.*edge->opposite + d);
    // Dragging the top of a selection 100 wide and 50 high up by 10 gives dv 10 and k -20: left
    // moves by -10 and right by 10, and 120 by 60 is still two to one. A side of zero would divide
    // by zero, so k stays 0 then.
    const int k = !(shift && H != 0 && W != 0) ? 0 : vertical ? -dv * W / H : -dh * H / W;
    SpreadAcross(&(r.*edge->firstSide), &(r.*edge->secondSide), k, edge->sign, option);
    return r;
}

// A corner handle (1, 2, 4, 5): both its edges follow the mouse, the
// opposite corner mirrors it with option; with shift the horizontal change
// follows the vertical one in the selection's proportions.
Rect DragCorner(const Rect& s, PXSelectionHandle handle, int dh, int dv, bool shift, bool option) {
    Rect r = s;
    const int H = s.bottom - s.top, W = s.right - s.left;
    const bool top = handle == kPXTopLeftHandle || handle == kPXTopRightHandle;
    const bool left = handle == kPXTopLeftHandle || handle == kPXBottomLeftHandle;
    // At the top-left and bottom-right corners both edges move in the same sense, at the other two
    // in opposite ones, hence the sign. Pulling the top-right corner of a 100 by 50 selection up
    // by 10 gives dh -20, so the result is 120 by 60.
    if (shift && H != 0 && W != 0)
        dh = (top == left ? dv : -dv) * W / H;
    (top ? r.top : r.bottom) = SInt16((top ? s.top : s.bottom) - dv);
    (left ? r.left : r.right) = SInt16((left ? s.left : s.right) - dh);
    if (option) {
        (top ? r.bottom : r.top) = SInt16((top ? s.bottom : s.top) + dv);
        (left ? r.right : r.left) = SInt16((left ? s.right : s.left) + dh);
    }
    return r;
}

Rect Normalised(Rect r) {
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    return r;
}

} // namespace

PXSelectionHandle PXSelectionHandleAt(const Rect* selection, Point where) {
    if (!selection || selection->top == selection->bottom || selection->left == selection->right ||
        !Inside(Grown(*selection, kPXSelectionHandleReach), where))
        return kPXNewSelection;
    // In a selection narrower than 16 the inner edges cross and the first test of the column
    // decides: for 100 to 110, inner.left is 108 and inner.right 102, so h 107 holds the left side
    // and h 108 the right.
    const Rect inner = Grown(*selection, -kPXSelectionHandleReach);
    if (Inside(inner, where))
        return kPXMoveSelection;
    const int row = where.v < inner.top ? 0 : where.v >= inner.bottom ? 2 : 1;
    const int column = where.h < inner.left ? 0 : where.h >= inner.right ? 2 : 1;
    static const PXSelectionHandle kHandles[3][3] = {
        {kPXTopLeftHandle, kPXTopHandle, kPXTopRightHandle},
        {kPXLeftHandle, kPXMoveSelection, kPXRightHandle},
        {kPXBottomLeftHandle, kPXBottomHandle, kPXBottomRightHandle}};
    return kHandles[row][column];
}

Rect PXDraggedSelection(const PXSelectionDrag& drag, Point where, Boolean shift, Boolean option) {
    // Both distances run from the mouse to the anchor, so moving right or down makes them
    // negative; the helpers subtract them to make an edge follow the mouse.
    const int dh = SInt16(drag.anchor.h - where.h), dv = SInt16(drag.anchor.v - where.v);
    const Rect& s = drag.start;
    switch (drag.handle) {
    case kPXNewSelection:
        return Normalised(NewSelection(drag.anchor, dh, dv, shift, option));
    case kPXMoveSelection:
        return Normalised(Rect{SInt16(s.top - dv), SInt16(s.left - dh),
                               SInt16(s.top - dv + (s.bottom - s.top)),
                               SInt16(s.left - dh + (s.right - s.left))});
    case kPXTopHandle:
    case kPXBottomHandle:
    case kPXLeftHandle:
    case kPXRightHandle:
        return Normalised(DragEdge(s, drag.handle, dh, dv, shift, option));
    case kPXTopLeftHandle:
    case kPXTopRightHandle:
    case kPXBottomLeftHandle:
    case kPXBottomRightHandle:
        return Normalised(DragCorner(s, drag.handle, dh, dv, shift, option));
    }
    return Normalised(s);
}
