// The list pane on a GtkTreeView in a scrolled window: a GtkListStore of
// one pointer column (the item) that the list's own sort functions order,
// cell data functions that ask the items, and drags read as they arrive.
#include "platform/ui/DataBrowsers.h"
#include "platform/dragdrop/DirectSaveProperty.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/dragdrop/DropData.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/ui/PaneWidgets.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace {

constexpr int kItemColumn = 0;
constexpr int kIconSide = 16;
constexpr int kMinListHeight = 120;

// Characters a key press hands the commander chain.
constexpr UInt8 kBackspaceChar = 8;
constexpr UInt8 kReturnChar = 13;
constexpr UInt8 kEnterChar = 3;

// The store holds the bare pointer and takes no share in the item's life, so an item's row has to
// be gone before the item is deleted.
LDataBrowserItem* ItemOf(GtkTreeModel* model, GtkTreeIter* iter) {
    gpointer item = nullptr;
    gtk_tree_model_get(model, iter, kItemColumn, &item, -1);
    return static_cast<LDataBrowserItem*>(item);
}

GdkAtom Atom(const char* name) {
    // FALSE makes the atom when it does not exist yet, so the result can be compared with a drag's
    // target without being mistaken for GDK_NONE.
    return gdk_atom_intern(name, FALSE);
}

} // namespace

// A column's cells: the list and the property they show.
struct PXBrowserColumnBinding {
    // BuildColumns() makes one binding per column and keeps it in mBindings; cell functions, sort
    // functions and the edit handler point at it, so the destructor frees it only after detaching
    // them.
    LDataBrowser* browser;
    DataBrowserPropertyID property;
};

// The drag over the list: what it holds once read, and whether it would be
// taken.
struct PXBrowserDrag {
    GdkDragContext* context = nullptr; // held while it is the drag known
    // Set once the drag's content is read and judged; until then the motion handler refuses and a
    // drop has to wait.
    bool ready = false;
    bool acceptable = false;
    // What is on screen now, as against acceptable, which is the verdict; ShowVerdict() compares
    // the two.
    bool hilited = false;
    // The drop came before its data did; Judge() then finishes it with the time kept in dropTime.
    bool dropPending = false;
    guint dropTime = 0;
    LDataBrowserDrop drop;
    // The row last pressed in this list: a drag that starts on a row not
    // selected drags that row.
    LDataBrowserItem* pressed = nullptr;

    // The reference held on the context keeps its address from being reused, so comparing pointers
    // is enough to tell one drag from the next. hilited and pressed are left alone: the first
    // describes the screen, and the second is still needed when a row of this list is dragged over
    // the list itself.
    void Reset(GdkDragContext* newContext) {
        if (context)
            g_object_unref(context);
        context = newContext ? GDK_DRAG_CONTEXT(g_object_ref(newContext)) : nullptr;
        ready = acceptable = dropPending = false;
        drop = LDataBrowserDrop();
    }
};

struct PXDataBrowserSignals {
    static LDataBrowser* Of(gpointer pane) {
        // The signals carry the pane's LPane address. Going from void* to LPane and then down lets
        // the compiler adjust the pointer for multiple inheritance; a direct cast from void* to
        // LDataBrowser would not, so whoever connects a handler must pass an LPane pointer.
        return static_cast<LDataBrowser*>(static_cast<LPane*>(pane));
    }

    // What the item of the row shows in the column.
    static void FillCell(gpointer data, GtkTreeModel* model, GtkTreeIter* iter,
                         LDataBrowserCell* cell) {
        // The status is ignored: when the row has no item, or callbacks are off, the cell stays as
        // the caller made it, which is empty.
        auto* binding = static_cast<PXBrowserColumnBinding*>(data);
        if (LDataBrowserItem* item = ItemOf(model, iter))
            binding->browser->GetSetItemData(item, binding->property, *cell, false);
    }

    static void CellText(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer data) {
        LDataBrowserCell cell;
        FillCell(data, model, iter, &cell);
        // One renderer draws every row of the column, so a cell without text must set "" or it
        // would show the text of the row drawn before. The temporary string lives until the call
        // ends, and the renderer copies it.
        g_object_set(renderer, "text", cell.text ? PXStringUTF8(cell.text).c_str() : "", nullptr);
    }

    static void CellIcon(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer data) {
        LDataBrowserCell cell;
        FillCell(data, model, iter, &cell);
        CGImageRef image = cell.icon ? PXIconRefCopyImage(cell.icon, kIconSide) : nullptr;
        // A null surface clears the icon left from the row drawn before. The image is released
        // only after this call, when the renderer holds its own reference to the surface.
        g_object_set(renderer, "surface", image ? PXCGImageGetSurface(image) : nullptr, nullptr);
        if (image)
            CGImageRelease(image);
    }

