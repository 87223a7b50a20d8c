// Window-surface backgrounds: the grey "unified" title-bar gradient (which
// also stands for brushed metal on this system) and that background
// recoloured to any colour, kept as one cached picture.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// The unified gradient in the active state.
void DrawMetalBackground(CGContextRef context, CGRect rect);
// Active colours only for active == 1. Rounded: top corners of radius 6, a
// faint black frame and a white line along the top.
void DrawUnifiedGradient(CGContextRef context, CGRect rect, UInt32 active, Boolean rounded);
// The metal background recoloured, drawn at alpha; made once per size and
// colour.
void DrawColouredMetalBackground(CGContextRef context, CGRect rect, float red, float green,
                                 float blue, float alpha);
OSStatus ReleaseColouredMetalCache();
