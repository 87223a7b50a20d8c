/*
 * Wraps two GTK widgets as panes: a styled text view and a picture with a selection rectangle.
 * Signal handlers pass GTK's events to the pane given as their data, and the pane broadcasts
 * messages to its listeners. Text styles travel as tags: SetTextObject makes one for each styled
 * run, TextInserted extends them over new text, and ApplyStyleRunsTo writes them back to a text
 * object. In the picture, mouse events and a scrolling timer both end in Track, which alone works
 * out the dragged selection.
 */
#include "platform/ui/ClippingPanes.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/menus/Menus.h"
#include "platform/ui/PaneWidgets.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The panes' least size, which leaves the viewer's standard content size
// (512 by 342) room for its lines and buttons.
constexpr int kClippingPaneWidth = 320;
constexpr int kClippingPaneHeight = 160;

void OnClippingTextChanged(GtkTextBuffer*, gpointer pane) {
    static_cast<CMLTEPane*>(pane)->UserChangedText();
}

void OnClippingTextInserted(GtkTextBuffer*, GtkTextIter* end, gchar* text, gint bytes,
                            gpointer pane) {
    // GTK counts bytes but the pane steps in characters: an accented letter of two bytes is one
    // character.
    static_cast<CMLTEPane*>(pane)->TextInserted(end, g_utf8_strlen(text, bytes));
}

constexpr const char* kStyleKey = "px-style";
// A Fixed has 16 fractional bits, so a size of 786432 is 12 points.
constexpr double kFixedOne = 65536.0;

// Whether the style has the face (a Boolean attribute) on.
bool StyleHas(ATSUStyle style, ATSUAttributeTag face) {
    Boolean on = false;
    return ATSUGetAttribute(style, face, sizeof on, &on, nullptr) == noErr && on;
}

// A tag showing the style, which it keeps (a copy).
GtkTextTag* NewStyleTag(ATSUStyle style) {
    // An attribute that can't be read is left unset on the tag, so the view's own look shows
    // through.
    GtkTextTag* tag = gtk_text_tag_new(nullptr);
    ATSUFontID font = 0;
    if (ATSUGetAttribute(style, kATSUFontTag, sizeof font, &font, nullptr) == noErr) {
        Str255 name;
        GetFontName(SInt16(font), name);
        // The name is a Pascal string: its length is in the first byte and no null ends it, so the
        // length is passed along.
        if (name[0])
            g_object_set(tag, "family",
                         std::string(reinterpret_cast<const char*>(name + 1), name[0]).c_str(),
                         nullptr);
    }
    Fixed size = 0;
    if (ATSUGetAttribute(style, kATSUSizeTag, sizeof size, &size, nullptr) == noErr && size > 0)
        g_object_set(tag, "size-points", size / kFixedOne, nullptr);
    ATSURGBAlphaColor colour{};
    if (ATSUGetAttribute(style, kATSURGBAlphaColorTag, sizeof colour, &colour, nullptr) == noErr) {
        const GdkRGBA rgba = {colour.red, colour.green, colour.blue, colour.alpha};
        g_object_set(tag, "foreground-rgba", &rgba, nullptr);
    }
    if (StyleHas(style, kATSUQDBoldfaceTag))
        g_object_set(tag, "weight", PANGO_WEIGHT_BOLD, nullptr);
    if (StyleHas(style, kATSUQDItalicTag))
        g_object_set(tag, "style", PANGO_STYLE_ITALIC, nullptr);
    if (StyleHas(style, kATSUQDUnderlineTag))
        g_object_set(tag, "underline", PANGO_UNDERLINE_SINGLE, nullptr);
    // The tag now owns the style and disposes it when it is itself destroyed. ApplyStyleRunsTo
    // borrows the style through this key, so it must not be disposed anywhere else.
    g_object_set_data_full(G_OBJECT(tag), kStyleKey, style,
                           [](gpointer kept) { ATSUDisposeStyle(static_cast<ATSUStyle>(kept)); });
    return tag;
}

// The UTF-16 offset of each character of the text, and of its end.
std::vector<TXNOffset> UTF16Offsets(const char* text) {
    // Indexed by character, with one entry more than there are characters. For a letter, a
    // character above 0xFFFF and another letter the result is 0, 1, 3, 4.
    std::vector<TXNOffset> offsets{0};
    for (const char* p = text; *p; p = g_utf8_next_char(p))
        offsets.push_back(offsets.back() + (g_utf8_get_char(p) > 0xFFFF ? 2 : 1));
    return offsets;
}

