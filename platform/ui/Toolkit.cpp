#include "platform/ui/Toolkit.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <iterator>

namespace {
int gState = 0; // 0 not tried, 1 ready, -1 no display

// An X server busy with many new clients at once refuses some connections
// for a moment (the socket's queue is full, or the connection is reset), so
// a failed start is tried again a few times before the display counts as
// missing.
constexpr int kDisplayAttempts = 6;
constexpr gulong kFirstRetryMicroseconds = 20000;

bool StartToolkit() {
    gulong pause = kFirstRetryMicroseconds;
    for (int attempt = 1;; ++attempt) {
        if (gtk_init_check(nullptr, nullptr))
            return true;
        if (attempt == kDisplayAttempts || !g_getenv("DISPLAY"))
            return false;
        g_usleep(pause);
        pause *= 2;
    }
}

// The atoms the toolkit looks up only once the first windows are made,
// mapped and told of by the window manager (their type, decorations and
// opacity; the frame clock's messages; the drag and drop messages it checks
// every client message against). Each first look-up is a round trip to the X
// server, and then the server is busiest: the window manager holds it while
// it frames the docks mapped before. Asked for together at the start, they
// cost one round trip while the server is idle.
const char* const kLaterAtoms[] = {
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_OPACITY",
    "_GTK_THEME_VARIANT",
    "_GTK_HIDE_TITLEBAR_WHEN_MAXIMIZED",
    "_GTK_EDGE_CONSTRAINTS",
    "_NET_WM_FRAME_DRAWN",
    "_NET_WM_FRAME_TIMINGS",
    "XdndEnter",
    "XdndLeave",
    "XdndPosition",
    "XdndStatus",
    "XdndDrop",
    "XdndFinished",
};

// Interns the atoms in one request; the toolkit's own look-ups that follow
// find them in the X library's cache, and keep them in the toolkit's.
void InternLaterAtoms() {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return;
    constexpr int count = int(std::size(kLaterAtoms));
    Atom atoms[count];
    XInternAtoms(GDK_DISPLAY_XDISPLAY(display), const_cast<char**>(kLaterAtoms), count, False,
                 atoms);
    for (const char* name : kLaterAtoms)
        gdk_x11_get_xatom_by_name_for_display(display, name);
}
} // namespace

bool PXToolkitInit() {
    if (gState == 0) {
        gdk_set_allowed_backends("x11");
        // Every window draws from an image surface: OpenGL is never used, and
        // setting it up loads the GL driver (and its compiler) at start-up,
        // a large share of the start-up time and memory. The setting is read
        // once by the toolkit's start, then taken away again so that the
        // programs the docks open still get their OpenGL. Changing the
        // environment is safe only while no other thread reads it, so the
        // program starts the toolkit first thing.
        bool ownSetting = g_getenv("GDK_GL") == nullptr; // a user's own choice stays
        if (ownSetting)
            g_setenv("GDK_GL", "disable", TRUE);
        gState = StartToolkit() ? 1 : -1;
        if (gState == 1)
            InternLaterAtoms();
        if (ownSetting)
            g_unsetenv("GDK_GL");
    }
    return gState == 1;
}

bool PXToolkitReady() {
    return gState == 1;
}
