// A window's controls as a screen reader uses them: found by name and role,
// their states and values read, values set and actions run through the
// accessibility bus.
#pragma once

#include "support/AccessibleWindows.h"

#include <atspi/atspi.h>

#include <string>

// The descendant with that name and role (a new reference), or null.
inline AtspiAccessible* FindControl(AtspiAccessible* root, const std::string& name,
                                    AtspiRole role) {
    const gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child)
            continue;
        if (atspi_accessible_get_role(child, nullptr) == role &&
            Owned(atspi_accessible_get_name(child, nullptr)) == name)
            return child;
        AtspiAccessible* found = FindControl(child, name, role);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

inline bool HasState(AtspiAccessible* control, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(control);
    const bool has = states && atspi_state_set_contains(states, state);
    if (states)
        g_object_unref(states);
    return has;
}

inline double ValueOf(AtspiAccessible* control) {
    AtspiValue* value = atspi_accessible_get_value_iface(control);
    const double v = value ? atspi_value_get_current_value(value, nullptr) : -1;
    if (value)
        g_object_unref(value);
    return v;
}

inline bool SetValueOf(AtspiAccessible* control, double v) {
    AtspiValue* value = atspi_accessible_get_value_iface(control);
    const bool set = value && atspi_value_set_current_value(value, v, nullptr);
    if (value)
        g_object_unref(value);
    return set;
}

// Runs the control's first action (click or press), as a screen reader's
// activation does.
inline bool Activate(AtspiAccessible* control) {
    AtspiAction* action = atspi_accessible_get_action_iface(control);
    const bool done = action && atspi_action_get_n_actions(action, nullptr) > 0 &&
                      atspi_action_do_action(action, 0, nullptr);
    if (action)
        g_object_unref(action);
    return done;
}
