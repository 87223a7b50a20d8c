/*
 * Sets the kept window places and sizes to zero, first the program-wide ones in gPrefs, then,
 * through ForgetDockWindowPlaces, those in the records of each dock, its layers and its slots.
 */
#include "settingsui/PXWindowPositions.h"

#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "settings/PXPrefs.h"

namespace {

constexpr Point kNoPlace = {0, 0};

void ForgetDockWindowPlaces(DockHandle dock) {
    (*dock)->optionsWindowPosition = kNoPlace;
    // Layers count from 1 and slots from 0, hence the different loop bounds; a number without a
    // record is skipped. The dock must not be null.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer)
        if (LayerRecord* record = GetLayerRecord(dock, layer))
            record->optionsWindowPosition = kNoPlace;
    for (SInt16 index = 0; index < (*dock)->slotCount; ++index)
        if (SlotRecord* slot = GetSlotRecordAtIndex(dock, index)) {
            slot->optionsWindowPosition = kNoPlace;
            slot->clippingWindowPosition = kNoPlace;
        }
}

} // namespace

OSStatus ResetWindowPositions() {
    // Sizes are kept as Points too, so one list and one zero value serve both. A place or size
    // missing from this list would survive the reset.
    for (Point* place :
         {&gPrefs.AboutWindowPosition, &gPrefs.DockPaintWindowPosition,
          &gPrefs.ExclusionListWindowPosition, &gPrefs.HideListWindowPosition,
          &gPrefs.HideOthersListWindowPosition, &gPrefs.WindowExclusionListWindowPosition,
          &gPrefs.ProcessDockPermanentItemsWindowPosition,
          &gPrefs.VolumeDockPermanentItemsWindowPosition,
          &gPrefs.WindowDockPermanentItemsWindowPosition, &gPrefs.OpenLocationWindowPosition,
          &gPrefs.PrefsWindowPosition, &gPrefs.ExclusionListWindowSize, &gPrefs.HideListWindowSize,
          &gPrefs.HideOthersListWindowSize, &gPrefs.WindowExclusionListWindowSize,
          &gPrefs.ProcessDockPermanentItemsWindowSize, &gPrefs.VolumeDockPermanentItemsWindowSize,
          &gPrefs.WindowDockPermanentItemsWindowSize})
        *place = kNoPlace;
    for (SInt16 n = 1; n <= CountDocks(); ++n)
        ForgetDockWindowPlaces(GetIndDock(n));
    return noErr;
}
