/*
 * Paints one rectangle in a numbered surface style. DrawStyledRect packs its arguments into a
 * StyleDraw, chooses the context to draw on and calls DrawShape, whose switch sends the style to a
 * helper. Tinted and textured styles are first painted into a cleared bitmap, because the tint and
 * the texture are applied to a bitmap context, and the finished picture is then drawn into the
 * caller's context as one image. Nothing is kept between calls.
 */
#include "items/PXSurfaceStyles.h"

#include "platform/appearance/Appearance.h"
#include "platform/graphics/CGRef.h"
#include "settings/PXColourSets.h"
#include "theme/primitives/PXAppearanceImages.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>

namespace {

constexpr float kPressedDarkening = 0.2f;
constexpr float kTranslucentPaneAlpha = 0.66f;
constexpr float kPaneHighlightAlpha = 0.5f;
constexpr float kColouredMetalBorderAlpha = 0.85f;
constexpr float kTintScale = 1.1f;
constexpr float kMissingTextureGrey = 0.5f;
constexpr CGFloat kRoundButtonInset = 4;

// Everything one call draws with.
struct StyleDraw {
    // The caller's context, or the offscreen bitmap when the style is tinted or textured.
    CGContextRef c;
    CGRect rect;
    UInt8 style;
    // References to the caller's colours, so a StyleDraw must not outlive the DrawStyledRect call
    // that built it.
    const RGBColor &highlight, &main, &shadow, &surround;
    bool hl, noButton;
    float alpha;
    CGRect windowRect;
};

// A sixteenth of the shorter side plus one: a 64 by 32 rectangle gets 32 * 0.0625 + 1 = 3.
CGFloat CornerRadius(CGRect r) {
    return std::min(r.size.width, r.size.height) * 0.0625 + 1;
}

CGRect Inset(CGRect r, CGFloat d) {
    InsetCGRect(&r, d, d);
    return r;
}

void Fill(CGContextRef c, CGRect r, const RGBColor& colour) {
    CGContextSetRGBColorFillColor(c, colour, 1.0f);
    CGContextFillRect(c, r);
}

// Shades what is already painted, so it has to run after the background.
void Darken(const StyleDraw& d) {
    if (!d.hl)
        return;
    CGContextSetRGBFillColor(d.c, 0, 0, 0, kPressedDarkening);
    CGContextFillRect(d.c, d.rect);
}

// inverted is separate from d.hl because kStyleInverted passes the opposite of it: sunken at rest,
// raised when pressed.
void DrawBevelled(const StyleDraw& d, bool inverted) {
    Fill(d.c, Inset(d.rect, 1), d.main);
    DrawRaisedBorder(d.c, d.rect, inverted, d.highlight, d.main, d.shadow, 1.0f);
}

void DrawButton(CGContextRef c, CGRect r, ThemeButtonKind kind, bool hl) {
    ThemeButtonDrawInfo info = {hl ? kThemeStatePressed : kThemeStateActive, kThemeButtonOff,
                                kThemeAdornmentNone};
    DrawThemeButtonInRect(c, r, kind, &info, nullptr, nullptr, nullptr, nullptr);
}

void DrawRoundButtonUnlessNone(const StyleDraw& d) {
    if (!d.noButton)
        DrawButton(d.c, Inset(d.rect, kRoundButtonInset), kThemeRoundedBevelButton, d.hl);
}

// Takes no rectangle and recolours the context as a whole, so c must be the offscreen bitmap and
// not the caller's context.
void Tint(CGContextRef c, const RGBColor& colour) {
    float r, g, b;
    RGBColorToFloats(&colour, &r, &g, &b);
    CGContextColourBitmapContext(c, r, g, b, kTintScale);
}

// The three offset shapes of the rounded and circular styles over the
// surround colour, composited as one when the caller draws translucently.
template <typename Shape> void DrawOffsetShapes(const StyleDraw& d, CGFloat shrink, Shape shape) {
    auto draw = [&](CGContextRef c) {
        Fill(c, d.rect, d.surround);
        CGFloat x = d.rect.origin.x, y = d.rect.origin.y;
        CGFloat w = d.rect.size.width - shrink, h = d.rect.size.height - shrink;
        // With shrink 2 the shapes start at offsets (0, 2), (2, 0) and (1, 1); with shrink 4 at
        // (1, 3), (3, 1) and (2, 2). The main colour goes last and leaves only a thin rim of the
        // other two. Swapping those two when highlighted makes the shape look pressed in.
        CGFloat low = shrink / 2 - 1, high = shrink / 2 + 1;
        CGContextSetRGBColorFillColor(c, d.hl ? d.shadow : d.highlight, 1.0f);
        shape(c, CGRectMake(x + low, y + high, w, h));
        CGContextSetRGBColorFillColor(c, d.hl ? d.highlight : d.shadow, 1.0f);
        shape(c, CGRectMake(x + high, y + low, w, h));
        CGContextSetRGBColorFillColor(c, d.main, 1.0f);
        shape(c, CGRectMake(x + shrink / 2, y + shrink / 2, w, h));
    };
    // Opaque shapes simply cover one another. With a lower alpha each would let the one beneath
    // show through, so the layer composes them opaque and applies the alpha once.
    if (d.alpha == 1.0f) {
        draw(d.c);
        return;
    }
    CGContextBeginTransparencyLayer(d.c, nullptr);
    draw(d.c);
    CGContextEndTransparencyLayer(d.c);
}

// Per gradient style: horizontal, reversed when highlighted (else when
// not), mirrored, diagonal.
struct GradientLook {
    UInt8 horizontal;
    bool reversedWhenHighlighted;
    UInt8 mirrored, diagonal;
};
// Indexed by style minus kStyleGradient1: entries 0 to 9 are styles 5 to 14.
constexpr GradientLook kGradientLooks[] = {
    {0, false, 0, 0}, {0, true, 0, 0}, {1, false, 0, 0}, {1, true, 0, 0}, {0, false, 0, 1},
    {1, false, 0, 1}, {0, true, 0, 1}, {1, true, 0, 1},  {0, true, 1, 0}, {1, true, 1, 0},
};
// Styles 15-22 are bordered forms of 5-10, 13 and 14.
constexpr UInt8 kBorderedGradientLook[] = {0, 1, 2, 3, 4, 5, 8, 9};

// The style must lie between kStyleGradient1 and kStyleGradient18, which DrawShape checks, as it
// indexes the tables directly. Style 21, for example, gives 21 - 15 = 6, and
// kBorderedGradientLook[6] is 8, the look of style 13.
void DrawGradientStyle(const StyleDraw& d) {
    bool bordered = d.style >= kStyleGradient11;
    const GradientLook& look =
        kGradientLooks[bordered ? kBorderedGradientLook[d.style - kStyleGradient11]
                                : d.style - kStyleGradient1];
    CGRect area = d.rect;
    if (bordered) {
        DrawRaisedBorder(d.c, d.rect, d.hl, d.highlight, d.main, d.shadow, 1.0f);
        area = Inset(area, 1);
    }
    // Reversed when the two flags agree. Style 5 has false, so it is reversed at rest and runs
    // forwards when highlighted; style 6 has true and does the opposite.
    UInt8 reversed = look.reversedWhenHighlighted == d.hl;
    DrawCachedGradient(d.c, area, d.highlight, d.main, d.shadow, look.horizontal, reversed,
                       look.mirrored, look.diagonal, 1.0f, 1.0f, 1.0f);
}

void DrawTranslucentPane(const StyleDraw& d, float grey) {
    // Clearing first makes the pane replace what was there; filling alone would add to the opacity
    // of earlier drawing.
    CGContextClearRect(d.c, d.rect);
    CGContextSetGrayFillColor(d.c, grey, kTranslucentPaneAlpha);
    CGContextFillRect(d.c, d.rect);
    if (!d.hl)
        return;
    CGRect inner = Inset(d.rect, 1);
    // The opposite grey: white on the black pane (1 - 0), black on the white one (1 - 1).
    CGContextSetGrayFillColor(d.c, 1.0f - grey, kPaneHighlightAlpha);
    CGContextFillRoundedRect(d.c, inner, CornerRadius(inner));
}

void DrawMetalStyle(const StyleDraw& d) {
    CGContextSaveGState(d.c);
    // The background is laid out over the whole window, so the clip is what keeps it inside
    // d.rect.
    CGContextClipToRect(d.c, d.rect);
    DrawMetalBackground(d.c, d.windowRect);
    CGContextRestoreGState(d.c);
    // Returns before Darken: here the button shows the pressed state and the metal around it stays
    // as it is.
    if (d.style == kStyleMetalRoundButton)
        return DrawRoundButtonUnlessNone(d);
    Darken(d);
    if (d.style == kStyleMetalBevelBackground)
        DrawBevelEdges(d.c, d.rect, d.hl);
}

void DrawColouredMetalStyle(const StyleDraw& d) {
    float r, g, b;
    RGBColorToFloats(&d.main, &r, &g, &b);
    CGContextSaveGState(d.c);
    CGContextClipToRect(d.c, d.rect);
    DrawColouredMetalBackground(d.c, d.windowRect, r, g, b, 1.0f);
    CGContextRestoreGState(d.c);
    if (d.style == kStyleColouredMetalRoundButton)
        return DrawRoundButtonUnlessNone(d);
    Darken(d);
    if (d.style == kStyleColouredMetalBevel)
        DrawRaisedBorder(d.c, d.rect, d.hl, d.highlight, d.main, d.shadow,
                         kColouredMetalBorderAlpha);
}

void DrawBrushStyle(const StyleDraw& d) {
    DrawThemeBrushInRect(d.c, d.rect, d.windowRect, kThemeBrushModelessDialogBackgroundActive);
    // Covers styles 35 and 36. The tint comes before the round button, so the button keeps its own
    // colours, whereas kStyleColouredButton tints the button itself.
    if (d.style >= kStyleColouredRoundButton)
        Tint(d.c, d.main);
    if (d.style == kStyleWindowBackground || d.style == kStyleColouredStripes)
        Darken(d);
    else
        DrawRoundButtonUnlessNone(d);
}

void DrawShape(const StyleDraw& d) {
    switch (d.style) {
    case kStyleNormal:
        return DrawBevelled(d, d.hl);
    case kStyleRounded:
        return DrawOffsetShapes(d, 2, [&](CGContextRef c, CGRect r) {
            CGContextFillRoundedRect(c, r, CornerRadius(d.rect));
        });
    case kStyleFlat:
        // A flat surface has no border at rest and borrows the inverted bevel only while pressed.
        if (d.hl)
            return DrawBevelled(d, true);
        return Fill(d.c, d.rect, d.main);
    case kStyleInverted:
        return DrawBevelled(d, !d.hl);
    case kStyleCircular:
        return DrawOffsetShapes(d, 4, FillEllipseInRect);
    case kStyleSmallBevelButton:
    case kStyleColouredButton:
        DrawButton(d.c, d.rect, kThemeSmallBevelButton, d.hl);
        if (d.style == kStyleColouredButton)
            Tint(d.c, d.main);
        return;
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
    case kStyleColouredRoundButton:
    case kStyleColouredStripes:
        return DrawBrushStyle(d);
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
    case kStyleMetalRoundButton:
        return DrawMetalStyle(d);
    case kStyleTranslucentBlack:
        return DrawTranslucentPane(d, 0.0f);
    case kStyleTranslucentWhite:
        return DrawTranslucentPane(d, 1.0f);
    case kStyleColouredMetal:
    case kStyleColouredMetalBevel:
    case kStyleColouredMetalRoundButton:
        return DrawColouredMetalStyle(d);
    default:
        // The gradients are caught as a range; an unknown style number falls through to a plain
        // fill in the main colour.
        if (d.style >= kStyleGradient1 && d.style <= kStyleGradient18)
            return DrawGradientStyle(d);
        return Fill(d.c, d.rect, d.main);
    }
}

// The texture blended into the bitmap, phased from the window's left and
// top edges; without a texture picture the Fill mode shows plain grey.
void BlendTexture(CGContextRef bitmap, CGRect rect, UInt8 texture, UInt8 mode, CGRect windowRect) {
    GWorldPtr world = GetTextureGWorld(texture, false);
    if (!world) {
        if (mode == kTextureModeFill) {
            CGContextSetGrayFillColor(bitmap, kMissingTextureGrey, 1.0f);
            CGContextFillRect(bitmap, rect);
        }
        return;
    }
    // The y axis grows upwards, so the distance is the difference of the top edges: a window top
    // at 300 and a rectangle top at 280 give 20. Going through SInt32 lets a negative value wrap
    // into UInt16, where a direct conversion from floating point would be undefined.
    CGFloat distanceFromTop = CGRectGetMaxY(windowRect) - CGRectGetMaxY(rect);
    BlendTextureIntoBitmap(bitmap, world, mode, UInt16(SInt32(rect.origin.x)),
                           UInt16(SInt32(distanceFromTop)));
}

// Has to name every style that DrawShape passes to Tint.
bool DrawsOffscreen(UInt8 style, bool textured) {
    return textured || style == kStyleColouredButton || style == kStyleColouredRoundButton ||
           style == kStyleColouredStripes;
}

} // namespace