void OnClippingUserAction(GtkTextBuffer*, gpointer pane) {
    static_cast<CMLTEPane*>(pane)->UserEditBegins();
}

gboolean OnClippingTextKey(GtkWidget*, GdkEventKey* event, gpointer pane) {
    // TRUE stops the key here, before the text view acts on it.
    return static_cast<CMLTEPane*>(pane)->KeyTyped(event->state) ? TRUE : FALSE;
}

std::string ClippingUTF8(CFStringRef text) {
    if (!text)
        return std::string();
    const CFIndex length = CFStringGetLength(text);
    CFIndex bytes = 0;
    // The first call only measures; the second fills a string of exactly that size.
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0,
                     &bytes);
    std::string out(size_t(bytes), '\0');
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(out.data()), bytes, nullptr);
    return out;
}

GtkWidget* NewClippingScroller(GtkWidget* inside) {
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_container_add(GTK_CONTAINER(scroller), inside);
    gtk_widget_show(inside);
    return scroller;
}

} // namespace

CMLTEPane::CMLTEPane(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    for (auto set : {gtk_text_view_set_left_margin, gtk_text_view_set_right_margin,
                     gtk_text_view_set_top_margin, gtk_text_view_set_bottom_margin})
        set(GTK_TEXT_VIEW(view), 4);
    mView = view;
    mBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    g_signal_connect(mBuffer, "changed", G_CALLBACK(OnClippingTextChanged), this);
    g_signal_connect(mBuffer, "begin-user-action", G_CALLBACK(OnClippingUserAction), this);
    // Connected after GTK's own handler, when the text is already in the buffer and the iterator
    // stands at its end, as TextInserted expects.
    g_signal_connect_after(mBuffer, "insert-text", G_CALLBACK(OnClippingTextInserted), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnClippingTextKey), this);
    GtkWidget* scroller = NewClippingScroller(view);
    gtk_widget_set_size_request(scroller, kClippingPaneWidth, kClippingPaneHeight);
    AdoptWidget(scroller);
    SetEditable(false);
}

CMLTEPane::~CMLTEPane() {
    RemoveStyleTags();
    // The handlers carry this pane as their data, so they must be gone before it is, in case the
    // widgets live longer.
    g_signal_handlers_disconnect_matched(mBuffer, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         this);
    g_signal_handlers_disconnect_matched(mView, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
}

CFStringRef CMLTEPane::CopyCFText() const {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(mBuffer), &start, &end);
    gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(mBuffer), &start, &end, FALSE);
    // The string is a new one, which the caller must release.
    CFStringRef out = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
    g_free(text);
    return out;
}

void CMLTEPane::SetCFText(CFStringRef text) {
    const std::string bytes = ClippingUTF8(text);
    // While this is set, the buffer's signals are taken as the program's own work: no change is
    // broadcast, no undo text is kept and no tags are spread.
    mSettingText = true;
    RemoveStyleTags();
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(mBuffer), bytes.c_str(), gint(bytes.size()));
    mSettingText = false;
    // The kept undo text belongs to the old contents and must not come back into the new ones.
    ClearUndo();
}

void CMLTEPane::RemoveStyleTags() {
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(GTK_TEXT_BUFFER(mBuffer));
    // The tag table holds the reference that keeps each tag alive; mStyleTags has bare pointers.
    // Removal takes the tag off the text and frees it with its style, so the list must be emptied
    // right after.
    for (void* tag : mStyleTags)
        gtk_text_tag_table_remove(table, GTK_TEXT_TAG(tag));
    mStyleTags.clear();
}

