// A window's pixels on the X server, and the program's image of them while
// it draws.
#include "platform/ui/WindowBacking.h"

#include "platform/ui/Windows.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <algorithm>
#include <cairo-xlib.h>
#include <cstring>
#include <gdk/gdkx.h>
#include <glib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <utility>
#include <vector>

namespace {

// Areas smaller than this many pixels go inside the put request itself,
// where copying them costs less than the shared put's own request.
constexpr long kSharedPutPixels = 16 * 1024;
constexpr int kImageDepth = 32;

// A shared segment attached on both sides, and its size in bytes.
struct Segment {
    XShmSegmentInfo info{};
    size_t size = 0;
};

// What lets an image's pixels travel to and from the server: an XImage over
// them, and where shared memory serves, the segment they sit in. Freed with
// the image's last reference.
struct ImageTransfer {
    Display* display = nullptr;
    XImage* plain = nullptr;  // over the image's pixels
    XImage* shared = nullptr; // the same pixels in a shared segment; null without
    Segment segment;
    // The same over the same pixels for windows of another depth (an opaque
    // visual's 24), made when first shown on one.
    int otherDepth = 0;
    XImage* otherPlain = nullptr;
    XImage* otherShared = nullptr;
};
const cairo_user_data_key_t kTransferKey{};

void DetachSegment(Display* d, Segment& segment) {
    XShmDetach(d, &segment.info);
    shmdt(segment.info.shmaddr);
}

// The segment of the last image let go, kept a while for the next image of
// about its size. A new segment costs a page fault for each of its pages the
// first time each side touches it, which on a virtual machine adds up to a
// tenth of a second for a large dock: a window drawn again soon after its
// image went (the next layer switch, the next dock drawn at start-up) then
// pays that in the middle of its drawing. The segment goes after a quiet
// spell, so that an idle program holds no image's memory.
constexpr guint kSpareKeptSeconds = 5;
struct Spare {
    Display* display = nullptr; // null: no spare
    Segment segment;
    guint timer = 0;
} gSpare;

void DropSpare() {
    if (gSpare.timer)
        g_source_remove(std::exchange(gSpare.timer, 0));
    if (gSpare.display)
        DetachSegment(std::exchange(gSpare.display, nullptr), gSpare.segment);
}

void KeepSpare(Display* d, const Segment& segment) {
    DropSpare();
    gSpare.display = d;
    gSpare.segment = segment;
    gSpare.timer = g_timeout_add_seconds(
        kSpareKeptSeconds,
        [](gpointer) -> gboolean {
            gSpare.timer = 0;
            DropSpare();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

// The spare segment when it holds size bytes without holding more than
// twice as many (a small window would keep a large one alive).
bool TakeSpare(Display* d, size_t size, Segment* segment) {
    if (gSpare.display != d || gSpare.segment.size < size || gSpare.segment.size / 2 > size)
        return false;
    g_source_remove(std::exchange(gSpare.timer, 0));
    gSpare.display = nullptr;
    *segment = gSpare.segment;
    return true;
}

void FreeTransfer(void* data) {
    auto* t = static_cast<ImageTransfer*>(data);
    for (XImage* image : {t->plain, t->shared, t->otherPlain, t->otherShared}) {
        if (!image)
            continue;
        image->data = nullptr; // the image surface's pixels
        XDestroyImage(image);
    }
    if (t->shared)
        KeepSpare(t->display, t->segment);
    delete t;
}

ImageTransfer* TransferOf(cairo_surface_t* image) {
    return static_cast<ImageTransfer*>(cairo_surface_get_user_data(image, &kTransferKey));
}

// X images over the transfer's pixels for a drawable of depth: the pixmap's
// own, or made for the other depth and kept; false where an X image of that
// depth does not hold the pixels as the image's 32-bit words.
bool ImagesOfDepth(ImageTransfer* t, Visual* visual, int depth, XImage** plain, XImage** shared) {
    if (depth == kImageDepth) {
        *plain = t->plain, *shared = t->shared;
        return true;
    }
    if (t->otherDepth != depth) {
        for (XImage** image : {&t->otherPlain, &t->otherShared})
            if (*image)
                (*image)->data = nullptr, XDestroyImage(std::exchange(*image, nullptr));
        t->otherDepth = depth;
        const unsigned width = unsigned(t->plain->width), height = unsigned(t->plain->height);
        t->otherPlain = XCreateImage(t->display, visual, unsigned(depth), ZPixmap, 0,
                                     t->plain->data, width, height, 32, t->plain->bytes_per_line);
        if (t->otherPlain)
            t->otherPlain->byte_order = t->plain->byte_order;
        if (t->shared)
            t->otherShared = XShmCreateImage(t->display, visual, unsigned(depth), ZPixmap,
                                             t->plain->data, &t->segment.info, width, height);
    }
    auto fits = [&](const XImage* image) {
        return image && image->bits_per_pixel == 32 &&
               image->bytes_per_line == t->plain->bytes_per_line;
    };
    *plain = fits(t->otherPlain) ? t->otherPlain : nullptr;
    *shared = fits(t->otherShared) ? t->otherShared : nullptr;
    return *plain;
}

// Puts the image's pixels within area (clipped to its size) to a drawable of
// the images' depth: through the shared segment where a rectangle is worth
// the shared put's own request, inside the request otherwise. Whether any
// pixels went.
bool PutArea(Display* d, Drawable target, GC gc, XImage* plain, XImage* shared,
             const cairo_region_t* area) {
    bool put = false;
    for (int i = 0, n = cairo_region_num_rectangles(area); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(area, i, &r);
        const int x = std::max(r.x, 0), y = std::max(r.y, 0);
        const int right = std::min(r.x + r.width, plain->width),
                  bottom = std::min(r.y + r.height, plain->height);
        if (right <= x || bottom <= y)
            continue;
        const unsigned w = unsigned(right - x), h = unsigned(bottom - y);
        put = true;
        if (shared && long(w) * long(h) >= kSharedPutPixels)
            XShmPutImage(d, target, gc, shared, x, y, x, y, w, h, False);
        else
            XPutImage(d, target, gc, plain, x, y, x, y, w, h);
    }
    return put;
}

// Whether the server takes shared-memory images from this program: one
// refused attachment (a remote server's) turns them off for the run.
enum class Sharing { Unknown, Yes, No };
Sharing gSharing = Sharing::Unknown;

bool ServerMaySharePixels(Display* d) {
    if (gSharing == Sharing::Unknown && !XShmQueryExtension(d))
        gSharing = Sharing::No;
    if (gSharing == Sharing::Unknown &&
        ImageByteOrder(d) != (G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst))
        gSharing = Sharing::No;
    return gSharing != Sharing::No;
}

// A shared segment of size bytes attached on both sides, marked for removal
// so that it goes once both let it go; false where the server refuses it.
bool AttachSegment(Display* d, size_t size, XShmSegmentInfo* segment) {
    segment->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment->shmid < 0)
        return false;
    segment->shmaddr = static_cast<char*>(shmat(segment->shmid, nullptr, 0));
    segment->readOnly = False;
    bool attached = segment->shmaddr != reinterpret_cast<char*>(-1);
    if (attached) {
        // The server must have attached the segment before it is marked
        // for removal: the answer to the attachment is waited for.
        GdkDisplay* display = gdk_x11_lookup_xdisplay(d);
        if (display)
            gdk_x11_display_error_trap_push(display);
        attached = XShmAttach(d, segment);
        XSync(d, False);
        if (display && gdk_x11_display_error_trap_pop(display))
            attached = false;
        if (!attached)
            shmdt(segment->shmaddr);
    }
    shmctl(segment->shmid, IPC_RMID, nullptr);
    gSharing = attached ? Sharing::Yes : Sharing::No;
    return attached;
}

// A segment of size bytes for a new image: the spare where one fits, or
// else a new one (all zero); false where the server refuses it. An image
// filled from the pixmap takes the spare as it is: the server answers the
// fetch only after it has read the puts still queued from the spare's last
// image. A transparent one is cleared, once the server has read those puts;
// the docks drawn one after another at start-up then share one segment
// instead of each holding a new one beside the spare.
bool SegmentFor(Display* d, size_t size, bool transparent, Segment* segment) {
    if (TakeSpare(d, size, segment)) {
        if (transparent) {
            XSync(d, False);
            std::memset(segment->info.shmaddr, 0, size);
        }
        return true;
    }
    segment->size = size;
    return AttachSegment(d, size, &segment->info);
}

// An image whose pixels sit in a shared segment, with its transfer; null
// where the server cannot share them.
cairo_surface_t* MakeSharedImage(Display* d, Visual* visual, int width, int height,
                                 bool transparent, ImageTransfer* t) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (!ServerMaySharePixels(d) || stride != width * 4 ||
        !SegmentFor(d, size_t(stride) * size_t(height), transparent, &t->segment))
        return nullptr;
    char* pixels = t->segment.info.shmaddr;
    t->shared = XShmCreateImage(d, visual, kImageDepth, ZPixmap, pixels, &t->segment.info,
                                unsigned(width), unsigned(height));
    if (!t->shared || t->shared->bytes_per_line != stride) {
        if (t->shared)
            t->shared->data = nullptr, XDestroyImage(t->shared), t->shared = nullptr;
        DetachSegment(d, t->segment);
        return nullptr;
    }
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                               CAIRO_FORMAT_ARGB32, width, height, stride);
}

} // namespace

