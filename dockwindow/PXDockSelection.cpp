/*
 * Answers questions about a dock's selection by walking the grid of its current layer, and runs
 * the drag that changes it. The queries keep no list of their own: each one asks about the cells
 * afresh, so its answer holds only until the next change. The marquee drag works from a table
 * built once before tracking starts; at each mouse move a new rectangle is compared with that
 * table, and the slots whose state differs from the wanted one are changed. Rectangles, regions
 * and mouse points are all compared in global coordinates.
 */
#include "dockwindow/PXDockSelection.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/services/EventQueue.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "windows/PXMarqueeWindow.h"

#include <algorithm>
#include <memory>
#include <vector>

// Used as an expression: callers test its value as the error or assign it back to err.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

bool SelectedAt(DockHandle dock, SInt16 row, SInt16 column) {
    return IsSlotSelected(dock, MakeSlotPosition(row, column), (*dock)->currentLayer);
}

// One slot of the marquee's table: its hit region (global; none for an
// empty slot) and whether it was selected when the marquee began.
struct MarqueeSlot {
    SlotPosition position;
    PXRgnRef region;
    bool selectedAtStart = false;
};

// Adds an entry for each cell of the grid, filled or not. On failure the table is left partly
// filled, and the caller gives up before any slot has been changed.
OSStatus BuildMarqueeTable(DockHandle dock, std::vector<MarqueeSlot>* table) {
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            MarqueeSlot slot;
            slot.position = MakeSlotPosition(row, column);
            slot.selectedAtStart = IsSlotSelected(dock, slot.position, layer);
            if (!IsSlotEmpty(dock, slot.position, layer)) {
                slot.region.reset(NewRgn());
                if (!slot.region)
                    return memFullErr;
                OSStatus err = GetSlotHitRegion(dock, slot.position, layer, false, true, false,
                                                slot.region.get());
                if (err)
                    return err;
            }
            table->push_back(std::move(slot));
        }
    return noErr;
}

// The cell's rectangle is tested before the region, so a hit needs the marquee to meet both. A
// slot whose rectangle cannot be had counts as untouched.
bool MeetsMarquee(DockHandle dock, const MarqueeSlot& slot, const Rect& marquee,
                  const Rect& frame) {
    Rect cell, common;
    if (!slot.region || GetSlotRect(dock, slot.position, &cell) != noErr)
        return false;
    // GetSlotRect's result is relative to the window, while the marquee is global.
    OffsetRect(&cell, frame.left, frame.top);
    return SectRect(&cell, &marquee, &common) && RectInRgn(&marquee, slot.region.get());
}

// Gives each filled slot the state the marquee asks of it.
OSStatus ApplyMarquee(DockHandle dock, const std::vector<MarqueeSlot>& table, const Rect& marquee,
                      const Rect& frame, bool shown) {
    const SInt16 layer = (*dock)->currentLayer;
    for (const MarqueeSlot& slot : table) {
        if (!slot.region)
            continue;
        // Works from the state at the start, not the present one, so repeated moves do not flip a
        // slot back and forth. A slot selected at the start is deselected while touched and
        // selected again once the marquee leaves it; with no marquee shown, each filled slot
        // returns to its starting state.
        const bool want = shown && MeetsMarquee(dock, slot, marquee, frame) ? !slot.selectedAtStart
                                                                            : slot.selectedAtStart;
        // Slots already in the wanted state are skipped, so a mouse move costs slot changes only
        // where the marquee's edge crossed something.
        if (want == bool(IsSlotSelected(dock, slot.position, layer)))
            continue;
        OSStatus err = want ? SelectSlot(dock, slot.position, layer, false, false, false)
                            : DeselectSlot(dock, slot.position, layer, true, false);
        if (REPORT(err))
            return err;
    }
    return noErr;
}

// Without a window the drag still selects; only the rectangle is not seen.
void ShowMarquee(TMarqueeWindow* window, const Rect& marquee, bool shown) {
    if (!window)
        return;
    if (!shown) {
        window->Hide();
        return;
    }
    window->SetMarqueeBounds(marquee, marquee);
    window->Show();
}

} // namespace

// The scan runs to the end even after a second hit, because the last position is wanted too. With
// nothing selected, exactlyOne becomes false but lastPosition is left as it was.
Boolean GetSelectedSlotSummary(DockHandle dock, Boolean* exactlyOne, SlotPosition* lastPosition) {
    if (!dock || !*dock)
        return false;
    int count = 0;
    SlotPosition last = 0;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (SelectedAt(dock, row, column)) {
                ++count;
                last = MakeSlotPosition(row, column);
            }
    if (exactlyOne)
        *exactlyOne = count == 1;
    if (lastPosition && count > 0)
        *lastPosition = last;
    return count > 0;
}

