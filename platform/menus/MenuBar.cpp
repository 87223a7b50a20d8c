/*
 * Shows one set of menus either in the desktop's global menu over D-Bus or in a strip window at
 * the top of the screen. PXSetMenuBar keeps the menus and callbacks in the single gBar record and
 * watches the registrar's bus name: when the name appears, Export builds a tree of D-Bus items and
 * hides the strip, and when it vanishes, the strip returns if it was wanted. Both forms ask the
 * program to update a menu before it opens, fill their copy of it again, and pass choices on
 * through Choose. PXClearMenuBar takes both down before it releases the menus.
 */
#include "platform/menus/MenuBar.h"

#include "platform/cf/CFRef.h"
#include "platform/menus/MenusInternal.h"
#include "platform/services/Services.h"
#include "platform/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>

#include <string>

namespace {

constexpr char kRegistrarName[] = "com.canonical.AppMenu.Registrar";
constexpr char kRegistrarPath[] = "/com/canonical/AppMenu/Registrar";
// The server is made at this path, and the registrar and the window properties are told the same
// path, so all three have to agree.
constexpr char kMenuPath[] = "/org/pelorix/MenuBar";
constexpr char kStripTitle[] = "Pelorix";

struct MenuBar {
    // Retained by PXSetMenuBar and released by PXClearMenuBar. Signal handlers and `titles` hold
    // the same references without retaining them, so they must not outlive this list.
    std::vector<MenuRef> menus;
    PXMenuBarChoiceProc choose = nullptr;
    PXMenuBarUpdateProc update = nullptr;
    void* context = nullptr;
    // The global menu's export.
    GDBusConnection* bus = nullptr;
    guint watch = 0;
    bool registrarRuns = false;
    // Not null exactly while the menus are exported; the functions below test this, not
    // registrarRuns, to tell which form of the bar is in use.
    DbusmenuServer* server = nullptr;
    // 0 while no hook is installed, which keeps repeated exports from adding a second one.
    gulong realizeHook = 0;
    // The strip, and its titles with their menus.
    GtkWidget* strip = nullptr;
    // Owned here, one for each title. The titles' widgets keep plain pointers to them.
    std::vector<PXMenuRun*> runs;
    std::vector<std::pair<GtkWidget*, MenuRef>> titles;
    // The last wish given to PXShowMenuStrip, remembered even while the global menu makes the
    // strip needless.
    bool stripWanted = false;
};

// Null while no bar is set. Export, Unexport and DestroyStrip use it without a test, so they may
// run only between PXSetMenuBar and the end of PXClearMenuBar.
MenuBar* gBar = nullptr;

void Choose(MenuRef menu, MenuItemIndex item) {
    if (gBar && gBar->choose)
        gBar->choose(menu, item, gBar->context);
}

void Update(MenuRef menu) {
    if (gBar && gBar->update)
        gBar->update(menu, gBar->context);
}

// Searches depth first, starting with the menu itself, so the first menu with the id wins. The
// depth limit ends the search if a submenu leads back to one of its parents.
MenuRef FindMenu(MenuRef in, MenuID id, int depth = 0) {
    if (!in || depth > 16)
        return nullptr;
    if (GetMenuID(in) == id)
        return in;
    for (MenuItemIndex i = 1; i <= CountMenuItems(in); i++) {
        MenuRef sub = nullptr;
        if (GetMenuItemHierarchicalMenu(in, i, &sub) == noErr && sub)
            if (MenuRef found = FindMenu(sub, id, depth + 1))
                return found;
    }
    return nullptr;
}

// A choice of the toolkit's menus, by the menu id and item it gives.
void ChooseByResult(SInt32 chosen) {
    if (!gBar)
        return;
    // The menu id is in the upper 16 bits and the item in the lower 16: 0x00810003 means item 3 of
    // menu 129. The id may belong to a submenu, hence the search below each top menu.
    for (MenuRef top : gBar->menus)
        if (MenuRef menu = FindMenu(top, MenuID(chosen >> 16))) {
            Choose(menu, MenuItemIndex(chosen & 0xFFFF));
            return;
        }
}

std::string Text(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr)
        return "";
    CFRef<CFStringRef> held(text);
    return PXStringUTF8(text);
}

