#include "app/PXEmptyTrash.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"

namespace {

// Texts of string list 131.
constexpr SInt16 kStrCancelTitle = 3;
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
                                 kStrCancelTitle, 0, true, nullptr, false) == kEmptyButton;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    return number &&
           ShowStandardAlert(kAlertNoteAlert, kStrEmptyTrashMany, kStrCannotUndo, kStrEmpty,
                             kStrCancelTitle, 0, true, number.get(), false) == kEmptyButton;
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
                                 kStrEmpty, kStrCancelTitle, 0, true, name.get(),
                                 false) == kEmptyButton;
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    return number && ShowStandardAlertWithParams(
                         kAlertNoteAlert, kStrEmptyVolumeTrashMany, kStrCannotUndo, kStrEmpty,
                         kStrCancelTitle, 0, true, number.get(), name.get(), false) == kEmptyButton;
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
