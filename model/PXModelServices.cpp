#include "model/PXModelServices.h"

#include "app/PXUndo.h"
#include "dockwindow/PXDockWindowServices.h"
#include "foundation/PXErrors.h"
#include "model/PXDocks.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"

#include <cstring>
#include <vector>

#define REPORT(err) ReportError((err), "PXModelServices", __LINE__)

Boolean gFileWatchRebuildRequested = false;

OSStatus RequestFileWatchRebuild() {
    gFileWatchRebuildRequested = true;
    return noErr;
}

OSStatus SetDockBooleanProperty(DockHandle dock, OSType code, Boolean value, Boolean) {
    if (!dock || !*dock)
        return paramErr;
    if (code == FourCC("pMIN"))
        (*dock)->minimised = value ? 1 : 0;
    else if (code == FourCC("pHID"))
        (*dock)->hidden = value ? 1 : 0;
    else
        return errAENoSuchObject;
    return noErr;
}

// ---- Grid ----

namespace {

// Where the new slot (row, column) of a layer comes from in the old grid;
// false when it is a new slot.
bool OldPlaceOf(const DockRecord& old, const DockRecord& now, SInt16 row, SInt16 column,
                Boolean transpose, Boolean atTopLeft, SInt16* oldRow, SInt16* oldColumn) {
    long r = row, c = column;
    if (transpose) {
        r = column;
        c = row;
    } else if (atTopLeft) {
        r -= now.rows - old.rows;
        c -= now.columns - old.columns;
    }
    *oldRow = SInt16(r);
    *oldColumn = SInt16(c);
    return r >= 0 && r < old.rows && c >= 0 && c < old.columns;
}

void InvertAutomaticDockDirection(DockHandle dock) {
    if (dock == gProcessDock)
        gPrefs.ProcessDockDirection = !gPrefs.ProcessDockDirection;
    else if (dock == gVolumeDock)
        gPrefs.VolumeDockDirection = !gPrefs.VolumeDockDirection;
    else if (dock == gWindowDock)
        gPrefs.WindowDockDirection = !gPrefs.WindowDockDirection;
}

// Lays the slots of the copy out in the new grid: each new slot takes its old
// record whole, or is cleared; old records no new slot takes are removed
// from the copy so that what they own is released.
OSStatus RelaySlots(DockHandle dock, DockHandle copy, Boolean transpose, Boolean atTopLeft,
                    Boolean keepUndo) {
    const DockRecord old = **copy;
    const DockRecord now = **dock;
    std::vector<bool> taken(size_t(old.slotCount), false);
    for (SInt16 layer = 1; layer <= now.layerCount; layer++) {
        for (SInt16 row = 0; row < now.rows; row++) {
            for (SInt16 column = 0; column < now.columns; column++) {
                SInt16 index = 0, oldIndex = 0, oldRow = 0, oldColumn = 0;
                GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index);
                if (layer <= old.layerCount &&
                    OldPlaceOf(old, now, row, column, transpose, atTopLeft, &oldRow, &oldColumn) &&
                    GetSlotIndex(copy, MakeSlotPosition(oldRow, oldColumn), layer, &oldIndex)) {
                    std::memcpy(static_cast<void*>(GetSlotRecordAtIndex(dock, index)),
                                GetSlotRecordAtIndex(copy, oldIndex), sizeof(SlotRecord));
                    taken[size_t(oldIndex)] = true;
                } else {
                    ClearSlot(dock, index, true);
                }
            }
        }
    }
    for (SInt16 i = 0; i < old.slotCount; i++) {
        if (taken[size_t(i)])
            continue;
        SlotPosition position = 0;
        SInt16 layer = 0;
        GetSlotPosition(copy, i, &position, &layer);
        const bool layerRemoved = layer > now.layerCount;
        if ((layerRemoved || !keepUndo) && gDockUndoer)
            TDockUndoer::PurgeSlotActions(gDockUndoer, dock, position, layer);
        OSStatus err = RemoveSlotAtIndex(copy, i, true, false);
        if (REPORT(err))
            return err;
    }
    return noErr;
}

} // namespace

OSStatus SetDockGridSize(DockHandle dock, SInt16 columns, SInt16 rows, SInt16 layers,
                         Boolean transpose, Boolean atTopLeft, Boolean keepWindow, Boolean keepUndo,
                         Boolean repackFirst) {
    if (!dock || !*dock || !DockGridCountsAcceptable(columns, rows, layers))
        return paramErr;
    if (repackFirst && (rows < (*dock)->rows || columns < (*dock)->columns))
        return unimpErr; // repacking before removing rows or columns is not built yet
    const long slotCount = long(columns) * rows * layers;
    if (!transpose && slotCount == (*dock)->slotCount) {
        (*dock)->columns = columns;
        (*dock)->rows = rows;
        (*dock)->layerCount = layers;
    } else {
        Handle copy = reinterpret_cast<Handle>(dock);
        OSErr err = HandToHand(&copy);
        if (REPORT(err))
            return err;
        SetHandleSize(reinterpret_cast<Handle>(dock), DockHandleSize(slotCount));
        err = MemError();
        if (REPORT(err)) {
            DisposeHandle(copy);
            return err;
        }
        (*dock)->columns = columns;
        (*dock)->rows = rows;
        (*dock)->layerCount = layers;
        (*dock)->slotCount = SInt16(slotCount);
        if (transpose)
            InvertAutomaticDockDirection(dock);
        OSStatus status =
            RelaySlots(dock, reinterpret_cast<DockHandle>(copy), transpose, atTopLeft, keepUndo);
        DisposeHandle(copy);
        if (status)
            return status;
    }
    if (!transpose && !keepWindow && (*dock)->window)
        ResizeDockWindow(dock, true);
    OSStatus err = SetDockDirty(dock, true);
    ClearHoverState();
    return err;
}

SInt16 CountLayerItems(DockHandle dock, SInt16 layer) {
    if (!dock || !*dock)
        return 0;
    SInt16 count = 0;
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            SInt16 index = 0;
            if (!GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index))
                return 0;
            if (GetSlotRecordAtIndex(dock, index)->creator != kEmptySlotCode)
                count++;
        }
    }
    return count;
}

Boolean IsLayerEmpty(DockHandle dock, SInt16 layer) {
    return dock && *dock && CountLayerItems(dock, layer) == 0;
}
