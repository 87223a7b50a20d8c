/*
 * Finds the program's open pop-up menus and menu bars among GTK's toplevel windows and reads or
 * works their items. Names, states, positions and the click action come from the accessible
 * objects, while command keys and icons are read from the widgets themselves. Nothing is kept
 * between calls: the windows are listed afresh, so an answer holds for that moment, and the widget
 * pointers are borrowed from GTK. Pointer input goes through XTest and reaches the program as X
 * events, unlike the accessible action, which is called directly.
 */
#include "support/ShownMenus.h"

#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <atk/atk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// The shown menus, in the order the toolkit lists their windows.
std::vector<GtkWidget*> ShownMenus() {
    std::vector<GtkWidget*> menus;
    GList* windows = gtk_window_list_toplevels();
    // A pop-up menu is the child of a toplevel window that GTK makes for it. That window can
    // outlast the menu's closing, so being mapped, not merely existing, is what counts as shown.
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        if (!gtk_widget_get_mapped(window) || !GTK_IS_BIN(window))
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (child && GTK_IS_MENU(child))
            menus.push_back(child);
    }
    // The list is the caller's to free, but the windows in it are not referenced.
    g_list_free(windows);
    return menus;
}

// The deepest shown menu: the one attached to an item of another shown menu
// comes after it.
GtkWidget* NewestMenu() {
    std::vector<GtkWidget*> menus = ShownMenus();
    GtkWidget* newest = nullptr;
    for (GtkWidget* m : menus) {
        if (!newest) {
            newest = m;
            continue;
        }
        // A submenu is attached to the item that opens it, so that item's nearest menu ancestor is
        // the parent menu. With A listed first and B attached to an item of A, the answer moves
        // from A to B; an unrelated menu leaves it at A.
        GtkWidget* parent = gtk_menu_get_attach_widget(GTK_MENU(m));
        if (parent && gtk_widget_get_ancestor(parent, GTK_TYPE_MENU) == newest)
            newest = m;
    }
    return newest;
}

// Calls f with the accessible child, its name and whether it is enabled, leaving out hidden items
// and separators. The child is released after f returns, so f must take its own reference to keep
// it. An item without a name is passed with an empty one.
template <typename F> void ForEachVisibleItem(GtkWidget* menu, F f) {
    AtkObject* accessible = gtk_widget_get_accessible(menu);
    int count = atk_object_get_n_accessible_children(accessible);
    for (int i = 0; i < count; i++) {
        AtkObject* child = atk_object_ref_accessible_child(accessible, i);
        if (!child)
            continue;
        AtkStateSet* states = atk_object_ref_state_set(child);
        bool visible = atk_state_set_contains_state(states, ATK_STATE_VISIBLE);
        bool enabled = atk_state_set_contains_state(states, ATK_STATE_ENABLED);
        g_object_unref(states);
        const char* name = atk_object_get_name(child);
        if (visible && atk_object_get_role(child) != ATK_ROLE_SEPARATOR)
            f(child, std::string(name ? name : ""), enabled);
        g_object_unref(child);
    }
}

// Whether an image is among the widget's descendants.
bool HasImage(GtkWidget* widget) {
    // The widget behind an accessible object may be null, which counts as no image.
    if (!widget)
        return false;
    if (GTK_IS_IMAGE(widget))
        return true;
    bool found = false;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && !found; c = c->next)
            found = HasImage(GTK_WIDGET(c->data));
        g_list_free(children);
    }
    return found;
}

// The menu bars shown in the program's windows.
std::vector<GtkWidget*> ShownMenuBars() {
    std::vector<GtkWidget*> bars;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (gtk_widget_get_mapped(window) && child && GTK_IS_MENU_BAR(child))
            bars.push_back(child);
    }
    g_list_free(windows);
    return bars;
}

// Takes the first item of that name that has a size: left 100 and width 81 give x = 140. An item
// of zero width or height still writes x and y but leaves found false, so a later namesake can
// answer; the values mean something only when this returns true.
bool CentreOfItem(GtkWidget* shell, const std::string& name, int* x, int* y) {
    bool found = false;
    ForEachVisibleItem(shell, [&](AtkObject* child, const std::string& itemName, bool) {
        if (found || itemName != name || !ATK_IS_COMPONENT(child))
            return;
        int left = 0, top = 0, width = 0, height = 0;
        atk_component_get_extents(ATK_COMPONENT(child), &left, &top, &width, &height,
                                  ATK_XY_SCREEN);
        *x = left + width / 2;
        *y = top + height / 2;
        found = width > 0 && height > 0;
    });
    return found;
}

// The accelerator label inside a menu item: its child, or in a box beside
// the item's icon.
GtkAccelLabel* AccelLabelOf(GtkWidget* item) {
    // The search goes one level into a container, which is enough for a box that holds the icon
    // and the label side by side.
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
    if (child && GTK_IS_ACCEL_LABEL(child))
        return GTK_ACCEL_LABEL(child);
    GtkAccelLabel* found = nullptr;
    if (child && GTK_IS_CONTAINER(child)) {
        GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* p = parts; p && !found; p = p->next)
            if (GTK_IS_ACCEL_LABEL(p->data))
                found = GTK_ACCEL_LABEL(p->data);
        g_list_free(parts);
    }
    return found;
}

