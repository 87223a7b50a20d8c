#include "app/PXEveryDockActions.h"

#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

namespace {

Boolean DockBoolean(DockHandle dock, OSType code) {
    return code == FourCC("pFDW") ? (*dock)->floatDockWindow : (*dock)->minimised;
}
} // namespace

OSStatus ShowOwnProcessIfHidden() {
    if (IsProcessVisible(&kOwnProcess))
        return noErr;
    return ShowHideProcess(&kOwnProcess, true);
}

OSStatus SetDocksHidden(Boolean hidden) {
    OSStatus err = SetBoolPref(FourCC("pDSH"), hidden, true);
    if (err == noErr && !hidden)
        err = ShowOwnProcessIfHidden();
    return err;
}

OSStatus ToggleDocksHidden() {
    return SetDocksHidden(!gPrefs.DocksHidden);
}

OSStatus SetEveryDockBoolean(OSType code, Boolean value) {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        OSStatus err = SetDockBooleanProperty(GetIndDock(i), code, value, true);
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSStatus ToggleEveryDockBoolean(OSType code) {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        DockHandle dock = GetIndDock(i);
        OSStatus err = SetDockBooleanProperty(dock, code, !DockBoolean(dock, code), true);
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSStatus BringProgramForward() {
    if (!gPrefs.DockIconHidden)
        return SetFrontProcess(&kOwnProcess);
    if (gInBackground)
        SetFrontProcess(&kOwnProcess);
    return BringAllWindowsToFront(false);
}
