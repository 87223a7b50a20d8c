#include "platform/ui/Clipboard.h"

#include "platform/cf/CFRef.h"
#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <string>

namespace {

GtkClipboard* TheClipboard() {
    GdkDisplay* display = PXToolkitReady() ? gdk_display_get_default() : nullptr;
    return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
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
