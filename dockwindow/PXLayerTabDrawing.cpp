/*
 * Paints a dock's layer tabs: the strip behind them, each tab's body and its icon or label.
 * RedrawDockLayerTabs opens a context on a visible window and calls DrawLayerTabs, which lays down
 * the strip, then the tabs, then a theme's overlay. DrawLayerTab looks up what one tab shows and
 * sends it through the theme's parts or the built-in tab style; both ways place the icon or label
 * with DrawLayerTabContent. A dock can have a theme set that cannot be had at the moment, so
 * DockHasTheme and a non-null DockThemeIfAny are tested separately: such a dock gets neither
 * themed nor built-in tabs.
 */
#include "dockwindow/PXLayerTabDrawing.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXLabelText.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXAppearanceImages.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXTabShapes.h"

#include <algorithm>
#include <cmath>

#define REPORT(err) ReportError((err), "PXLayers", __LINE__)

namespace {

// The tab strip background preference ('pTBG'); the two translucent ones
// are the colour sets' (dockwindow/PXDockColourSets.h).
enum : UInt8 {
    kTabBackgroundStripes = 0,
    kTabBackgroundMetal = 1,
    kTabBackgroundDarkMetal = 2,
    kTabBackgroundGradient = 3,
    kTabBackgroundFlat = 4,
    kTabBackgroundLayerStyle = 5,
    kTabBackgroundDarkLayerStyle = 6,
    kTabBackgroundTiger = 9,
};
// Shared by the translucent layer styles and the translucent strip backgrounds, so that both let
// the same amount through. A context alpha multiplies it: at a dock alpha of 0.5 the fill comes
// out at 0.33.
constexpr float kTranslucentFillAlpha = 0.66f;
// Black laid over a finished background at this strength takes a fifth of its brightness: a level
// of 1.0 becomes 0.8.
constexpr float kDarkeningAlpha = 0.2f;
constexpr float kSeparatorAlpha = 0.5f;
// The narrowest truncated label worth drawing.
constexpr CGFloat kMinTruncatedLabel = 16;
// The band of the tab pane under Aqua tabs.
constexpr CGFloat kTabPaneThickness = 7;

RGBColor Grey(UInt16 level) {
    return RGBColor{level, level, level};
}

// The fields start out black because some callers go on after a failed lookup and must not pass on
// undefined colours.
struct LayerColours {
    RGBColor highlight{}, main{}, shadow{}, text{};
};

OSStatus GetLayerColours(DockHandle dock, SInt16 layer, LayerColours* out) {
    return GetLayerColourSet(dock, layer, &out->highlight, &out->main, &out->shadow, &out->text);
}

bool DockIsTranslucent(DockHandle dock) {
    return GetDockTranslucencyAlpha(dock, nullptr);
}

// The preference alone is not enough: tabs in an opaque dock stay opaque whatever it says.
bool TabsAreTranslucent(DockHandle dock) {
    return gPrefs.TranslucentTabs && DockIsTranslucent(dock);
}

bool IsVerticalDirection(ThemeTabDirection direction) {
    return direction == kThemeTabEast || direction == kThemeTabWest;
}

CFStringRef PositionKeyOfDirection(ThemeTabDirection direction) {
    switch (direction) {
    case kThemeTabEast:
        return CFSTR("East");
    case kThemeTabWest:
        return CFSTR("West");
    case kThemeTabSouth:
        return CFSTR("South");
    default:
        return CFSTR("North");
    }
}

CGRect ToCG(const Rect& r) {
    CGRect out;
    QDToCGRect(&r, &out);
    return out;
}

void FillRect(CGContextRef c, CGRect r, float grey, float alpha) {
    // The fill colour stays set in the context afterwards; callers that mind it must save and
    // restore the state around the call.
    CGContextSetRGBFillColor(c, grey, grey, grey, alpha);
    CGContextFillRect(c, r);
}

// ---- The layer's own background ----

// Fills r with the style's look in c (the target or an offscreen bitmap).
void FillLayerStyle(DockHandle dock, SInt16 layer, UInt8 style, CGContextRef c, CGRect r,
                    CGRect window) {
    // Tabs at the left or right need the gradient turned, so that it runs across the strip as it
    // does for tabs at the top or bottom.
    const bool turned = LayerTabsAreVertical(dock);
    const UInt8 reversed = gPrefs.ReverseTabGradientDirection ? 1 : 0;
    switch (style) {
    case kStyleTranslucentBlack:
    case kStyleTranslucentWhite:
        // Clearing first makes the 0.66 fill replace what lay there; without it the old pixels
        // would show through and repeated drawing would grow denser. Returning at once also keeps
        // the grey gradient below off these styles.
        CGContextClearRect(c, r);
        FillRect(c, r, style == kStyleTranslucentWhite ? 1 : 0, kTranslucentFillAlpha);
        return;
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
    case kStyleMetalRoundButton:
        // Paints over the whole window rectangle and not just r, so the metal runs on unbroken
        // from tab to tab. It relies on the caller's clip, or on the edges of the texture bitmap,
        // to keep it inside r.
        DrawMetalBackground(c, window);
        break;
    case kStyleSmallBevelButton:
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
        DrawThemeBrushInRect(c, r, window, kThemeBrushModelessDialogBackgroundActive);
        break;
    default: {
        LayerColours colours;
        if (GetLayerColours(dock, layer, &colours) != noErr)
            return;
        if (gPrefs.DrawTabGradient)
            DrawCachedGradient(c, r, colours.highlight, colours.main, colours.shadow, turned,
                               reversed, 0, 0, 1, 1, 1);
        else
            CGContextSetRGBColorFillColor(c, colours.main, 1), CGContextFillRect(c, r);
        // A layer's own colours already carry their gradient, so the grey one below is left to the
        // system looks.
        return;
    }
    }
    if (gPrefs.DrawTabGradient) {
        // The grey gradient is only a shading over the metal or brush and must let it show, hence
        // half the dock's alpha: 0.8 gives 0.4 for each of the three greys.
        const float half = float(DockTranslucencyAlpha(dock)) / 2;
        DrawCachedGradient(c, r, Grey(0xF767), Grey(0xCFFF), Grey(0x7FFF), turned, reversed, 0, 0,
                           half, half, half);
    }
}

// A premultiplied bitmap of r's size whose user space is the target's, so
// the same fill lands in it.
CGContextRef CreateTextureBitmap(CGRect r) {
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    // Fractions are cut off, so a rectangle 60.7 wide gets 60 pixels. A negative size becomes 0
    // before the conversion to an unsigned type and then ends in the null return.
    const size_t width = size_t(std::max<CGFloat>(0, r.size.width));
    const size_t height = size_t(std::max<CGFloat>(0, r.size.height));
    if (!space || !width || !height)
        return nullptr;
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                                kCGImageAlphaPremultipliedFirst);
    // Whoever fills the bitmap goes on using the target's coordinates: with r at (120, 300) this
    // puts that corner at the bitmap's (0, 0). The caller owns the returned context.
    if (bitmap)
        CGContextTranslateCTM(bitmap, -r.origin.x, -r.origin.y);
    return bitmap;
}