    // Builds GTK's three-way answer from the list's less-than by asking it both ways round. With
    // the ID order of CompareItems(), IDs 3 and 7 give -1, 7 and 3 give 1, and equal IDs give 0.
    // GTK itself reverses the result for a descending sort.
    static gint Compare(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer data) {
        auto* binding = static_cast<PXBrowserColumnBinding*>(data);
        const LDataBrowserItem* first = ItemOf(model, a);
        const LDataBrowserItem* second = ItemOf(model, b);
        if (!first || !second)
            return 0;
        const LDataBrowser* browser = binding->browser;
        if (browser->CompareItems(first, second, binding->property))
            return -1;
        return browser->CompareItems(second, first, binding->property) ? 1 : 0;
    }

    static void Edited(GtkCellRendererText*, gchar* path, gchar* text, gpointer data) {
        auto* binding = static_cast<PXBrowserColumnBinding*>(data);
        LDataBrowser* browser = binding->browser;
        GtkTreeIter iter;
        GtkTreeModel* model = GTK_TREE_MODEL(browser->mStore);
        // The path is that of the row when the edit ended; if the store has no such row, the edit
        // is dropped.
        if (!gtk_tree_model_get_iter_from_string(model, &iter, path))
            return;
        LDataBrowserItem* item = ItemOf(model, &iter);
        LDataBrowserCell cell;
        cell.text.reset(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
        // The item decides whether to take the new text; any answer but noErr ends here and the
        // cell goes on showing what the item held.
        if (!item || !cell.text ||
            browser->GetSetItemData(item, binding->property, cell, true) != noErr)
            return;
        // The new text may belong elsewhere in the sort order, so the row is set again before
        // anyone is told; iter is not used after this, as the row may have moved.
        browser->UpdateItem(item, item->GetContainer(), binding->property);
        browser->ItemNotification(item, kDataBrowserEditStopped);
    }

    static void SortChanged(GtkTreeSortable* sortable, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        gint column = 0;
        GtkSortType order = GTK_SORT_ASCENDING;
        // GTK answers FALSE when the store is unsorted. The column number is an index into
        // mColumns because BuildColumns() gave each column its own index as sort ID.
        if (!gtk_tree_sortable_get_sort_column_id(sortable, &column, &order) || column < 0 ||
            size_t(column) >= browser->mColumns.size()) {
            browser->mSortProperty = 0;
            return;
        }
        browser->mSortProperty = browser->mColumns[size_t(column)].property;
        browser->mAscending = order == GTK_SORT_ASCENDING;
    }

    static void SelectionChanged(GtkTreeSelection*, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        // The signal does not tell the user's choice from one made by code, so SelectAll() and
        // SetSelection() are broadcast too unless callbacks are off.
        if (browser->mCallbacksEnabled)
            browser->BroadcastMessage(MessageT(kDataBrowserSelectionSetChanged), nullptr);
    }

    static void RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        GtkTreeIter iter;
        // The row's item serves only as a check here: ItemNotification() passes a double click to
        // all the selected items.
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(browser->mStore), &iter, path))
            browser->ItemNotification(ItemOf(GTK_TREE_MODEL(browser->mStore), &iter),
                                      kDataBrowserItemDoubleClicked);
    }

    static gboolean KeyPressed(GtkWidget*, GdkEventKey* key, gpointer pane) {
        UInt8 character = 0;
        switch (key->keyval) {
        // Both delete keys arrive as the backspace character, so the commanders need to know only
        // one character for deleting.
        case GDK_KEY_BackSpace:
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            character = kBackspaceChar;
            break;
        case GDK_KEY_Return:
            character = kReturnChar;
            break;
        case GDK_KEY_KP_Enter:
            character = kEnterChar;
            break;
        default:
            // FALSE leaves arrows, letters and the other keys to the tree view.
            return FALSE;
        }
        EventRecord event{};
        event.what = keyDown;
        // The character is in the low byte and the key code in the next: Return with key code 36
        // (0x24) gives 0x240D. HandleKeyPress() takes the character out again with charCodeMask.
        event.message = character | (UInt32(key->hardware_keycode & 0xFF) << 8);
        return Of(pane)->HandleKeyPress(event);
    }

    static gboolean FocusIn(GtkWidget*, GdkEventFocus*, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        // This test and the one in BeTarget() keep focus and target from setting each other off
        // again when one follows the other.
        if (!browser->IsTarget())
            LCommander::SwitchTarget(browser);
        // FALSE lets the tree view do its own focus handling as well.
        return FALSE;
    }

    // ---- Dragging rows out

    static gboolean Pressed(GtkWidget* view, GdkEventButton* press, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        GtkTreePath* path = nullptr;
        // Cleared first, so that a press on empty space does not leave the row of an earlier press
        // behind.
        browser->mDrag->pressed = nullptr;
        if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), gint(press->x), gint(press->y),
                                           &path, nullptr, nullptr, nullptr))
            return FALSE;
        GtkTreeIter iter;
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(browser->mStore), &iter, path))
            browser->mDrag->pressed = ItemOf(GTK_TREE_MODEL(browser->mStore), &iter);
        gtk_tree_path_free(path);
        // FALSE passes the press on to the tree view, which needs it to select the row and to
        // begin a drag.
        return FALSE;
    }

    static void DragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                            gpointer pane) {
        LDataBrowser* browser = Of(pane);
        std::vector<LDataBrowserItem*> items;
        browser->GetItems(kDataBrowserItemIsSelected, items);
        LDataBrowserItem* pressed = browser->mDrag->pressed;
        // With A and B selected, a drag from A carries both, while one from an unselected C
        // carries C alone.
        if (pressed && std::find(items.begin(), items.end(), pressed) == items.end())
            items.assign(1, pressed);
        std::string text;
        for (LDataBrowserItem* item : items) {
            // The newline goes between texts and not after the last, since ReadRows() would take a
            // closing newline for one more, empty row.
            if (!text.empty())
                text += "\n";
            text += browser->CopyItemDragText(item);
        }
        // Whichever target is asked for gets the same bytes, labelled with that target. The 8 is
        // the bits per unit; the length is passed along, so no closing zero is needed.
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar*>(text.data()), gint(text.size()));
    }

    // ---- Drags over the list

    static void Judge(LDataBrowser* browser, GdkDragContext* context, guint time) {
        // Called once the content is known, whether read at once or received later. It asks the
        // list for its verdict and either shows it or, when the drop has already happened,
        // finishes with the drop's own time.
        PXBrowserDrag& drag = *browser->mDrag;
        drag.ready = true;
        drag.acceptable = browser->DragIsAcceptable(drag.drop);
        if (drag.dropPending)
            return Finish(browser, context, drag.dropTime);
        ShowVerdict(browser, context, time);
    }

    static void ShowVerdict(LDataBrowser* browser, GdkDragContext* context, guint time) {
        PXBrowserDrag& drag = *browser->mDrag;
        // The highlight is touched only when the verdict differs from what is on screen, so that
        // repeated motions do not add it twice.
        if (drag.acceptable && !drag.hilited)
            browser->HiliteDropArea();
        else if (!drag.acceptable && drag.hilited)
            browser->UnhiliteDropArea();
        drag.hilited = drag.acceptable;
        // The destination is set up without GTK's defaults, so the source learns the verdict only
        // from this call; action 0 refuses.
        gdk_drag_status(context, drag.acceptable ? GDK_ACTION_COPY : GdkDragAction(0), time);
    }

    static void Finish(LDataBrowser* browser, GdkDragContext* context, guint time) {
        PXBrowserDrag& drag = *browser->mDrag;
        // The pending mark and the highlight go before ReceiveDrop() runs the list's own code, so
        // that code finds the drag's display already put away.
        drag.dropPending = false;
        if (drag.hilited)
            browser->UnhiliteDropArea();
        drag.hilited = false;
        // A drop judged unacceptable never reaches ReceiveDrop(), but the drag is still finished
        // below, as failed.
        const bool taken = drag.acceptable && browser->ReceiveDrop(drag.drop);
        // The first FALSE tells the source not to delete what it gave: a drop here is a copy.
        gtk_drag_finish(context, taken, FALSE, time);
    }

    // Starts reading a drag that came over the list.
    static void StartReading(LDataBrowser* browser, GtkWidget* widget, GdkDragContext* context,
                             guint time) {
        PXBrowserDrag& drag = *browser->mDrag;
        drag.Reset(context);
        // A row dragged onto its own list is no new row.
        const GdkAtom target = gtk_drag_get_source_widget(context) == GTK_WIDGET(browser->mTreeView)
                                   ? GDK_NONE
                                   : gtk_drag_dest_find_target(widget, context, nullptr);
        // With no target to read, the drag is judged at once on an empty drop, which also covers
        // rows dragged onto their own list.
        if (target == GDK_NONE)
            return Judge(browser, context, time);
        if (target == Atom(kPXDirectSaveTarget)) {
            // Direct save offers a file name in a property of the drag, so it is read here without
            // asking for data. A name that fails the one-file test is not added, and the list
            // judges a drop without promised names.
            const std::string name = PXReadDirectSaveProperty(context);
            std::string why;
            if (PXIsOneFileName(name, &why))
                drag.drop.promisedNames.push_back(name);
            return Judge(browser, context, time);
        }
        // The answer comes to DragDataReceived(); until then the drag is not ready.
        gtk_drag_get_data(widget, context, target, time);
    }

    static gboolean DragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                               gpointer pane) {
        LDataBrowser* browser = Of(pane);
        // A context not seen before starts a reading; later motions of the same drag reuse the
        // stored verdict, so the data is asked for once however far the pointer moves.
        if (browser->mDrag->context != context)
            StartReading(browser, widget, context, time);
        else if (browser->mDrag->ready)
            ShowVerdict(browser, context, time);
        else
            gdk_drag_status(context, GdkDragAction(0), time);
        // TRUE claims the drag for this widget, without which GTK would send it no leave or drop.
        return TRUE;
    }

    static void DragDataReceived(GtkWidget*, GdkDragContext* context, gint, gint,
                                 GtkSelectionData* selection, guint, guint time, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        PXBrowserDrag& drag = *browser->mDrag;
        // Data for a drag that is no longer the current one, or a second answer for one already
        // judged, is dropped.
        if (drag.context != context || drag.ready)
            return;
        gchar* target = gdk_atom_name(gtk_selection_data_get_target(selection));
        gint length = 0;
        const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
        // GTK knows the source widget only when the drag began in this program.
        const bool own = gtk_drag_get_source_widget(context) != nullptr;
        // Row texts count only when they come from this program; from elsewhere the same target
        // leaves the drop empty instead of falling through to the general reader.
        if (bytes && length > 0 && g_strcmp0(target, kPXBrowserRowsTarget) == 0) {
            if (own)
                ReadRows(std::string(reinterpret_cast<const char*>(bytes), size_t(length)),
                         &drag.drop.rows);
        } else if (bytes && length > 0 && target) {
            drag.drop.data = PXDropData();
            // A failed read may have filled in part of the data, so it is replaced with an empty
            // one before judging.
            if (PXReadDropTarget(target, bytes, size_t(length), own, &drag.drop.data) != noErr)
                drag.drop.data = PXDropData();
        }
        g_free(target);
        // Judged even when nothing could be read, because a drop may be waiting for this call to
        // finish it.
        Judge(browser, context, time);
    }

    // Splits at newlines and keeps empty rows: "a", newline, newline, "b" gives three rows, the
    // middle one empty. No more than kPXMaxDroppedItems rows are taken; the rest of the text is
    // ignored.
    static void ReadRows(const std::string& text, std::vector<std::string>* rows) {
        size_t start = 0;
        while (start <= text.size() && rows->size() < kPXMaxDroppedItems) {
            // Without a further newline find() gives npos, which min() turns into the text's
            // length; start then passes the end and the loop stops.
            const size_t end = std::min(text.find('\n', start), text.size());
            rows->push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    static gboolean DragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                             gpointer pane) {
        LDataBrowser* browser = Of(pane);
        PXBrowserDrag& drag = *browser->mDrag;
        // A drop whose drag was never read here is finished as failed, so that the source is not
        // left waiting.
        if (drag.context != context) {
            gtk_drag_finish(context, FALSE, FALSE, time);
            return TRUE;
        }
        if (!drag.ready) {
            // The data is still on its way; Judge() sees the mark when it arrives and finishes the
            // drag then.
            drag.dropPending = true;
            drag.dropTime = time;
            return TRUE;
        }
        Finish(browser, context, time);
        return TRUE;
    }

    // GTK sends a leave just before a drop, so only the highlight goes here. Clearing the context
    // or the content would make DragDrop() refuse what was just judged; keeping them also lets the
    // drag come back without a new reading.
    static void DragLeave(GtkWidget*, GdkDragContext*, guint, gpointer pane) {
        LDataBrowser* browser = Of(pane);
        if (browser->mDrag->hilited)
            browser->UnhiliteDropArea();
        browser->mDrag->hilited = false;
    }
};

