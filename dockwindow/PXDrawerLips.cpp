/*
 * Works out and paints the strip along a drawer's inner side. DrawDrawerLip reads the current
 * layer's look into a local LipLook, lets LipIsTextured strip a texture that does not apply, gets
 * the rectangle and calls DrawLipContent, which picks the theme, the tab pane or the layer's
 * style. A textured lip is painted into its own bitmap, blended there with the texture by
 * FinishTexturedLip and then drawn into the caller's context; the others are painted there
 * directly. That context's state is saved before the drawing and restored after it.
 */
#include "dockwindow/PXDrawerLips.h"

#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXErrors.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXAppearanceImages.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXRectConversions.h"

// A macro so that __LINE__ gives the line of the failing call; its value is tested like the error
// itself.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

constexpr UInt8 kAquaTabs = 0;      // 'pTBS'
constexpr float kPaneAlpha = 0.66f; // the translucent black and white styles
constexpr ThemeBrush kLipBrush = kThemeBrushModelessDialogBackgroundActive;

// A working copy of the layer's appearance: setting texture to 0 here turns texturing off for this
// drawing and leaves the dock's stored value alone.
struct LipLook {
    UInt8 colour = 0, style = 0, texture = 0, textureMode = 0;
};

// The colour set of the layer's colour index.
struct Colours {
    RGBColor highlight{}, main{}, shadow{}, text{};
};

// The look counts colours from 0 and GetColourSet from 1, so colour 0 reads set 1. A failure is
// reported here, so the callers just pass it on.
OSStatus ReadColours(const LipLook& look, Colours* c) {
    OSStatus err =
        GetColourSet(SInt16(look.colour + 1), &c->highlight, &c->main, &c->shadow, &c->text);
    REPORT(err);
    return err;
}

// ---- Themed lip ----

OSStatus DrawThemedLip(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                       Boolean active, Boolean wholeDock, const LipLook& look, CGRect lip) {
    Colours c;
    OSStatus err = ReadColours(look, &c);
    if (err)
        return err;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    const CFStringRef frame = GetDockFramePartName(dock), position = GetDockThemePosition(dock);
    auto part = [&](CFStringRef name, CFStringRef at, CGRect rect, bool background) {
        DrawThemePart(context, rect, info, theme, name, at, active, background, false, false,
                      c.highlight, c.main, c.shadow);
    };
    CGContextSaveGState(context);
    // The window and content parts are drawn at their full rectangles, so that their edges fall
    // where the rest of the dock has them; the clip keeps the paint within the lip.
    CGContextClipToRect(context, lip);
    if (!wholeDock)
        CGContextClearRect(context, lip);
    CGFloat alpha = 1;
    const bool translucent = GetDockTranslucencyAlpha(dock, &alpha);
    // Alpha without a layer would fade the parts one by one and let lower ones show through upper
    // ones. The layer collects them at full alpha and applies the dock's alpha once, when it ends:
    // at 0.5 the finished lip is half transparent however many parts overlap.
    if (translucent) {
        CGContextSetAlpha(context, alpha);
        CGContextBeginTransparencyLayer(context, nullptr);
    }
    // Backgrounds go from the outside in (window, content, drawer) and overlays from the inside
    // out, so the window's overlay ends on top.
    if (!wholeDock) {
        part(CFSTR("Window"), frame, info.windowRect, true);
        part(CFSTR("Content"), frame, info.portRect, true);
    }
    part(CFSTR("Drawer"), position, lip, true);
    part(CFSTR("Drawer"), position, lip, false);
    if (!wholeDock) {
        part(CFSTR("Content"), frame, info.portRect, false);
        part(CFSTR("Window"), frame, info.windowRect, false);
    }
    if (translucent)
        CGContextEndTransparencyLayer(context);
    CGContextRestoreGState(context);
    return noErr;
}

// ---- Lip without a theme ----

// The desktop's tab pane, turned so that its tabs would face the slots, one
// pixel longer at each end.
void DrawTabPaneLip(DockHandle dock, CGContextRef context, CGRect lip) {
    const UInt8 edge = (*dock)->drawerMode;
    int rotation = 0;
    switch (edge) {
    case kDrawerAtTop:
        rotation = 1;
        break;
    case kDrawerAtRight:
        rotation = 2;
        break;
    case kDrawerAtLeft:
        rotation = 3;
        break;
    default:
        break;
    }
    // The lip runs the port's full length, so the added pixels lie past the port's ends: a
    // horizontal lip at x 0, 200 wide, becomes x -1, 202 wide.
    if (edge == kDrawerAtBottom || edge == kDrawerAtTop)
        lip = CGRectMake(lip.origin.x - 1, lip.origin.y, lip.size.width + 2, lip.size.height);
    else
        lip = CGRectMake(lip.origin.x, lip.origin.y - 1, lip.size.width, lip.size.height + 2);
    DrawRotatedThemeTabPane(context, lip, rotation, kThemeStateActive);
}

