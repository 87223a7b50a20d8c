/*
 * Works out where the icon, the text and the status marks go in a dock's name bar, and draws the
 * status marks. Positions are measured along the reading direction: the item's icon stands where
 * the text begins, and numbered status boxes count back from where it ends. One set of rules thus
 * serves a horizontal bar and a vertical one read downward or upward. The text rectangle gives up
 * room for the icon and the counted marks, so a change to the boxes or the count must keep it and
 * the drawing in step.
 */
#include "dockwindow/PXNameBarLayout.h"

#include "app/PXProgramIcons.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXNameBarDrawing.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXLabelText.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXRectConversions.h"

#include <cstring>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Any other value of the setting leaves the direction to the dock's tabs and drawer mode.
constexpr UInt8 kTextDownward = 1, kTextUpward = 2; // 'pVTD'
constexpr UInt8 kRightSide = 4;                     // 'pLTP', 'pDRM' left screen edge
// The 22 is made up of the 2 pixels before the icon, its 16 pixels and a gap of 4.
constexpr SInt16 kLeadWithIcon = 22, kLeadWithoutIcon = 4, kTextEndGap = 4;
constexpr CGFloat kDotInset = 5, kDotAlpha = 0.5f;

SInt16 Width(const Rect& r) {
    return SInt16(r.right - r.left);
}
SInt16 Height(const Rect& r) {
    return SInt16(r.bottom - r.top);
}

// The bar's rectangle, inset by the theme's "NameBar" border when the dock
// has a theme: the boxes and the text are laid out in it.
OSStatus GetInnerNameBarRect(DockHandle dock, Rect* inner) {
    OSStatus err = GetNameBarRect(dock, inner);
    if (err)
        return err;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (theme) {
        ThemeEdges border =
            GetThemePartBorder(theme, CFSTR("NameBar"), GetNameBarThemePosition(dock));
        // Each edge moves inward by its own border, so an uneven border shifts the layout off the
        // centre of the bar.
        inner->top += border.top;
        inner->left += border.left;
        inner->bottom -= border.bottom;
        inner->right -= border.right;
    }
    return noErr;
}

OSStatus GetReportedInnerRect(DockHandle dock, Rect* inner) {
    // On failure the rectangle may be unset, so callers return before using it.
    OSStatus err = DockIsUsable(dock) ? GetInnerNameBarRect(dock, inner) : paramErr;
    REPORT(err);
    return err;
}

// A 16-pixel box across the bar, centred; along the bar from start.
Rect BoxAcross(DockHandle dock, const Rect& bar, SInt16 start) {
    Rect box;
    if (IsNameBarHorizontal(dock)) {
        // In a bar 20 pixels high the box starts 2 below the top. In one only 12 high the offset
        // is -2, and the box sticks out by 2 on both sides.
        box.top = SInt16(bar.top + (Height(bar) - kNameBarIconSide) / 2);
        box.left = start;
    } else {
        box.left = SInt16(bar.left + (Width(bar) - kNameBarIconSide) / 2);
        box.top = start;
    }
    box.bottom = SInt16(box.top + kNameBarIconSide);
    box.right = SInt16(box.left + kNameBarIconSide);
    return box;
}

// Read-only and locked docks get no dot, so the only icon that can stand beside it is the one for
// an arranged layer.
bool IsDirtyDockWithoutMarks(DockHandle dock) {
    const DockRecord* d = *dock;
    return d->dirty && !IsSpecialDock(dock) && !d->fileReadOnly && !d->locked;
}

// The icon of the first status that holds, or null.
IconRef StatusIcon(DockHandle dock, Boolean arranged) {
    // Read-only wins over locked, and locked over arranged, so one box is enough for all three.
    // HasStatus has to test the same conditions, as it decides whether that box is used.
    if ((*dock)->fileReadOnly) {
        // The icon is found by its file name, which relies on kPXProgramIconFiles and
        // gProgramIcons having the same order.
        for (int i = 0; i < kPXProgramIconCount; i++)
            if (std::strcmp(kPXProgramIconFiles[i], "NoWriteIcon.icns") == 0)
                return gProgramIcons[i];
        return nullptr;
    }
    if ((*dock)->locked)
        return gSystemIcons[kPXIconLocked];
    return arranged ? gSystemIcons[kPXIconArrange] : nullptr;
}

bool HasStatus(DockHandle dock, Boolean arranged) {
    return (*dock)->fileReadOnly || (*dock)->locked || arranged;
}

OSStatus ReadArranged(DockHandle dock, SInt16 layer, Boolean* arranged) {
    UInt8 kind = 0;
    Boolean reverse = false, byColumn = false;
    // Only the arranged flag is of use here; the other settings are read because the call returns
    // them together.
    return GetLayerArrangeSettings(dock, layer, arranged, &kind, &reverse, &byColumn);
}

PXIconDrawingState IconStateOf(const DockDrawInfo& info) {
    PXIconDrawingState state;
    state.useIconColour = info.iconTint;
    CGColorToRGBColor(info.iconRed, info.iconGreen, info.iconBlue, &state.iconColour);
    return state;
}

