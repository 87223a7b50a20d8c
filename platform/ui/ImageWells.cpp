// The image well on a focusable event box holding a framed GtkImage: files
// and image data come by XDND drops (text/uri-list, image/png) and from the
// clipboard.
#include "platform/ui/ImageWells.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/Offscreen.h"
#include "platform/icons/Icons.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Alerts.h"

#include <cstring>
#include <gtk/gtk.h>
#include <string>

namespace {

constexpr int kWellSide = 72;
constexpr int kWellImageSide = 64;
// An .icns file bigger than this is no icon.
constexpr gsize kMaxIconFileSize = gsize(16) << 20;

enum WellTarget : guint { kWellURIs = 1, kWellPNG = 2 };

// GTK carries the pointer as void*, so it must first become an LPane* again, the type the
// constructor stored, before the step down to the well. A direct cast could give a wrong address
// if LPane is not at the start of the object.
TFocusImageWell* WellOf(gpointer data) {
    return static_cast<TFocusImageWell*>(static_cast<LPane*>(data));
}

void OnWellDrop(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint info,
                guint time, gpointer well) {
    // The number given to a target in the constructor comes back as info and tells the form of the
    // data. Files are tried in order up to the first one the well takes; a URI that names no local
    // file yields no path and is passed over.
    Boolean taken = false;
    if (info == kWellURIs) {
        gchar** uris = gtk_selection_data_get_uris(data);
        for (gchar** uri = uris; uri && *uri && !taken; ++uri)
            if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                taken = WellOf(well)->TakeImageFile(path);
                g_free(path);
            }
        g_strfreev(uris);
    } else if (info == kWellPNG) {
        gint length = 0;
        const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
        taken = bytes && length > 0 && WellOf(well)->TakeImageData(bytes, size_t(length));
    }
    gtk_drag_finish(context, taken, FALSE, time);
}

gboolean OnWellPressed(GtkWidget* box, GdkEventButton*, gpointer) {
    // The key handler needs the focus to see Ctrl+V, and an event box does not take it on a click
    // by itself. FALSE lets the press go on to other handlers.
    gtk_widget_grab_focus(box);
    return FALSE;
}

gboolean OnWellKey(GtkWidget*, GdkEventKey* event, gpointer well) {
    // Lowering the key value makes the shortcut work with Shift or Caps Lock on as well.
    if ((event->state & GDK_CONTROL_MASK) && gdk_keyval_to_lower(event->keyval) == GDK_KEY_v) {
        WellOf(well)->PasteFromClipboard();
        return TRUE;
    }
    return FALSE;
}

void OnClipboardImage(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
    auto* guard = static_cast<GWeakRef*>(data);
    // This gives a strong reference, or null when the box has gone, so the box stays alive until
    // the unref at the end. The guard has done its work by then and is freed before the early
    // return.
    GObject* box = G_OBJECT(g_weak_ref_get(guard));
    g_weak_ref_clear(guard);
    delete guard;
    if (!box)
        return;
    auto* well = static_cast<LPane*>(g_object_get_data(box, "pelorix-well"));
    gchar* png = nullptr;
    gsize length = 0;
    // The pixbuf is null when the clipboard holds no picture. Otherwise it is encoded as PNG, so
    // that it takes the same way in as dropped image data.
    const bool taken = well && pixbuf &&
                       gdk_pixbuf_save_to_buffer(pixbuf, &png, &length, "png", nullptr, nullptr) &&
                       WellOf(well)->TakeImageData(png, length);
    // A texture well given no picture says so, as it does for a dropped file.
    if (well && !taken && WellOf(well)->GetTextureNumber())
        AlertSoundPlay();
    g_free(png);
    g_object_unref(box);
}

std::string NameWithoutExtension(const char* path) {
    gchar* base = g_path_get_basename(path);
    std::string name = base;
    g_free(base);
    // "a.tar.gz" gives "a.tar", while a name whose last dot is its first character, such as
    // ".profile", stays whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Boolean IsIcnsPath(const char* path) {
    const size_t length = std::strlen(path);
    // The length is tested first so that the comparison cannot start before the beginning of the
    // path.
    return length > 5 && g_ascii_strcasecmp(path + length - 5, ".icns") == 0;
}

} // namespace

