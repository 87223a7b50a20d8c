/*
 * Builds and maintains docks whose grid is a single column or row. CreateAutomaticDock prepares a
 * record, opens its window, stores the dock in the kind's global and only then sizes and places
 * the window. Afterwards AppendSlot and RemoveSlotAtIndex change the grid and the sorting
 * functions restore its order; none of them calls RequestAutomaticDockRedraw, which gathers docks
 * in a shared pending list served by one timer. Saving runs from the window's bounds to the record
 * and on to the settings dictionary.
 */
#include "autodocks/PXAutomaticDocks.h"
#include "model/PXSlots.h"

#include "app/PXSounds.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "items/PXDrag.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockInfo.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The value also serves as a condition, so an error can be reported and tested in one expression;
// where it is ignored, the work carries on after the report.
#define REPORT(err) ReportError((err), "PXAutomaticDocks", __LINE__)

namespace {

// Top-left corners of a new automatic dock's window, by direction.
constexpr Rect kColumnStart = {38, 56, 39, 57};
// The fields run top, left, bottom, right, so each start is one pixel square: {26, 68, 27, 69}
// lies 26 down and 68 across. FinishWindow gives the window its real size.
constexpr Rect kRowStart = {26, 68, 27, 69};

// A lone slot is 1 by 1 and gives false here, as its shape cannot tell a direction.
Boolean IsRow(DockHandle dock) {
    return (*dock)->rows == 1 && (*dock)->columns > 1;
}

// The grid shape for n slots in the dock's direction.
OSStatus ResizeGrid(DockHandle dock, Boolean row, SInt16 n) {
    // Five slots become 5 columns by 1 row when row is on, else 1 column by 5 rows, in one layer
    // either way.
    return SetDockGridSize(dock, row ? n : SInt16(1), row ? SInt16(1) : n, 1, false, false, true,
                           false, false);
}

// The direction of the dock: the row form once it has more than one slot in
// a row, else what its kind's preference says.
Boolean DirectionOf(DockHandle dock) {
    // For these three kinds the preference alone decides, whatever shape the grid has now, so
    // after a changed preference the next append or shrink lays the grid out the new way. Only
    // another kind goes by its present shape.
    switch ((*dock)->kind) {
    case kProcessDockType:
        return gPrefs.ProcessDockDirection;
    case kVolumeDockType:
        return gPrefs.VolumeDockDirection;
    case kWindowDockType:
        return gPrefs.WindowDockDirection;
    default:
        return IsRow(dock);
    }
}

// Each step is skipped once an earlier one has failed, and *out is written only when all
// succeeded. kind.settings must point to a variable, though that variable may hold null.
OSStatus MakeRecord(const AutomaticDockKind& kind, CFDictionaryRef firstItem, DockHandle* out) {
    Handle block = SafeNewHandle(DockHandleSize(1));
    // MemError may be clear although no block came back; memFullErr then keeps the failure from
    // being returned as noErr.
    if (!block)
        return MemError() ? MemError() : memFullErr;
    DockHandle dock = reinterpret_cast<DockHandle>(block);
    OSStatus err = InitDockRecord(dock, kind.kind, 1, 1, 1);
    if (!err && *kind.settings)
        err = ReadDockFromDictionary(dock, *kind.settings, true, 0);
    // The held settings may name another grid: an automatic dock is one
    // slot until it is filled.
    if (!err && (*dock)->slotCount != 1)
        err = SetDockGridSize(dock, 1, 1, 1, false, false, true, false, false);
    // Line heights and theme follow the settings, so that they start from the values read there
    // and not from the initial ones.
    if (!err)
        err = CalcDockFontLineHeights(dock);
    if (!err)
        err = LoadDockTheme(dock);
    if (!err && firstItem)
        err = SetSlotFromDictionary(dock, MakeSlotPosition(0, 0), 1, firstItem, false, false, 0);
    if (err) {
        DisposeDock(dock);
        return err;
    }
    *out = dock;
    return noErr;
}

// Must run before OpenWindow, which passes utilityClass on when the window is created. In the
// background, a dock with floatDockWindow on and mode 1 gets utilityClass but not
// temporaryUtility; with temporaryFloat on it gets both. In the foreground both are off. A drawer
// that opens on the mouse starts minimised.
void SetFloatingFlags(DockHandle dock) {
    DockRecord* d = *dock;
    d->utilityClass =
        gInBackground && (d->temporaryFloat || (d->floatDockWindow && d->dockFloatingMode == 1));
    d->temporaryUtility = d->utilityClass && d->temporaryFloat;
    if (d->isDrawer && d->maximiseOnMouse)
        d->minimised = true;
}

OSStatus OpenWindow(DockHandle dock, Boolean row) {
    DockRecord* d = *dock;
    const Rect bounds = row ? kRowStart : kColumnStart;
    TDockWindow* window = CreateDockWindow(dock, &bounds, d->utilityClass, !d->titlebar,
                                           d->titlebarPosition, d->noShadow, d->useTranslucency,
                                           d->isDrawer, d->allowClicksOnTransparentAreas,
                                           d->windowExposeBehaviour, d->desktopExposeBehaviour);
    if (!window)
        return memFullErr;
    (*dock)->window = window;
    // A failure to install the drag handlers is only reported and the dock still opens. A failure
    // to enter the list is returned, and CreateAutomaticDock then disposes the dock.
    REPORT(InstallDockDragHandlers(window));
    return AddDockToList(dock);
}

OSStatus FinishWindow(DockHandle dock) {
    TDockWindow* window = (*dock)->window;
    // Sizing comes before placing because the window was created one pixel square, and a position
    // worked out from that size would not suit the finished dock.
    OSStatus err = SizeDockWindowToFit(dock);
    if (err)
        return err;
    if ((*dock)->titlebarName && (!(*dock)->minimised || (*dock)->isDrawer))
        SetDockWindowTitle(window, (*dock)->name, false);
    SetDockWindowTitle(window, (*dock)->name, true);
    return PlaceDockWindow(dock, false, false);
}

} // namespace

