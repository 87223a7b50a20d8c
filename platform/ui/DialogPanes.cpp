#include "platform/ui/DialogPanes.h"

#include "platform/ui/DialogItems.h"

Boolean PXDialogItemHoldsPanes(DialogRef dialog, DialogItemIndex item) {
    GtkWidget* box = PXDialogItemWidget(dialog, item);
    return box && GTK_IS_BOX(box);
}

Boolean PXShowPaneInDialogItem(DialogRef dialog, DialogItemIndex item, LPane* pane) {
    GtkWidget* widget = pane ? GTK_WIDGET(pane->GetWidget()) : nullptr;
    if (!PXDialogItemHoldsPanes(dialog, item) || !widget || gtk_widget_get_parent(widget))
        return false;
    gtk_box_pack_start(GTK_BOX(PXDialogItemWidget(dialog, item)), widget, FALSE, FALSE, 0);
    gtk_widget_show(widget);
    return true;
}