TFocusImageWell::TFocusImageWell(PaneIDT id) : LWidgetControl(id, 0, 0, 0) {
    GtkWidget* box = gtk_event_box_new();
    AdoptWidget(box);
    GtkWidget* frame = gtk_frame_new(nullptr);
    mImage = gtk_image_new();
    gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(mImage));
    gtk_container_add(GTK_CONTAINER(box), frame);
    gtk_widget_set_size_request(box, kWellSide, kWellSide);
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    gtk_widget_set_can_focus(box, TRUE);
    g_object_set_data(G_OBJECT(box), "pelorix-well", static_cast<LPane*>(this));
    if (AtkObject* accessible = gtk_widget_get_accessible(box))
        atk_object_set_role(accessible, ATK_ROLE_IMAGE);
    const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, kWellURIs},
                                      {const_cast<gchar*>("image/png"), 0, kWellPNG}};
    gtk_drag_dest_set(box, GTK_DEST_DEFAULT_ALL, targets, 2, GDK_ACTION_COPY);
    auto* self = static_cast<LPane*>(this);
    g_signal_connect(box, "drag-data-received", G_CALLBACK(OnWellDrop), self);
    g_signal_connect(box, "button-press-event", G_CALLBACK(OnWellPressed), self);
    g_signal_connect(box, "key-press-event", G_CALLBACK(OnWellKey), self);
}

TFocusImageWell::~TFocusImageWell() {
    // The box may outlive the well while a clipboard request is under way. OnClipboardImage then
    // finds null here and leaves the well alone.
    if (mWidget)
        g_object_set_data(G_OBJECT(mWidget), "pelorix-well", nullptr);
    if (mIcon)
        ReleaseIconRef(mIcon);
}

void TFocusImageWell::SetIconRef(IconRef icon) {
    // The new icon is acquired before the old one is released, so setting the same icon again
    // cannot drop its last reference in between.
    if (icon)
        AcquireIconRef(icon);
    if (mIcon)
        ReleaseIconRef(mIcon);
    mIcon = icon;
    CGImageRef image = icon ? PXIconRefCopyImage(icon, kWellImageSide) : nullptr;
    ShowImage(image);
    if (image)
        CGImageRelease(image);
}

void TFocusImageWell::ShowImage(CGImageRef image) {
    mShowsImage = image != nullptr;
    if (!image) {
        gtk_image_clear(GTK_IMAGE(mImage));
        return;
    }
    // Shown at most the well's size, scaled down keeping its shape.
    const double width = double(CGImageGetWidth(image));
    const double height = double(CGImageGetHeight(image));
    // A 256 by 128 image gets scale 0.25 and is drawn 64 by 32; one of 16 by 16 keeps scale 1. A
    // very flat one, 1000 by 4, would come to height 0, which the surface size below raises to 1.
    const double scale = std::min(1.0, kWellImageSide / std::max(width, height));
    cairo_surface_t* source = PXCGImageGetSurface(image);
    cairo_surface_t* shown = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(1, int(width * scale)), std::max(1, int(height * scale)));
    cairo_t* cr = cairo_create(shown);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    gtk_image_set_from_surface(GTK_IMAGE(mImage), shown);
    cairo_surface_destroy(shown);
}

Boolean TFocusImageWell::TakeImage(CGImageRef image, CFDataRef data, CFStringRef name) {
    ShowImage(image);
    // A screen reader says what the well now holds.
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(mWidget)))
        atk_object_set_description(accessible, name ? PXStringUTF8(name).c_str() : "image");
    // With nobody to receive and dispose of a handle none is made, and the image still counts as
    // taken.
    if (mValueMessage == msg_Nothing || !HasListeners())
        return true;
    Handle handle = nullptr;
    if (PtrToHand(CFDataGetBytePtr(data), &handle, CFDataGetLength(data)) != noErr)
        return false;
    // The listener gets a handle and a name reference of its own, because the callers release
    // theirs when this returns. The struct itself lies on the stack, so a listener must read it
    // during the broadcast.
    SImageWellDrop drop = {handle, name ? CFStringRef(CFRetain(name)) : nullptr, false};
    BroadcastMessage(mValueMessage, &drop);
    return true;
}