// ---- The global menu ----

// The global menu is exported only where a desktop's registrar runs, so its
// library is loaded when the menu is first exported, not at every start.
struct DbusMenu {
    // The pointer types come from the library's header through decltype, which needs no link to
    // the library itself. Each member has to be bound in LoadDbusMenu before it can be called.
    decltype(&dbusmenu_menuitem_new) itemNew = nullptr;
    decltype(&dbusmenu_menuitem_child_append) childAppend = nullptr;
    decltype(&dbusmenu_menuitem_child_delete) childDelete = nullptr;
    decltype(&dbusmenu_menuitem_get_children) children = nullptr;
    decltype(&dbusmenu_menuitem_property_set) set = nullptr;
    decltype(&dbusmenu_menuitem_property_set_bool) setBool = nullptr;
    decltype(&dbusmenu_menuitem_property_set_int) setInt = nullptr;
    decltype(&dbusmenu_menuitem_property_set_variant) setVariant = nullptr;
    decltype(&dbusmenu_server_new) serverNew = nullptr;
    decltype(&dbusmenu_server_set_root) serverSetRoot = nullptr;
};

const DbusMenu* LoadDbusMenu() {
    // The && chain stops at the first symbol that cannot be bound, so a library lacking one of
    // them does not count as loaded.
    return PXLoadLibraryTable<DbusMenu>(
        "libdbusmenu-glib.so.4", "The global menu cannot be shown", [](void* lib, DbusMenu& d) {
            return PXBindSymbol(lib, "dbusmenu_menuitem_new", d.itemNew) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_child_append", d.childAppend) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_child_delete", d.childDelete) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_get_children", d.children) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_property_set", d.set) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_property_set_bool", d.setBool) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_property_set_int", d.setInt) &&
                   PXBindSymbol(lib, "dbusmenu_menuitem_property_set_variant", d.setVariant) &&
                   PXBindSymbol(lib, "dbusmenu_server_new", d.serverNew) &&
                   PXBindSymbol(lib, "dbusmenu_server_set_root", d.serverSetRoot);
        });
}

// The library's entry points, once the menu is exported (Export loads it).
const DbusMenu& Dbus() {
    // Dereferences without a test: Export returns early when loading fails, so no item is built
    // and no handler connected without the table.
    return *LoadDbusMenu();
}

// What an exported entry stands for, kept as its signal's data. A part of 0 means an ordinary
// item; the parts of a view count from 1.
struct ItemOf {
    MenuRef menu;
    MenuItemIndex item;
    UInt16 part = 0; // of the item's view
};

// Declared early because NewDbusItem and FillDbusItems call each other to build submenus.
void FillDbusItems(DbusmenuMenuitem* parent, MenuRef menu, int depth);

void DbusActivated(DbusmenuMenuitem*, guint, gpointer data) {
    auto* of = static_cast<ItemOf*>(data);
    // The part is clicked first, so the view already has the new choice when the program's
    // callback runs.
    if (of->part)
        if (HIViewRef view = PXGetMenuItemView(of->menu, of->item))
            PXClickMenuViewPart(view, of->part);
    Choose(of->menu, of->item);
}

void ConnectDbusChoice(DbusmenuMenuitem* d, MenuRef menu, MenuItemIndex i, UInt16 part) {
    // The closure owns the ItemOf, and the destroy notifier deletes it when the handler goes away
    // with its entry.
    g_signal_connect_data(
        d, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(DbusActivated),
        new ItemOf{menu, i, part},
        +[](gpointer data, GClosure*) { delete static_cast<ItemOf*>(data); }, GConnectFlags(0));
}