// The dock's window counts as active for the dot when it floats for good
// (not only while something is dragged into it), else when it is the
// active window.
Boolean DotStateActive(DockHandle dock) {
    const DockRecord* d = *dock;
    if (d->floatDockWindow && d->dockFloatingMode == 1)
        return true;
    // A dock without a window counts as inactive.
    WindowRef window = d->window ? GetDockWindowRef(d->window) : nullptr;
    return window && IsWindowActive(window);
}

// The dot takes the bar's text colour; without a theme only its darkness
// counts, and the dot is black or white.
OSStatus GetDotColour(DockHandle dock, SInt16 layer, float rgb[3]) {
    NameBarTextColour colour;
    OSStatus err = GetNameBarTextColour(dock, layer, DotStateActive(dock), &colour);
    if (err)
        return err;
    rgb[0] = colour.red, rgb[1] = colour.green, rgb[2] = colour.blue;
    if (!DockHasTheme(dock)) {
        // Reduces the colour to pure black or white; the transparency is added when the dot is
        // filled.
        const float level = IsDarkCGColorForText(colour.red, colour.green, colour.blue) ? 0 : 1;
        rgb[0] = rgb[1] = rgb[2] = level;
    }
    return noErr;
}

OSStatus DrawStatusIcon(DockHandle dock, const DockDrawInfo& info, SInt16 layer,
                        CGContextRef context, IconRef icon) {
    Rect box;
    // The status icon is always in box 1, nearest the end of the text.
    OSStatus err = GetNameBarStatusIconRect(dock, layer, 1, &box);
    if (REPORT(err))
        return err;
    CGRect rect;
    QDToCGRect(&box, &rect);
    DrawIconRefWithFallback(IconStateOf(info), context, &rect, kAlignNone, kTransformNone, nullptr,
                            kPlotIconRefNormalFlags, false, false, false, icon);
    return noErr;
}

OSStatus DrawUnsavedDot(DockHandle dock, SInt16 layer, SInt16 n, CGContextRef context) {
    float rgb[3] = {0, 0, 0};
    OSStatus err = GetDotColour(dock, layer, rgb);
    // Both early returns come before the graphics state is saved, so they have nothing to restore.
    if (REPORT(err))
        return err;
    Rect box;
    err = GetNameBarStatusIconRect(dock, layer, n, &box);
    if (REPORT(err))
        return err;
    CGRect rect;
    QDToCGRect(&box, &rect);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, rgb[0], rgb[1], rgb[2], kDotAlpha);
    // An inset of 5 on each side of the 16-pixel box leaves a dot 6 pixels across.
    FillEllipseInRect(context, CGRectInset(rect, kDotInset, kDotInset));
    CGContextRestoreGState(context);
    return noErr;
}

} // namespace

Boolean IsNameBarHorizontal(DockHandle dock) {
    // Positions 1 and 2 are the horizontal ones; an unusable dock yields 0 and so counts as
    // vertical.
    const UInt8 side = DockIsUsable(dock) ? (*dock)->currentItemNamePosition : 0;
    return side == 1 || side == 2;
}

Boolean NameBarTextRunsDown(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    // An explicit setting decides before the dock's layout is looked at.
    if (gPrefs.VerticalTextDirection == kTextDownward)
        return true;
    if (gPrefs.VerticalTextDirection == kTextUpward)
        return false;
    const DockRecord* d = *dock;
    return (d->layerTabs && d->layerTabPosition == kRightSide) ||
           (d->isDrawer && d->drawerMode == kRightSide);
}

// Gives the whole bar, without the theme's border taken off, since the background is drawn and
// clipped to it.
OSStatus GetNameBarCGRect(DockHandle dock, CGRect* rect) {
    if (!DockIsUsable(dock) || !rect)
        return paramErr;
    Rect bar;
    OSStatus err = GetNameBarRect(dock, &bar);
    if (err)
        return err;
    QDToCGRect(&bar, rect);
    return noErr;
}

OSStatus GetNameBarIconRect(DockHandle dock, SInt16, Rect* rect) {
    Rect bar;
    OSStatus err = GetReportedInnerRect(dock, &bar);
    if (err || !rect)
        return err ? err : paramErr;
    // The icon goes where reading starts: at the left, at the top for downward text, or at the
    // bottom for upward text.
    if (IsNameBarHorizontal(dock))
        *rect = BoxAcross(dock, bar, SInt16(bar.left + 2));
    else if (NameBarTextRunsDown(dock))
        *rect = BoxAcross(dock, bar, SInt16(bar.top + 2));
    else
        *rect = BoxAcross(dock, bar, SInt16(bar.bottom - kNameBarBoxPitch));
    return noErr;
}

