/*
 * Tracks which dock and which filled slot the mouse is over, keeps name bars and the hover label
 * in step, and moves the selection by item name. ServeHoverTracking passes the mouse to
 * TrackMouseOverDocks, which updates the shared hover globals and reports docks entered and left,
 * then refreshes the label. Keyboard selection goes through SelectOnly, which ends by making the
 * selected slot the hovered one. The hovered dock and the dock under the mouse are kept apart,
 * since the mouse can be over a dock without being over an item.
 */
#include "dockwindow/PXDockHover.h"
#include "model/PXSlots.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/services/EventQueue.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

// As a macro it passes the line of the failing call. Its result is true for an error, so the
// chains below run a step only when the one before it succeeded.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

Point gHoverLastMouse = {-1, -1};

DockHandle gHoveredDock = nullptr;
DockHandle gDockUnderMouse = nullptr;
UInt32 gHoveredSlotPosition = 0;
SInt16 gHoveredSlotLayer = 0;

namespace {

constexpr SInt16 kNoLayer = -1;
constexpr SlotPosition kNoPosition = 0xFFFFFFFFu;

bool ShowsNameBarFor(DockHandle dock) {
    return dock && *dock && !((*dock)->minimised && !(*dock)->isDrawer);
}

bool SameAsHovered(DockHandle dock, SlotPosition position, SInt16 layer) {
    return dock == gHoveredDock && position == gHoveredSlotPosition && layer == gHoveredSlotLayer;
}

// gHoveredSlotPosition may keep its old value, because a null gHoveredDock already keeps any real
// slot from matching in SameAsHovered. gDockUnderMouse is left alone, so a dock the mouse is still
// over gets no second entry.
void ClearState() {
    gHoverLastMouse = Point{-1, -1};
    gHoveredSlotLayer = 0;
    gHoverLabel.hoverStartTick = 0;
    gHoveredDock = nullptr;
    gHoverLabel.labelDock = nullptr;
}

// The dock the point is over for hovering: drawers that open on mouse-over
// even when obscured are found first, outside drags.
DockHandle DockAt(Point where, Boolean duringDrag) {
    WindowRef window = nullptr;
    DockHandle dock = nullptr;
    bool found = false;
    if (!duringDrag && AnyDrawerMaximisesEvenWhenObscured()) {
        found = FindDockWindowAtPoint(where, &window, &dock, true, false);
        // The drawer search also returns ordinary docks, even ones behind another window of the
        // program. Such a result is dropped, and the second search asks again for the window
        // really under the point.
        if (found && !((*dock)->isDrawer && (*dock)->maximiseOnMouse &&
                       (*dock)->maximiseDrawerEvenWhenObscured))
            found = false;
    }
    if (!found)
        found = FindDockWindowAtPoint(where, &window, &dock, false, false);
    return found && !(*dock)->hidden ? dock : nullptr;
}

// The filled slot under the point; false for none.
bool FilledSlotAt(DockHandle dock, Point where, SlotPosition* position, SInt16* layer) {
    if (!(*dock)->window)
        return false;
    Boolean hit = false;
    if (HitTestSlots(GetDockWindowRef((*dock)->window), where, false, position, layer, &hit) !=
            noErr ||
        !hit)
        return false;
    // HitTestSlots may have set the outputs by now, so after a false result the caller must not
    // use them.
    const SlotRecord* slot = GetSlotRecord(dock, *position, *layer);
    return slot && slot->creator != kEmptySlotCode;
}

void NoteMouseEnteredDock(DockHandle dock, Boolean duringDrag) {
    DockRecord* d = *dock;
    gMouseInsideDock = true;
    d->drawerTracking[kTrackMouseInside] = true;
    d->drawerTracking[kTrackDragging] = duringDrag;
    d->drawerTracking[kTrackExitPending] = false;
    d->mouseEnterTick = TickCount();
}

struct NamedSlot {
    CFRef<CFStringRef> name;
    SlotPosition position;
};

bool NameThenPositionLess(const NamedSlot& a, const NamedSlot& b) {
    CFComparisonResult order = CFStringCompareForSorting(a.name, b.name);
    if (order != kCFCompareEqualTo)
        return order == kCFCompareLessThan;
    return a.position < b.position; // row in the high half: rows, then columns
}

std::vector<NamedSlot> NamedSlotsOfLayer(DockHandle dock, SInt16 layer) {
    // Empty slots and slots without a name are left out. The order is by rows, then columns, which
    // SelectItemByTypedName relies on to let the earlier of two equal names win.
    std::vector<NamedSlot> slots;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition position = MakeSlotPosition(row, column);
            CFStringRef name = nullptr;
            if (IsSlotEmpty(dock, position, layer) ||
                CopySlotDisplayName(dock, position, layer, false, false, &name) != noErr || !name)
                continue;
            slots.push_back(NamedSlot{CFRef<CFStringRef>(name), position});
        }
    return slots;
}

