#include "items/PXItemServices.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileQueries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySetters.h"

#include "model/PXDocks.h"

DockHandle gDragOverDock = nullptr;

void InstallDockDragHandlers(TDockWindow*) {}
void RemoveDockDragHandlers(TDockWindow*) {}

OSStatus GetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer, IconRef* icon,
                     Rect* rect) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!icon || !slot)
        return paramErr;
    *icon = slot->icon;
    if (rect)
        *rect = Rect{0, 0, 0, 0}; // no window lays the slot out yet
    return noErr;
}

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

// The slot's own name stands for its display name until the item code builds
// the full one (custom names, versions, hot keys, counts).
OSStatus CopySlotDisplayName(DockHandle dock, SlotPosition position, SInt16 layer, UInt32,
                             CFStringRef* name) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!name || !slot)
        return paramErr;
    *name = nullptr;
    CFStringRef own = slot->name;
    if (!own)
        return paramErr;
    *name = CFStringCreateCopy(kCFAllocatorDefault, own);
    return *name ? noErr : memFullErr;
}

void DeleteClippingWindow(TClippingWindow*) {}
void CloseClippingWindow(TClippingWindow*) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
void PostElementDestroyed(AXUIElementRef) {}