void PXLetSpareWindowImageGo() {
    DropSpare();
}

void WindowBacking::Open(Display* display, int width, int height) {
    display_ = display;
    width_ = std::max(width, 1), height_ = std::max(height, 1);
    // Both answers are the client's own (the visuals came with the
    // connection, the formats are asked once per display): a server that
    // cannot composite leaves the pixels with the program.
    XVisualInfo info;
    if (XMatchVisualInfo(display, DefaultScreen(display), kImageDepth, TrueColor, &info) &&
        info.red_mask == 0xFF0000 && info.green_mask == 0xFF00 && info.blue_mask == 0xFF &&
        XRenderFindStandardFormat(display, PictStandardARGB32))
        visual_ = info.visual;
}

bool WindowBacking::MakePixmap() {
    if (pixmap_ || !visual_)
        return pixmap_ != 0;
    pixmap_ = XCreatePixmap(display_, DefaultRootWindow(display_), unsigned(width_),
                            unsigned(height_), kImageDepth);
    XGCValues values{};
    values.foreground = 0;
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, pixmap_, GCForeground | GCGraphicsExposures, &values);
    XFillRectangle(display_, pixmap_, gc_, 0, 0, unsigned(width_), unsigned(height_));
    serverSurface_ = cairo_xlib_surface_create(display_, pixmap_, visual_, width_, height_);
    MakePicture();
    return true;
}

