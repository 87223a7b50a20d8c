// The zoom rectangles a window opens out of or closes into, as the X
// server sees them: watch the root window's substructure before the window
// opens, then read where the first outline showed.
#pragma once

#include <X11/Xlib.h>

#include <map>

// Where the first outline of the window's zoom rectangles showed on the
// X server (the first override-redirect window mapped since the display
// was watched); false when none showed.
inline bool FirstOutline(Display* display, XRectangle* outline) {
    std::map<Window, XRectangle> placed;
    XSync(display, False);
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == CreateNotify && e.xcreatewindow.override_redirect)
            placed[e.xcreatewindow.window] = XRectangle{
                short(e.xcreatewindow.x), short(e.xcreatewindow.y),
                (unsigned short)e.xcreatewindow.width, (unsigned short)e.xcreatewindow.height};
        else if (e.type == ConfigureNotify && placed.count(e.xconfigure.window))
            placed[e.xconfigure.window] =
                XRectangle{short(e.xconfigure.x), short(e.xconfigure.y),
                           (unsigned short)e.xconfigure.width, (unsigned short)e.xconfigure.height};
        else if (e.type == MapNotify && placed.count(e.xmap.window)) {
            *outline = placed[e.xmap.window];
            return true;
        }
    }
    return false;
}