// ---- Items ------------------------------------------------------------------

void LDataBrowserItem::Notification(DataBrowserItemNotification message) {
    // A removed item deletes itself, so items must be made with new, and nobody may touch one
    // after passing it this message.
    if (message == kDataBrowserItemRemoved)
        delete this;
}

void LDataBrowserItem::Update(DataBrowserPropertyID property) {
    // An item not yet added to a list has nothing to redraw.
    if (mBrowser)
        mBrowser->UpdateItem(this, mContainer, property);
}

// ---- The list -------------------------------------------------------------

LDataBrowser::LDataBrowser(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
                           DataBrowserPropertyID sortProperty, UInt32 selectionFlags)
    : LControl(id, 0, 0, 0), mColumns(columns), mSortProperty(0), mSelectionFlags(selectionFlags) {
    mDrag = new PXBrowserDrag;
    // A pointer column is neither counted nor freed by GTK; the items are deleted by the list's
    // destructor or by themselves when removed.
    mStore = gtk_list_store_new(1, G_TYPE_POINTER);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(mStore));
    mTreeView = view;
    // GTK's type-ahead search looks for text in the model, and this store has only pointers.
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    // As wide as its columns, and a few rows high at least.
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), kMinListHeight);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    // The scrolled window becomes the pane's widget (mWidget); mTreeView is the view inside it.
    // Frame and drops belong to the first; rows, focus and keys to the second.
    AdoptWidget(scrolled);
    if (AtkObject* accessible = gtk_widget_get_accessible(view))
        atk_object_set_role(accessible, ATK_ROLE_TABLE);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, (selectionFlags & kDataBrowserSelectOnlyOne)
                                               ? GTK_SELECTION_SINGLE
                                               : GTK_SELECTION_MULTIPLE);
    // Must come before SetSortProperty() below: GTK refuses a sort column that has no sort
    // function yet.
    BuildColumns();
    // The same LPane pointer that Of() expects, and by which the destructor finds these handlers
    // again.
    auto* self = static_cast<LPane*>(this);
    using S = PXDataBrowserSignals;
    g_signal_connect(mStore, "sort-column-changed", G_CALLBACK(S::SortChanged), self);
    g_signal_connect(selection, "changed", G_CALLBACK(S::SelectionChanged), self);
    g_signal_connect(view, "row-activated", G_CALLBACK(S::RowActivated), self);
    g_signal_connect(view, "key-press-event", G_CALLBACK(S::KeyPressed), self);
    g_signal_connect(view, "focus-in-event", G_CALLBACK(S::FocusIn), self);
    g_signal_connect(view, "button-press-event", G_CALLBACK(S::Pressed), self);
    g_signal_connect(view, "drag-data-get", G_CALLBACK(S::DragDataGet), self);
    // Drops are taken by the scrolled window, so the frame and the space around the rows count as
    // the list too.
    g_signal_connect(scrolled, "drag-motion", G_CALLBACK(S::DragMotion), self);
    g_signal_connect(scrolled, "drag-data-received", G_CALLBACK(S::DragDataReceived), self);
    g_signal_connect(scrolled, "drag-drop", G_CALLBACK(S::DragDrop), self);
    g_signal_connect(scrolled, "drag-leave", G_CALLBACK(S::DragLeave), self);
    SetSortProperty(sortProperty);
}

