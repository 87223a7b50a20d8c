// Running a pop-up menu: toolkit menus filled from the menu records (in
// batches for long ones, submenus when first opened), views shown in items,
// alternates by the keys held, and the choice handed back; the same filling
// serves the menu bar's menus and the global menu's pictures of views and
// icons.
#include "platform/menus/MenuRecords.h"
#include "platform/menus/Menus.h"
#include "platform/menus/MenusInternal.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// ---- Showing ------------------------------------------------------------------

namespace {

struct PopUpRun;

// What an item's widget chooses: the menu and the item (from 0), and for an
// entry of a view's part the part (from 1).
struct Choice {
    PopUpRun* run;
    MenuRef menu;
    size_t index;
    UInt16 part;
    bool picked = false; // the view took the pick itself before the menu went
};

// A view shown in the pop-up and the entries showing its parts, redrawn
// when the view asks. The entries' pointers go null with the widgets.
struct ViewRow {
    CFRef<HIViewRef> view;
    std::vector<GtkWidget*> areas;
    GtkWidget* note = nullptr; // the note row's entry
    ControlPartCode notePart = 0;
};

// One group of alternates: the widgets and the modifiers each one wants.
struct AlternateGroup {
    std::vector<std::pair<GtkWidget*, UInt8>> members;
};

struct LazySubmenu {
    PopUpRun* run;
    MenuRef menu;
    GtkWidget* widget;
    int depth;
    bool filled;
};

// The filling of one menu's widgets: where it has got to.
struct MenuFill {
    PopUpRun* run;
    GtkWidget* widget;
    MenuRef menu;
    int depth;
    guint columns; // of the widest view's row of parts, else 1
    bool grid;     // a view's row of parts needs the menu as a grid
    size_t next = 0;
    int row = 0;
    AlternateGroup* group = nullptr;
    guint source = 0; // the loop's batch still to come
};

struct PopUpRun {
    SInt32 chosen = 0;
    bool done = false;
    // A pop-up fills long menus a batch at a time from the loop; a menu
    // bar's menus are filled whole.
    bool batched = false;
    std::function<void(SInt32)> onChoice; // a menu bar acts at once
    std::deque<Choice> choices;
    std::deque<AlternateGroup> groups;
    std::deque<LazySubmenu> lazy;
    std::deque<ViewRow> views;
    std::deque<MenuFill> fills;
    ~PopUpRun();
};

void ClearViews(std::deque<ViewRow>& views) {
    for (ViewRow& row : views) {
        PXSetViewDisplayProc(row.view, nullptr, nullptr);
        HIViewSetVisible(row.view, false);
        for (GtkWidget*& area : row.areas)
            if (area)
                g_object_remove_weak_pointer(G_OBJECT(area), reinterpret_cast<gpointer*>(&area));
        if (row.note)
            g_object_remove_weak_pointer(G_OBJECT(row.note),
                                         reinterpret_cast<gpointer*>(&row.note));
    }
    views.clear();
}

PopUpRun::~PopUpRun() {
    ClearViews(views);
}

// A long pop-up shows first with about a screenful of items (a menu that
// fits on the screen needs no scrolling set up, which costs more than the
// items), the rest following in batches once it is shown, so that a folder
// of hundreds of entries opens as quickly as a short one.
constexpr size_t kItemsShownFirst = 40;
constexpr size_t kItemsPerBatch = 64;

constexpr UInt8 kAlternateModifiers =
    kMenuShiftModifier | kMenuOptionModifier | kMenuControlModifier;

// Shift, option (Alt) and control (Super) as item modifiers.
UInt8 ModifiersOfState(guint state) {
    UInt8 held = 0;
    if (state & GDK_SHIFT_MASK)
        held |= kMenuShiftModifier;
    if (state & GDK_MOD1_MASK)
        held |= kMenuOptionModifier;
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        held |= kMenuControlModifier;
    return held;
}

// The keys an item's command key is typed with, as the toolkit shows them:
// Command (Ctrl) unless the item does without it, and its other modifiers.
GdkModifierType ToolkitMaskOfItemModifiers(UInt8 modifiers) {
    guint mask = (modifiers & kMenuNoCommandModifier) ? 0 : GDK_CONTROL_MASK;
    if (modifiers & kMenuShiftModifier)
        mask |= GDK_SHIFT_MASK;
    if (modifiers & kMenuOptionModifier)
        mask |= GDK_MOD1_MASK;
    if (modifiers & kMenuControlModifier)
        mask |= GDK_SUPER_MASK;
    return GdkModifierType(mask);
}

// The modifier a key press or release itself changes.
UInt8 ModifierOfKey(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return kMenuShiftModifier;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return kMenuOptionModifier;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return kMenuControlModifier;
    default:
        return 0;
    }
}