// The pixmap as a source of the server's compositing, which converts its
// pixels for windows of another depth.
void WindowBacking::MakePicture() {
    XRenderPictFormat* format = XRenderFindStandardFormat(display_, PictStandardARGB32);
    picture_ = format ? XRenderCreatePicture(display_, pixmap_, format, 0, nullptr) : 0;
}

void WindowBacking::Close() {
    if (image_)
        cairo_surface_destroy(std::exchange(image_, nullptr));
    if (behind_)
        cairo_region_destroy(std::exchange(behind_, nullptr));
    if (windowGc_)
        XFreeGC(display_, std::exchange(windowGc_, nullptr));
    if (serverSurface_) {
        cairo_surface_finish(serverSurface_);
        cairo_surface_destroy(std::exchange(serverSurface_, nullptr));
    }
    if (picture_)
        XRenderFreePicture(display_, std::exchange(picture_, 0));
    if (gc_)
        XFreeGC(display_, std::exchange(gc_, nullptr));
    if (pixmap_)
        XFreePixmap(display_, std::exchange(pixmap_, 0));
    visual_ = nullptr;
    display_ = nullptr;
}

cairo_surface_t* WindowBacking::MakeImage(bool transparent) const {
    if (!pixmap_)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    auto* t = new ImageTransfer;
    t->display = display_;
    cairo_surface_t* image = MakeSharedImage(display_, visual_, width_, height_, transparent, t);
    if (!image)
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        FreeTransfer(t);
        return image;
    }
    t->plain =
        XCreateImage(display_, visual_, kImageDepth, ZPixmap, 0,
                     reinterpret_cast<char*>(cairo_image_surface_get_data(image)), unsigned(width_),
                     unsigned(height_), 32, cairo_image_surface_get_stride(image));
    if (t->plain)
        t->plain->byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
    cairo_surface_set_user_data(image, &kTransferKey, t, FreeTransfer);
    return image;
}

// Fills the new image from the pixmap.
void WindowBacking::Fetch() {
    ImageTransfer* t = TransferOf(image_);
    if (!t)
        return;
    if (t->shared)
        XShmGetImage(display_, pixmap_, t->shared, 0, 0, AllPlanes);
    else if (t->plain)
        XGetSubImage(display_, pixmap_, 0, 0, unsigned(width_), unsigned(height_), AllPlanes,
                     ZPixmap, t->plain, 0, 0);
    cairo_surface_mark_dirty(image_);
}

cairo_surface_t* WindowBacking::Image() {
    if (image_)
        return image_;
    MakePixmap();
    // Transparent, as a pixmap not yet put to is, or fetched from the pixmap.
    image_ = MakeImage(blank_ || !pixmap_);
    if (pixmap_ && !blank_)
        Fetch();
    return image_;
}

