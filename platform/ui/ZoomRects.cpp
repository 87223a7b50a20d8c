/*
 * Animates a one-pixel grey outline between two screen rectangles, blocking the caller until it
 * ends. One popup window serves the whole run: every step computes its eased position, moves and
 * reshapes the window, paints it at once and sleeps. The window is realized before the loop
 * because shaping and moving act on its GdkWindow.
 */
#include "platform/ui/ZoomRects.h"

#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

constexpr SInt16 kMostZoomSteps = 25;
constexpr gulong kMicrosecondsPerStep = 1000000 / 60; // one display frame
constexpr double kOutlineGrey = 0.35;

gboolean DrawOutline(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, kOutlineGrey, kOutlineGrey, kOutlineGrey);
    cairo_paint(cr);
    // TRUE ends the draw emission, so GTK's own drawing does not follow.
    return TRUE;
}

// How far along step i of n is.
double Progress(int i, int n, ZoomAcceleration acceleration) {
    // Since i runs from 1 to n, the last step gives exactly 1 in each mode. With n = 4,
    // accelerating gives 1/16, 1/4, 9/16, 1.
    const double t = double(i) / n;
    if (acceleration == kZoomAccelerate)
        return t * t;
    if (acceleration == kZoomDecelerate)
        return 1 - (1 - t) * (1 - t);
    return t;
}

int Between(int from, int to, double t) {
    return int(from + (to - from) * t + 0.5);
}

// The outline's shape: a ring one pixel wide.
void ShapeAsRing(GdkWindow* window, int width, int height) {
    const cairo_rectangle_int_t all{0, 0, width, height};
    // A side of 2 or less leaves the inner part empty, so the whole window stays visible; 5 by 4
    // loses 3 by 2.
    const cairo_rectangle_int_t inner{1, 1, std::max(width - 2, 0), std::max(height - 2, 0)};
    cairo_region_t* ring = cairo_region_create_rectangle(&all);
    cairo_region_subtract_rectangle(ring, &inner);
    gdk_window_shape_combine_region(window, ring, 0, 0);
    cairo_region_destroy(ring);
}

} // namespace

OSStatus ZoomRects(const Rect* from, const Rect* to, SInt16 steps, ZoomAcceleration acceleration) {
    if (!from || !to || steps < 1 || steps > kMostZoomSteps)
        return paramErr;
    if (!PXToolkitInit())
        return unimpErr;
    GtkWidget* outline = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_app_paintable(outline, TRUE);
    g_signal_connect(outline, "draw", G_CALLBACK(DrawOutline), nullptr);
    gtk_widget_realize(outline);
    GdkWindow* window = gtk_widget_get_window(outline);
    cairo_region_t* none = cairo_region_create();
    // An empty region takes no input, whereas a null one would restore input everywhere.
    gdk_window_input_shape_combine_region(window, none, 0, 0); // clicks pass through
    cairo_region_destroy(none);
    for (int i = 1; i <= steps; ++i) {
        const double t = Progress(i, steps, acceleration);
        const int left = Between(from->left, to->left, t), top = Between(from->top, to->top, t);
        const int width = std::max(Between(from->right, to->right, t) - left, 1);
        const int height = std::max(Between(from->bottom, to->bottom, t) - top, 1);
        gtk_window_move(GTK_WINDOW(outline), left, top);
        gtk_window_resize(GTK_WINDOW(outline), width, height);
        // GTK's resize waits for the main loop, which does not run here; this call acts directly.
        gdk_window_move_resize(window, left, top, width, height);
        ShapeAsRing(window, width, height);
        if (i == 1)
            gtk_widget_show(outline);
        // Only the outline is drawn: no other event is handled meanwhile.
        gdk_window_invalidate_rect(window, nullptr, FALSE);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_updates(window, FALSE);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gdk_display_flush(gdk_window_get_display(window));
        g_usleep(kMicrosecondsPerStep);
    }
    gtk_widget_destroy(outline);
    return noErr;
}