// The key is lowered so that Shift shows in the prefix alone: S with Control and Shift becomes
// "ctrl+shift+s". Modifiers outside the table are left out, and a key without a name becomes "?".
std::string KeysText(guint key, GdkModifierType modifiers) {
    std::string text;
    const std::pair<GdkModifierType, const char*> names[] = {{GDK_CONTROL_MASK, "ctrl+"},
                                                             {GDK_SHIFT_MASK, "shift+"},
                                                             {GDK_MOD1_MASK, "alt+"},
                                                             {GDK_SUPER_MASK, "super+"}};
    for (const auto& [mask, name] : names)
        if (modifiers & mask)
            text += name;
    const char* keyName = gdk_keyval_name(gdk_keyval_to_lower(key));
    return text + (keyName ? keyName : "?");
}

// Walks the widgets, not the accessible objects, so hidden items are included and submenus need
// not be open. A bar starts at depth 0 and the last descent is from depth 7 to 8, which bounds the
// recursion at nine levels.
void CollectKeys(GtkWidget* shell, std::vector<PXShownMenuKey>* keys, int depth) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* i = items; i; i = i->next) {
        if (!GTK_IS_MENU_ITEM(i->data))
            continue;
        GtkWidget* item = GTK_WIDGET(i->data);
        if (GtkAccelLabel* label = AccelLabelOf(item)) {
            guint key = 0;
            GdkModifierType modifiers = GdkModifierType(0);
            gtk_accel_label_get_accel(label, &key, &modifiers);
            // Key 0 means the label has no key set on it, so the item is not listed, though its
            // submenu is still searched.
            if (key)
                keys->push_back({gtk_label_get_text(GTK_LABEL(label)), KeysText(key, modifiers),
                                 bool(gtk_widget_get_sensitive(item))});
        }
        GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        if (submenu && depth < 8)
            CollectKeys(submenu, keys, depth + 1);
    }
    g_list_free(items);
}

} // namespace

std::vector<PXShownMenuItem> PXTestShownMenuBarTitles() {
    std::vector<PXShownMenuItem> titles;
    for (GtkWidget* bar : ShownMenuBars())
        ForEachVisibleItem(bar, [&](AtkObject*, const std::string& name, bool enabled) {
            titles.push_back({name, enabled});
        });
    return titles;
}

std::vector<PXShownMenuKey> PXTestShownMenuBarKeys() {
    std::vector<PXShownMenuKey> keys;
    for (GtkWidget* bar : ShownMenuBars())
        CollectKeys(bar, &keys, 0);
    return keys;
}

// The open menu is asked before the bars, so a name found in both gives the place in the menu.
bool PXTestShownMenuItemCentre(const std::string& name, int* x, int* y) {
    if (GtkWidget* menu = NewestMenu())
        if (CentreOfItem(menu, name, x, y))
            return true;
    for (GtkWidget* bar : ShownMenuBars())
        if (CentreOfItem(bar, name, x, y))
            return true;
    return false;
}

// Waits for the item to appear first, so it can follow directly on whatever opens the menu.
bool PXTestPointAtShownMenuItem(const std::string& name) {
    int x = 0, y = 0;
    if (!PXTestWaitFor([&] { return PXTestShownMenuItemCentre(name, &x, &y); }))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XTestFakeMotionEvent(display, -1, x, y, 0);
    // Xlib holds requests in a buffer; without the flush the motion could wait there until
    // something else sent it.
    XFlush(display);
    return true;
}

// Press and release follow the motion on the same connection, so the server handles them in that
// order. True means that the events were sent, not that the program has acted on them.
bool PXTestClickShownMenuItem(const std::string& name) {
    if (!PXTestPointAtShownMenuItem(name))
        return false;
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    return true;
}

void PXTestWhenMenuShown(std::function<void()> act) {
    // The timer callback takes a plain pointer, so the function moves to the heap and belongs to
    // the timer, which deletes it after its one run. Until a menu is shown, the timer looks again
    // every 20 ms.
    auto* pending = new std::function<void()>(std::move(act));
    g_timeout_add(
        20,
        +[](gpointer data) -> gboolean {
            if (ShownMenus().empty())
                return G_SOURCE_CONTINUE;
            auto* f = static_cast<std::function<void()>*>(data);
            (*f)();
            delete f;
            return G_SOURCE_REMOVE;
        },
        pending);
}

std::vector<PXShownMenuItem> PXTestShownMenuItems() {
    std::vector<PXShownMenuItem> items;
    if (GtkWidget* menu = NewestMenu())
        ForEachVisibleItem(menu, [&](AtkObject* item, const std::string& name, bool enabled) {
            // The icon is looked for in the widget behind the accessible object.
            items.push_back(
                {name, enabled, HasImage(gtk_accessible_get_widget(GTK_ACCESSIBLE(item)))});
        });
    return items;
}

bool PXTestChooseShownMenuItem(const std::string& name) {
    GtkWidget* menu = NewestMenu();
    bool done = false;
    if (menu)
        ForEachVisibleItem(menu, [&](AtkObject* child, const std::string& itemName, bool) {
            // Once an action has succeeded, later namesakes are left alone; after a refused one
            // the next is tried. The enabled state is not looked at here, so the answer is the
            // action's own.
            if (!done && itemName == name && ATK_IS_ACTION(child))
                done = atk_action_do_action(ATK_ACTION(child), 0);
        });
    return done;
}

void PXTestDismissShownMenus() {
    // The loop runs over a copied list, so menus closing on the way do not disturb it.
    for (GtkWidget* m : ShownMenus())
        gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
}

bool PXTestMenuShown() {
    return !ShownMenus().empty();
}