void CMLTEPane::SetTextObject(TXNObject object) {
    CFRef<CFStringRef> text(TXNCopyText(object));
    // The plain text goes in first, so it is shown even when the runs can't be read. This also
    // removes the tags of the previous object.
    SetCFText(text);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    const std::string bytes = ClippingUTF8(text);
    const std::vector<TXNOffset> offsets = UTF16Offsets(bytes.c_str());
    // A run's UTF-16 offset as a character offset of the buffer.
    const auto character = [&](TXNOffset offset) {
        // With offsets 0, 1, 3, 4, a run starting at 3 starts at character 2. An offset of 2, in
        // the middle of a surrogate pair, also moves up to character 2.
        return gint(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    };
    ItemCount count = 0;
    if (TXNCountRunsInRange(object, kTXNStartOffset, kTXNEndOffset, &count) != noErr)
        return;
    for (ItemCount i = 0; i < count; ++i) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        attribute.size = sizeof(ATSUStyle);
        TXNTypeRunAttributes type = 0;
        TXNOffset start = 0, end = 0;
        // A run without a readable style is skipped and keeps the view's default look.
        if (TXNGetIndexedRunInfoFromRange(object, i, kTXNStartOffset, kTXNEndOffset, &start, &end,
                                          &type, 1, &attribute) != noErr ||
            !attribute.data.atsuStyle)
            continue;
        GtkTextTag* tag = NewStyleTag(attribute.data.atsuStyle);
        gtk_text_tag_table_add(gtk_text_buffer_get_tag_table(buffer), tag);
        // The table has taken its own reference, so giving up this one leaves the table as the
        // owner.
        g_object_unref(tag);
        mStyleTags.push_back(tag);
        GtkTextIter from, to;
        gtk_text_buffer_get_iter_at_offset(buffer, &from, character(start));
        gtk_text_buffer_get_iter_at_offset(buffer, &to, character(end));
        gtk_text_buffer_apply_tag(buffer, tag, &from, &to);
    }
}

OSStatus CMLTEPane::ApplyStyleRunsTo(TXNObject object) const {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    // The offsets come from the pane's text, so the object must already hold the same text for the
    // ranges to fit. The first error ends the work and leaves the runs set so far in place.
    const std::vector<TXNOffset> offsets = UTF16Offsets(text ? text : "");
    g_free(text);
    for (void* kept : mStyleTags) {
        GtkTextTag* tag = GTK_TEXT_TAG(kept);
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        attribute.size = sizeof(ATSUStyle);
        attribute.data.atsuStyle =
            static_cast<ATSUStyle>(g_object_get_data(G_OBJECT(tag), kStyleKey));
        GtkTextIter at = start;
        // The search for a toggle looks only past the iterator, so the body runs once at the very
        // start to catch a tag that begins at character 0.
        do {
            // Toggles also mark where a tag ends. Here continue goes to the loop's condition,
            // which moves on to the next toggle.
            if (!gtk_text_iter_starts_tag(&at, tag))
                continue;
            GtkTextIter until = at;
            // Edits may have split one tag into several stretches, so each is closed at its own
            // end and set separately.
            gtk_text_iter_forward_to_tag_toggle(&until, tag);
            const size_t from = size_t(gtk_text_iter_get_offset(&at));
            const size_t to = size_t(gtk_text_iter_get_offset(&until));
            // The text's end is a valid index because of the extra entry. With offsets 0, 1, 3, 4,
            // a tag on character 1 alone sets the range 1 to 3.
            if (to > from && to < offsets.size())
                if (OSStatus err =
                        TXNSetTypeAttributes(object, 1, &attribute, offsets[from], offsets[to]))
                    return err;
        } while (gtk_text_iter_forward_to_tag_toggle(&at, tag));
    }
    return noErr;
}

void CMLTEPane::TextInserted(void* endIter, long characters) {
    // Text set by the program gets its tags from SetTextObject instead, and without tags there is
    // nothing to spread.
    if (mSettingText || characters <= 0 || mStyleTags.empty())
        return;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    // The iterator stands past the new text, so its start is found by stepping back.
    GtkTextIter end = *static_cast<GtkTextIter*>(endIter), start = end;
    gtk_text_iter_backward_chars(&start, gint(characters));
    // The character before the new text, else the one after it.
    GtkTextIter neighbour = start;
    if (!gtk_text_iter_backward_char(&neighbour))
        neighbour = end;
    for (void* tag : mStyleTags) {
        // GTK leaves text typed at the end of a run untagged, but tags text typed inside one.
        // Removing each tag first and then adding the neighbour's gives the same result in both
        // cases.
        gtk_text_buffer_remove_tag(buffer, GTK_TEXT_TAG(tag), &start, &end);
        if (gtk_text_iter_has_tag(&neighbour, GTK_TEXT_TAG(tag)))
            gtk_text_buffer_apply_tag(buffer, GTK_TEXT_TAG(tag), &start, &end);
    }
}

