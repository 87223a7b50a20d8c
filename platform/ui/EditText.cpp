/*
 * Lets the program read, edit and watch GTK entries through opaque field references, which are the
 * widget pointers themselves. Attach hangs a FieldState on an entry the first time one is needed
 * and connects the signals. From then on key presses, cuts, pastes, text changes and destruction
 * go from GTK through the static handlers to the field's listener. Calls from the program go the
 * other way, and two flags in the state keep a command or a text set by code from coming back to
 * the listener as a request or an edit.
 */
#include "platform/ui/EditText.h"

#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Toolkit.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <utility>

namespace {

// What a field keeps besides its GTK entry, freed with the entry.
struct FieldState {
    // Not owned: the state's deleter leaves it alone, and OnFieldDestroy clears it.
    PXEditTextListener* listener = nullptr;
    // Id of the waiting idle source, 0 when none waits; this is what merges repeated requests into
    // one.
    guint idleSource = 0;
    // Keyval of the latest press, 0 after any key's release.
    guint lastKey = 0;
    // Set while the layer applies a command itself: the entry's own command
    // signals it raises then are not the owner's to take.
    bool applying = false;
    SInt32 valueMessage = 0;
    // Set while PXEditTextSetText runs, so that OnChanged stays silent.
    bool settingText = false;
};

constexpr const char* kStateKey = "pelorix-edit-text";

PXEditTextMadeHandler gMadeHandler = nullptr;

// Checks the widget's type as well as null, so a reference to another kind of widget is treated
// like no field.
GtkEntry* EntryOf(PXEditTextRef field) {
    GtkWidget* widget = reinterpret_cast<GtkWidget*>(field);
    return widget && GTK_IS_ENTRY(widget) ? GTK_ENTRY(widget) : nullptr;
}

// Null until Attach has run for the entry, so callers that do not attach must test the result.
FieldState* StateOf(GtkEntry* entry) {
    return static_cast<FieldState*>(g_object_get_data(G_OBJECT(entry), kStateKey));
}

PXEditTextListener* ListenerOf(gpointer widget) {
    FieldState* state = StateOf(GTK_ENTRY(widget));
    return state ? state->listener : nullptr;
}

// Runs before the entry's own key handling; returning true ends the emission, so the entry never
// sees the key.
gboolean OnFieldKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
    FieldState* state = StateOf(GTK_ENTRY(widget));
    if (!state || !state->listener || event->is_modifier)
        return FALSE;
    // Holding a key sends presses with no release between them: press, press gives false, then
    // true. Since a release of any key clears lastKey, the next press after it counts as new.
    const bool repeat = state->lastKey == event->keyval;
    state->lastKey = event->keyval;
    UInt16 virtualKey = 0;
    // A key without a virtual key code still reaches the listener, marked 0xFFFF, because its
    // character may matter.
    if (!PXVirtualKeyForXKeyCode(event->hardware_keycode, &virtualKey))
        virtualKey = 0xFFFF;
    const UInt16 character = UInt16(gdk_keyval_to_unicode(event->keyval) & 0xFFFF);
    return state->listener->FieldKeyDown(virtualKey, PXModifiersFromToolkitState(event->state),
                                         character, repeat);
}

gboolean OnFieldKeyRelease(GtkWidget* widget, GdkEventKey*, gpointer) {
    if (FieldState* state = StateOf(GTK_ENTRY(widget)))
        state->lastKey = 0;
    return FALSE;
}

void OnOwnCommand(GtkWidget* widget, PXEditCommand command, const char* signal) {
    FieldState* state = StateOf(GTK_ENTRY(widget));
    if (!state || state->applying || !state->listener)
        return;
    // The entry does its cutting or pasting in the signal's default handler, which runs after this
    // one; stopping the emission keeps the command from being done twice.
    if (state->listener->FieldEditCommand(command))
        g_signal_stop_emission_by_name(widget, signal);
}

void OnCutClipboard(GtkWidget* widget, gpointer) {
    OnOwnCommand(widget, kPXEditCut, "cut-clipboard");
}

void OnPasteClipboard(GtkWidget* widget, gpointer) {
    OnOwnCommand(widget, kPXEditPaste, "paste-clipboard");
}

