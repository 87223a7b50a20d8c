/*
 * Puts text or a set of targets on the desktop clipboard and reads back what is there. Offered
 * bytes are copied to the heap and handed to GTK, which calls GiveOffer when they are asked for
 * and ClearOffer when they are replaced. gOwnOffers points at that same copy while it stands, so a
 * paste within the program reads it directly and not through GTK.
 */
#include "platform/ui/Clipboard.h"

#include "platform/cf/CFRef.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

// What this program offers while it holds the clipboard; null otherwise.
PXClipboardOffers* gOwnOffers = nullptr;

GtkClipboard* TheClipboard() {
    GdkDisplay* display = PXToolkitReady() ? gdk_display_get_default() : nullptr;
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

void GiveOffer(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* offers = static_cast<PXClipboardOffers*>(data);
    // info is the index PXPutClipboardOffers gave the target, so it leads straight to the bytes.
    if (info >= offers->size())
        return;
    const std::string& bytes = (*offers)[info].second;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), gint(bytes.size()));
}

void ClearOffer(GtkClipboard*, gpointer data) {
    auto* offers = static_cast<PXClipboardOffers*>(data);
    // Only the current offers reset the pointer; clearing an older set must not hide a newer one.
    if (gOwnOffers == offers)
        gOwnOffers = nullptr;
    delete offers;
}

OSStatus ReadOwnOffers(PXDropData* data) {
    // gOwnOffers must not be null here. The first wanted target that was offered decides the
    // result, even when reading it fails.
    for (const char* target : PXDropTargets())
        for (const auto& [name, bytes] : *gOwnOffers)
            if (name == target)
                return PXReadDropTarget(name, reinterpret_cast<const UInt8*>(bytes.data()),
                                        bytes.size(), true, data);
    return noTypeErr;
}

} // namespace

OSStatus PXPutClipboardText(CFStringRef text) {
    if (!text)
        return paramErr;
    GtkClipboard* clipboard = TheClipboard();
    if (!clipboard)
        return unimpErr;
    const std::string utf8 = PXStringUTF8(text);
    gtk_clipboard_set_text(clipboard, utf8.data(), gint(utf8.size()));
    return noErr;
}

CFStringRef PXCopyClipboardText() {
    GtkClipboard* clipboard = TheClipboard();
    gchar* text = clipboard ? gtk_clipboard_wait_for_text(clipboard) : nullptr;
    CFStringRef out =
        text ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8) : nullptr;
    g_free(text);
    return out;
}

OSStatus PXPutClipboardOffers(const PXClipboardOffers& offers) {
    if (offers.empty())
        return paramErr;
    GtkClipboard* clipboard = TheClipboard();
    if (!clipboard)
        return unimpErr;
    auto* kept = new PXClipboardOffers;
    std::vector<GtkTargetEntry> entries;
    for (const auto& offer : offers) {
        bool repeated = false;
        for (const auto& earlier : *kept)
            repeated = repeated || earlier.first == offer.first;
        if (repeated)
            continue;
        kept->push_back(offer);
    }
    // The entries are built only once kept is complete: a later push_back could move the strings
    // and leave their c_str pointers dangling.
    for (size_t i = 0; i < kept->size(); ++i)
        entries.push_back(
            GtkTargetEntry{const_cast<gchar*>((*kept)[i].first.c_str()), 0, guint(i)});
    // Taking the clipboard clears what this program offered before.
    if (!gtk_clipboard_set_with_data(clipboard, entries.data(), guint(entries.size()), GiveOffer,
                                     ClearOffer, kept)) {
        // GTK ignores both callbacks when it fails, so ClearOffer will not free the copy.
        delete kept;
        return unimpErr;
    }
    gOwnOffers = kept;
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return noErr;
}

OSStatus PXCopyClipboardData(PXDropData* data) {
    if (!data)
        return paramErr;
    GtkClipboard* clipboard = TheClipboard();
    if (!clipboard)
        return unimpErr;
    if (gOwnOffers)
        return ReadOwnOffers(data);
    GdkAtom* offered = nullptr;
    gint count = 0;
    // Waiting runs the main loop, so other events may be handled before this returns.
    if (!gtk_clipboard_wait_for_targets(clipboard, &offered, &count))
        return noTypeErr;
    GdkAtom chosen = GDK_NONE;
    // The outer loop runs over the wanted targets, so their order decides and not the owner's.
    for (const char* name : PXDropTargets()) {
        // The offers are not this program's at this point, so the slots target is passed over.
        if (std::string(name) == kPXSlotsTarget)
            continue;
        const GdkAtom atom = gdk_atom_intern_static_string(name);
        for (gint i = 0; i < count && chosen == GDK_NONE; ++i)
            if (offered[i] == atom)
                chosen = atom;
        if (chosen != GDK_NONE)
            break;
    }
    g_free(offered);
    if (chosen == GDK_NONE)
        return noTypeErr;
    GtkSelectionData* selection = gtk_clipboard_wait_for_contents(clipboard, chosen);
    if (!selection)
        return noTypeErr;
    const gint length = gtk_selection_data_get_length(selection);
    gchar* name = gdk_atom_name(chosen);
    // A negative length is GTK's sign that the owner did not deliver the data.
    OSStatus err = length < 0 ? noTypeErr
                              : PXReadDropTarget(name, gtk_selection_data_get_data(selection),
                                                 size_t(length), false, data);
    g_free(name);
    gtk_selection_data_free(selection);
    if (err && !data->refusal.empty())
        fprintf(stderr, "Pelorix: the clipboard was not pasted: %s.\n", data->refusal.c_str());
    return err;
}

bool PXOwnsClipboard() {
    return gOwnOffers != nullptr;
}
