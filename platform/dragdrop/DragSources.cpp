/*
 * Runs one drag at a time out of a window of the program, and makes and deletes private folders.
 * PXRunDrag keeps the run on its own stack, points gRun at it and turns the main loop until a
 * signal handler marks it ended. The handlers find the run through gRun and fill in the caller's
 * outcome. For a promised file the name goes into the source window's property before the loop;
 * when the target asks, the place is read back from there, checked, and handed to the source's
 * writer.
 */
#include "platform/dragdrop/DragSources.h"

#include "platform/dragdrop/DirectSaveProperty.h"

#include "platform/dragdrop/DropData.h"

#include "platform/services/EventQueue.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/WindowWidgets.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The drag being run; null between drags.
struct DragRun {
    // Source and outcome belong to the caller of PXRunDrag and must stay valid until its loop is
    // over.
    const PXDragSource* source;
    PXDragOutcome* outcome;
    // Null until GTK has begun the drag, so a handler called during the start matches no run and
    // does nothing.
    GdkDragContext* context = nullptr;
    bool ended = false;
};
DragRun* gRun = nullptr;

GdkAtom Atom(const char* name) {
    return gdk_atom_intern(name, FALSE);
}

// ---- The promised file ------------------------------------------------------

// Writes the promised file where the target asked; the answer for the
// target: "S" written, "E" refused (no fallback to try).
const char* KeepPromise(DragRun* run) {
    std::string folder, name, why;
    bool trash = false;
    const std::string uri = PXReadDirectSaveProperty(run->context);
    // The target has replaced the offered name with a full address by now. Nothing is written
    // unless that address passes the check, and the reason for a refusal goes to the outcome.
    if (!PXReadPromiseLocation(uri, &folder, &name, &trash, &why)) {
        run->outcome->onTrash = trash;
        run->outcome->refusal = why;
        return "E";
    }
    std::string written;
    // A promise without a writer fails like one whose writer reports an error: paramErr, -50, ends
    // the refusal text with "(-50)".
    OSStatus err = run->source->writePromise
                       ? run->source->writePromise(folder, name, &written, run->source->ref)
                       : paramErr;
    if (err) {
        run->outcome->refusal = "the file could not be written (" + std::to_string(err) + ")";
        return "E";
    }
    // The writer may have settled on another name, so the path it answers counts, not the folder
    // and name passed in.
    run->outcome->promised = written;
    // The target reads back where the file went when its name changed.
    gchar* final = g_filename_to_uri(written.c_str(), nullptr, nullptr);
    if (final) {
        PXWriteDirectSaveProperty(run->context, final);
        g_free(final);
    }
    return "S";
}

// ---- The drag's signals -----------------------------------------------------

void OnDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint, guint,
               gpointer) {
    DragRun* run = gRun;
    if (!run || context != run->context)
        return;
    const GdkAtom target = gtk_selection_data_get_target(selection);
    gchar* name = gdk_atom_name(target);
    const std::string asked = name ? name : "";
    g_free(name);
    std::string bytes;
    // The promised file is written during this request, and the bytes sent back are only the
    // one-letter answer, not its content. Other targets get their bytes from the source's
    // callback.
    if (asked == kPXDirectSaveTarget)
        bytes = KeepPromise(run);
    else if (!run->source->bytesFor || !run->source->bytesFor(asked, &bytes, run->source->ref))
        return;
    gtk_selection_data_set(selection, target, 8, reinterpret_cast<const guchar*>(bytes.data()),
                           gint(bytes.size()));
}

// The mouse-button and active-window bits are masked off, which leaves the bits of the keys.
UInt16 HeldModifiers() {
    EventModifiers modifiers = 0;
    PXGetMouseAndModifiers(nullptr, &modifiers);
    return UInt16(modifiers & ~(btnState | activeFlag));
}

// Either this handler or OnDragFailed can end the wait in PXRunDrag. Modifiers are read here,
// while the signal is handled, because the user may let go of the keys soon after.
void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer) {
    DragRun* run = gRun;
    if (!run || context != run->context)
        return;
    run->outcome->modifiers = HeldModifiers();
    run->outcome->dropped = gdk_drag_drop_succeeded(context);
    run->ended = true;
}

gboolean OnDragFailed(GtkWidget*, GdkDragContext* context, GtkDragResult, gpointer) {
    DragRun* run = gRun;
    if (run && context == run->context) {
        run->outcome->modifiers = HeldModifiers();
        run->outcome->dropped = false;
        run->ended = true;
    }
    return TRUE; // no animation back to the dock
}

