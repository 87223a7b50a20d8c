// Stand-ins until the settings windows are built: no options window can be
// made and none of the windows is ever open, so there is never one to act on.
#include "settingsui/PXSettingsWindows.h"

#include "foundation/PXSystemServices.h"
#include "settings/PXPrefs.h"

Boolean CanShowSettingsWindow(PXSettingsWindowKind) {
    return false; // none of them is built yet
}

TDockOptionsWindow* OpenDockOptionsWindow(DockHandle) {
    return nullptr;
}
void SelectDockOptionsWindow(TDockOptionsWindow*) {}
void DockOptionsWindowPropertyChanged(TDockOptionsWindow*, OSType) {}
void DockOptionsWindowSetModified(TDockOptionsWindow*, Boolean) {}
void DeleteDockOptionsWindow(TDockOptionsWindow*) {}

TLayerOptionsWindow* OpenLayerOptionsWindow(DockHandle, SInt16) {
    return nullptr;
}
void SelectLayerOptionsWindow(TLayerOptionsWindow*) {}
void LayerOptionsWindowPropertyChanged(TLayerOptionsWindow*, OSType) {}
void LayerOptionsWindowSetModified(TLayerOptionsWindow*, Boolean) {}
void LayerOptionsWindowSetLayerIndex(TLayerOptionsWindow*, SInt16) {}
void DeleteLayerOptionsWindow(TLayerOptionsWindow*) {}
void TellLayerOptionsWindowsColoursChanged() {}
void TellLayerOptionsWindowsTexturesChanged() {}

TItemOptionsWindow* OpenItemOptionsWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}
void SelectItemOptionsWindow(TItemOptionsWindow*) {}
void ItemOptionsWindowPropertyChanged(TItemOptionsWindow*, OSType) {}
void ItemOptionsWindowUpdateOpenWithMenu(TItemOptionsWindow*) {}
void ItemOptionsWindowSetModified(TItemOptionsWindow*, Boolean) {}
void ItemOptionsWindowSetDock(TItemOptionsWindow*, DockHandle) {}
void ItemOptionsWindowSetLayer(TItemOptionsWindow*, SInt16) {}
void ItemOptionsWindowSetSlotPosition(TItemOptionsWindow*, SlotPosition) {}
void CloseItemOptionsWindow(TItemOptionsWindow*) {}
void DeleteItemOptionsWindow(TItemOptionsWindow*) {}

OSStatus ShowPreferencesWindow() {
    // Under classroom restrictions only an administrator's right opens it; a
    // refusal is the answer, not a failure.
    if (gPrefs.ClassroomLockInForce && !ObtainAdminAuthorization())
        return noErr;
    return unimpErr;
}
void TellPrefsWindowPropertyChanged(OSType) {}
void TellPrefsWindowColoursChanged() {}
void TellPrefsWindowTexturesChanged() {}

void TellDockPaintWindow(UInt32) {}