void OnChanged(GtkEditable* editable, gpointer) {
    FieldState* state = StateOf(GTK_ENTRY(editable));
    if (state && state->listener && !state->settingText)
        state->listener->FieldTextChanged();
}

void OnFieldDestroy(GtkWidget* widget, gpointer) {
    FieldState* state = StateOf(GTK_ENTRY(widget));
    if (!state)
        return;
    // The idle source holds a plain pointer to the entry, so it must not outlive it.
    if (state->idleSource)
        g_source_remove(state->idleSource);
    state->idleSource = 0;
    // The listener is taken out before it is told, so it hears of the end once, and later signals
    // of the dying entry find nobody.
    if (PXEditTextListener* listener = std::exchange(state->listener, nullptr))
        listener->FieldGoingAway();
}

gboolean OnIdle(gpointer widget) {
    FieldState* state = StateOf(GTK_ENTRY(widget));
    // Cleared before the call, so that FieldIdle can ask for another pass. Nothing touches the
    // state after the call, as the listener may destroy the field there.
    state->idleSource = 0;
    if (state->listener)
        state->listener->FieldIdle();
    return G_SOURCE_REMOVE;
}

// The field's state, made and its signals connected the first time.
FieldState* Attach(GtkEntry* entry) {
    if (FieldState* state = StateOf(entry))
        return state;
    auto* state = new FieldState;
    // GTK frees the state through this deleter when the entry is finalized, which comes after
    // "destroy", so OnFieldDestroy can still use it.
    g_object_set_data_full(G_OBJECT(entry), kStateKey, state,
                           [](gpointer p) { delete static_cast<FieldState*>(p); });
    g_signal_connect(entry, "key-press-event", G_CALLBACK(OnFieldKeyPress), nullptr);
    g_signal_connect(entry, "key-release-event", G_CALLBACK(OnFieldKeyRelease), nullptr);
    g_signal_connect(entry, "cut-clipboard", G_CALLBACK(OnCutClipboard), nullptr);
    g_signal_connect(entry, "paste-clipboard", G_CALLBACK(OnPasteClipboard), nullptr);
    g_signal_connect(entry, "changed", G_CALLBACK(OnChanged), nullptr);
    g_signal_connect(entry, "destroy", G_CALLBACK(OnFieldDestroy), nullptr);
    return state;
}

gint TextLength(GtkEntry* entry) {
    return gint(gtk_entry_get_text_length(entry));
}

// Replaces the selection with the clipboard's text; the cursor follows it.
OSStatus PasteInto(GtkEntry* entry) {
    // Fetched before anything is deleted: with no text on the clipboard the selection stays as it
    // was.
    CFRef<CFStringRef> text(PXCopyClipboardText());
    if (!text)
        return noTypeErr;
    GtkEditable* editable = GTK_EDITABLE(entry);
    gtk_editable_delete_selection(editable);
    // After the deletion the cursor stands where the selection began. The insertion moves this
    // position past the new text, so pasting "abc" at 2 leaves it at 5.
    gint at = gtk_editable_get_position(editable);
    gtk_editable_insert_text(editable, PXStringUTF8(text).c_str(), -1, &at);
    gtk_editable_set_position(editable, at);
    return noErr;
}

OSStatus ApplyToEntry(GtkEntry* entry, PXEditCommand command) {
    GtkEditable* editable = GTK_EDITABLE(entry);
    switch (command) {
    // Cut goes through the entry's own signal and so passes OnCutClipboard, whereas PasteInto
    // edits the text directly.
    case kPXEditCut:
        gtk_editable_cut_clipboard(editable);
        return noErr;
    case kPXEditCopy:
        gtk_editable_copy_clipboard(editable);
        return noErr;
    case kPXEditPaste:
        return PasteInto(entry);
    case kPXEditClear:
        gtk_editable_delete_selection(editable);
        return noErr;
    }
    return paramErr;
}

} // namespace

CFStringRef PXEditTextCopyText(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    if (!entry)
        return nullptr;
    return CFStringCreateWithCString(kCFAllocatorDefault, gtk_entry_get_text(entry),
                                     kCFStringEncodingUTF8);
}

