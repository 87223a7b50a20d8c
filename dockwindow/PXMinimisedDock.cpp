/*
 * Draws a dock shrunk to a tile in layers: the background, then the icon or name, then the dock's
 * own frame, then the theme's overlay parts. A MinimisedDrawing object lives for one such drawing
 * and carries the colours, style and rectangles from step to step. Colours and style are fetched
 * first, since the background, the icon's pressed look and the name's colour depend on them. With
 * a theme, the background step also works out the content and slot rectangles that the overlays
 * read, so it must run before them.
 */
#include "dockwindow/PXMinimisedDock.h"

#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockOwnFrame.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXLabelText.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// 'pVTD': which way turned text reads.
enum : UInt8 { kTextDirectionAutomatic = 0, kTextDownwards = 1 };
// The same value as kLayerTabsRight, for comparing with the record's layerTabPosition.
constexpr UInt8 kTabsOnRight = 4;
// The icon keeps a margin of 4 pixels on each side of the tile, and stays
// between these sides.
constexpr SInt16 kIconMargin = 8, kSmallestIcon = 4, kLargestIcon = 128;
// The name keeps 6 pixels clear at each end of the tile.
constexpr SInt16 kNameMargin = 12;
constexpr SInt16 kDeviceDepth = 32;
// Ordinary labels offset their emboss copy downwards.
constexpr SInt8 kLabelOrientation = 1;

// The rectangles have y going up, so the bottom edge moves the origin while the top edge only
// shortens the height. Edges of 2 left, 3 right, 4 bottom and 5 top turn a 100 by 50 rectangle at
// 0,0 into one of 95 by 41 at 2,4.
CGRect Inset(CGRect r, const ThemeEdges& e) {
    return CGRectMake(r.origin.x + e.left, r.origin.y + e.bottom, r.size.width - e.left - e.right,
                      r.size.height - e.top - e.bottom);
}

Boolean AnySide(const ThemeEdges& e) {
    return e.top || e.left || e.bottom || e.right;
}

// How the name is painted; an untouched look is opaque black without emboss.
struct TextLook {
    float red = 0, green = 0, blue = 0, alpha = 1;
    Boolean emboss = false;
};

class MinimisedDrawing {
public:
    MinimisedDrawing(DockHandle dock, Boolean pressed, CGContextRef context,
                     const DockDrawInfo& info, Boolean active)
        : dock_(dock), pressed_(pressed), context_(context), info_(info), active_(active),
          theme_(CopyDockTheme(dock)) {
        // Called in the body, when alpha_ already has its starting 1. In the initialiser list,
        // alpha_'s own initialiser would run after translucent_'s and overwrite the value written
        // here.
        translucent_ = GetDockTranslucencyAlpha(dock, &alpha_);
    }

    OSStatus Draw() {
        const Boolean ownFrame = DockDrawsOwnFrame(dock_);
        tile_ = info_.portRect;
        // The own frame takes one pixel on each side, so a 64 by 64 port leaves 62 by 62 for the
        // background and icon.
        if (ownFrame)
            tile_ = CGRectInset(tile_, 1, 1);
        // Both lookups come before any drawing, so when one fails the context is still untouched.
        OSStatus err = GetDockLayerColours(dock_, &colours_);
        UInt8 colour = 0;
        if (!err)
            err = GetLayerAppearance(dock_, (*dock_)->currentLayer, &colour, &style_, &texture_,
                                     &textureMode_);
        if (err)
            return err;
        if (theme_)
            ThemedBackground();
        else
            PlainBackground();
        if ((err = (*dock_)->drawIconInMinimisedDock ? Icon() : Name()) != noErr)
            return err;
        if (ownFrame && (err = OwnFrame()) != noErr)
            return err;
        // Last, so that the theme's foreground parts lie over the icon or name.
        if (theme_)
            ThemedOverlays();
        return noErr;
    }

private:
    OSStatus OwnFrame() {
        return DrawMinimisedDockOwnFrame(dock_, context_, info_,
                                         translucent_ ? float(alpha_) : kOpaqueOwnFrame);
    }

