// What the X server shows of a window of the test display.
#pragma once

#include "platform/core/Core.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <vector>

// A window's pixels as 0xRRGGBB, row by row.
using PXTestPixels = std::vector<UInt32>;

// The window's pixels on the server; empty while it is not viewable.
inline PXTestPixels PXTestWindowPixels(unsigned long xid) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return {};
    PXTestPixels pixels;
    XWindowAttributes a{};
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, xid, &a) && a.map_state == IsViewable)
        image = XGetImage(display, xid, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes,
                          ZPixmap);
    if (image) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                pixels.push_back(UInt32(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

// How many of the pixels have a colour (0xRRGGBB) within tolerance of the
// given one in each component.
inline int PXTestPixelsNear(const PXTestPixels& pixels, UInt32 colour, int tolerance) {
    int count = 0;
    for (UInt32 p : pixels) {
        bool near = true;
        for (int shift : {16, 8, 0})
            near = near &&
                   std::abs(int((p >> shift) & 255) - int((colour >> shift) & 255)) < tolerance;
        count += near;
    }
    return count;
}