LDataBrowser::~LDataBrowser() {
    // The items still listed go with the list, untold.
    mCallbacksEnabled = false;
    auto* self = static_cast<LPane*>(this);
    GtkTreeView* view = GTK_TREE_VIEW(mTreeView);
    // The handlers go first, since taking the model away and clearing the store below would
    // otherwise signal a selection or sort change to a list half destroyed.
    g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    g_signal_handlers_disconnect_matched(gtk_tree_view_get_selection(view), G_SIGNAL_MATCH_DATA, 0,
                                         0, nullptr, nullptr, self);
    g_signal_handlers_disconnect_matched(mStore, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    std::vector<LDataBrowserItem*> items;
    // Collected while the rows still exist; the items are deleted further down, when no row points
    // at them any more.
    GetItems(kDataBrowserItemAnyState, items);
    gtk_tree_view_set_model(view, nullptr);
    // The cells ask the list nothing more once their functions are gone.
    GList* columns = gtk_tree_view_get_columns(view);
    for (GList* c = columns; c; c = c->next) {
        GtkCellLayout* layout = GTK_CELL_LAYOUT(c->data);
        GList* renderers = gtk_cell_layout_get_cells(layout);
        for (GList* r = renderers; r; r = r->next) {
            gtk_cell_layout_set_cell_data_func(layout, GTK_CELL_RENDERER(r->data), nullptr, nullptr,
                                               nullptr);
            // Matched by function, because this handler's data is the column's binding and not the
            // pane. Renderers without the handler are simply not matched.
            g_signal_handlers_disconnect_matched(
                r->data, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                reinterpret_cast<gpointer>(PXDataBrowserSignals::Edited), nullptr);
        }
        // GTK hands over this list but not the renderers in it, so only the list is freed; the
        // same goes for the columns below.
        g_list_free(renderers);
    }
    g_list_free(columns);
    gtk_list_store_clear(GTK_LIST_STORE(mStore));
    // Gives up the reference held since the store was made; the view let go of its own when its
    // model was taken away.
    g_object_unref(mStore);
    for (LDataBrowserItem* item : items)
        delete item;
    // Gives back the context still held, which deleting the struct alone would not do.
    mDrag->Reset(nullptr);
    delete mDrag;
    for (PXBrowserColumnBinding* binding : mBindings)
        delete binding;
}

void LDataBrowser::BuildColumns() {
    GtkTreeView* view = GTK_TREE_VIEW(mTreeView);
    using S = PXDataBrowserSignals;
    // The index i serves as place in mColumns, as sort ID and as the view's column number.
    // SortChanged(), SetSortProperty() and OpenEditSession() rely on the three being equal, so no
    // column may be skipped here.
    for (size_t i = 0; i < mColumns.size(); ++i) {
        const LDataBrowserColumn& description = mColumns[i];
        auto* binding = new PXBrowserColumnBinding{this, description.property};
        mBindings.push_back(binding);
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        gtk_tree_view_column_set_title(column, description.title.c_str());
        gtk_tree_view_column_set_resizable(column, TRUE);
        // A width of 0 or less leaves the sizing to GTK.
        if (description.width > 0) {
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_fixed_width(column, description.width);
        }
        if (description.showsIcon) {
            GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
            // The icon is packed first and does not expand, so it stands before the text, which
            // takes the rest of the width.
            gtk_tree_view_column_pack_start(column, icon, FALSE);
            gtk_tree_view_column_set_cell_data_func(column, icon, S::CellIcon, binding, nullptr);
        }
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(column, text, TRUE);
        gtk_tree_view_column_set_cell_data_func(column, text, S::CellText, binding, nullptr);
        if (description.editable) {
            g_object_set(text, "editable", TRUE, nullptr);
            g_signal_connect(text, "edited", G_CALLBACK(S::Edited), binding);
        }
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(mStore), gint(i), S::Compare, binding,
                                        nullptr);
        // Giving the column a sort ID also makes its header clickable; a click sorts by the
        // function set above and comes back through SortChanged().
        gtk_tree_view_column_set_sort_column_id(column, gint(i));
        gtk_tree_view_append_column(view, column);
    }
}

