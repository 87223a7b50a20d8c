/* The least a toolkit program does to show COUNT docks: COUNT empty windows
 * of WIDTH x HEIGHT pixels, typed as docks and named "Bench 1" to "Bench
 * COUNT" as the benchmark's docks are, made and shown at once, with nothing
 * else read or drawn. benchmarks/startup.sh times it beside the program, so
 * that the figures show how much of the program's start is the toolkit's,
 * the window manager's and the X server's own work for that many windows.
 * Build: cc benchmarks/bare_windows.c -o bare_windows $(pkg-config --cflags
 * --libs gtk+-3.0)
 * Usage: bare_windows COUNT WIDTH HEIGHT */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) {
        fprintf(stderr, "usage: %s COUNT WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int count = atoi(argv[1]), width = atoi(argv[2]), height = atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        char name[32];
        snprintf(name, sizeof name, "Bench %d", i + 1);
        gtk_window_set_title(GTK_WINDOW(window), name);
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        gtk_window_move(GTK_WINDOW(window), 20 * i, 20 * i);
        gtk_widget_show(window);
    }
    gtk_main();
    return 0;
}