void AppendDbusChild(DbusmenuMenuitem* parent, DbusmenuMenuitem* d) {
    // The parent takes its own reference, so the one from creating the entry is given up here and
    // the entry lives as long as its parent keeps it.
    Dbus().childAppend(parent, d);
    g_object_unref(d);
}

// The item's picture as PNG bytes; none for no bytes.
void SetPicture(DbusmenuMenuitem* d, const std::vector<UInt8>& png) {
    if (!png.empty()) // copied: the item's byte-array setter would keep a pointer
        Dbus().setVariant(
            d, DBUSMENU_MENUITEM_PROP_ICON_DATA,
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, png.data(), png.size(), 1));
}

// A view's item (the label picker) in the global menu, which cannot show the
// view: its title, then one entry per part with the part's name and
// picture, choosing the part.
void AppendDbusViewItems(DbusmenuMenuitem* parent, MenuRef menu, MenuItemIndex i, HIViewRef view) {
    const bool enabled = IsMenuItemEnabled(menu, i);
    PXLayOutMenuView(view, enabled);
    DbusmenuMenuitem* title = Dbus().itemNew();
    Dbus().set(title, DBUSMENU_MENUITEM_PROP_LABEL, PXMenuViewTitle(view).c_str());
    // The title is only a caption: it is disabled and gets no choice handler.
    Dbus().setBool(title, DBUSMENU_MENUITEM_PROP_ENABLED, FALSE);
    AppendDbusChild(parent, title);
    for (UInt16 part = 1; part <= PXMenuViewPartCount(view); part++) {
        DbusmenuMenuitem* d = Dbus().itemNew();
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_LABEL, PXMenuViewPartName(view, part).c_str());
        Dbus().setBool(d, DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
        SetPicture(d, PXMenuViewPartPicture(view, part));
        ConnectDbusChoice(d, menu, i, part);
        AppendDbusChild(parent, d);
    }
    HIViewSetVisible(view, false);
}

gboolean DbusAboutToShow(DbusmenuMenuitem* parent, gpointer data) {
    MenuRef menu = static_cast<MenuRef>(data);
    // The program updates the menu first, so that the entries built below show its present state.
    Update(menu);
    // Deleting a child changes the parent's own list, so the loop walks a copy.
    GList* old = g_list_copy(Dbus().children(parent));
    for (GList* c = old; c; c = c->next)
        Dbus().childDelete(parent, static_cast<DbusmenuMenuitem*>(c->data));
    g_list_free(old);
    FillDbusItems(parent, menu, 1);
    return TRUE;
}

void SetShortcut(DbusmenuMenuitem* d, MenuRef menu, MenuItemIndex i) {
    UInt16 key = 0;
    GetItemCmd(menu, i, &key);
    // Only printable ASCII from 0x21 to 0x7E is exported; no key (0), control characters and the
    // space give no shortcut.
    if (key <= 0x20 || key >= 0x7F)
        return;
    UInt8 modifiers = 0;
    GetMenuItemModifiers(menu, i, &modifiers);
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    // The command key is implied unless this bit is set, and it becomes Control here. Key 'S' with
    // the shift modifier gives Control, Shift, "s".
    if (!(modifiers & kMenuNoCommandModifier))
        g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_CONTROL);
    if (modifiers & kMenuShiftModifier)
        g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_SHIFT);
    if (modifiers & kMenuOptionModifier)
        g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_ALT);
    char name[2] = {char(g_ascii_tolower(char(key))), 0};
    g_variant_builder_add(&keys, "s", name);
    GVariantBuilder all;
    // The property holds a list of shortcuts, each a list of key names, so the single shortcut is
    // wrapped in an outer array.
    g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
    g_variant_builder_add_value(&all, g_variant_builder_end(&keys));
    Dbus().setVariant(d, DBUSMENU_MENUITEM_PROP_SHORTCUT, g_variant_builder_end(&all));
}

