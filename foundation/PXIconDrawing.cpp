#include "foundation/PXIconDrawing.h"

#include "app/PXProgramIcons.h"
#include "foundation/PXStrings.h"
#include "platform/graphics/CGRef.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXImageSources.h"

#include <cmath>

Boolean gDockPaintWindowPainting = false;

namespace {

constexpr float kLabelColourFactor = 1.5f;
constexpr float kReflectionOverlap = 0.03125f;
constexpr CGFloat kPaintingAlpha = 0.25f, kDisabledAlpha = 0.5f;
constexpr IconTransformType kStateBits = kTransformDisabled | kTransformSelected;

// How one member of a family puts its icon into a context.
struct Plotter {
    IconRef icon;
    CGImageRef image;
    OSStatus Plot(CGContextRef c, const CGRect* r, IconAlignmentType a, IconTransformType t,
                  const RGBColor* label, PlotIconRefFlags flags) const {
        if (icon)
            return PlotIconRefInContext(c, r, a, t, label, flags, icon);
        return PlotCGImageInContext(c, r, a, t, label, flags, image);
    }
};

// Plotted turned a quarter turn (three quarters the other way) about the
// rectangle's centre.
OSStatus PlotTurned(const Plotter& p, CGContextRef c, const CGRect* r, IconAlignmentType a,
                    IconTransformType t, const RGBColor* label, PlotIconRefFlags flags,
                    Boolean otherWay) {
    CGFloat w = r->size.width, h = r->size.height;
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, r->origin.x + w / 2, r->origin.y + h / 2);
    CGContextRotateCTM(c, CGFloat(otherWay ? 3 * M_PI / 2 : M_PI / 2));
    CGRect turned = {{-h / 2, -w / 2}, {h, w}};
    OSStatus err = p.Plot(c, &turned, a, t, label, flags);
    CGContextRestoreGState(c);
    return err;
}

void DrawImageTurned(CGContextRef c, const CGRect* r, CGImageRef image, Boolean otherWay) {
    CGFloat w = r->size.width, h = r->size.height;
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, r->origin.x + w / 2, r->origin.y + h / 2);
    CGContextRotateCTM(c, CGFloat(otherWay ? 3 * M_PI / 2 : M_PI / 2));
    CGContextDrawImage(c, CGRect{{-h / 2, -w / 2}, {h, w}}, image);
    CGContextRestoreGState(c);
}

// The mirror image directly below the icon, overlapping its bottom by a
// 32nd of its height, its upper half drawn.
void DrawReflectionBelow(CGContextRef c, const CGRect* r, CGImageRef image) {
    CGRef<CGImageRef> mirror(CGImageCreateMirrorImage(image));
    if (!mirror)
        return;
    CGFloat H = r->size.height;
    CGRect m = {{r->origin.x, r->origin.y - H + std::round(H * kReflectionOverlap)},
                {r->size.width, H}};
    int half = int(H) / 2;
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRect{{r->origin.x, m.origin.y + half}, {r->size.width, H - half}});
    CGContextDrawImage(c, m, mirror);
    CGContextRestoreGState(c);
}

OSStatus PlotWithEffects(const Plotter& p, CGContextRef c, const CGRect* r, IconAlignmentType a,
                         IconTransformType t, const RGBColor* label, PlotIconRefFlags flags,
                         Boolean grey, Boolean tint, const RGBColor* iconColour, Boolean rotate,
                         Boolean otherWay, Boolean reflect) {
    if (!reflect && !tint && !grey)
        return rotate ? PlotTurned(p, c, r, a, t, label, flags, otherWay)
                      : p.Plot(c, r, a, t, label, flags);
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return noErr;
    int w = int(r->size.width), h = int(r->size.height);
    CGRef<CGContextRef> bitmap(
        w > 0 && h > 0
            ? CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, space,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host)
            : nullptr);
    if (!bitmap)
        return noErr;
    CGContextClearRect(bitmap, CGRect{{0, 0}, {CGFloat(w), CGFloat(h)}});
    CGRect local = {{0, 0}, {CGFloat(w), CGFloat(h)}};
    OSStatus err;
    if (tint || grey) {
        err = p.Plot(bitmap, &local, a, t, nullptr, 0);
        if (label)
            CGContextColourBitmapContext(bitmap, label->red / 65535.0f, label->green / 65535.0f,
                                         label->blue / 65535.0f, kLabelColourFactor);
        else if (tint && iconColour)
            CGContextColourBitmapContext(bitmap, iconColour->red / 65535.0f,
                                         iconColour->green / 65535.0f, iconColour->blue / 65535.0f,
                                         1.0f);
        else
            CGContextDecolourBitmapContext(bitmap);
    } else {
        err = p.Plot(bitmap, &local, a, t, label, 0);
    }
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    if (!image)
        return err;
    if (rotate) {
        DrawImageTurned(c, r, image, otherWay);
        return err;
    }
    if (reflect)
        DrawReflectionBelow(c, r, image);
    CGContextDrawImage(c, *r, image);
    return err;
}

