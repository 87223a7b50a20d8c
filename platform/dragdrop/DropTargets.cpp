#include "platform/dragdrop/DropTargets.h"

#include "platform/dragdrop/DirectSaveProperty.h"

#include "platform/dragdrop/DragSources.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/WindowWidgets.h"

#include <gtk/gtk.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char kStateKey[] = "pelorix-drop-target";

std::string gLastRefusal;

struct DropState {
    WindowRef window = nullptr;
    PXDropHandlers handlers{};
    Point dropPoint{0, 0};
    UInt16 dropModifiers = 0;
    bool dropping = false;
    // While a drag is over the window the handler is called again now and
    // then, so that delays pass while the pointer rests.
    Point lastPoint{0, 0};
    guint holdTimer = 0;
    // What the drag holds, asked for once per drag while it passes.
    GdkDragContext* previewContext = nullptr;
    bool previewAsked = false;
    std::unique_ptr<PXDropData> preview;
    // A drop whose URI list named one address, kept while the drag is asked
    // for that address with its title.
    std::unique_ptr<PXDropData> untitled;
    // A promised file asked of the source at the drop: the folder and the
    // name it was asked to be written under.
    bool awaitingPromise = false;
    std::string promiseFolder, promiseName;
};

DropState* StateOf(WindowRef window) {
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(window));
    return widget ? static_cast<DropState*>(g_object_get_data(G_OBJECT(widget), kStateKey))
                  : nullptr;
}

void ForgetPreview(DropState* state) {
    state->previewContext = nullptr;
    state->previewAsked = false;
    state->preview.reset();
}

constexpr guint kHoldIntervalMillis = 100;

// The program's own slots are taken only from a drag this process started:
// the toolkit knows its source widget only then.
bool FromThisProcess(GdkDragContext* context) {
    return gtk_drag_get_source_widget(context) != nullptr;
}

// The most wanted target the drag offers; GDK_NONE when it offers none.
GdkAtom ChooseTarget(GdkDragContext* context) {
    const bool own = FromThisProcess(context);
    GList* offered = gdk_drag_context_list_targets(context);
    for (const char* name : PXDropTargets()) {
        if (!own && (std::string(name) == kPXSlotsTarget || std::string(name) == kPXLayerTarget))
            continue;
        const GdkAtom atom = gdk_atom_intern_static_string(name);
        if (g_list_find(offered, atom))
            return atom;
    }
    return GDK_NONE;
}

// ---- Promised files (XdndDirectSave) ----------------------------------------

GdkAtom DirectSaveAtom() {
    return gdk_atom_intern_static_string(kPXDirectSaveTarget);
}

// Whether the drag offers a promised file and nothing else the window
// reads, and the window takes promised files.
bool OffersOnlyPromise(GdkDragContext* context, const DropState* state) {
    return state->handlers.promiseTarget && ChooseTarget(context) == GDK_NONE &&
           g_list_find(gdk_drag_context_list_targets(context), DirectSaveAtom());
}

// The name a promised file is offered under is taken only when it is one
// file name: the same rule while the drag passes as at the drop, so that
// the source is never told "yes" to what the drop refuses.
bool TakesOfferedName(GdkDragContext* context, std::string* offered) {
    std::string why;
    *offered = PXReadDirectSaveProperty(context);
    gLastRefusal.clear();
    if (PXIsOneFileName(*offered, &why))
        return true;
    gLastRefusal = "a promised file was refused: " + why;
    return false;
}

// What a promise-only drag holds while it passes: the name it offers, when
// that is taken (the source writes nothing before the drop).
std::unique_ptr<PXDropData> PromisePreview(GdkDragContext* context) {
    auto preview = std::make_unique<PXDropData>();
    preview->promised = true;
    if (!TakesOfferedName(context, &preview->promisedName))
        return nullptr;
    return preview;
}

bool SameFolder(const std::string& a, const std::string& b) {
    char realA[PATH_MAX], realB[PATH_MAX];
    return realpath(a.c_str(), realA) && realpath(b.c_str(), realB) &&
           std::string(realA) == std::string(realB);
}

