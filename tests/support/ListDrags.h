// For the tests of the settings windows' lists, made in the test's own
// process: a bundle of its own holding layouts written by the test, the
// screen point of a list's row, and a pointer drag (XTest) that ends over its
// goal once the test's condition holds there.
#pragma once

#include "platform/resources/Bundle.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

// A bundle whose Layouts folder holds the layouts given (by ID), in use
// while the holder lives.
class PXTestLayoutBundle {
public:
    explicit PXTestLayoutBundle(const std::map<int, std::string>& layouts) {
        char folder[] = "/tmp/pelorix-list-layouts-XXXXXX";
        root = mkdtemp(folder);
        const std::filesystem::path dir =
            std::filesystem::path(root) / "Contents/Resources/Layouts";
        std::filesystem::create_directories(dir);
        for (const auto& [id, text] : layouts)
            std::ofstream(dir / (std::to_string(id) + ".ui")) << text;
        PXSetBundlePath(root.c_str());
    }
    ~PXTestLayoutBundle() {
        PXSetBundlePath(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    PXTestLayoutBundle(const PXTestLayoutBundle&) = delete;
    PXTestLayoutBundle& operator=(const PXTestLayoutBundle&) = delete;
    std::string root;
};

// The root-window point of a point of the widget (its own coordinates).
inline bool PXTestWidgetPoint(GtkWidget* widget, int x, int y, int* rootX, int* rootY) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr;
    int tx = 0, ty = 0, ox = 0, oy = 0;
    if (!window || !gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty))
        return false;
    gdk_window_get_origin(window, &ox, &oy);
    *rootX = ox + tx;
    *rootY = oy + ty;
    return true;
}

// The root-window point in the middle of the first column's cell of the
// row (0-based) as shown; false when the row is not shown.
inline bool PXTestRowPoint(GtkTreeView* view, int row, int* x, int* y) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(view, path, gtk_tree_view_get_column(view, 0), &cell);
    gtk_tree_path_free(path);
    if (cell.height <= 0)
        return false;
    int wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + cell.width / 2,
                                                      cell.y + cell.height / 2, &wx, &wy);
    return PXTestWidgetPoint(GTK_WIDGET(view), wx, wy, x, y);
}

// Presses at (x0, y0), moves in steps to (x1, y1), keeps moving a little
// there until atGoal() holds, and lets go; false when it never held. The
// condition is asked only once the pointer has arrived, so that a drag
// begun late still ends over the goal.
inline bool PXTestDragPointerUntil(int x0, int y0, int x1, int y1,
                                   const std::function<bool()>& atGoal) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    constexpr int kSteps = 20;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    int step = 0;
    const bool held = PXTestWaitFor([&] {
        if (step >= kSteps && atGoal())
            return true;
        if (step < kSteps) {
            ++step;
            XTestFakeMotionEvent(display, -1, x0 + (x1 - x0) * step / kSteps,
                                 y0 + (y1 - y0) * step / kSteps, 0);
        } else {
            XTestFakeMotionEvent(display, -1, x1 + (step++ % 2 ? 1 : -1), y1, 0);
        }
        XSync(display, False);
        return false;
    });
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    return held;
}
