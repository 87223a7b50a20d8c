// What a person sees of a toolkit window: the texts of its shown labels, and
// where its widgets stand.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace pxtest_detail {
inline void CollectLabels(GtkWidget* widget, gpointer data) {
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_LABEL(widget))
        static_cast<std::vector<std::string>*>(data)->push_back(
            gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), CollectLabels, data);
}
} // namespace pxtest_detail

// The texts of the shown labels of the window that holds widget, in the
// window's order.
inline std::vector<std::string> PXTestShownLabels(GtkWidget* widget) {
    std::vector<std::string> texts;
    pxtest_detail::CollectLabels(gtk_widget_get_toplevel(widget), &texts);
    return texts;
}

// The widget's place and size in its window (zero before it is laid out).
inline GdkRectangle PXTestWidgetBox(GtkWidget* widget) {
    GdkRectangle box{0, 0, 0, 0};
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    gint x = 0, y = 0;
    if (gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) {
        box = GdkRectangle{x, y, gtk_widget_get_allocated_width(widget),
                           gtk_widget_get_allocated_height(widget)};
    }
    return box;
}