CFDataRef TFocusImageWell::CopyDataOfImage(CGImageRef image) const {
    return mTexture ? PXCopyImagePNGData(image) : PXIconFamilyDataCreateFromImage(image);
}

namespace {

constexpr UInt32 kAllIconData = 0xFFFFFFFF; // every size and depth the icon has

// The icon family of the file's own icon (its image in *image), or null.
CFDataRef CopyFileIconFamily(const char* path, CGImageRef* image) {
    FSRef ref;
    IconRef icon = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr ||
        GetIconRefFromFileInfo(&ref, &icon) != noErr)
        return nullptr;
    PXIconRefHolder held(icon);
    Handle family = nullptr;
    if (IconRefToIconFamily(icon, kAllIconData, &family) != noErr || !family)
        return nullptr;
    // The block of an unlocked handle may move, so it is locked while its bytes are copied. The
    // data and the image are then both made from this one family, so what the well shows matches
    // what it hands over.
    HLock(family);
    CFRef<CFDataRef> data(GetHandleSize(family) > 0
                              ? CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(*family),
                                             CFIndex(GetHandleSize(family)))
                              : nullptr);
    DisposeHandle(family);
    *image = data ? PXImageCreateFromIconFamilyData(CFDataGetBytePtr(data),
                                                    size_t(CFDataGetLength(data)))
                  : nullptr;
    return *image ? data.release() : nullptr;
}

} // namespace

Boolean TFocusImageWell::TakeImageFile(const char* path) {
    if (!path)
        return false;
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, NameWithoutExtension(path).c_str(),
                                                      kCFStringEncodingUTF8));
    CFRef<CFDataRef> family;
    gchar* bytes = nullptr;
    gsize length = 0;
    // A file over the size limit or one that cannot be read leaves family null, and the general
    // image reader below gets its turn.
    if (IsIcnsPath(path) && g_file_get_contents(path, &bytes, &length, nullptr)) {
        if (length <= kMaxIconFileSize)
            family.reset(CFDataCreate(nullptr, reinterpret_cast<UInt8*>(bytes), CFIndex(length)));
        g_free(bytes);
    }
    CGRef<CGImageRef> image(family ? PXImageCreateFromIconFamilyData(
                                         CFDataGetBytePtr(family), size_t(CFDataGetLength(family)))
                                   : PXImageCreateFromFile(path, nullptr));
    // An icon well hands an .icns file over as it is.
    CFRef<CFDataRef> data(image && family && !mTexture ? CFDataRef(CFRetain(family))
                          : image                      ? CopyDataOfImage(image)
                                                       : nullptr);
    // Any other file gives an icon well the file's own icon.
    if (!data && !mTexture) {
        // The helper leaves this untouched when it fails early, so it has to start as null. Image
        // and data are replaced together.
        CGImageRef fileIcon = nullptr;
        data.reset(CopyFileIconFamily(path, &fileIcon));
        image.reset(fileIcon);
    }
    if (!data) {
        if (mTexture)
            AlertSoundPlay();
        return false;
    }
    return TakeImage(image, data, name);
}

Boolean TFocusImageWell::TakeImageData(const void* bytes, size_t length) {
    CGRef<CGImageRef> image(PXImageCreateFromData(bytes, length, nullptr));
    // Bytes carry no file, so there is no file icon to fall back on and no name to pass: data that
    // cannot be decoded is simply not taken.
    CFRef<CFDataRef> data(image ? CopyDataOfImage(image) : nullptr);
    return data && TakeImage(image, data, nullptr);
}

// Returns before the image is there; OnClipboardImage finishes the work later and frees the guard,
// which therefore has to live on the heap.
void TFocusImageWell::PasteFromClipboard() {
    GtkClipboard* clipboard =
        gtk_widget_get_clipboard(GTK_WIDGET(mWidget), GDK_SELECTION_CLIPBOARD);
    // The well may go before the clipboard answers.
    auto* guard = new GWeakRef;
    g_weak_ref_init(guard, mWidget);
    gtk_clipboard_request_image(clipboard, OnClipboardImage, guard);
}
