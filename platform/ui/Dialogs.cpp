// Dialogs and standard alerts as GTK windows, or answered by the test
// responder. A dialog's items are read from its .ui file by our own small
// reader (item kinds, texts, enabled state), so that a responder sees the same
// items without a display; with a display the same file is built by GtkBuilder.
#include "platform/ui/Dialogs.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/DialogItems.h"
#include "platform/ui/EditText.h"

#include "platform/events/Keyboard.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtk/gtk.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct DialogItem {
    DialogItemType type = kUserDialogItem;
    std::string text;    // UTF-8, substituted for static text
    std::string pattern; // a static text before substitution
    bool active = true;
    GtkWidget* widget = nullptr;
};

} // namespace

struct OpaqueDialogPtr {
    bool isAlert = false;
    SInt16 dialogID = 0;
    AlertType alertType = kAlertPlainAlert;
    std::string message, explanation;
    std::string buttons[3]; // alert: default, cancel, other titles ("" = none)
    std::vector<DialogItem> items;
    DialogItemIndex defaultItem = 0;
    DialogItemIndex cancelItem = 0;
    bool escapeLeavesUnanswered = false; // alerts
    PXDialogKeyHandler keyHandler = nullptr;
    GtkBuilder* builder = nullptr;
    GtkWidget* window = nullptr;
    DialogItemIndex hit = 0;
    bool running = false;
    guint lastKey = 0;
    bool modeless = false;
    PXModelessDialogProcs procs = {nullptr, nullptr, nullptr};
};

namespace {

PXAlertResponder gResponder = nullptr;
void* gResponderContext = nullptr;
std::string gParams[4];
std::vector<DialogRef> gDialogs; // made and not disposed, oldest first
bool gModalDialogsCancelled = false;

constexpr size_t kMaxDialogFileSize = size_t(1) << 20;

std::string Substitute(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += gParams[text[i + 1] - '0'];
            i++;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---- Reading the items of a .ui file ----

struct UiReader {
    struct Open {
        std::string cls, id, property;
        bool inProperty = false;
    };
    std::vector<Open> stack;
    std::map<int, DialogItem> items;
    std::map<int, std::string> labels;
    std::map<int, bool> sensitive;
    std::map<int, std::string> classes;
};

int ItemNumber(const std::string& id) {
    if (id.size() < 5 || id.compare(0, 4, "item") != 0 || id.size() > 8)
        return 0;
    int n = 0;
    for (size_t i = 4; i < id.size(); i++) {
        if (id[i] < '0' || id[i] > '9')
            return 0;
        n = n * 10 + (id[i] - '0');
    }
    return n >= 1 && n <= 999 ? n : 0;
}

void UiStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
             gpointer data, GError**) {
    auto* r = static_cast<UiReader*>(data);
    if (strcmp(element, "object") == 0) {
        UiReader::Open o;
        for (int i = 0; names[i]; i++) {
            if (strcmp(names[i], "class") == 0)
                o.cls = values[i];
            else if (strcmp(names[i], "id") == 0)
                o.id = values[i];
        }
        r->stack.push_back(o);
    } else if (strcmp(element, "property") == 0 && !r->stack.empty()) {
        for (int i = 0; names[i]; i++)
            if (strcmp(names[i], "name") == 0)
                r->stack.back().property = values[i];
        r->stack.back().inProperty = true;
    }
}

void UiEnd(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
    auto* r = static_cast<UiReader*>(data);
    if (r->stack.empty())
        return;
    if (strcmp(element, "object") == 0) {
        UiReader::Open o = r->stack.back();
        r->stack.pop_back();
        if (int n = ItemNumber(o.id))
            r->classes[n] = o.cls;
    } else if (strcmp(element, "property") == 0) {
        r->stack.back().inProperty = false;
    }
}

void UiText(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* r = static_cast<UiReader*>(data);
    if (r->stack.empty() || !r->stack.back().inProperty)
        return;
    int n = ItemNumber(r->stack.back().id);
    if (!n)
        return;
    std::string value(text, length);
    if (r->stack.back().property == "label")
        r->labels[n] += value;
    else if (r->stack.back().property == "sensitive")
        r->sensitive[n] = !(value == "False" || value == "false" || value == "0" || value == "no");
}

DialogItemType TypeOfClass(const std::string& cls) {
    if (cls == "GtkButton")
        return kButtonDialogItem;
    if (cls == "GtkCheckButton")
        return kCheckBoxDialogItem;
    if (cls == "GtkLabel")
        return kStaticTextDialogItem;
    if (cls == "GtkEntry")
        return kEditTextDialogItem;
    if (cls == "GtkImage")
        return kIconDialogItem;
    return kUserDialogItem;
}

bool ReadDialogFile(SInt16 id, std::string& bytes) {
    std::string resources = PXGetBundleResourcesPath();
    if (resources.empty())
        return false;
    std::ifstream in(resources + "/Dialogs/" + std::to_string(id) + ".ui", std::ios::binary);
    if (!in)
        return false;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, size_t(in.gcount()));
        if (bytes.size() > kMaxDialogFileSize)
            return false;
    }
    return !bytes.empty();
}