void CMLTEPane::SetEditable(Boolean editable) {
    mEditable = editable;
    gtk_text_view_set_editable(GTK_TEXT_VIEW(mView), editable);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(mView), editable);
}

void CMLTEPane::SelectAll() {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(mBuffer), &start, &end);
    gtk_text_buffer_select_range(GTK_TEXT_BUFFER(mBuffer), &start, &end);
}

void CMLTEPane::SelectNothing() {
    GtkTextIter start;
    gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(mBuffer), &start);
    // Placing the cursor moves both ends of the selection, which leaves it empty.
    gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(mBuffer), &start);
}

Boolean CMLTEPane::HasSelection() const {
    return gtk_text_buffer_get_has_selection(GTK_TEXT_BUFFER(mBuffer));
}

Boolean CMLTEPane::HasFocus() const {
    return gtk_widget_has_focus(GTK_WIDGET(mView));
}

void CMLTEPane::ClearUndo() {
    mUndoText.clear();
    mRedoText.clear();
    // Ending the run makes the next edit by the user take a fresh undo text.
    mCanUndo = mCanRedo = mInRun = false;
}

void CMLTEPane::UserEditBegins() {
    // Only the first action of a run is recorded, so one undo takes back all the typing since
    // then. With "x" in the pane, typing "abc" key by key and then undoing gives "x" again.
    if (mInRun || mSettingText)
        return;
    GtkTextIter start, end;
    // The signal comes before the change, so the buffer still holds the text to return to.
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(mBuffer), &start, &end);
    gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(mBuffer), &start, &end, FALSE);
    mUndoText = text ? text : "";
    g_free(text);
    mCanUndo = true;
    // A new edit makes the text kept for redo out of date.
    mCanRedo = false;
    mInRun = true;
}

// Undo and Redo replace the whole text, told as the user's edit.
void CMLTEPane::ReplaceTextByUser(const std::string& text) {
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(mBuffer), text.c_str(), gint(text.size()));
}

void CMLTEPane::Edit(PXTextEdit command) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(mView), GDK_SELECTION_CLIPBOARD);
    // Any command, even a copy, ends the run of typing. A cut thus records its own undo text and
    // is not joined to the typing before it.
    mInRun = false;
    switch (command) {
    case kPXTextCopy:
        gtk_text_buffer_copy_clipboard(buffer, clipboard);
        return;
    case kPXTextCut:
        gtk_text_buffer_cut_clipboard(buffer, clipboard, mEditable);
        break;
    case kPXTextPaste:
        gtk_text_buffer_paste_clipboard(buffer, clipboard, nullptr, mEditable);
        break;
    case kPXTextClear:
        gtk_text_buffer_delete_selection(buffer, TRUE, mEditable);
        break;
    case kPXTextUndo:
    case kPXTextRedo:
        // A refused undo or redo leaves both kept texts as they are.
        if (!mEditable || (command == kPXTextUndo ? !CanUndo() : !CanRedo()))
            return;
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* now = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        // There is one level, and undo and redo swap the shown text with the kept one. If "abc" is
        // shown and "ab" is kept, undo shows "ab" and keeps "abc" for redo, which swaps them back.
        const std::string back = command == kPXTextUndo ? mUndoText : mRedoText;
        (command == kPXTextUndo ? mRedoText : mUndoText) = now ? now : "";
        g_free(now);
        // Both flags are set before the text is replaced, because the replacement broadcasts a
        // change and a listener may ask at once what can be undone.
        mCanUndo = command == kPXTextRedo;
        mCanRedo = command == kPXTextUndo;
        ReplaceTextByUser(back);
        break;
    }
    // A cut or clear began a run of its own; closing it keeps the typing that follows out of that
    // step.
    mInRun = false;
}

void CMLTEPane::SetAccessibleName(CFStringRef name) {
    PXSetWidgetAccessibleName(mView, name);
}

void CMLTEPane::Focus() {
    gtk_widget_grab_focus(GTK_WIDGET(mView));
}