void BlendLayerTexture(CGContextRef bitmap, UInt8 texture, UInt8 mode, CGRect r, CGRect window) {
    GWorldPtr world = GetTextureGWorld(texture, false);
    // Without the texture only the fill mode paints something, a mid grey in its place; the other
    // modes leave the layer's fill as it is.
    if (!world) {
        if (mode == kTextureModeFill)
            FillRect(bitmap, r, 0.5f, 1);
        return;
    }
    // The texture is offset by the tab's place in the window, counted from the top, so that
    // neighbouring pieces show one continuous pattern. With the window's upper edge at 400 and r's
    // at 390 the offset is 10. Negative offsets are held at 0, as converting them to unsigned is
    // undefined.
    const CGFloat fromTop = CGRectGetMaxY(window) - CGRectGetMaxY(r);
    BlendTextureIntoBitmap(bitmap, world, mode, UInt32(std::max<CGFloat>(0, r.origin.x)),
                           UInt32(std::max<CGFloat>(0, fromTop)));
}

// ---- Label colours ----

struct LabelLook {
    // A look that nothing fills in stays opaque black without embossing, which is also what a
    // failed colour lookup leaves.
    float red = 0, green = 0, blue = 0;
    float alpha = 1;
    bool emboss = false;
};

void SetThemeTextColour(ThemeTextColor colour, LabelLook* look) {
    GetThemeTextColorFloats(colour, 32, true, &look->red, &look->green, &look->blue);
}

LabelLook BuiltInLabelLook(DockHandle dock, SInt16 n) {
    LabelLook look;
    // The current tab is not asked about, so within one built-in style front and back tabs take
    // their text colour by the same rule. Only the coloured and rounded styles go on to look at
    // the layer itself, since only they paint its background in the tab.
    switch (gPrefs.TabStyle) {
    case kTabStyleButtons:
        SetThemeTextColour(kThemeTextColorBevelButtonActive, &look);
        return look;
    case kTabStyleColoured:
    case kTabStyleRounded:
        break;
    default:
        SetThemeTextColour(kThemeTextColorTabFrontActive, &look);
        return look;
    }
    UInt8 style = 0;
    GetLayerSlotStyle(dock, n, &style);
    if (style == kStyleTranslucentBlack || style == kStyleTranslucentWhite) {
        // The text takes the opposite of the fill: white on translucent black, black on
        // translucent white.
        const float level = style == kStyleTranslucentBlack ? 1.0f : 0.0f;
        look.red = look.green = look.blue = level;
    } else if (style >= kStyleSmallBevelButton && style <= kStyleMetalRoundButton) {
        // This branch depends on the order of the style constants: the bevel, window and metal
        // styles must stay one unbroken range with the metal ones at its end, or text colours and
        // embossing go to the wrong styles.
        SetThemeTextColour(kThemeTextColorDialogActive, &look);
        look.emboss = style >= kStyleMetalBackground;
    } else {
        LayerColours colours;
        if (GetLayerColours(dock, n, &colours) == noErr)
            RGBColorToFloats(&colours.text, &look.red, &look.green, &look.blue);
        look.emboss = true;
    }
    return look;
}

