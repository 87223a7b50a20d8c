#include "model/PXShellServices.h"

TLayerOptionsWindow* OpenLayerOptionsWindow(DockHandle, SInt16) {
    return nullptr;
}
void SelectLayerOptionsWindow(TLayerOptionsWindow*) {}
void DeleteLayerOptionsWindow(TLayerOptionsWindow*) {}
void LayerOptionsWindowSetLayerIndex(TLayerOptionsWindow*, SInt16) {}
void DeleteItemOptionsWindow(TItemOptionsWindow*) {}
void CloseItemOptionsWindow(TItemOptionsWindow*) {}
void ItemOptionsWindowSetDock(TItemOptionsWindow*, DockHandle) {}
void ItemOptionsWindowSetLayer(TItemOptionsWindow*, SInt16) {}
void ItemOptionsWindowSetSlotPosition(TItemOptionsWindow*, SlotPosition) {}
