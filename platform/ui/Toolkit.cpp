#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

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
        if (ownSetting)
            g_unsetenv("GDK_GL");
    }
    return gState == 1;
}

bool PXToolkitReady() {
    return gState == 1;
}