void WindowBacking::Resize(int width, int height) {
    width = std::max(width, 1), height = std::max(height, 1);
    if (width == width_ && height == height_)
        return;
    const int keptWidth = std::min(width, width_), keptHeight = std::min(height, height_);
    width_ = width, height_ = height;
    if (visual_ && !pixmap_)
        return; // nothing made yet: the pixmap is made at this size when first used
    if (!pixmap_) {
        cairo_surface_t* old = image_;
        image_ = MakeImage(true);
        if (old) {
            cairo_t* cr = cairo_create(image_);
            cairo_set_source_surface(cr, old, 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(old);
        }
        return;
    }
    CatchUp();
    if (image_)
        cairo_surface_destroy(std::exchange(image_, nullptr));
    const Pixmap old = pixmap_;
    pixmap_ = XCreatePixmap(display_, DefaultRootWindow(display_), unsigned(width_),
                            unsigned(height_), kImageDepth);
    XFillRectangle(display_, pixmap_, gc_, 0, 0, unsigned(width_), unsigned(height_));
    XCopyArea(display_, old, pixmap_, gc_, 0, 0, unsigned(keptWidth), unsigned(keptHeight), 0, 0);
    if (picture_)
        XRenderFreePicture(display_, picture_);
    XFreePixmap(display_, old);
    MakePicture();
    cairo_xlib_surface_set_drawable(serverSurface_, pixmap_, width_, height_);
    // The server makes and clears the new pixmap while the program goes on:
    // left in the queue, that work waits for the next round trip, which then
    // waits for all of it.
    XFlush(display_);
}

void WindowBacking::Put(const cairo_region_t* area) {
    ImageTransfer* t = image_ && pixmap_ ? TransferOf(image_) : nullptr;
    if (!t || !t->plain)
        return;
    cairo_surface_flush(image_);
    if (PutArea(display_, pixmap_, gc_, t->plain, t->shared, area))
        blank_ = false;
    if (behind_)
        cairo_region_subtract(behind_, area);
}

void WindowBacking::CatchUp() {
    if (!behind_)
        return;
    cairo_region_t* area = std::exchange(behind_, nullptr);
    Put(area);
    cairo_region_destroy(area);
}

bool WindowBacking::TakesImageWords(Visual* visual, int depth) {
    return visual && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF && (depth == 24 || depth == kImageDepth);
}

bool WindowBacking::Release() {
    if (!image_)
        return true;
    if (!pixmap_ || cairo_surface_get_reference_count(image_) > 1)
        return false;
    CatchUp();
    cairo_surface_destroy(std::exchange(image_, nullptr));
    return true;
}

cairo_surface_t* WindowBacking::ServerSurface() {
    MakePixmap();
    CatchUp();
    return serverSurface_;
}

void WindowBacking::Show(Drawable window, Visual* visual, int depth, const cairo_region_t* area) {
    if (ShowWords(window, visual, depth, area) || !MakePixmap())
        return;
    Put(area);
    CopyTo(window, visual, area);
}

bool WindowBacking::ShowWords(Drawable window, Visual* visual, int depth,
                              const cairo_region_t* area) {
    ImageTransfer* t = image_ && pixmap_ ? TransferOf(image_) : nullptr;
    XImage *plain = nullptr, *shared = nullptr;
    if (!t || !t->plain || !TakesImageWords(visual, depth) ||
        !ImagesOfDepth(t, visual, depth, &plain, &shared))
        return false;
    if (windowGc_ && windowDepth_ != depth)
        XFreeGC(display_, std::exchange(windowGc_, nullptr));
    if (!windowGc_) {
        XGCValues values{};
        values.graphics_exposures = False;
        windowGc_ = XCreateGC(display_, window, GCGraphicsExposures, &values);
        windowDepth_ = depth;
    }
    cairo_surface_flush(image_);
    PutArea(display_, window, windowGc_, plain, shared, area);
    if (!behind_)
        behind_ = cairo_region_create();
    cairo_region_union(behind_, area);
    return true;
}

void WindowBacking::CopyTo(Drawable window, Visual* visual, const cairo_region_t* area) {
    CatchUp();
    XRenderPictFormat* format = picture_ ? XRenderFindVisualFormat(display_, visual) : nullptr;
    const int n = cairo_region_num_rectangles(area);
    if (!format || n == 0)
        return;
    std::vector<XRectangle> rects(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(area, i, &r);
        rects[size_t(i)] = {short(r.x), short(r.y), static_cast<unsigned short>(r.width),
                            static_cast<unsigned short>(r.height)};
    }
    cairo_rectangle_int_t box;
    cairo_region_get_extents(area, &box);
    const Picture target = XRenderCreatePicture(display_, window, format, 0, nullptr);
    XRenderSetPictureClipRectangles(display_, target, 0, 0, rects.data(), n);
    XRenderComposite(display_, PictOpSrc, picture_, None, target, box.x, box.y, 0, 0, box.x, box.y,
                     unsigned(box.width), unsigned(box.height));
    XRenderFreePicture(display_, target);
}