    void PlainBackground() {
        // The old pixels are cleared first, because a see-through tile blended over them would let
        // the previous drawing show.
        if (translucent_) {
            CGContextSaveGState(context_);
            CGContextClearRect(context_, tile_);
            CGContextSetAlpha(context_, alpha_);
        }
        // The tile is the whole dock, so its own main colour surrounds it.
        DrawStyledRect(float(translucent_ ? alpha_ : 1.0), context_, tile_, style_,
                       colours_.highlight, colours_.main, colours_.shadow, colours_.main, pressed_,
                       false, texture_, textureMode_, info_.windowRect);
        if (translucent_)
            CGContextRestoreGState(context_);
    }

    // The record's content and slot rectangles for the tile's theme parts:
    // inside the "Content" border, less the "Slots" border.
    void ThemedRectangles() {
        // The "Content" border is looked up by frame part, the "Slots" border by dock position.
        // With a 64 by 64 port, a content border of 4 and a slots border of 2 on each side, inner_
        // is 56 by 56 at 4,4 and the slot rectangle 52 by 52 at 6,6.
        frame_ = GetDockFramePartName(dock_);
        part_ = GetDockThemePosition(dock_);
        contentBorder_ = GetThemePartBorder(theme_, CFSTR("Content"), frame_);
        inner_ = Inset(info_.portRect, contentBorder_);
        const CGRect slots = Inset(inner_, GetThemePartBorder(theme_, CFSTR("Slots"), part_));
        info_.slotsRect = slots;
        // With the minimised hack, the "Slots" part is given all of inner_, while "MinimisedDock"
        // still gets the smaller slot rectangle.
        info_.contentRect = ThemeUsesMinimisedHack(theme_) ? inner_ : slots;
    }

    // Lists the parts from the window inwards, with the rectangles info_ holds at the time of the
    // call, so these must be set beforehand. Only "MinimisedDock" carries the pressed state;
    // leaving it out gives the frame alone.
    std::vector<DockFramePart> TileParts(Boolean withTile) const {
        std::vector<DockFramePart> parts = {{CFSTR("Window"), info_.windowRect, frame_, false},
                                            {CFSTR("Content"), info_.portRect, frame_, false},
                                            {CFSTR("Slots"), info_.contentRect, part_, false}};
        if (withTile)
            parts.push_back({CFSTR("MinimisedDock"), info_.slotsRect, part_, pressed_});
        return parts;
    }

    // background chooses the layer of the parts: true for the one ThemedBackground puts under the
    // icon or name, false for the one ThemedOverlays lays over it.
    void DrawParts(const std::vector<DockFramePart>& parts, Boolean background) {
        DrawDockFrameParts(context_, info_, theme_, parts, background, active_, colours_,
                           translucent_, alpha_);
    }

    void ThemedBackground() {
        // Must come first, because TileParts reads the rectangles and part names it sets.
        ThemedRectangles();
        CGContextSaveGState(context_);
        CGContextClearRect(context_, tile_);
        DrawParts(TileParts(true), true);
        CGContextRestoreGState(context_);
    }

    void ThemedOverlays() {
        // The frame ring outside the content is drawn whole once more, both
        // layers of it, so that the tile's pressed look stays inside.
        if (AnySide(contentBorder_)) {
            CGContextSaveGState(context_);
            // Under the even-odd rule, points inside both rectangles count twice and fall outside
            // the clip, so only the ring between them can be cleared or painted. A 64 by 64 port
            // around a 56 by 56 inner_ leaves a band 4 pixels wide.
            CGContextAddRect(context_, info_.portRect);
            CGContextAddRect(context_, inner_);
            CGContextEOClip(context_);
            CGContextClearRect(context_, info_.portRect);
            // These stay changed after the block, so the last DrawParts below uses them too.
            info_.contentRect = info_.slotsRect = inner_;
            // The ring's parts are painted opaque into a transparency layer and the alpha is
            // applied once to the result. At 0.5, two overlapping parts blended one by one would
            // cover 0.75 instead. The alpha must be set before the layer begins, since beginning
            // it resets the context's alpha to 1 inside.
            if (translucent_) {
                CGContextSetAlpha(context_, alpha_);
                CGContextBeginTransparencyLayer(context_, nullptr);
            }
            DrawDockFrameParts(context_, info_, theme_, TileParts(false), true, active_, colours_,
                               false, 1.0);
            DrawDockFrameParts(context_, info_, theme_, TileParts(false), false, active_, colours_,
                               false, 1.0);
            if (translucent_)
                CGContextEndTransparencyLayer(context_);
            CGContextRestoreGState(context_);
        }
        CGContextSaveGState(context_);
        // tile_ excludes the pixel given to the own frame, so these parts do not paint over the
        // frame just drawn.
        CGContextClipToRect(context_, tile_);
        DrawParts(TileParts(true), false);
        CGContextRestoreGState(context_);
    }

