/*
 * Paints the name bar of a dock, either bare with its status marks or with the hovered slot's icon
 * and description. The item path checks the shared hover state, reads the bar's look and the
 * slot's data, builds the text, then paints background, status marks, icon, text and the theme's
 * covering parts in that order. When the item may not be shown or its slot is gone, the plain path
 * takes over and paints background and covering parts in one pass. The bar's look and the slot's
 * data are read before the first pixel is painted, so a failure there leaves the bar's old picture
 * untouched.
 */
#include "dockwindow/PXNameBarDrawing.h"

#include "app/PXItemRefresh.h"
#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXNameBarLayout.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotFilePaths.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/text/ThemeText.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXRectConversions.h"

// __LINE__ expands where REPORT is used, so a chain of reads that ends in one REPORT gives the
// same line whichever read failed.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Replaces the text colour's own alpha while the paint window is painting; the two are not
// multiplied.
constexpr CGFloat kPaintModeTextAlpha = 0.25f;
constexpr SInt8 kLabelShadowBelow = 1;
constexpr UInt8 kLastLabelWithColour = 7;
const CFStringRef kNameBarPart = CFSTR("NameBar");

// A minimised window has no bar; a minimised drawer keeps it.
bool BarShown(DockHandle dock) {
    const DockRecord* d = *dock;
    return d->currentItemName && (!d->minimised || d->isDrawer);
}

// What the bar's background is drawn with.
struct BarLook {
    // Filled by ReadBarLook; callers give up on its error, so a partly filled look is never drawn.
    UInt8 style = 0, texture = 0, textureMode = 0;
    CGRect rect{};
    RGBColor highlight{}, main{}, shadow{}, text{};
};

// The hovered slot's reads that can fail.
struct HoveredItem {
    // With a preview the icon is ignored; with both null no picture is drawn, which is not an
    // error.
    IconRef icon = nullptr;
    CGImageRef preview = nullptr;
    UInt8 label = 0;
};

// Each read runs only if the ones before it succeeded, so the first failure is the one reported
// and returned.
OSStatus ReadBarLook(DockHandle dock, SInt16 layer, BarLook* look) {
    OSStatus err = GetNameBarStyle(dock, layer, &look->style);
    if (!err)
        err = GetNameBarTexture(dock, layer, &look->texture);
    if (!err)
        err = GetNameBarTextureMode(dock, layer, &look->textureMode);
    if (!err)
        err = GetNameBarCGRect(dock, &look->rect);
    if (!err)
        err = GetNameBarColourSet(dock, layer, &look->highlight, &look->main, &look->shadow,
                                  &look->text);
    REPORT(err);
    return err;
}

// ---- Background ----

// Which theme layers one pass over the bar's strip draws.
struct ThemePass {
    // Both uses fill this struct by position, so reordering or inserting a field silently changes
    // what they draw.
    bool underlays;     // "Window", "Content", "Slots" backgrounds
    bool barBackground; // "NameBar" background
    bool barForeground; // "NameBar" foreground
    bool overlays;      // "Slots", "Content", "Window" foregrounds
    bool clear;         // the strip is cleared first
};

struct ThemePainter {
    // Borrows the theme and refers to the caller's info and look, so a painter must not outlive
    // the pass that made it.
    CGContextRef context;
    const DockDrawInfo& info;
    CFDictionaryRef theme;
    Boolean active;
    const BarLook& look;

    void Part(CFStringRef name, CFStringRef position, CGRect rect, bool background) const {
        DrawThemePart(context, rect, info, theme, name, position, active, background, false, false,
                      look.highlight, look.main, look.shadow);
    }
};