void ShowAlternates(PopUpRun* run, UInt8 held) {
    for (AlternateGroup& group : run->groups) {
        GtkWidget* shown = group.members.front().first;
        for (auto& [widget, wanted] : group.members)
            if ((wanted & kAlternateModifiers) == held)
                shown = widget;
        for (auto& member : group.members)
            gtk_widget_set_visible(member.first, member.first == shown);
    }
}

gboolean KeyChangesAlternates(GtkWidget*, GdkEventKey* event, gpointer data) {
    UInt8 held = ModifiersOfState(event->state);
    UInt8 key = ModifierOfKey(event->keyval);
    held = event->type == GDK_KEY_PRESS ? UInt8(held | key) : UInt8(held & ~key);
    ShowAlternates(static_cast<PopUpRun*>(data), held);
    return FALSE;
}

// The rectangle of the view's part, in the view.
bool PartBounds(HIViewRef view, UInt16 part, Rect* bounds) {
    RgnHandle region = NewRgn();
    bool found = HIViewCopyPartRegion(view, ControlPartCode(part), region) == noErr;
    if (found)
        GetRegionBounds(region, bounds);
    DisposeRgn(region);
    return found && !EmptyRect(bounds);
}

void Choose(GtkMenuItem*, gpointer data) {
    Choice* c = static_cast<Choice*>(data);
    MenuItemRecord& item = c->menu->items[c->index];
    if (item.view && c->part && !c->picked)
        PXClickMenuViewPart(item.view, c->part);
    c->picked = false;
    c->run->chosen = (SInt32(UInt16(c->menu->id)) << 16) | SInt32(c->index + 1);
    if (c->run->onChoice)
        c->run->onChoice(c->run->chosen);
}

Choice* NewChoice(PopUpRun* run, MenuRef menu, size_t index, UInt16 part) {
    run->choices.push_back(Choice{run, menu, index, part});
    return &run->choices.back();
}

void ConnectChoice(GtkWidget* w, PopUpRun* run, MenuRef menu, size_t index, UInt16 part) {
    g_signal_connect(w, "activate", G_CALLBACK(Choose), NewChoice(run, menu, index, part));
}

struct PartEntry {
    HIViewRef view;
    UInt16 part;
};

// What an entry of a view's part tells the view: its part, the area that
// shows it, and the choice it makes.
struct EntryOf {
    HIViewRef view;
    UInt16 part;
    GtkWidget* area;
    Choice* choice;
};

void TellViewPointer(HIViewRef view, HIPoint where) {
    ApplicationEventRef event = nullptr;
    if (CreateEvent(kEventClassMouse, kEventMouseMoved, 0, &event) != noErr)
        return;
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SendEventToEventTarget(event, GetControlEventTarget(view));
    ReleaseEvent(event);
}

// The point of the view under a point of the screen over the entry, which
// shows the part's region centred in its area: anywhere in the entry is in
// its part.
HIPoint ViewPointOfScreen(const EntryOf* e, double rootX, double rootY) {
    Rect part = {};
    PartBounds(e->view, e->part, &part);
    GtkWidget* top = gtk_widget_get_toplevel(e->area);
    int originX = 0, originY = 0, x = 0, y = 0;
    if (GdkWindow* window = gtk_widget_get_window(top))
        gdk_window_get_origin(window, &originX, &originY);
    gtk_widget_translate_coordinates(top, e->area, int(rootX) - originX, int(rootY) - originY, &x,
                                     &y);
    const double width = part.right - part.left, height = part.bottom - part.top;
    double viewX = x - (gtk_widget_get_allocated_width(e->area) - width) / 2 + part.left;
    double viewY = y - (gtk_widget_get_allocated_height(e->area) - height) / 2 + part.top;
    return CGPointMake(std::clamp(viewX, double(part.left), part.right - 0.5),
                       std::clamp(viewY, double(part.top), part.bottom - 0.5));
}

gboolean PointerOverEntry(GtkWidget*, GdkEventMotion* event, gpointer data) {
    const auto* e = static_cast<const EntryOf*>(data);
    TellViewPointer(e->view, ViewPointOfScreen(e, event->x_root, event->y_root));
    return FALSE;
}

void EntrySelected(GtkMenuItem*, gpointer data) {
    const auto* e = static_cast<const EntryOf*>(data);
    Rect part = {};
    if (PartBounds(e->view, e->part, &part))
        TellViewPointer(
            e->view, CGPointMake((part.left + part.right) / 2.0, (part.top + part.bottom) / 2.0));
}

void EntryDeselected(GtkMenuItem*, gpointer data) {
    TellViewPointer(static_cast<const EntryOf*>(data)->view, CGPointMake(-1, -1));
}