    OSStatus Icon() {
        IconRef icon = nullptr;
        if (GetDockIcon(dock_, &icon) != noErr)
            return paramErr;
        Rect r;
        CGRectToQDRect(&r, &tile_);
        const SInt16 w = r.right - r.left, h = r.bottom - r.top;
        const SInt16 side = MinimisedIconSide(w, h);
        // Centres the icon; when the space left is odd, the spare pixel goes to the bottom or
        // right. A 200 by 140 tile gets a 128 pixel icon, 36 from the left and 6 from the top.
        const SInt16 top = r.top + (h - side) / 2, left = r.left + (w - side) / 2;
        const Rect qdSquare = {top, left, SInt16(top + side), SInt16(left + side)};
        CGRect square;
        QDToCGRect(&qdSquare, &square);
        // On a translucent style the icon looks the same pressed or not.
        const IconTransformType transform =
            pressed_ && !IsTranslucentStyle(style_) ? kTransformSelected : kTransformNone;
        DrawIconRefWithFallback(PXIconDrawingState{}, context_, &square, kAlignNone, transform,
                                nullptr, kPlotIconRefNormalFlags, false, false, false, icon);
        return noErr;
    }

    TextLook NameLook() const {
        TextLook look;
        // A theme settles the whole look, opacity included, and the tile's style is not consulted.
        // The style cases below leave the alpha at 1.
        if (theme_) {
            ThemeTextAttributes attributes;
            GetThemeTextAttributes(theme_, CFSTR("MinimisedDock"), GetDockThemePosition(dock_),
                                   active_, true, pressed_, false, colours_.text, &attributes);
            look = {attributes.red, attributes.green, attributes.blue, attributes.alpha,
                    attributes.emboss};
            return look;
        }
        auto grey = [&](float level, Boolean emboss) {
            look.red = look.green = look.blue = level;
            look.emboss = emboss;
        };
        switch (style_) {
        case kStyleSmallBevelButton:
        case kStyleRoundBevelButton:
            GetThemeTextColorFloats(pressed_ ? kThemeTextColorBevelButtonPressed
                                             : kThemeTextColorBevelButtonActive,
                                    kDeviceDepth, true, &look.red, &look.green, &look.blue);
            break;
        case kStyleWindowBackground:
            GetThemeTextColorFloats(kThemeTextColorModelessDialogActive, kDeviceDepth, true,
                                    &look.red, &look.green, &look.blue);
            break;
        case kStyleMetalBackground:
        case kStyleMetalBevelBackground:
            grey(0, true);
            break;
        case kStyleMetalRoundButton:
            grey(0, false);
            break;
        // White text on black turns black while pressed; the translucent white style does the
        // reverse.
        case kStyleTranslucentBlack:
            grey(pressed_ ? 0 : 1, false);
            break;
        case kStyleTranslucentWhite:
            grey(pressed_ ? 1 : 0, false);
            break;
        // Remaining styles use the layer's own text colour, embossed.
        default:
            RGBColorToFloats(&colours_.text, &look.red, &look.green, &look.blue);
            look.emboss = true;
        }
        return look;
    }