// One pass of theme parts, clipped to the bar, inside the dock's
// translucency layer when it has one.
void DrawThemedBarPass(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                       Boolean active, const BarLook& look, const ThemePass& pass) {
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    const ThemePainter paint{context, info, theme, active, look};
    const CFStringRef frame = GetDockFramePartName(dock), slots = GetDockThemePosition(dock),
                      bar = GetNameBarThemePosition(dock);
    CGContextSaveGState(context);
    // The parts are drawn at their full dock rectangles, so that they fall where a drawing of the
    // whole dock puts them; this clip keeps them from touching anything outside the bar.
    CGContextClipToRect(context, look.rect);
    if (pass.clear)
        CGContextClearRect(context, look.rect);
    CGFloat alpha = 1;
    const bool translucent = GetDockTranslucencyAlpha(dock, &alpha);
    // The alpha is set before the layer begins, so the finished group is blended once at that
    // alpha. Applied to each part separately, it would let the lower parts show through the upper
    // ones.
    if (translucent) {
        CGContextSetAlpha(context, alpha);
        CGContextBeginTransparencyLayer(context, nullptr);
    }
    if (pass.underlays) {
        paint.Part(CFSTR("Window"), frame, info.windowRect, true);
        paint.Part(CFSTR("Content"), frame, info.portRect, true);
        paint.Part(CFSTR("Slots"), slots, info.contentRect, true);
    }
    if (pass.barBackground)
        paint.Part(kNameBarPart, bar, look.rect, true);
    if (pass.barForeground)
        paint.Part(kNameBarPart, bar, look.rect, false);
    // The reverse of the order of the backgrounds, which leaves the window's foreground on top of
    // everything.
    if (pass.overlays) {
        paint.Part(CFSTR("Slots"), slots, info.contentRect, false);
        paint.Part(CFSTR("Content"), frame, info.portRect, false);
        paint.Part(CFSTR("Window"), frame, info.windowRect, false);
    }
    // The layer has to be closed before the saved state is restored, since it was begun inside
    // that state.
    if (translucent)
        CGContextEndTransparencyLayer(context);
    CGContextRestoreGState(context);
}

void DrawPlainBarBackground(DockHandle dock, CGContextRef context, const BarLook& look) {
    CGContextSaveGState(context);
    CGFloat alpha = 1;
    // A translucent fill would mix with the bar's previous picture and grow denser with each
    // redraw, so the strip is emptied first.
    if (GetDockTranslucencyAlpha(dock, &alpha)) {
        CGContextClearRect(context, look.rect);
        CGContextSetAlpha(context, alpha);
    }
    DrawStyledRect(alpha, context, look.rect, look.style, look.highlight, look.main, look.shadow,
                   look.main, false, true, look.texture, look.textureMode,
                   GetDockWindowDrawCGRect(dock));
    CGContextRestoreGState(context);
}

// The bar's background; plain draws the theme's whole "NameBar" part and
// what lies over it, otherwise its foreground waits for the text.
void DrawBarBackground(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                       Boolean active, Boolean wholeDock, const BarLook& look, bool plain) {
    if (!DockHasTheme(dock)) {
        DrawPlainBarBackground(dock, context, look);
        return;
    }
    // For a plain bar drawn on its own all five flags are set; within a whole dock only the bar's
    // background and foreground are, because clearing would erase the window, content and slot
    // parts already there. For an item the foreground and overlays are left to a second pass in
    // DrawNameBar.
    const ThemePass pass{!wholeDock, true, plain, plain && !wholeDock, !wholeDock};
    DrawThemedBarPass(dock, context, info, active, look, pass);
}

// ---- Text colour ----

