// The programs' windows as a screen reader finds them on the accessibility
// bus: a program's window by its name, and what its children say of
// themselves.
#pragma once

#include "support/ProgramDocks.h"

#include <atspi/atspi.h>

#include <string>
#include <sys/types.h>
#include <vector>

// What one child of a window says of itself.
struct Seen {
    std::string name;
    AtspiRole role;
    bool showing;
};

inline std::vector<Seen> SeeChildren(AtspiAccessible* frame) {
    std::vector<Seen> seen;
    atspi_accessible_clear_cache(frame);
    const gint count = atspi_accessible_get_child_count(frame, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(frame, i, nullptr);
        if (!child)
            continue;
        AtspiStateSet* states = atspi_accessible_get_state_set(child);
        seen.push_back({Owned(atspi_accessible_get_name(child, nullptr)),
                        atspi_accessible_get_role(child, nullptr),
                        states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING)});
        if (states)
            g_object_unref(states);
        g_object_unref(child);
    }
    return seen;
}

inline std::vector<std::string> NamesOf(const std::vector<Seen>& seen) {
    std::vector<std::string> names;
    for (const Seen& s : seen)
        names.push_back(s.name);
    return names;
}

// The program's accessible application (a new reference), or null.
inline AtspiAccessible* FindApplication(pid_t pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    atspi_accessible_clear_cache(desktop);
    AtspiAccessible* found = nullptr;
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint a = 0; a < apps && !found; ++a) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, a, nullptr);
        if (app && pid_t(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = app;
        else if (app)
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// The program's window of that name (a new reference), or null.
inline AtspiAccessible* FindWindow(pid_t pid, const char* name) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return nullptr;
    AtspiAccessible* found = nullptr;
    const gint windows = atspi_accessible_get_child_count(app, nullptr);
    for (gint w = 0; w < windows && !found; ++w) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, nullptr);
        if (window && Owned(atspi_accessible_get_name(window, nullptr)) == name)
            found = window;
        else if (window)
            g_object_unref(window);
    }
    g_object_unref(app);
    return found;
}

// Whether the program shows an alert: its own window, told by the role it
// gives itself whatever its title. A toolkit alert takes the program's keys
// from when it shows.
inline bool ProgramAlertShown(pid_t pid) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return false;
    atspi_accessible_clear_cache(app);
    bool shown = false;
    const gint windows = atspi_accessible_get_child_count(app, nullptr);
    for (gint w = 0; w < windows && !shown; ++w) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, nullptr);
        if (!window)
            continue;
        AtspiStateSet* states = atspi_accessible_get_state_set(window);
        shown = atspi_accessible_get_role(window, nullptr) == ATSPI_ROLE_ALERT && states &&
                atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        g_object_unref(window);
    }
    g_object_unref(app);
    return shown;
}

// The first accessible below root (depth levels at most) that matches, with
// a reference for the caller; null when there is none.
template <typename Match>
AtspiAccessible* FindBelow(AtspiAccessible* root, int depth, const Match& match) {
    if (!root || depth < 0)
        return nullptr;
    const gint children = atspi_accessible_get_child_count(root, nullptr);
    for (gint c = 0; c < children; ++c) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, c, nullptr);
        if (!child)
            continue;
        if (match(child))
            return child;
        AtspiAccessible* below = FindBelow(child, depth - 1, match);
        g_object_unref(child);
        if (below)
            return below;
    }
    return nullptr;
}

inline AtspiAccessible* FindNamed(AtspiAccessible* root, const std::string& name, int depth) {
    return FindBelow(root, depth, [&](AtspiAccessible* a) {
        return Owned(atspi_accessible_get_name(a, nullptr)) == name;
    });
}

// The program's accessible of that name up to depth levels below its
// application (a new reference), or null.
inline AtspiAccessible* FindNamedInProgram(pid_t pid, const std::string& name, int depth) {
    AtspiAccessible* app = FindApplication(pid);
    if (!app)
        return nullptr;
    atspi_accessible_clear_cache(app);
    AtspiAccessible* found = FindNamed(app, name, depth);
    g_object_unref(app);
    return found;
}

// Does the accessible's first action (a click, a toggle), as a screen reader
// does; false when it has none.
inline bool DoFirstAction(AtspiAccessible* accessible) {
    AtspiAction* action = accessible ? atspi_accessible_get_action_iface(accessible) : nullptr;
    const bool done = action && atspi_action_do_action(action, 0, nullptr);
    if (action)
        g_object_unref(action);
    return done;
}
