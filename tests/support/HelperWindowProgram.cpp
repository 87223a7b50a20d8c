#include "HelperWindowProgram.h"
#include "PointerDrags.h"
#include "TestEnvironment.h"
#include "platform/ui/Windows.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Properties set on the window before it is shown, as other programs'
// windows may have them: no WM_CLASS at all, or another client machine.
void SetOddProperties(GtkWidget* window) {
    gtk_widget_realize(window);
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
    Window xid = GDK_WINDOW_XID(gdkWindow);
    if (getenv("PX_HELPER_NO_CLASS"))
        XDeleteProperty(display, xid, XA_WM_CLASS);
    if (const char* machine = getenv("PX_HELPER_MACHINE"))
        XChangeProperty(display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(machine), int(strlen(machine)));
    XFlush(display);
}

GtkWidget* NewWindow(const char* title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    // With PX_HELPER_AT set to "x,y", the window asks for that place, so that
    // it cannot land over what a test clicks next.
    int x = 0, y = 0;
    if (const char* at = getenv("PX_HELPER_AT"); at && sscanf(at, "%d,%d", &x, &y) == 2)
        gtk_window_move(GTK_WINDOW(window), x, y);
    SetOddProperties(window);
    return window;
}

// With PX_HELPER_SPAM set, the program shows one window and, once told by
// SIGUSR1, opens a new window every 10 ms and closes the one it opened ten
// windows before: a hundred windows a second.
std::deque<GtkWidget*> gSpamWindows;
gboolean NextSpamWindow(gpointer title) {
    constexpr size_t kOpenAtOnce = 10;
    GtkWidget* next = NewWindow(static_cast<const char*>(title));
    gtk_widget_show_all(next);
    gSpamWindows.push_back(next);
    if (gSpamWindows.size() > kOpenAtOnce) {
        gtk_widget_destroy(gSpamWindows.front());
        gSpamWindows.pop_front();
    }
    return G_SOURCE_CONTINUE;
}

// With PX_HELPER_DRAG_FILE set, pressing in the window and moving starts a
// drag of that file's URI; with PX_HELPER_DRAG_TARGETS set instead (targets
// separated by commas), a drag offering those targets, the bytes of the
// n-th read from the file named n (0, 1 ...) in the folder
// PX_HELPER_DRAG_DATA names. PX_HELPER_DRAG_OUT names the file where the
// helper writes "accepted" once a target takes the drag and "ended" when the
// drag is over.
void NoteDrag(const char* what) {
    const std::string out = getenv("PX_HELPER_DRAG_OUT");
    std::ofstream(out + ".part") << what;
    rename((out + ".part").c_str(), out.c_str());
}

// With PX_HELPER_DRAG_ACTION set, the file it names holds the action the
// target last answered: "copy", "move", "link" or "none".
void NoteAction(GdkDragAction action) {
    const char* file = getenv("PX_HELPER_DRAG_ACTION");
    if (!file)
        return;
    const char* name = action == GDK_ACTION_COPY   ? "copy"
                       : action == GDK_ACTION_MOVE ? "move"
                       : action == GDK_ACTION_LINK ? "link"
                                                   : "none";
    std::ofstream(std::string(file) + ".part") << name;
    rename((std::string(file) + ".part").c_str(), file);
}

void DragActionChanged(GdkDragContext*, GdkDragAction action, gpointer) {
    NoteAction(action);
    if (action != 0)
        NoteDrag("accepted");
}

void DragBegun(GtkWidget*, GdkDragContext* context, gpointer) {
    g_signal_connect(context, "action-changed", G_CALLBACK(DragActionChanged), nullptr);
}

void DragDataAsked(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint info, guint,
                   gpointer) {
    if (getenv("PX_HELPER_DRAG_TARGETS")) {
        std::ifstream in(std::string(getenv("PX_HELPER_DRAG_DATA")) + "/" + std::to_string(info),
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar*>(bytes.data()), gint(bytes.size()));
        return;
    }
    gchar* uri = g_filename_to_uri(getenv("PX_HELPER_DRAG_FILE"), nullptr, nullptr);
    gchar* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(selection, uris);
    g_free(uri);
}