// Without a theme, by the bar's style.
void PlainTextColour(UInt8 style, const RGBColor& text, NameBarTextColour* colour) {
    // Each case picks one of three sources: a grey level (0 black, 1 white), a system text colour,
    // or the colour set's text colour. Shadow is only ever switched on here, so the caller must
    // pass a freshly reset colour.
    float level = -1;
    ThemeTextColor systemColour = 0;
    switch (style) {
    case kStyleTranslucentWhite:
        level = 0;
        break;
    case kStyleTranslucentBlack:
        level = 1;
        break;
    case kStyleMetalBackground:
    case kStyleMetalBevelBackground:
    case kStyleMetalRoundButton:
        level = 0;
        colour->shadow = true;
        break;
    case kStyleRoundBevelButton:
    case kStyleWindowBackground:
        systemColour = kThemeTextColorModelessDialogActive;
        break;
    case kStyleSmallBevelButton:
        systemColour = kThemeTextColorBevelButtonActive;
        break;
    default:
        // Returns at once, because the code after the switch would overwrite this colour with the
        // unset level of -1.
        RGBColorToFloats(&text, &colour->red, &colour->green, &colour->blue);
        colour->shadow = true;
        return;
    }
    // Zero means that no system colour was chosen, and then level holds 0 or 1 from its case.
    if (systemColour)
        GetThemeTextColorFloats(systemColour, 32, true, &colour->red, &colour->green,
                                &colour->blue);
    else
        colour->red = colour->green = colour->blue = level;
}

// ---- Text ----

// Appends the pieces to text; a null piece leaves it as it is.
void Append(CFMutableStringRef text, std::initializer_list<CFStringRef> pieces) {
    // CFStringAppend must not be given null, so missing pieces are skipped.
    for (CFStringRef piece : pieces)
        if (piece)
            CFStringAppend(text, piece);
}

bool HasText(CFStringRef s) {
    return s && CFStringGetLength(s) > 0;
}

// The slot's note alone, when notes are shown and it has one.
CFStringRef CopyNote(DockHandle dock, SlotPosition position, SInt16 layer) {
    // A failed read counts as having no note. The string from GetSlotNote is not released here;
    // the copy gives the caller one to release, like the other texts CopyNameBarText returns.
    CFStringRef note = nullptr;
    if (!gPrefs.ShowNotesInNameBar || GetSlotNote(dock, position, layer, &note) || !HasText(note))
        return nullptr;
    return CFStringCreateCopy(nullptr, note);
}

// Null for a failed read or an empty version. Callers must not release the result, unlike that of
// the Copy functions around it.
CFStringRef Version(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFStringRef version = nullptr;
    if (GetSlotVersion(dock, position, layer, &version) || !HasText(version))
        return nullptr;
    return version;
}

// The item's path with " (version)", when full paths are shown.
CFMutableStringRef CopyPathText(DockHandle dock, SlotPosition position, SInt16 layer) {
    // Null when the dock does not show full paths or the path can't be had; CopyNameBarText then
    // falls back to the name.
    CFStringRef path = nullptr;
    if (!(*dock)->fullPath || CopySlotFilePath(dock, position, layer, &path, false) || !path)
        return nullptr;
    CFRef<CFStringRef> owned(path);
    // A maximum length of 0 means no limit, so the version, type, kind and hot keys can be
    // appended later.
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, path);
    CFStringRef version = Version(dock, position, layer);
    if (text && gPrefs.ShowVersionInNameBar && version)
        Append(text, {CFSTR(" ("), version, CFSTR(")")});
    return text;
}

// The display name with " version" when the name does not carry it yet.
CFMutableStringRef CopyNameText(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayName(dock, position, layer, false, true, &name) || !name)
        return nullptr;
    CFRef<CFStringRef> owned(name);
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, name);
    CFStringRef version = Version(dock, position, layer);
    // A name "Tool" with version "2.1" becomes "Tool 2.1", while "Tool 2.1" stays as it is because
    // the version is found in it. When the dock already puts versions in its item names, nothing
    // is added either.
    if (text && gPrefs.ShowVersionInNameBar && !(*dock)->showVersionInItemNames && version &&
        CFStringFind(text, version, 0).location == kCFNotFound)
        Append(text, {CFSTR(" "), version});
    return text;
}