OSStatus GetNameBarStatusIconRect(DockHandle dock, SInt16, SInt16 n, Rect* rect) {
    Rect bar;
    OSStatus err = GetReportedInnerRect(dock, &bar);
    if (err || !rect)
        return err ? err : paramErr;
    // The boxes are numbered from 1, and each further one lies a pitch closer to the start of the
    // text.
    const SInt16 reach = SInt16(kNameBarBoxPitch * n);
    if (IsNameBarHorizontal(dock))
        *rect = BoxAcross(dock, bar, SInt16(bar.right - reach));
    else if (NameBarTextRunsDown(dock))
        *rect = BoxAcross(dock, bar, SInt16(bar.bottom - reach));
    else
        *rect = BoxAcross(dock, bar, SInt16(bar.top + reach - kNameBarIconSide));
    return noErr;
}

SInt16 CountNameBarIconBoxes(DockHandle dock, SInt16) {
    Rect bar;
    if (!DockIsUsable(dock) || GetNameBarRect(dock, &bar) != noErr)
        return 0;
    int length = IsNameBarHorizontal(dock) ? Width(bar) : Height(bar);
    if (gPrefs.ShowIconInNameBar)
        length -= kNameBarBoxPitch;
    // Only whole boxes count: a length of three and a half pitches gives 3, or 2 when the item's
    // icon takes one. A bar too short for the icon gives 0.
    return length > 0 ? SInt16(length / kNameBarBoxPitch) : 0;
}

// Returns 0 when status icons are switched off or the layer can't be read, so the text then gives
// up no room.
SInt16 CountNameBarStatusIcons(DockHandle dock, SInt16 layer) {
    Boolean arranged = false;
    if (!gPrefs.ShowStatusIconsInNameBar || !DockIsUsable(dock) ||
        ReadArranged(dock, layer, &arranged) != noErr)
        return 0;
    const SInt16 boxes = CountNameBarIconBoxes(dock, layer);
    SInt16 icons = HasStatus(dock, arranged) ? 1 : 0;
    if (icons <= boxes && IsDirtyDockWithoutMarks(dock))
        icons++;
    return icons;
}

OSStatus GetNameBarTextRect(DockHandle dock, SInt16 layer, CFStringRef text, Rect* rect) {
    Rect bar;
    OSStatus err = GetReportedInnerRect(dock, &bar);
    if (err || !rect)
        return err ? err : paramErr;
    Point size{};
    GetDockTextDimensions(dock, text, &size, kPXTextTargetLabels);
    const int textHeight = size.v;
    const int status = gPrefs.ShowStatusIconsInNameBar
                           ? kNameBarBoxPitch * CountNameBarStatusIcons(dock, layer)
                           : 0;
    const int lead = gPrefs.ShowIconInNameBar ? kLeadWithIcon : kLeadWithoutIcon;
    // Held as int and narrowed only after the test for emptiness, so a negative extent can't wrap
    // round and look valid.
    int top, left, bottom, right;
    if (IsNameBarHorizontal(dock)) {
        // In a bar from 0 to 20 with text 14 high, bottom is 20 - 3 - 1 = 16 and top is 2, one
        // pixel above centre. The vertical cases shift by the same pixel, to the right for
        // downward text and to the left for upward text.
        bottom = bar.bottom - (Height(bar) - textHeight) / 2 - 1;
        top = bottom - textHeight;
        left = bar.left + lead;
        right = bar.right - kTextEndGap - status;
    } else if (NameBarTextRunsDown(dock)) {
        left = bar.left + (Width(bar) - textHeight) / 2 + 1;
        right = left + textHeight;
        top = bar.top + lead;
        bottom = bar.bottom - kTextEndGap - status;
    } else {
        right = bar.right - (Width(bar) - textHeight) / 2 - 1;
        left = right - textHeight;
        bottom = bar.bottom - lead;
        top = bar.top + kTextEndGap + status;
    }
    // With the icon shown and no marks, a bar 40 long leaves 22 to 36 for the text, while one 26
    // long leaves 22 to 22 and gives the zero rectangle that tells DrawBarText to draw nothing.
    const bool empty = IsNameBarHorizontal(dock) ? left >= right : top >= bottom;
    *rect =
        empty ? Rect{0, 0, 0, 0} : Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    return noErr;
}

OSStatus DrawNameBarStatusIcons(DockHandle dock, const DockDrawInfo& info, SInt16 layer,
                                CGContextRef context) {
    // With the marks switched off this succeeds before the dock is even checked.
    if (!gPrefs.ShowStatusIconsInNameBar)
        return noErr;
    Boolean arranged = false;
    OSStatus err = DockIsUsable(dock) ? ReadArranged(dock, layer, &arranged) : paramErr;
    if (REPORT(err))
        return err;
    const SInt16 boxes = CountNameBarIconBoxes(dock, layer);
    SInt16 next = 1;
    if (boxes >= 1 && HasStatus(dock, arranged)) {
        err = DrawStatusIcon(dock, info, layer, context, StatusIcon(dock, arranged));
        if (err)
            return err;
        // The dot moves to box 2 only if an icon took box 1; otherwise it stands in box 1 itself.
        // Without a free box it is left out and the call still succeeds.
        next = 2;
    }
    if (next <= boxes && IsDirtyDockWithoutMarks(dock))
        return DrawUnsavedDot(dock, layer, next, context);
    return noErr;
}
