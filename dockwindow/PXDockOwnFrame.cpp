#include "dockwindow/PXDockOwnFrame.h"

#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockGeometry.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXRectConversions.h"

namespace {

enum : UInt8 { kWindowStyleMetal = 1, kWindowStyleTiger = 4 };
// Tab background styles whose strip takes the window's look.
enum : UInt8 {
    kTabsMetal = 1,
    kTabsTranslucentBlack = 7,
    kTabsTranslucentWhite = 8,
    kTabsTiger = 9
};

struct StyleRule {
    UInt8 style;
    UInt8 skipSlotStyle1, skipSlotStyle2; // 0: never skipped
    UInt8 tabBackground;                  // the dark line follows the content
};

const StyleRule kStyleRules[] = {
    {kWindowStyleMetal, kStyleMetalBackground, kStyleMetalRoundButton, kTabsMetal},
    {kWindowStyleTranslucentBlack, kStyleTranslucentBlack, 0, kTabBackgroundTranslucentBlack},
    {kWindowStyleTranslucentWhite, kStyleTranslucentWhite, 0, kTabBackgroundTranslucentWhite},
    {kWindowStyleTiger, 0, 0, kTabsTiger}};

const StyleRule* RuleFor(UInt8 style) {
    for (const StyleRule& r : kStyleRules)
        if (r.style == style)
            return &r;
    return nullptr;
}

bool Translucent(float alpha) {
    return alpha >= 0;
}

void FillRing(CGContextRef c, const DockDrawInfo& info, UInt8 style, float alpha) {
    switch (style) {
    case kWindowStyleMetal:
        if (Translucent(alpha)) {
            CGContextClearRect(c, info.portRect);
            CGContextSetAlpha(c, alpha);
        }
        DrawMetalBackground(c, info.windowRect);
        break;
    case kWindowStyleTranslucentBlack:
    case kWindowStyleTranslucentWhite: {
        const CGFloat grey = style == kWindowStyleTranslucentWhite ? 1 : 0;
        CGContextClearRect(c, info.portRect);
        if (Translucent(alpha))
            CGContextSetAlpha(c, alpha);
        CGContextSetRGBFillColor(c, grey, grey, grey, 0.66f);
        FrameCGRectOnePixel(c, info.portRect);
        break;
    }
    case kWindowStyleTiger:
        if (Translucent(alpha)) {
            CGContextClearRect(c, info.portRect);
            CGContextSetAlpha(c, alpha);
        }
        // Vertical, lighter at the top.
        DrawCachedGradient(c, info.portRect, RGBColor{0xE8FF, 0xE8FF, 0xE8FF},
                           RGBColor{0xDDFF, 0xDDFF, 0xDDFF}, RGBColor{0xCAFF, 0xCAFF, 0xCAFF}, 0, 0,
                           0, 0, 1, 1, 1);
        break;
    default:
        break;
    }
}

// The rectangle the dark line goes round: the port, or the content grown by
// a pixel when the tab strip takes the window's look.
OSStatus DarkFrameRect(DockHandle dock, const DockDrawInfo& info, const StyleRule& rule,
                       CGRect* out) {
    *out = info.portRect;
    if (gPrefs.TabBackgroundStyle != rule.tabBackground)
        return noErr;
    Rect content;
    OSStatus err = GetDockContentRect(dock, &content);
    if (err)
        return err;
    InsetRect(&content, -1, -1);
    QDToCGRect(&content, out);
    return noErr;
}

// Whether the slots already show the window's look up to the edge; beside
// tabs they do not, except on a minimised tile, which shows no tabs.
bool DarkFrameSkipped(DockHandle dock, const StyleRule& rule, UInt8 slotStyle, bool tile) {
    if ((!tile && (*dock)->layerTabs) || rule.skipSlotStyle1 == 0)
        return false;
    return slotStyle == rule.skipSlotStyle1 ||
           (rule.skipSlotStyle2 != 0 && slotStyle == rule.skipSlotStyle2);
}

// The tile of a minimised dock has no tab strip, so its dark line always
// goes round the port.
OSStatus DrawOwnFrame(DockHandle dock, CGContextRef c, const DockDrawInfo& info,
                      float translucentAlpha, bool tile) {
    if (!dock || !*dock || !c)
        return paramErr;
    UInt8 slotStyle = 0;
    OSStatus err = GetLayerSlotStyle(dock, (*dock)->currentLayer, &slotStyle);
    if (err)
        return err;
    const StyleRule* rule = RuleFor(gPrefs.WindowStyle);
    if (!rule)
        return noErr; // Aqua draws nothing here
    CGContextSaveGState(c);
    CGRect inner = info.portRect;
    InsetCGRect(&inner, 1, 1);
    CGContextBeginPath(c);
    CGContextAddRect(c, info.portRect);
    CGContextAddRect(c, inner);
    CGContextEOClip(c);
    FillRing(c, info, rule->style, translucentAlpha);
    if (!DarkFrameSkipped(dock, *rule, slotStyle, tile)) {
        CGRect dark = info.portRect;
        if (!tile)
            err = DarkFrameRect(dock, info, *rule, &dark);
        if (!err) {
            CGContextSetAlpha(c, 1);
            CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
            FrameCGRectOnePixel(c, dark);
        }
    }
    CGContextRestoreGState(c);
    return err;
}

} // namespace

OSStatus DrawDockOwnFrame(DockHandle dock, CGContextRef c, const DockDrawInfo& info,
                          float translucentAlpha) {
    return DrawOwnFrame(dock, c, info, translucentAlpha, false);
}

OSStatus DrawMinimisedDockOwnFrame(DockHandle dock, CGContextRef c, const DockDrawInfo& info,
                                   float translucentAlpha) {
    return DrawOwnFrame(dock, c, info, translucentAlpha, true);
}