void DragEnded(GtkWidget*, GdkDragContext*, gpointer) {
    NoteDrag("ended");
}

// The targets the drag offers, each with its place in the list as info.
std::vector<std::string> DragTargets() {
    const char* list = getenv("PX_HELPER_DRAG_TARGETS");
    std::vector<std::string> targets;
    std::istringstream names(list ? list : "text/uri-list");
    for (std::string name; std::getline(names, name, ',');)
        targets.push_back(name);
    return targets;
}

void OfferDrag(GtkWidget* window) {
    static const std::vector<std::string> targets = DragTargets();
    std::vector<GtkTargetEntry> entries;
    for (size_t i = 0; i < targets.size(); ++i)
        entries.push_back({const_cast<gchar*>(targets[i].c_str()), 0, guint(i)});
    // Linking is offered only to the tests that read the answered action.
    const GdkDragAction actions =
        GdkDragAction(GDK_ACTION_MOVE | GDK_ACTION_COPY |
                      (getenv("PX_HELPER_DRAG_ACTION") ? GDK_ACTION_LINK : 0));
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, entries.data(), gint(entries.size()), actions);
    g_signal_connect(window, "drag-begin", G_CALLBACK(DragBegun), nullptr);
    g_signal_connect(window, "drag-data-get", G_CALLBACK(DragDataAsked), nullptr);
    g_signal_connect(window, "drag-end", G_CALLBACK(DragEnded), nullptr);
}

int RunHelper(const char* title) {
    // A helper never outlives the test that started it, nor a minute: a
    // leftover one would hold the test runner's output open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    alarm(60);
    WriteStartMark();
    // With PX_HELPER_CLASS set, its windows' WM_CLASS is that name.
    if (const char* wmClass = getenv("PX_HELPER_CLASS")) {
        g_set_prgname(wmClass);
        gdk_set_program_class(wmClass);
    }
    if (!gtk_init_check(nullptr, nullptr))
        return 2;
    if (getenv("PX_HELPER_SPAM")) {
        // One window stays; the flood starts on SIGUSR1, once the test has
        // seen that window listed.
        gtk_widget_show_all(NewWindow(title));
        g_unix_signal_add(
            SIGUSR1,
            [](gpointer data) {
                constexpr guint kSpamPeriodMs = 10;
                g_timeout_add(kSpamPeriodMs, NextSpamWindow, data);
                return gboolean(G_SOURCE_REMOVE);
            },
            const_cast<char*>(title));
        gtk_main();
        return 0;
    }
    GtkWidget* window = NewWindow(title);
    g_signal_connect(window, "key-press-event", G_CALLBACK(KeyPressed), nullptr);
    if ((getenv("PX_HELPER_DRAG_FILE") ||
         (getenv("PX_HELPER_DRAG_TARGETS") && getenv("PX_HELPER_DRAG_DATA"))) &&
        getenv("PX_HELPER_DRAG_OUT"))
        OfferDrag(window);
    // With PX_HELPER_STUBBORN set, it refuses to close its window.
    if (getenv("PX_HELPER_STUBBORN"))
        g_signal_connect(window, "delete-event", G_CALLBACK(gtk_true), nullptr);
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

std::string PXTestExecutable() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

pid_t PXSpawnQuietly(const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv) {
    if (args.empty())
        return 0;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

bool PXTestDragFromHelper(unsigned long helperWindow, int x1, int y1,
                          const std::string& helperOut) {
    int x0, y0;
    if (!PXTestMiddleOf(helperWindow, &x0, &y0))
        return false;
    Display* display = PXTestOpenDisplay();
    if (!display)
        return false;
    const bool taken = PXTestDragPointer(display, x0, y0, x1, y1, helperOut, true);
    XCloseDisplay(display);
    return taken;
}
