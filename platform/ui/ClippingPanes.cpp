#include "platform/ui/ClippingPanes.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/ui/PaneWidgets.h"

#include <gtk/gtk.h>

#include <string>

namespace {

// The panes' least size, which leaves the viewer's standard content size
// (512 by 342) room for its lines and buttons.
constexpr int kClippingPaneWidth = 320;
constexpr int kClippingPaneHeight = 160;

void OnClippingTextChanged(GtkTextBuffer*, gpointer pane) {
    static_cast<CMLTEPane*>(pane)->UserChangedText();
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
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnClippingTextKey), this);
    GtkWidget* scroller = NewClippingScroller(view);
    gtk_widget_set_size_request(scroller, kClippingPaneWidth, kClippingPaneHeight);
    AdoptWidget(scroller);
    SetEditable(false);
}

CMLTEPane::~CMLTEPane() {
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
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(mBuffer), bytes.c_str(), gint(bytes.size()));
    mSettingText = false;
    ClearUndo();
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
    if (image)
        CGImageRetain(image);
    CGImageRelease(mImage);
    mImage = image;
    cairo_surface_t* surface = image ? PXCGImageGetSurface(image) : nullptr;
    if (surface)
        gtk_image_set_from_surface(GTK_IMAGE(mPicture), surface);
    else
        gtk_image_clear(GTK_IMAGE(mPicture));
}
