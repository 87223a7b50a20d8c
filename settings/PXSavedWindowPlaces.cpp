#include "settings/PXSavedWindowPlaces.h"

#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "settings/PXPrefs.h"

namespace {

// A zero place (or size) is none.
constexpr Point kNoPlace = {0, 0};

Point PrefsRecord::*const kKeptPlaces[] = {
    &PrefsRecord::AboutWindowPosition,
    &PrefsRecord::DockPaintWindowPosition,
    &PrefsRecord::ExclusionListWindowPosition,
    &PrefsRecord::HideListWindowPosition,
    &PrefsRecord::HideOthersListWindowPosition,
    &PrefsRecord::WindowExclusionListWindowPosition,
    &PrefsRecord::ProcessDockPermanentItemsWindowPosition,
    &PrefsRecord::VolumeDockPermanentItemsWindowPosition,
    &PrefsRecord::WindowDockPermanentItemsWindowPosition,
    &PrefsRecord::OpenLocationWindowPosition,
    &PrefsRecord::PrefsWindowPosition,
    &PrefsRecord::ExclusionListWindowSize,
    &PrefsRecord::HideListWindowSize,
    &PrefsRecord::HideOthersListWindowSize,
    &PrefsRecord::WindowExclusionListWindowSize,
    &PrefsRecord::ProcessDockPermanentItemsWindowSize,
    &PrefsRecord::VolumeDockPermanentItemsWindowSize,
    &PrefsRecord::WindowDockPermanentItemsWindowSize,
};

void ForgetDockPlaces(DockHandle dock) {
    (*dock)->optionsWindowPosition = kNoPlace;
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
    for (Point PrefsRecord::*place : kKeptPlaces)
        gPrefs.*place = kNoPlace;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i)
        if (DockHandle dock = GetIndDock(i); dock && *dock)
            ForgetDockPlaces(dock);
    return noErr;
}
