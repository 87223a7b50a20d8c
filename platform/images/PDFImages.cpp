// The first page of PDF documents through poppler-glib.
#include "platform/images/Images.h"

#include "platform/graphics/GraphicsInternal.h"

#include <cairo.h>
#include <cmath>
#include <poppler.h>

namespace {

cairo_surface_t* RenderPage(PopplerPage* page) {
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    if (!std::isfinite(width) || !std::isfinite(height))
        return nullptr;
    long w = std::lround(std::ceil(width)), h = std::lround(std::ceil(height));
    if (!PXImageSizeAllowed(w, h))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(s);
    poppler_page_render(page, cr);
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
    GBytes* data = g_bytes_new(bytes, length);
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
    g_bytes_unref(data);
    if (!doc)
        return nullptr;
    cairo_surface_t* s = nullptr;
    if (PopplerPage* page = poppler_document_get_page(doc, 0)) {
        s = RenderPage(page);
        g_object_unref(page);
    }
    g_object_unref(doc);
    return s ? PXCGImageAdoptSurface(s) : nullptr;
}
