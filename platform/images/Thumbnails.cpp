// Thumbnails of files through the freedesktop thumbnail standard: read
// from the shared cache, requested from the desktop's thumbnailer over D-Bus
// without waiting for it.
#include "platform/images/Images.h"

#include "platform/files/Files.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/images/ImagesPrivate.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

struct ThumbnailSize {
    const char* name;
    int side;
};
constexpr ThumbnailSize kSizes[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// The versions of files already asked for in this run (URI and change
// time), so that redrawing does not ask again while the thumbnailer works,
// while a file that changed since is asked for again.
std::set<std::string>& RequestedURIs() {
    static std::set<std::string> requested;
    return requested;
}

struct Request {
    std::string uri, mimeType, flavour;
};

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<Request*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (bus) {
        const gchar* uris[] = {request->uri.c_str(), nullptr};
        const gchar* types[] = {request->mimeType.c_str(), nullptr};
        // The answer (a request handle) is not needed: the thumbnail shows up
        // in the cache.
        g_dbus_connection_call(
            bus, "org.freedesktop.thumbnails.Thumbnailer1",
            "/org/freedesktop/thumbnails/Thumbnailer1", "org.freedesktop.thumbnails.Thumbnailer1",
            "Queue",
            g_variant_new("(^as^asssu)", uris, types, request->flavour.c_str(), "default", 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
        g_object_unref(bus);
    }
    delete request;
}

// The MIME type the desktop gives the file by its name.
std::string GuessedMimeType(const char* path) {
    gchar* type = PXGuessContentType(path);
    gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
    std::string result = mime ? mime : "application/octet-stream";
    g_free(mime);
    g_free(type);
    return result;
}

void AskThumbnailer(const std::string& uri, const char* path, const struct stat& file,
                    const char* flavour) {
    if (!RequestedURIs().insert(uri + '\n' + std::to_string((long long)file.st_mtime)).second)
        return;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBus, new Request{uri, GuessedMimeType(path), flavour});
}

// The thumbnail at the cache path when it was made for this file (its
// Thumb::URI) and this version of it (its Thumb::MTime), as the freedesktop
// thumbnail standard asks. Only a file of the cache itself is read, not one
// a link there points to.
GdkPixbuf* LoadCurrentThumbnail(const std::string& thumbPath, const std::string& uri,
                                const struct stat& file) {
    struct stat kept;
    std::vector<UInt8> bytes;
    if (lstat(thumbPath.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode) ||
        !PXReadRegularFile(thumbPath.c_str(), kPXMaxImageBytes, &bytes))
        return nullptr;
    GdkPixbuf* pb = PXPixbufCreateFromData(bytes.data(), bytes.size(), "png");
    const gchar* mtime = pb ? gdk_pixbuf_get_option(pb, "tEXt::Thumb::MTime") : nullptr;
    const gchar* forURI = pb ? gdk_pixbuf_get_option(pb, "tEXt::Thumb::URI") : nullptr;
    if (mtime && forURI && uri == forURI &&
        std::string(mtime) == std::to_string((long long)file.st_mtime))
        return pb;
    if (pb)
        g_object_unref(pb);
    return nullptr;
}

cairo_surface_t* FitSurface(cairo_surface_t* s, double maxWidth, double maxHeight) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    double scale = std::min({1.0, maxWidth / w, maxHeight / h});
    if (scale >= 1.0)
        return s;
    int fw = std::max(1, int(std::lround(w * scale))),
        fh = std::max(1, int(std::lround(h * scale)));
    cairo_surface_t* fitted = PXCairoSurfaceCreateScaled(s, fw, fh);
    cairo_surface_destroy(s);
    return fitted;
}

// Kept sizes in the order they are tried: the smallest large enough, then
// the larger ones, then the smaller ones from the largest down.
std::vector<const ThumbnailSize*> SizeOrder(double side) {
    std::vector<const ThumbnailSize*> order;
    for (const ThumbnailSize& s : kSizes)
        if (s.side >= side)
            order.push_back(&s);
    for (auto it = std::rbegin(kSizes); it != std::rend(kSizes); ++it)
        if (it->side < side)
            order.push_back(&*it);
    return order;
}

} // namespace

std::string PXThumbnailPath(const char* uri, const char* sizeName) {
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri, -1);
    gchar* path = g_build_filename(g_get_user_cache_dir(), "thumbnails", sizeName, md5, nullptr);
    std::string result = std::string(path) + ".png";
    g_free(path);
    g_free(md5);
    return result;
}

CGImageRef PXThumbnailCreateForFile(const char* path, double maxWidth, double maxHeight) {
    struct stat st;
    if (!path || !(maxWidth >= 1) || !(maxHeight >= 1) || stat(path, &st) != 0)
        return nullptr;
    gchar* uriText = g_filename_to_uri(path, nullptr, nullptr);
    if (!uriText)
        return nullptr;
    std::string uri = uriText;
    g_free(uriText);
    std::vector<const ThumbnailSize*> order = SizeOrder(std::max(maxWidth, maxHeight));
    for (const ThumbnailSize* size : order) {
        GdkPixbuf* pb = LoadCurrentThumbnail(PXThumbnailPath(uri.c_str(), size->name), uri, st);
        if (!pb)
            continue;
        cairo_surface_t* s = PXSurfaceFromPixbuf(pb);
        g_object_unref(pb);
        if (s)
            return PXCGImageAdoptSurface(FitSurface(s, maxWidth, maxHeight));
    }
    AskThumbnailer(uri, path, st, order.front()->name);
    return nullptr;
}

bool PXFileIsImage(const char* path) {
    return path && GuessedMimeType(path).rfind("image/", 0) == 0;
}

bool PXFileIsMovie(const char* path) {
    if (!path)
        return false;
    const std::string type = GuessedMimeType(path);
    return type.rfind("video/", 0) == 0 || type.rfind("audio/", 0) == 0;
}