OSStatus CreateAutomaticDock(const AutomaticDockKind& kind, CFDictionaryRef firstItem) {
    // A global that already holds a dock is refused, so a second call cannot overwrite the handle
    // and lose the first dock.
    if (!kind.global || *kind.global)
        return paramErr;
    DockHandle dock = nullptr;
    OSStatus err = MakeRecord(kind, firstItem, &dock);
    if (REPORT(err))
        return err;
    if (!firstItem)
        ClearSlot(dock, 0, false);
    SetFloatingFlags(dock);
    err = OpenWindow(dock, kind.direction);
    if (err) {
        // Never left half-made: the global is set only for a dock with a window.
        DisposeDock(dock);
        REPORT(memFullErr);
        return memFullErr;
    }
    *kind.global = dock;
    // From here on the dock stays in the global even when sizing or placing fails. The error is
    // returned and the first-time flag stays off, so the first-time steps remain due at a later
    // creation.
    err = FinishWindow(dock);
    if (!REPORT(err) && kind.everDisplayed && !*kind.everDisplayed) {
        REPORT(KeepDockClearOfSystemDock(dock));
        REPORT(SaveDockWindowBounds(dock, true));
        *kind.everDisplayed = 1;
    }
    return err;
}

OSStatus SaveAutomaticDockSettings(DockHandle dock, CFDictionaryRef* settings) {
    if (!dock || !settings)
        return paramErr;
    // The bounds enter the record before it is written out, so the dictionary carries the current
    // ones. Every failure returns before the exchange and leaves the held settings as they were.
    OSStatus err = SaveDockWindowBounds(dock, true);
    if (REPORT(err))
        return err;
    // Slots are written for their own appearance only: the items follow the
    // running system.
    CFMutableDictionaryRef made = WriteDockToDictionary(dock, true);
    if (!made)
        return memFullErr;
    // The setting is kept as a raw reference; the holder takes the old one.
    const CFRef<CFDictionaryRef> old(std::exchange(*settings, made));
    return noErr;
}

OSStatus ShowAutomaticDockWindow(DockHandle dock) {
    if (!dock || !(*dock)->window)
        return paramErr;
    // Being hidden is no failure: the caller gets noErr and the window is left alone.
    if (gPrefs.DocksHidden || (*dock)->hidden)
        return noErr;
    return ShowDockWindow(dock, Boolean(gPrefs.DontUseFading));
}

Boolean IsFilledSlot(DockHandle dock, SInt16 index) {
    const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
    return slot && slot->creator != kEmptySlotCode;
}

SInt16 CountFilledSlots(DockHandle dock) {
    SInt16 n = 0;
    // Testing dock in the loop condition makes a null dock count as 0.
    for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i)
        n += IsFilledSlot(dock, i) ? 1 : 0;
    return n;
}

OSStatus AppendSlot(DockHandle dock, CFDictionaryRef description, Boolean lookUpProcess,
                    SInt16* index) {
    if (!dock)
        return paramErr;
    SInt16 at = (*dock)->slotCount;
    // With 3 slots the new index is 3 and the grid grows to 4. With one empty slot the index is 0
    // and the grid keeps its size.
    if (at == 1 && !IsFilledSlot(dock, 0)) {
        at = 0;
    } else {
        OSStatus err = ResizeGrid(dock, DirectionOf(dock), SInt16(at + 1));
        if (err)
            return err;
    }
    // Written before the description is applied, so the caller knows the slot even if that fails;
    // the grown grid is not shrunk back then.
    if (index)
        *index = at;
    SlotPosition position = 0;
    SInt16 layer = 1;
    if (!description || !GetSlotPosition(dock, at, &position, &layer))
        return noErr; // the new slot stays empty
    return SetSlotFromDictionary(dock, position, layer, description, false, lookUpProcess, 0);
}

