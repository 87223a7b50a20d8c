/*
 * Works out which numbered colour set a dock's layers, name bars and slots use, and how
 * translucent its background is. Each colour query first settles a 0-based index, taken from a
 * slot, a name bar or the layer, and hands it to one shared lookup that turns it into a global
 * set. The test for see-through parts goes from dock-wide settings down to layers and then single
 * slots, stopping at the first hit. The alpha query combines the dock's own setting with what its
 * window can show.
 */
#include "dockwindow/PXDockColourSets.h"

#include "dockwindow/DockWindow.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/ui/Windows.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"

namespace {

bool IsSeeThroughStyle(UInt8 style) {
    return style == kStyleTranslucentBlack || style == kStyleTranslucentWhite;
}

// The tab strip is drawn for a dock with tabs unless it is a minimised
// window (a minimised drawer keeps its tabs).
bool TabsShown(DockHandle dock) {
    return (*dock)->layerTabs && (!(*dock)->minimised || (*dock)->isDrawer);
}

// Both styles are preferences and so count alike for every dock. Only the tab half also asks the
// dock, since a tab background that is not drawn lets nothing through.
bool WindowOrTabsSeeThrough(DockHandle dock) {
    const UInt8 window = gPrefs.WindowStyle, tabs = gPrefs.TabBackgroundStyle;
    if (window == kWindowStyleTranslucentBlack || window == kWindowStyleTranslucentWhite)
        return true;
    return TabsShown(dock) &&
           (tabs == kTabBackgroundTranslucentBlack || tabs == kTabBackgroundTranslucentWhite);
}

bool AnyLayerSeeThrough(DockHandle dock) {
    // Layers count from 1, unlike the slot indexes below. A style that cannot be read counts as
    // not see-through, and the search goes on.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        UInt8 slotStyle = 0, nameBarStyle = 0;
        if (GetLayerSlotStyle(dock, layer, &slotStyle) == noErr && IsSeeThroughStyle(slotStyle))
            return true;
        if (GetNameBarStyle(dock, layer, &nameBarStyle) == noErr && IsSeeThroughStyle(nameBarStyle))
            return true;
    }
    return false;
}

bool AnySlotSeeThrough(DockHandle dock) {
    for (SInt16 index = 0; index < (*dock)->slotCount; index++) {
        SlotPosition position = 0;
        SInt16 layer = 0;
        UInt8 style = 0;
        // The order matters: the position and layer found for the index are what the style is then
        // read with.
        if (GetSlotPosition(dock, index, &position, &layer) &&
            GetSlotStyle(dock, position, layer, &style) == noErr && IsSeeThroughStyle(style))
            return true;
    }
    return false;
}

OSStatus GetNumberedSet(UInt8 index, RGBColor* highlight, RGBColor* main, RGBColor* shadow,
                        RGBColor* text) {
    // Index 0 gives set 1. The sum is made in int, so index 255 gives 256 and does not wrap to 0.
    return GetColourSet(SInt16(index + 1), highlight, main, shadow, text);
}

} // namespace

Boolean DockHasTranslucentParts(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    if (DockHasTheme(dock) || (*dock)->useTranslucency || WindowOrTabsSeeThrough(dock))
        return true;
    return AnyLayerSeeThrough(dock) || AnySlotSeeThrough(dock);
}

OSStatus GetNameBarColourSet(DockHandle dock, SInt16 layer, RGBColor* highlight, RGBColor* main,
                             RGBColor* shadow, RGBColor* text) {
    if (!DockIsUsable(dock))
        return paramErr;
    UInt8 index = 0;
    OSStatus err = DockHasTheme(dock) ? GetLayerColour(dock, layer, &index)
                                      : GetNameBarColour(dock, layer, &index);
    if (err)
        return err;
    return GetNumberedSet(index, highlight, main, shadow, text);
}

OSStatus GetSlotColourSet(DockHandle dock, SlotPosition position, SInt16 layer, RGBColor* highlight,
                          RGBColor* main, RGBColor* shadow, RGBColor* text) {
    if (!DockIsUsable(dock))
        return paramErr;
    UInt8 index = 0;
    SInt16 slotIndex = 0;
    if (GetSlotIndex(dock, position, layer, &slotIndex)) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, slotIndex);
        // The null test must precede the read of ownColour; without a record the slot falls back
        // to the layer's colour.
        if (!DockHasTheme(dock) && slot && slot->ownColour) {
            index = slot->colour;
        } else {
            OSStatus err = GetLayerColour(dock, layer, &index);
            if (err)
                return err;
        }
    }
    return GetNumberedSet(index, highlight, main, shadow, text);
}

OSStatus GetLayerColourSet(DockHandle dock, SInt16 layer, RGBColor* highlight, RGBColor* main,
                           RGBColor* shadow, RGBColor* text) {
    UInt8 index = 0;
    OSStatus err = GetLayerColour(dock, layer, &index);
    if (err)
        return err;
    return GetNumberedSet(index, highlight, main, shadow, text);
}

namespace {

// A window that cannot blend with what lies behind it (no compositing
// manager) shows its pixels opaque, so a translucent dock is drawn opaque
// there; a dock without a window keeps its translucency.
bool WindowBlends(DockHandle dock) {
    TDockWindow* window = (*dock)->window;
    // Each test guards the next: the window is checked before its Mac window is asked for, and
    // that before it is queried.
    return !window || !window->GetMacWindow() || PXWindowShowsTranslucency(window->GetMacWindow());
}

} // namespace

CGFloat DockTranslucencyAlpha(DockHandle dock) {
    CGFloat alpha = 1;
    GetDockTranslucencyAlpha(dock, &alpha);
    return alpha;
}

Boolean GetDockTranslucencyAlpha(DockHandle dock, CGFloat* alpha) {
    // DockIsUsable comes first because the tests after it read the record.
    const bool translucent = DockIsUsable(dock) && (*dock)->useTranslucency &&
                             (*dock)->backgroundTranslucency != 0 && WindowBlends(dock);
    // A byte of 51 gives (255 - 51) / 255.0 = 0.8, and 255 gives 0, fully clear. The divisor is a
    // floating-point number; an integer one would cut every fraction to 0.
    if (alpha)
        *alpha = translucent ? (255 - (*dock)->backgroundTranslucency) / 255.0 : 1.0;
    return translucent;
}