// The source's answer to the promise: "S" once written; then the file must
// be a plain file in the folder asked for (a source may rename it there).
OSStatus ReadPromiseAnswer(GdkDragContext* context, GtkSelectionData* selection, DropState* state,
                           PXDropData* drop) {
    state->awaitingPromise = false;
    const gint length = gtk_selection_data_get_length(selection);
    const guchar* bytes = gtk_selection_data_get_data(selection);
    if (length < 1 || !bytes || bytes[0] != 'S') {
        drop->refusal = "the source did not write the promised file";
        return paramErr;
    }
    std::string folder, name, why;
    bool trash = false;
    if (!PXReadPromiseLocation(PXReadDirectSaveProperty(context), &folder, &name, &trash, &why)) {
        drop->refusal = why;
        return paramErr;
    }
    if (!SameFolder(folder, state->promiseFolder)) {
        drop->refusal = "the source wrote the promised file outside the folder asked for";
        return paramErr;
    }
    const std::string path = state->promiseFolder + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        drop->refusal = "the promised file is not there";
        return paramErr;
    }
    drop->promised = true;
    drop->promisedName = name;
    drop->files = {path};
    return noErr;
}

// The first motion of a drag asks for its data, so that the handlers can
// see what it holds before the drop.
void AskForPreview(GtkWidget* widget, GdkDragContext* context, GdkAtom target, guint time,
                   DropState* state) {
    if (state->previewContext != context)
        ForgetPreview(state);
    if (state->handlers.wantsPreview && !state->previewAsked && OffersOnlyPromise(context, state)) {
        state->previewContext = context;
        state->previewAsked = true;
        state->preview = PromisePreview(context);
        return;
    }
    if (!state->handlers.wantsPreview || state->previewAsked || target == GDK_NONE)
        return;
    state->previewContext = context;
    state->previewAsked = true;
    gtk_drag_get_data(widget, context, target, time);
}

Point GlobalPoint(GtkWidget* widget, gint x, gint y) {
    gint left = 0, top = 0;
    if (GdkWindow* window = gtk_widget_get_window(widget))
        gdk_window_get_origin(window, &left, &top);
    return Point{SInt16(top + y), SInt16(left + x)};
}

// Where the drag was let go: the pointer, while it is still over the
// window. The last place the drag's source told of lags behind a quick
// release (a source tells a new place only once the last one was
// answered), and the drop belongs where the person let go.
Point ReleasePoint(GtkWidget* widget, gint x, gint y) {
    const Point told = GlobalPoint(widget, x, y), origin = GlobalPoint(widget, 0, 0);
    Point now{};
    GtkAllocation area{};
    gtk_widget_get_allocation(widget, &area);
    if (!PXGetMouseAndModifiers(&now, nullptr) || now.h < origin.h || now.v < origin.v ||
        now.h >= origin.h + area.width || now.v >= origin.v + area.height)
        return told;
    return now;
}

UInt16 DropModifiers() {
    EventModifiers modifiers = 0;
    PXGetMouseAndModifiers(nullptr, &modifiers);
    return UInt16(modifiers & ~(btnState | activeFlag));
}

gboolean HoldTick(gpointer data) {
    auto* state = static_cast<DropState*>(data);
    if (state->handlers.track && !state->dropping)
        state->handlers.track(state->window, state->lastPoint, DropModifiers(),
                              state->handlers.ref);
    return G_SOURCE_CONTINUE;
}

void StopHolding(DropState* state) {
    if (state->holdTimer)
        g_source_remove(state->holdTimer);
    state->holdTimer = 0;
}

GdkDragAction ChooseAction(GdkDragContext* context, const DropState* state) {
    const PXDropAction chosen = state->handlers.action
                                    ? state->handlers.action(state->window, state->handlers.ref)
                                    : kPXDropSuggested;
    switch (chosen) {
    case kPXDropCopy:
        return GDK_ACTION_COPY;
    case kPXDropMove:
        return GDK_ACTION_MOVE;
    case kPXDropLink:
        return GDK_ACTION_LINK;
    case kPXDropSuggested:
        break;
    }
    const GdkDragAction offered = gdk_drag_context_get_actions(context);
    const GdkDragAction suggested = gdk_drag_context_get_suggested_action(context);
    if (suggested)
        return suggested;
    return (offered & GDK_ACTION_COPY) ? GDK_ACTION_COPY : offered;
}

// Reads what the drag handed over into drop; the target it came in.
OSStatus ReadSelection(GdkDragContext* context, GtkSelectionData* selection, PXDropData* drop,
                       std::string* target) {
    const gint length = gtk_selection_data_get_length(selection);
    gchar* name = gdk_atom_name(gtk_selection_data_get_target(selection));
    *target = name ? name : "";
    g_free(name);
    return length < 0 ? paramErr
                      : PXReadDropTarget(*target, gtk_selection_data_get_data(selection),
                                         size_t(length), FromThisProcess(context), drop);
}