void CMLTEPane::UserChangedText() {
    // Loading text through SetCFText doesn't count as an edit.
    if (!mSettingText)
        BroadcastMessage(mValueMessage, nullptr);
}

bool CMLTEPane::KeyTyped(unsigned modifiers) {
    // In a pane that can't be edited, a key pressed without Control is swallowed and reported,
    // arrow keys included. Control combinations go on to the view, so its copy shortcut still
    // works.
    if (mEditable || (modifiers & GDK_CONTROL_MASK))
        return false;
    BroadcastMessage(kPXTextKeyRefusedMessage, nullptr);
    return true;
}

namespace {

// The selection's look: a see-through grey over the picture, framed in
// white one pixel wide.
constexpr double kSelectionGrey = 0.5, kSelectionFill = 0.2, kSelectionFrame = 0.75;
// While the button is held outside the visible part: 16 pixels a step, 30
// steps a second.
constexpr double kAutoscrollStep = 16;
// Integer division makes this 33 milliseconds.
constexpr guint kAutoscrollMilliseconds = 1000 / 30;

Point PicturePoint(double x, double y) {
    // Point puts the vertical first. Rounding down keeps places left of or above the picture
    // negative: x 12.7 and y -0.5 give vertical -1 and horizontal 12. Clamping comes before the
    // cast so that far places fit in 16 bits.
    return Point{SInt16(std::clamp(std::floor(y), -32768.0, 32767.0)),
                 SInt16(std::clamp(std::floor(x), -32768.0, 32767.0))};
}

gboolean OnPicturePress(GtkWidget*, GdkEventButton* event, gpointer view) {
    // GDK sends an extra double-click event on top of the plain presses; taking it too would start
    // the drag twice.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    static_cast<TCGImageView*>(view)->MouseDown(PicturePoint(event->x, event->y), event->state);
    return TRUE;
}

gboolean OnPictureMotion(GtkWidget*, GdkEventMotion* event, gpointer view) {
    static_cast<TCGImageView*>(view)->MouseMoved(PicturePoint(event->x, event->y), event->state);
    return FALSE;
}

gboolean OnPictureRelease(GtkWidget*, GdkEventButton* event, gpointer view) {
    if (event->button == 1)
        static_cast<TCGImageView*>(view)->MouseUp(PicturePoint(event->x, event->y), event->state);
    return event->button == 1;
}

gboolean OnPictureDrawn(GtkWidget*, cairo_t* cr, gpointer view) {
    static_cast<const TCGImageView*>(view)->DrawSelection(cr);
    return FALSE;
}

gboolean OnAutoscroll(gpointer view) {
    return static_cast<TCGImageView*>(view)->Autoscroll() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// The cursor that tells what a click at the point would hold.
const char* HandleCursor(PXSelectionHandle handle) {
    // Indexed by the handle's value, so the names must stay in the order of PXSelectionHandle. A
    // new selection is answered apart and does not use the table.
    static const char* const kCursors[] = {"move",     "nw-resize", "ne-resize",
                                           "n-resize", "sw-resize", "se-resize",
                                           "s-resize", "w-resize",  "e-resize"};
    return handle == kPXNewSelection ? "crosshair" : kCursors[handle];
}

void SetPictureCursor(GtkWidget* widget, const char* name) {
    GdkWindow* window = gtk_widget_get_window(widget);
    // There is no window until the widget is realized, and then no cursor to set.
    if (!window)
        return;
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), name);
    gdk_window_set_cursor(window, cursor);
    // The window keeps its own reference. An unknown name gives null, which lets the parent
    // window's cursor show.
    if (cursor)
        g_object_unref(cursor);
}

} // namespace

TCGImageView::TCGImageView(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    // This pane tells of changes through kPXSelectionMessage instead.
    mValueMessage = msg_Nothing;
    GtkWidget* picture = gtk_image_new();
    mPicture = picture;
    // The picture at the top-left, so that its pixels are the box's points.
    gtk_widget_set_halign(picture, GTK_ALIGN_START);
    gtk_widget_set_valign(picture, GTK_ALIGN_START);
    // Drawn after the image itself, so the selection lies on top of it.
    g_signal_connect_after(picture, "draw", G_CALLBACK(OnPictureDrawn), this);
    // An image widget has no window to receive mouse events, so the box around it takes them.
    GtkWidget* box = gtk_event_box_new();
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                   GDK_POINTER_MOTION_MASK);
    g_signal_connect(box, "button-press-event", G_CALLBACK(OnPicturePress), this);
    g_signal_connect(box, "motion-notify-event", G_CALLBACK(OnPictureMotion), this);
    g_signal_connect(box, "button-release-event", G_CALLBACK(OnPictureRelease), this);
    gtk_container_add(GTK_CONTAINER(box), picture);
    gtk_widget_show(picture);
    GtkWidget* scroller = NewClippingScroller(box);
    mScroller = scroller;
    gtk_widget_set_size_request(scroller, kClippingPaneWidth, kClippingPaneHeight);
    AdoptWidget(scroller);
}

