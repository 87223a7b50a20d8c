// For the layer's own files: the toolkit widgets of a dialog's items.
#pragma once

#include "platform/ui/Dialogs.h"

#include <gtk/gtk.h>

// The widget of the dialog's item; null when the dialog has no window (a
// test responder answers it) or no such item.
GtkWidget* PXDialogItemWidget(DialogRef dialog, DialogItemIndex item);
