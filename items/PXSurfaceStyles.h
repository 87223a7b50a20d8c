// The program's own surface styles: the look of a slot background, a name
// bar, a layer tab, a minimised tile or a colour swatch when no theme is in
// force. A style picks a shape (flat, bevelled, rounded, circular, one of
// eighteen gradients, a desktop button, the window background brush, a metal
// or tinted-metal background, a translucent black or white pane) drawn in
// the item's colour set, with an optional texture blended over it.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// Surface style indexes as stored per layer and per slot.
enum SlotStyle : UInt8 {
    kStyleNormal = 0,
    kStyleRounded = 1,
    kStyleFlat = 2,
    kStyleInverted = 3,
    kStyleCircular = 4,
    kStyleGradient1 = 5,
    kStyleGradient10 = 14,
    kStyleGradient11 = 15,
    kStyleGradient18 = 22,
    kStyleSmallBevelButton = 23,
    kStyleRoundBevelButton = 24,
    kStyleWindowBackground = 25,
    kStyleMetalBackground = 26,
    kStyleMetalBevelBackground = 27,
    kStyleMetalRoundButton = 28,
    kStyleTranslucentBlack = 29,
    kStyleTranslucentWhite = 30,
    kStyleColouredMetal = 31,
    kStyleColouredMetalBevel = 32,
    kStyleColouredMetalRoundButton = 33,
    kStyleColouredButton = 34,
    kStyleColouredRoundButton = 35,
    kStyleColouredStripes = 36,
};
constexpr UInt8 kSlotStyleCount = 37;

// The two see-through panes.
constexpr bool IsTranslucentStyle(UInt8 style) {
    return style == kStyleTranslucentBlack || style == kStyleTranslucentWhite;
}

// True for the styles whose look comes from the desktop (buttons, brushes,
// metal and translucent panes): textures are not blended over them.
constexpr bool StyleIgnoresTexture(UInt8 style) {
    return style >= kStyleSmallBevelButton && style <= kStyleTranslucentWhite;
}

// Paints rect in the style. alpha is what the caller has already set on the
// context (it only decides whether overlapping shapes need compositing as
// one); surround is painted behind the rounded and circular shapes.
// highlighted draws the pressed or inverted look; noButton leaves out the
// button of the round-button styles. texture 1-16 (0 none) is blended by
// textureMode, phased from windowRect so that neighbouring rectangles of a
// window continue one another; the window background and metal styles are
// aligned to windowRect too. The context's graphics state is kept.
void DrawStyledRect(float alpha, CGContextRef context, CGRect rect, UInt8 style,
                    const RGBColor& highlight, const RGBColor& main, const RGBColor& shadow,
                    const RGBColor& surround, Boolean highlighted, Boolean noButton, UInt8 texture,
                    UInt8 textureMode, CGRect windowRect);
