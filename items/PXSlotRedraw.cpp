/*
 * Changes the selection and highlight marks in slot records and brings the screen and sounds into
 * line with them. Each change is written to the record first and then drawn through RedrawSlot,
 * which paints one slot straight into the dock's window, or does nothing when the slot is not
 * showing. The functions for a whole dock walk the shown layer and call the single-slot ones,
 * stopping at the first error. Marks on other layers are therefore not touched by them.
 */
#include "items/PXSlotRedraw.h"

#include "app/PXSounds.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotDrawing.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDocks.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXRectConversions.h"

#define REPORTED(expr) ReportAndPass((expr), "PXSlots", __LINE__)

namespace {

constexpr OSType kSelectionSound = FourCC("pSSL");
constexpr ThemeSoundKind kThemeSoundSelectEmpty = FourCC("dthi");
constexpr ThemeSoundKind kThemeSoundSelectDropTarget = FourCC("fdon");
constexpr ThemeSoundKind kThemeSoundSelect = FourCC("fsel");
constexpr ThemeSoundKind kThemeSoundDeselect = FourCC("fdof");

// Draws the slot into the window's surface with the window's port current,
// then marks only the slot's rectangle dirty.
OSStatus DrawSlotIntoWindow(DockHandle dock, SlotPosition position, SInt16 layer, CGrafPtr port) {
    CGContextRef context = nullptr;
    // Without a context nothing is drawn, yet noErr is returned, so callers carry on with their
    // change of state.
    if (QDBeginCGContext(port, &context) != noErr)
        return noErr;
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    OSStatus err =
        REPORTED(DrawSlot(dock, position, layer, context, info, IsDockShown(dock), false));
    CGRect rect;
    // The context is ended below whether or not drawing succeeded; only a slot that was drawn is
    // marked dirty.
    if (!err && GetSlotCGRect(dock, position, &rect) == noErr)
        CGContextDirtyRect(context, rect);
    QDEndCGContext(port, &context);
    return err;
}

// Program sounds have one sound for every case. Among theme sounds an empty slot takes precedence
// over a drop target; any other setting stays silent.
void PlaySelectionSound(bool empty, bool asDropTarget) {
    if (gPrefs.UseSounds == kProgramSounds)
        PlaySoundForEvent(kSelectionSound);
    else if (gPrefs.UseSounds == kThemeSounds)
        PlayThemeSound(empty          ? kThemeSoundSelectEmpty
                       : asDropTarget ? kThemeSoundSelectDropTarget
                                      : kThemeSoundSelect);
}

// Goes row by row through the layer current at the start. An error from each ends the walk, so
// later slots keep their state.
template <typename Each> OSStatus ForEachShownSlot(DockHandle dock, Each each) {
    if (!dock || !*dock)
        return paramErr;
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (OSStatus err = each(MakeSlotPosition(row, column), layer))
                return err;
    return noErr;
}

} // namespace

OSStatus RedrawSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    const DockRecord* r = *dock;
    // A slot that is not on show counts as success: its record may change now without any drawing.
    if (layer != r->currentLayer || (r->minimised && !r->isDrawer) || !DockWindowTakesDrawing(dock))
        return noErr;
    CGrafPtr port = r->window->GetMacPort();
    if (!port)
        return noErr;
    // QuickDraw's current port is shared state, so the caller's port is put back even when drawing
    // fails.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    OSStatus err = DrawSlotIntoWindow(dock, position, layer, port);
    SetPort(saved);
    // A changed slot can change the window's outline, so the shadow is flagged for refreshing
    // here, unless the dock has none.
    if (!err && !(*dock)->noShadow)
        (*dock)->shadowNeedsRefresh = true;
    return err;
}

OSStatus SelectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean asDropTarget,
                    Boolean ejectOnDrop, Boolean keep) {
    SlotRecord* slot = dock && *dock ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot)
        return paramErr;
    // A slot already selected gets no sound or redraw and keeps its highlight marks, even if
    // asDropTarget differs this time; only keepSelected is updated.
    if (!slot->selected) {
        PlaySelectionSound(slot->creator == kEmptySlotCode, asDropTarget);
        // The marks must be in the record before the redraw, which is passed just the slot's
        // place. If drawing fails they stay set, and keepSelected keeps its old value.
        slot->selected = 1;
        slot->highlight1 = asDropTarget;
        slot->highlight2 = ejectOnDrop;
        if (OSStatus err = REPORTED(RedrawSlot(dock, position, layer)))
            return err;
        // Looked up again, so that no pointer from before the drawing is used after it.
        slot = GetSlotRecord(dock, position, layer);
    }
    slot->keepSelected = keep;
    return noErr;
}

OSStatus DeselectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean redraw,
                      Boolean sound) {
    SlotRecord* slot = dock && *dock ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot)
        return paramErr;
    if (!slot->selected)
        return noErr;
    // The marks are cleared even when nothing is to be drawn. The sound below belongs to a visible
    // change, so it is skipped for another layer or without redraw.
    slot->selected = 0;
    slot->highlight1 = 0;
    slot->highlight2 = 0;
    if (layer != (*dock)->currentLayer || !redraw)
        return noErr;
    if (gPrefs.UseSounds == kThemeSounds && slot->creator != kEmptySlotCode && sound)
        PlayThemeSound(kThemeSoundDeselect);
    return REPORTED(RedrawSlot(dock, position, layer));
}

OSStatus DeselectAllSlots(DockHandle dock, Boolean redraw, Handle dragList, Boolean sound,
                          Boolean exceptSpringSlot, Boolean respectKeep) {
    DockHandle springDock = nullptr;
    SlotPosition springPosition = 0;
    SInt16 springLayer = 0;
    // Worked out once before the walk; the spring-opened slot is spared only if it belongs to this
    // dock.
    const bool spare = exceptSpringSlot &&
                       GetSpringOpenedSlot(&springDock, &springPosition, &springLayer) &&
                       springDock == dock;
    return ForEachShownSlot(dock, [&](SlotPosition position, SInt16 layer) -> OSStatus {
        if (dragList && IsSlotInDragList(dock, position, layer, dragList))
            return noErr;
        if (spare && position == springPosition && layer == springLayer)
            return noErr;
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        // Slots selected with keep set survive when the caller respects it. Otherwise they are
        // deselected like the rest.
        if (respectKeep && slot->keepSelected)
            return noErr;
        return DeselectSlot(dock, position, layer, redraw, sound);
    });
}

OSStatus DeselectSlotsInOtherDocks(DockHandle except) {
    for (DockHandle dock = GetNextDock(nullptr); dock; dock = GetNextDock(dock)) {
        // Redraws silently and ignores keepSelected. A null except spares no dock, and an error
        // leaves the remaining docks as they were.
        OSStatus err =
            dock == except ? noErr : DeselectAllSlots(dock, true, nullptr, false, false, false);
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSStatus ClearSlotHighlight(DockHandle dock, SlotPosition position, SInt16 layer, Boolean redraw) {
    SlotRecord* slot = dock && *dock ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot)
        return paramErr;
    // An unmarked slot returns early, which spares ClearAllSlotHighlights a redraw of every slot
    // in the dock.
    if (!slot->transientMark)
        return noErr;
    slot->transientMark = 0;
    return redraw ? REPORTED(RedrawSlot(dock, position, layer)) : noErr;
}

OSStatus ClearAllSlotHighlights(DockHandle dock, Boolean redraw) {
    return ForEachShownSlot(dock, [&](SlotPosition position, SInt16 layer) {
        return ClearSlotHighlight(dock, position, layer, redraw);
    });
}
