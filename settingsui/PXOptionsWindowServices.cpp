#include "settingsui/PXOptionsWindowServices.h"

TDockOptionsWindow* OpenDockOptionsWindow(DockHandle) {
    return nullptr;
}
TItemOptionsWindow* OpenItemOptionsWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}
void DockOptionsWindowPropertyChanged(TDockOptionsWindow*, OSType) {}
void LayerOptionsWindowPropertyChanged(TLayerOptionsWindow*, OSType) {}
void ItemOptionsWindowPropertyChanged(TItemOptionsWindow*, OSType) {}
void ItemOptionsWindowUpdateOpenWithMenu(TItemOptionsWindow*) {}
void SelectDockOptionsWindow(TDockOptionsWindow*) {}
// No options window is ever opened, so there is never one to delete.
void DeleteDockOptionsWindow(TDockOptionsWindow*) {}
void SelectItemOptionsWindow(TItemOptionsWindow*) {}
void DockOptionsWindowSetModified(TDockOptionsWindow*, Boolean) {}
void LayerOptionsWindowSetModified(TLayerOptionsWindow*, Boolean) {}
void ItemOptionsWindowSetModified(TItemOptionsWindow*, Boolean) {}

OSStatus ShowPreferencesWindow() {
    return unimpErr;
}
