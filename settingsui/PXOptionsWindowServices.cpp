#include "settingsui/PXOptionsWindowServices.h"

#include "foundation/PXSystemServices.h"
#include "settings/PXPrefs.h"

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
    // Under classroom restrictions only an administrator's right opens it; a
    // refusal is the answer, not a failure.
    if (gPrefs.ClassroomLockInForce && !ObtainAdminAuthorization())
        return noErr;
    return unimpErr;
}
