// Cancels the program's application chooser as a user would, while it runs
// its own loop: from when Start is called the canceller keeps looking for the
// shown chooser and answers Cancel once; Cancelled says whether it did.
#pragma once

#include <gtk/gtk.h>

class ApplicationChooserCanceller {
public:
    void Start() { source_ = g_timeout_add(kStepMs, Step, this); }
    // Stops looking (when the chooser never showed).
    ~ApplicationChooserCanceller() {
        if (!cancelled_ && source_)
            g_source_remove(source_);
    }
    bool Cancelled() const { return cancelled_; }

private:
    static constexpr guint kStepMs = 50;
    static gboolean Step(gpointer self) {
        auto* canceller = static_cast<ApplicationChooserCanceller*>(self);
        GList* windows = gtk_window_list_toplevels();
        gpointer shown = nullptr;
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_APP_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                shown = w->data;
        g_list_free(windows);
        // Seen a step ago, the chooser is waiting for its answer: the first
        // sight may come while it is still being shown, before it listens.
        if (shown && shown == canceller->seen_) {
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
            canceller->cancelled_ = true;
        }
        canceller->seen_ = shown;
        return canceller->cancelled_ ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }

    guint source_ = 0;
    gpointer seen_ = nullptr;
    bool cancelled_ = false;
};