DbusmenuMenuitem* NewDbusItem(MenuRef menu, MenuItemIndex i, int depth) {
    DbusmenuMenuitem* d = Dbus().itemNew();
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, i, &attributes);
    // A separator returns early, without label, mark or handler, so it can never be chosen.
    if (attributes & kMenuItemAttrSeparator) {
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        return d;
    }
    Dbus().set(d, DBUSMENU_MENUITEM_PROP_LABEL, Text(menu, i).c_str());
    Dbus().setBool(d, DBUSMENU_MENUITEM_PROP_ENABLED, IsMenuItemEnabled(menu, i));
    // Hidden items are exported too, as invisible entries, rather than left out.
    Dbus().setBool(d, DBUSMENU_MENUITEM_PROP_VISIBLE, !(attributes & kMenuItemAttrHidden));
    UInt16 mark = 0;
    GetItemMark(menu, i, &mark);
    // Any mark shows as a check, except '-', which shows as the mixed state.
    if (mark) {
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
        Dbus().setInt(d, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                      mark == '-' ? DBUSMENU_MENUITEM_TOGGLE_STATE_UNKNOWN
                                  : DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED);
    }
    SetShortcut(d, menu, i);
    SetPicture(d, PXMenuItemIconPicture(menu, i));
    MenuRef sub = nullptr;
    // Top menus are filled at depth 1, and each submenu adds one. At depth 16 an item with a
    // submenu becomes a plain entry, which also ends the recursion if menus form a loop.
    if (GetMenuItemHierarchicalMenu(menu, i, &sub) == noErr && sub && depth < 16) {
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
        FillDbusItems(d, sub, depth + 1);
        // The handler gets the submenu, not the menu with this item, because it refills the
        // entry's own children.
        g_signal_connect(d, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW, G_CALLBACK(DbusAboutToShow),
                         sub);
    } else {
        ConnectDbusChoice(d, menu, i, 0);
    }
    return d;
}

void FillDbusItems(DbusmenuMenuitem* parent, MenuRef menu, int depth) {
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); i++) {
        // An item with a view becomes several entries, so positions among the children need not
        // match item numbers; each entry carries its number in ItemOf.
        if (HIViewRef view = PXGetMenuItemView(menu, i))
            AppendDbusViewItems(parent, menu, i, view);
        else
            AppendDbusChild(parent, NewDbusItem(menu, i, depth));
    }
}

DbusmenuMenuitem* NewDbusRoot() {
    // The caller owns the returned root and gives up its reference once the server has it.
    DbusmenuMenuitem* root = Dbus().itemNew();
    for (MenuRef menu : gBar->menus) {
        CFStringRef title = nullptr;
        CopyMenuTitleAsCFString(menu, &title);
        CFRef<CFStringRef> held(title);
        DbusmenuMenuitem* d = Dbus().itemNew();
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_LABEL, PXStringUTF8(title).c_str());
        Dbus().set(d, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
        FillDbusItems(d, menu, 1);
        g_signal_connect(d, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW, G_CALLBACK(DbusAboutToShow),
                         menu);
        Dbus().childAppend(root, d);
        g_object_unref(d);
    }
    return root;
}