// One-pixel stripes across the lip inside its border: columns of a vertical
// lip starting with the shadow colour, rows of a horizontal one starting
// with the highlight colour.
void DrawLipStripes(CGContextRef context, CGRect lip, bool vertical, const Colours& c) {
    // A vertical lip 12 pixels wide gives count 11 and stripes at columns 1 to 10, leaving 0 and
    // 11 to the border. A lip of two pixels or less gets no stripes.
    const int count = int(vertical ? lip.size.width : lip.size.height) - 1;
    for (int i = 1; i < count; i++) {
        const bool first = i % 2 == 1;
        if (vertical) {
            CGContextSetRGBColorFillColor(context, first ? c.shadow : c.highlight, 1.0f);
            CGContextFillRect(
                context, CGRectMake(lip.origin.x + i, lip.origin.y + 1, 1, lip.size.height - 2));
        } else {
            CGContextSetRGBColorFillColor(context, first ? c.highlight : c.shadow, 1.0f);
            CGContextFillRect(
                context, CGRectMake(lip.origin.x + 1, lip.origin.y + i, lip.size.width - 2, 1));
        }
    }
}

OSStatus DrawStyledLip(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                       const LipLook& look, CGRect lip) {
    switch (look.style) {
    case kStyleTranslucentBlack:
    case kStyleTranslucentWhite:
        // Drawn straight into the window, this is multiplied by the dock's alpha: at 0.5 the pane
        // comes out at 0.33.
        CGContextSetGrayFillColor(context, look.style == kStyleTranslucentWhite ? 1 : 0,
                                  kPaneAlpha);
        CGContextFillRect(context, lip);
        return noErr;
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
    case kStyleMetalRoundButton:
        // The metal is laid out over the whole window and clipped, so the lip shows the piece that
        // belongs at its place.
        CGContextSaveGState(context);
        CGContextClipToRect(context, lip);
        DrawMetalBackground(context, info.windowRect);
        CGContextRestoreGState(context);
        DrawBevelEdges(context, lip, false);
        return noErr;
    case kStyleSmallBevelButton:
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
        DrawThemeBrushInRect(context, lip, info.windowRect, kLipBrush);
        DrawBevelEdges(context, lip, false);
        return noErr;
    default:
        break;
    }
    Colours c;
    OSStatus err = ReadColours(look, &c);
    if (err)
        return err;
    // The fill must come first, as it covers the whole lip; the stripes stay a pixel inside and
    // leave the border standing.
    CGContextSetRGBColorFillColor(context, c.main, 1.0f);
    CGContextFillRect(context, lip);
    DrawRaisedBorder(context, lip, false, c.highlight, c.main, c.shadow, 1.0f);
    const UInt8 edge = (*dock)->drawerMode;
    DrawLipStripes(context, lip, edge == kDrawerAtRight || edge == kDrawerAtLeft, c);
    return noErr;
}

// ---- Textured lip ----

// A bitmap the size of the lip, in which the lip's own coordinates fall on
// the bitmap; null when it cannot be made.
CGContextRef CreateLipBitmap(CGRect lip) {
    // Sizes are cut to whole pixels of four bytes. A lip at (188, 0), 12 by 60, gets 48-byte rows,
    // and the shift puts its corner on the bitmap's origin, so the same drawing code serves bitmap
    // and window. The caller owns the result.
    const int w = int(lip.size.width), h = int(lip.size.height);
    if (w <= 0 || h <= 0)
        return nullptr;
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return nullptr;
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, size_t(w) * 4,
                                                space, kCGImageAlphaPremultipliedFirst);
    if (bitmap)
        CGContextTranslateCTM(bitmap, -lip.origin.x, -lip.origin.y);
    return bitmap;
}

// Blends the texture's cached picture over the bitmap, phased as the lip
// lies in the window, and draws the result into the lip.
void FinishTexturedLip(CGContextRef context, CGContextRef bitmap, const LipLook& look, CGRect lip,
                       UInt32 phaseX, UInt32 phaseY) {
    // Without a texture picture, fill mode covers the lip in mid-grey, while the other modes leave
    // the style's own drawing as it is.
    if (GWorldPtr texture = GetTextureGWorld(look.texture, true)) {
        BlendTextureIntoBitmap(bitmap, texture, look.textureMode, phaseX, phaseY);
    } else if (look.textureMode == kTextureModeFill) {
        CGContextSetGrayFillColor(bitmap, 0.5f, 1.0f);
        CGContextFillRect(bitmap, lip);
    }
    // Drawn with the alpha DrawDrawerLip has set on the context, so the dock's translucency is
    // applied once, to the blended picture.
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    if (image)
        CGContextDrawImage(context, lip, image);
}

