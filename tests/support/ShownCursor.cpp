/*
 * Reads the cursor now shown through XFixes, over a display connection of its own, and returns a
 * default shape when that cannot open.
 */
#include "support/CursorShapes.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

PXTestCursorShape PXTestShownCursor() {
    PXTestCursorShape shape;
    Display* display = PXTestOpenDisplay();
    if (!display)
        return shape;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        shape = {image->width, image->height, image->xhot, image->yhot, {}};
        // The top byte of an ARGB pixel is its alpha: 0x80FFFFFF gives 0x80.
        for (int i = 0; i < image->width * image->height; ++i)
            shape.alpha.push_back((unsigned char)((image->pixels[i] >> 24) & 0xFF));
        XFree(image);
    }
    XCloseDisplay(display);
    return shape;
}
