// The first page of PDF documents through poppler-glib. PDF data is rare on a
// dock, and poppler brings some fifteen libraries with it, so it is loaded on
// the first PDF rather than at every start.
#include "platform/images/Images.h"

#include "platform/graphics/GraphicsInternal.h"
#include "platform/services/Services.h"

#include <cairo.h>
#include <cmath>
#include <poppler.h>

namespace {

struct Poppler {
    decltype(&poppler_document_new_from_bytes) newFromBytes = nullptr;
    decltype(&poppler_document_get_page) getPage = nullptr;
    decltype(&poppler_page_get_size) getSize = nullptr;
    decltype(&poppler_page_render) render = nullptr;
};

// The library's entry points, or null when it cannot be loaded (then PDF data
// is refused like any data that cannot be decoded).
const Poppler* LoadPoppler() {
    return PXLoadLibraryTable<Poppler>(
        "libpoppler-glib.so.8", "PDF images cannot be drawn", [](void* lib, Poppler& p) {
            return PXBindSymbol(lib, "poppler_document_new_from_bytes", p.newFromBytes) &&
                   PXBindSymbol(lib, "poppler_document_get_page", p.getPage) &&
                   PXBindSymbol(lib, "poppler_page_get_size", p.getSize) &&
                   PXBindSymbol(lib, "poppler_page_render", p.render);
        });
}

cairo_surface_t* RenderPage(const Poppler& pdf, PopplerPage* page) {
    double width = 0, height = 0;
    pdf.getSize(page, &width, &height);
    if (!std::isfinite(width) || !std::isfinite(height))
        return nullptr;
    long w = std::lround(std::ceil(width)), h = std::lround(std::ceil(height));
    if (!PXImageSizeAllowed(w, h))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(s);
    pdf.render(page, cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

CGImageRef PXImageCreateFromPDFData(const void* bytes, size_t length) {
    if (!bytes || length == 0 || length > kPXMaxImageBytes)
        return nullptr;
    const Poppler* pdf = LoadPoppler();
    if (!pdf)
        return nullptr;
    GBytes* data = g_bytes_new(bytes, length);
    PopplerDocument* doc = pdf->newFromBytes(data, nullptr, nullptr);
    g_bytes_unref(data);
    if (!doc)
        return nullptr;
    cairo_surface_t* s = nullptr;
    if (PopplerPage* page = pdf->getPage(doc, 0)) {
        s = RenderPage(*pdf, page);
        g_object_unref(page);
    }
    g_object_unref(doc);
    return s ? PXCGImageAdoptSurface(s) : nullptr;
}