// Items 1..n, numbered without gaps; false for a broken file.
bool ReadItems(const std::string& bytes, std::vector<DialogItem>& items) {
    UiReader reader;
    GMarkupParser parser = {UiStart, UiEnd, UiText, nullptr, nullptr};
    GMarkupParseContext* ctx =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &reader, nullptr);
    bool ok = g_markup_parse_context_parse(ctx, bytes.data(), gssize(bytes.size()), nullptr) &&
              g_markup_parse_context_end_parse(ctx, nullptr);
    g_markup_parse_context_free(ctx);
    if (!ok || reader.classes.empty())
        return false;
    int count = reader.classes.rbegin()->first;
    if (int(reader.classes.size()) != count)
        return false;
    for (int n = 1; n <= count; n++) {
        DialogItem item;
        item.type = TypeOfClass(reader.classes[n]);
        item.text = reader.labels[n];
        if (item.type == kStaticTextDialogItem) {
            item.pattern = item.text;
            item.text = Substitute(item.pattern);
        }
        item.active = reader.sensitive.count(n) ? reader.sensitive[n] : true;
        items.push_back(item);
    }
    return true;
}

// ---- Running a dialog in GTK ----

bool ItemPressable(DialogRef d, DialogItemIndex item) {
    return item >= 1 && size_t(item) <= d->items.size() && d->items[size_t(item) - 1].active &&
           (d->items[size_t(item) - 1].type == kButtonDialogItem ||
            d->items[size_t(item) - 1].type == kCheckBoxDialogItem);
}

// A press: a modal dialog's run ends with it; a modeless dialog's owner
// hears of it at once and may dispose of the dialog, so nothing of d is
// touched afterwards.
void Press(DialogRef d, DialogItemIndex item) {
    if (d->modeless) {
        if (d->procs.itemHit)
            d->procs.itemHit(d, item, d->procs.context);
        return;
    }
    d->hit = item;
}

void OnItemClicked(GtkButton* button, gpointer data) {
    auto* d = static_cast<DialogRef>(data);
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].widget == GTK_WIDGET(button) && d->items[i].active) {
            Press(d, DialogItemIndex(i + 1));
            return;
        }
}

// The key handler's modifier bits (Caps Lock is left out).
UInt32 CarbonModifiers(guint state) {
    UInt32 m = 0;
    if (state & GDK_CONTROL_MASK)
        m |= cmdKey;
    if (state & GDK_SHIFT_MASK)
        m |= shiftKey;
    if (state & GDK_MOD1_MASK)
        m |= optionKey;
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        m |= controlKey;
    return m;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* d = static_cast<DialogRef>(data);
    bool repeat = d->lastKey == event->keyval;
    d->lastKey = event->keyval;
    UInt16 virtualKey = 0;
    if (d->keyHandler && !event->is_modifier &&
        PXVirtualKeyForXKeyCode(event->hardware_keycode, &virtualKey) &&
        d->keyHandler(d, virtualKey, CarbonModifiers(event->state), repeat))
        return TRUE;
    if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
        ItemPressable(d, d->defaultItem)) {
        Press(d, d->defaultItem);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Escape && ItemPressable(d, d->cancelItem)) {
        Press(d, d->cancelItem);
        return TRUE;
    }
    return FALSE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey*, gpointer data) {
    static_cast<DialogRef>(data)->lastKey = 0;
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* d = static_cast<DialogRef>(data);
    if (ItemPressable(d, d->cancelItem))
        Press(d, d->cancelItem);
    else if (d->modeless)
        Press(d, 0);
    return TRUE; // the window stays until the dialog is disposed
}