// The data asked for while the drag passes: kept when whole (a refused
// offer leaves no preview), and the handler looks again with it.
void KeepPreview(DropState* state, GdkDragContext* context, GtkSelectionData* selection) {
    if (state->previewContext != context || state->preview)
        return;
    auto preview = std::make_unique<PXDropData>();
    std::string target;
    if (ReadSelection(context, selection, preview.get(), &target))
        return;
    state->preview = std::move(preview);
    if (state->handlers.track)
        state->handlers.track(state->window, state->lastPoint, DropModifiers(),
                              state->handlers.ref);
}

gboolean OnMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                  gpointer data) {
    auto* state = static_cast<DropState*>(data);
    const GdkAtom target = ChooseTarget(context);
    std::string offered;
    const bool wanted = target != GDK_NONE ||
                        (OffersOnlyPromise(context, state) && TakesOfferedName(context, &offered));
    AskForPreview(widget, context, target, time, state);
    state->lastPoint = GlobalPoint(widget, x, y);
    const bool taken = wanted && (!state->handlers.track ||
                                  state->handlers.track(state->window, state->lastPoint,
                                                        DropModifiers(), state->handlers.ref));
    if (wanted && !state->holdTimer)
        state->holdTimer = g_timeout_add(kHoldIntervalMillis, HoldTick, state);
    gdk_drag_status(context, taken ? ChooseAction(context, state) : GdkDragAction(0), time);
    return TRUE;
}

void OnLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    auto* state = static_cast<DropState*>(data);
    StopHolding(state);
    if (state->handlers.leave && !state->dropping)
        state->handlers.leave(state->window, state->handlers.ref);
}

// The drop is over: the handlers are told and the source is answered.
void FinishDrop(GdkDragContext* context, DropState* state, bool taken, guint time) {
    state->dropping = false;
    if (state->handlers.leave)
        state->handlers.leave(state->window, state->handlers.ref);
    ForgetPreview(state);
    gtk_drag_finish(context, taken, FALSE, time);
}

// The drop of a promised file: its offered name must be one file name; the
// window's handler chooses the folder and the free name there; the source
// is asked to write the file in that place.
void AskForPromise(GtkWidget* widget, GdkDragContext* context, guint time, DropState* state) {
    std::string offered, why, folder, name;
    OSStatus err = TakesOfferedName(context, &offered) ? noErr : paramErr;
    if (!err)
        err = state->handlers.promiseTarget(state->window, state->dropPoint, state->dropModifiers,
                                            offered, &folder, &name, state->handlers.ref);
    gchar* uri = nullptr;
    if (!err && PXIsOneFileName(name, &why))
        uri = g_filename_to_uri((folder + "/" + name).c_str(), nullptr, nullptr);
    if (!why.empty())
        gLastRefusal = "a promised file was refused: " + why;
    if (!uri) {
        if (!gLastRefusal.empty())
            fprintf(stderr, "Pelorix: %s.\n", gLastRefusal.c_str());
        FinishDrop(context, state, false, time);
        return;
    }
    PXWriteDirectSaveProperty(context, uri);
    g_free(uri);
    state->awaitingPromise = true;
    state->promiseFolder = folder;
    state->promiseName = name;
    gtk_drag_get_data(widget, context, DirectSaveAtom(), time);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                gpointer data) {
    auto* state = static_cast<DropState*>(data);
    const GdkAtom target = ChooseTarget(context);
    const bool promise = target == GDK_NONE && OffersOnlyPromise(context, state);
    if (target == GDK_NONE && !promise)
        return FALSE;
    StopHolding(state);
    state->untitled.reset();
    state->dropPoint = ReleasePoint(widget, x, y);
    state->dropModifiers = DropModifiers();
    state->dropping = true;
    // The toolkit tells of the drag leaving before the drop: the handler
    // looks at the drop's place once more.
    if (state->handlers.track)
        state->handlers.track(state->window, state->dropPoint, state->dropModifiers,
                              state->handlers.ref);
    if (promise)
        AskForPromise(widget, context, time, state);
    else
        gtk_drag_get_data(widget, context, target, time);
    return TRUE;
}

