#include "platform/ui/MovieViews.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/resources/Bundle.h"
#include "platform/sound/Sound.h"
#include "platform/ui/DialogItems.h"

#include <string>

struct OpaquePXMovieView {
    GtkWidget* picture = nullptr; // the still picture, then the movie's pictures
    Movie movie = nullptr;
    CGImageRef frame = nullptr; // shown now, retained
    bool playing = false;
};

namespace {

// The file of a resource of the bundle; empty for none (a name that would
// leave the Resources folder names none).
std::string ResourcePath(CFStringRef name) {
    const std::string text = name ? PXStringUTF8(name) : std::string();
    if (text.empty() || text.find('/') != std::string::npos || text == "." || text == "..")
        return std::string();
    const std::string resources = PXGetBundleResourcesPath();
    return resources.empty() ? std::string() : resources + "/" + text;
}

// The movie of the file, ready at its start; null when the file is missing
// or GStreamer cannot play it.
Movie NewPrerolledMovie(const std::string& path) {
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return nullptr;
    Movie movie = PXNewMovieFromFilePath(path.c_str());
    if (movie && PrerollMovie(movie, 0, GetMoviePreferredRate(movie)) != noErr) {
        DisposeMovie(movie);
        movie = nullptr;
    }
    return movie;
}

} // namespace

PXMovieViewRef PXMakeDialogMovieView(DialogRef dialog, DialogItemIndex item, CFStringRef movieName,
                                     CFStringRef pictureName) {
    GtkWidget* box = PXDialogItemWidget(dialog, item);
    if (!box || !GTK_IS_BOX(box))
        return nullptr;
    auto* view = new OpaquePXMovieView;
    const std::string picture = ResourcePath(pictureName);
    view->picture = picture.empty() ? gtk_image_new() : gtk_image_new_from_file(picture.c_str());
    gtk_box_pack_start(GTK_BOX(box), view->picture, FALSE, FALSE, 0);
    gtk_widget_show(view->picture);
    // The pane keeps the picture's place when a smaller movie plays in it.
    GtkRequisition size{};
    gtk_widget_get_preferred_size(view->picture, nullptr, &size);
    gtk_widget_set_size_request(view->picture, size.width, size.height);
    view->movie = NewPrerolledMovie(ResourcePath(movieName));
    return view;
}

void PXSetMovieViewPicture(PXMovieViewRef view, GWorldPtr world) {
    cairo_surface_t* surface = PXGetGWorldCairoSurface(world);
    if (!view || !surface || view->playing)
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
    return view && view->movie;
}

void PXStartMovieView(PXMovieViewRef view) {
    if (!view || !view->movie)
        return;
    StartMovie(view->movie);
    view->playing = true;
    PXStepMovieView(view);
}

void PXStepMovieView(PXMovieViewRef view) {
    if (!view || !view->playing)
        return;
    CGImageRef frame = PXCopyMovieFrame(view->movie);
    if (!frame)
        return; // the picture or the last frame stays
    gtk_image_set_from_surface(GTK_IMAGE(view->picture), PXCGImageGetSurface(frame));
    CGImageRelease(view->frame);
    view->frame = frame;
}

Boolean PXMovieViewIsPlaying(PXMovieViewRef view) {
    return view && view->playing;
}

void PXDisposeMovieView(PXMovieViewRef view) {
    if (!view)
        return;
    if (view->movie) {
        StopMovie(view->movie);
        DisposeMovie(view->movie);
    }
    gtk_widget_destroy(view->picture);
    CGImageRelease(view->frame);
    delete view;
}