void DrawStyledRect(float alpha, CGContextRef context, CGRect rect, UInt8 style,
                    const RGBColor& highlight, const RGBColor& main, const RGBColor& shadow,
                    const RGBColor& surround, Boolean highlighted, Boolean noButton, UInt8 texture,
                    UInt8 textureMode, CGRect windowRect) {
    if (!context)
        return;
    // Styles 23 to 30 drop their texture here; 0 to 22 and 31 to 36 keep it.
    bool textured = texture != 0 && !StyleIgnoresTexture(style);
    CGRef<CGContextRef> bitmap;
    if (DrawsOffscreen(style, textured)) {
        bitmap.reset(CreateClearedBitmapForRect(rect));
        // Without a bitmap the rectangle stays unpainted. The graphics state is not saved yet, so
        // there is nothing to restore.
        if (!bitmap)
            return;
    }
    CGContextRef target = bitmap ? bitmap.get() : context;
    // Saved on the caller's context even when drawing goes offscreen; the alpha set there then
    // acts once, when the finished image is drawn.
    CGContextSaveGState(context);
    StyleDraw d{target,           rect,          style, highlight, main, shadow, surround,
                highlighted != 0, noButton != 0, alpha, windowRect};
    DrawShape(d);
    if (textured)
        BlendTexture(target, rect, texture, textureMode, windowRect);
    if (bitmap) {
        CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
        if (image)
            CGContextDrawImage(context, rect, image);
    }
    CGContextRestoreGState(context);
}
