// Which process and which application a window belongs to.
//
// A window's _NET_WM_PID names a process only on the machine the window's
// client runs on (WM_CLIENT_MACHINE): a remote client's number would name
// some unrelated local process, so it is trusted only for windows of this
// machine. The application of a process is the desktop entry it was
// launched from, else the entry its windows name: the toolkit's application
// id (_GTK_APPLICATION_ID), then WM_CLASS matched to an entry's
// StartupWMClass, to its file name, or to its program's name.
#define WNCK_I_KNOW_THIS_IS_UNSTABLE 1
#include "platform/processes/ProcessesInternal.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <libwnck/libwnck.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace pxproc {

namespace {

Display* XDisplayOrNull() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

const std::string& HostName() {
    static std::string name = [] {
        char buffer[HOST_NAME_MAX + 1] = {};
        return gethostname(buffer, sizeof buffer - 1) == 0 ? std::string(buffer) : std::string();
    }();
    return name;
}

// A text property of the window, at most `limit` bytes; empty when absent
// or when the window has gone.
std::string TextProperty(Display* display, Window window, const char* name, Atom type,
                         long limit = 1024) {
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, limit / 4, False,
                           type, &actual, &format, &count, &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), strnlen(reinterpret_cast<char*>(data), count));
    if (data)
        XFree(data);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return out;
}

// Windows seen, and whether each was made on this machine; forgotten when
// the window manager drops them, so that a reused X id is looked at again.
std::unordered_map<gulong, bool> gLocal;
std::vector<WnckScreen*> gWatchedScreens;

void OnWindowClosed(WnckScreen*, WnckWindow* window, gpointer) {
    gLocal.erase(wnck_window_get_xid(window));
}

bool MadeOnThisMachine(WnckWindow* window) {
    gulong xid = wnck_window_get_xid(window);
    auto known = gLocal.find(xid);
    if (known != gLocal.end())
        return known->second;
    Display* display = XDisplayOrNull();
    if (!display)
        return false;
    WnckScreen* screen = wnck_window_get_screen(window);
    if (screen && std::find(gWatchedScreens.begin(), gWatchedScreens.end(), screen) ==
                      gWatchedScreens.end()) {
        g_signal_connect(screen, "window-closed", G_CALLBACK(OnWindowClosed), nullptr);
        gWatchedScreens.push_back(screen);
    }
    std::string machine = TextProperty(display, Window(xid), "WM_CLIENT_MACHINE", XA_STRING);
    bool local = !machine.empty() && machine == HostName();
    gLocal[xid] = local;
    return local;
}

// ---- Desktop entries by what windows name ----

struct EntryIndex {
    bool built = false;
    std::map<std::string, std::string> byWMClass; // StartupWMClass -> file
    std::map<std::string, std::string> byId;      // lower-case id -> file
    std::map<std::string, std::string> byProgram; // program file name -> file
};
EntryIndex gIndex;
GAppInfoMonitor* gMonitor = nullptr;
// Processes already matched: pid -> (start, file).
std::map<pid_t, std::pair<unsigned long long, std::string>> gMatched;

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void OnApplicationsChanged(GAppInfoMonitor*, gpointer) {
    gIndex = EntryIndex{};
    gMatched.clear();
}

void IndexEntry(GDesktopAppInfo* info) {
    const char* file = g_desktop_app_info_get_filename(info);
    if (!file)
        return;
    if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info))
        gIndex.byWMClass.emplace(wmClass, file);
    if (const char* id = g_app_info_get_id(G_APP_INFO(info))) {
        std::string name = id;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
            name.resize(name.size() - 8);
        gIndex.byId.emplace(Lower(name), file);
    }
    if (const char* exe = g_app_info_get_executable(G_APP_INFO(info))) {
        const char* slash = strrchr(exe, '/');
        gIndex.byProgram.emplace(slash ? slash + 1 : exe, file);
    }
}

void BuildIndex() {
    if (gIndex.built)
        return;
    if (!gMonitor) {
        gMonitor = g_app_info_monitor_get();
        g_signal_connect(gMonitor, "changed", G_CALLBACK(OnApplicationsChanged), nullptr);
    }
    GList* all = g_app_info_get_all();
    for (GList* l = all; l; l = l->next)
        if (G_IS_DESKTOP_APP_INFO(l->data))
            IndexEntry(G_DESKTOP_APP_INFO(l->data));
    g_list_free_full(all, g_object_unref);
    gIndex.built = true;
}

std::string Find(const std::map<std::string, std::string>& map, const std::string& key) {
    auto it = key.empty() ? map.end() : map.find(key);
    return it == map.end() ? std::string() : it->second;
}

std::string EntryForWindow(Display* display, WnckWindow* window) {
    Window xid = Window(wnck_window_get_xid(window));
    std::string file = DesktopFileForId(TextProperty(display, xid, "_GTK_APPLICATION_ID",
                                                     XInternAtom(display, "UTF8_STRING", False)));
    if (!file.empty())
        return file;
    // WM_CLASS is read from the server: the window list may not have read
    // it yet when it first reports the window.
    XClassHint hint{};
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    const bool hasClass = XGetClassHint(display, xid, &hint) != 0;
    gdk_x11_display_error_trap_pop_ignored(gdk);
    if (!hasClass)
        return {};
    const std::string names[] = {hint.res_class ? hint.res_class : "",
                                 hint.res_name ? hint.res_name : ""};
    XFree(hint.res_class);
    XFree(hint.res_name);
    BuildIndex();
    for (const std::string& name : names)
        if (!(file = Find(gIndex.byWMClass, name)).empty())
            return file;
    for (const std::string& name : names)
        if (!(file = Find(gIndex.byId, Lower(name))).empty())
            return file;
    return Find(gIndex.byProgram, names[1]);
}

} // namespace

pid_t WindowPid(WnckWindow* window) {
    if (!window)
        return 0;
    pid_t pid = wnck_window_get_pid(window);
    return pid > 0 && MadeOnThisMachine(window) ? pid : 0;
}

pid_t ApplicationPid(WnckApplication* application) {
    if (!application)
        return 0;
    for (GList* l = wnck_application_get_windows(application); l; l = l->next)
        if (pid_t pid = WindowPid(WNCK_WINDOW(l->data)))
            return pid;
    return 0;
}

std::string MatchedDesktopFile(pid_t pid) {
    Stat stat;
    if (pid <= 0 || !ReadStat(pid, &stat))
        return {};
    auto known = gMatched.find(pid);
    if (known != gMatched.end() && known->second.first == stat.start)
        return known->second.second;
    Display* display = XDisplayOrNull();
    std::vector<WnckWindow*> windows = WindowsOf(pid, true);
    if (!display || windows.empty())
        return {}; // asked again once it has a window
    std::string file;
    for (WnckWindow* window : windows)
        if (!(file = EntryForWindow(display, window)).empty())
            break;
    gMatched[pid] = {stat.start, file};
    return file;
}

} // namespace pxproc
