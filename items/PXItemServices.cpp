#include "items/PXItemServices.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileQueries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySetters.h"

#include "model/PXDocks.h"

DockHandle gDragOverDock = nullptr;

void InstallDockDragHandlers(TDockWindow*) {}
void RemoveDockDragHandlers(TDockWindow*) {}

OSStatus DeselectAllSlots(DockHandle dock, Boolean spareMarked) {
    if (!dock || !*dock)
        return paramErr;
    for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        if (spareMarked && slot->keepSelected)
            continue;
        slot->selected = 0;
        slot->highlight1 = 0;
        slot->highlight2 = 0;
    }
    return noErr;
}

OSStatus CloseAllSpringLoadedWindows() {
    return noErr;
}

void DeleteClippingWindow(TClippingWindow*) {}
void CloseClippingWindow(TClippingWindow*) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
void PostElementDestroyed(AXUIElementRef) {}
