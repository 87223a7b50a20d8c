#include "model/PXShellServices.h"

#include "settings/PXColourSets.h"

IconRef gBrokenItemIcon = nullptr;
// Texture images no dock uses any longer are let go; the next use reads them again.
OSStatus PurgeUnusedTextureGWorlds() {
    PXPurgeUnusedTextureImages();
    return noErr;
}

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
