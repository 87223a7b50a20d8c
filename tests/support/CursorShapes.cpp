/*
 * Copies a cursor resource into a shape that tests can compare.
 */
#include "support/CursorShapes.h"

#include "platform/cursors/Cursors.h"

PXTestCursorShape PXTestOwnCursor(short id) {
    PXTestCursorShape shape;
    CursHandle cursor = GetCursor(id);
    if (!cursor)
        return shape;
    const Cursor& c = **cursor;
    shape = {c.width, c.height, c.hotSpot.h, c.hotSpot.v, {}};
    // Alpha is the fourth byte of each pixel: pixel 2 has it at 11.
    for (int i = 0; i < c.width * c.height; ++i)
        shape.alpha.push_back(c.pixels[i * 4 + 3]);
    return shape;
}