void OnActiveChanged(GObject* window, GParamSpec*, gpointer data) {
    auto* d = static_cast<DialogRef>(data);
    if (d->procs.activated)
        d->procs.activated(d, gtk_window_is_active(GTK_WINDOW(window)), d->procs.context);
}

void OnDestroy(GtkWidget*, gpointer data) {
    auto* d = static_cast<DialogRef>(data);
    d->window = nullptr;
    for (DialogItem& item : d->items)
        item.widget = nullptr;
}

// A dialog's own look: Dialogs/<id>.css beside its layout, whose rules
// name the dialog's window as #pelorix-dialog-<id>. Read once per dialog.
void ApplyDialogStyle(DialogRef d) {
    static std::set<SInt16> loaded;
    const std::string name = "pelorix-dialog-" + std::to_string(d->dialogID);
    gtk_widget_set_name(d->window, name.c_str());
    if (!loaded.insert(d->dialogID).second)
        return;
    const std::string path =
        PXGetBundleResourcesPath() + "/Dialogs/" + std::to_string(d->dialogID) + ".css";
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_path(provider, path.c_str(), nullptr))
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(d->window),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// A button styled as a link shows the pointing hand while the pointer is
// over it, as links do.
void OnLinkRealized(GtkWidget* button, gpointer) {
    GdkWindow* window = gtk_button_get_event_window(GTK_BUTTON(button));
    GdkCursor* hand =
        window ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer") : nullptr;
    if (hand) {
        gdk_window_set_cursor(window, hand);
        g_object_unref(hand);
    }
}

bool BuildWidgets(DialogRef d, const std::string& bytes) {
    d->builder = gtk_builder_new();
    if (!gtk_builder_add_from_string(d->builder, bytes.data(), bytes.size(), nullptr))
        return false;
    GObject* window = gtk_builder_get_object(d->builder, "dialog");
    if (!window || !GTK_IS_WINDOW(window))
        return false;
    d->window = GTK_WIDGET(window);
    g_object_ref_sink(d->window);
    ApplyDialogStyle(d);
    gtk_window_set_modal(GTK_WINDOW(d->window), TRUE);
    g_signal_connect(d->window, "key-press-event", G_CALLBACK(OnKeyPress), d);
    g_signal_connect(d->window, "key-release-event", G_CALLBACK(OnKeyRelease), d);
    g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDelete), d);
    g_signal_connect(d->window, "destroy", G_CALLBACK(OnDestroy), d);
    for (size_t i = 0; i < d->items.size(); i++) {
        std::string id = "item" + std::to_string(i + 1);
        GObject* obj = gtk_builder_get_object(d->builder, id.c_str());
        if (!obj || !GTK_IS_WIDGET(obj))
            return false;
        DialogItem& item = d->items[i];
        item.widget = GTK_WIDGET(obj);
        if (item.type == kStaticTextDialogItem && GTK_IS_LABEL(obj))
            gtk_label_set_text(GTK_LABEL(obj), item.text.c_str());
        if (GTK_IS_BUTTON(obj))
            g_signal_connect(obj, "clicked", G_CALLBACK(OnItemClicked), d);
        if (GTK_IS_BUTTON(obj) &&
            gtk_style_context_has_class(gtk_widget_get_style_context(item.widget), "link"))
            g_signal_connect_after(obj, "realize", G_CALLBACK(OnLinkRealized), nullptr);
    }
    for (const DialogItem& item : d->items)
        if (item.type == kEditTextDialogItem)
            PXAnnounceEditText(reinterpret_cast<PXEditTextRef>(item.widget));
    return true;
}

