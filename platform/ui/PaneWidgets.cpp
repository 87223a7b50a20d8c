// A pane holds its widget: the widget's sensitivity and visibility follow the
// pane, and its signals to the pane are cut when the pane goes, before the
// widget itself does (the window's widgets outlive its panes).
#include "platform/ui/PaneWidgets.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Views.h"

#include <gtk/gtk.h>

void PXReleasePaneWidget(void* widget, void* pane) {
    if (!widget)
        return;
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, pane);
    g_object_unref(widget);
}

void PXSetWidgetAccessibleName(void* widget, CFStringRef name) {
    if (!widget || !name)
        return;
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(widget));
    if (accessible)
        atk_object_set_name(accessible, PXStringUTF8(name).c_str());
}

void LPane::AdoptWidget(void* widget) {
    PXReleasePaneWidget(mWidget, this);
    mWidget = widget ? g_object_ref_sink(widget) : nullptr;
    EnabledChanged();
    VisibleChanged();
}

void LPane::EnabledChanged() {
    if (mWidget)
        gtk_widget_set_sensitive(GTK_WIDGET(mWidget), mEnabled == triState_On);
}

void LPane::VisibleChanged() {
    if (!mWidget)
        return;
    GtkWidget* widget = GTK_WIDGET(mWidget);
    // A hidden pane stays hidden when its window shows all it holds.
    gtk_widget_set_no_show_all(widget, mVisible != triState_On);
    gtk_widget_set_visible(widget, mVisible == triState_On);
}