// The view may show the pick while its menu still shows.
void OfferPick(GtkWidget* item, EntryOf* e) {
    if (!gtk_widget_is_sensitive(item))
        return;
    ApplicationEventRef event = nullptr;
    if (CreateEvent(kEventClassControl, kEventControlSimulateHit, 0, &event) != noErr)
        return;
    ControlPartCode part = ControlPartCode(e->part);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    e->choice->picked = SendEventToEventTarget(event, GetControlEventTarget(e->view)) == noErr;
    ReleaseEvent(event);
}

gboolean ReleasedOverEntry(GtkWidget* item, GdkEventButton*, gpointer data) {
    GtkWidget* shell = gtk_widget_get_parent(item);
    if (GTK_IS_MENU_SHELL(shell) && gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell)) == item)
        OfferPick(item, static_cast<EntryOf*>(data));
    return FALSE;
}

// Return, Enter and the space bar choose the selected entry.
void KeyChoosesEntry(GtkMenuShell* shell, gboolean, gpointer) {
    GtkWidget* item = gtk_menu_shell_get_selected_item(shell);
    if (auto* e =
            item ? static_cast<EntryOf*>(g_object_get_data(G_OBJECT(item), "px-entry")) : nullptr)
        OfferPick(item, e);
}

// The entry shows the part's region of the view, centred in it.
gboolean DrawPart(GtkWidget* area, cairo_t* cr, gpointer data) {
    const PartEntry* entry = static_cast<const PartEntry*>(data);
    Rect part;
    if (!PartBounds(entry->view, entry->part, &part))
        return FALSE;
    double width = part.right - part.left, height = part.bottom - part.top;
    cairo_translate(cr, (gtk_widget_get_allocated_width(area) - width) / 2 - part.left,
                    (gtk_widget_get_allocated_height(area) - height) / 2 - part.top);
    cairo_rectangle(cr, part.left, part.top, width, height);
    cairo_clip(cr);
    PXDrawViewWithCairo(entry->view, cr);
    return FALSE;
}

template <typename T> T ViewData(HIViewRef view, UInt16 part, OSType tag, T fallback) {
    T value = fallback;
    GetControlData(view, ControlPartCode(part), tag, sizeof value, &value, nullptr);
    return value;
}

std::string PartName(HIViewRef view, UInt16 part) {
    return PXMenuViewPartName(view, part);
}

void RedrawViewRow(HIViewRef, void* data) {
    ViewRow* shown = static_cast<ViewRow*>(data);
    for (GtkWidget* area : shown->areas)
        if (area)
            gtk_widget_queue_draw(area);
    if (shown->note) {
        gtk_widget_queue_draw(shown->note);
        atk_object_set_name(gtk_widget_get_accessible(shown->note),
                            PartName(shown->view, UInt16(shown->notePart)).c_str());
    }
}

// The row drawn and on the screen before this returns.
void RenderViewRow(HIViewRef view, void* data) {
    RedrawViewRow(view, data);
    ViewRow* shown = static_cast<ViewRow*>(data);
    GdkWindow* window = nullptr;
    for (GtkWidget* area : shown->areas)
        if (area && (window = gtk_widget_get_window(area)))
            break;
    if (!window)
        return;
    // Drawing the window's queued area at once is what the toolkit offers
    // for this outside its frame cycle.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gdk_window_get_display(window));
}

UInt16 PartCount(HIViewRef view) {
    return ViewData<UInt16>(view, 0, kPXMenuViewPartCountTag, 0);
}

// An entry showing the region of part n of the view.
GtkWidget* NewRegionEntry(HIViewRef view, UInt16 n, GtkWidget** area) {
    GtkWidget* w = gtk_menu_item_new();
    *area = gtk_drawing_area_new();
    Rect part = {};
    PartBounds(view, n, &part);
    gtk_widget_set_size_request(*area, part.right - part.left, part.bottom - part.top);
    g_signal_connect_data(
        *area, "draw", G_CALLBACK(DrawPart), new PartEntry{view, n},
        +[](gpointer data, GClosure*) { delete static_cast<PartEntry*>(data); }, GConnectFlags(0));
    gtk_container_add(GTK_CONTAINER(w), *area);
    return w;
}

// The entry of part n of the shown view: the part's region of the view,
// named as the view names it, telling the view where the pointer is over it
// and offering it the pick.
GtkWidget* NewPartEntry(ViewRow& shown, UInt16 n, bool enabled, Choice* choice) {
    GtkWidget* area = nullptr;
    GtkWidget* w = NewRegionEntry(shown.view, n, &area);
    shown.areas[n - 1u] = area;
    g_object_add_weak_pointer(G_OBJECT(area), reinterpret_cast<gpointer*>(&shown.areas[n - 1u]));
    std::string name = PartName(shown.view, n);
    gtk_widget_set_tooltip_text(w, name.c_str());
    atk_object_set_name(gtk_widget_get_accessible(w), name.c_str());
    gtk_widget_set_sensitive(w, enabled);
    auto* e = new EntryOf{shown.view, n, area, choice};
    g_object_set_data_full(
        G_OBJECT(w), "px-entry", e, +[](gpointer data) { delete static_cast<EntryOf*>(data); });
    gtk_widget_add_events(w, GDK_POINTER_MOTION_MASK);
    g_signal_connect(w, "motion-notify-event", G_CALLBACK(PointerOverEntry), e);
    g_signal_connect(w, "select", G_CALLBACK(EntrySelected), e);
    g_signal_connect(w, "deselect", G_CALLBACK(EntryDeselected), e);
    g_signal_connect(w, "button-release-event", G_CALLBACK(ReleasedOverEntry), e);
    return w;
}