void RunWindow(DialogRef d) {
    if (!d->window)
        return;
    gtk_widget_show(d->window);
    gtk_window_present(GTK_WINDOW(d->window));
    d->hit = 0;
    d->running = true;
    while (d->hit == 0 && d->window && !gModalDialogsCancelled)
        g_main_context_iteration(nullptr, TRUE);
    d->running = false;
}

PXAlertRequest DialogRequest(DialogRef d) {
    PXAlertRequest request;
    if (d->isAlert) {
        request.kind = kPXAlertRequest;
        request.alertType = d->alertType;
        request.message = d->message;
        request.explanation = d->explanation;
        request.defaultButton = d->buttons[0];
        request.cancelButton = d->buttons[1];
        request.otherButton = d->buttons[2];
    } else {
        request.kind = kPXDialogRequest;
        request.dialogID = d->dialogID;
        for (const DialogItem& item : d->items)
            request.itemTexts.push_back(item.text);
    }
    request.defaultItem = d->defaultItem;
    request.cancelItem = d->cancelItem;
    return request;
}

// Shows the static texts of a dialog with the current substitutions.
void SubstituteTexts(DialogRef d) {
    for (DialogItem& item : d->items) {
        if (item.type != kStaticTextDialogItem)
            continue;
        item.text = Substitute(item.pattern);
        if (item.widget && GTK_IS_LABEL(item.widget))
            gtk_label_set_text(GTK_LABEL(item.widget), item.text.c_str());
    }
}

DialogRef NewDialogRecord() {
    DialogRef d = new OpaqueDialogPtr;
    gDialogs.push_back(d);
    return d;
}

} // namespace

// ---- Dialogs ----

OSErr GetStdFilterProc(ModalFilterUPP* proc) {
    if (!proc)
        return paramErr;
    *proc = StdFilterProc;
    return noErr;
}

// The toolkit's dialogs handle Return, Escape and redraws themselves, so the
// standard filter leaves every event to them.
Boolean StdFilterProc(DialogRef, EventRecord*, DialogItemIndex*) {
    return false;
}

void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3) {
    ConstStr255Param params[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; i++)
        if (params[i])
            gParams[i] = PXStringUTF8(CFRef<CFStringRef>(CFStringCreateWithPascalString(
                kCFAllocatorDefault, params[i], kCFStringEncodingMacRoman)));
    for (DialogRef d : gDialogs)
        SubstituteTexts(d);
}

DialogRef GetNewDialog(SInt16 dialogID, void*, void*) {
    std::string bytes;
    std::vector<DialogItem> items;
    if (!ReadDialogFile(dialogID, bytes) || !ReadItems(bytes, items))
        return nullptr;
    if (!gResponder && !PXToolkitInit())
        return nullptr;
    DialogRef d = NewDialogRecord();
    d->dialogID = dialogID;
    d->items = std::move(items);
    if (!gResponder && !BuildWidgets(d, bytes)) {
        DisposeDialog(d);
        return nullptr;
    }
    return d;
}

void DisposeDialog(DialogRef d) {
    auto found = std::find(gDialogs.begin(), gDialogs.end(), d);
    if (!d || found == gDialogs.end())
        return;
    gDialogs.erase(found);
    if (d->window) {
        GtkWidget* window = d->window;
        // Its going away is no change of activation for an owner that is done with it.
        g_signal_handlers_disconnect_by_func(window, gpointer(OnActiveChanged), d);
        gtk_widget_destroy(window);
        g_object_unref(window);
    }
    if (d->builder)
        g_object_unref(d->builder);
    delete d;
}

DialogItemIndex CountDITL(DialogRef d) {
    return d ? DialogItemIndex(d->items.size()) : 0;
}