void AppendTypeAndKind(CFMutableStringRef text, DockHandle dock, SlotPosition position,
                       SInt16 layer) {
    CFStringRef identifier = nullptr;
    OSType creator = 0, type = 0;
    if (gPrefs.ShowTypeInNameBar) {
        GetSlotTypeCreator(dock, position, layer, &creator, &type);
        // An identifier takes precedence over the type and creator codes, which are used only when
        // there is none.
        if (GetSlotIdentifier(dock, position, layer, &identifier) == noErr && identifier) {
            Append(text, {CFSTR(" ("), identifier, CFSTR(")")});
        } else if (type != 0) {
            // Type 'TEXT' with creator 'ttxt' appends " (TEXT,ttxt)"; with a zero creator it is "
            // (TEXT)". A zero type appends nothing, even if there is a creator.
            CFRef<CFStringRef> typeText(CreateCFStringFromOSType(type));
            CFRef<CFStringRef> creatorText(creator ? CreateCFStringFromOSType(creator) : nullptr);
            if (creatorText)
                Append(text, {CFSTR(" ("), typeText, CFSTR(","), creatorText, CFSTR(")")});
            else
                Append(text, {CFSTR(" ("), typeText, CFSTR(")")});
        }
    }
    CFStringRef kind = nullptr;
    if (gPrefs.ShowKindInNameBar && GetSlotKindString(dock, position, layer, &kind) == noErr &&
        HasText(kind))
        Append(text, {CFSTR(" ("), kind, CFSTR(")")});
}

// The item's hot keys, unless the display name already carries them.
void AppendHotKeys(CFMutableStringRef text, DockHandle dock, SlotPosition position, SInt16 layer) {
    if ((*dock)->showHotKeysInItemNames)
        return;
    if (const SlotRecord* slot = GetSlotRecord(dock, position, layer))
        AppendSlotHotKeyDescriptions(text, *slot);
}

// ---- Item icon and text ----

OSStatus DrawItemIcon(DockHandle dock, const DockDrawInfo& info, SInt16 layer, CGContextRef context,
                      const HoveredItem& item) {
    Rect box;
    OSStatus err = GetNameBarIconRect(dock, layer, &box);
    if (REPORT(err))
        return err;
    // An empty box means there is no room for the icon, which is not a failure.
    if (box.right == box.left || box.bottom == box.top)
        return noErr;
    CGRect rect;
    QDToCGRect(&box, &rect);
    RGBColor labelColour{};
    // Label 0 and labels above 7 leave the icon untinted, so GetLabelColour is asked only for 1 to
    // 7.
    const bool withLabel =
        gPrefs.DrawLabelsOnIcons && item.label >= 1 && item.label <= kLastLabelWithColour;
    if (withLabel)
        GetLabelColour(item.label, &labelColour, nullptr);
    PXIconDrawingState state;
    state.useIconColour = info.iconTint;
    CGColorToRGBColor(info.iconRed, info.iconGreen, info.iconBlue, &state.iconColour);
    const RGBColor* tint = withLabel ? &labelColour : nullptr;
    if (item.preview)
        DrawIconImageWithFallback(state, context, &rect, kAlignNone, kTransformNone, tint,
                                  kPlotIconRefNormalFlags, false, false, false, item.preview);
    else if (item.icon)
        DrawIconRefWithFallback(state, context, &rect, kAlignNone, kTransformNone, tint,
                                kPlotIconRefNormalFlags, false, false, false, item.icon);
    return noErr;
}

