// Which colours and which translucency a dock, its name bar and its slots
// are drawn with. Layers and slots keep a 0-based colour index; the colour
// set they use is the numbered global set index + 1 (settings/PXColourSets.h).
// Without a theme a layer's own name-bar colour and a slot's own colour
// apply; a theme brings its own look, so with one only the layer colour
// counts.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Window styles ('pWST') and tab background styles ('pTBG') that are.
constexpr UInt8 kWindowStyleTranslucentBlack = 2;
constexpr UInt8 kWindowStyleTranslucentWhite = 3;
constexpr UInt8 kTabBackgroundTranslucentBlack = 7; // 'TBlk'
constexpr UInt8 kTabBackgroundTranslucentWhite = 8; // 'TWht'

// True when some part of the dock may let the desktop show through: it has
// a theme, uses translucency, has a see-through window style or tab
// background (tabs shown), or a layer, name bar or slot in a see-through
// style. The window's shadow then has to follow what is drawn.
Boolean DockHasTranslucentParts(DockHandle dock);

// The name bar's colours for the layer. 0, -50 for a null dock, or the
// failure to read the layer's colour.
OSStatus GetNameBarColourSet(DockHandle dock, SInt16 layer, RGBColor* highlight, RGBColor* main,
                             RGBColor* shadow, RGBColor* text);
// The slot's colours; a position outside the grid gives colour set 1. 0,
// -50 for a null dock, or the failure to read the layer's colour.
OSStatus GetSlotColourSet(DockHandle dock, SlotPosition position, SInt16 layer, RGBColor* highlight,
                          RGBColor* main, RGBColor* shadow, RGBColor* text);
// The layer's own colours ('pCLR'), which every themed part of the dock and
// its plain backgrounds are drawn with. 0, or -50 for a bad dock or layer.
OSStatus GetLayerColourSet(DockHandle dock, SInt16 layer, RGBColor* highlight, RGBColor* main,
                           RGBColor* shadow, RGBColor* text);

// The dock's background translucency: true when it uses translucency
// ('pUTR') with a 'pTRN' byte t above 0 and its window can blend with what
// lies behind it (a compositing manager runs); alpha is then
// (255 - t) / 255, otherwise 1.0 (always written when given).
Boolean GetDockTranslucencyAlpha(DockHandle dock, CGFloat* alpha);
// The alpha alone.
CGFloat DockTranslucencyAlpha(DockHandle dock);