void LDataBrowser::SetAccessibleName(CFStringRef name) {
    // The name goes to the tree view, which has the focus and the table role, not to the scrolled
    // window around it.
    PXSetWidgetAccessibleName(mTreeView, name);
}

// Looks through the rows from the top, so the time grows with the list's length. iter must point
// at a GtkTreeIter; it is left on the row found, and names no row when the answer is false.
Boolean LDataBrowser::FindRow(const LDataBrowserItem* item, void* iter) const {
    auto* found = static_cast<GtkTreeIter*>(iter);
    GtkTreeModel* model = GTK_TREE_MODEL(mStore);
    for (gboolean more = gtk_tree_model_get_iter_first(model, found); more;
         more = gtk_tree_model_iter_next(model, found))
        if (ItemOf(model, found) == item)
            return true;
    return false;
}

// The list takes the item over and deletes it in the end, so an item must be added to one list and
// only once.
void LDataBrowser::AddItem(LDataBrowserItem* item, DataBrowserItemID container) {
    if (!item)
        return;
    // Set before the row exists, because inserting it can already have the item compared or drawn.
    item->SetBrowser(this, container);
    GtkTreeIter iter;
    // Row and pointer go in together, so no sort function meets the row while it is empty. The
    // first -1 means at the end, from where a sorted store moves the row into place; the last one
    // closes the arguments.
    gtk_list_store_insert_with_values(GTK_LIST_STORE(mStore), &iter, -1, kItemColumn, item, -1);
}