LabelLook ThemedLabelLook(DockHandle dock, CFDictionaryRef theme, SInt16 n) {
    LayerColours colours;
    // The result is not checked: on failure the theme is offered black as the layer's text colour
    // and the label is still drawn.
    GetLayerColours(dock, n, &colours);
    ThemeTextAttributes attributes;
    GetThemeTextAttributes(theme, GetLayerTabPartName(theme, (*dock)->layerCount, n),
                           GetLayerTabPositionKey(dock), IsDockShown(dock), true,
                           n == (*dock)->currentLayer, false, colours.text, &attributes);
    LabelLook look;
    look.red = attributes.red, look.green = attributes.green, look.blue = attributes.blue;
    look.alpha = attributes.alpha;
    look.emboss = attributes.emboss;
    return look;
}

// ---- Content placement ----

int AlongLength(const Rect& r, ThemeTabDirection direction) {
    // Measures the side the label runs along, so a tab 20 wide and 80 high at the left or right of
    // a dock has a length of 80.
    return IsVerticalDirection(direction) ? r.bottom - r.top : r.right - r.left;
}

// The content side of the tab moved 1 pixel away from the slots.
Rect Nudged(Rect r, ThemeTabDirection direction) {
    // Centred truncates, so the pixel does not move every label. A north tab from 10 to 30 becomes
    // 10 to 29: a label 14 high then starts at 12 and not 13, while one 15 high starts at 12
    // either way.
    switch (direction) {
    case kThemeTabSouth:
        r.top += 1;
        break;
    case kThemeTabEast:
        r.left += 1;
        break;
    case kThemeTabWest:
        r.right -= 1;
        break;
    default:
        r.bottom -= 1;
    }
    return r;
}