// ---- The image ----------------------------------------------------------------

// The icon only shows where the drag goes and never takes a press. After a
// refused drop the toolkit slides it back to where the drag began, over the
// dock, and a press there meanwhile (the same item dragged again) belongs to
// the dock.
void LetPressesThrough(GdkDragContext* context) {
    GdkWindow* icon = gdk_drag_context_get_drag_window(context);
    if (!icon)
        return;
    // An empty input region lets pointer events fall through to whatever lies under the icon; its
    // look is not changed.
    cairo_region_t* none = cairo_region_create();
    gdk_window_input_shape_combine_region(icon, none, 0, 0);
    cairo_region_destroy(none);
}

// Only 32-bit images are drawn; a missing one or another depth gets GTK's default icon. The pixels
// are copied without conversion, so they must already be laid out as cairo's ARGB32, in rows of
// exactly width * 4 bytes.
void SetImage(GdkDragContext* context, CGImageRef image, Point hotSpot) {
    if (!image || CGImageGetBitsPerPixel(image) != 32) {
        gtk_drag_set_icon_default(context);
        return;
    }
    const int width = int(CGImageGetWidth(image)), height = int(CGImageGetHeight(image));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty after, or it
    // may draw from stale data.
    cairo_surface_flush(surface);
    const auto* from = static_cast<const UInt8*>(PXCGImageGetPixels(image));
    UInt8* to = cairo_image_surface_get_data(surface);
    // The length of a row in the surface is cairo's to choose, so it is asked for, and the rows
    // are copied one by one.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row)
        memcpy(to + row * stride, from + row * width * 4, size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    // GTK puts the surface's origin under the pointer. With a hot spot of h 10, v 4 the offset is
    // -10, -4, so pixel (10, 4) of the image lies there.
    cairo_surface_set_device_offset(surface, -hotSpot.h, -hotSpot.v);
    gtk_drag_set_icon_surface(context, surface);
    cairo_surface_destroy(surface);
}

// The number given with each target is 0 because OnDataGet tells targets apart by name. The caller
// owns the list and must release it.
GtkTargetList* TargetList(const PXDragSource& source) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    for (const std::string& target : source.targets)
        gtk_target_list_add(list, Atom(target.c_str()), 0, 0);
    if (!source.promisedName.empty())
        gtk_target_list_add(list, Atom(kPXDirectSaveTarget), 0, 0);
    return list;
}

// ---- Private folders ------------------------------------------------------------

int RemoveEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    // FTW_DP marks a folder whose contents were visited already, so rmdir finds it empty. An entry
    // that is gone meanwhile counts as deleted; another failure gives -1, which stops the walk.
    const int failed = kind == FTW_DP ? rmdir(path) : unlink(path);
    return failed && errno != ENOENT ? -1 : 0;
}

} // namespace

bool PXDragRunning() {
    return gRun != nullptr;
}

OSStatus PXRunDrag(const PXDragSource& source, PXDragOutcome* outcome) {
    // The loop below also dispatches the program's other events, so a second drag could be asked
    // for while one runs; gRun refuses it.
    if (!outcome || (source.targets.empty() && source.promisedName.empty()) || gRun)
        return paramErr;
    *outcome = PXDragOutcome{};
    if (!PXToolkitReady())
        return unimpErr;
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(source.window));
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window)
        return paramErr;
    // The start point is global, but GTK wants it relative to the widget: with the window at (100,
    // 50), a press at h 130, v 70 becomes (30, 20).
    gint left = 0, top = 0;
    gdk_window_get_origin(window, &left, &top);
    DragRun run{&source, outcome};
    const gulong get = g_signal_connect(widget, "drag-data-get", G_CALLBACK(OnDataGet), nullptr);
    const gulong end = g_signal_connect(widget, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
    const gulong failed =
        g_signal_connect(widget, "drag-failed", G_CALLBACK(OnDragFailed), nullptr);
    GtkTargetList* targets = TargetList(source);
    // Set only after the early returns above, as gRun points into this stack frame and must be
    // cleared before the function is left.
    gRun = &run;
    // Files of the dock are copied or linked by other programs, never moved
    // away from where they are; docks of this program read their own keys.
    run.context = gtk_drag_begin_with_coordinates(
        widget, targets, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK), 1, nullptr,
        source.start.h - left, source.start.v - top);
    gtk_target_list_unref(targets);
    if (run.context) {
        // This reference keeps the context valid through the loop and for the property's deletion,
        // even if GTK drops its own when the drag ends.
        g_object_ref(run.context);
        SetImage(run.context, source.image, source.hotSpot);
        LetPressesThrough(run.context);
        if (!source.promisedName.empty())
            PXWriteDirectSaveProperty(run.context, source.promisedName);
        // Each turn blocks until there is something to dispatch. The handlers run inside it and
        // set ended.
        while (!run.ended)
            g_main_context_iteration(nullptr, TRUE);
        if (!source.promisedName.empty())
            PXDeleteDirectSaveProperty(run.context);
        g_object_unref(run.context);
    }
    gRun = nullptr;
    g_signal_handler_disconnect(widget, get);
    g_signal_handler_disconnect(widget, end);
    g_signal_handler_disconnect(widget, failed);
    // Tests only whether the drag ever began. The reference was given up above, so the context
    // must not be used here.
    if (!run.context) {
        // The toolkit could not take the pointer (another program holds it):
        // the press simply ends, so say why nothing was dragged.
        fprintf(stderr, "Pelorix: the drag could not start: the pointer could not be taken.\n");
        return paramErr;
    }
    return outcome->dropped ? noErr : userCanceledErr;
}

