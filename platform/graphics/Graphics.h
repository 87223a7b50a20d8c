// The Core Graphics-style drawing layer: geometry (CGPoint, CGSize, CGRect,
// CGAffineTransform), contexts with paths, fills, strokes, clipping,
// gradients, images, layers, transforms, shadows and a global alpha, and
// bitmap contexts over memory. Drawn with cairo behind the scenes.
//
// Coordinates are those of Core Graphics: the origin is at the bottom left of
// a context and y grows upwards. The flip to the top-down rows of a bitmap or
// a window happens in one place, inside the context.
//
// Pixels of bitmap contexts and images: 32 bits, alpha first, premultiplied,
// one UInt32 per pixel holding 0xAARRGGBB in host byte order (read pixels as
// UInt32, not as bytes); rows of exactly width x 4 bytes, row 0 at the top.
//
// Objects made by a Create or Copy call are released by the caller with the
// matching Release call (or CGRelease); Get calls hand out what the object
// keeps. Every call accepts a null object and then does nothing (or answers
// a neutral value).
#pragma once

#include "platform/core/Core.h"

#include <cstddef>

typedef float CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};

extern const CGRect CGRectZero;
extern const CGRect CGRectNull;
extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGAffineTransform CGAffineTransformIdentity;

inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return CGPoint{x, y};
}
inline CGSize CGSizeMake(CGFloat w, CGFloat h) {
    return CGSize{w, h};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    return CGRect{{x, y}, {w, h}};
}

// Rectangle queries work on the standardised rectangle (negative sizes turned
// round), as Core Graphics does.
CGRect CGRectStandardize(CGRect r);
CGFloat CGRectGetMinX(CGRect r);
CGFloat CGRectGetMidX(CGRect r);
CGFloat CGRectGetMaxX(CGRect r);
CGFloat CGRectGetMinY(CGRect r);
CGFloat CGRectGetMidY(CGRect r);
CGFloat CGRectGetMaxY(CGRect r);
CGFloat CGRectGetWidth(CGRect r);
CGFloat CGRectGetHeight(CGRect r);
bool CGRectIsEmpty(CGRect r); // zero or negative area, or null
bool CGRectIsNull(CGRect r);
bool CGRectIsInfinite(CGRect r);
bool CGRectEqualToRect(CGRect a, CGRect b);
bool CGPointEqualToPoint(CGPoint a, CGPoint b);
bool CGSizeEqualToSize(CGSize a, CGSize b);
bool CGRectContainsPoint(CGRect r, CGPoint p); // min edges in, max edges out
bool CGRectContainsRect(CGRect outer, CGRect inner);
bool CGRectIntersectsRect(CGRect a, CGRect b);
CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy); // null when it turns negative
CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy);
CGRect CGRectIntegral(CGRect r);
CGRect CGRectIntersection(CGRect a, CGRect b); // CGRectNull when disjoint
CGRect CGRectUnion(CGRect a, CGRect b);

enum CGRectEdge { CGRectMinXEdge, CGRectMinYEdge, CGRectMaxXEdge, CGRectMaxYEdge };
void CGRectDivide(CGRect r, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge);

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty);
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle);
// t1 then t2.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2);
// A transform that cannot be inverted is returned unchanged.
CGAffineTransform CGAffineTransformInvert(CGAffineTransform t);
bool CGAffineTransformIsIdentity(CGAffineTransform t);
bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b);
CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t);
CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t);
CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t);

// ---- Opaque objects -----------------------------------------------------

typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGLayer* CGLayerRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGColor* CGColorRef;
typedef struct CGGradient* CGGradientRef;
typedef struct CGPath* CGMutablePathRef;
typedef const struct CGPath* CGPathRef;
typedef struct CGDataProvider* CGDataProviderRef;

// ---- Colour spaces and colours ------------------------------------------

// One RGB space is all this layer has; the calls exist so that code can keep
// the familiar shape. Gray colours are turned into RGB.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space); // 3 or 1

// components: r, g, b, a (or gray, a for a gray space), each 0..1.
CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components);
CGColorRef CGColorCreateGenericRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat a);
CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
// Always r, g, b, a.
const CGFloat* CGColorGetComponents(CGColorRef color);
size_t CGColorGetNumberOfComponents(CGColorRef color); // 4
CGFloat CGColorGetAlpha(CGColorRef color);

// ---- Paths as objects ---------------------------------------------------