void DrawWithFallback(const Plotter& p, const PXIconDrawingState& state, CGContextRef c,
                      const CGRect* r, IconAlignmentType a, IconTransformType t,
                      const RGBColor* label, PlotIconRefFlags flags, Boolean rotate,
                      Boolean otherWay, Boolean reflect) {
    bool disabled = (t & kTransformDisabled) != 0;
    t = IconTransformType(t & ~kTransformDisabled);
    bool saved = gDockPaintWindowPainting || disabled;
    if (saved) {
        CGContextSaveGState(c);
        CGContextSetAlpha(c, gDockPaintWindowPainting ? kPaintingAlpha : kDisabledAlpha);
    }
    Boolean grey = gPrefs.DrawIconsInBlackAndWhite;
    OSStatus err = PlotWithEffects(p, c, r, a, t, label, flags, grey, state.useIconColour,
                                   &state.iconColour, rotate, otherWay, reflect);
    if (err != noErr && gBrokenItemIcon)
        PlotWithEffects(Plotter{gBrokenItemIcon, nullptr}, c, r, a, t, label, flags, grey,
                        state.useIconColour, &state.iconColour, rotate, otherWay, reflect);
    if (saved)
        CGContextRestoreGState(c);
}

} // namespace

OSStatus PlotCGImageInContext(CGContextRef context, const CGRect* rect, IconAlignmentType alignment,
                              IconTransformType transform, const RGBColor* labelColour,
                              PlotIconRefFlags, CGImageRef image) {
    if (!context || !rect || !image)
        return noErr;
    CGRect size = {{0, 0}, {CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))}};
    CGRect fitted;
    FitRectInRect(&size, rect, &fitted, true);
    CGRect placed = PXAlignImageRect(*rect, fitted.size.width, fitted.size.height, alignment);
    CGContextSaveGState(context);
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGRef<CGImageRef> shown(CGImageRetain(image));
    if (transform & kStateBits)
        shown.reset(HICreateTransformedCGImage(image, IconTransformType(transform & kStateBits)));
    if (shown) {
        if (labelColour)
            CGContextDrawImageInColour(context, placed, shown, labelColour->red / 65535.0f,
                                       labelColour->green / 65535.0f, labelColour->blue / 65535.0f,
                                       1.0f);
        else
            CGContextDrawImage(context, placed, shown);
    }
    CGContextRestoreGState(context);
    return noErr;
}

OSStatus PlotIconRefWithEffects(CGContextRef context, const CGRect* rect,
                                IconAlignmentType alignment, IconTransformType transform,
                                const RGBColor* labelColour, PlotIconRefFlags flags, Boolean grey,
                                Boolean tint, const RGBColor* iconColour, Boolean rotate,
                                Boolean otherWay, Boolean reflect, IconRef icon) {
    return PlotWithEffects(Plotter{icon, nullptr}, context, rect, alignment, transform, labelColour,
                           flags, grey, tint, iconColour, rotate, otherWay, reflect);
}

OSStatus PlotCGImageWithEffects(CGContextRef context, const CGRect* rect,
                                IconAlignmentType alignment, IconTransformType transform,
                                const RGBColor* labelColour, PlotIconRefFlags flags, Boolean grey,
                                Boolean tint, const RGBColor* iconColour, Boolean rotate,
                                Boolean otherWay, Boolean reflect, CGImageRef image) {
    PlotWithEffects(Plotter{nullptr, image}, context, rect, alignment, transform, labelColour,
                    flags, grey, tint, iconColour, rotate, otherWay, reflect);
    return noErr;
}

void DrawIconRefWithFallback(PXIconDrawingState state, CGContextRef context, const CGRect* rect,
                             IconAlignmentType alignment, IconTransformType transform,
                             const RGBColor* labelColour, PlotIconRefFlags flags, Boolean rotate,
                             Boolean otherWay, Boolean reflect, IconRef icon) {
    DrawWithFallback(Plotter{icon, nullptr}, state, context, rect, alignment, transform,
                     labelColour, flags, rotate, otherWay, reflect);
}

void DrawIconImageWithFallback(PXIconDrawingState state, CGContextRef context, const CGRect* rect,
                               IconAlignmentType alignment, IconTransformType transform,
                               const RGBColor* labelColour, PlotIconRefFlags flags, Boolean rotate,
                               Boolean otherWay, Boolean reflect, CGImageRef image) {
    DrawWithFallback(Plotter{nullptr, image}, state, context, rect, alignment, transform,
                     labelColour, flags, rotate, otherWay, reflect);
}
