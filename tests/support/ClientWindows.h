// Other programs' top-level windows as the window manager lists them on
// the test display: a process's window, and whether it is active, hidden or
// shown.
#pragma once

#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's type macro would hide every other use of the word in a test.
#undef Status

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

// The windows the window manager lists, read on a connection of its own.
struct PXClientWindows {
    Display* display = PXTestOpenDisplay();
    ~PXClientWindows() {
        if (display)
            XCloseDisplay(display);
    }
    std::vector<unsigned long> Property(Window w, const char* name, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False, type,
                               &actual, &format, &count, &after, &data) == Success &&
            data && format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data),
                       reinterpret_cast<unsigned long*>(data) + count);
        if (data)
            XFree(data);
        return out;
    }
    Window Of(pid_t pid) {
        for (unsigned long w : Property(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW))
            if (Property(w, "_NET_WM_PID", XA_CARDINAL) == std::vector<unsigned long>{ULong(pid)})
                return w;
        return 0;
    }
    static unsigned long ULong(pid_t pid) { return static_cast<unsigned long>(pid); }
    bool Active(Window w) {
        return Property(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW) ==
               std::vector<unsigned long>{w};
    }
    // Hidden (hidden true) or shown, both as the window manager says and as
    // the display shows it.
    bool IsHidden(Window w, bool hidden) {
        std::vector<unsigned long> states = Property(w, "_NET_WM_STATE", XA_ATOM);
        const Atom state = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, w, &attributes);
        const bool marked = std::count(states.begin(), states.end(), state) == 1;
        return marked == hidden && (attributes.map_state != IsViewable) == hidden;
    }
};

// A helper window program (HelperWindowProgram.h) showing one window with
// the title, ended with the test; pid is 0 when it could not be started.
struct PXTestHelperWindow {
    pid_t pid;
    explicit PXTestHelperWindow(const std::string& title)
        : pid(PXSpawnQuietly({PXTestExecutable()},
                             {std::string(PXHelperWindowVariable()) + "=" + title})) {}
    ~PXTestHelperWindow() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};