CGMutablePathRef CGPathCreateMutable();
CGPathRef CGPathRetain(CGPathRef path);
void CGPathRelease(CGPathRef path);
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                           CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other);
void CGPathCloseSubpath(CGMutablePathRef path);
bool CGPathIsEmpty(CGPathRef path);
CGRect CGPathGetBoundingBox(CGPathRef path); // control points included
CGPoint CGPathGetCurrentPoint(CGPathRef path);
// Non-zero winding unless eoFill.
bool CGPathContainsPoint(CGPathRef path, const CGAffineTransform* m, CGPoint point, bool eoFill);

// ---- Contexts -----------------------------------------------------------

enum CGLineCap { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare };
enum CGLineJoin { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel };
enum CGPathDrawingMode {
    kCGPathFill,
    kCGPathEOFill,
    kCGPathStroke,
    kCGPathFillStroke,
    kCGPathEOFillStroke
};
enum CGInterpolationQuality {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
    kCGInterpolationMedium = 4
};
enum CGBlendMode {
    kCGBlendModeNormal,
    kCGBlendModeMultiply,
    kCGBlendModeScreen,
    kCGBlendModeOverlay,
    kCGBlendModeDarken,
    kCGBlendModeLighten,
    kCGBlendModeColorDodge,
    kCGBlendModeColorBurn,
    kCGBlendModeSoftLight,
    kCGBlendModeHardLight,
    kCGBlendModeDifference,
    kCGBlendModeExclusion,
    kCGBlendModeHue,
    kCGBlendModeSaturation,
    kCGBlendModeColor,
    kCGBlendModeLuminosity,
    kCGBlendModeClear,
    kCGBlendModeCopy,
    kCGBlendModeSourceIn,
    kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop,
    kCGBlendModeDestinationOver,
    kCGBlendModeDestinationIn,
    kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop,
    kCGBlendModeXOR,
    kCGBlendModePlusDarker,
    kCGBlendModePlusLighter
};
enum CGTextDrawingMode { kCGTextFill, kCGTextStroke, kCGTextFillStroke, kCGTextInvisible };

CGContextRef CGContextRetain(CGContextRef c);
void CGContextRelease(CGContextRef c);

// Graphics state: saved and restored as a whole (transform, clip, colours,
// line settings, alpha, blend mode, shadow, interpolation, antialiasing).
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c); // unbalanced restores are ignored

// Transforms. A scale by zero would make the context unusable for every
// later call; it is clamped to a tiny non-zero factor instead, so nothing
// is drawn while it lasts and the context keeps working.
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform t);
// The user transform: identity for a new context (the flip to device rows is
// not part of it).
CGAffineTransform CGContextGetCTM(CGContextRef c);

// The current path. Points are in user space at the time they are added.
void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// An arc from startAngle to endAngle (radians from +x towards +y) around
// (x, y). A line joins it to the current point when there is one. A zero or
// negative radius adds only a line to the centre.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextClosePath(CGContextRef c);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextAddPath(CGContextRef c, CGPathRef path);
bool CGContextIsPathEmpty(CGContextRef c);
CGPoint CGContextGetPathCurrentPoint(CGContextRef c);
CGRect CGContextGetPathBoundingBox(CGContextRef c);
// Copies the current path in user space (the caller releases it).
CGPathRef CGContextCopyPath(CGContextRef c);

// Painting the current path; each consumes the path.
void CGContextFillPath(CGContextRef c);   // non-zero winding
void CGContextEOFillPath(CGContextRef c); // even-odd
void CGContextStrokePath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);

void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count);
// Paints transparent black over the rectangle, whatever the blend mode.
void CGContextClearRect(CGContextRef c, CGRect rect);

// Clipping: each call intersects the clip with a shape; the clip is part of
// the graphics state.
void CGContextClip(CGContextRef c);   // the current path, non-zero; consumes it
void CGContextEOClip(CGContextRef c); // even-odd; consumes it
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count);
// The mask image's alpha (or, for an image without alpha, its grey level)
// stretched over rect limits every later drawing.
void CGContextClipToMask(CGContextRef c, CGRect rect, CGImageRef mask);
CGRect CGContextGetClipBoundingBox(CGContextRef c);

// Colours and line settings.
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat a);
void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color);
// components r, g, b, a for the RGB space.
void CGContextSetFillColor(CGContextRef c, const CGFloat* components);
void CGContextSetStrokeColor(CGContextRef c, const CGFloat* components);
void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space);
void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetFlatness(CGContextRef c, CGFloat flatness);

