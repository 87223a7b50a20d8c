/*
 * Gives the settings lists their removal of selected rows, their text order and their walk over
 * dragged slots.
 */
#include "windows/PXSettingsListBrowsers.h"

#include "foundation/PXStrings.h"
#include "model/PXDocks.h"

void TSettingsListDataBrowser::RemoveSelectedItems() {
    // Collected in full before the first removal, since removing rows changes the list being
    // asked.
    std::vector<LDataBrowserItem*> selected;
    GetItems(kDataBrowserItemIsSelected, selected);
    for (LDataBrowserItem* item : selected)
        RemoveItem(item);
    BroadcastValueMessage();
}

Boolean ListTextSortsBefore(CFStringRef a, CFStringRef b) {
    // A missing text comes before a present one; two missing texts count as equal, which sorting
    // relies on.
    if (!a || !b)
        return !a && b;
    return CFStringCompareForSorting(a, b) == kCFCompareLessThan;
}

void ForEachTransferredSlot(const PXSlotTransfer& slots,
                            const std::function<void(DockHandle, SlotPosition, SInt16)>& visit) {
    DockHandle dock = DockWithSerial(slots.dockSerial);
    if (!dock)
        return;
    for (const auto& [row, column] : slots.slots) {
        const SlotPosition position = MakeSlotPosition(row, column);
        SInt16 index = 0;
        // The lookup only tests that the slot still exists; the index is not passed on.
        if (GetSlotIndex(dock, position, slots.layer, &index))
            visit(dock, position, slots.layer);
    }
}
