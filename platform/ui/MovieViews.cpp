#include "platform/ui/MovieViews.h"

#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/sound/GStreamerLibrary.h"
#include "platform/ui/DialogItems.h"

#include <string>

struct OpaquePXMovieView {
    GtkWidget* stack = nullptr; // the picture, and the movie once started
    GtkWidget* picture = nullptr;
    GstElement* player = nullptr;
    guint busWatch = 0;
    bool playing = false;
};

namespace {

constexpr const char* kPictureChild = "picture";
constexpr const char* kMovieChild = "movie";

// The file of a resource of the bundle; empty for none (a name that would
// leave the Resources folder names none).
std::string ResourcePath(CFStringRef name) {
    const std::string text = name ? PXStringUTF8(name) : std::string();
    if (text.empty() || text.find('/') != std::string::npos || text == "." || text == "..")
        return std::string();
    const std::string resources = PXGetBundleResourcesPath();
    return resources.empty() ? std::string() : resources + "/" + text;
}

void StopMovie(PXMovieViewRef view) {
    const PXGStreamer* gst = PXStartGStreamer();
    if (view->busWatch)
        g_source_remove(view->busWatch);
    view->busWatch = 0;
    if (view->player && gst) {
        gst->elementSetState(view->player, GST_STATE_NULL);
        gst->objectUnref(view->player);
    }
    view->player = nullptr;
    view->playing = false;
}

// A movie that cannot be played gives its place back to the picture.
gboolean OnMovieMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* view = static_cast<PXMovieViewRef>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        view->busWatch = 0; // ended by the answer below
        StopMovie(view);
        gtk_stack_set_visible_child_name(GTK_STACK(view->stack), kPictureChild);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// A player of the movie file drawing into a widget of its own (added to the
// stack), paused at its start so that its first frame is ready; null when
// the file is missing or GStreamer or its widget sink is not there.
GstElement* NewMoviePlayer(const std::string& path, GtkWidget* stack) {
    const PXGStreamer* gst = PXStartGStreamer();
    if (!gst || path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return nullptr;
    GstElement* sink = gst->elementFactoryMake("gtksink", nullptr);
    GstElement* player = sink ? gst->elementFactoryMake("playbin", nullptr) : nullptr;
    if (!player) {
        if (sink)
            gst->objectUnref(gst->objectRefSink(sink));
        return nullptr;
    }
    gst->objectRefSink(player);
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    g_object_set(player, "uri", uri, "video-sink", sink, nullptr);
    g_free(uri);
    // The movie plays without its sound, as a picture beside the texts.
    if (GstElement* silence = gst->elementFactoryMake("fakesink", nullptr))
        g_object_set(player, "audio-sink", silence, nullptr);
    GtkWidget* widget = nullptr;
    g_object_get(sink, "widget", &widget, nullptr);
    if (widget) {
        gtk_widget_show(widget); // a stack shows only a child that is visible
        gtk_stack_add_named(GTK_STACK(stack), widget, kMovieChild);
        g_object_unref(widget);
    }
    if (!widget || gst->elementSetState(player, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst->elementSetState(player, GST_STATE_NULL);
        gst->objectUnref(player);
        return nullptr;
    }
    return player;
}

} // namespace

PXMovieViewRef PXMakeDialogMovieView(DialogRef dialog, DialogItemIndex item, CFStringRef movieName,
                                     CFStringRef pictureName) {
    GtkWidget* box = PXDialogItemWidget(dialog, item);
    if (!box || !GTK_IS_BOX(box))
        return nullptr;
    auto* view = new OpaquePXMovieView;
    view->stack = gtk_stack_new();
    const std::string picture = ResourcePath(pictureName);
    GtkWidget* image = picture.empty() ? gtk_image_new() : gtk_image_new_from_file(picture.c_str());
    view->picture = image;
    gtk_stack_add_named(GTK_STACK(view->stack), image, kPictureChild);
    gtk_box_pack_start(GTK_BOX(box), view->stack, FALSE, FALSE, 0);
    gtk_widget_show_all(view->stack);
    gtk_stack_set_visible_child_name(GTK_STACK(view->stack), kPictureChild);
    view->player = NewMoviePlayer(ResourcePath(movieName), view->stack);
    if (view->player) {
        const PXGStreamer* gst = PXStartGStreamer();
        GstBus* bus = gst->elementGetBus(view->player);
        view->busWatch = gst->busAddWatch(bus, OnMovieMessage, view);
        gst->objectUnref(bus);
    }
    return view;
}

void PXSetMovieViewPicture(PXMovieViewRef view, GWorldPtr world) {
    cairo_surface_t* surface = PXGetGWorldCairoSurface(world);
    if (!view || !surface)
        return;
    cairo_surface_mark_dirty(surface); // its pixels were written directly
    if (gtk_image_get_storage_type(GTK_IMAGE(view->picture)) != GTK_IMAGE_SURFACE) {
        gtk_image_set_from_surface(GTK_IMAGE(view->picture), surface);
        return;
    }
    cairo_surface_t* shown = nullptr;
    g_object_get(view->picture, "surface", &shown, nullptr);
    if (shown != surface)
        gtk_image_set_from_surface(GTK_IMAGE(view->picture), surface);
    else
        gtk_widget_queue_draw(view->picture);
    if (shown)
        cairo_surface_destroy(shown);
}

Boolean PXMovieViewHasMovie(PXMovieViewRef view) {
    return view && view->player;
}

void PXStartMovieView(PXMovieViewRef view) {
    const PXGStreamer* gst = PXStartGStreamer();
    if (!view || !view->player || !gst)
        return;
    // Paused at its start since it was made, so it plays from there.
    if (gst->elementSetState(view->player, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        StopMovie(view);
        return;
    }
    gtk_stack_set_visible_child_name(GTK_STACK(view->stack), kMovieChild);
    view->playing = true;
}

Boolean PXMovieViewIsPlaying(PXMovieViewRef view) {
    return view && view->playing;
}

void PXDisposeMovieView(PXMovieViewRef view) {
    if (!view)
        return;
    StopMovie(view);
    gtk_widget_destroy(view->stack);
    delete view;
}