// Everything drawn between the two calls is composited as one picture, with
// the alpha, blend mode, shadow and mask in force at the begin (inside, they
// start afresh). Pair them; an end without a begin is ignored. The auxiliary
// information is not used.
void CGContextBeginTransparencyLayer(CGContextRef c, const void* auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);

// Global alpha, limited to 0..1; multiplies everything drawn.
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);
void CGContextSetShouldAntialias(CGContextRef c, bool should);
void CGContextSetAllowsAntialiasing(CGContextRef c, bool allows);
void CGContextSetShouldSmoothFonts(CGContextRef c, bool should);
// Shadows: offset in base-space units (y up), blur radius, colour (null:
// black at one third alpha, as CGContextSetShadow gives). A null colour in
// CGContextSetShadowWithColor turns shadows off.
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur);
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color);
void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode);

// Images and layers.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
// Repeats the image from rect's origin, each tile rect-sized, over the clip.
void CGContextDrawTiledImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextDrawLayerInRect(CGContextRef c, CGRect rect, CGLayerRef layer);
void CGContextDrawLayerAtPoint(CGContextRef c, CGPoint point, CGLayerRef layer);

// Gradients.
enum : UInt32 { kCGGradientDrawsBeforeStartLocation = 1, kCGGradientDrawsAfterEndLocation = 2 };
// components: count x (r, g, b, a); locations: count values 0..1 (null:
// evenly spaced).
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
CGGradientRef CGGradientRetain(CGGradientRef gradient);
void CGGradientRelease(CGGradientRef gradient);
void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 UInt32 options);
void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius,
                                 UInt32 options);

// Finishes drawing so that what was drawn reaches the context's pixels.
void CGContextFlush(CGContextRef c);
void CGContextSynchronize(CGContextRef c);

// ---- Bitmap contexts ----------------------------------------------------

enum : UInt32 {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrder32Big = 4 << 12,
    kCGBitmapByteOrder32Host = 0x7000 // stands for the host order
};
typedef UInt32 CGBitmapInfo;

// A context drawing into width x height pixels. Supported: 8 bits a
// component, 32 bits a pixel, kCGImageAlphaPremultipliedFirst or
// kCGImageAlphaNoneSkipFirst, host-order pixels (kCGBitmapByteOrderDefault
// and kCGBitmapByteOrder32Host both mean host order here); and
// kCGImageAlphaOnly with 8 bits a pixel (a mask). Other formats answer null.
// data null: the context allocates zeroed pixels itself; otherwise data must
// hold height x bytesPerRow bytes and live as long as the context.
// bytesPerRow 0 means the shortest row (width x 4; for a mask, width rounded
// up to 4); a longer row must be a multiple of 4 bytes.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo info);
// The pixels, up to date with all drawing so far; null for a context without
// pixels (a window's context).
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c);
// A copy of the pixels as an image; null for a context without pixels.
CGImageRef CGBitmapContextCreateImage(CGContextRef c);

// ---- Images -------------------------------------------------------------

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// An image over pixel data in one of the bitmap formats above (the provider's
// bytes are copied). Other formats answer null.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo info,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         int intent);
// PNG bytes from the provider; null when they do not decode.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef provider, const CGFloat* decode,
                                            bool shouldInterpolate, int intent);
// The part of the image inside rect (pixel units, y down from the top row,
// as Core Graphics images count); null when rect misses the image.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageCreateCopy(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
// The pixels (0xAARRGGBB host order, premultiplied, width x 4 bytes a row),
// or for a mask one byte a pixel. Valid while the image lives.
const void* PXCGImageGetPixels(CGImageRef image);
// Reads an image file of any format the system's image loader knows (PNG,
// JPEG, GIF, TIFF, BMP, ICO, SVG); null when it cannot be read.
CGImageRef PXCGImageCreateFromFile(const char* path);

// ---- Layers -------------------------------------------------------------

// An offscreen drawing surface of size (in points) made for drawing into c.
CGLayerRef CGLayerCreateWithContext(CGContextRef c, CGSize size, const void* auxiliaryInfo);
CGLayerRef CGLayerRetain(CGLayerRef layer);
void CGLayerRelease(CGLayerRef layer);
CGSize CGLayerGetSize(CGLayerRef layer);
// The layer's own context, owned by the layer.
CGContextRef CGLayerGetContext(CGLayerRef layer);

// Releases any of the objects above by its kind (null is ignored).
void PXCGRelease(const void* object);
