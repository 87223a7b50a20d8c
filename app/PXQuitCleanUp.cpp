#include "app/PXQuitCleanUp.h"

#include "app/PXHotKeys.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "app/PXTrashState.h"
#include "app/PXVersionCheck.h"
#include "dockwindow/PXDockThemes.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "items/PXDraggedSlots.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/events/Events.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "settings/PXPrefs.h"

OSStatus CleanUpAtQuit() {
    OSStatus result = noErr;
    StopFileTransfersForQuit();
    DisposeMenuBar();
    StopFileWatch();
    StopFollowingTrash();
    StopWatchingThemes();
    if (gPrefs.ClassroomLockInForce)
        SendHelperStopMonitoring();
    if (gStartupFinished)
        result = SavePreferences();
    DisposeAllDocks();
    gStartupFinished = false;
    PXUpdateInstanceLock(nullptr, false);
    PXStopApplicationEventSources();
    PXAEStopListening();
    DisposeVersionCheck();
    ReleaseApplicationNameCache();
    CleanDragTemporaryFolder();
    for (WindowGroupRef& group : gWindowGroups) {
        if (group)
            ReleaseWindowGroup(group);
        group = nullptr;
    }
    ReleaseProgramIcons();
    UnregisterHotKeys();
    ReleaseAllSounds();
    return result;
}
