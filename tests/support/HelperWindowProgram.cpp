#include "HelperWindowProgram.h"

#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int gTyped = 0;

gboolean KeyPressed(GtkWidget* window, GdkEventKey* event, gpointer) {
    const char* name = gdk_keyval_name(gdk_keyval_to_lower(event->keyval));
    if (!name || event->is_modifier)
        return FALSE;
    std::string keys = (event->state & GDK_CONTROL_MASK) ? "ctrl+" : "";
    keys += name;
    std::string title = "typed " + std::to_string(++gTyped) + ": " + keys;
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    return TRUE;
}

// With PX_HELPER_MARK set, the helper notes its start in that file: one
// line with its process ID and the arguments it was given, blank-separated.
void WriteStartMark() {
    const char* mark = getenv("PX_HELPER_MARK");
    if (!mark)
        return;
    std::ifstream in("/proc/self/cmdline");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t first = all.find('\0');
    std::string args = first == std::string::npos ? "" : all.substr(first + 1);
    for (char& c : args)
        if (c == '\0')
            c = ' ';
    std::ofstream(mark, std::ios::app) << getpid() << " " << args << "\n";
}

int RunHelper(const char* title) {
    // A helper never outlives the test that started it, nor a minute: a
    // leftover one would hold the test runner's output open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    alarm(60);
    WriteStartMark();
    if (!gtk_init_check(nullptr, nullptr))
        return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    g_signal_connect(window, "key-press-event", G_CALLBACK(KeyPressed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

// Runs before the tests' main when the variable is set.
struct HelperStart {
    HelperStart() {
        if (const char* title = getenv(PXHelperWindowVariable()))
            _exit(RunHelper(title));
    }
} gHelperStart;

} // namespace

const char* PXHelperWindowVariable() {
    return "PX_HELPER_WINDOW";
}