// The row of the view's note part, under its parts; nothing chooses it.
int AppendNoteRow(GtkWidget* m, ViewRow& shown, int row, guint columns) {
    shown.notePart = ViewData<ControlPartCode>(shown.view, 0, kPXMenuViewNotePartTag, 0);
    if (shown.notePart <= 0)
        return row;
    GtkWidget* area = nullptr;
    shown.note = NewRegionEntry(shown.view, UInt16(shown.notePart), &area);
    g_object_add_weak_pointer(G_OBJECT(shown.note), reinterpret_cast<gpointer*>(&shown.note));
    gtk_widget_set_sensitive(shown.note, FALSE);
    atk_object_set_name(gtk_widget_get_accessible(shown.note),
                        PartName(shown.view, UInt16(shown.notePart)).c_str());
    gtk_menu_attach(GTK_MENU(m), shown.note, 0, columns, guint(row), guint(row + 1));
    return row + 1;
}

// Shows the item's view as a title row and a row of its parts; the row
// after them is returned.
int AppendViewRow(GtkWidget* m, PopUpRun* run, MenuRef menu, size_t index, int row, guint columns,
                  bool enabled) {
    HIViewRef view = menu->items[index].view;
    PXLayOutMenuView(view, enabled);
    GtkWidget* titleItem = gtk_menu_item_new_with_label(PXMenuViewTitle(view).c_str());
    gtk_widget_set_sensitive(titleItem, FALSE);
    gtk_menu_attach(GTK_MENU(m), titleItem, 0, columns, guint(row), guint(row + 1));
    row++;
    run->views.push_back(ViewRow{CFRef<HIViewRef>::Retain(view), {}});
    ViewRow& shown = run->views.back();
    UInt16 count = PartCount(view);
    shown.areas.assign(count, nullptr); // the weak pointers need places that stay
    for (UInt16 n = 1; n <= count; n++) {
        Choice* choice = NewChoice(run, menu, index, n);
        GtkWidget* w = NewPartEntry(shown, n, enabled, choice);
        g_signal_connect(w, "activate", G_CALLBACK(Choose), choice);
        gtk_menu_attach(GTK_MENU(m), w, guint(n - 1), guint(n), guint(row), guint(row + 1));
    }
    if (!g_object_get_data(G_OBJECT(m), "px-pick-keys")) {
        g_object_set_data(G_OBJECT(m), "px-pick-keys", GINT_TO_POINTER(1));
        g_signal_connect(m, "activate-current", G_CALLBACK(KeyChoosesEntry), nullptr);
    }
    PXSetViewDisplayProc(view, RedrawViewRow, &shown, RenderViewRow);
    return AppendNoteRow(m, shown, row + 1, columns);
}

void FillMenu(GtkWidget* m, MenuRef menu, PopUpRun* run, int depth);
UInt8 HeldModifiers();

void FillLazily(GtkMenuItem*, gpointer data) {
    LazySubmenu* lazy = static_cast<LazySubmenu*>(data);
    if (lazy->filled)
        return;
    lazy->filled = true;
    lazy->menu->opening(lazy->menu, lazy->menu->openingContext);
    FillMenu(lazy->widget, lazy->menu, lazy->run, lazy->depth);
    ShowAlternates(lazy->run, HeldModifiers());
}

// The submenu's showing procedure hears each time its pop-up shows and
// hides; the menu is kept while its pop-up is.
void ConnectShowing(GtkWidget* m, MenuRef submenu) {
    const auto told = +[](GtkWidget* widget, gpointer data) {
        auto* menu = static_cast<MenuRef>(data);
        if (menu->showing)
            menu->showing(menu, gtk_widget_get_visible(widget), menu->showingContext);
    };
    RetainMenu(submenu);
    g_signal_connect_after(m, "show", G_CALLBACK(told), submenu);
    g_signal_connect_data(
        m, "hide", G_CALLBACK(told), submenu,
        +[](gpointer data, GClosure*) { ReleaseMenu(static_cast<MenuRef>(data)); },
        G_CONNECT_AFTER);
}

