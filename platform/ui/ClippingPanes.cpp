#include "platform/ui/ClippingPanes.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/menus/Menus.h"
#include "platform/ui/PaneWidgets.h"

#include <gtk/gtk.h>

#include <algorithm>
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
    static_cast<CMLTEPane*>(pane)->TextInserted(end, g_utf8_strlen(text, bytes));
}

constexpr const char* kStyleKey = "px-style";
constexpr double kFixedOne = 65536.0;

// A tag showing the style, which it keeps (a copy).
GtkTextTag* NewStyleTag(ATSUStyle style) {
    GtkTextTag* tag = gtk_text_tag_new(nullptr);
    ATSUFontID font = 0;
    if (ATSUGetAttribute(style, kATSUFontTag, sizeof font, &font, nullptr) == noErr) {
        Str255 name;
        GetFontName(SInt16(font), name);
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
    g_object_set_data_full(G_OBJECT(tag), kStyleKey, style,
                           [](gpointer kept) { ATSUDisposeStyle(static_cast<ATSUStyle>(kept)); });
    return tag;
}

// The UTF-16 offset of each character of the text, and of its end.
std::vector<TXNOffset> UTF16Offsets(const char* text) {
    std::vector<TXNOffset> offsets{0};
    for (const char* p = text; *p; p = g_utf8_next_char(p))
        offsets.push_back(offsets.back() + (g_utf8_get_char(p) > 0xFFFF ? 2 : 1));
    return offsets;
}

void OnClippingUserAction(GtkTextBuffer*, gpointer pane) {
    static_cast<CMLTEPane*>(pane)->UserEditBegins();
}

gboolean OnClippingTextKey(GtkWidget*, GdkEventKey* event, gpointer pane) {
    return static_cast<CMLTEPane*>(pane)->KeyTyped(event->state) ? TRUE : FALSE;
}

std::string ClippingUTF8(CFStringRef text) {
    if (!text)
        return std::string();
    const CFIndex length = CFStringGetLength(text);
    CFIndex bytes = 0;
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
    g_signal_connect_after(mBuffer, "insert-text", G_CALLBACK(OnClippingTextInserted), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnClippingTextKey), this);
    GtkWidget* scroller = NewClippingScroller(view);
    gtk_widget_set_size_request(scroller, kClippingPaneWidth, kClippingPaneHeight);
    AdoptWidget(scroller);
    SetEditable(false);
}

CMLTEPane::~CMLTEPane() {
    RemoveStyleTags();
    g_signal_handlers_disconnect_matched(mBuffer, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         this);
    g_signal_handlers_disconnect_matched(mView, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
}

CFStringRef CMLTEPane::CopyCFText() const {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(mBuffer), &start, &end);
    gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(mBuffer), &start, &end, FALSE);
    CFStringRef out = CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
    g_free(text);
    return out;
}

void CMLTEPane::SetCFText(CFStringRef text) {
    const std::string bytes = ClippingUTF8(text);
    mSettingText = true;
    RemoveStyleTags();
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(mBuffer), bytes.c_str(), gint(bytes.size()));
    mSettingText = false;
    ClearUndo();
}

void CMLTEPane::RemoveStyleTags() {
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(GTK_TEXT_BUFFER(mBuffer));
    for (void* tag : mStyleTags)
        gtk_text_tag_table_remove(table, GTK_TEXT_TAG(tag));
    mStyleTags.clear();
}

void CMLTEPane::SetTextObject(TXNObject object) {
    CFRef<CFStringRef> text(TXNCopyText(object));
    SetCFText(text);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    const std::string bytes = ClippingUTF8(text);
    const std::vector<TXNOffset> offsets = UTF16Offsets(bytes.c_str());
    // A run's UTF-16 offset as a character offset of the buffer.
    const auto character = [&](TXNOffset offset) {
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
        if (TXNGetIndexedRunInfoFromRange(object, i, kTXNStartOffset, kTXNEndOffset, &start, &end,
                                          &type, 1, &attribute) != noErr ||
            !attribute.data.atsuStyle)
            continue;
        GtkTextTag* tag = NewStyleTag(attribute.data.atsuStyle);
        gtk_text_tag_table_add(gtk_text_buffer_get_tag_table(buffer), tag);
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
        do {
            if (!gtk_text_iter_starts_tag(&at, tag))
                continue;
            GtkTextIter until = at;
            gtk_text_iter_forward_to_tag_toggle(&until, tag);
            const size_t from = size_t(gtk_text_iter_get_offset(&at));
            const size_t to = size_t(gtk_text_iter_get_offset(&until));
            if (to > from && to < offsets.size())
                if (OSStatus err =
                        TXNSetTypeAttributes(object, 1, &attribute, offsets[from], offsets[to]))
                    return err;
        } while (gtk_text_iter_forward_to_tag_toggle(&at, tag));
    }
    return noErr;
}

void CMLTEPane::TextInserted(void* endIter, long characters) {
    if (mSettingText || characters <= 0 || mStyleTags.empty())
        return;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(mBuffer);
    GtkTextIter end = *static_cast<GtkTextIter*>(endIter), start = end;
    gtk_text_iter_backward_chars(&start, gint(characters));
    // The character before the new text, else the one after it.
    GtkTextIter neighbour = start;
    if (!gtk_text_iter_backward_char(&neighbour))
        neighbour = end;
    for (void* tag : mStyleTags) {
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
    mCanUndo = mCanRedo = mInRun = false;
}

void CMLTEPane::UserEditBegins() {
    if (mInRun || mSettingText)
        return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(mBuffer), &start, &end);
    gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(mBuffer), &start, &end, FALSE);
    mUndoText = text ? text : "";
    g_free(text);
    mCanUndo = true;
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
        if (!mEditable || (command == kPXTextUndo ? !CanUndo() : !CanRedo()))
            return;
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* now = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        const std::string back = command == kPXTextUndo ? mUndoText : mRedoText;
        (command == kPXTextUndo ? mRedoText : mUndoText) = now ? now : "";
        g_free(now);
        mCanUndo = command == kPXTextRedo;
        mCanRedo = command == kPXTextUndo;
        ReplaceTextByUser(back);
        break;
    }
    mInRun = false;
}

void CMLTEPane::SetAccessibleName(CFStringRef name) {
    PXSetWidgetAccessibleName(mView, name);
}

void CMLTEPane::Focus() {
    gtk_widget_grab_focus(GTK_WIDGET(mView));
}

void CMLTEPane::UserChangedText() {
    if (!mSettingText)
        BroadcastMessage(mValueMessage, nullptr);
}

bool CMLTEPane::KeyTyped(unsigned modifiers) {
    if (mEditable || (modifiers & GDK_CONTROL_MASK))
        return false;
    BroadcastMessage(kPXTextKeyRefusedMessage, nullptr);
    return true;
}

TCGImageView::TCGImageView(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    mValueMessage = msg_Nothing;
    GtkWidget* picture = gtk_image_new();
    mPicture = picture;
    GtkWidget* scroller = NewClippingScroller(picture);
    gtk_widget_set_size_request(scroller, kClippingPaneWidth, kClippingPaneHeight);
    AdoptWidget(scroller);
}

TCGImageView::~TCGImageView() {
    CGImageRelease(mImage);
}

void TCGImageView::SetAccessibleName(CFStringRef name) {
    PXSetWidgetAccessibleName(mPicture, name);
}

void TCGImageView::SetImage(CGImageRef image) {
    PXShowImageInWidget(mPicture, image, &mImage);
}