OSStatus GetFirstSelectedSlot(DockHandle dock, SlotPosition* position) {
    if (!dock || !*dock || !position)
        return paramErr;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (SelectedAt(dock, row, column)) {
                *position = MakeSlotPosition(row, column);
                return noErr;
            }
    return paramErr;
}

OSStatus GetLastSelectedSlot(DockHandle dock, SlotPosition* position) {
    if (!dock || !*dock || !position)
        return paramErr;
    // The indexes must be signed: the loops end on reaching -1, and a grid without rows starts
    // there and falls through to paramErr.
    for (SInt16 row = SInt16((*dock)->rows - 1); row >= 0; --row)
        for (SInt16 column = SInt16((*dock)->columns - 1); column >= 0; --column)
            if (SelectedAt(dock, row, column)) {
                *position = MakeSlotPosition(row, column);
                return noErr;
            }
    return paramErr;
}

OSStatus RedrawSelectedSlots(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!(*dock)->showName)
        return noErr;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (SelectedAt(dock, row, column)) {
                OSStatus err =
                    RedrawSlot(dock, MakeSlotPosition(row, column), (*dock)->currentLayer);
                if (REPORT(err))
                    return err;
            }
    return noErr;
}

OSStatus DeselectIfInBackground(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (!gInBackground || !DockFloatsBySetting(dock) || !gPrefs.UnselectItemsInBackground)
        return noErr;
    // Each later step runs only if the one before succeeded, so a failed deselection is neither
    // announced nor recorded.
    OSStatus err = DeselectAllSlots(dock, true, nullptr, false, false, false);
    if (!REPORT(err))
        err = REPORT(NotifyDockFocusChanged(dock));
    if (!err)
        err = REPORT(RecordSelection());
    return err;
}

OSStatus ClearSlotKeepMarks(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Goes by record index rather than by row and column, which is how slots outside the current
    // layer are reached.
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i)
        GetSlotRecordAtIndex(dock, i)->keepSelected = 0;
    return noErr;
}

// Two points that both miss give false, not a match.
Boolean PointsHitSameSlot(WindowRef window, Point a, Point b) {
    SlotPosition pa = 0, pb = 0;
    SInt16 la = 0, lb = 0;
    Boolean hitA = false, hitB = false;
    if (HitTestSlots(window, a, false, &pa, &la, &hitA) != noErr || !hitA)
        return false;
    if (HitTestSlots(window, b, false, &pb, &lb, &hitB) != noErr || !hitB)
        return false;
    return pa == pb && la == lb;
}

Rect MarqueeRectFor(Point start, Point current, const Rect& frame) {
    // Rect's order is top, left, bottom, right. A start of h 100, v 80 and a current point of h
    // 40, v 120 give {80, 40, 120, 100}; a frame whose left is 60 clips that to {80, 60, 120,
    // 100}.
    Rect r = {std::min(start.v, current.v), std::min(start.h, current.h),
              std::max(start.v, current.v), std::max(start.h, current.h)};
    Rect clipped = {0, 0, 0, 0};
    SectRect(&r, &frame, &clipped);
    return clipped;
}

OSStatus TrackMarqueeSelection(DockHandle dock, Point start) {
    if (!dock || !*dock || !(*dock)->window)
        return paramErr;
    Rect frame;
    (*dock)->window->GetGlobalBounds(frame);
    // Must be built before any slot changes, since it holds the states that the whole drag is
    // measured against.
    std::vector<MarqueeSlot> table;
    if (OSStatus err = BuildMarqueeTable(dock, &table))
        return err;
    TMarqueeWindow* window = GetMarqueeWindow();
    Point previous = start;
    OSStatus err = noErr;
    for (;;) {
        Point now;
        MouseTrackingResult result = 0;
        // The null port makes the point global, like start and frame. The mouse-up is left in the
        // event queue for later handling. A tracking failure ends the drag with err still noErr.
        if (TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                          kEventDurationForever, &now, nullptr, &result) != noErr)
            break;
        if (!(now == previous)) {
            previous = now;
            const Rect marquee = MarqueeRectFor(start, now, frame);
            // A drag that is exactly horizontal or vertical, or lies outside the frame, leaves an
            // empty rectangle: the marquee is hidden and the slots go back to their starting
            // state.
            const bool shown =
                marquee.right - marquee.left >= 1 && marquee.bottom - marquee.top >= 1;
            ShowMarquee(window, marquee, shown);
            if ((err = ApplyMarquee(dock, table, marquee, frame, shown)) != noErr)
                break;
            (*dock)->shadowNeedsRefresh = true;
        }
        // Checked after the move is handled, so the point where the button came up still counts.
        if (result == kMouseTrackingMouseUp || result == kMouseTrackingMouseDown)
            break;
    }
    // Reached from every exit of the loop, including a failed slot change, so the marquee does not
    // stay on screen.
    DeleteMarqueeWindow();
    return err;
}