// Tells the registrar, and the window's own properties (which KDE's global
// menu reads), where the window's menu bar is.
void RegisterWindow(GtkWidget* window) {
    // Popups, the strip itself and widgets that are not windows are passed over. The realize hook
    // relies on this, since it sees every kind of widget.
    if (!gBar || !gBar->server || !GTK_IS_WINDOW(window) ||
        gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL ||
        window == gBar->strip)
        return;
    // A widget has no GdkWindow until it is realized, and an X11 window id exists only on that
    // backend.
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return;
    guint32 xid = guint32(gdk_x11_window_get_xid(gdk));
    // Sent without waiting and without a callback, so a failed registration goes unnoticed and
    // does not hold up the window.
    g_dbus_connection_call(gBar->bus, kRegistrarName, kRegistrarPath, kRegistrarName,
                           "RegisterWindow", g_variant_new("(uo)", xid, kMenuPath), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    const char* unique = g_dbus_connection_get_unique_name(gBar->bus);
    gdk_property_change(gdk, gdk_atom_intern_static_string("_KDE_NET_WM_APPMENU_SERVICE_NAME"),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(unique), gint(strlen(unique)));
    gdk_property_change(gdk, gdk_atom_intern_static_string("_KDE_NET_WM_APPMENU_OBJECT_PATH"),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(kMenuPath), gint(strlen(kMenuPath)));
}

gboolean WindowRealized(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    // The first signal value is the widget itself. Its own realize handler has already run by the
    // time hooks are called, so its GdkWindow exists.
    RegisterWindow(GTK_WIDGET(g_value_get_object(&values[0])));
    // TRUE keeps the hook installed; FALSE would remove it after the first widget.
    return TRUE;
}

void RegisterAllWindows() {
    GList* windows = gtk_window_list_toplevels();
    // Covers the windows realized before the hook was installed. Those realized later reach
    // RegisterWindow through the hook.
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_realized(GTK_WIDGET(w->data)))
            RegisterWindow(GTK_WIDGET(w->data));
    g_list_free(windows);
}

void HideStrip();

void Export() {
    if (!LoadDbusMenu())
        return; // the strip stays the bar
    // Export may run again, when the menus change or the watch first reports. The server and hook
    // are then kept and only the root is replaced.
    if (!gBar->server)
        gBar->server = Dbus().serverNew(kMenuPath);
    DbusmenuMenuitem* root = NewDbusRoot();
    Dbus().serverSetRoot(gBar->server, root);
    g_object_unref(root);
    if (!gBar->realizeHook) {
        guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
        gBar->realizeHook =
            g_signal_add_emission_hook(realize, 0, WindowRealized, nullptr, nullptr);
    }
    HideStrip();
    RegisterAllWindows();
}

void Unexport() {
    // The hook goes first; each step tests and resets its field, so this does nothing when no menu
    // is exported.
    if (gBar->realizeHook) {
        g_signal_remove_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET),
                                      gBar->realizeHook);
        gBar->realizeHook = 0;
    }
    if (gBar->server) {
        g_object_unref(gBar->server);
        gBar->server = nullptr;
    }
}

void RegistrarAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    gBar->registrarRuns = true;
    Export();
}

void RegistrarVanished(GDBusConnection*, const gchar*, gpointer) {
    gBar->registrarRuns = false;
    // Has to come before the strip is shown, because PXShowMenuStrip leaves the strip alone while
    // a server exists.
    Unexport();
    if (gBar->stripWanted)
        PXShowMenuStrip(true);
}

// Whether the registrar runs now (asked once, so the bar's place is known at
// once rather than when the watch first reports).
bool RegistrarRunsNow(GDBusConnection* bus) {
    // Blocks for at most 2000 ms. An error or a timeout counts as not running, and the watch
    // corrects that later if the name does appear.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kRegistrarName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// ---- The strip ----

// Whether the menu, brought up to date, has no entry to show.
bool ShowsNothing(MenuRef menu) {
    // An empty menu, or one with only hidden items and separators, shows nothing. Disabled items
    // do count as something to show.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); i++) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, i, &attributes);
        if (!(attributes & (kMenuItemAttrHidden | kMenuItemAttrSeparator)))
            return false;
    }
    return true;
}

