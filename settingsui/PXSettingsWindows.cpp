#include "settingsui/PXSettingsWindows.h"

#include "foundation/PXSystemServices.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDockOptionsWindow.h"

namespace {

constexpr ResIDT kDockOptionsLayout = 137;

} // namespace

Boolean CanShowSettingsWindow(PXSettingsWindowKind) {
    return false; // none of them is built yet
}

TDockOptionsWindow* OpenDockOptionsWindow(DockHandle dock) {
    if (!CanShowSettingsWindow(kDockOptionsSettingsWindow))
        return nullptr;
    return OpenDockOptionsWindowFromLayout(dock, kDockOptionsLayout);
}
void SelectDockOptionsWindow(TDockOptionsWindow* window) {
    if (window)
        window->Select();
}
void DockOptionsWindowPropertyChanged(TDockOptionsWindow* window, OSType code) {
    if (window)
        window->PropertyChanged(code);
}
void DockOptionsWindowSetModified(TDockOptionsWindow* window, Boolean modified) {
    if (window)
        SetWindowModified(window->GetMacWindow(), modified);
}
void DeleteDockOptionsWindow(TDockOptionsWindow* window) {
    if (window)
        window->DeleteWithDock();
}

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