// A width x height rectangle centred in r, the slack halves truncated.
Rect Centred(const Rect& r, int width, int height) {
    // Content larger than r is not shrunk but sticks out on both sides: a width of 21 in a space
    // of 16 starts 2 pixels before the left edge and ends 3 past the right.
    const int left = r.left + (r.right - r.left - width) / 2;
    const int top = r.top + (r.bottom - r.top - height) / 2;
    return Rect{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
}

void OffsetQDRect(Rect* r, int dh, int dv) {
    r->left = SInt16(r->left + dh), r->right = SInt16(r->right + dh);
    r->top = SInt16(r->top + dv), r->bottom = SInt16(r->bottom + dv);
}

void DrawTabIcon(DockHandle dock, DockDrawInfo info, CGContextRef c, const Rect& r, int available,
                 bool themed, ThemeTabDirection direction, IconRef icon) {
    const int size = GetLayerTabIconSize(dock);
    // Icons are not scaled down to fit. One may overrun its space by up to 2 pixels, so a 16 pixel
    // icon still appears in 14 pixels and is left out in 13.
    if (available < size - 2 || !c)
        return;
    Rect square = Centred(r, size, size);
    // These single pixel shifts belong to the built-in tab shapes; a theme places its content by
    // its own borders. QuickDraw's y runs down, so -1 is upwards.
    if (!themed && direction == kThemeTabSouth)
        OffsetQDRect(&square, 0, -1);
    if (!themed && direction == kThemeTabWest)
        OffsetQDRect(&square, 1, 0);
    PXIconDrawingState state;
    state.useIconColour = info.iconTint;
    CGColorToRGBColor(info.iconRed, info.iconGreen, info.iconBlue, &state.iconColour);
    const CGRect cg = ToCG(square);
    DrawIconRefWithFallback(state, c, &cg, kAlignNone, kTransformNone, nullptr,
                            kPlotIconRefNormalFlags, false, false, false, icon);
}

// Left and right tabs read top to bottom when the preference says so, or
// by default on the right; bottom to top otherwise.
bool ReadsTopToBottom(ThemeTabDirection direction) {
    // A preference of 1 makes both sides read downwards and 0 does so on the right only; any other
    // value makes both read upwards.
    return gPrefs.VerticalTextDirection == 1 ||
           (gPrefs.VerticalTextDirection == 0 && direction == kThemeTabEast);
}

void DrawTabLabel(DockHandle dock, CGContextRef c, const Rect& r, int available, Point labelSize,
                  ThemeTabDirection direction, CFStringRef name, const LabelLook& look) {
    // The h of labelSize is the length of the text and v its height, for upright tabs too; it is
    // the box below that gets turned, not the size.
    const bool truncated = labelSize.h > available;
    const int width = std::min<int>(available, labelSize.h);
    // The minimum holds only for text that must be cut. With 12 pixels free, a label of 40 is left
    // out while one of 12 is drawn whole.
    if (truncated && width < kMinTruncatedLabel)
        return;
    // Set on the context because the rotated drawing call takes no alpha of its own. The same test
    // guards the restore at the end, so the two must stay alike.
    if (look.alpha != 1) {
        CGContextSaveGState(c);
        CGContextSetAlpha(c, look.alpha);
    }
    if (!IsVerticalDirection(direction)) {
        Rect box = Centred(r, width, labelSize.v);
        if (direction == kThemeTabSouth)
            OffsetQDRect(&box, 0, -1);
        DrawLabelText(dock, name, ToCG(box), truncated, 0, c, kPXTextTargetTabs, false, 0,
                      look.emboss, !look.emboss, look.red, look.green, look.blue, 1);
    } else {
        // The sides are swapped for turned text: a label 50 long and 14 high gets a box 14 wide
        // and 50 high.
        Rect box = Centred(r, labelSize.v, width);
        const bool down = ReadsTopToBottom(direction);
        // The pixel is corrected only where the text reads against its side's default, that is
        // upwards on the right or downwards on the left.
        if (!down && direction == kThemeTabEast)
            OffsetQDRect(&box, -1, 0);
        if (down && direction == kThemeTabWest)
            OffsetQDRect(&box, 1, 0);
        DrawRotatedLabelText(dock, name, ToCG(box), truncated, 0, c, kPXTextTargetTabs, false, 0,
                             look.emboss, !look.emboss, down, look.red, look.green, look.blue);
    }
    if (look.alpha != 1)
        CGContextRestoreGState(c);
}

// ---- One tab without a theme ----

void DrawShapedTab(DockHandle dock, SInt16 n, ThemeTabDirection direction, CGContextRef c, CGRect r,
                   ThemeTabStyle state, bool rounded) {
    // For a translucent dock the tab's shape is first cleared, so that its background replaces the
    // strip there and does not mix with it. The alpha is set in an outer saved state that covers
    // both the background and the frame, and is taken back at the end.
    const bool translucent = TabsAreTranslucent(dock);
    if (translucent) {
        CGContextSaveGState(c);
        CGContextSetAlpha(c, float(DockTranslucencyAlpha(dock)));
        (rounded ? ClearInsideRoundedTab : ClearInsideSlantedTab)(c, r, 1, state, direction);
    }
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    (rounded ? AddRoundedTabOutlineToPath : AddSlantedTabOutlineToPath)(c, r, 1, state, direction);
    // DrawLayerStyleBackground fills a plain rectangle; its own clip only narrows this one, so the
    // fill keeps the tab's outline.
    CGContextClip(c);
    DrawLayerStyleBackground(dock, n, c, r);
    // The clip has to go before the frame is drawn, or the parts of the frame outside the outline
    // would be cut off.
    CGContextRestoreGState(c);
    CGContextSaveGState(c);
    // In a translucent dock the outer alpha multiplies this one: at 0.8 the frame comes out at
    // 0.4.
    CGContextSetRGBFillColor(c, 0, 0, 0, kSeparatorAlpha);
    (rounded ? FillRoundedTabFrame : FillSlantedTabFrame)(c, r, 1, state, direction);
    CGContextRestoreGState(c);
    if (translucent)
        CGContextRestoreGState(c);
}

UInt32 RowPosition(SInt16 n, SInt16 count) {
    // Tested before the first position, as the tab of a one-layer dock is also number 1 and would
    // otherwise be drawn with an open end.
    if (count == 1)
        return kHIThemeTabPositionOnly;
    if (n == 1)
        return kHIThemeTabPositionFirst;
    return n == count ? kHIThemeTabPositionLast : kHIThemeTabPositionMiddle;
}

// The modern tab; its content moves 2 pixels away from the row's ends.
void DrawModernTab(DockHandle dock, SInt16 n, ThemeTabDirection direction, CGContextRef c, CGRect r,
                   ThemeTabStyle state, Rect* content) {
    const UInt32 position = RowPosition(n, (*dock)->layerCount);
    // Each tab but the last draws the separator behind it, so three tabs have two separators and a
    // single tab has none.
    const bool trailing =
        position == kHIThemeTabPositionFirst || position == kHIThemeTabPositionMiddle;
    HIThemeTabDrawInfo drawInfo = {1,
                                   state,
                                   direction,
                                   kHIThemeTabSizeNormal,
                                   trailing ? UInt32(kHIThemeTabAdornmentTrailingSeparator)
                                            : UInt32(kHIThemeTabAdornmentNone),
                                   kHIThemeTabKindNormal,
                                   position};
    // Our contexts have their y axis up.
    HIThemeDrawTab(&r, &drawInfo, c, kHIThemeOrientationNormal, nullptr);
    // The first tab's content moves by +2 and the last one's by -2; a middle or only tab keeps its
    // place. Just the content rectangle changes, as the body was drawn from r before.
    const int shift = position == kHIThemeTabPositionFirst  ? 2
                      : position == kHIThemeTabPositionLast ? -2
                                                            : 0;
    if (IsVerticalDirection(direction))
        OffsetQDRect(content, 0, shift);
    else
        OffsetQDRect(content, shift, 0);
}

// Draws the tab's body by the tab style; false for a style that draws no
// tab (and no content).
bool DrawBuiltInTab(DockHandle dock, SInt16 n, ThemeTabDirection direction, CGContextRef c, Rect* r,
                    ThemeTabStyle state) {
    // Taken before the switch, so that the body is drawn at the tab's true place even where the
    // modern style then shifts *r for the caller's content.
    const CGRect cg = ToCG(*r);
    switch (gPrefs.TabStyle) {
    case kTabStyleAqua:
        DrawThemeTabInRect(c, cg, state, direction, nullptr, nullptr);
        return true;
    case kTabStyleColoured:
    case kTabStyleRounded:
        DrawShapedTab(dock, n, direction, c, cg, state, gPrefs.TabStyle == kTabStyleRounded);
        return true;
    case kTabStyleButtons: {
        ThemeButtonDrawInfo button = {kThemeStateActive,
                                      state == kThemeTabFront ? kThemeButtonOn : kThemeButtonOff,
                                      kThemeAdornmentNone};
        DrawThemeButtonInRect(c, cg, kThemeSmallBevelButton, &button, nullptr, nullptr, nullptr,
                              nullptr);
        return true;
    }
    case kTabStyleModern:
        DrawModernTab(dock, n, direction, c, cg, state, r);
        return true;
    default:
        return false;
    }
}

void DrawThemedTab(DockHandle dock, SInt16 n, CFDictionaryRef theme, ThemeTabDirection direction,
                   CGContextRef c, const DockDrawInfo& info, Boolean active, const Rect& r,
                   CFStringRef name, IconRef icon, Point labelSize) {
    CFStringRef part = GetLayerTabPartName(theme, (*dock)->layerCount, n);
    CFStringRef key = PositionKeyOfDirection(direction);
    LayerColours colours;
    GetLayerColours(dock, n, &colours);
    const bool translucent = TabsAreTranslucent(dock);
    const Boolean selected = n == (*dock)->currentLayer;
    const CGRect cg = ToCG(r);
    // One theme part can consist of several images on top of each other. The transparency layer
    // joins them at full strength and applies the dock's alpha once to the result; without it
    // lower images would show through upper ones.
    auto drawPart = [&](Boolean background) {
        if (translucent) {
            CGContextSaveGState(c);
            CGContextSetAlpha(c, float(DockTranslucencyAlpha(dock)));
            CGContextBeginTransparencyLayer(c, nullptr);
        }
        DrawThemePart(c, cg, info, theme, part, key, active, background, selected, false,
                      colours.highlight, colours.main, colours.shadow);
        if (translucent) {
            CGContextEndTransparencyLayer(c);
            CGContextRestoreGState(c);
        }
    };
    drawPart(true);
    // The content goes between the two passes, so the theme's foreground can cover it. It is drawn
    // outside drawPart's saved state and so is not faded by the dock's translucency.
    DrawLayerTabContent(dock, info, n, c, r, name, icon, labelSize, direction);
    drawPart(false);
}

// ---- The strip ----

void DrawCurrentLayerStyle(DockHandle dock, CGContextRef c, CGRect s, CGRect window) {
    const SInt16 layer = (*dock)->currentLayer;
    UInt8 colour = 0, style = 0, texture = 0, mode = 0;
    LayerColours colours;
    // On failure the strip stays as the caller left it, which is cleared.
    if (GetLayerAppearance(dock, layer, &colour, &style, &texture, &mode) != noErr ||
        GetLayerColours(dock, layer, &colours) != noErr)
        return;
    DrawStyledRect(float(DockTranslucencyAlpha(dock)), c, s, style, colours.highlight, colours.main,
                   colours.shadow, colours.main, false, false, texture, mode, window);
}

void DrawBuiltInStripBackground(DockHandle dock, CGContextRef c, CGRect s) {
    const UInt8 style = gPrefs.TabBackgroundStyle;
    const CGRect window = GetDockWindowDrawCGRect(dock);
    const bool translucent = DockIsTranslucent(dock);
    CGContextSaveGState(c);
    // The two translucent styles are cleared in the switch, after the clip is set; the other known
    // styles are cleared here. A preference value beyond the known ones gets neither a clear nor a
    // fill, so whatever lies in the strip stays.
    if (style == kTabBackgroundTranslucentBlack || style == kTabBackgroundTranslucentWhite) {
        if (translucent)
            CGContextSetAlpha(c, float(DockTranslucencyAlpha(dock)));
    } else if (style <= kTabBackgroundTiger) {
        CGContextClearRect(c, s);
        if (translucent)
            CGContextSetAlpha(c, float(DockTranslucencyAlpha(dock)));
    }
    switch (style) {
    case kTabBackgroundStripes:
        DrawThemeBrushInRect(c, s, window, kThemeBrushModelessDialogBackgroundActive);
        break;
    case kTabBackgroundMetal:
    case kTabBackgroundDarkMetal:
        // DrawMetalBackground covers the whole window, so without the clip it would paint over the
        // slots.
        CGContextClipToRect(c, s);
        DrawMetalBackground(c, window);
        if (style == kTabBackgroundDarkMetal)
            FillRect(c, s, 0, kDarkeningAlpha);
        break;
    case kTabBackgroundGradient:
        DrawCachedGradient(c, s, Grey(0xDDFF), Grey(0xABFF), Grey(0x7400),
                           LayerTabsAreVertical(dock), 0, 0, 0, 1, 1, 1);
        break;
    case kTabBackgroundFlat:
        FillRect(c, s, 0.7f, 1);
        break;
    case kTabBackgroundLayerStyle:
    case kTabBackgroundDarkLayerStyle:
        DrawCurrentLayerStyle(dock, c, s, window);
        if (style == kTabBackgroundDarkLayerStyle)
            FillRect(c, s, 0, kDarkeningAlpha);
        break;
    case kTabBackgroundTranslucentBlack:
    case kTabBackgroundTranslucentWhite:
        CGContextClipToRect(c, s);
        CGContextClearRect(c, s);
        FillRect(c, s, style == kTabBackgroundTranslucentWhite ? 1 : 0, kTranslucentFillAlpha);
        break;
    case kTabBackgroundTiger:
        CGContextClipToRect(c, s);
        // The gradient spans the window and the clip shows only the strip's share of it, so the
        // strip's shade depends on where it lies in the window.
        DrawCachedGradient(c, window, Grey(0xE8FF), Grey(0xDDFF), Grey(0xCAFF), 0, 1, 0, 0, 1, 1,
                           1);
        break;
    default:
        break;
    }
    CGContextRestoreGState(c);
}

// The theme's parts around the tabs: the underlay (background layer, in
// this order) or the overlay (foreground layer, in reverse order).
void DrawThemeStripParts(DockHandle dock, CFDictionaryRef theme, CGContextRef c,
                         const DockDrawInfo& info, Boolean active, CGRect strip, CGRect clip,
                         bool background, bool clear) {
    DockColours colours{};
    GetDockLayerColours(dock, &colours);
    CGFloat alpha = 1;
    const Boolean translucent = GetDockTranslucencyAlpha(dock, &alpha);
    CGContextSaveGState(c);
    CGContextClipToRect(c, clip);
    // Only the underlay pass asks for this. The overlay pass runs after the tabs, and a clear
    // there would wipe them out.
    if (clear)
        CGContextClearRect(c, clip);
    DrawDockFrameParts(c, info, theme, GetDockThemeFrameParts(dock, info, strip), background,
                       active, colours, translucent, alpha);
    CGContextRestoreGState(c);
}

// The desktop's tab pane under Aqua tabs, or a separator line along the
// strip's content side.
void DrawTabPane(DockHandle dock, CGContextRef c, CGRect s) {
    const UInt8 style = gPrefs.TabStyle;
    // Button tabs have neither pane nor line. The second test relies on the modern style being the
    // highest known value.
    if (style == kTabStyleButtons || style > kTabStyleModern)
        return;
    const ThemeTabDirection direction = GetLayerTabDirection(dock);
    const bool vertical = IsVerticalDirection(direction);
    const CGFloat thickness = style == kTabStyleAqua ? kTabPaneThickness : 1;
    // The content side: bottom of a top strip (y up: minY), and so on.
    CGRect band = s;
    // With y up, a top strip from 380 to 400 has its band at 380, its own origin, while a bottom
    // strip from 0 to 20 with a 1 pixel line has it at 19. Tabs at the right likewise keep the
    // origin and those at the left move to the far edge.
    switch (direction) {
    case kThemeTabSouth:
        band.origin.y = CGRectGetMaxY(s) - thickness;
        break;
    case kThemeTabWest:
        band.origin.x = CGRectGetMaxX(s) - thickness;
        break;
    case kThemeTabEast:
        break;
    default:
        break;
    }
    if (vertical)
        band.size.width = thickness;
    else
        band.size.height = thickness;
    if (style == kTabStyleAqua) {
        // The pane reaches 1 pixel past the strip at either end, so its end edges fall outside: a
        // strip from 0 to 200 gets a band from -1 to 201.
        if (vertical)
            band.origin.y -= 1, band.size.height += 2;
        else
            band.origin.x -= 1, band.size.width += 2;
        static const int kRotations[] = {0, 1, 3, 2}; // by direction: north, south, east, west
        // The mask keeps the index within the four entries for any direction value.
        DrawRotatedThemeTabPane(c, band, kRotations[direction & 3], kThemeStateActive);
        return;
    }
    const bool shaped = style == kTabStyleColoured || style == kTabStyleRounded;
    // Here DrawLayerTabs has only cleared the strip, with no background for a line to finish off.
    if (shaped && (!(*dock)->titlebar || (*dock)->isDrawer))
        return;
    CGContextSaveGState(c);
    // Only coloured and rounded tabs fade the line along with themselves; under modern tabs it
    // stays at half strength.
    if (shaped && DockIsTranslucent(dock))
        CGContextSetAlpha(c, float(DockTranslucencyAlpha(dock)));
    FillRect(c, band, 0, kSeparatorAlpha);
    CGContextRestoreGState(c);
}

// Every tab, the current one last so that it lies on top.
OSStatus DrawAllTabs(DockHandle dock, CGContextRef c, const DockDrawInfo& info, Boolean active,
                     CGRect s) {
    const SInt16 count = (*dock)->layerCount, current = (*dock)->currentLayer;
    const ThemeTabDirection direction = GetLayerTabDirection(dock);
    CGContextSaveGState(c);
    CGContextClipToRect(c, s);
    OSStatus err = noErr;
    // The tabs are drawn from both ends towards the current one, so where they overlap the nearer
    // covers the farther. Of five tabs with the third current, the order is 5, 4, 1, 2, 3. A
    // current layer of 0 or beyond the count still has every tab drawn once. The first failure
    // skips the rest, but the clip is undone all the same.
    for (SInt16 n = count; n > current && !err; --n)
        err = DrawLayerTab(dock, n, direction, c, info, active);
    for (SInt16 n = 1; n < current && n <= count && !err; ++n)
        err = DrawLayerTab(dock, n, direction, c, info, active);
    if (!err && current >= 1 && current <= count)
        err = DrawLayerTab(dock, current, direction, c, info, active);
    CGContextRestoreGState(c);
    return err;
}

} // namespace

