#include "app/PXShellCommands.h"

#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "app/PXTrashState.h"
#include "app/PXVersionCheck.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockThemes.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXDraggedSlots.h"
#include "model/PXDockFiles.h"
#include "model/PXFileWatch.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXMain", __LINE__)

namespace {

// Texts of string list 131.
constexpr SInt16 kStrCancel = 3;
constexpr SInt16 kStrEmpty = 16;
constexpr SInt16 kStrEmptyVolumeTrashOne = 31;
constexpr SInt16 kStrEmptyTrashOne = 32;
constexpr SInt16 kStrCannotUndo = 33;
constexpr SInt16 kStrEmptyVolumeTrashMany = 34;
constexpr SInt16 kStrEmptyTrashMany = 35;
// The first button of the warnings empties.
constexpr SInt16 kEmptyButton = 1;

// The warning before the trash is emptied; true when the user chose to
// empty. The count is the desktop trash's when it shows one.
bool UserConfirmsEmptyingTrash() {
    ComeToFrontForAlert();
    const UInt32 count =
        gPrefs.ShowNumberOfItemsInDesktopTrash ? gTrashItemCount : CountFilesInTrash();
    if (count < 2)
        return ShowStandardAlert(kAlertNoteAlert, kStrEmptyTrashOne, kStrCannotUndo, kStrEmpty,
                                 kStrCancel, 0, true, nullptr, false) == kEmptyButton;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    return number &&
           ShowStandardAlert(kAlertNoteAlert, kStrEmptyTrashMany, kStrCannotUndo, kStrEmpty,
                             kStrCancel, 0, true, number.get(), false) == kEmptyButton;
}

bool UserConfirmsEmptyingVolumeTrash(FSVolumeRefNum volume) {
    FSRef root;
    if (FSGetVolumeFSRef(volume, &root) != noErr)
        return false;
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&root, true));
    if (!name)
        return false;
    const UInt32 count = CountFilesInVolumeTrashFolder(volume, true);
    if (count < 2)
        return ShowStandardAlert(kAlertNoteAlert, kStrEmptyVolumeTrashOne, kStrCannotUndo,
                                 kStrEmpty, kStrCancel, 0, true, name.get(), false) == kEmptyButton;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    return number && ShowStandardAlertWithParams(kAlertNoteAlert, kStrEmptyVolumeTrashMany,
                                                 kStrCannotUndo, kStrEmpty, kStrCancel, 0, true,
                                                 number.get(), name.get(), false) == kEmptyButton;
}

// The sort each "Arrange by" command asks for.
bool ArrangeCriterion(OSType command, SInt16* criterion) {
    static const struct {
        OSType command;
        SInt16 criterion;
    } kArrangements[] = {
        {FourCC("ANam"), kSortByName},    {FourCC("ATyp"), kSortByType},
        {FourCC("ACre"), kSortByCreator}, {FourCC("ALab"), kSortByLabel},
        {FourCC("AMFU"), kSortByUsage},   {FourCC("AKin"), kSortByKind},
    };
    for (const auto& a : kArrangements)
        if (a.command == command) {
            *criterion = a.criterion;
            return true;
        }
    return false;
}

OSStatus SortShownLayer(DockHandle dock, SInt16 criterion) {
    const SInt16 layer = (*dock)->currentLayer;
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    OSStatus err = GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn);
    if (!err)
        err = SortDockSlots(dock, layer, criterion, reverse, byColumn, true);
    if (!err)
        err = SetDockDirty(dock, true);
    return err;
}

} // namespace

OSStatus EmptyTrash(Boolean secure, Boolean noWarning) {
    if (secure)
        return unimpErr;
    if (gPrefs.ShowTrashWarning && !noWarning && !UserConfirmsEmptyingTrash())
        return noErr;
    // Each trash that could not be emptied has had its own alert.
    EmptyAllTrashFolders();
    return noErr;
}

OSStatus EmptyVolumeTrash(FSVolumeRefNum volume) {
    ComeToFrontForAlert();
    if (gPrefs.ShowTrashWarning && !UserConfirmsEmptyingVolumeTrash(volume))
        return noErr;
    return ReportVolumeTrashError(volume, EmptyVolumeTrashFolder(volume));
}

OSStatus ArrangeCurrentLayer(DockHandle dock, OSType command) {
    if (!dock || !*dock)
        return paramErr;
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    SInt16 criterion = 0;
    const bool cleanUp = command == FourCC("CnUp");
    if (!cleanUp && !ArrangeCriterion(command, &criterion))
        return noErr;
    SetWatchCursor();
    OSStatus err =
        cleanUp ? CleanUpLayer(dock, (*dock)->currentLayer) : SortShownLayer(dock, criterion);
    if (!err)
        err = DrawDockWindow(dock);
    AdjustCursorNow();
    REPORT(err);
    return err;
}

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