void LDataBrowser::AddItems(const std::vector<LDataBrowserItem*>& items,
                            DataBrowserItemID container) {
    for (LDataBrowserItem* item : items)
        AddItem(item, container);
}

void LDataBrowser::RemoveItem(LDataBrowserItem* item) {
    GtkTreeIter iter;
    if (!item || !FindRow(item, &iter))
        return;
    // The row goes before the item is told, since the item deletes itself on that message and a
    // row left behind would point at freed memory.
    gtk_list_store_remove(GTK_LIST_STORE(mStore), &iter);
    // A later drag would otherwise look up the removed item as the row pressed.
    if (mDrag->pressed == item)
        mDrag->pressed = nullptr;
    ItemNotification(item, kDataBrowserItemRemoved);
}

LDataBrowserItem* LDataBrowser::GetItemAt(UInt32 index) const {
    GtkTreeIter iter;
    // Index 0 is refused first, as index - 1 would wrap round. Rows count in the order shown, so
    // the same index can give another item after a sort.
    if (index == 0 ||
        !gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(mStore), &iter, nullptr, gint(index - 1)))
        return nullptr;
    return ItemOf(GTK_TREE_MODEL(mStore), &iter);
}

// Counts from 0, unlike GetItemAt(): the third row gives 2 here and is GetItemAt(3) there. An item
// not in the list gives -1.
SInt32 LDataBrowser::GetItemRow(const LDataBrowserItem* item) const {
    GtkTreeModel* model = GTK_TREE_MODEL(mStore);
    GtkTreeIter iter;
    SInt32 row = 0;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter), ++row)
        if (ItemOf(model, &iter) == item)
            return row;
    return -1;
}

Boolean LDataBrowser::IsValidIndex(UInt32 index) const {
    return index >= 1 && index <= CountItems(kDataBrowserItemAnyState);
}

void LDataBrowser::NotifySelectedItems(DataBrowserItemNotification message) {
    // The iterator has collected the items beforehand, so one that changes the selection when told
    // does not disturb the round.
    LDataBrowserItemIterator selected(this, kDataBrowserItemIsSelected);
    for (LDataBrowserItem* item = nullptr; selected.Next(item);)
        item->Notification(message);
}

OSStatus LDataBrowser::GetSetItemData(LDataBrowserItem* item, DataBrowserPropertyID property,
                                      LDataBrowserCell& cell, Boolean setValue) {
    // With callbacks off the items are not asked at all, so cells draw empty and edits are
    // refused.
    if (!mCallbacksEnabled || !item)
        return errDataBrowserItemNotFound;
    return item->GetSetItemData(property, cell, setValue);
}

Boolean LDataBrowser::CompareItems(const LDataBrowserItem* item1, const LDataBrowserItem* item2,
                                   DataBrowserPropertyID) const {
    // Must stay a strict less-than: equal IDs answer false both ways, which Compare() reads as
    // equal. The property plays no part, so every column sorts alike here.
    return item1->GetID() < item2->GetID();
}