GtkWidget* NewSubmenu(MenuRef submenu, PopUpRun* run, GtkWidget* parent, int depth) {
    GtkWidget* m = gtk_menu_new();
    g_signal_connect(m, "key-press-event", G_CALLBACK(KeyChangesAlternates), run);
    g_signal_connect(m, "key-release-event", G_CALLBACK(KeyChangesAlternates), run);
    if (submenu->showing)
        ConnectShowing(m, submenu);
    if (submenu->opening) {
        run->lazy.push_back(LazySubmenu{run, submenu, m, depth, false});
        g_signal_connect(parent, "select", G_CALLBACK(FillLazily), &run->lazy.back());
    } else {
        FillMenu(m, submenu, run, depth);
    }
    return m;
}

// One item of a menu, held by a widget that shows it.
struct ItemDrawing {
    MenuRef menu; // retained
    MenuItemIndex item;
};

// The item's icon as an image of the menus' icon size, at the screen's
// scale; null when the icon gives no image.
GtkWidget* NewIconImage(IconRef icon) {
    const int scale = gdk_window_get_scale_factor(gdk_get_default_root_window());
    cairo_surface_t* surface = PXNewMenuIconSurface(icon, scale);
    if (!surface)
        return nullptr;
    GtkWidget* image = gtk_image_new_from_surface(surface);
    cairo_surface_destroy(surface);
    return image;
}

// The item's widget: its text, after its icon when it has one, in a label
// that can show a command key.
// The item's picture in place of its text.
// A picture item shows its picture as it is, never dimmed as the toolkit
// dims the icons of items that cannot be chosen.
void KeepPictureUndimmed(GtkWidget* image) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "image { -gtk-icon-effect: none; opacity: 1; }", -1,
                                        nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(image),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* NewImageItem(MenuRef menu, size_t index) {
    GtkWidget* w = gtk_menu_item_new();
    GtkWidget* image = gtk_image_new_from_surface(PXCGImageGetSurface(menu->items[index].image));
    KeepPictureUndimmed(image);
    gtk_container_add(GTK_CONTAINER(w), image);
    const MenuItemIndex item = MenuItemIndex(index + 1);
    menu->shownImages[item] = image;
    RetainMenu(menu); // while the picture is on the screen
    g_signal_connect_data(
        image, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer data) {
            auto* d = static_cast<ItemDrawing*>(data);
            auto at = d->menu->shownImages.find(d->item);
            if (at != d->menu->shownImages.end() && at->second == gone)
                d->menu->shownImages.erase(at);
        }),
        new ItemDrawing{menu, item},
        +[](gpointer data, GClosure*) {
            auto* d = static_cast<ItemDrawing*>(data);
            ReleaseMenu(d->menu);
            delete d;
        },
        GConnectFlags(0));
    return w;
}

GtkWidget* NewTextItem(const MenuItemRecord& item, GtkAccelLabel** label) {
    std::string text = PXStringUTF8(item.text);
    GtkWidget* w = item.mark ? gtk_check_menu_item_new() : gtk_menu_item_new();
    GtkWidget* l = gtk_accel_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(l), w);
    *label = GTK_ACCEL_LABEL(l);
    GtkWidget* image = item.icon ? NewIconImage(item.icon) : nullptr;
    if (!image) {
        gtk_container_add(GTK_CONTAINER(w), l);
        return w;
    }
    constexpr int kIconSpacing = 6;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kIconSpacing);
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), l, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(w), box);
    return w;
}

// The menu's own drawing behind a custom-drawn item, painted before the
// toolkit draws the item's content over it.

gboolean DrawItemBehind(GtkWidget* w, cairo_t* cr, gpointer data) {
    const auto* d = static_cast<const ItemDrawing*>(data);
    MenuRef menu = d->menu;
    const int width = gtk_widget_get_allocated_width(w),
              height = gtk_widget_get_allocated_height(w);
    if (!menu->itemDraw || width <= 0 || height <= 0)
        return FALSE;
    const int scale = std::max(1, gtk_widget_get_scale_factor(w));
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    CGContextRef c = PXCGContextCreateForSurface(surface, width * scale, height * scale);
    if (c) {
        CGContextScaleCTM(c, scale, scale);
        const bool highlighted = gtk_widget_get_state_flags(w) & GTK_STATE_FLAG_PRELIGHT;
        menu->itemDraw(menu, d->item, c, CGRectMake(0, 0, width, height), highlighted,
                       menu->itemDrawRefCon);
        CGContextRelease(c);
    }
    cairo_surface_flush(surface);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return FALSE;
}

void ConnectItemDrawing(GtkWidget* w, MenuRef menu, size_t index) {
    RetainMenu(menu);
    g_signal_connect_data(
        w, "draw", G_CALLBACK(DrawItemBehind), new ItemDrawing{menu, MenuItemIndex(index + 1)},
        +[](gpointer data, GClosure*) {
            auto* d = static_cast<ItemDrawing*>(data);
            ReleaseMenu(d->menu);
            delete d;
        },
        GConnectFlags(0));
}

