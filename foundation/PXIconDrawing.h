// Item icons on the screen: icon references and images drawn with the same
// effects (a quarter turn, a reflection below, tinting with a label or icon
// colour, grey rendering, dimming for disabled items and while the dock
// paint window paints), the broken-item icon in place of an icon that cannot
// be drawn (PNG data of images:
// CreatePNGDataFromCGImage, foundation/PXPixels.h).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/icons/Icons.h"

// Set by the dock paint window while it paints: every icon is drawn faint.
extern Boolean gDockPaintWindowPainting;

// The two fields of an item's drawing state the icon drawing reads.
struct PXIconDrawingState {
    UInt8 useIconColour = 0;
    RGBColor iconColour = {0, 0, 0};
};

OSStatus PlotIconRefWithEffects(CGContextRef context, const CGRect* rect,
                                IconAlignmentType alignment, IconTransformType transform,
                                const RGBColor* labelColour, PlotIconRefFlags flags, Boolean grey,
                                Boolean tint, const RGBColor* iconColour, Boolean rotate,
                                Boolean otherWay, Boolean reflect, IconRef icon);
OSStatus PlotCGImageWithEffects(CGContextRef context, const CGRect* rect,
                                IconAlignmentType alignment, IconTransformType transform,
                                const RGBColor* labelColour, PlotIconRefFlags flags, Boolean grey,
                                Boolean tint, const RGBColor* iconColour, Boolean rotate,
                                Boolean otherWay, Boolean reflect, CGImageRef image);
// The image fitted (enlarged when smaller), aligned, in the transform's
// disabled or selected state, drawn in the label colour when one is given.
OSStatus PlotCGImageInContext(CGContextRef context, const CGRect* rect, IconAlignmentType alignment,
                              IconTransformType transform, const RGBColor* labelColour,
                              PlotIconRefFlags flags, CGImageRef image);
void DrawIconRefWithFallback(PXIconDrawingState state, CGContextRef context, const CGRect* rect,
                             IconAlignmentType alignment, IconTransformType transform,
                             const RGBColor* labelColour, PlotIconRefFlags flags, Boolean rotate,
                             Boolean otherWay, Boolean reflect, IconRef icon);
void DrawIconImageWithFallback(PXIconDrawingState state, CGContextRef context, const CGRect* rect,
                               IconAlignmentType alignment, IconTransformType transform,
                               const RGBColor* labelColour, PlotIconRefFlags flags, Boolean rotate,
                               Boolean otherWay, Boolean reflect, CGImageRef image);