void LDataBrowser::ItemNotification(LDataBrowserItem* item, DataBrowserItemNotification message) {
    if (!item || !mCallbacksEnabled)
        return;
    // A double click concerns the whole selection, not just the row under the pointer.
    if (message == kDataBrowserItemDoubleClicked)
        NotifySelectedItems(message);
    else
        item->Notification(message);
    // Sent without the item, which may have deleted itself just above.
    BroadcastMessage(MessageT(message), nullptr);
}

UInt32 LDataBrowser::CountItems(DataBrowserItemState state) const {
    // Only the selected state is told apart; any other state counts every row.
    if (state == kDataBrowserItemIsSelected)
        return UInt32(gtk_tree_selection_count_selected_rows(
            gtk_tree_view_get_selection(GTK_TREE_VIEW(mTreeView))));
    return UInt32(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(mStore), nullptr));
}

// Adds to the vector without emptying it, in the order the rows are shown. As in CountItems(), any
// state but selected gives every row.
void LDataBrowser::GetItems(DataBrowserItemState state,
                            std::vector<LDataBrowserItem*>& items) const {
    GtkTreeModel* model = GTK_TREE_MODEL(mStore);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mTreeView));
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter))
        if (state != kDataBrowserItemIsSelected ||
            gtk_tree_selection_iter_is_selected(selection, &iter))
            items.push_back(ItemOf(model, &iter));
}

void LDataBrowser::SelectAll() {
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mTreeView));
    // GTK allows selecting all only in multiple mode; a list of single choice is left as it is.
    if (gtk_tree_selection_get_mode(selection) == GTK_SELECTION_MULTIPLE)
        gtk_tree_selection_select_all(selection);
}

// Items not in the list are passed over. In a list of single choice each selection replaces the
// one before, so the last item found stays. Each step may send its own selection message.
void LDataBrowser::SetSelection(const std::vector<LDataBrowserItem*>& items) {
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mTreeView));
    gtk_tree_selection_unselect_all(selection);
    GtkTreeIter iter;
    for (LDataBrowserItem* item : items)
        if (FindRow(item, &iter))
            gtk_tree_selection_select_iter(selection, &iter);
}

LDataBrowserItem* LDataBrowser::GetSelectionAnchor() const {
    std::vector<LDataBrowserItem*> selected;
    GetItems(kDataBrowserItemIsSelected, selected);
    // The topmost selected row, whichever was clicked first; null when nothing is selected.
    return selected.empty() ? nullptr : selected.front();
}

// The container and the property are not used: the whole row is shown anew whatever changed. An
// item not in the list is ignored.
void LDataBrowser::UpdateItem(LDataBrowserItem* item, DataBrowserItemID, DataBrowserPropertyID) {
    GtkTreeIter iter;
    // Setting the row again shows it anew and sorts it into place.
    if (FindRow(item, &iter))
        gtk_list_store_set(GTK_LIST_STORE(mStore), &iter, kItemColumn, item, -1);
}

void LDataBrowser::RefreshAll() {
    // Drawing asks the items for their data again but sorts nothing; a change that affects the
    // order needs UpdateItem().
    gtk_widget_queue_draw(GTK_WIDGET(mTreeView));
}

void LDataBrowser::SetIncludesFrameAndFocus(Boolean includes) {
    mIncludesFrameAndFocus = includes;
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(mWidget),
                                        includes ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
}

void LDataBrowser::SetSortProperty(DataBrowserPropertyID property, Boolean ascending) {
    // Stays so when the property is 0 or no column shows it, which leaves the rows unsorted.
    gint column = GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID;
    for (size_t i = 0; i < mColumns.size(); ++i)
        if (property != 0 && mColumns[i].property == property)
            column = gint(i);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(mStore), column,
                                         ascending ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    // Reads the order back from the store, so mSortProperty becomes 0 for a property no column
    // has.
    PXDataBrowserSignals::SortChanged(GTK_TREE_SORTABLE(mStore), static_cast<LPane*>(this));
}

Boolean LDataBrowser::OpenEditSession(LDataBrowserItem* item, DataBrowserPropertyID property) {
    GtkTreeIter iter;
    if (!FindRow(item, &iter))
        return false;
    GtkTreeView* view = GTK_TREE_VIEW(mTreeView);
    for (size_t i = 0; i < mColumns.size(); ++i) {
        // The property must be shown by an editable column; otherwise the loop runs out and the
        // answer is false.
        if (mColumns[i].property != property || !mColumns[i].editable)
            continue;
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(mStore), &iter);
        // The focus is taken before the edit begins; taking it afterwards would draw it away from
        // the entry that opens in the cell.
        gtk_widget_grab_focus(GTK_WIDGET(view));
        // The last TRUE starts the edit; what the user types then arrives in Edited().
        gtk_tree_view_set_cursor(view, path, gtk_tree_view_get_column(view, gint(i)), TRUE);
        gtk_tree_path_free(path);
        return true;
    }
    return false;
}

