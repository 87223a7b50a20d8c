// A rectangle selected on a picture with the mouse, in the picture's pixels
// (origin at its top-left): where a click lands on an existing selection,
// and the rectangle a drag gives. Shift keeps the selection's proportions (a
// new one becomes a square); Option (Alt) changes it symmetrically about its
// centre (a new one grows out of the point where the drag began).
#pragma once

#include "platform/core/Core.h"

// The part of the selection a click holds.
enum PXSelectionHandle : SInt16 {
    kPXNewSelection = -1, // outside the selection: a new one begins
    kPXMoveSelection = 0, // inside: the whole selection moves
    kPXTopLeftHandle = 1,
    kPXTopRightHandle,
    kPXTopHandle,
    kPXBottomLeftHandle,
    kPXBottomRightHandle,
    kPXBottomHandle,
    kPXLeftHandle,
    kPXRightHandle,
};

// How far outside and inside its edges a selection's handles reach.
constexpr SInt16 kPXSelectionHandleReach = 8;

// Which part of the selection the point holds: within the handle reach of
// an edge or corner, that edge or corner; further inside, the whole
// selection; further outside (or with no selection) a new one.
PXSelectionHandle PXSelectionHandleAt(const Rect* selection, Point where);

// One drag of the selection.
struct PXSelectionDrag {
    Rect start;               // the selection at the mouse-down
    Point anchor;             // where the mouse went down
    PXSelectionHandle handle; // what it holds
};

// The selection that the drag gives with the mouse at where, normalised
// (top above bottom, left before right). It is empty (no selection) when it
// has no width or no height.
Rect PXDraggedSelection(const PXSelectionDrag& drag, Point where, Boolean shift, Boolean option);