void GetDialogItem(DialogRef d, DialogItemIndex item, DialogItemType* type, Handle* handle,
                   Rect* box) {
    if (type)
        *type = 0;
    if (handle)
        *handle = nullptr;
    if (box)
        *box = Rect{0, 0, 0, 0};
    if (!d || item < 1 || size_t(item) > d->items.size())
        return;
    const DialogItem& it = d->items[size_t(item) - 1];
    if (type)
        *type = DialogItemType(it.type | (it.active ? 0 : kItemDisableBit));
    if (box && it.widget && d->window && gtk_widget_get_realized(it.widget)) {
        int x = 0, y = 0;
        GtkAllocation a;
        gtk_widget_get_allocation(it.widget, &a);
        gtk_widget_translate_coordinates(it.widget, d->window, 0, 0, &x, &y);
        *box = Rect{SInt16(y), SInt16(x), SInt16(y + a.height), SInt16(x + a.width)};
    }
}

void GetDialogItemText(DialogRef d, DialogItemIndex item, Str255 text) {
    text[0] = 0;
    if (!d || item < 1 || size_t(item) > d->items.size())
        return;
    const std::string& utf8 = d->items[size_t(item) - 1].text;
    PXStringGetMacRomanPString(CFRef<CFStringRef>(CFStringCreateWithBytes(
                                   kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.data()),
                                   CFIndex(utf8.size()), kCFStringEncodingUTF8, false)),
                               text);
}

CFStringRef PXCopyDialogItemText(DialogRef d, DialogItemIndex item) {
    if (!d || item < 1 || size_t(item) > d->items.size())
        return nullptr;
    const DialogItem& it = d->items[size_t(item) - 1];
    const std::string text =
        it.widget && GTK_IS_ENTRY(it.widget) ? gtk_entry_get_text(GTK_ENTRY(it.widget)) : it.text;
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                   CFIndex(text.size()), kCFStringEncodingUTF8, false);
}

void PXSetDialogItemText(DialogRef d, DialogItemIndex item, CFStringRef text) {
    if (!d || !text || item < 1 || size_t(item) > d->items.size())
        return;
    DialogItem& it = d->items[size_t(item) - 1];
    it.text = PXStringUTF8(text);
    if (it.widget && GTK_IS_ENTRY(it.widget))
        gtk_entry_set_text(GTK_ENTRY(it.widget), it.text.c_str());
    else if (it.widget && GTK_IS_LABEL(it.widget))
        gtk_label_set_text(GTK_LABEL(it.widget), it.text.c_str());
}

void PXDeactivateDialogItem(DialogRef d, DialogItemIndex item) {
    if (!d || item < 1 || size_t(item) > d->items.size())
        return;
    DialogItem& it = d->items[size_t(item) - 1];
    it.active = false;
    if (it.widget)
        gtk_widget_set_sensitive(it.widget, FALSE);
}

Boolean PXDialogItemIsActive(DialogRef d, DialogItemIndex item) {
    return d && item >= 1 && size_t(item) <= d->items.size() && d->items[size_t(item) - 1].active;
}

OSErr SetDialogDefaultItem(DialogRef d, DialogItemIndex item) {
    if (!d || item < 0 || size_t(item) > d->items.size())
        return paramErr;
    d->defaultItem = item;
    if (item && d->items[size_t(item) - 1].widget &&
        GTK_IS_BUTTON(d->items[size_t(item) - 1].widget)) {
        GtkWidget* w = d->items[size_t(item) - 1].widget;
        gtk_widget_set_can_default(w, TRUE);
        gtk_widget_grab_default(w);
        gtk_style_context_add_class(gtk_widget_get_style_context(w), "suggested-action");
    }
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef d, DialogItemIndex item) {
    if (!d || item < 0 || size_t(item) > d->items.size())
        return paramErr;
    d->cancelItem = item;
    return noErr;
}

OSErr AutoSizeDialog(DialogRef d) {
    if (!d)
        return paramErr;
    if (d->window)
        gtk_window_resize(GTK_WINDOW(d->window), 1, 1); // shrinks to the natural size
    return noErr;
}