GtkWidget* BuildItem(MenuRef menu, size_t index, PopUpRun* run, int depth) {
    const MenuItemRecord& item = menu->items[index];
    if (item.attributes & kMenuItemAttrSeparator)
        return gtk_separator_menu_item_new();
    GtkAccelLabel* label = nullptr;
    GtkWidget* w = item.image ? NewImageItem(menu, index) : NewTextItem(item, &label);
    if (item.mark && label) {
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), TRUE);
        gtk_check_menu_item_set_inconsistent(GTK_CHECK_MENU_ITEM(w), item.mark == '-');
    }
    if (label && item.commandChar > 0x20 && item.commandChar < 0x7F)
        gtk_accel_label_set_accel(label, gdk_unicode_to_keyval(g_unichar_tolower(item.commandChar)),
                                  ToolkitMaskOfItemModifiers(item.modifiers));
    bool enabled = menu->enabled && !(item.attributes & kMenuItemAttrDisabled);
    gtk_widget_set_sensitive(w, enabled);
    if ((item.attributes & kMenuItemAttrCustomDraw) && menu->itemDraw)
        ConnectItemDrawing(w, menu, index);
    if (item.submenu && depth < 16)
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), NewSubmenu(item.submenu, run, w, depth + 1));
    else
        ConnectChoice(w, run, menu, index, 0);
    return w;
}

// Whether the item is an alternate of the one before it.
bool IsAlternate(const MenuItemRecord& item) {
    return (item.attributes & kMenuItemAttrDynamic) &&
           !(item.attributes & kMenuItemAttrNotPreviousAlternate);
}

// Appends the next items of the fill, at most limit of them; true when the
// menu is complete.
bool FillSome(MenuFill* f, size_t limit) {
    MenuRef menu = f->menu;
    for (size_t made = 0; f->next < menu->items.size() && made < limit; f->next++) {
        const size_t i = f->next;
        const MenuItemRecord& item = menu->items[i];
        if (item.attributes & kMenuItemAttrHidden)
            continue;
        made++;
        if (item.view) {
            f->row = AppendViewRow(f->widget, f->run, menu, i, f->row, f->columns,
                                   menu->enabled && !(item.attributes & kMenuItemAttrDisabled));
            f->group = nullptr;
            continue;
        }
        GtkWidget* w = BuildItem(menu, i, f->run, f->depth);
        gtk_widget_show_all(w);
        gtk_widget_set_no_show_all(w, TRUE);
        // A grid is needed only beside a row of a view's parts; plain
        // appending keeps long menus quick to build.
        if (f->grid)
            gtk_menu_attach(GTK_MENU(f->widget), w, 0, f->columns, guint(f->row),
                            guint(f->row + 1));
        else
            gtk_menu_shell_append(GTK_MENU_SHELL(f->widget), w);
        f->row++;
        if (f->group && IsAlternate(item)) {
            f->group->members.emplace_back(w, item.modifiers);
        } else if (item.attributes & kMenuItemAttrDynamic) {
            f->run->groups.push_back(AlternateGroup{{{w, item.modifiers}}});
            f->group = &f->run->groups.back();
        } else {
            f->group = nullptr;
        }
    }
    return f->next >= menu->items.size();
}

gboolean FillNextBatch(gpointer data) {
    auto* f = static_cast<MenuFill*>(data);
    const bool complete = FillSome(f, kItemsPerBatch);
    ShowAlternates(f->run, HeldModifiers());
    if (complete)
        f->source = 0;
    return complete ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void FillMenu(GtkWidget* m, MenuRef menu, PopUpRun* run, int depth) {
    guint columns = 1;
    bool grid = false;
    for (const MenuItemRecord& r : menu->items)
        if (r.view) {
            columns = std::max<guint>(columns, PartCount(r.view));
            grid = true;
        }
    run->fills.push_back(MenuFill{run, m, menu, depth, columns, grid});
    MenuFill* f = &run->fills.back();
    const bool complete = FillSome(f, run->batched ? kItemsShownFirst : menu->items.size());
    gtk_widget_show_all(m);
    // After the menu's drawing, which has the higher priority.
    if (!complete)
        f->source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, FillNextBatch, f, nullptr);
}

// The batches not yet made are not made: the menu has gone.
void StopFilling(PopUpRun* run) {
    for (MenuFill& f : run->fills)
        if (f.source) {
            g_source_remove(f.source);
            f.source = 0;
        }
}

UInt8 HeldModifiers() {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    return ModifiersOfState(keymap ? gdk_keymap_get_modifier_state(keymap) : 0);
}

