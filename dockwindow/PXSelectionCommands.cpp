/*
 * Carries out menu commands on a dock's selected slots and on single files. The selection commands
 * walk the slots through ForEachSelectedSlot, whose callback ends the walk by returning an error,
 * and get a slot's file from ResolveSlotQuietly where they need one. The file commands take a file
 * reference and do their steps in order, each only if the one before succeeded. Where the user has
 * already been told of a failure, or has declined a question, the result is 0, so that the caller
 * does not report it again.
 */
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXStrings.h"

#include "autodocks/PXFileManagerRequests.h"
#include "dockwindow/PXDockSelection.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXOpening.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "scripting/PXAppleScript.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"

// A macro, so that __LINE__ is the line of the call; the error passes through and can be tested or
// returned in the same expression.
#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

namespace {

constexpr SInt16 kOpenFailedMessage = 15; // string list 131: "^0" could not be found
constexpr SInt16 kTrashRemoteMessage = 6; // string list 131: move "^0" to the trash?
constexpr SInt16 kReplaceOnDesktopMessage = 28;

// The modifier keys of the rule, with the lock keys left out.
UInt32 RuleModifiers() {
    return GetCurrentKeyModifiers() & (cmdKey | optionKey | shiftKey);
}

// The caller owns the returned name and must release it; null when the lookup fails.
CFStringRef CopyDisplayName(const FSRef* file) {
    CFStringRef name = nullptr;
    if (LSCopyDisplayNameForRef(file, &name) != noErr)
        return nullptr;
    return name;
}

bool IsDesktopEntry(const FSRef* file) {
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(file, false));
    return name && CFStringHasSuffix(name, CFSTR(".desktop"));
}

// Whether a script chosen in a menu runs rather than opens.
bool RunsAsScript(const FSRef* file, Boolean runScript) {
    // A file that is no script never runs from here, even when runScript is set.
    if (!IsScriptFile(file))
        return false;
    if (runScript)
        return true;
    // Option reverses the preference for this one choice: with ExecuteAppleScripts on, a plain
    // choice runs the script and option opens it; with it off, only option runs it.
    bool option = (GetCurrentKeyModifiers() & optionKey) != 0;
    return gPrefs.ExecuteAppleScripts ? !option : option;
}

} // namespace

OSStatus ForEachSelectedSlot(DockHandle dock,
                             const std::function<OSStatus(SlotPosition, SInt16)>& act) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Layer and grid size are read once, so the walk keeps to them even if act changes the dock;
    // the selection is tested as each slot is reached. A grid of 2 rows and 3 columns goes (0,0),
    // (0,1), (0,2), (1,0) and so on.
    const SInt16 layer = (*dock)->currentLayer;
    const SInt16 rows = (*dock)->rows, columns = (*dock)->columns;
    for (SInt16 row = 0; row < rows; row++)
        for (SInt16 column = 0; column < columns; column++) {
            SlotPosition position = MakeSlotPosition(row, column);
            if (!IsSlotSelected(dock, position, layer))
                continue;
            if (OSStatus err = act(position, layer))
                return err;
        }
    return noErr;
}

OSStatus ResolveSlotQuietly(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file) {
    Boolean changed = false;
    OSStatus err = ResolveSlotToFile(dock, position, layer, file, &changed, false);
    // Only a drifted file needs its slot rebuilt, and special docks are left out. The result of
    // the refresh is not passed on: the file was found, and that is what the caller asked for.
    if (err == noErr && changed && !IsSpecialDock(dock))
        RefreshSlotIfDrifted(dock, position, layer, file, changed,
                             GetSlotRecord(dock, position, layer)->stationery);
    return err;
}

Boolean SelectionIsAll(DockHandle dock, const std::function<bool(const SlotRecord&)>& test) {
    bool any = false, all = true;
    ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        any = true;
        // Once a slot has failed, the test is not called again, though the walk itself runs to its
        // end.
        all = all && slot && test(*slot);
        return OSStatus(noErr);
    });
    // Without any, an empty selection would pass, because all is still true when no slot was
    // tested.
    return any && all;
}

SInt32 CountSelectedSlots(DockHandle dock) {
    SInt32 count = 0;
    ForEachSelectedSlot(dock, [&](SlotPosition, SInt16) {
        count++;
        return OSStatus(noErr);
    });
    return count;
}

OSStatus ShowSelectionInFileManager(DockHandle dock, SInt16 mode) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Recording comes before the action, and its failure stops the command. Modes other than these
    // two are not recorded.
    OSStatus recorded = mode == kRevealSlot            ? RecordRevealSelection()
                        : mode == kShowSlotInformation ? RecordOpenSelectionInfo()
                                                       : OSStatus(noErr);
    if (recorded)
        return recorded;
    OSStatus err = REPORT(ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        return ShowSlotInFileManager(dock, position, layer, mode);
    }));
    // Reached without an error only when every selected slot was served; after a failure the
    // deselecting is left out.
    return err ? err : DeselectIfInBackground(dock);
}

OSStatus ShowSelectedPackageContents(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    bool opened = false;
    OSStatus err = ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        if (!slot || !(slot->itemInfo & kLSItemInfoIsPackage))
            return OSStatus(noErr);
        FSRef package;
        OSStatus shown = ResolveSlotQuietly(dock, position, layer, &package);
        if (shown == noErr)
            shown = ShowPackageContents(&package);
        // Notes that at least one window opened, so that the file manager is raised once after the
        // walk instead of once for each package.
        opened = opened || shown == noErr;
        return shown;
    });
    if (err == noErr && opened) {
        // Without a file manager the folders opened in the default
        // application, which comes forward by itself.
        const OSStatus activated = ActivateFileManager();
        err = activated == procNotFound ? OSStatus(noErr) : activated;
    }
    return REPORT(err);
}