OSStatus DrawLayerStyleBackground(DockHandle dock, SInt16 layer, CGContextRef context,
                                  CGRect rect) {
    if (!dock || !*dock || !context)
        return paramErr;
    UInt8 colour = 0, style = 0, texture = 0, mode = 0;
    OSStatus err = GetLayerAppearance(dock, layer, &colour, &style, &texture, &mode);
    if (err) {
        REPORT(err);
        return err;
    }
    // System looks take no texture, even if the layer has one stored. Without a texture the fill
    // goes straight into the context and no bitmap is needed.
    if (IsSystemSlotStyle(style))
        texture = 0;
    if (!texture)
        mode = 0;
    const CGRect window = GetDockWindowDrawCGRect(dock);
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    CGRef<CGContextRef> bitmap(texture ? CreateTextureBitmap(rect) : nullptr);
    if (texture && !bitmap) {
        CGContextRestoreGState(context); // no memory for the texture: left undrawn
        return noErr;
    }
    // With a texture, fill and blend happen in the bitmap, since blending needs the fill's pixels
    // at hand. The finished picture is then drawn once, so a context alpha set by the caller acts
    // on the two together.
    FillLayerStyle(dock, layer, style, bitmap ? bitmap.get() : context, rect, window);
    if (bitmap) {
        BlendLayerTexture(bitmap, texture, mode, rect, window);
        CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
        if (image)
            CGContextDrawImage(context, rect, image);
    }
    CGContextRestoreGState(context);
    return noErr;
}