void PXPositionDialogAsAlert(DialogRef d, const Rect* onScreenOf) {
    if (!d || !d->window)
        return;
    GdkDisplay* display = gtk_widget_get_display(d->window);
    GdkMonitor* monitor = nullptr;
    if (onScreenOf)
        monitor =
            gdk_display_get_monitor_at_point(display, (onScreenOf->left + onScreenOf->right) / 2,
                                             (onScreenOf->top + onScreenOf->bottom) / 2);
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    Rect screen;
    SetRect(&screen, SInt16(area.x), SInt16(area.y), SInt16(area.x + area.width),
            SInt16(area.y + area.height));
    PXPositionDialogAsAlertIn(d, &screen);
}

void PXPositionDialogAsAlertIn(DialogRef d, const Rect* screen) {
    if (!d || !d->window || !screen)
        return;
    GtkRequisition size;
    gtk_widget_get_preferred_size(d->window, nullptr, &size);
    // The alert position: centred across, a third of the free height down.
    const int width = screen->right - screen->left, height = screen->bottom - screen->top;
    int x = screen->left + (width - size.width) / 2;
    int y = screen->top + std::max(0, (height - size.height) / 3);
    gtk_window_move(GTK_WINDOW(d->window), x, y);
}

OSStatus PXInstallDialogKeyHandler(DialogRef d, PXDialogKeyHandler handler) {
    if (!d)
        return paramErr;
    d->keyHandler = handler;
    return noErr;
}

void PXShowDialog(DialogRef d) {
    if (d && d->window)
        gtk_widget_show(d->window);
}

void ModalDialog(ModalFilterUPP, DialogItemIndex* itemHit) {
    DialogItemIndex hit = 0;
    DialogRef d = PXFrontDialog();
    if (!d || gModalDialogsCancelled) {
        hit = 0;
    } else if (gResponder) {
        hit = gResponder(DialogRequest(d), gResponderContext);
        if (hit < 0 || size_t(hit) > d->items.size())
            hit = 0;
    } else {
        RunWindow(d);
        hit = d->hit;
    }
    if (itemHit)
        *itemHit = hit;
}

DialogRef PXFrontDialog() {
    return gDialogs.empty() ? nullptr : gDialogs.back();
}

// ---- Modeless dialogs ----

namespace {

bool IsLive(DialogRef d) {
    return std::find(gDialogs.begin(), gDialogs.end(), d) != gDialogs.end();
}

// The responder stands in for the user: it presses items until it answers
// 0 or the owner has disposed of the dialog.
void LetResponderPress(DialogRef d) {
    while (IsLive(d)) {
        const DialogItemIndex hit = gResponder(DialogRequest(d), gResponderContext);
        if (hit < 1 || size_t(hit) > d->items.size())
            return;
        Press(d, hit);
    }
}

} // namespace

OSStatus PXShowModelessDialog(DialogRef d, const PXModelessDialogProcs* procs) {
    if (!d || !procs || d->isAlert || d->modeless || !IsLive(d))
        return paramErr;
    d->modeless = true;
    d->procs = *procs;
    if (gResponder) {
        LetResponderPress(d);
        return noErr;
    }
    if (!d->window)
        return paramErr;
    gtk_window_set_modal(GTK_WINDOW(d->window), FALSE);
    g_signal_connect(d->window, "notify::is-active", G_CALLBACK(OnActiveChanged), d);
    gtk_widget_show(d->window);
    gtk_window_present(GTK_WINDOW(d->window));
    return noErr;
}

void PXSelectDialog(DialogRef d) {
    if (d && d->window)
        gtk_window_present(GTK_WINDOW(d->window));
}

Boolean PXDialogIsVisible(DialogRef d) {
    return d && d->window && gtk_widget_get_visible(d->window);
}

Boolean PXDialogIsActive(DialogRef d) {
    return d && d->window && gtk_window_is_active(GTK_WINDOW(d->window));
}

CFStringRef PXCopyDialogTitle(DialogRef d) {
    const char* title = d && d->window ? gtk_window_get_title(GTK_WINDOW(d->window)) : nullptr;
    if (!d)
        return nullptr;
    return CFStringCreateWithCString(nullptr, title ? title : "", kCFStringEncodingUTF8);
}

Boolean PXGetDialogPosition(DialogRef d, Point* topLeft) {
    if (!topLeft || !PXDialogIsVisible(d))
        return false;
    gint x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(d->window), &x, &y);
    *topLeft = Point{SInt16(y), SInt16(x)};
    return true;
}