// The event that opens the menu: the one being handled, else a press of the
// pointer now (a menu opened by a key, a hot key or a script).
const GdkEvent* TriggerEvent() {
    static GdkEvent* made = nullptr;
    if (GdkEvent* current = gtk_get_current_event()) {
        gdk_event_free(current); // a copy: the toolkit takes the event it handles itself
        return nullptr;
    }
    if (!made) {
        made = gdk_event_new(GDK_BUTTON_PRESS);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        gdk_event_set_device(made, gdk_seat_get_pointer(seat));
        made->button.window = GDK_WINDOW(g_object_ref(gdk_get_default_root_window()));
        made->button.time = GDK_CURRENT_TIME;
        made->button.button = 3;
    }
    return made;
}

// The pop-ups being shown, innermost last.
std::vector<std::pair<GtkWidget*, PopUpRun*>> gOpenPopUps;

SInt32 RunPopUp(MenuRef menu, const GdkRectangle& at, GdkGravity rectAnchor,
                GdkGravity menuAnchor) {
    if (!menu || !PXToolkitInit())
        return 0;
    PopUpRun run;
    run.batched = true;
    GtkWidget* m = gtk_menu_new();
    g_object_ref_sink(m);
    g_signal_connect(m, "key-press-event", G_CALLBACK(KeyChangesAlternates), &run);
    g_signal_connect(m, "key-release-event", G_CALLBACK(KeyChangesAlternates), &run);
    FillMenu(m, menu, &run, 0);
    ShowAlternates(&run, HeldModifiers());
    g_signal_connect(m, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer data) {
                         static_cast<PopUpRun*>(data)->done = true;
                     }),
                     &run);
    gtk_menu_popup_at_rect(GTK_MENU(m), gdk_get_default_root_window(), &at, rectAnchor, menuAnchor,
                           TriggerEvent());
    if (!gtk_widget_get_visible(m))
        run.done = true; // the menu could not be shown
    gOpenPopUps.emplace_back(m, &run);
    while (!run.done)
        g_main_context_iteration(nullptr, TRUE);
    gOpenPopUps.pop_back();
    StopFilling(&run);
    // The chosen item's activation follows the menu's deactivation.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    gtk_widget_destroy(m);
    g_object_unref(m);
    return run.chosen;
}

} // namespace

Boolean PXPopUpMenuShown() {
    return !gOpenPopUps.empty();
}

void PXCancelOpenPopUps() {
    // Each menu's own loop ends once it has run its current turn; a menu
    // shown from inside another ends before it, so the list stays in order.
    for (auto& [menu, run] : gOpenPopUps) {
        run->chosen = 0;
        run->done = true;
        gtk_menu_popdown(GTK_MENU(menu));
    }
}

OSStatus PXGetPopUpMenuSize(MenuRef menu, SInt16* outWidth, SInt16* outHeight) {
    if (!menu || !outWidth || !outHeight)
        return paramErr;
    *outWidth = *outHeight = 0;
    if (!PXToolkitInit())
        return noErr;
    // The menu made as a pop-up makes it, all of it, with nothing shown.
    PopUpRun run;
    GtkWidget* m = gtk_menu_new();
    g_object_ref_sink(m);
    FillMenu(m, menu, &run, 0);
    ShowAlternates(&run, HeldModifiers());
    GtkRequisition size = {};
    gtk_widget_show(m); // the menu's own window stays hidden
    gtk_widget_get_preferred_size(gtk_widget_get_toplevel(m), nullptr, &size);
    gtk_widget_destroy(m);
    g_object_unref(m);
    *outWidth = SInt16(std::clamp(size.width, 0, 0x7FFF));
    *outHeight = SInt16(std::clamp(size.height, 0, 0x7FFF));
    return noErr;
}

SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex) {
    return RunPopUp(menu, GdkRectangle{left, top, 1, 1}, GDK_GRAVITY_NORTH_WEST,
                    GDK_GRAVITY_NORTH_WEST);
}