OSStatus DrawLayerTabContent(DockHandle dock, DockDrawInfo info, SInt16 n, CGContextRef context,
                             Rect tabRect, CFStringRef name, IconRef icon, Point labelSize,
                             ThemeTabDirection direction) {
    if (!dock || !*dock)
        return paramErr;
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    Rect r = tabRect, text = tabRect;
    int available = 0;
    if (!theme) {
        // A tab 80 long with margins of 24 has 80 - 24 + 4 = 60 pixels for its label. The nudge
        // after it changes only the side across the text, so this length holds for both
        // rectangles.
        available = AlongLength(r, direction) - GetLayerTabMargins(dock, n) + 4;
        r = text = Nudged(r, direction);
    } else {
        // A theme gives its own border for the part, which takes the place of the built-in
        // margins. The icon is centred in what is left, and only the text is nudged as well.
        const ThemeEdges e =
            GetThemePartBorder(theme, GetLayerTabPartName(theme, (*dock)->layerCount, n),
                               GetLayerTabPositionKey(dock));
        r = Rect{SInt16(r.top + e.top), SInt16(r.left + e.left), SInt16(r.bottom - e.bottom),
                 SInt16(r.right - e.right)};
        available = AlongLength(r, direction);
        text = Nudged(r, direction);
    }
    if (icon) {
        // An icon stands in place of the label, so a name passed along with it is ignored.
        DrawTabIcon(dock, info, context, r, available, theme, direction, icon);
        return noErr;
    }
    if (!name || !context)
        return noErr;
    const LabelLook look = theme ? ThemedLabelLook(dock, theme, n) : BuiltInLabelLook(dock, n);
    DrawTabLabel(dock, context, text, available, labelSize, direction, name, look);
    return noErr;
}

