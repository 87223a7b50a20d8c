// Paths of the tabs that show a dock's layers: slanted tabs (sides leaning
// in, far corners curved) and rounded tabs (far corners of radius 3), each
// as an outline, an inside (inset by the line width on its three free
// sides) and a frame (the ring between them, closed along the base or, for
// a selected tab, open there). Directions: 0 north (base along minY), 1
// south (base along maxY), 2 east (base along minX), 3 west (base along
// maxX); any other direction adds nothing. y is up.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

enum : SInt32 {
    kTabDirectionNorth = 0,
    kTabDirectionSouth = 1,
    kTabDirectionEast = 2,
    kTabDirectionWest = 3,
};
// The base mode that leaves a frame open along its base.
constexpr SInt32 kTabFrameOpenBase = 3;

void AddSlantedTabOutlineToPath(CGContextRef context, CGRect rect, CGFloat lineWidth,
                                SInt32 baseMode, SInt32 direction);
void AddSlantedTabToPath(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                         SInt32 direction);
void AddSlantedTabFrameToPath(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                              SInt32 direction);
void FillSlantedTabFrame(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                         SInt32 direction);
void ClearInsideSlantedTab(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                           SInt32 direction);
void AddRoundedTabOutlineToPath(CGContextRef context, CGRect rect, CGFloat lineWidth,
                                SInt32 baseMode, SInt32 direction);
void AddRoundedTabToPath(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                         SInt32 direction);
void FillRoundedTabFrame(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                         SInt32 direction);
void ClearInsideRoundedTab(CGContextRef context, CGRect rect, CGFloat lineWidth, SInt32 baseMode,
                           SInt32 direction);