// ---- Commander ------------------------------------------------------------

Boolean LDataBrowser::HandleKeyPress(const EventRecord& keyEvent) {
    const UInt8 character = UInt8(keyEvent.message & charCodeMask);
    // Only deleting and the two enter keys go up the chain of commanders. False for the rest makes
    // KeyPressed() leave the key to the tree view.
    if (character == kBackspaceChar || character == kReturnChar || character == kEnterChar)
        return LCommander::HandleKeyPress(keyEvent);
    // Other keys are the tree view's own.
    return false;
}

void LDataBrowser::FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark,
                                     UInt16& mark, Str255 name) {
    if (command == cmd_SelectAll) {
        // The same condition that set the selection mode, so the command is offered just where
        // SelectAll() does something.
        enabled = (mSelectionFlags & kDataBrowserSelectOnlyOne) == 0;
        usesMark = false;
        return;
    }
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
}

Boolean LDataBrowser::ObeyCommand(CommandT command, void* param) {
    if (command == cmd_SelectAll) {
        SelectAll();
        return true;
    }
    // Answered true with nothing done, and not passed up the chain.
    if (command == msg_TabSelect)
        return true;
    return LCommander::ObeyCommand(command, param);
}

void LDataBrowser::BeTarget() {
    // When the focus came first, through FocusIn(), the view has it already and is not asked to
    // take it again.
    if (!gtk_widget_has_focus(GTK_WIDGET(mTreeView)))
        gtk_widget_grab_focus(GTK_WIDGET(mTreeView));
}

void LDataBrowser::FinishCreateSelf() {
    // The list's commands go up through the window (or panel) holding it.
    for (LView* view = GetSuperView(); view; view = view->GetSuperView())
        if (auto* commander = dynamic_cast<LCommander*>(view)) {
            // The nearest commander wins, so the search ends at the first one found on the way up.
            SetSuperCommander(commander);
            break;
        }
}

// ---- Dragging ---------------------------------------------------------------

void LDataBrowser::SetDragsOut(Boolean dragsOut) {
    GtkTreeView* view = GTK_TREE_VIEW(mTreeView);
    if (!dragsOut) {
        gtk_tree_view_unset_rows_drag_source(view);
        return;
    }
    // The row target stays within this program, which DragDataReceived() also checks; other
    // programs are offered the same text as plain UTF-8.
    const GtkTargetEntry targets[] = {
        {const_cast<gchar*>(kPXBrowserRowsTarget), GTK_TARGET_SAME_APP, 0},
        {const_cast<gchar*>(kPXUTF8TextTarget), 0, 0},
        {const_cast<gchar*>(kPXUTF8StringTarget), 0, 0}};
    gtk_tree_view_enable_model_drag_source(view, GDK_BUTTON1_MASK, targets, G_N_ELEMENTS(targets),
                                           GDK_ACTION_COPY);
}

void LDataBrowser::SetDropTargets(const std::vector<std::string>& targets) {
    mDropTargets = targets;
    GtkWidget* widget = GTK_WIDGET(mWidget);
    if (targets.empty()) {
        gtk_drag_dest_unset(widget);
        return;
    }
    // No defaults: motion, highlight and drop are answered by the handlers here, as the verdict
    // depends on the content. The targets follow in a list of their own.
    gtk_drag_dest_set(widget, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    // The order counts: GTK picks the first target in this list that the drag offers, so the
    // preferred ones come first.
    for (const std::string& target : mDropTargets)
        gtk_target_list_add(list, Atom(target.c_str()), 0, 0);
    gtk_drag_dest_set_target_list(widget, list);
    // The widget holds its own reference to the list by now.
    gtk_target_list_unref(list);
}

std::string LDataBrowser::CopyItemDragText(LDataBrowserItem* item) {
    LDataBrowserCell cell;
    // The first column's text stands for the item. Without columns, without an answer or without
    // text the result is "", and the item adds nothing to the drag.
    if (mColumns.empty() || GetSetItemData(item, mColumns.front().property, cell, false) != noErr ||
        !cell.text)
        return std::string();
    return PXStringUTF8(cell.text);
}

void LDataBrowser::HiliteDropArea() {
    gtk_drag_highlight(GTK_WIDGET(mWidget));
}

void LDataBrowser::UnhiliteDropArea() {
    gtk_drag_unhighlight(GTK_WIDGET(mWidget));
}

// ---- The iterator -----------------------------------------------------------

LDataBrowserItemIterator::LDataBrowserItemIterator(const LDataBrowser* browser,
                                                   DataBrowserItemState state) {
    // Collects the items once, so rows added later are not met. Without a browser the iterator is
    // empty.
    if (browser)
        browser->GetItems(state, mItems);
}

Boolean LDataBrowserItemIterator::Next(LDataBrowserItem*& item) {
    // At the end item keeps its last value, so callers must go by the answer and not look for
    // null.
    if (mIndex >= mItems.size())
        return false;
    item = mItems[mIndex++];
    return true;
}