GtkWidget* PXDialogItemWidget(DialogRef d, DialogItemIndex item) {
    if (!d || !d->window || item < 1 || size_t(item) > d->items.size())
        return nullptr;
    return d->items[size_t(item) - 1].widget;
}

Boolean PXGetDialogBounds(DialogRef d, Rect* bounds) {
    Point topLeft;
    if (!bounds || !PXGetDialogPosition(d, &topLeft))
        return false;
    gint width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
    SetRect(bounds, topLeft.h, topLeft.v, SInt16(topLeft.h + width), SInt16(topLeft.v + height));
    return true;
}

void PXMoveDialog(DialogRef d, Point topLeft) {
    if (d && d->window)
        gtk_window_move(GTK_WINDOW(d->window), topLeft.h, topLeft.v);
}

// ---- Standard alerts ----

void PXSetAlertResponder(PXAlertResponder responder, void* context) {
    gResponder = responder;
    gResponderContext = context;
}

Boolean PXAlertResponderIsSet() {
    return gResponder != nullptr;
}

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
    if (!param || version != kStdCFStringAlertVersionOne)
        return paramErr;
    *param = AlertStdCFStringAlertParamRec{version,
                                           true,
                                           false,
                                           kAlertDefaultOKText,
                                           nullptr,
                                           nullptr,
                                           kAlertStdAlertOKButton,
                                           0,
                                           kWindowDefaultPosition,
                                           0};
    return noErr;
}

namespace {

std::string ButtonTitle(CFStringRef given, const char* usual) {
    if (given == reinterpret_cast<CFStringRef>(intptr_t(-1)))
        return usual;
    return PXStringUTF8(given);
}

DialogItemIndex RunAlertWindow(DialogRef d) {
    static const GtkMessageType kTypes[] = {GTK_MESSAGE_ERROR, GTK_MESSAGE_INFO,
                                            GTK_MESSAGE_WARNING, GTK_MESSAGE_OTHER};
    GtkMessageType type = kTypes[std::clamp<int>(d->alertType, 0, 3)];
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE,
                                               "%s", d->message.c_str());
    if (!d->explanation.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 d->explanation.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Pelorix");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    // Other button on the far side, then cancel, then the default.
    const int order[3] = {2, 1, 0};
    for (int i : order)
        if (!d->buttons[i].empty())
            gtk_dialog_add_button(GTK_DIALOG(dialog), d->buttons[i].c_str(), i + 1);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);
    DialogItemIndex hit = 0;
    for (;;) {
        int response = PXRunToolkitDialog(dialog);
        if (gModalDialogsCancelled)
            break; // the session ends: nobody is left to answer
        if (response >= 1 && response <= 3) {
            hit = DialogItemIndex(response);
            break;
        }
        // Escape and the window's close button come as a deletion.
        if (response == GTK_RESPONSE_DELETE_EVENT && d->cancelItem == kAlertStdAlertCancelButton &&
            !d->buttons[1].empty()) {
            hit = kAlertStdAlertCancelButton; // Escape presses the cancel button
            break;
        }
        if (response == GTK_RESPONSE_DELETE_EVENT && d->escapeLeavesUnanswered)
            break;
        if (response == GTK_RESPONSE_NONE)
            break; // the window went away
    }
    gtk_widget_destroy(dialog);
    return hit;
}