TCGImageView::~TCGImageView() {
    // The timer calls into this pane, so it must not outlive it.
    if (mTimer)
        g_source_remove(mTimer);
    g_signal_handlers_disconnect_matched(mPicture, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         this);
    // The mouse handlers sit on the box, which is the picture's parent.
    g_signal_handlers_disconnect_matched(gtk_widget_get_parent(GTK_WIDGET(mPicture)),
                                         G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    CGImageRelease(mImage);
}

void TCGImageView::SetAccessibleName(CFStringRef name) {
    PXSetWidgetAccessibleName(mPicture, name);
}

void TCGImageView::SetImage(CGImageRef image) {
    PXShowImageInWidget(mPicture, image, &mImage);
    // A drag under way started from a place in the old picture, so it ends here. The selection
    // goes as well, and this reset broadcasts no message.
    StopTracking();
    mHasSelection = false;
    mSelection = Rect{0, 0, 0, 0};
    Redraw();
}

void TCGImageView::Redraw() {
    gtk_widget_queue_draw(GTK_WIDGET(mPicture));
}

void TCGImageView::MouseDown(Point where, unsigned modifiers) {
    if (!mImage)
        return;
    // Without a selection there are no handles to hit, and null says so.
    const PXSelectionHandle handle =
        PXSelectionHandleAt(mHasSelection ? &mSelection : nullptr, where);
    // The selection, place and handle at the press are kept. Track works from these each time and
    // not from its last result, so moving back to the start undoes the drag.
    mDrag = PXSelectionDrag{mSelection, where, handle};
    // A press away from the selection drops it at once, even if the mouse never moves.
    if (handle == kPXNewSelection && mHasSelection) {
        mHasSelection = false;
        LCommander::SetUpdateCommandStatus(true);
        BroadcastMessage(kPXSelectionMessage, nullptr);
    }
    mTracking = true;
    Redraw();
    // Motion events stop while the mouse is held still, so a timer does the scrolling. Only one
    // may run.
    if (!mTimer)
        mTimer = g_timeout_add(kAutoscrollMilliseconds, OnAutoscroll, this);
    Track(where, modifiers);
}

void TCGImageView::MouseMoved(Point where, unsigned modifiers) {
    // Without a drag, moving only changes the cursor, to show what a press here would do.
    if (mTracking)
        Track(where, modifiers);
    else
        SetPictureCursor(
            gtk_widget_get_parent(GTK_WIDGET(mPicture)),
            HandleCursor(PXSelectionHandleAt(mHasSelection ? &mSelection : nullptr, where)));
}

void TCGImageView::MouseUp(Point where, unsigned modifiers) {
    if (!mTracking)
        return;
    // The release may come at a place no motion event reported, so it is tracked before the drag
    // ends.
    Track(where, modifiers);
    StopTracking();
    // Sent even when the last step changed nothing, so listeners hear of the end of the drag with
    // tracking already off.
    BroadcastMessage(kPXSelectionMessage, nullptr);
}

void TCGImageView::StopTracking() {
    if (mTimer)
        g_source_remove(mTimer);
    // Zero means no timer. Keeping the old number would make the next drag start without one.
    mTimer = 0;
    mTracking = false;
}

// The selection the drag gives with the mouse at the point; a change is
// drawn and told.
void TCGImageView::Track(Point where, unsigned modifiers) {
    // The modifiers are those of this event, so pressing or releasing Shift or Alt during the drag
    // takes effect at the next one.
    const Rect dragged = PXDraggedSelection(mDrag, where, (modifiers & GDK_SHIFT_MASK) != 0,
                                            (modifiers & GDK_MOD1_MASK) != 0);
    // A rectangle with no width or no height, such as left 10 and right 10, counts as no
    // selection.
    const Boolean has = dragged.top != dragged.bottom && dragged.left != dragged.right;
    if (has == mHasSelection && (!has || EqualRect(&dragged, &mSelection)))
        return;
    // Commands depend on whether there is a selection, not on its size, so they are updated only
    // when it appears or goes.
    if (has != mHasSelection)
        LCommander::SetUpdateCommandStatus(true);
    mHasSelection = has;
    mSelection = has ? dragged : Rect{0, 0, 0, 0};
    Redraw();
    BroadcastMessage(kPXSelectionMessage, nullptr);
}

bool TCGImageView::Autoscroll() {
    GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(mPicture));
    GdkWindow* window = gtk_widget_get_window(box);
    GdkDevice* pointer =
        window ? gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)))
               : nullptr;
    // While a drag goes on without a pointer to ask, this keeps the timer; once tracking has ended
    // it stops it.
    if (!mTracking || !pointer)
        return mTracking;
    double x = 0, y = 0;
    GdkModifierType modifiers{};
    gdk_window_get_device_position_double(window, pointer, &x, &y, &modifiers);
    bool scrolled = false;
    // The box scrolls with the picture, so the pointer's place and the adjustment share a scale.
    // With 300 pixels visible from 100, a pointer at 420 scrolls to 116, one at 90 scrolls to 84
    // and one at 250 leaves it.
    const auto follow = [&](GtkAdjustment* adjustment, double at) {
        const double from = gtk_adjustment_get_value(adjustment);
        const double step = at < from ? -kAutoscrollStep
                            : at >= from + gtk_adjustment_get_page_size(adjustment)
                                ? kAutoscrollStep
                                : 0;
        gtk_adjustment_set_value(adjustment, from + step); // pinned to the picture
        // The value is read back because GTK limits it: at the picture's edge it doesn't move and
        // nothing counts as scrolled.
        scrolled |= gtk_adjustment_get_value(adjustment) != from;
    };
    GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(mScroller);
    follow(gtk_scrolled_window_get_hadjustment(scroller), x);
    follow(gtk_scrolled_window_get_vadjustment(scroller), y);
    // The mouse may be still, so no motion event would stretch the selection over the part just
    // uncovered.
    if (scrolled)
        Track(PicturePoint(x, y), modifiers);
    return true;
}