// The title's menu brought up to date and filled again; a title whose menu
// has nothing to show is disabled, never an empty box.
bool OfferTitle(GtkWidget* title, MenuRef menu) {
    Update(menu);
    const bool offered = !ShowsNothing(menu);
    gtk_widget_set_sensitive(title, offered);
    // The run attached to the title in NewStrip is passed again, so choices from the refilled menu
    // still reach ChooseByResult.
    if (offered)
        PXFillGtkMenu(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)), menu,
                      static_cast<PXMenuRun*>(g_object_get_data(G_OBJECT(title), "px-run")));
    return offered;
}

void RefillStripMenu(GtkMenuItem* item, gpointer data) {
    // Runs as the title is selected. If the update left nothing to show, the whole menu bar is
    // told to close instead of opening an empty menu.
    if (!OfferTitle(GTK_WIDGET(item), static_cast<MenuRef>(data)))
        gtk_menu_shell_cancel(GTK_MENU_SHELL(gtk_widget_get_parent(GTK_WIDGET(item))));
}

void OfferTitles() {
    for (auto& [title, menu] : gBar->titles)
        OfferTitle(title, menu);
}

// Frame extents are in root coordinates and include the window manager's border, so two separate
// toplevels can be compared directly.
bool Overlap(GdkWindow* a, GdkWindow* b) {
    GdkRectangle ra, rb;
    gdk_window_get_frame_extents(a, &ra);
    gdk_window_get_frame_extents(b, &rb);
    return gdk_rectangle_intersect(&ra, &rb, nullptr);
}

// The program's own windows where they meet the strip (its docks at the top
// edge among them) stay above it: each goes just above it.
gboolean StripMapped(GtkWidget* strip, GdkEvent*, gpointer) {
    GdkWindow* own = gtk_widget_get_window(strip);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        GdkWindow* other = gtk_widget_get_window(window);
        // Windows without a GdkWindow or not mapped have no place in the stacking order yet, and
        // popups are left alone.
        if (window != strip && other && gtk_widget_get_mapped(window) &&
            gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_TOPLEVEL &&
            Overlap(own, other))
            gdk_window_restack(other, own, TRUE);
    }
    g_list_free(windows);
    return FALSE;
}

GtkWidget* NewStrip() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kStripTitle);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    // Among ordinary windows, not above them: it shows only while the
    // program is in front, and a dock at the top edge stays above it.
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
    // Keeps the focus in the window the user is working in when the strip appears.
    gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
    gtk_window_stick(GTK_WINDOW(window));
    g_signal_connect(window, "map-event", G_CALLBACK(StripMapped), nullptr);
    GtkWidget* bar = gtk_menu_bar_new();
    for (MenuRef menu : gBar->menus) {
        CFStringRef title = nullptr;
        CopyMenuTitleAsCFString(menu, &title);
        CFRef<CFStringRef> held(title);
        GtkWidget* top = gtk_menu_item_new_with_label(PXStringUTF8(title).c_str());
        PXMenuRun* run = PXNewMenuRun(ChooseByResult);
        gBar->runs.push_back(run);
        GtkWidget* submenu = gtk_menu_new();
        PXFillGtkMenu(submenu, menu, run);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
        // OfferTitle reads the run back under this key. The widget does not own it, so no destroy
        // notifier is given.
        g_object_set_data(G_OBJECT(top), "px-run", run);
        g_signal_connect(top, "select", G_CALLBACK(RefillStripMenu), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
        gBar->titles.emplace_back(top, menu);
    }
    gtk_container_add(GTK_CONTAINER(window), bar);
    return window;
}

// The top of the screen that has the pointer, across its whole width.
void PlaceStrip(GtkWidget* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // Used when no monitor is found: a strip 800 wide at the top left corner. The height is not
    // applied, since -1 below leaves it to the menu bar's natural size.
    GdkRectangle area{0, 0, 800, 24};
    if (monitor)
        gdk_monitor_get_geometry(monitor, &area);
    gtk_widget_set_size_request(window, area.width, -1);
    gtk_window_move(GTK_WINDOW(window), area.x, area.y);
}

void HideStrip() {
    if (gBar && gBar->strip)
        gtk_widget_hide(gBar->strip);
}