// Ends the toolkit's own modal loop of each modal dialog on screen, ours and
// the file choosers, with a cancel.
void CancelShownModalDialogs() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_window_get_modal(GTK_WINDOW(w->data)) &&
            gtk_widget_get_visible(GTK_WIDGET(w->data)))
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
}

} // namespace

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    if (!outAlert)
        return paramErr;
    *outAlert = nullptr;
    if (!gResponder && !PXToolkitInit())
        return unimpErr; // no display: an alert cannot exist
    AlertStdCFStringAlertParamRec defaults;
    GetStandardAlertDefaultParams(&defaults, kStdCFStringAlertVersionOne);
    if (!param)
        param = &defaults;
    DialogRef d = NewDialogRecord();
    d->isAlert = true;
    d->alertType = alertType;
    d->message = PXStringUTF8(error);
    d->explanation = PXStringUTF8(explanation);
    d->buttons[0] = param->defaultText ? ButtonTitle(param->defaultText, "OK") : "OK";
    d->buttons[1] = ButtonTitle(param->cancelText, "Cancel");
    d->buttons[2] = ButtonTitle(param->otherText, "Don't Save");
    d->defaultItem = kAlertStdAlertOKButton;
    d->cancelItem = param->cancelButton == kAlertStdAlertCancelButton && !d->buttons[1].empty()
                        ? kAlertStdAlertCancelButton
                        : 0;
    d->escapeLeavesUnanswered = (param->flags & kPXStdAlertEscapeLeavesUnanswered) != 0;
    *outAlert = d;
    return noErr;
}

OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP, DialogItemIndex* outItemHit) {
    if (!alert || !alert->isAlert ||
        std::find(gDialogs.begin(), gDialogs.end(), alert) == gDialogs.end())
        return paramErr;
    DialogItemIndex hit = 0;
    if (gModalDialogsCancelled) {
        hit = 0;
    } else if (gResponder) {
        hit = gResponder(DialogRequest(alert), gResponderContext);
        // Only a button the alert has can be pressed.
        if (hit < 1 || hit > 3 || alert->buttons[hit - 1].empty())
            hit = 0;
    } else {
        hit = RunAlertWindow(alert);
    }
    DisposeDialog(alert);
    if (outItemHit)
        *outItemHit = hit;
    return hit ? OSStatus(noErr) : OSStatus(userCanceledErr);
}

int PXRunToolkitDialog(void* dialog) {
    return gModalDialogsCancelled ? int(GTK_RESPONSE_CANCEL) : gtk_dialog_run(GTK_DIALOG(dialog));
}

void PXCancelModalDialogs() {
    gModalDialogsCancelled = true;
    if (PXToolkitReady())
        CancelShownModalDialogs();
}

Boolean PXModalDialogsCancelled() {
    return gModalDialogsCancelled;
}

OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit) {
    // The texts made here live until the alert is done; null and -1 (a
    // button's standard text) pass through.
    std::vector<CFRef<CFStringRef>> made;
    auto toCF = [&made](ConstStr255Param p) -> CFStringRef {
        if (!p || p == reinterpret_cast<ConstStr255Param>(intptr_t(-1)))
            return p ? reinterpret_cast<CFStringRef>(intptr_t(-1)) : nullptr;
        made.emplace_back(
            CFStringCreateWithPascalString(kCFAllocatorDefault, p, kCFStringEncodingMacRoman));
        return made.back();
    };
    AlertStdCFStringAlertParamRec cf;
    GetStandardAlertDefaultParams(&cf, kStdCFStringAlertVersionOne);
    if (param) {
        cf.movable = param->movable;
        cf.defaultText = param->defaultText ? toCF(param->defaultText) : kAlertDefaultOKText;
        cf.cancelText = toCF(param->cancelText);
        cf.otherText = toCF(param->otherText);
        cf.defaultButton = param->defaultButton;
        cf.cancelButton = param->cancelButton;
        cf.position = param->position;
    }
    CFStringRef message = toCF(error), more = toCF(explanation);
    DialogRef alert = nullptr;
    OSStatus err = CreateStandardAlert(alertType, message, more, &cf, &alert);
    DialogItemIndex hit = 0;
    if (err == noErr)
        err = RunStandardAlert(alert, param ? param->filterProc : nullptr, &hit);
    if (outItemHit)
        *outItemHit = hit;
    return OSErr(err);
}

PXEditTextRef PXDialogEditText(DialogRef d, SInt16 item) {
    if (!d || item < 1 || size_t(item) > d->items.size())
        return nullptr;
    GtkWidget* widget = d->items[size_t(item) - 1].widget;
    return widget && GTK_IS_ENTRY(widget) ? reinterpret_cast<PXEditTextRef>(widget) : nullptr;
}
