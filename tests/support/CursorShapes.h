// The cursor the X server shows now, and the program's own cursors, as
// shapes that can be compared: size, hot spot and the alpha of each pixel.
#pragma once

#include <vector>

struct PXTestCursorShape {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<unsigned char> alpha;
    bool operator==(const PXTestCursorShape& o) const {
        return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY &&
               alpha == o.alpha;
    }
};

// What the X server shows at the pointer (XFixes); empty when it cannot say.
PXTestCursorShape PXTestShownCursor();
// The program's 'CURS' resource id; empty when it cannot be loaded.
PXTestCursorShape PXTestOwnCursor(short id);