SInt32 PXPopUpMenuBeside(MenuRef menu, const Rect& owner, Boolean sideways, Boolean rightHalf,
                         Boolean lowerHalf) {
    GdkRectangle at = {owner.left, owner.top, std::max(1, owner.right - owner.left),
                       std::max(1, owner.bottom - owner.top)};
    GdkGravity rectAnchor, menuAnchor;
    if (sideways) {
        rectAnchor = rightHalf ? GDK_GRAVITY_NORTH_WEST : GDK_GRAVITY_NORTH_EAST;
        menuAnchor = rightHalf ? GDK_GRAVITY_NORTH_EAST : GDK_GRAVITY_NORTH_WEST;
        if (lowerHalf) {
            rectAnchor = rightHalf ? GDK_GRAVITY_SOUTH_WEST : GDK_GRAVITY_SOUTH_EAST;
            menuAnchor = rightHalf ? GDK_GRAVITY_SOUTH_EAST : GDK_GRAVITY_SOUTH_WEST;
        }
    } else {
        rectAnchor = lowerHalf ? GDK_GRAVITY_NORTH_WEST : GDK_GRAVITY_SOUTH_WEST;
        menuAnchor = lowerHalf ? GDK_GRAVITY_SOUTH_WEST : GDK_GRAVITY_NORTH_WEST;
        if (rightHalf) {
            rectAnchor = lowerHalf ? GDK_GRAVITY_NORTH_EAST : GDK_GRAVITY_SOUTH_EAST;
            menuAnchor = lowerHalf ? GDK_GRAVITY_SOUTH_EAST : GDK_GRAVITY_NORTH_EAST;
        }
    }
    return RunPopUp(menu, at, rectAnchor, menuAnchor);
}

// ---- Views in menus made elsewhere --------------------------------------------

void PXLayOutMenuView(HIViewRef view, bool enabled) {
    Rect best = {};
    GetBestControlRect(view, &best, nullptr);
    HIRect frame = CGRectMake(0, 0, best.right - best.left, best.bottom - best.top);
    HIViewSetFrame(view, &frame);
    PXSetControlEnabled(view, enabled);
    HIViewSetVisible(view, true);
}

std::string PXMenuViewTitle(HIViewRef view) {
    return PXStringUTF8(ViewData<CFStringRef>(view, 0, kPXMenuViewTitleTag, nullptr));
}

UInt16 PXMenuViewPartCount(HIViewRef view) {
    return PartCount(view);
}

std::string PXMenuViewPartName(HIViewRef view, UInt16 part) {
    return PXStringUTF8(ViewData<CFStringRef>(view, part, kPXMenuViewPartNameTag, nullptr));
}

namespace {

// The surface as PNG bytes; the surface is destroyed.
std::vector<UInt8> TakePNG(cairo_surface_t* surface) {
    std::vector<UInt8> png;
    cairo_surface_write_to_png_stream(
        surface,
        +[](void* out, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<UInt8>*>(out);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

} // namespace

std::vector<UInt8> PXMenuViewPartPicture(HIViewRef view, UInt16 part) {
    Rect r = {};
    if (!PartBounds(view, part, &r))
        return {};
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.right - r.left, r.bottom - r.top);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -r.left, -r.top);
    PXDrawViewWithCairo(view, cr);
    cairo_destroy(cr);
    return TakePNG(surface);
}

// ---- Item icons ---------------------------------------------------------------

cairo_surface_t* PXNewMenuIconSurface(IconRef icon, int scale) {
    int side = 0, height = 0;
    if (!gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &side, &height))
        side = 16;
    scale = std::max(1, scale);
    const int pixels = side * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    CGContextRef c = PXCGContextCreateForSurface(surface, pixels, pixels);
    const CGRect rect = CGRectMake(0, 0, pixels, pixels);
    const OSStatus err = c ? PlotIconRefInContext(c, &rect, kAlignAbsoluteCenter, kTransformNone,
                                                  nullptr, kPlotIconRefNormalFlags, icon)
                           : OSStatus(paramErr);
    CGContextRelease(c);
    if (err != noErr) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    cairo_surface_set_device_scale(surface, scale, scale);
    return surface;
}

std::vector<UInt8> PXMenuItemIconPicture(MenuRef menu, MenuItemIndex item) {
    IconRef icon = nullptr;
    GetMenuItemIconRef(menu, item, &icon);
    cairo_surface_t* surface = icon ? PXNewMenuIconSurface(icon, 1) : nullptr;
    return surface ? TakePNG(surface) : std::vector<UInt8>{};
}

void PXClickMenuViewPart(HIViewRef view, UInt16 part) {
    Rect r;
    if (!PartBounds(view, part, &r))
        return;
    HIPoint centre = CGPointMake((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    HIViewClick(view, &centre, 0, nullptr);
}

// ---- Menus of a menu bar --------------------------------------------------------

struct PXMenuRun {
    PopUpRun run;
};

PXMenuRun* PXNewMenuRun(std::function<void(SInt32 chosen)> chosen) {
    auto* r = new PXMenuRun;
    r->run.onChoice = std::move(chosen);
    return r;
}

void PXDeleteMenuRun(PXMenuRun* run) {
    delete run;
}

void PXFillGtkMenu(GtkWidget* gtkMenu, MenuRef menu, PXMenuRun* run) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    for (GList* c = children; c; c = c->next)
        gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    run->run.choices.clear();
    run->run.groups.clear();
    run->run.lazy.clear();
    ClearViews(run->run.views);
    run->run.fills.clear();
    FillMenu(gtkMenu, menu, &run->run, 0);
    ShowAlternates(&run->run, HeldModifiers());
}