// Whether the lip is drawn with a texture: never with a theme, with the
// desktop's tab pane or in a style of the desktop's own.
bool LipIsTextured(DockHandle dock, LipLook* look) {
    if (DockHasTheme(dock) || gPrefs.TabStyle == kAquaTabs || IsSystemSlotStyle(look->style)) {
        look->texture = 0;
        if (DockHasTheme(dock))
            look->textureMode = 0;
    }
    return look->texture != 0;
}

OSStatus DrawLipContent(DockHandle dock, CGContextRef target, const DockDrawInfo& info,
                        Boolean active, Boolean wholeDock, const LipLook& look, CGRect lip) {
    if (DockHasTheme(dock))
        return DrawThemedLip(dock, target, info, active, wholeDock, look, lip);
    if (gPrefs.TabStyle == kAquaTabs) {
        DrawTabPaneLip(dock, target, lip);
        return noErr;
    }
    return DrawStyledLip(dock, target, info, look, lip);
}

} // namespace

// Starts from the whole port and moves the side next to the screen edge inwards. With a port 200
// wide and 60 high and a thickness of 12, a drawer at the bottom gets the top 12 rows and one at
// the right the left 12 columns.
OSStatus GetDrawerLipRect(DockHandle dock, Rect* rect) {
    if (!DockIsUsable(dock) || !rect || !(*dock)->isDrawer || (*dock)->layerTabs)
        return paramErr;
    Rect port = GetDockWindowPortRect(dock);
    const SInt16 thickness = GetDrawerLipThickness(dock);
    switch ((*dock)->drawerMode) {
    case kDrawerAtBottom:
        port.bottom = SInt16(port.top + thickness);
        break;
    case kDrawerAtTop:
        port.top = SInt16(port.bottom - thickness);
        break;
    case kDrawerAtRight:
        port.right = SInt16(port.left + thickness);
        break;
    case kDrawerAtLeft:
        port.left = SInt16(port.right - thickness);
        break;
    default:
        break;
    }
    *rect = port;
    return noErr;
}

OSStatus GetDrawerLipCGRect(DockHandle dock, CGRect* rect) {
    if (!rect)
        return paramErr;
    Rect lip;
    OSStatus err = GetDrawerLipRect(dock, &lip);
    if (err)
        return err;
    QDToCGRect(&lip, rect);
    return noErr;
}

OSStatus DrawDrawerLip(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                       Boolean wholeDock) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Tested before GetDrawerLipCGRect is called, which would answer paramErr for a dock without a
    // lip.
    if ((*dock)->layerTabs || !(*dock)->isDrawer)
        return noErr;
    LipLook look;
    OSStatus err = GetLayerAppearance(dock, (*dock)->currentLayer, &look.colour, &look.style,
                                      &look.texture, &look.textureMode);
    if (REPORT(err))
        return err;
    const bool textured = LipIsTextured(dock, &look);
    CGRect lip;
    err = GetDrawerLipCGRect(dock, &lip);
    if (REPORT(err))
        return err;
    // Placed after the reads, so that their failures are answered even with a null context.
    if (!context)
        return noErr;
    const int x = int(lip.origin.x);
    // The gap between the upper y ends of window and lip, to phase the texture: a window from 0 to
    // 200 gives 188 for a lip from 0 to 12, and 0 for one from 188 to 200.
    const int yPhase = int((info.windowRect.origin.y + info.windowRect.size.height) -
                           (lip.origin.y + lip.size.height));
    CGContextSaveGState(context);
    CGContextClearRect(context, lip);
    CGFloat alpha = 1;
    if (GetDockTranslucencyAlpha(dock, &alpha))
        CGContextSetAlpha(context, alpha);
    CGRef<CGContextRef> bitmap(textured ? CreateLipBitmap(lip) : nullptr);
    // An empty lip also ends here, since CreateLipBitmap refuses it. This way out needs its own
    // restore to balance the save.
    if (textured && !bitmap) {
        CGContextRestoreGState(context);
        return noErr;
    }
    err =
        DrawLipContent(dock, textured ? bitmap.get() : context, info, active, wholeDock, look, lip);
    // After a failure the half-made bitmap is dropped undrawn; ReadColours has already reported
    // the error.
    if (!err && textured)
        FinishTexturedLip(context, bitmap, look, lip, UInt32(x), UInt32(yPhase));
    CGContextRestoreGState(context);
    return err;
}
