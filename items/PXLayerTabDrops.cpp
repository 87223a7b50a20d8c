/*
 * Turns the drop of a layer's tab into a move of that layer. ReceiveLayer first refuses drops that
 * are impossible or change nothing, then has TabDropIndex turn the point into a place among the
 * tabs. The move is recorded for scripting, carried out, and posted as one undo action, in that
 * order, and an error ends the sequence.
 */
#include "items/PXLayerTabDrops.h"

#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "dockwindow/PXLayerTabs.h"
#include "items/PXDraggedSlots.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/graphics/QuickDraw.h"
#include "scripting/PXPropertyRecording.h"

namespace {

// Counts one layer's filled slots over the whole grid, for ReceiveLayer to compare with the number
// of cells in the receiving dock.
SInt32 CountFilledSlots(DockHandle dock, SInt16 layer) {
    SInt32 count = 0;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            count += !IsSlotEmpty(dock, MakeSlotPosition(row, column), layer);
    return count;
}

// The place among the tabs a dropped tab goes to: before the tab whose first
// half holds the point, after the one whose second half does; without tabs,
// after the last.
SInt16 TabDropIndex(DockHandle dock, Point local) {
    const SInt16 n = (*dock)->layerCount;
    if (!(*dock)->layerTabs)
        return SInt16(n + 1);
    const bool across =
        (*dock)->layerTabPosition == kLayerTabsTop || (*dock)->layerTabPosition == kLayerTabsBottom;
    const SInt16 at = across ? local.h : local.v;
    SInt16 k = 1;
    SInt16 end = 0;
    for (SInt16 t = 1; t <= n; ++t) {
        Rect r{};
        if (GetLayerTabRect(dock, t, &r, nullptr) != noErr)
            continue;
        const SInt16 first = across ? r.left : r.top, last = across ? r.right : r.bottom;
        // With tabs at 0-40 and 40-80, the second tab's middle is 60: a drop at 50 gives k = 2,
        // one at 70 gives k = 3.
        const SInt16 middle = SInt16(first + (last - first) / 2);
        if (at >= first && at < middle)
            k = t;
        else if (at >= middle && at < last)
            k = SInt16(t + 1);
        end = last;
    }
    // At or past the last measured tab the layer goes to the end. A point that no tab holds, such
    // as one before the first, keeps k = 1.
    return at >= end ? SInt16(n + 1) : k;
}

} // namespace

// A layer's tab dropped on a dock: the layer moves to that place among the
// tabs, in its own dock or this one, with one undo.
OSStatus ReceiveLayer(DockHandle dock, WindowRef window, const PXLayerTransfer& layer,
                      Point global) {
    DockHandle source = DockWithSerial(layer.dockSerial);
    if (!source || IsSpecialDock(dock) || layer.layer > (*source)->layerCount)
        return dragNotAcceptedErr;
    Rect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    const Point local{SInt16(global.v - bounds.top), SInt16(global.h - bounds.left)};
    if (source == dock && (*dock)->layerTabs) {
        Rect own{};
        if (GetLayerTabRect(dock, layer.layer, &own, nullptr) == noErr && PtInRect(local, &own))
            return dragNotAcceptedErr;
    }
    if (IsDockReadOnly(dock) || IsDockReadOnly(source))
        return dragNotAcceptedErr;
    SInt16 k = TabDropIndex(dock, local);
    if (source == dock) {
        // Taking the layer out shifts the later tabs down by one: layer 2 dropped before tab 5
        // ends at 4. Dropped before tab 3 it ends at 2, its own place, and is refused below.
        if (layer.layer < k)
            k = SInt16(k - 1);
        if (k == layer.layer)
            return dragNotAcceptedErr;
    } else if ((*source)->layerCount <= 1 ||
               SInt32((*dock)->columns) * (*dock)->rows < CountFilledSlots(source, layer.layer)) {
        return dragNotAcceptedErr;
    }
    // Read before the move, so that the undo action gets the layer that was current beforehand.
    const SInt16 shown = (*source)->currentLayer;
    OSStatus err = RecordMoveLayer(source, layer.layer, dock, k);
    if (!err)
        err = MoveLayer(source, layer.layer, dock, k, true, false);
    if (err)
        return err;
    PostUndoAction(new TMoveLayerAction(source, layer.layer, dock, k, shown, true));
    return noErr;
}