void PXEditTextSetText(PXEditTextRef field, CFStringRef text) {
    GtkEntry* entry = EntryOf(field);
    if (!entry)
        return;
    FieldState* state = Attach(entry);
    state->settingText = true;
    gtk_entry_set_text(entry, text ? PXStringUTF8(text).c_str() : "");
    state->settingText = false;
}

// Without a selection both ends are the cursor position, and for a null field both are 0.
// Positions above 32767 are reported as 32767, the most an SInt16 holds.
void PXEditTextGetSelection(PXEditTextRef field, SInt16* start, SInt16* end) {
    gint from = 0, to = 0;
    if (GtkEntry* entry = EntryOf(field)) {
        if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to))
            from = to = gtk_editable_get_position(GTK_EDITABLE(entry));
    }
    *start = SInt16(std::min(from, gint(INT16_MAX)));
    *end = SInt16(std::min(to, gint(INT16_MAX)));
}

void PXEditTextSetSelection(PXEditTextRef field, SInt16 start, SInt16 end) {
    GtkEntry* entry = EntryOf(field);
    if (!entry)
        return;
    const gint length = TextLength(entry);
    // Clamping also keeps a negative end from GTK, which would take it as the end of the text. In
    // a text of 5 characters, -1 to 32767 selects 0 to 5.
    gtk_editable_select_region(GTK_EDITABLE(entry), std::clamp(gint(start), 0, length),
                               std::clamp(gint(end), 0, length));
}

OSStatus PXEditTextApplyCommand(PXEditTextRef field, PXEditCommand command) {
    GtkEntry* entry = EntryOf(field);
    if (!entry)
        return paramErr;
    if (!PXToolkitReady())
        return unimpErr;
    FieldState* state = Attach(entry);
    // Lets a listener answer FieldEditCommand by calling this function: without the flag a cut
    // would be offered to it again, without end. The old value is put back so that a nested call
    // does not clear the flag for the outer one.
    const bool wasApplying = std::exchange(state->applying, true);
    const OSStatus err = ApplyToEntry(entry, command);
    state->applying = wasApplying;
    return err;
}

Boolean PXEditTextHasFocus(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    if (!entry || !gtk_widget_has_focus(GTK_WIDGET(entry)))
        return false;
    // An entry not yet placed in a window is its own toplevel, which the window test turns into
    // false.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(entry));
    return GTK_IS_WINDOW(top) && gtk_window_has_toplevel_focus(GTK_WINDOW(top));
}

// False too when a container around the field is hidden, even if the field itself is not.
Boolean PXEditTextIsVisible(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    return entry && gtk_widget_is_visible(GTK_WIDGET(entry));
}

Boolean PXEditTextIsEmpty(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    return !entry || TextLength(entry) == 0;
}

// Disconnecting leaves the state, the value message and the signals in place; the handlers then do
// nothing.
void PXEditTextSetListener(PXEditTextRef field, PXEditTextListener* listener) {
    if (GtkEntry* entry = EntryOf(field))
        Attach(entry)->listener = listener;
}

PXEditTextListener* PXEditTextGetListener(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    return entry ? ListenerOf(entry) : nullptr;
}

void PXEditTextSetValueMessage(PXEditTextRef field, SInt32 message) {
    if (GtkEntry* entry = EntryOf(field))
        Attach(entry)->valueMessage = message;
}

// Reads without attaching, so asking about an untouched field creates no state.
SInt32 PXEditTextGetValueMessage(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    FieldState* state = entry ? StateOf(entry) : nullptr;
    return state ? state->valueMessage : 0;
}

void PXEditTextCallWhenIdle(PXEditTextRef field) {
    GtkEntry* entry = EntryOf(field);
    if (!entry)
        return;
    FieldState* state = Attach(entry);
    if (!state->idleSource)
        state->idleSource = g_idle_add(OnIdle, entry);
}

// Fields announced before a handler is set are not announced again; null stops the announcements.
void PXSetEditTextMadeHandler(PXEditTextMadeHandler handler) {
    gMadeHandler = handler;
}

void PXAnnounceEditText(PXEditTextRef field) {
    if (gMadeHandler && EntryOf(field))
        gMadeHandler(field);
}
