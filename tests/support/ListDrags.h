// For the tests of the settings windows' lists, made in the test's own
// process: a bundle of its own holding layouts written by the test, the
// window of a layout shown, the screen point of a list's row, and a pointer
// drag (XTest) that ends over its goal once the test's condition holds
// there.
#pragma once

#include "platform/resources/Bundle.h"
#include "platform/ui/Layouts.h"
#include "support/PointerDrags.h"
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
#include <unistd.h>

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

// The root-window point of a point of the widget (its own coordinates),
// found from the window the widget draws in, whatever holds that window.
inline bool PXTestWidgetPoint(GtkWidget* widget, int x, int y, int* rootX, int* rootY) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !gtk_widget_get_realized(widget))
        return false;
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    // Not placed yet.
    if (box.width <= 1 || box.height <= 1)
        return false;
    // A widget without a window of its own is placed in its parent's.
    if (!gtk_widget_get_has_window(widget)) {
        ox += box.x;
        oy += box.y;
    }
    *rootX = ox + x;
    *rootY = oy + y;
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

// Makes the window of the layout, fills it (as a window fills its lists
// before it is first shown), brings it to the front and waits until it is
// shown under its title.
template <typename Window>
testing::AssertionResult PXTestShowLayoutWindow(ResIDT id, const char* title, Window** window,
                                                const std::function<void()>& fill = {}) {
    std::string error;
    *window = dynamic_cast<Window*>(PXMakeLayoutWindow(id, &error));
    if (!*window)
        return testing::AssertionFailure() << "layout " << id << ": " << error;
    if (fill)
        fill();
    (*window)->Select();
    if (!PXTestWaitFor([&] { return PXTestWindowShown(getpid(), title); }))
        return testing::AssertionFailure() << title << " is never shown";
    return testing::AssertionSuccess();
}

// A drag with the pointer that lets go once atGoal() holds at the goal.
inline bool PXTestDragPointerUntil(int x0, int y0, int x1, int y1,
                                   const std::function<bool()>& atGoal) {
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    const bool held = PXTestDragPointerUntil(display, x0, y0, x1, y1, atGoal, true);
    XCloseDisplay(display);
    return held;
}