void TCGImageView::DrawSelection(void* cairo) const {
    if (!mHasSelection)
        return;
    auto* cr = static_cast<cairo_t*>(cairo);
    const Rect& r = mSelection;
    const double width = r.right - r.left, height = r.bottom - r.top;
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, width, height);
    cairo_set_source_rgba(cr, kSelectionGrey, kSelectionGrey, kSelectionGrey, kSelectionFill);
    cairo_fill(cr);
    // A line one pixel wide covers whole pixels only when centred on half ones. For a selection
    // from 10 to 20 it runs from 10.5 to 19.5 and colours pixels 10 and 19, inside the selection.
    // The limit at 0 keeps the size from going negative.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, std::max(width - 1, 0.0),
                    std::max(height - 1, 0.0));
    cairo_set_source_rgba(cr, 1, 1, 1, kSelectionFrame);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

CGImageRef TCGImageView::CopySelectedImage() const {
    if (!mHasSelection || !mImage)
        return nullptr;
    const Rect& r = mSelection;
    const size_t width = size_t(r.right - r.left), height = size_t(r.bottom - r.top);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    // The context keeps its own reference to the colour space, so this one can go even when
    // creation failed.
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    // The picture placed so that the selected part fills the context (whose
    // origin is at the bottom-left).
    const double pictureHeight = double(CGImageGetHeight(mImage));
    // With a picture 200 high and a selection from 30 to 80, the picture's bottom is put at 80 -
    // 200 = -120. Row 80 then falls at 0 and row 30 at 50, the top of the context; the rest is cut
    // off.
    CGContextDrawImage(context,
                       CGRectMake(-r.left, r.bottom - pictureHeight,
                                  double(CGImageGetWidth(mImage)), pictureHeight),
                       mImage);
    // The image is a new one, which the caller must release.
    CGImageRef part = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return part;
}