OSStatus EjectSelection(DockHandle dock) {
    if (OSStatus err = RecordDeleteSelection())
        return err;
    return REPORT(ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer) {
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        // Passing over other items must return noErr; an error would end the walk before the disks
        // that follow.
        if (!slot || !slot->diskItem)
            return OSStatus(noErr);
        FSRef volume;
        OSStatus err = ResolveSlotQuietly(dock, position, layer, &volume);
        return err ? err : EjectWithFileManager(&volume);
    }));
}

OSStatus OpenFileFromMenu(DockHandle dock, const FSRef* file, Boolean runScript) {
    if (!file)
        return paramErr;
    // FSResolveAliasFile overwrites its reference with the target, so it works on a copy; the
    // alert below still needs the file that was chosen, to name it.
    FSRef target = *file;
    Boolean isFolder = false, wasAlias = false;
    OSStatus err = FSResolveAliasFile(&target, true, &isFolder, &wasAlias);
    // Cancelling while the alias is being followed is the user's choice, so it ends without an
    // alert.
    if (err == userCanceledErr)
        return noErr;
    if (err) {
        CFRef<CFStringRef> name(CopyDisplayName(file));
        ShowStandardAlert(kAlertStopAlert, kOpenFailedMessage, 0, kOKButton, 0, 0, false,
                          name.get(), true);
        return noErr;
    }
    if (RunsAsScript(&target, runScript)) {
        err = RunScriptFile(&target);
        // The script's failure has already been explained to the user.
        if (err == kScriptFailureExplained)
            return noErr;
        if (err == noErr && dock)
            err = ApplyItemOpenAction(dock);
        return err;
    }
    // Only applications' desktop entries start a program; any other file,
    // an executable one included, goes to its handler.
    err = OpenFileRef(&target, false, !IsDesktopEntry(&target));
    // isFolder was set by the alias resolving above, so it describes the target, not the alias.
    if (err == noErr && isFolder)
        err = ActivateFileManager();
    if (err) {
        ReportOpenFailure(&target, nullptr, err);
        return noErr;
    }
    err = MinimiseDocksInBackground();
    if (err == noErr && dock)
        err = ApplyItemOpenAction(dock);
    return err;
}

OSStatus RevealFileInFileManager(DockHandle dock, const FSRef* file) {
    OSStatus err = RevealInFileManager(file);
    if (err == noErr)
        err = MinimiseDocksInBackground();
    if (err == noErr)
        ActivateFileManager(); // the request is made; a manager that cannot be raised is no failure
    if (err == noErr && dock)
        err = ApplyItemOpenAction(dock);
    return err;
}

OSStatus ShowFileInfoInFileManager(DockHandle dock, const FSRef* item) {
    OSStatus err = ShowInfoForFile(item);
    if (err == noErr)
        err = MinimiseDocksInBackground();
    if (err == noErr && !gPrefs.EnableSuperGetInfoSupport)
        ActivateFileManager();
    if (err == noErr && dock)
        err = ApplyItemOpenAction(dock);
    return err;
}

OSStatus MoveFileToTrash(const FSRef* file) {
    if (!file)
        return paramErr;
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(file, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr)
        return noErr;
    if (!IsVolumeLocalDisk(info.volume)) {
        ComeToFrontForAlert();
        CFRef<CFStringRef> name(CopyDisplayName(file));
        // Every answer but OK means no: nothing is moved, and 0 is returned because nothing
        // failed.
        if (ShowStandardAlert(kAlertCautionAlert, kTrashRemoteMessage, 0, kOKButton, kCancelButton,
                              0, true, name.get(), true) != kAlertStdAlertOKButton)
            return noErr;
    }
    OSStatus err = MoveToTrashWithFileManager(file);
    if (err == noErr)
        err = MinimiseDocksInBackground();
    return err;
}

OSStatus CopyFileToDesktop(const FSRef* file) {
    if (!file)
        return paramErr;
    FSRef desktop;
    OSStatus err = FSFindFolder(kUserDomain, kDesktopFolderType, kCreateFolder, &desktop);
    if (err)
        return err;
    HFSUniStr255 name;
    err = FSGetCatalogInfo(file, kFSCatInfoNone, nullptr, &name, nullptr, nullptr);
    if (err)
        return err;
    // Making the reference succeeds only if the desktop already has an item of this name, so
    // success means that the name is taken.
    FSRef existing;
    bool taken = FSMakeFSRefUnicode(&desktop, name.length, name.unicode, kTextEncodingUnknown,
                                    &existing) == noErr;
    if (taken) {
        ComeToFrontForAlert();
        CFRef<CFStringRef> shown(CopyDisplayName(file));
        if (ShowStandardAlert(kAlertCautionAlert, kReplaceOnDesktopMessage, 0, kOKButton,
                              kCancelButton, 0, true, shown.get(), true) != kAlertStdAlertOKButton)
            return noErr;
    }
    // If taken is still true here, the user has agreed to the replacement; otherwise there was
    // nothing of that name to replace.
    return MoveOrCopyFileToFolder(file, &desktop, true, taken);
}

OSStatus ApplyMenuFileModifierRule(DockHandle dock, const FSRef* file,
                                   const std::function<OSStatus()>& byDefault) {
    // The whole set of keys must match: command with shift gives cmdKey | shiftKey, which is
    // neither case and so does the default. Caps lock is masked out before and changes nothing.
    switch (RuleModifiers()) {
    case cmdKey:
        return RevealFileInFileManager(dock, file);
    case optionKey:
        return ShowFileInfoInFileManager(dock, file);
    default:
        return byDefault();
    }
}
