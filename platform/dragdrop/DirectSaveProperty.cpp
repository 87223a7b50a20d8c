/*
 * Reads, replaces and deletes the single window property through which the two sides of a
 * direct-save drag exchange their text; each call looks the source window up from the drag
 * context, and without one a read gives empty text while a write or delete does nothing.
 */
#include "platform/dragdrop/DirectSaveProperty.h"

#include "platform/dragdrop/DragSources.h"

namespace {

// Longer text is no name or place.
constexpr gint kMaxPropertyBytes = 4096;

GdkAtom PropertyAtom() {
    return gdk_atom_intern_static_string(kPXDirectSaveTarget);
}

} // namespace

std::string PXReadDirectSaveProperty(GdkDragContext* context) {
    GdkWindow* source = gdk_drag_context_get_source_window(context);
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    std::string text;
    // A property in another format, or an empty one, leaves the text empty, so callers need only
    // one test.
    if (source &&
        gdk_property_get(source, PropertyAtom(), GDK_NONE, 0, kMaxPropertyBytes, FALSE, &type,
                         &format, &length, &data) &&
        data && format == 8 && length > 0)
        text.assign(reinterpret_cast<const char*>(data), size_t(length));
    // GDK hands over a copy to be freed here; g_free takes null, so the failed read needs no case
    // of its own.
    g_free(data);
    return text;
}

void PXWriteDirectSaveProperty(GdkDragContext* context, const std::string& text) {
    if (GdkWindow* source = gdk_drag_context_get_source_window(context))
        gdk_property_change(source, PropertyAtom(), gdk_atom_intern_static_string("text/plain"), 8,
                            GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(text.data()),
                            gint(text.size()));
}

void PXDeleteDirectSaveProperty(GdkDragContext* context) {
    if (GdkWindow* source = gdk_drag_context_get_source_window(context))
        gdk_property_delete(source, PropertyAtom());
}