    OSStatus Name() {
        CFStringRef copied = nullptr;
        if (CopyDockName(dock_, &copied) != noErr)
            return paramErr;
        CFRef<CFStringRef> name(copied);
        SInt16 width = 0, height = 0;
        // The name is placed by the window's size rather than tile_, so an own frame does not
        // shift it. The height is passed before the width.
        OSStatus err = CalcDockWindowSize(dock_, &height, &width);
        if (err)
            return err;
        Point size;
        GetDockTextDimensions(dock_, name, &size, kPXTextTargetLabels);
        const Boolean rotated = (*dock_)->minimisedDockRotated;
        const Boolean down = MinimisedNameReadsDown(dock_);
        // tw is the length along the text, limited by the tile's height when the name is turned.
        // In a tile 100 long, a name of 130 gets a box of 88.
        const long tw = std::min<long>(size.h, (rotated ? height : width) - kNameMargin);
        const long th = size.v;
        Rect text;
        if (!rotated) {
            // Centred, then raised one pixel. For a 100 by 40 tile and a 60 by 14 name, left is 20
            // and the box runs from 12 down to 26.
            const long left = (width - tw) / 2, bottom = height - (height - th) / 2 - 1;
            text = Rect{SInt16(bottom - th), SInt16(left), SInt16(bottom), SInt16(left + tw)};
        } else {
            // Turned, tw becomes the box's height and th its width. A 40 by 100 tile with a 60 by
            // 14 name gives top 20 and bottom 80; right is 28 reading down and 26 reading up, one
            // pixel either side of centre.
            const long bottom = height - (height - tw) / 2;
            const long right = th + (width - th) / 2 + (down ? 1 : -1);
            text = Rect{SInt16(bottom - tw), SInt16(right - th), SInt16(bottom), SInt16(right)};
        }
        CGRect box;
        QDToCGRect(&text, &box);
        const TextLook look = NameLook();
        // The saved state keeps the name's opacity from reaching the frame and overlays drawn
        // afterwards.
        CGContextSaveGState(context_);
        if (look.alpha != 1.0f)
            CGContextSetAlpha(context_, look.alpha);
        if (rotated)
            DrawRotatedLabelText(dock_, name, box, true, 0, context_, kPXTextTargetLabels, false, 0,
                                 look.emboss, !look.emboss, down, look.red, look.green, look.blue);
        else
            DrawLabelText(dock_, name, box, true, 0, context_, kPXTextTargetLabels, false, 0,
                          look.emboss, !look.emboss, look.red, look.green, look.blue,
                          kLabelOrientation);
        CGContextRestoreGState(context_);
        return noErr;
    }

    DockHandle dock_;
    Boolean pressed_;
    CGContextRef context_;
    DockDrawInfo info_; // the theme parts see the tile's own rectangles
    Boolean active_;
    CFRef<CFDictionaryRef> theme_;
    Boolean translucent_ = false;
    CGFloat alpha_ = 1;
    DockColours colours_{};
    UInt8 style_ = 0, texture_ = 0, textureMode_ = 0;
    // tile_ is the area the background and icon fill; inner_ is the port inside the "Content"
    // border and stays empty without a theme.
    CGRect tile_ = CGRectZero, inner_ = CGRectZero;
    CFStringRef frame_ = nullptr, part_ = nullptr;
    // Kept from ThemedRectangles so that ThemedOverlays can skip the ring when all four sides are
    // 0.
    ThemeEdges contentBorder_;
};

} // namespace

// In automatic mode the name reads down only when the dock has layer tabs and they lie on the
// right. Otherwise only the downwards setting does so, and any other value reads up.
Boolean MinimisedNameReadsDown(DockHandle dock) {
    if (gPrefs.VerticalTextDirection == kTextDirectionAutomatic)
        return (*dock)->layerTabs && (*dock)->layerTabPosition == kTabsOnRight;
    return gPrefs.VerticalTextDirection == kTextDownwards;
}

SInt16 MinimisedIconSide(SInt16 width, SInt16 height) {
    const SInt16 side = SInt16(std::min(width, height) - kIconMargin);
    // Tiles up to 11 pixels on the shorter side end here, including those under 8, where the
    // subtraction goes negative. From 137 pixels the upper limit applies; sizes between go through
    // SnapIconSize.
    if (side <= 3)
        return kSmallestIcon;
    if (side > kLargestIcon)
        return kLargestIcon;
    return SnapIconSize(side);
}

// info is taken by value, so the rectangles rewritten for the theme parts do not reach the
// caller's copy.
OSStatus DrawMinimisedDock(DockHandle dock, Boolean pressed, CGContextRef context,
                           DockDrawInfo info, Boolean active) {
    if (!dock || !*dock)
        return paramErr;
    // Counts as success with nothing drawn, even for a drawer marked minimised.
    if (!(*dock)->minimised || (*dock)->isDrawer)
        return noErr;
    OSStatus err = MinimisedDrawing(dock, pressed, context, info, active).Draw();
    REPORT(err);
    return err;
}
