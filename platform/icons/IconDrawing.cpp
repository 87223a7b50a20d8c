// Drawing icons: fitted and aligned in a rectangle, in the state of their
// transform, tinted with a label colour.
#include "platform/icons/IconsPrivate.h"

#include "platform/graphics/CGRef.h"
#include "platform/graphics/GraphicsInternal.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// How much a selected or open icon is darkened, and how transparent a
// disabled or offline one is.
constexpr double kSelectedDarkening = 0.4;
constexpr double kDisabledAlpha = 0.5;
// The label colour is laid over the icon at this opacity, so half of the icon's own colour still
// shows through.
constexpr double kLabelTint = 0.5;

// The state is a number in the low byte, compared as a whole; flags such as kTransformSelected lie
// above it and are tested separately, so an icon can be both disabled and selected.
int TransformState(IconTransformType transform) {
    return transform & 0x00FF;
}

} // namespace

CGRect PXAlignImageRect(CGRect rect, double width, double height, IconAlignmentType alignment) {
    // An image without an area has no proportions to keep, and the division below needs sizes
    // above zero.
    if (width <= 0 || height <= 0)
        return rect;
    // The smaller ratio keeps the whole image inside the rectangle, enlarging it if there is room.
    // A 64 by 32 image in a 32 by 32 rectangle gets min(0.5, 1) = 0.5 and becomes 32 by 16;
    // centred, it starts 8 above the rectangle's origin.
    double scale = std::min(rect.size.width / width, rect.size.height / height);
    CGRect fitted = {{0, 0}, {CGFloat(width * scale), CGFloat(height * scale)}};
    fitted.origin.x = rect.origin.x + (rect.size.width - fitted.size.width) / 2;
    fitted.origin.y = rect.origin.y + (rect.size.height - fitted.size.height) / 2;
    // Each direction has its own two bits, holding a value rather than separate flags, so they are
    // masked and compared whole. Centred or unspecified alignments match no branch and keep the
    // position set above. With y up, the bottom is the rectangle's origin.
    int vertical = alignment & 0x03, horizontal = alignment & 0x0C;
    if (vertical == kAlignBottom)
        fitted.origin.y = rect.origin.y;
    else if (vertical == kAlignTop)
        fitted.origin.y = rect.origin.y + rect.size.height - fitted.size.height;
    if (horizontal == kAlignLeft)
        fitted.origin.x = rect.origin.x;
    else if (horizontal == kAlignRight)
        fitted.origin.x = rect.origin.x + rect.size.width - fitted.size.width;
    return fitted;
}

// A copy of the image, darkened where it is drawn (selected, open), faded
// (disabled, offline) and tinted with the label colour.
static CGImageRef TransformedImage(CGImageRef image, IconTransformType transform,
                                   const RGBColor* label) {
    cairo_surface_t* source = PXCGImageGetSurface(image);
    if (!source)
        return nullptr;
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, source, 0, 0);
    int state = TransformState(transform);
    bool faded = state == kTransformDisabled || state == kTransformOffline;
    cairo_paint_with_alpha(cr, faded ? kDisabledAlpha : 1.0);
    // From here on colour lands only where the copy already has coverage, and its alpha stays as
    // it is: transparent surroundings are not tinted, and a faded icon stays faded.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    if (label) {
        cairo_set_source_rgba(cr, label->red / 65535.0, label->green / 65535.0,
                              label->blue / 65535.0, kLabelTint);
        cairo_paint(cr);
    }
    // Darkening comes after the label, so it dims the tint too: black at 0.4 leaves 0.6 of each
    // colour.
    if ((transform & kTransformSelected) || state == kTransformOpen) {
        cairo_set_source_rgba(cr, 0, 0, 0, kSelectedDarkening);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return PXCGImageAdoptSurface(out);
}

CGImageRef HICreateTransformedCGImage(CGImageRef image, IconTransformType transform) {
    return image ? TransformedImage(image, transform, nullptr) : nullptr;
}

OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType alignment,
                              IconTransformType transform, const RGBColor* labelColour,
                              PlotIconRefFlags, IconRef icon) {
    if (!context || !rect || !icon)
        return paramErr;
    double side = std::max(rect->size.width, rect->size.height);
    // Written as a negation so that a NaN side also ends here; a rectangle under one unit draws
    // nothing and is no error.
    if (!(side >= 1))
        return noErr;
    const PXKeptIconImage* kept = PXIconRefImageAt(icon, int(std::ceil(side)));
    if (!kept || !kept->image)
        return noIconDataAvailableErr;
    CGImageRef image = kept->image;
    // Holds the altered copy until the drawing below is done; the kept image is only borrowed from
    // the icon and is not released here.
    CGRef<CGImageRef> changed;
    if (transform != kTransformNone || labelColour) {
        changed.reset(TransformedImage(image, transform, labelColour));
        // If no altered copy can be made, the plain icon is drawn instead.
        image = changed ? changed.get() : image;
    }
    CGRect placed =
        PXAlignImageRect(*rect, CGImageGetWidth(image), CGImageGetHeight(image), alignment);
    // The context is the caller's, so its quality is put back after the drawing.
    CGInterpolationQuality quality = CGContextGetInterpolationQuality(context);
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGContextDrawImage(context, placed, image);
    CGContextSetInterpolationQuality(context, quality);
    return noErr;
}

// The marks sit in the bottom corners at half the icon's side: the alias
// arrow at the left, the lock at the right. A mark the theme lacks is left
// out.
CGImageRef PXBadgedIconImage(CGImageRef image, const OpaqueIconRef& icon) {
    // The caller's reference to image is used up: it is either handed back as the result or
    // released once the badged copy is finished.
    cairo_surface_t* source = PXCGImageGetSurface(image);
    if (!source)
        return image;
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    int badge = std::max(1, std::min(w, h) / 2);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    struct Mark {
        bool shown;
        const char* name;
        int left;
    } marks[] = {{icon.alias, kPXAliasBadgeName, 0}, {icon.locked, kPXLockedBadgeName, w - badge}};
    for (const Mark& mark : marks) {
        CGRef<CGImageRef> emblem(mark.shown ? PXLoadThemedIcon({mark.name}, badge, nullptr)
                                            : nullptr);
        cairo_surface_t* drawn = emblem ? PXCGImageGetSurface(emblem) : nullptr;
        if (!drawn)
            continue;
        double ew = cairo_image_surface_get_width(drawn),
               eh = cairo_image_surface_get_height(drawn);
        // The emblem's longer side is fitted to the badge square and the shorter one centred in
        // it. On a 128 by 128 icon the square is 64; a 48 by 24 emblem becomes 64 by 32 and its
        // top lies at 128 - (64 + 32) / 2 = 80, y running down here.
        double scale = badge / std::max(ew, eh);
        int mw = std::max(1, int(std::lround(ew * scale))),
            mh = std::max(1, int(std::lround(eh * scale)));
        cairo_surface_t* fitted = PXCairoSurfaceCreateScaled(drawn, mw, mh);
        cairo_set_source_surface(cr, fitted, mark.left + (badge - mw) / 2, h - (badge + mh) / 2);
        cairo_paint(cr);
        cairo_surface_destroy(fitted);
    }
    cairo_destroy(cr);
    cairo_surface_flush(out);
    CGImageRelease(image);
    return PXCGImageAdoptSurface(out);
}
