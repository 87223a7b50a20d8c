#include "dockwindow/PXDockPainting.h"

#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "app/PXDockShadows.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHitTesting.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/services/EventQueue.h"
#include "settingsui/PXDockPaintWindow.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

constexpr SInt16 kFillCursor = 266;
constexpr SInt16 kBrushCursor = 267;
constexpr SInt16 kRestoreCursor = 268;
constexpr SInt16 kPickerCursor = 269;
constexpr SInt16 kThemedDockCursor = 270;

// The picker, or the fill tool or the brush with Alt held.
bool PicksUp(UInt8 tool, Boolean option) {
    return tool == kPaintToolPicker ||
           (option && (tool == kPaintToolFill || tool == kPaintToolBrush));
}

LayerAppearanceRecord LayerPlace(bool nameBar) {
    LayerAppearanceRecord r{};
    r.layer = !nameBar;
    r.nameBar = nameBar;
    return r;
}

LayerAppearanceRecord SlotPlace(SlotPosition position) {
    LayerAppearanceRecord r{};
    r.position = position;
    return r;
}

// The palette's look given to a place.
LayerAppearanceRecord WithLook(LayerAppearanceRecord place, const LayerAppearanceRecord& look) {
    place.colour = look.colour;
    place.style = look.style;
    place.texture = look.texture;
    place.textureMode = look.textureMode;
    return place;
}

LayerAppearanceRecord PaletteLook() {
    LayerAppearanceRecord r{};
    r.colour = gPaintState.colourSet;
    r.style = gPaintState.slotStyle;
    r.texture = gPaintState.texture;
    r.textureMode = gPaintState.textureMode;
    return r;
}

// The picker takes the place's look into the palette.
OSStatus PickUp(DockHandle dock, SInt16 layer, LayerAppearanceRecord place) {
    OSStatus err = ReadLayerAppearance(dock, layer, &place);
    if (REPORT(err))
        return err;
    gPaintState.colourSet = place.colour;
    gPaintState.slotStyle = place.style;
    gPaintState.texture = place.texture;
    gPaintState.textureMode = place.textureMode;
    UpdateDockPaintWindowControls();
    return noErr;
}

// One stroke's changes, old and new, for its undo step.
struct Stroke {
    LayerAppearanceList before, after;
};

// Gives the place the look, recording what changed; changed tells whether
// anything did.
OSStatus PaintPlace(DockHandle dock, SInt16 layer, const LayerAppearanceRecord& want,
                    Stroke* stroke, Boolean* changed) {
    LayerAppearanceRecord before = want;
    OSStatus err = ReadLayerAppearance(dock, layer, &before);
    if (!err)
        err = ApplyLayerAppearance(dock, layer, want, changed);
    if (!err && *changed) {
        stroke->before.push_back(before);
        stroke->after.push_back(want);
    }
    return err;
}

OSStatus PostStroke(DockHandle dock, SInt16 layer, SInt16 undoText, Stroke* stroke) {
    if (stroke->after.empty())
        return noErr;
    return PostUndoAction(new TLayerAction(undoText, dock, layer, std::move(stroke->before),
                                           std::move(stroke->after), true));
}

// The fill tool: the layer's look (its items' own looks stay), in one undo
// step with the name bar's look, which follows the layer's where it has
// none of its own.
OSStatus FillLayer(DockHandle dock, SInt16 layer) {
    Stroke stroke;
    LayerAppearanceRecord barBefore = LayerPlace(true), barAfter = LayerPlace(true);
    Boolean changed = false;
    OSStatus err = ReadLayerAppearance(dock, layer, &barBefore);
    if (!err)
        err =
            PaintPlace(dock, layer, WithLook(LayerPlace(false), PaletteLook()), &stroke, &changed);
    if (!err && changed)
        err = DrawDockWindow(dock);
    if (!err)
        err = ReadLayerAppearance(dock, layer, &barAfter);
    if (!err && changed) {
        stroke.before.push_back(barBefore);
        stroke.after.push_back(barAfter);
    }
    if (!err)
        err = PostStroke(dock, layer, kUndoFillLayer, &stroke);
    return REPORT(err);
}

// Where the mouse is next while the button is held; the point of the
// release too (false after it, or when tracking fails).
bool NextStrokePoint(Point* at, bool* released) {
    MouseTrackingResult result = 0;
    if (TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                      kEventDurationForever, at, nullptr, &result) != noErr)
        return false;
    *released = result == kMouseTrackingMouseUp;
    return true;
}