OSStatus DrawLayerTab(DockHandle dock, SInt16 n, ThemeTabDirection direction, CGContextRef context,
                      DockDrawInfo info, Boolean active) {
    const LayerRecord* layer = GetLayerRecord(dock, n);
    if (!layer || !context)
        return paramErr;
    IconRef icon = nullptr;
    CFRef<CFStringRef> name;
    OSStatus err = noErr;
    // A layer shows either its icon or its name. An icon that is reported without error but comes
    // back null counts as a failure, as there would be nothing to draw.
    if (layer->drawIconInTab) {
        if ((err = GetLayerIcon(dock, n, &icon)) == noErr && !icon)
            err = paramErr;
    } else {
        CFStringRef copied = nullptr;
        err = CopyLayerName(dock, n, &copied);
        // Takes over the copied name, so it is released on every way out of the function.
        name.reset(copied);
    }
    Rect r;
    Point labelSize{0, 0};
    if (!err)
        err = GetLayerTabRect(dock, n, &r, nullptr);
    // An icon tab needs no text size, and labelSize stays zero for it.
    if (!err && !icon)
        err = GetLayerTabTextSize(dock, n, &labelSize);
    if (err) {
        REPORT(err);
        return err;
    }
    const ThemeTabStyle state = n == (*dock)->currentLayer ? kThemeTabFront : kThemeTabNonFront;
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    if (theme) {
        DrawThemedTab(dock, n, theme, direction, context, info, active, r, name, icon, labelSize);
        return noErr;
    }
    // The rectangle goes in by address because the modern style shifts it for the content drawn
    // next. A style that draws no body gets no label either, and that is not an error.
    if (DockHasTheme(dock) || !DrawBuiltInTab(dock, n, direction, context, &r, state))
        return noErr;
    return DrawLayerTabContent(dock, info, n, context, r, name, icon, labelSize, direction);
}

