// The window a file manager shows for copies and moves that take a while:
// one row for each, naming the item and where it goes, with a bar of the
// bytes through and a button that stops it. It lives while such a row does;
// its rows are brought up to date a few times a second while it is shown.
#include "platform/desktop/FileTransfers.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kTitle[] = "Copies and Moves";
constexpr guint kRefreshMillis = 250;
constexpr int kSpacing = 6, kBorder = 12, kWidth = 420;

struct TransferRow {
    PXFileTransfer* transfer;
    GtkWidget* box;
    GtkWidget* bar;
    GtkWidget* detail;
    GtkWidget* stop;
};

GtkWidget* gWindow = nullptr;
GtkWidget* gRows = nullptr;
std::vector<TransferRow*> gShown;
guint gRefreshTimer = 0;

std::string NameOf(GFile* file) {
    gchar* name = g_file_get_basename(file);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

std::string Heading(const PXFileTransfer* t) {
    GFile* folder = g_file_get_parent(t->target);
    std::string into = folder ? NameOf(folder) : "/";
    if (folder)
        g_object_unref(folder);
    return std::string(t->copy ? "Copying \u201C" : "Moving \u201C") + NameOf(t->source) +
           "\u201D to \u201C" + into + "\u201D";
}

void Refresh(TransferRow* row) {
    const PXFileTransfer* t = row->transfer;
    if (g_cancellable_is_cancelled(t->cancel)) {
        gtk_label_set_text(GTK_LABEL(row->detail), "Stopping\u2026");
        return;
    }
    if (!t->counted) {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(row->bar));
        gtk_label_set_text(GTK_LABEL(row->detail), "Counting\u2026");
        return;
    }
    const guint64 total = t->totalBytes, done = std::min<guint64>(t->doneBytes, total);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->bar),
                                  total ? double(done) / double(total) : 0.0);
    gchar* doneText = g_format_size(done);
    gchar* totalText = g_format_size(total);
    const std::string text = std::string(doneText) + " of " + totalText;
    g_free(doneText);
    g_free(totalText);
    gtk_label_set_text(GTK_LABEL(row->detail), text.c_str());
}

gboolean RefreshAll(gpointer) {
    for (TransferRow* row : gShown)
        Refresh(row);
    return G_SOURCE_CONTINUE;
}

void StopClicked(GtkButton* button, gpointer data) {
    auto* row = static_cast<TransferRow*>(data);
    g_cancellable_cancel(row->transfer->cancel);
    gtk_widget_set_sensitive(GTK_WIDGET(button), FALSE);
    Refresh(row);
}

// Closing the window stops nothing: it comes back with the next long
// transfer, and the running ones end on their own.
gboolean WindowClosed(GtkWidget* window, GdkEvent*, gpointer) {
    gtk_widget_hide(window);
    return TRUE;
}

void MakeWindow() {
    gWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(gWindow), kTitle);
    gtk_window_set_default_size(GTK_WINDOW(gWindow), kWidth, -1);
    gtk_window_set_resizable(GTK_WINDOW(gWindow), FALSE);
    gtk_container_set_border_width(GTK_CONTAINER(gWindow), kBorder);
    gRows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2 * kSpacing);
    gtk_container_add(GTK_CONTAINER(gWindow), gRows);
    g_signal_connect(gWindow, "delete-event", G_CALLBACK(WindowClosed), nullptr);
}

TransferRow* MakeRow(PXFileTransfer* t) {
    auto* row =
        new TransferRow{t, gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing), gtk_progress_bar_new(),
                        gtk_label_new(""), gtk_button_new_with_label("Stop")};
    GtkWidget* heading = gtk_label_new(Heading(t).c_str());
    gtk_label_set_ellipsize(GTK_LABEL(heading), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_halign(heading, GTK_ALIGN_START);
    gtk_widget_set_halign(row->detail, GTK_ALIGN_START);
    gtk_widget_set_hexpand(row->detail, TRUE);
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing);
    gtk_box_pack_start(GTK_BOX(line), row->detail, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(line), row->stop, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row->box), heading, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row->box), row->bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row->box), line, FALSE, FALSE, 0);
    g_signal_connect(row->stop, "clicked", G_CALLBACK(StopClicked), row);
    return row;
}

} // namespace

void PXShowFileTransfer(PXFileTransfer* t) {
    if (!t || t->row || !PXToolkitReady())
        return;
    if (!gWindow)
        MakeWindow();
    TransferRow* row = MakeRow(t);
    t->row = row;
    gShown.push_back(row);
    gtk_box_pack_start(GTK_BOX(gRows), row->box, FALSE, FALSE, 0);
    Refresh(row);
    gtk_widget_show_all(gWindow);
    // Return or the space bar in the window stops the first transfer shown.
    // The window does not take the keyboard from the program the user works
    // in.
    gtk_window_set_focus_on_map(GTK_WINDOW(gWindow), FALSE);
    gtk_widget_grab_focus(gShown.front()->stop);
    if (!gRefreshTimer)
        gRefreshTimer = g_timeout_add(kRefreshMillis, RefreshAll, nullptr);
}

void PXForgetFileTransfer(PXFileTransfer* t) {
    if (!t)
        return;
    if (t->showTimer)
        g_source_remove(t->showTimer);
    t->showTimer = 0;
    auto* row = static_cast<TransferRow*>(t->row);
    if (!row)
        return;
    t->row = nullptr;
    std::erase(gShown, row);
    gtk_widget_destroy(row->box);
    delete row;
    if (!gShown.empty()) {
        gtk_widget_grab_focus(gShown.front()->stop);
        return;
    }
    if (gRefreshTimer)
        g_source_remove(gRefreshTimer);
    gRefreshTimer = 0;
    gtk_widget_destroy(gWindow);
    gWindow = gRows = nullptr;
}