// Makes the slot the selection, tells who follows the focus, and shows its
// label when the docks follow the mouse.
OSStatus SelectOnly(DockHandle dock, SlotPosition position, SInt16 layer) {
    OSStatus err = DeselectAllSlots(dock, true, nullptr, false, false, false);
    if (!REPORT(err))
        err = SelectSlot(dock, position, layer, false, false, false);
    if (!REPORT(err))
        err = NotifyDockFocusChanged(dock);
    if (!REPORT(err))
        err = RecordSelection();
    if (!REPORT(err))
        err = HoverSelectedSlot(dock, position, layer);
    return err;
}

} // namespace

OSStatus HoverSelectedSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    // Without mouse tracking the selection has no hover effect, so neither the state nor the label
    // is touched.
    if (!gNeedMouseTracking)
        return noErr;
    OSStatus err = SetHoveredSlot(dock, position, layer);
    Point mouse = {0, 0};
    GetGlobalMouse(&mouse);
    if (!REPORT(err))
        err = UpdateHoverNameWindow(mouse, TickCount(), false);
    return err;
}

OSStatus SetHoveredSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    SInt16 index = 0;
    // A null dock or an invalid slot is the way to end hovering: the state is reset and the given
    // dock's name bar cleared.
    if (!dock || !*dock || !GetSlotIndex(dock, position, layer, &index)) {
        ClearState();
        if (ShowsNameBarFor(dock))
            REPORT(ClearDockNameBar(dock));
        return noErr;
    }
    if (SameAsHovered(dock, position, layer))
        return noErr;
    if (gHoveredDock && *gHoveredDock)
        REPORT(ClearDockNameBar(gHoveredDock));
    gHoveredDock = dock;
    gHoveredSlotLayer = layer;
    gHoveredSlotPosition = position;
    gHoverLabel.hoverStartTick = TickCount();
    // TrackMouseOverDocks ignores a point equal to this one, so a slot selected by keyboard stays
    // hovered until the mouse really moves.
    GetGlobalMouse(&gHoverLastMouse);
    if (ShowsNameBarFor(dock))
        REPORT(RedrawDockNameBar(dock));
    return noErr;
}

OSStatus TrackMouseOverDocks(Point where, Boolean duringDrag) {
    if (gPrefs.DocksHidden || where == gHoverLastMouse)
        return noErr;
    DockHandle dock = DockAt(where, duringDrag);
    SlotPosition position = kNoPosition;
    SInt16 layer = kNoLayer;
    // A dock under the mouse without a filled slot still counts as entered below, but both values
    // are reset so that it is not a hover candidate.
    if (dock && !FilledSlotAt(dock, where, &position, &layer)) {
        position = kNoPosition;
        layer = kNoLayer;
    }
    DockHandle candidate = layer == kNoLayer ? nullptr : dock;
    if (!SameAsHovered(candidate, position, layer)) {
        if (gHoveredDock && *gHoveredDock && ShowsNameBarFor(gHoveredDock))
            REPORT(ClearDockNameBar(gHoveredDock));
        // Dropped first so that SetHoveredSlot does not clear the same name bar a second time.
        gHoveredDock = nullptr;
        if (candidate)
            SetHoveredSlot(candidate, position, layer);
    }
    if (dock != gDockUnderMouse) {
        // The remembered handle may belong to a dock that has gone since the last call, so it is
        // checked before use.
        if (gDockUnderMouse && CheckDockHandle(gDockUnderMouse)) {
            OSStatus err = DockMouseExited(gDockUnderMouse, duringDrag);
            // Returning here leaves gDockUnderMouse on the old dock, so a later pass can report
            // the exit again, before the new dock is entered.
            if (REPORT(err))
                return err;
        }
        if (dock)
            NoteMouseEnteredDock(dock, duringDrag);
    }
    gDockUnderMouse = dock;
    // Storing the "none" values lets the next move over no item compare equal in SameAsHovered and
    // skip the name bar work.
    if (!candidate) {
        gHoveredSlotLayer = kNoLayer;
        gHoveredSlotPosition = kNoPosition;
    }
    gHoverLastMouse = where;
    return noErr;
}