OSStatus DrawLayerTabs(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                       Boolean skipBackground, Boolean wholeStrip) {
    if (!dock || !*dock)
        return paramErr;
    const DockRecord& d = **dock;
    // A drawer's tabs are drawn even when it is minimised or its layer tabs are turned off; other
    // docks need the tabs on and the window open.
    if ((!d.isDrawer && (!d.layerTabs || d.minimised)) || !context)
        return noErr;
    CGRect strip;
    OSStatus err = GetTabStripCGRect(dock, &strip);
    if (err) {
        REPORT(err);
        return err;
    }
    const bool themed = DockHasTheme(dock);
    CFRef<CFDictionaryRef> theme(DockThemeIfAny(dock));
    CGRect clip = strip;
    // Asking for the whole strip takes in the theme's border around it; if that cannot be worked
    // out, the bare strip serves.
    if (wholeStrip && GetTabStripWithBorderCGRect(dock, &clip) != noErr)
        clip = strip;
    if (!themed) {
        // Drawers and docks without a title bar get no strip background, so the tabs stand on a
        // transparent strip.
        if (!(*dock)->titlebar || (*dock)->isDrawer)
            CGContextClearRect(context, strip);
        else
            DrawBuiltInStripBackground(dock, context, strip);
        DrawTabPane(dock, context, strip);
    } else if (theme && !skipBackground) {
        DrawThemeStripParts(dock, theme, context, info, active, strip, clip, true, true);
    }
    if ((err = DrawAllTabs(dock, context, info, active, strip)) != noErr)
        return err;
    // The overlay is held to the strip itself even when the underlay covered the border too. With
    // skipBackground both passes are left out and a themed dock draws only its tabs; the built-in
    // background does not heed that flag.
    if (theme && !skipBackground)
        DrawThemeStripParts(dock, theme, context, info, active, strip, strip, false, false);
    return noErr;
}

OSStatus RedrawDockLayerTabs(DockHandle dock, Boolean wholeStrip) {
    if (!dock || !*dock)
        return paramErr;
    const DockRecord& d = **dock;
    // The order matters: the window is tested for null before it is used, and drawing is focused
    // only on one that is visible. Nothing to draw is not an error.
    if (!d.layerTabs || (d.minimised && !d.isDrawer) || !d.window ||
        !IsDockWindowVisible(d.window) || !d.window->FocusDraw())
        return noErr;
    CGrafPtr port = d.window->GetMacPort();
    CGContextRef context = nullptr;
    // From here to QDEndCGContext there must be no early return, or the port's context would stay
    // open; a drawing error is therefore kept and returned after the end.
    OSStatus err = QDBeginCGContext(port, &context);
    if (err)
        return err;
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    err = DrawLayerTabs(dock, context, info, IsDockShown(dock), false, wholeStrip);
    CGRect drawn;
    if (!err && (wholeStrip ? GetTabStripWithBorderCGRect(dock, &drawn)
                            : GetTabStripCGRect(dock, &drawn)) == noErr)
        CGContextDirtyRect(context, drawn);
    QDEndCGContext(port, &context);
    if (err)
        return err;
    // New tabs can change which pixels of the window are opaque, and the shadow follows from
    // those. It is only marked here, not redone.
    if (!(*dock)->noShadow)
        (*dock)->shadowNeedsRefresh = true;
    return noErr;
}