// The first of the targets carrying a title that the drag offers;
// GDK_NONE when it offers none.
GdkAtom TitleTarget(GdkDragContext* context) {
    GList* offered = gdk_drag_context_list_targets(context);
    for (const char* name : PXTitleTargets()) {
        const GdkAtom atom = gdk_atom_intern_static_string(name);
        if (g_list_find(offered, atom))
            return atom;
    }
    return GDK_NONE;
}

// A drop whose URI list named one address asks the drag once more, in the
// browsers' own target, for the title that names the new item; true while
// that answer is awaited. The answer is taken when it names the same
// address, the URI list's read otherwise.
bool AwaitTitle(GtkWidget* widget, GdkDragContext* context, guint time, DropState* state,
                const std::string& target, PXDropData* drop, OSStatus* err) {
    std::string address, titled;
    if (state->untitled) {
        const std::unique_ptr<PXDropData> untitled = std::move(state->untitled);
        PXDroppedAddress(*untitled, &address);
        if (*err || !PXDroppedAddress(*drop, &titled) || titled != address) {
            *drop = std::move(*untitled);
            *err = noErr;
        }
        return false;
    }
    const GdkAtom title = TitleTarget(context);
    if (*err || target != kPXURIListTarget || title == GDK_NONE ||
        !PXDroppedAddress(*drop, &address))
        return false;
    state->untitled = std::make_unique<PXDropData>(std::move(*drop));
    gtk_drag_get_data(widget, context, title, time);
    return true;
}

void OnDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                    GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto* state = static_cast<DropState*>(data);
    if (!state->dropping) {
        KeepPreview(state, context, selection);
        return;
    }
    PXDropData drop;
    std::string target;
    OSStatus err = noErr;
    if (state->awaitingPromise) {
        err = ReadPromiseAnswer(context, selection, state, &drop);
    } else {
        err = ReadSelection(context, selection, &drop, &target);
        if (AwaitTitle(widget, context, time, state, target, &drop, &err))
            return;
    }
    gLastRefusal = drop.refusal;
    if (err && !drop.refusal.empty())
        fprintf(stderr, "Pelorix: a drop was refused: %s.\n", drop.refusal.c_str());
    if (!err && state->handlers.receive)
        err = state->handlers.receive(state->window, drop, state->dropPoint, state->dropModifiers,
                                      state->handlers.ref);
    FinishDrop(context, state, err == noErr, time);
}

std::vector<GtkTargetEntry> TargetEntries() {
    std::vector<GtkTargetEntry> entries;
    for (const char* name : PXDropTargets())
        entries.push_back(GtkTargetEntry{const_cast<gchar*>(name), 0, 0});
    // The toolkit hands over only the answers of targets listed here.
    entries.push_back(GtkTargetEntry{const_cast<gchar*>(kPXDirectSaveTarget), 0, 0});
    return entries;
}

void DeleteState(gpointer data) {
    StopHolding(static_cast<DropState*>(data));
    delete static_cast<DropState*>(data);
}

} // namespace

OSStatus PXInstallDropTarget(WindowRef window, const PXDropHandlers* handlers) {
    if (!handlers)
        return paramErr;
    if (!PXToolkitReady())
        return unimpErr;
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(window));
    if (!widget)
        return paramErr;
    PXRemoveDropTarget(window);
    auto* state = new DropState;
    state->window = window;
    state->handlers = *handlers;
    std::vector<GtkTargetEntry> entries = TargetEntries();
    gtk_drag_dest_set(widget, GtkDestDefaults(0), entries.data(), gint(entries.size()),
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_object_set_data_full(G_OBJECT(widget), kStateKey, state, DeleteState);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(OnMotion), state);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(OnLeave), state);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(OnDrop), state);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDataReceived), state);
    return noErr;
}

OSStatus PXRemoveDropTarget(WindowRef window) {
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(window));
    void* state = widget ? g_object_get_data(G_OBJECT(widget), kStateKey) : nullptr;
    if (!state)
        return paramErr;
    g_signal_handlers_disconnect_by_data(widget, state);
    gtk_drag_dest_unset(widget);
    g_object_set_data(G_OBJECT(widget), kStateKey, nullptr);
    return noErr;
}

const PXDropData* PXDragPreview(WindowRef window) {
    DropState* state = window ? StateOf(window) : nullptr;
    return state ? state->preview.get() : nullptr;
}

const std::string& PXLastDropRefusal() {
    return gLastRefusal;
}
