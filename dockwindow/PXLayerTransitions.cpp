/*
 * Photographs the dock with the old layer current, makes the new layer current, photographs the
 * same rectangle again and hands both pictures to the window's transition engine. The order
 * matters, because both pictures come from the same call and differ by what the record's
 * currentLayer says at that moment. When the window or a picture is lacking, a switch falls back
 * on setting the layer and redrawing the dock. The preview of a transition uses one picture for
 * both ends and leaves the current layer alone.
 */
#include "dockwindow/PXLayerTransitions.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabDrawing.h"
#include "foundation/PXErrors.h"
#include "items/PXSurfaceStyles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "theme/PXThemeDictionary.h"

#define REPORT(err) ReportError((err), "PXLayers", __LINE__)

namespace {

constexpr UInt8 kDirectionForwards = 1, kDirectionBackwards = 2;

// A dock without a theme, or whose theme dictionary cannot be had, answers false, which leaves the
// area to the minimised test in TransitionRect.
bool ThemeTransitionsWholeDock(DockHandle dock) {
    if (!DockHasTheme(dock))
        return false;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    return theme && ThemeTransitionsWholeContent(theme);
}

// Whether a layer's slots or name bar are drawn see-through.
bool LayerLooksTranslucent(DockHandle dock, SInt16 layer) {
    UInt8 slotStyle = 0, nameBarStyle = 0;
    GetLayerSlotStyle(dock, layer, &slotStyle);
    GetNameBarStyle(dock, layer, &nameBarStyle);
    return IsTranslucentStyle(slotStyle) || IsTranslucentStyle(nameBarStyle);
}

// The pictures are blended rather than painted over each other when the
// dock is see-through: its own translucency, or, without a theme, a
// translucent style on the old layer or else the new one.
bool TransitionIsTranslucent(DockHandle dock, SInt16 oldLayer, SInt16 newLayer) {
    const DockRecord* d = *dock;
    // An amount of 0 does not count even with the flag on; the layer styles are then still looked
    // at.
    if (d->useTranslucency && d->backgroundTranslucency != 0)
        return true;
    return !DockHasTheme(dock) &&
           (LayerLooksTranslucent(dock, oldLayer) || LayerLooksTranslucent(dock, newLayer));
}

// Any direction value besides the two fixed ones compares layer numbers: 2 to 5 runs forwards, 5
// to 2 backwards, and a layer to itself backwards.
bool RunsForwards(const DockRecord* d, SInt16 oldLayer, SInt16 newLayer) {
    if (d->transitionDirection == kDirectionForwards)
        return true;
    if (d->transitionDirection == kDirectionBackwards)
        return false;
    return newLayer > oldLayer;
}

CGRect TransitionRect(DockHandle dock, bool whole) {
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    const DockRecord* d = *dock;
    // A minimised drawer is not drawn as a tile, so it keeps the slot rectangle.
    return whole || (d->minimised && !d->isDrawer) ? info.windowRect : info.slotsRect;
}

// Owns a picture until it is handed on.
struct LayerPicture {
    // CGLayerRelease accepts null, so an early return may leave this unset.
    CGLayerRef layer = nullptr;
    ~LayerPicture() { CGLayerRelease(layer); }
};

OSStatus SwitchPlainly(DockHandle dock, SInt16 layer) {
    (*dock)->currentLayer = layer;
    if (gNeedMouseTracking)
        ClearHoverState();
    OSStatus err = DrawDockWindow(dock);
    REPORT(err);
    return err;
}

} // namespace

// Any setting besides 1 and 2 ends at 1, so an unknown value runs without interpolation.
UInt32 TransitionInterpolationQuality(UInt8 qualitySetting) {
    return qualitySetting == 1 ? 2 : qualitySetting == 2 ? 3 : 1;
}

OSStatus SwitchLayerWithTransition(DockHandle dock, SInt16 layer) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return SwitchPlainly(dock, layer);
    // Read before the switch, since the direction and translucency tests need the old layer after
    // currentLayer has been overwritten.
    const SInt16 oldLayer = (*dock)->currentLayer;
    const bool whole = ThemeTransitionsWholeDock(dock);
    const CGRect rect = TransitionRect(dock, whole);
    LayerPicture before, after;
    before.layer = CreateDockImageLayer(dock, rect);
    (*dock)->currentLayer = layer;
    if (gNeedMouseTracking)
        ClearHoverState();
    after.layer = CreateDockImageLayer(dock, rect);
    if (!before.layer || !after.layer)
        return SwitchPlainly(dock, layer);
    // The slot rectangle leaves the tabs out, so the animation would not show the newly chosen
    // tab. A failure here is reported but does not stop the transition.
    if (!whole)
        REPORT(RedrawDockLayerTabs(dock, false));
    const DockRecord* d = *dock;
    window->StartTransition(before.layer, after.layer, RunsForwards(d, oldLayer, layer),
                            TransitionIsTranslucent(dock, oldLayer, layer), d->layerTransition,
                            rect, d->transitionSpeed,
                            TransitionInterpolationQuality(d->transitionQuality));
    return noErr;
}

OSStatus ShowTransitionOfShownLayer(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    if (!window || (*dock)->layerTransition == 0)
        return noErr;
    const bool whole = ThemeTransitionsWholeDock(dock);
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    const DockRecord* d = *dock;
    // Differs from TransitionRect in the last case alone, which takes contentRect instead of
    // slotsRect.
    const CGRect rect =
        whole || (d->minimised && !d->isDrawer) ? info.windowRect : info.contentRect;
    LayerPicture picture;
    picture.layer = CreateDockImageLayer(dock, rect);
    if (!picture.layer)
        return noErr;
    const SInt16 layer = d->currentLayer;
    // RunsForwards would call a layer to itself backwards, so the direction is tested here:
    // forwards unless the dock fixes backwards.
    window->StartTransition(
        picture.layer, picture.layer, d->transitionDirection != kDirectionBackwards,
        TransitionIsTranslucent(dock, layer, layer), d->layerTransition, rect, d->transitionSpeed,
        TransitionInterpolationQuality(d->transitionQuality));
    return noErr;
}