bool PXReadPromiseLocation(const std::string& uri, std::string* folder, std::string* name,
                           bool* trash, std::string* why) {
    if (!folder || !name || !trash || !why)
        return false;
    *trash = false;
    if (uri.empty()) {
        *why = "the target named no place for the file";
        return false;
    }
    gchar* scheme = g_uri_parse_scheme(uri.c_str());
    const std::string kind = scheme ? scheme : "";
    g_free(scheme);
    if (kind == "trash") {
        *trash = true;
        *why = "the trash takes no promised file";
        return false;
    }
    gchar* host = nullptr;
    gchar* path = kind == "file" ? g_filename_from_uri(uri.c_str(), &host, nullptr) : nullptr;
    const bool local = !host || !*host || g_strcmp0(host, "localhost") == 0 ||
                       g_strcmp0(host, g_get_host_name()) == 0;
    const std::string full = path ? path : "";
    g_free(host);
    g_free(path);
    if (full.empty() || !local) {
        *why = "the target asked for a place that is not a file of this machine";
        return false;
    }
    // "/a/b.txt" splits at 2 into "/a" and "b.txt"; "/b.txt" splits at 0, where the folder must be
    // "/" rather than empty. A path ending in a slash leaves an empty name and is refused.
    const size_t slash = full.rfind('/');
    const std::string last = full.substr(slash + 1);
    if (slash == std::string::npos || !PXIsOneFileName(last, nullptr)) {
        *why = "the target asked for a name that is not one file name";
        return false;
    }
    *folder = slash == 0 ? "/" : full.substr(0, slash);
    *name = last;
    return true;
}

OSStatus PXMakePrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return paramErr;
    const size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (g_mkdir_with_parents(parent.c_str(), 0700) != 0)
        return fnfErr;
    // A folder that exists already is no error yet; the checks below decide whether it may be
    // used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fnfErr;
    // The folder is opened once, and owner and mode are checked and changed through the
    // descriptor, so all of it concerns the same folder even if the path is replaced meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return permErr; // a link or no folder
    struct stat info {};
    OSStatus err = fstat(fd, &info) == 0 && info.st_uid == geteuid() ? noErr : permErr;
    // Any bit for group or others triggers the change: 0755 & 077 is 055, so the mode becomes
    // 0700, while 0700 & 077 is 0 and is left alone.
    if (!err && (info.st_mode & 077) && fchmod(fd, 0700) != 0)
        err = permErr;
    close(fd);
    return err;
}

OSStatus PXDeleteFolderTree(const std::string& path) {
    struct stat info {};
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return noErr;
    // lstat does not follow links, so a path that is itself a link lands here and only the link is
    // removed.
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0 ? noErr : ioErr;
    // Limits the descriptors nftw holds at once, not the depth it reaches. FTW_DEPTH visits
    // contents before their folder, which RemoveEntry depends on, and FTW_PHYS keeps it from
    // following links.
    constexpr int kOpenFolders = 16;
    return nftw(path.c_str(), RemoveEntry, kOpenFolders, FTW_DEPTH | FTW_PHYS) == 0 ? noErr : ioErr;
}
