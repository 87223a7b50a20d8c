// The slice interpreter: every themed pixel of a dock is drawn here, one
// part at a time (the window frame, the content, the slot area, the name
// bar, the layer tabs, a slot, a selection ring ...), from the theme's tree,
// which is read once per theme and request (a loaded theme's tree does not
// change; see PXSliceLists.h). The part's variant for the dock's position, one of
// its two layers, the state and the sub-state select a list of slices; each
// slice clips to a shape, paints an image, fills or draws an adornment in a
// rectangle laid out from the dock's rectangles. Rectangles have their
// origin at the bottom left (y grows upwards).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// What one redraw of a dock draws every themed part with; the dock drawing
// fills it.
struct DockDrawInfo {
    CGRect windowRect;   // the window's drawing bounds (the whole frame when a theme draws it)
    CGRect portRect;     // the window's content area
    CGRect contentRect;  // the slot area with the name bar
    CGRect slotsRect;    // the slot area
    CGRect tabStripRect; // the strip that holds the layer tabs
    CGRect tabsRect;     // the span of the layer tabs
    UInt8 noTitleBar;    // the dock shows no title bar, or is a drawer
    UInt8 graphite;      // the graphite appearance (this desktop has none)
    Boolean iconTint;    // icons are tinted with the theme's icon colour
    float iconRed, iconGreen, iconBlue;
};

// Draws the part of the theme for the position: the "Background" layer when
// background is set, else "Foreground"; the state from rollover and active,
// the "Selected" sub-state when selected. The dock's colours stand in for
// slice colours when the theme supports colours. The context's graphics
// state is the same afterwards. Whatever is missing, ill-typed or of no
// size draws nothing, and the rest of the part still draws.
void DrawThemePart(CGContextRef context, CGRect partRect, const DockDrawInfo& info,
                   CFDictionaryRef theme, CFStringRef partName, CFStringRef positionKey,
                   Boolean active, Boolean background, Boolean selected, Boolean rollover,
                   const RGBColor& highlight, const RGBColor& main, const RGBColor& shadow);

// Whether DrawThemePart with these arguments would draw anything at all: a
// part that draws nothing in a state (a slot's background while it is not
// selected, say) then costs its caller no clip either.
Boolean ThemePartDraws(const DockDrawInfo& info, CFDictionaryRef theme, CFStringRef partName,
                       CFStringRef positionKey, Boolean active, Boolean background,
                       Boolean selected, Boolean rollover);

// How many levels and slices of the theme cannot be drawn as written: a
// variant, layer, state or sub-state that is not a dictionary, "Slices"
// that is not an array, a slice of no known kind or fill or adornment name,
// an image slice without its image, ill-typed bounds, colours or alpha, or a
// line width, radius, size or scale of no extent. Loading a theme reports it
// as damaged when any is found, once, so drawing skips them quietly.
int CountBrokenThemeSlices(CFDictionaryRef theme);
// Whether any slice of the theme fills with the desktop's own pattern,
// whose look the desktop may change at any time; a level that cannot be read
// counts as one, so a damaged theme answers true.
Boolean ThemePaintsWithDesktopBrushes(CFDictionaryRef theme);
