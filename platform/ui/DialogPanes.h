// The class library's panes shown in a dialog made from a dialog layout: a
// control of the settings windows (a link, say) in a box item of the
// layout.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/Views.h"

// Whether the dialog's item is a box that can show panes (never in a dialog
// without a window).
Boolean PXDialogItemHoldsPanes(DialogRef dialog, DialogItemIndex item);
// Shows the pane's widget in the dialog's item (a box of its layout); the
// pane stays the caller's and may go before or after the dialog. False when
// the item is no box, the pane has no widget or is shown elsewhere already,
// or the dialog has no window (a test responder answers it).
Boolean PXShowPaneInDialogItem(DialogRef dialog, DialogItemIndex item, LPane* pane);