OSStatus UpdateHoverAtMouse(DockHandle dock) {
    gHoverLastMouse = Point{0, 0};
    gHoverLabel.hoverStartTick = 0;
    gHoveredDock = nullptr;
    gHoverLabel.labelDock = nullptr;
    Point mouse = {0, 0};
    GetGlobalMouse(&mouse);
    OSStatus err = TrackMouseOverDocks(mouse, false);
    if (REPORT(err))
        return err;
    // gHoveredDock was dropped above without clearing any name bar, so the tracking call had no
    // old dock to clear. This dock's bar is cleared here unless the mouse made it the hovered dock
    // again.
    if (dock && *dock && dock != gHoveredDock && ShowsNameBarFor(dock))
        REPORT(ClearDockNameBar(dock));
    return noErr;
}

OSStatus SelectNextItemByName(DockHandle dock, Boolean backwards) {
    if (!dock || !*dock)
        return paramErr;
    const SInt16 layer = (*dock)->currentLayer;
    if (IsLayerEmpty(dock, layer))
        return noErr;
    // With several slots selected, going backwards starts from the first of them and going
    // forwards from the last, so the step leads out of the selection.
    SlotPosition reference = 0;
    const bool selection = (backwards ? GetFirstSelectedSlot(dock, &reference)
                                      : GetLastSelectedSlot(dock, &reference)) == noErr;
    std::vector<NamedSlot> slots = NamedSlotsOfLayer(dock, layer);
    if (slots.empty())
        return noErr;
    std::stable_sort(slots.begin(), slots.end(), NameThenPositionLess);
    const size_t n = slots.size();
    size_t target = backwards ? n - 1 : 0;
    if (selection && n > 1) {
        auto at = std::find_if(slots.begin(), slots.end(),
                               [&](const NamedSlot& s) { return s.position == reference; });
        // The selected slot may have no name and so be missing from the list; the selection then
        // stays as it is.
        if (at == slots.end())
            return noErr;
        const size_t i = size_t(at - slots.begin());
        // Both directions wrap round. With 4 items, backwards from 0 gives (0 + 4 - 1) % 4 = 3,
        // and forwards from 3 gives 4 % 4 = 0. Adding n first keeps the unsigned index from going
        // below zero.
        target = backwards ? (i + n - 1) % n : (i + 1) % n;
    }
    return SelectOnly(dock, slots[target].position, layer);
}

OSStatus SelectItemByTypedName(DockHandle dock, SInt16 layer, CFStringRef typed) {
    if (!dock || !*dock || !typed || (*dock)->slotCount == 0 || IsLayerEmpty(dock, layer))
        return noErr;
    std::vector<NamedSlot> slots = NamedSlotsOfLayer(dock, layer);
    if (slots.empty())
        return noErr;
    // One pass finds an exact match, else the nearest name sorting after the typed text, else the
    // last name of all. For "D" among Ant, Fox, Cat, Eel the candidate goes from Ant to Fox, stays
    // there at Cat, which sorts before "D", and ends at Eel. For "Z" it stays at Fox.
    const NamedSlot* candidate = &slots.front();
    for (const NamedSlot& slot : slots) {
        if (CFStringCompareForSorting(slot.name, typed) == kCFCompareEqualTo) {
            candidate = &slot;
            break;
        }
        const CFComparisonResult typedToCandidate =
            CFStringCompareForSorting(typed, candidate->name);
        const CFComparisonResult nameToCandidate =
            CFStringCompareForSorting(slot.name, candidate->name);
        // While the candidate still sorts before the typed text, any later name replaces it, even
        // one that overshoots.
        const bool bothAfter =
            typedToCandidate == kCFCompareGreaterThan && nameToCandidate == kCFCompareGreaterThan;
        // Once the candidate has passed the typed text, only a name between the two may replace
        // it, which brings it back towards the text.
        const bool bothBeforeAndNameAfterTyped =
            typedToCandidate == kCFCompareLessThan && nameToCandidate == kCFCompareLessThan &&
            CFStringCompareForSorting(slot.name, typed) == kCFCompareGreaterThan;
        if (bothAfter || bothBeforeAndNameAfterTyped)
            candidate = &slot;
    }
    // Nothing changes here even when other slots are selected as well.
    if (IsSlotSelected(dock, candidate->position, layer))
        return noErr;
    return SelectOnly(dock, candidate->position, layer);
}

OSStatus ServeHoverTracking(Point mouse, UInt32 now) {
    OSStatus err = TrackMouseOverDocks(mouse, false);
    // The label is refreshed even when the mouse has not moved and tracking returned at once, so
    // it can still respond to the passing of time.
    if (!REPORT(err))
        err = UpdateHoverNameWindow(mouse, now, false);
    return err;
}