// Each item the mouse enters, and the name bar when it is entered, takes
// the look (layer values: the layer's own for the restore brush). A stroke
// pressed on an item starts there, wherever the mouse has gone by the time
// the press is handled (a quick stroke on a busy machine).
OSStatus TrackStroke(DockHandle dock, SInt16 layer, bool restore,
                     const SlotPosition* pressed = nullptr) {
    if (!dock || !*dock || DockHasTheme(dock))
        return noErr;
    LayerAppearanceRecord look = restore ? LayerPlace(false) : PaletteLook();
    OSStatus err = restore ? ReadLayerAppearance(dock, layer, &look) : noErr;
    const Rect bar = GetGlobalNameBarRect(dock);
    Stroke stroke;
    bool havePainted = false, wasOnBar = false, released = false;
    SlotPosition last = 0;
    // Paints the item given, or else the item or name bar at the point.
    auto visit = [&](Point at, const SlotPosition* slot) {
        SlotPosition position = slot ? *slot : 0;
        SInt16 hitLayer = 0;
        Boolean changed = false;
        const bool onSlot =
            slot || (FindSlotCellAtPoint(dock, at, &position, &hitLayer) && hitLayer == layer);
        const bool onBar = !onSlot && PtInRect(at, &bar);
        if (onSlot && (!havePainted || position != last)) {
            havePainted = true;
            last = position;
            err = PaintPlace(dock, layer, WithLook(SlotPlace(position), look), &stroke, &changed);
            if (!err && changed)
                err = RedrawSlot(dock, position, layer);
        } else if (onBar && !wasOnBar) {
            err = PaintPlace(dock, layer, WithLook(LayerPlace(true), look), &stroke, &changed);
            if (!err && changed)
                err = RedrawDockNameBar(dock);
        }
        wasOnBar = onBar;
        if (!err && changed)
            err = UpdateDockShadow(dock);
    };
    Point at{};
    GetGlobalMouse(&at);
    if (!err && pressed)
        visit(at, pressed);
    while (!err) {
        visit(at, nullptr);
        if (err || released || !NextStrokePoint(&at, &released) || !CheckDockHandle(dock))
            break;
    }
    if (err)
        return REPORT(err);
    return REPORT(PostStroke(dock, layer, restore ? kUndoErasePaint : kUndoPaintItems, &stroke));
}

// What every click of a tool shares: the picker takes up the place's look;
// the other tools refuse a dock that refuses edits, then paint the layer.
OSStatus PaintClick(DockHandle dock, SInt16 layer, const LayerAppearanceRecord& place,
                    const SlotPosition* pressed = nullptr) {
    const UInt8 tool = gPaintState.tool;
    if (!gDockPaintWindowPainting || tool < kPaintToolFill || tool > kPaintToolPicker)
        return noErr;
    if (!dock || !*dock)
        return paramErr;
    if (PicksUp(tool, gOptionKeyDown))
        return PickUp(dock, layer, place);
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    if (tool == kPaintToolFill)
        return FillLayer(dock, layer);
    return TrackStroke(dock, layer, tool != kPaintToolBrush, pressed);
}

} // namespace

OSStatus PaintSlotAtPoint(DockHandle dock, SlotPosition position, SInt16 layer) {
    return PaintClick(dock, layer, SlotPlace(position), &position);
}

OSStatus PaintLayerAtPoint(DockHandle dock, SInt16 layer) {
    return PaintClick(dock, layer, LayerPlace(false));
}

OSStatus TrackPaintBrush(DockHandle dock, SInt16 layer) {
    return TrackStroke(dock, layer, false);
}

OSStatus TrackRestoreBrush(DockHandle dock, SInt16 layer) {
    return TrackStroke(dock, layer, true);
}

SInt16 GetPaintCursorID(DockHandle dock, Boolean option) {
    if (!gDockPaintWindowPainting)
        return 0;
    if (DockHasTheme(dock))
        return kThemedDockCursor;
    switch (gPaintState.tool) {
    case kPaintToolFill:
        return option ? kPickerCursor : kFillCursor;
    case kPaintToolBrush:
        return option ? kPickerCursor : kBrushCursor;
    case kPaintToolRestore:
        return kRestoreCursor;
    case kPaintToolPicker:
        return kPickerCursor;
    default:
        return 0;
    }
}