OSStatus DrawBarText(DockHandle dock, SInt16 layer, CGContextRef context, Boolean active,
                     CFStringRef text) {
    Rect box;
    OSStatus err = GetNameBarTextRect(dock, layer, text, &box);
    if (REPORT(err))
        return err;
    // GetNameBarTextRect returns an all-zero box when the icon and status marks leave no room; the
    // text is then left out and the drawing goes on.
    if (box.right == box.left || box.bottom == box.top)
        return noErr;
    NameBarTextColour colour;
    err = GetNameBarTextColour(dock, layer, active, &colour);
    if (REPORT(err))
        return err;
    CGRect rect;
    QDToCGRect(&box, &rect);
    // The context's alpha is touched only when the text is not fully opaque, and the matching
    // restore below depends on the same flag.
    const bool saved = gDockPaintWindowPainting || colour.alpha != 1.0f;
    if (saved) {
        CGContextSaveGState(context);
        CGContextSetAlpha(context, gDockPaintWindowPainting ? kPaintModeTextAlpha : colour.alpha);
    }
    // Both calls cut a text that is too long in its middle, which keeps the start of a path and
    // its file name or version visible.
    if (IsNameBarHorizontal(dock))
        DrawLabelText(dock, text, rect, true, kHIThemeTextTruncationMiddle, context,
                      kPXTextTargetLabels, false, 0, colour.shadow, false, colour.red, colour.green,
                      colour.blue, kLabelShadowBelow);
    else
        DrawRotatedLabelText(dock, text, rect, true, kHIThemeTextTruncationMiddle, context,
                             kPXTextTargetLabels, false, 0, colour.shadow, false,
                             NameBarTextRunsDown(dock), colour.red, colour.green, colour.blue);
    if (saved)
        CGContextRestoreGState(context);
    return noErr;
}

// ---- When the item is shown ----

bool ItemShown(DockHandle dock) {
    // The hover is global and belongs to one dock and one layer; after a switch to another layer
    // it no longer describes this bar.
    if (dock != gHoveredDock || gHoveredSlotLayer != (*dock)->currentLayer)
        return false;
    // One of these is enough: a drag is under way, the program is in front, the setting allows
    // updates in the background, or the dock floats by its own setting.
    return gDragInProgress || !gInBackground || !gPrefs.DontUpdateNameBarInBackground ||
           DockFloatsBySetting(dock);
}

OSStatus ReportedPlainBar(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                          Boolean active, Boolean wholeDock) {
    OSStatus err = DrawPlainNameBar(dock, context, info, active, wholeDock);
    REPORT(err);
    return err;
}

OSStatus ReadHoveredItem(DockHandle dock, SlotPosition position, SInt16 layer, HoveredItem* item) {
    // Type, creator, rectangle and stationery flag are only places for the calls to write to; the
    // icon, preview and label are what is kept.
    OSType creator = 0, type = 0;
    Rect iconRect;
    Boolean stationery = false;
    OSStatus err = GetSlotTypeCreator(dock, position, layer, &creator, &type);
    if (!err)
        err = GetSlotIcon(dock, position, layer, &iconRect, &item->icon);
    // The preview stays null unless the dock shows previews, which makes DrawItemIcon use the
    // icon.
    if (!err && (*dock)->showIconPreview)
        err = GetSlotPreviewImage(dock, position, layer, &iconRect, &item->preview);
    if (!err)
        err = GetSlotLabel(dock, position, layer, &item->label, &stationery);
    REPORT(err);
    return err;
}

} // namespace

// Resets the result first, so no shadow and full alpha are the defaults that the unthemed branch
// relies on. Failures are returned without being reported; the drawing callers report them.
OSStatus GetNameBarTextColour(DockHandle dock, SInt16 layer, Boolean active,
                              NameBarTextColour* colour) {
    if (!DockIsUsable(dock) || !colour)
        return paramErr;
    *colour = NameBarTextColour();
    RGBColor text{};
    OSStatus err = GetNameBarColourSet(dock, layer, nullptr, nullptr, nullptr, &text);
    if (err)
        return err;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (!theme) {
        UInt8 style = 0;
        err = GetNameBarStyle(dock, layer, &style);
        if (!err)
            PlainTextColour(style, text, colour);
        return err;
    }
    // The colour set's text colour is handed to the theme lookup, and the final colour, emboss and
    // alpha are taken from the attributes it fills in.
    ThemeTextAttributes attributes;
    GetThemeTextAttributes(theme, kNameBarPart, GetNameBarThemePosition(dock), active, true, false,
                           false, text, &attributes);
    colour->red = attributes.red, colour->green = attributes.green, colour->blue = attributes.blue;
    colour->shadow = attributes.emboss;
    colour->alpha = attributes.alpha;
    return noErr;
}

