#include "app/PXArrangeLayer.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"

#define REPORT(err) ReportError((err), "PXMain", __LINE__)

namespace {

// The sort each "Arrange by" command asks for.
bool ArrangeCriterion(OSType command, SInt16* criterion) {
    static const struct {
        OSType command;
        SInt16 criterion;
    } kArrangements[] = {
        {FourCC("ANam"), kSortByName},    {FourCC("ATyp"), kSortByType},
        {FourCC("ACre"), kSortByCreator}, {FourCC("ALab"), kSortByLabel},
        {FourCC("AMFU"), kSortByUsage},   {FourCC("AKin"), kSortByKind},
    };
    for (const auto& a : kArrangements)
        if (a.command == command) {
            *criterion = a.criterion;
            return true;
        }
    return false;
}

OSStatus SortShownLayer(DockHandle dock, SInt16 criterion) {
    const SInt16 layer = (*dock)->currentLayer;
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    OSStatus err = GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn);
    if (!err)
        err = SortDockSlots(dock, layer, criterion, reverse, byColumn, true);
    if (!err)
        err = SetDockDirty(dock, true);
    return err;
}

} // namespace

OSStatus ArrangeCurrentLayer(DockHandle dock, OSType command) {
    if (!dock || !*dock)
        return paramErr;
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    SInt16 criterion = 0;
    const bool cleanUp = command == FourCC("CnUp");
    if (!cleanUp && !ArrangeCriterion(command, &criterion))
        return noErr;
    SetWatchCursor();
    OSStatus err =
        cleanUp ? CleanUpLayer(dock, (*dock)->currentLayer) : SortShownLayer(dock, criterion);
    if (!err)
        err = DrawDockWindow(dock);
    AdjustCursorNow();
    REPORT(err);
    return err;
}