void DestroyStrip() {
    // The widgets go first, because they still point to the runs deleted below. The titles are
    // cleared too, as their widgets died with the window.
    if (gBar->strip) {
        gtk_widget_destroy(gBar->strip);
        gBar->strip = nullptr;
    }
    for (PXMenuRun* run : gBar->runs)
        PXDeleteMenuRun(run);
    gBar->runs.clear();
    gBar->titles.clear();
}

} // namespace

OSStatus PXSetMenuBar(const std::vector<MenuRef>& menus, PXMenuBarChoiceProc choose,
                      PXMenuBarUpdateProc update, void* context) {
    if (!PXToolkitInit())
        return unimpErr;
    // An earlier bar is taken down completely first, so only one can exist.
    PXClearMenuBar();
    gBar = new MenuBar;
    for (MenuRef menu : menus) {
        RetainMenu(menu);
        gBar->menus.push_back(menu);
    }
    gBar->choose = choose;
    gBar->update = update;
    gBar->context = context;
    // Without a session bus the strip remains the only form of the bar, and that is not an error.
    gBar->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (gBar->bus) {
        // Asking directly lets the global menu be exported before this call returns; the watch
        // reports only later, from the main loop.
        gBar->registrarRuns = RegistrarRunsNow(gBar->bus);
        if (gBar->registrarRuns)
            Export();
        gBar->watch =
            g_bus_watch_name_on_connection(gBar->bus, kRegistrarName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           RegistrarAppeared, RegistrarVanished, nullptr, nullptr);
    }
    return noErr;
}

void PXClearMenuBar() {
    if (!gBar)
        return;
    // The watch ends first, because its callbacks use gBar without a test.
    if (gBar->watch)
        g_bus_unwatch_name(gBar->watch);
    // Both forms of the bar hold menu references they do not retain, so they are taken down before
    // the menus are released.
    Unexport();
    DestroyStrip();
    if (gBar->bus)
        g_object_unref(gBar->bus);
    for (MenuRef menu : gBar->menus)
        ReleaseMenu(menu);
    delete gBar;
    gBar = nullptr;
}

PXMenuBarPlace PXGetMenuBarPlace() {
    if (!gBar)
        return kPXMenuBarNowhere;
    if (gBar->server)
        return kPXMenuBarGlobalMenu;
    // A strip that exists but is hidden counts as no bar.
    return gBar->strip && gtk_widget_get_visible(gBar->strip) ? kPXMenuBarStrip : kPXMenuBarNowhere;
}

OSStatus PXShowMenuStrip(Boolean show) {
    if (!gBar)
        return paramErr;
    // Noted before the test for the global menu, so that RegistrarVanished can bring the strip
    // back later.
    gBar->stripWanted = show;
    if (gBar->server)
        return noErr; // the global menu shows the bar
    if (!show) {
        HideStrip();
        return noErr;
    }
    // Made on first use and then kept while hidden; PlaceStrip runs at each showing because the
    // pointer may be on another monitor by then.
    if (!gBar->strip)
        gBar->strip = NewStrip();
    PlaceStrip(gBar->strip);
    gtk_widget_show_all(gBar->strip);
    // NewStrip fills the menus without asking for updates, so this brings them up to date and
    // disables titles with nothing to show.
    OfferTitles();
    return noErr;
}

void PXMenuBarChanged() {
    if (!gBar)
        return;
    if (gBar->server)
        Export();
    // The strip is rebuilt, not patched. A hidden one is only destroyed, and the next
    // PXShowMenuStrip makes it anew from the current menus.
    if (gBar->strip) {
        bool shown = gtk_widget_get_visible(gBar->strip);
        DestroyStrip();
        if (shown)
            PXShowMenuStrip(true);
    }
}

std::string PXMenuBarObjectPath() {
    return gBar && gBar->server ? kMenuPath : "";
}
