// What the lists of the settings windows share (the application lists, the
// lists of items and of files): removing the selected rows with one value
// message, the order of their text columns, and the walk over the slots a
// drag carries out of a dock.
#pragma once

#include "model/PXSlots.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/DataBrowsers.h"

#include <functional>

class TSettingsListDataBrowser : public LDataBrowser {
public:
    using LDataBrowser::LDataBrowser;
    // Removes the selected rows, then tells the value message once, so that
    // the window holding the list stores it.
    void RemoveSelectedItems();
};

// Whether a sorts before b in a list's text column (digits as numbers, case
// ignored); a missing text sorts first.
Boolean ListTextSortsBefore(CFStringRef a, CFStringRef b);

// Visits each dragged slot that is still a slot of the transfer's dock and
// layer, in the order dragged; nothing when the dock is gone.
void ForEachTransferredSlot(const PXSlotTransfer& slots,
                            const std::function<void(DockHandle, SlotPosition, SInt16)>& visit);