OSStatus RemoveSlotAtIndex(DockHandle dock, SInt16 index) {
    if (!dock || index < 0 || index >= (*dock)->slotCount)
        return paramErr;
    const SInt16 last = SInt16((*dock)->slotCount - 1);
    if (last == 0) {
        OSStatus err = DisposeSlotContents(dock, 0, false);
        return err ? err : ClearSlot(dock, 0, true);
    }
    // The records are swapped rather than overwritten, so that no two slots share one item's
    // contents and the removed record stands where the shrink drops it. Removing index 1 of 4
    // moves slot 3 to 1 and cuts the grid to 3, which can break a sorted order.
    if (index != last) {
        SlotRecord temporary;
        SlotRecord* a = GetSlotRecordAtIndex(dock, index);
        SlotRecord* b = GetSlotRecordAtIndex(dock, last);
        std::memcpy(&temporary, a, sizeof temporary);
        std::memcpy(static_cast<void*>(a), b, sizeof temporary);
        std::memcpy(static_cast<void*>(b), &temporary, sizeof temporary);
    }
    return ResizeGrid(dock, DirectionOf(dock), last);
}

SInt16 FindSlotByFileReference(DockHandle dock, CFDictionaryRef ref) {
    if (!dock || !ref)
        return -1;
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
        SlotPosition position = 0;
        SInt16 layer = 1;
        if (!IsFilledSlot(dock, i) || !GetSlotPosition(dock, i, &position, &layer))
            continue;
        CFRef<CFMutableDictionaryRef> own(CopySlotFileRefDict(dock, position, layer));
        if (own && EqualFileReferences(own.get(), ref))
            return i;
    }
    return -1;
}

OSStatus RedrawSlotAtIndex(DockHandle dock, SInt16 index) {
    SlotPosition position = 0;
    SInt16 layer = 1;
    if (!dock || !GetSlotPosition(dock, index, &position, &layer) || layer != (*dock)->currentLayer)
        return noErr;
    return RedrawSlot(dock, position, layer);
}

OSStatus SortAutomaticDock(DockHandle dock, AutomaticSortRule rule) {
    if (!dock)
        return paramErr;
    return SortDockSlots(dock, 1, rule.criterion, rule.descending, false, false);
}

OSStatus PlaceAutomaticDockSlot(DockHandle dock, SInt16 index, AutomaticSortRule rule) {
    if (!dock)
        return paramErr;
    if (PlaceSlotInOrder(dock, 1, index, rule.criterion, rule.descending))
        return noErr;
    return SortAutomaticDock(dock, rule);
}

// ---- Coalesced window updates ----

namespace {

// A little over one frame (1/60 s), so that a timer source counted in whole
// milliseconds never serves two bursts within one frame.
constexpr EventTimerInterval kOneFrame = kEventDurationSecond * 17 / 1000;
// Holds each waiting dock once. The handles are not owned and may be disposed while they wait, so
// ServeRedraws looks them up in the dock list before following them.
std::vector<DockHandle> gPendingRedraws;
EventLoopTimerRef gRedrawTimer = nullptr;
UInt32 gRedrawCount = 0;

void ServeRedraws(EventLoopTimerRef, void*) {
    std::vector<DockHandle> docks;
    // The list is emptied and the timer cleared before any window work, so a request made during
    // that work joins a fresh list and starts its own timer without disturbing the loop below.
    docks.swap(gPendingRedraws);
    if (gRedrawTimer) {
        RemoveEventLoopTimer(gRedrawTimer);
        gRedrawTimer = nullptr;
    }
    bool any = false;
    for (DockHandle dock : docks) {
        // A dock disposed meanwhile is no longer in the list.
        if (GetDockIndex(dock) == 0 || !(*dock)->window)
            continue;
        REPORT(ResizeDockWindow(dock, true));
        // Counts docks served, not bursts: five requests for two docks within one interval add 2.
        ++gRedrawCount;
        any = true;
    }
    if (any)
        REPORT(ResetHoverTracking());
}

} // namespace

void RequestAutomaticDockRedraw(DockHandle dock) {
    if (!dock)
        return;
    if (std::find(gPendingRedraws.begin(), gPendingRedraws.end(), dock) == gPendingRedraws.end())
        gPendingRedraws.push_back(dock);
    // Later requests do not push the timer back, so a steady stream of changes cannot postpone the
    // update; the first request of a burst sets its time.
    if (gRedrawTimer)
        return;
    static EventLoopTimerUPP proc = NewEventLoopTimerUPP(ServeRedraws);
    // Without a timer nothing would ever serve the list, so the docks are served at once.
    if (InstallEventLoopTimer(GetMainEventLoop(), kOneFrame, 0, proc, nullptr, &gRedrawTimer) !=
        noErr)
        ServeRedraws(nullptr, nullptr);
}

void FlushAutomaticDockRedraws() {
    // Serving also removes the waiting timer, so the same docks are not served a second time by
    // it.
    if (!gPendingRedraws.empty())
        ServeRedraws(nullptr, nullptr);
}

UInt32 CountAutomaticDockRedraws() {
    return gRedrawCount;
}

void PlayItemChangeSound(Boolean added, Boolean removed) {
    if (gPrefs.UseSounds != kProgramSounds)
        return;
    if (added)
        PlaySoundForEvent(FourCC("pSIA"));
    else if (removed)
        PlaySoundForEvent(FourCC("pSIR"));
}