// Tries the sources in order: a note stands alone, without even hot keys; a URL slot shows its
// address if the setting asks for it; otherwise the path or the name is used, followed by type and
// kind. Hot keys go last on everything but a note.
CFStringRef CopyNameBarText(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!DockIsUsable(dock) || !GetSlotRecord(dock, position, layer))
        return nullptr;
    if (CFStringRef note = CopyNote(dock, position, layer))
        return note;
    const bool url = IsURLSlot(dock, position, layer);
    CFMutableStringRef text = nullptr;
    if (url && gPrefs.ShowURLInNameBar) {
        // If the address can't be read the text stays null and the bar shows none; there is no
        // fallback to the name.
        CFRef<CFStringRef> address;
        if (CopySlotURLString(dock, position, layer, address.adopt()) == noErr && address)
            text = CFStringCreateMutableCopy(nullptr, 0, address);
    } else {
        // A URL slot whose address is not wanted goes straight to its name, since the path is
        // tried only for other slots.
        text = url ? nullptr : CopyPathText(dock, position, layer);
        if (!text)
            text = CopyNameText(dock, position, layer);
        if (text)
            AppendTypeAndKind(text, dock, position, layer);
    }
    if (text)
        AppendHotKeys(text, dock, position, layer);
    return text;
}

OSStatus DrawPlainNameBar(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                          Boolean wholeDock) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (!BarShown(dock))
        return noErr;
    const SInt16 layer = (*dock)->currentLayer;
    BarLook look;
    OSStatus err = ReadBarLook(dock, layer, &look);
    if (err)
        return err;
    // Tested after the look has been read, so a call without a context still returns a read
    // failure.
    if (!context)
        return noErr;
    DrawBarBackground(dock, context, info, active, wholeDock, look, true);
    return DrawNameBarStatusIcons(dock, info, layer, context);
}

OSStatus DrawNameBar(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active,
                     Boolean wholeDock) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (!ItemShown(dock))
        return ReportedPlainBar(dock, context, info, active, wholeDock);
    // The plain path makes its own check whether a bar is shown; the item path asks only for a
    // position, and a zero means the dock has no bar.
    if (!(*dock)->currentItemName)
        return noErr;
    const SInt16 layer = (*dock)->currentLayer;
    const SlotPosition position = gHoveredSlotPosition;
    SInt16 index = 0;
    // The hovered position can outlive its slot, for example when the slot has been removed. The
    // hover is then cleared, so later calls don't look for it again, and the bar is drawn plain.
    if (!GetSlotIndex(dock, position, layer, &index)) {
        ClearHoverState();
        return ReportedPlainBar(dock, context, info, active, wholeDock);
    }
    // Comes after the stale hover has been dealt with, so that is cleared even without a context.
    if (!context)
        return noErr;
    BarLook look;
    HoveredItem item;
    OSStatus err = ReadBarLook(dock, layer, &look);
    if (!err)
        err = ReadHoveredItem(dock, position, layer, &item);
    if (err)
        return err;
    // May be null, and then the bar shows the icon and status marks without text.
    CFRef<CFStringRef> text(CopyNameBarText(dock, position, layer));
    DrawBarBackground(dock, context, info, active, wholeDock, look, false);
    err = DrawNameBarStatusIcons(dock, info, layer, context);
    if (!err && gPrefs.ShowIconInNameBar)
        err = DrawItemIcon(dock, info, layer, context, item);
    if (!err && text)
        err = DrawBarText(dock, layer, context, active, text);
    if (err)
        return err;
    // Runs after the text so that the bar's foreground and the overlays lie over it. It must not
    // clear the strip or draw backgrounds, which would wipe out the icon and text; within a whole
    // dock the overlays are left out.
    if (DockHasTheme(dock))
        DrawThemedBarPass(dock, context, info, active, look,
                          ThemePass{false, false, true, !wholeDock, false});
    return noErr;
}
