/* Watches the display for COUNT top-level windows whose name (MODE "name")
 * or class (MODE "class") matches PATTERN (an extended regular expression)
 * to be viewable, following the X server's events instead of asking again
 * and again: a display with a window manager's frames holds hundreds of
 * windows, and searching them all on a poll costs more than the program
 * being timed. Prints "ready" once it watches, then "shown NS" (the
 * CLOCK_REALTIME nanoseconds when the last of them became viewable) and
 * ends with 0; ends with 1 after two minutes without them.
 * Build: cc benchmarks/window_watcher.c -o window_watcher -lX11 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <regex.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxDepth = 2, kWaitMillis = 120000, kMaxWindows = 8192 };

static regex_t gPattern;
static int gByClass;

/* Windows already judged and whether each matches; a window whose name or
 * class changes is judged again (PropertyNotify). */
static Window gSeen[kMaxWindows];
static char gMatches[kMaxWindows];
static int gSeenCount;

static long long NowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int Judge(Display* d, Window w) {
    int matches = 0;
    if (gByClass) {
        XClassHint hint = {NULL, NULL};
        if (XGetClassHint(d, w, &hint)) {
            matches = (hint.res_class && !regexec(&gPattern, hint.res_class, 0, NULL, 0)) ||
                      (hint.res_name && !regexec(&gPattern, hint.res_name, 0, NULL, 0));
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    } else {
        char* name = NULL;
        if (XFetchName(d, w, &name) && name) {
            matches = !regexec(&gPattern, name, 0, NULL, 0);
            XFree(name);
        }
    }
    return matches;
}

static int Matches(Display* d, Window w) {
    for (int i = 0; i < gSeenCount; ++i)
        if (gSeen[i] == w)
            return gMatches[i];
    const int matches = Judge(d, w);
    if (gSeenCount < kMaxWindows) {
        gSeen[gSeenCount] = w;
        gMatches[gSeenCount++] = (char)matches;
    }
    return matches;
}

static void Forget(Window w) {
    for (int i = 0; i < gSeenCount; ++i)
        if (gSeen[i] == w) {
            gSeen[i] = gSeen[--gSeenCount];
            gMatches[i] = gMatches[gSeenCount];
            return;
        }
}

/* Viewable matching windows under w (top-level windows and the windows in
 * window managers' frames), selecting the events that tell of changes under
 * and on each window looked at. */
static int CountShown(Display* d, Window w, int depth) {
    int n = 0;
    if (depth > 0 && Matches(d, w)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
            ++n;
    }
    if (depth >= kMaxDepth)
        return n;
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return n;
    for (unsigned i = 0; i < count; ++i) {
        XSelectInput(d, children[i],
                     SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask);
        n += CountShown(d, children[i], depth + 1);
    }
    if (children)
        XFree(children);
    return n;
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
    (void)d, (void)e; /* windows go while they are looked at */
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[2], "name") && strcmp(argv[2], "class"))) {
        fprintf(stderr, "usage: %s COUNT name|class PATTERN\n", argv[0]);
        return 2;
    }
    const int want = atoi(argv[1]);
    gByClass = !strcmp(argv[2], "class");
    if (regcomp(&gPattern, argv[3], REG_EXTENDED | REG_NOSUB)) {
        fprintf(stderr, "bad pattern: %s\n", argv[3]);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);
    const long long until = NowNs() + kWaitMillis * 1000000LL;
    for (;;) {
        const int shown = CountShown(d, root, 0);
        XSync(d, False);
        if (shown >= want) {
            printf("shown %lld\n", NowNs());
            return 0;
        }
        /* Sleep until the server says something changed. */
        while (!XPending(d)) {
            const long long left = (until - NowNs()) / 1000000;
            if (left <= 0)
                return 1;
            struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, (int)left);
        }
        XEvent e;
        while (XPending(d)) {
            XNextEvent(d, &e);
            if (e.type == PropertyNotify)
                Forget(e.xproperty.window);
        }
    }
}
